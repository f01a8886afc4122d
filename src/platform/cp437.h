// Code page 437 and Unicode, both ways.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kelvaro {

// The Unicode code point a code page 437 byte shows as (0x00 as a blank, 0x01-0x1F and
// 0x7F as their glyphs, 0xFF as a no-break space).
char32_t Cp437ToUnicode(std::uint8_t byte);
// The code page 437 byte of a code point, or -1 when code page 437 lacks it.
int UnicodeToCp437(char32_t codePoint);
// Whole texts: code page 437 bytes to UTF-8, and UTF-8 to code page 437 (dropping what it lacks).
std::string Cp437ToUtf8(const std::string& bytes);
std::string Utf8ToCp437(const std::string& text);
// A UTF-8 text in code page 437: a character code page 437 lacks becomes "?", a control
// character a blank. valid, when given, is set false for bytes that are not UTF-8 (they are
// dropped); replaced and blanked, when given, count the characters made "?" and blanks.
std::string Cp437FromUtf8(std::string_view text, bool* valid = nullptr, int* replaced = nullptr,
                          int* blanked = nullptr);
// Appends one code point encoded as UTF-8.
void AppendUtf8(std::string& out, char32_t codePoint);
// The code point of the UTF-8 character at text[position], with position moved past it; -1,
// with position moved on by one byte, for a byte that starts no character (a stray or missing
// continuation byte, an overlong form, a surrogate, a value beyond Unicode).
long NextCodePoint(std::string_view text, std::size_t& position);

}  // namespace kelvaro
