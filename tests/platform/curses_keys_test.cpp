// The key strings read from curses at start-up: looked up string by string, they are the
// same as those curses gives when asked for every key code, on the terminals Debian ships.
#define NCURSES_NOMACROS
#include "platform/curses_keys.h"

#include <curses.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace kelvaro {

void PrintTo(const KeyString& key, std::ostream* out) {
  *out << key.cursesKey << ":";
  for (const char byte : key.bytes) {
    char hex[4];
    std::snprintf(hex, sizeof hex, " %02x", static_cast<unsigned char>(byte));
    *out << hex;
  }
}

bool operator==(const KeyString& a, const KeyString& b) {
  return a.cursesKey == b.cursesKey && a.bytes == b.bytes;
}

namespace {

// A screen of curses for a terminal type, set up as the terminal backend sets it up, on
// /dev/null.
class CursesScreen {
 public:
  explicit CursesScreen(const char* terminalType)
      : output_(std::fopen("/dev/null", "w")), input_(std::fopen("/dev/null", "r")) {
    if (output_ == nullptr || input_ == nullptr) return;
    screen_ = ::newterm(terminalType, output_, input_);
    if (screen_ == nullptr) return;
    ::set_term(screen_);
    ::keypad(stdscr, TRUE);
    BindProgramKeys();
  }
  ~CursesScreen() {
    if (screen_ != nullptr) {
      ::endwin();
      ::delscreen(screen_);
    }
    if (output_ != nullptr) std::fclose(output_);
    if (input_ != nullptr) std::fclose(input_);
  }
  CursesScreen(const CursesScreen&) = delete;
  CursesScreen& operator=(const CursesScreen&) = delete;

  bool ready() const { return screen_ != nullptr; }

 private:
  std::FILE* output_;
  std::FILE* input_;
  SCREEN* screen_ = nullptr;
};

// The terminal types of Debian's ncurses-base, which every system with ncurses has.
constexpr const char* kTerminalTypes[] = {
    "xterm-256color",
    "xterm",
    "xterm-vt220",
    "xterm-mono",
    "xterm-r6",
    "xterm-xfree86",
    "linux",
    "screen",
    "screen-256color",
    "tmux-256color",
    "tmux",
    "rxvt",
    "rxvt-unicode-256color",
    "Eterm",
    "vt220",
    "vt100",
    "vt52",
    "ansi",
    "pcansi",
    "cons25",
    "sun",
    "wsvt25",
    "mach-color",
    "cygwin",
    "hurd",
    "dumb",
};

TEST(CursesKeys, LookedUpByStringTheKeysAreThoseOfEveryCode) {
  int compared = 0;
  for (const char* terminalType : kTerminalTypes) {
    SCOPED_TRACE(terminalType);
    CursesScreen screen(terminalType);
    if (!screen.ready()) continue;
    ++compared;
    const std::vector<KeyString> everyCode = CursesKeyStringsOfEveryCode();
    EXPECT_EQ(CursesKeyStrings(), everyCode);
    if (std::string(terminalType) == "xterm-256color") {
      // The program's own bindings are among them.
      EXPECT_NE(
          std::find(everyCode.begin(), everyCode.end(), KeyString{"\033[1;5H", kCursesCtrlHome}),
          everyCode.end());
    }
  }
  ASSERT_GT(compared, 0) << "no terminal type of ncurses-base is installed";
}

// Entries whose key strings the look-up by string cannot read: a key string that begins a
// longer one hides its code, and a NUL (written \0) cannot be looked up.
struct OddEntryCase {
  const char* name;
  const char* keys;
  KeyString expected;
};

void PrintTo(const OddEntryCase& c, std::ostream* out) {
  *out << c.name;
}

class CursesKeysOfOddEntries : public ::testing::TestWithParam<OddEntryCase> {};

TEST_P(CursesKeysOfOddEntries, AreThoseOfEveryCode) {
  const OddEntryCase& c = GetParam();
  testing::TempDir directory;
  const std::string source = directory.path() + "/entry.src";
  std::FILE* out = std::fopen(source.c_str(), "w");
  ASSERT_NE(out, nullptr);
  std::fprintf(out, "%s|a terminal of the test,\n\tcup=\\E[%%i%%p1%%d;%%p2%%dH, %s\n", c.name,
               c.keys);
  std::fclose(out);
  const std::string compile =
      "tic -x -o '" + directory.path() + "' '" + source + "' >/dev/null 2>&1";
  ASSERT_EQ(std::system(compile.c_str()), 0) << "tic could not compile the entry";
  const char* previous = std::getenv("TERMINFO");
  const std::string kept = previous != nullptr ? previous : "";
  ::setenv("TERMINFO", directory.path().c_str(), 1);
  {
    CursesScreen screen(c.name);
    ASSERT_TRUE(screen.ready());
    const std::vector<KeyString> keys = CursesKeyStrings();
    EXPECT_EQ(keys, CursesKeyStringsOfEveryCode());
    EXPECT_NE(std::find(keys.begin(), keys.end(), c.expected), keys.end());
  }
  if (previous != nullptr) {
    ::setenv("TERMINFO", kept.c_str(), 1);
  } else {
    ::unsetenv("TERMINFO");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Entries, CursesKeysOfOddEntries,
    ::testing::Values(
        OddEntryCase{"kelvaro-prefix", "kf1=\\EO, kcuu1=\\EOA, kcud1=\\EOB,", {"\033O", KEY_F(1)}},
        OddEntryCase{"kelvaro-nul", "kf1=\\E\\0, kcuu1=\\EOA,", {"\033OA", KEY_UP}}),
    [](const ::testing::TestParamInfo<OddEntryCase>& info) {
      return std::string(info.param.name).substr(8);
    });

}  // namespace
}  // namespace kelvaro
