// Names matched without regard to case: the exact name first, else the first in byte order
// that differs only in case, alone in a directory or among many other files.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "platform/drives.h"
#include "support/temp_dir.h"

namespace kelvaro {
namespace {

// O_CREAT without O_TRUNC makes an empty file, or leaves one that is already there as it was.
void Touch(const std::string& path) {
  ::close(::open(path.c_str(), O_WRONLY | O_CREAT, 0644));
}

// Other files among the names looked up, as in a directory of many banks.
void Fill(const std::string& directory, int others) {
  char name[32];
  for (int i = 0; i < others; ++i) {
    // The longest name here, such as "/OTHER01499.TXT", has 15 characters and a NUL, and none
    // equals a looked-up name, whatever the case.
    std::snprintf(name, sizeof name, "/OTHER%05d.TXT", i);
    Touch(directory + name);
  }
}

struct LookupCase {
  const char* what;
  std::vector<std::string> present;
  std::string typed;
  // The name as it is on disk, or the typed name unchanged when nothing matches.
  std::string expected;
};

void PrintTo(const LookupCase& c, std::ostream* out) {
  *out << c.what;
}

class CaseLookup : public ::testing::TestWithParam<LookupCase> {};

TEST_P(CaseLookup, SmallAndLargeDirectoriesGiveTheSameName) {
  const LookupCase& c = GetParam();
  // Each pass starts with a fresh directory, so the answer must not depend on how many files lie
  // around the wanted one.
  for (int others : {0, 1500}) {
    testing::TempDir directory;
    Fill(directory.path(), others);
    for (const std::string& name : c.present) Touch(directory.file(name));
    const Drives drives(directory.path(), directory.path());
    EXPECT_EQ(drives.hostPath(c.typed), directory.file(c.expected)) << others << " other files";
  }
}

// Byte order is settled at the first differing byte: "pOlIcE.#3" beats "poLICE.#3" because "O"
// (0x4F) comes before "o" (0x6F), although its next letter, "l", comes after "L".
INSTANTIATE_TEST_SUITE_P(
    Cases, CaseLookup,
    ::testing::Values(
        LookupCase{"a save as POLICE replaces police.#3", {"police.#3"}, "POLICE.#3", "police.#3"},
        LookupCase{"the exact name wins", {"police.#3", "POLICE.#3"}, "POLICE.#3", "POLICE.#3"},
        LookupCase{
            "else the first in byte order", {"police.#3", "Police.#3"}, "POLICE.#3", "Police.#3"},
        LookupCase{"upper case before lower at the first difference",
                   {"poLICE.#3", "pOlIcE.#3"},
                   "police.#3",
                   "pOlIcE.#3"},
        LookupCase{"no such name: as typed", {"police.#4"}, "POLICE.#3", "POLICE.#3"},
        LookupCase{"eight letters", {"scannerx.#12"}, "SCANNERX.#12", "scannerx.#12"},
        LookupCase{"a name longer than DOS has",
                   {"scanners-of-the-north"},
                   "SCANNERS-OF-THE-NORTH",
                   "scanners-of-the-north"},
        LookupCase{"digits and signs have no case", {"b_1-2.#3"}, "B_1-2.#3", "b_1-2.#3"}));

TEST(CaseLookupDirectories, DirectoriesOnTheWayMatchToo) {
  testing::TempDir root;
  Fill(root.path(), 1500);
  ::mkdir(root.file("banks").c_str(), 0755);
  Touch(root.file("banks/fire.#2"));
  const Drives drives(root.path(), root.path());
  // Each part of the path is matched in turn: BANKS finds "banks" among the 1500 files of the
  // root, then FIRE.#2 finds "fire.#2" inside it.
  EXPECT_EQ(drives.hostPath("C:\\BANKS\\FIRE.#2"), root.file("banks/fire.#2"));
}

}  // namespace
}  // namespace kelvaro
