// The built-in introduction text.
#pragma once

#include <array>
#include <string_view>

#include "vocabulary/screens.h"

namespace kelvaro {

constexpr int kIntroductionLines = 54;
const std::array<std::string_view, kIntroductionLines>& IntroductionText();

// The text in a window of its own to scroll through; the main menu follows.
Screen RunIntroduction();

}  // namespace kelvaro
