// The letter case of ASCII text, whatever the locale: only a to z and A to Z change, so every
// other byte, the letters of code page 437 among them, stays as it is.
#pragma once

#include <string>
#include <string_view>

namespace kelvaro {

constexpr char UpperAscii(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}
constexpr char LowerAscii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string UpperAscii(std::string_view text);
bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b);

}  // namespace kelvaro
