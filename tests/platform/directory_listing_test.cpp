#include "platform/directory_listing.h"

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

#include "support/drive_tree.h"

namespace kelvaro {
namespace {

using namespace kelvaro::testing;

TEST(DrivesAttributes, FromModeAndWriteAccess) {
  struct Case {
    mode_t mode;
    bool writable;
    int expected;
  };
  const Case cases[] = {
      {S_IFREG | 0644, true, 64},  {S_IFREG | 0444, false, 1}, {S_IFDIR | 0755, true, 16},
      {S_IFDIR | 0555, false, 17}, {S_IFIFO | 0644, true, 4},  {S_IFCHR | 0600, false, 5},
      {S_IFSOCK | 0755, true, 4},  {S_IFLNK | 0777, true, 4},  {S_IFBLK | 0660, true, 4},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AttributeFromMode(c.mode, c.writable), c.expected)
        << std::oct << c.mode << " writable " << c.writable;
  }
}

TEST_F(DrivesTest, ListingShowsOnlyDosNamesThatMatch) {
  tree.file("home/Scanner/BANK2.#12");
  tree.file("home/Scanner/README");
  tree.file("home/Scanner/.hidden.#1");
  tree.file("home/Scanner/toolongname.#1");
  tree.file("home/Scanner/a.b.#1");
  tree.file("home/Scanner/my bank.#1");
  tree.file("home/Scanner/x+y.#1");
  tree.file("home/Scanner/ext.#1234");
  tree.directory("home/Scanner/old.#9");
  mkfifo(tree.path("home/Scanner/pipe").c_str(), 0644);

  struct Case {
    const char* pattern;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"*.#*", {"Bank1.#3", "bank1.#3", "BANK2.#12", "old.#9"}},
      {"C:\\SCANNER\\*.#1*", {"BANK2.#12"}},
      {"*", {"pipe", "README", "Sub"}},
      {"BANK?.#?", {"Bank1.#3", "bank1.#3"}},
      {"C:\\SCANNER\\",
       {"Bank1.#3", "bank1.#3", "BANK2.#12", "notes.txt", "old.#9", "pipe", "README", "Sub"}},
      {"C:", {"Bank1.#3", "bank1.#3", "BANK2.#12", "notes.txt", "old.#9", "pipe", "README", "Sub"}},
      {"*.XYZ", {}},
      {"C:\\", {"Scanner"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(NamesOf(drives().listDirectory(c.pattern)), c.expected) << c.pattern;
}

TEST_F(DrivesTest, EntriesCarryAttributeSizeAndModificationTime) {
  mkfifo(tree.path("home/Scanner/pipe").c_str(), 0644);
  SetModified(tree.path("home/Scanner/notes.txt"), 1993, 3, 3, 15, 5);
  SetModified(tree.path("home/Scanner/Sub"), 2024, 12, 31, 0, 30);
  SetModified(tree.path("home/Scanner/bank1.#3"), 1975, 6, 1, 12, 0);  // before DOS dates

  std::vector<DirectoryEntry> entries = drives().listDirectory("*.*");
  auto find = [&](const std::string& name) {
    for (const DirectoryEntry& entry : entries) {
      if (entry.name == name) return entry;
    }
    ADD_FAILURE() << name << " not listed";
    return DirectoryEntry{};
  };
  DirectoryEntry notes = find("notes.txt");
  EXPECT_EQ(notes.attribute, 64);
  EXPECT_EQ(notes.size, 10);
  EXPECT_EQ((std::vector<int>{notes.year, notes.month, notes.day, notes.hour, notes.minute}),
            (std::vector<int>{1993, 3, 3, 15, 5}));
  DirectoryEntry sub = find("Sub");
  EXPECT_EQ(sub.attribute, 16);
  EXPECT_EQ((std::vector<int>{sub.year, sub.month, sub.day, sub.hour, sub.minute}),
            (std::vector<int>{2024, 12, 31, 0, 30}));
  EXPECT_EQ(find("pipe").attribute, 4);
  DirectoryEntry old = find("bank1.#3");
  EXPECT_EQ((std::vector<int>{old.year, old.month, old.day, old.hour, old.minute}),
            (std::vector<int>{1980, 1, 1, 0, 0}));
}

TEST_F(DrivesTest, ReadOnlyFileIsListedWithR) {
  if (RunningAsRoot()) GTEST_SKIP() << "root may write any file";
  chmod(tree.path("home/Scanner/notes.txt").c_str(), 0444);
  std::vector<DirectoryEntry> entries = drives().listDirectory("NOTES.TXT");
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].attribute, 1);
  EXPECT_EQ(FaultOf([&] { drives().writeFile("NOTES.TXT", "new"); }), 70);
  EXPECT_EQ(tree.contents("home/Scanner/notes.txt"), "0123456789");
}

TEST(DrivesLargeDirectory, HundredThousandEntriesListQuickly) {
  TemporaryTree tree;
  constexpr int kEntries = 100000;
  for (int i = 0; i < kEntries; ++i) {
    std::string name = tree.path("F" + std::to_string(i) + ".DAT");
    int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    close(fd);
  }
  for (int bank = 0; bank < 16; ++bank) tree.file("BANK.#" + std::to_string(bank));
  Drives drives(tree.root(), tree.root());

  auto started = std::chrono::steady_clock::now();
  std::vector<DirectoryEntry> banks = drives.listDirectory("*.#*");
  auto banksTook = std::chrono::steady_clock::now() - started;
  EXPECT_EQ(banks.size(), 16u);
  EXPECT_LT(banksTook, std::chrono::seconds(2));

  started = std::chrono::steady_clock::now();
  std::vector<DirectoryEntry> all = drives.listDirectory("*.*");
  auto allTook = std::chrono::steady_clock::now() - started;
  EXPECT_EQ(all.size(), static_cast<std::size_t>(kEntries + 16));
  EXPECT_LT(allTook, std::chrono::seconds(10));

  started = std::chrono::steady_clock::now();
  EXPECT_EQ(drives.readFile("bank.#15"), "");  // a case-insensitive lookup among them all
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
}

}  // namespace
}  // namespace kelvaro
