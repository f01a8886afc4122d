// The built-in introduction text.
#pragma once

#include <array>
#include <string_view>

namespace kelvaro {

constexpr int kIntroductionLines = 54;
const std::array<std::string_view, kIntroductionLines>& IntroductionText();

}  // namespace kelvaro
