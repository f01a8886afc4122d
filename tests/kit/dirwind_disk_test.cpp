// DIRLIST over the disk: the name table alone, which stats an entry only where its d_type
// leaves open whether it is taken, holds the names, in their order, of the listing that stats
// every entry for its details, for every type of entry, for the letters of every type, and for
// users who may and may not write the entries.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <ctime>
#include <string>
#include <vector>

#include "kit/dirwind.h"
#include "kit/state.h"
#include "platform/scripted.h"
#include "support/as_user.h"
#include "support/temp_dir.h"

namespace kelvaro {
namespace {

using testing::kGroup;
using testing::kOtherGroupOfUser;
using testing::kStranger;
using testing::kStrangersGroup;
using testing::kUser;

struct Entry {
  std::string name;
  enum Kind { File, Directory, Link, Pipe, Socket } kind = File;
  mode_t mode = 0644;
  uid_t owner = 0;
  gid_t group = 0;
  std::string target = "";  // of a link
  int size = 0;
  int hour = 0;  // of its modification time, on 3 March 1993
};

std::vector<Entry> EntryTable() {
  return {
      {"PLAIN.#1", Entry::File, 0644, 0, 0, "", 12, 15},
      {"MINE.#1", Entry::File, 0644, kUser, kGroup, "", 70000, 0},
      {"LOCKED.#2", Entry::File, 0444, kUser, kGroup, "", 3, 12},
      {"THEIRS.#2", Entry::File, 0600, kStranger, kStrangersGroup, "", 1, 23},
      {"SHARED.#3", Entry::File, 0664, kStranger, kOtherGroupOfUser, "", 5, 9},
      {"NOBODY.#3", Entry::File, 0000, 0, 0, "", 0, 1},
      {"lower.#4", Entry::File, 0666, 0, 0, "", 8, 13},
      {"Mixed.TXT", Entry::File, 0644, kUser, kGroup, "", 2, 11},
      {"BANKS.#5", Entry::Directory, 0755, 0, 0},
      {"OPEN.#5", Entry::Directory, 0777, kStranger, kStrangersGroup},
      {"SEALED.#6", Entry::Directory, 0555, kUser, kGroup},
      {"PRIVATE", Entry::Directory, 0700, kStranger, kStrangersGroup},
      {"TOFILE.#7", Entry::Link, 0, 0, 0, "PLAIN.#1"},
      {"TOLOCK.#7", Entry::Link, 0, 0, 0, "LOCKED.#2"},
      {"TODIR.#8", Entry::Link, 0, 0, 0, "BANKS.#5"},
      {"GONE.#8", Entry::Link, 0, 0, 0, "nothing-here"},
      {"PIPE.#9", Entry::Pipe, 0666, 0, 0},
      {"FIXED.#9", Entry::Pipe, 0444, kUser, kGroup},
      {"SOCKET.#9", Entry::Socket, 0777, 0, 0},
      {"longer-than-dos.#1", Entry::File, 0644, 0, 0},
      {"two.dots.#1", Entry::File, 0644, 0, 0},
  };
}

void Make(const std::string& directory, const Entry& entry) {
  const std::string path = directory + "/" + entry.name;
  switch (entry.kind) {
    case Entry::File: {
      const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT, 0600);
      ASSERT_GE(fd, 0) << path;
      ASSERT_EQ(::ftruncate(fd, entry.size), 0) << path;
      ::close(fd);
      break;
    }
    case Entry::Directory:
      ASSERT_EQ(::mkdir(path.c_str(), 0700), 0) << path;
      break;
    case Entry::Link:
      ASSERT_EQ(::symlink(entry.target.c_str(), path.c_str()), 0) << path;
      return;
    case Entry::Pipe:
      ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0) << path;
      break;
    case Entry::Socket: {
      const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      ASSERT_LT(path.size(), sizeof address.sun_path) << path;
      path.copy(address.sun_path, path.size());
      ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
      ::close(fd);
      break;
    }
  }
  std::tm local{};
  local.tm_year = 1993 - 1900;
  local.tm_mon = 2;
  local.tm_mday = 3;
  local.tm_hour = entry.hour;
  local.tm_min = 5;
  local.tm_isdst = -1;
  const timespec times[2] = {{std::mktime(&local), 0}, {std::mktime(&local), 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
  ASSERT_EQ(::chown(path.c_str(), entry.owner, entry.group), 0) << path;
  ASSERT_EQ(::chmod(path.c_str(), entry.mode), 0) << path;
}

// The letters of every kind of entry, alone and together, and the open dialog's.
const char* const kLetterSets[] = {"AHSRVOL", "O",  "R",  "D",  "S",   "RD",       "RS", "OL",
                                   "RL",      "DL", "SL", "RO", "ODL", "RHSVDAOL", "A",  ""};

// The names DIRLIST gave, with the detail table or without it.
std::string Listed(const std::string& mask, const std::string& letters, bool withDetails) {
  std::string asked = letters;
  int count = -1;
  kit::NameTable names;
  kit::DetailTable details;
  if (withDetails) {
    kit::DIRLIST(mask, asked, count, names, details);
  } else {
    kit::DIRLIST(mask, asked, count, names);
  }
  std::string text = "count " + std::to_string(count) + "\n";
  for (std::size_t i = 1; i < names.size(); ++i) text += names[i] + "\n";
  return text;
}

// In a child with the user, group and groups given: for each set of letters whose name table
// alone differs from the names of the listing with details, both.
std::string DifferencesAs(const std::string& directory, uid_t user, gid_t group,
                          const std::vector<gid_t>& groups) {
  return testing::ReportAs(user, group, groups, [&directory] {
    std::string report;
    int differences = 0;
    for (const char* letters : kLetterSets) {
      for (const char* mask : {"*.*", "*.#*", "C:\\CLOSED\\*.*", "C:\\BANKS.#5\\"}) {
        ScriptedPlatform platform(directory);
        kit::ResetKit(platform);
        const std::string listed = Listed(mask, letters, false);
        const std::string expected = Listed(mask, letters, true);
        if (listed != expected && ++differences <= 3) {
          report += std::string("letters \"") + letters + "\", mask " + mask + ":\n" + listed +
                    "instead of\n" + expected;
        }
      }
    }
    return report;
  });
}

class DirectoryReaderStatusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "owners and users are set as root";
    ::chmod(directory_.path().c_str(), 0755);
    for (const Entry& entry : EntryTable()) Make(directory_.path(), entry);
    // A directory others may read but not search: its names can be read, no status can.
    const std::string closed = directory_.file("CLOSED");
    ASSERT_EQ(::mkdir(closed.c_str(), 0755), 0);
    for (const Entry& entry : EntryTable()) {
      if (entry.kind == Entry::File) Make(closed, entry);
    }
    ASSERT_EQ(::chmod(closed.c_str(), 0744), 0);
  }
  testing::TempDir directory_;
};

