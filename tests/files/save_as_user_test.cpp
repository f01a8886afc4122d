// The save dialog run by an ordinary user in a directory on a file system of its own: what it
// writes, the links it will not follow, and the ACL it keeps.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include "files/dialog_fixture.h"
#include "support/as_user.h"
#include "support/child_output.h"
#include "support/user_tmpfs.h"

namespace kelvaro {
namespace {

using testing::Capture;
using testing::PoliceBank;
using testing::PoliceRow;
using testing::ReadBytes;
using testing::UserTmpfs;
using testing::WriteBytes;

constexpr const char* kDiskError = "DISK ERROR:  UN-IDENTIFIED DISK ERROR";

// The save dialog with a name typed, run as the user in directory: "saved", or the fault box's
// text when the save was refused.
std::string SaveAs(const std::string& directory, const std::string& name) {
  return UserTmpfs::As([&] {
    testing::RecordingPlatform platform{directory};
    kit::ResetKit(platform);
    ResetBankState();
    kit::INITWIND(1, 0, 0, 1, 1, 1, 1);
    DrawBackground();
    testing::MakeCurrent(PoliceBank(), PoliceRow());
    platform.type(name).press(key::kEnter).type("x");
    try {
      try {
        RunSaveDialog();
      } catch (const Fault& fault) {
        RunFaultRecovery(fault);
      }
    } catch (const InputEnded&) {
      return std::string("the dialog waited for more keys");
    }
    for (const VideoMemory& screen : platform.seen) {
      for (int row = 1; row <= 25; ++row) {
        if (screen.rowText(row).find(kDiskError) != std::string::npos)
          return std::string(kDiskError);
      }
    }
    return std::string("saved");
  });
}

std::set<std::string> Names(const std::string& directory) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

class SaveAsUser : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!tmpfs.reason().empty()) GTEST_SKIP() << tmpfs.reason();
  }
  // A file of the user's, made by the user.
  void WriteAsUser(const std::string& path, const std::string& bytes) {
    ASSERT_EQ(UserTmpfs::As([&] {
                WriteBytes(path, bytes);
                return ReadBytes(path) == bytes ? std::string() : "cannot write " + path;
              }),
              "");
  }

  UserTmpfs tmpfs;
};

TEST_F(SaveAsUser, TheBankIsSavedInTheDirectoryAndNowhereElse) {
  EXPECT_EQ(SaveAs(tmpfs.path(), "bank1"), "saved");
  EXPECT_EQ(ReadBytes(tmpfs.file("BANK1.#3")), testing::kPoliceBytes);
  EXPECT_EQ(Names(tmpfs.path()), std::set<std::string>{"BANK1.#3"});
  struct stat status;
  ASSERT_EQ(stat(tmpfs.file("BANK1.#3").c_str(), &status), 0);
  EXPECT_EQ(status.st_uid, UserTmpfs::User());
}

// A save as TRAP where another user left TRAP.#3 as a link in a shared sticky directory.
TEST_F(SaveAsUser, AnotherUsersLinkInASharedDirectoryIsADiskFault) {
  if (!tmpfs.asRoot()) GTEST_SKIP() << "needs root to play two users";
  const std::string shared = tmpfs.root() + "/shared";
  ASSERT_EQ(mkdir(shared.c_str(), 0777), 0);
  ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
  WriteAsUser(tmpfs.file("PROFILE"), "the user's own file\n");
  ASSERT_EQ(testing::ReportAs(testing::kStranger, testing::kStrangersGroup, {},
                              [&] {
                                return symlink(tmpfs.file("PROFILE").c_str(),
                                               (shared + "/trap.#3").c_str()) == 0
                                           ? std::string()
                                           : "cannot plant the link";
                              }),
            "");
  EXPECT_EQ(SaveAs(shared, "trap"), kDiskError);
  EXPECT_EQ(ReadBytes(tmpfs.file("PROFILE")), "the user's own file\n");
  EXPECT_EQ(Names(shared), std::set<std::string>{"trap.#3"});
  EXPECT_TRUE(std::filesystem::is_symlink(shared + "/trap.#3"));
}

// Saving over a file with an ACL keeps every entry of it.
TEST_F(SaveAsUser, TheOldFilesAclIsKeptEntryForEntry) {
  std::string output;
  if (!Capture("command -v setfacl getfacl", output)) {
    GTEST_SKIP() << "no setfacl: apt-get install acl";
  }
  const std::string file = tmpfs.file("BANK1.#3");
  WriteAsUser(file, "old bank");
  const std::string other = std::to_string(testing::kStranger);
  ASSERT_EQ(UserTmpfs::As([&] {
              std::string out;
              return Capture("setfacl -m u:" + other + ":rw-,g::r--,m::rw-,o::--- " + file, out)
                         ? std::string()
                         : "setfacl: " + out;
            }),
            "");
  std::string before;
  ASSERT_TRUE(Capture("getfacl --omit-header --numeric " + file, before)) << before;
  ASSERT_NE(before.find("user:" + other + ":rw-"), std::string::npos) << before;

  EXPECT_EQ(SaveAs(tmpfs.path(), "bank1"), "saved");
  EXPECT_EQ(ReadBytes(file), testing::kPoliceBytes);
  std::string after;
  ASSERT_TRUE(Capture("getfacl --omit-header --numeric " + file, after)) << after;
  EXPECT_EQ(after, before);
}

}  // namespace
}  // namespace kelvaro
