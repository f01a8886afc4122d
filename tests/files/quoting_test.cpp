/*
 * Runs a table of texts through Quoted and QuotedIfNeeded, compares both results exactly, then
 * checks that no raw control byte is left in the quoted form.
 */
#include "files/quoting.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kelvaro {
namespace {

TEST(Quoting, ControlsAndBytesThatAreNotUtf8AreEscaped) {
  struct Case {
    std::string text;
    std::string quoted;
    std::string plain;  // as QuotedIfNeeded gives it
  };
  const std::vector<Case> cases = {
      {"police.csv", "'police.csv'", "police.csv"},
      {"\xC5\x81\xC3\xB3\x64\xC5\xBA.csv", "'\xC5\x81\xC3\xB3\x64\xC5\xBA.csv'",
       "\xC5\x81\xC3\xB3\x64\xC5\xBA.csv"},
      {"\x1B[2J", "'\\033[2J'", "'\\033[2J'"},
      {"two\nlines\r\t", "'two\\nlines\\r\\t'", "'two\\nlines\\r\\t'"},
      {"\x9B"
       "1m",
       "'\\x9b1m'", "'\\x9b1m'"},
      {"\xC2\x9B"
       "1m",
       "'\\u009b1m'", "'\\u009b1m'"},
      {std::string("nul\0del\x7F", 8), "'nul\\000del\\177'", "'nul\\000del\\177'"},
      {"back\\slash", "'back\\\\slash'", "'back\\\\slash'"},
      {"my banks", "'my banks'", "'my banks'"},
      {"", "''", "''"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Quoted(c.text), c.quoted);
    EXPECT_EQ(QuotedIfNeeded(c.text), c.plain);
    for (const char byte : Quoted(c.text)) {
      // Where char is signed, the bytes of the accented letters are negative and would wrongly
      // count as below 0x20 without this cast.
      const auto value = static_cast<unsigned char>(byte);
      EXPECT_FALSE(value < 0x20 || value == 0x7F) << c.quoted;
    }
  }
}

}  // namespace
}  // namespace kelvaro