TEST_F(DirectoryReaderStatusTest, NamesAloneAreThoseOfTheListingWithDetails) {
  EXPECT_EQ(DifferencesAs(directory_.path(), 0, 0, {}), "") << "as root";
  EXPECT_EQ(DifferencesAs(directory_.path(), kUser, kGroup, {kOtherGroupOfUser}), "")
      << "as the user";
  EXPECT_EQ(DifferencesAs(directory_.path(), kStranger, kStrangersGroup, {}), "")
      << "as the stranger";
}

// The detail table tells what each stat said when the directory was read, the name table alone
// the same names.
TEST(DirectoryReaderDetails, AreThoseOfTheListing) {
  testing::TempDir directory;
  Make(directory.path(), {"BANK1.#3", Entry::File, 0644, ::getuid(), ::getgid(), "", 12, 15});
  Make(directory.path(), {"BANK2.#3", Entry::File, 0644, ::getuid(), ::getgid(), "", 30, 3});
  ScriptedPlatform platform(directory.path());
  kit::ResetKit(platform);
  std::string letters = "AHSRVOL";
  int count = 0;
  kit::NameTable names;
  kit::DetailTable details;
  kit::DIRLIST("*.#*", letters, count, names, details);
  ASSERT_EQ(count, 2);
  ASSERT_EQ(::truncate(directory.file("BANK1.#3").c_str(), 99), 0);
  ASSERT_EQ(::unlink(directory.file("BANK2.#3").c_str()), 0);
  EXPECT_EQ(names, (kit::NameTable{"", "BANK1.#3", "BANK2.#3"}));
  EXPECT_EQ(details[1], (kit::DirectoryDetail{12, "03-03-1993", "03:05p", 64}));
  EXPECT_EQ(details[2], (kit::DirectoryDetail{30, "03-03-1993", "03:05a", 64}));

  kit::NameTable alone;
  kit::DIRLIST("*.#*", letters, count, alone);
  EXPECT_EQ(alone, (kit::NameTable{"", "BANK1.#3"}));
  kit::ResetKit(platform);
}

}  // namespace
}  // namespace kelvaro
