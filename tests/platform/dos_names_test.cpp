/*
 * Checks two rules on plain strings, without a directory tree: which names fit the DOS form of a
 * base and an optional extension, and which names a DOS wildcard pattern selects. Each test walks
 * a table and prints the inputs of a failing row.
 */
#include "platform/dos_names.h"

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace kelvaro {
namespace {

TEST(DrivesNames, OnlyNamesThatFitDos) {
  struct Case {
    const char* name;
    bool fits;
  };
  // The rows sit on both sides of each limit: ABCDEFGH.XYZ fills eight plus three characters and
  // fits, while ABCDEFGHI has nine in its base and A.WXYZ four in its extension. Lower case fits,
  // but a dot needs something on both sides.
  const Case cases[] = {
      {"BANK1.#3", true}, {"bank1.#12", true}, {"README", true},      {"ABCDEFGH.XYZ", true},
      {"A", true},        {"-_~!.$", true},    {"ABCDEFGHI", false},  {"A.WXYZ", false},
      {"A.B.C", false},   {".profile", false}, {".", false},          {"..", false},
      {"TRAIL.", false},  {".#3", false},      {"MY BANK.#1", false}, {"A+B.#1", false},
      {"A,B", false},     {"A;B", false},      {"A=B", false},        {"A[1]", false},
      {"A|B", false},     {"A\"B", false},     {"A<B>", false},       {"A?B", false},
      {"A*B", false},     {"A:B", false},      {"A\\B", false},       {"A\tB", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(FitsDos(c.name), c.fits) << c.name;
}

TEST(DrivesNames, WildcardsMatchAsOnDos) {
  struct Case {
    const char* pattern;
    const char* name;
    bool matches;
  };
  // Base and extension are matched apart. A lone "*" asks for an empty extension, so it takes
  // README but not BANK1.#3, while "*.*" takes both. "?" covers at most one character, so "?.*"
  // rejects AB.
  const Case cases[] = {
      {"*.#*", "BANK1.#3", true},
      {"*.#*", "bank1.#12", true},
      {"*.#*", "NOTES.TXT", false},
      {"*.#*", "README", false},
      {"*.*", "README", true},
      {"*.*", "BANK1.#3", true},
      {"*", "README", true},
      {"*", "BANK1.#3", false},
      {"BANK?.#3", "BANK1.#3", true},
      {"BANK?.#3", "BANK.#3", true},  // "?" also matches the end of the name
      {"BANK?.#3", "BANK12.#3", false},
      {"B*.#3", "BANK12.#3", true},
      {"B*X.#3", "BANK12.#3", true},  // what follows "*" in its field is ignored
      {"bank1.#3", "BANK1.#3", true},
      {"BANK1.#3", "bank1.#3", true},
      {"*.#1", "BANK.#12", false},
      {"*.#1?", "BANK.#12", true},
      {"*.#1?", "BANK.#1", true},
      {"?.*", "AB", false},
      {"????????.???", "ABCDEFGH.XYZ", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MatchesDosPattern(c.pattern, c.name), c.matches) << c.pattern << " " << c.name;
  }
}

}  // namespace
}  // namespace kelvaro
