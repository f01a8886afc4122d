// Code page 437 and Unicode, both ways.
#include "platform/cp437.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace kelvaro {
namespace {

TEST(Cp437, EveryByteHasItsOwnGlyphButTheNulShowsAsABlank) {
  std::set<char32_t> glyphs;
  for (int byte = 1; byte < 256; ++byte)
    glyphs.insert(Cp437ToUnicode(static_cast<std::uint8_t>(byte)));
  EXPECT_EQ(glyphs.size(), 255u);
  EXPECT_EQ(Cp437ToUnicode(0x00), U' ');
  for (int byte = 1; byte < 256; ++byte) {
    char32_t glyph = Cp437ToUnicode(static_cast<std::uint8_t>(byte));
    EXPECT_EQ(UnicodeToCp437(glyph), byte) << byte;
    // No control character ever reaches the terminal.
    EXPECT_FALSE(glyph < 0x20 || (glyph >= 0x7F && glyph < 0xA0)) << byte;
  }
}

TEST(Cp437, KnownGlyphs) {
  const std::pair<int, char32_t> cases[] = {
      {0x01, U'\u263A'}, {0x1F, U'\u25BC'}, {0x7F, U'\u2302'}, {0x80, U'\u00C7'}, {0xB0, U'\u2591'},
      {0xB3, U'\u2502'}, {0xC4, U'\u2500'}, {0xC9, U'\u2554'}, {0xDB, U'\u2588'}, {0xDF, U'\u2580'},
      {0xE1, U'\u00DF'}, {0xFF, U'\u00A0'}, {'A', U'A'},       {' ', U' '},
  };
  for (auto [byte, glyph] : cases) {
    EXPECT_EQ(Cp437ToUnicode(static_cast<std::uint8_t>(byte)), glyph) << byte;
  }
  EXPECT_EQ(UnicodeToCp437(U'\u20AC'), -1);  // the euro sign
  EXPECT_EQ(UnicodeToCp437(U' '), ' ');
}

TEST(Cp437, TextsRoundTripThroughUtf8) {
  std::string all;
  for (int byte = 1; byte < 256; ++byte) all += static_cast<char>(byte);
  const std::string utf8 = Cp437ToUtf8(all);
  EXPECT_EQ(Utf8ToCp437(utf8), all);
  EXPECT_EQ(Cp437ToUtf8("\xB0\xB1\xDB"), "\u2591\u2592\u2588");
  EXPECT_EQ(Cp437ToUtf8(std::string("a\0b", 3)), "a b");
}

TEST(Cp437, Utf8ToCp437DropsWhatItCannotShow) {
  const std::pair<std::string, std::string> cases[] = {
      {"caf\u00E9", "caf\x82"},
      {"a\u20ACb", "ab"},      // a character code page 437 lacks
      {"\u65E5\u672C", ""},    // CJK
      {"x\U0001F600y", "xy"},  // beyond the basic plane
      {"a\xFF"
       "b",
       "ab"},  // a byte that starts nothing
      {"a\x80"
       "b",
       "ab"},          // a stray continuation byte
      {"a\xC3", "a"},  // cut off in the middle
      {"\xC3(", "("},  // a lead byte without its continuation
      {"a\xC0\xAF"
       "b",
       "ab"},                    // an overlong "/"
      {"\xC0\x80", ""},          // an overlong NUL
      {"\xE0\x80\xAF", ""},      // an overlong "/" in three bytes
      {"\xED\xA0\x80", ""},      // a surrogate
      {"\xF4\x90\x80\x80", ""},  // beyond U+10FFFF
      {"\t\r\n", "\t\r\n"},      // control codes stay themselves
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(Utf8ToCp437(text), expected) << text;
}

}  // namespace
}  // namespace kelvaro
