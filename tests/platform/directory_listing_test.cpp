/*
 * Checks directory listings as DOS would show them: which names match a pattern, in what order,
 * and with what attribute, size and time. The DrivesTest cases list a small prepared tree as the
 * current user. The ReadOnlyLetter cases need root: they set owners, modes, ACLs, flags or mounts,
 * list the directory in child processes under other user ids, and compare the text reports that
 * come back. The remaining tests cover the attribute arithmetic, the sort order and a very large
 * directory.
 */
#include "platform/directory_listing.h"

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "support/as_user.h"
#include "support/drive_tree.h"
#include "support/temp_dir.h"

namespace kelvaro {
namespace {

using namespace kelvaro::testing;
using kelvaro::testing::kGroup;
using kelvaro::testing::kOtherGroupOfUser;
using kelvaro::testing::kStranger;
using kelvaro::testing::kStrangersGroup;
using kelvaro::testing::kUser;

TEST(DrivesAttributes, FromModeAndWriteAccess) {
  struct Case {
    mode_t mode;
    bool writable;
    int expected;
  };
  // The kind gives 64 for a plain file, 16 for a directory and 4 for anything else, and lack of
  // write access adds 1: 16 + 1 = 17, 4 + 1 = 5. A plain file that cannot be written is the
  // exception, 1 and not 65.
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
  // Bank1.#3, bank1.#3, notes.txt and Sub, expected below, come with the fixture. Of the names
  // added here, those with a leading dot, a second dot, a space, a plus sign, more than eight
  // letters or an extension over three must appear in no listing.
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
  // A bare "*" takes only names without an extension, and "?" stands for one character, so
  // "BANK?.#?" leaves out BANK2.#12. "C:" alone lists the current directory, home/Scanner, while
  // "C:\" lists the root of the drive, home.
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
  // At half past midnight on the last day of the year, an error of one hour back would change the
  // day as well.
  SetModified(tree.path("home/Scanner/Sub"), 2024, 12, 31, 0, 30);
  SetModified(tree.path("home/Scanner/bank1.#3"), 1975, 6, 1, 12, 0);  // before DOS dates

  std::vector<DirectoryEntry> entries = drives().listDirectory("*.*");
  // The comparison is exact because Bank1.#3 and bank1.#3 are both listed. A missing name is
  // recorded as a failure and yields an empty entry, so the checks after it still run.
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
  // A time before 1980 becomes the first moment of 1980, and its hour is dropped too: noon on 1
  // June 1975 is shown as midnight on 1 January.
  EXPECT_EQ((std::vector<int>{old.year, old.month, old.day, old.hour, old.minute}),
            (std::vector<int>{1980, 1, 1, 0, 0}));
}

TEST_F(DrivesTest, ReadOnlyFileIsListedWithR) {
  if (RunningAsRoot()) GTEST_SKIP() << "root may write any file";
  chmod(tree.path("home/Scanner/notes.txt").c_str(), 0444);
  std::vector<DirectoryEntry> entries = drives().listDirectory("NOTES.TXT");
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].attribute, 1);
  // The letter and the write must agree: the file listed as read-only refuses the write with fault
  // 70 and keeps its ten old bytes.
  EXPECT_EQ(FaultOf([&] { drives().writeFile("NOTES.TXT", "new"); }), 70);
  EXPECT_EQ(tree.contents("home/Scanner/notes.txt"), "0123456789");
}

TEST_F(DrivesTest, ReadOnlyDirectoryAndLinksAsTheUser) {
  if (RunningAsRoot()) GTEST_SKIP() << "root may write any directory";
  chmod(tree.path("home/Scanner/Sub").c_str(), 0555);
  ASSERT_EQ(symlink("notes.txt", tree.path("home/Scanner/TONOTES").c_str()), 0);
  ASSERT_EQ(symlink("nothing-here", tree.path("home/Scanner/GONE").c_str()), 0);
  // The pattern "*" leaves out names with an extension, so notes.txt itself is not in the result,
  // only the link to it.
  std::vector<DirectoryEntry> entries = drives().listDirectory("*");
  std::vector<std::string> listed;
  for (const DirectoryEntry& entry : entries) {
    listed.push_back(entry.name + " " + std::to_string(entry.attribute));
  }
  // A link is its target; one whose target is gone cannot be written.
  EXPECT_EQ(listed, (std::vector<std::string>{"GONE 5", "Sub 17", "TONOTES 64"}));
}

// Names created in this order list in the order below: without regard to case, by byte (so
// "_", "~" and the bytes of UTF-8 names come after the letters), a name before the longer ones
// it begins, and names that differ only in case in byte order, upper case first.
TEST(ListingOrder, ByNameWithoutCaseThenByByte) {
  const std::vector<std::string> created = {
      "b.#1",  "B.#2",  "a.#1",         "A.#1",         "ab.#1",    "AB.#1",       "Ab.#1",
      "a_.#1", "a-.#1", "a~.#1",        "a\x80.#1",     "a\xC3.#1", "\xC3\xA9.#1", "\x80.#1",
      "z.#1",  "Z",     "ZZZZZZZZ.ZZZ", "zzzzzzzz.zzz", "a",        "ab",          "a1.#1",
      "A1.#1", "@.#1",  "`.#1",         "{.#1",         "}.#1",     "12345678.#15"};
  // Letters compare as capitals: "ab" comes before "a_" because "B" is 0x42 and "_" is 0x5F, where
  // a small "b" (0x62) would come after it. Bytes from 0x80 up count as unsigned, otherwise they
  // would sort first. "b.#1" precedes "B.#2" by the digit, since case decides only between names
  // otherwise equal.
  const std::vector<std::string> expected = {
      "12345678.#15", "@.#1",     "a",     "a-.#1", "A.#1",    "a.#1",       "A1.#1",
      "a1.#1",        "ab",       "AB.#1", "Ab.#1", "ab.#1",   "a_.#1",      "a~.#1",
      "a\x80.#1",     "a\xC3.#1", "b.#1",  "B.#2",  "Z",       "z.#1",       "ZZZZZZZZ.ZZZ",
      "zzzzzzzz.zzz", "`.#1",     "{.#1",  "}.#1",  "\x80.#1", "\xC3\xA9.#1"};
  TemporaryTree tree;
  for (const std::string& name : created) tree.file(name);
  EXPECT_EQ(NamesOf(Drives(tree.root(), tree.root()).listDirectory("*.*")), expected);
}

// The R letter as the kernel answers it for each user: entries of several modes and owners,
// listed by root, by a user with a second group, and by a stranger.
struct WriteCase {
  const char* name;
  enum Kind { File, Directory, Link, Pipe } kind;
  mode_t mode;
  uid_t owner;
  gid_t group;
  // Whether root, the user and the stranger may write the entry; false means that the listing must
  // show R.
  bool rootWrites, userWrites, strangerWrites;
  const char* target = "";  // of a link
};

// Root writes whatever the mode says, even 0000, but not through a link without a target.
// SHARED.#1 is open to the user only through the second group: mode 0664 gives that group 6, while
// the stranger writes as owner. Links carry no mode or owner of their own here, so their answers
// are those of the target.
const WriteCase kWriteCases[] = {
    {"MINE.#1", WriteCase::File, 0644, kUser, kGroup, true, true, false},
    {"LOCKED.#1", WriteCase::File, 0444, kUser, kGroup, true, false, false},
    {"NOBODY.#1", WriteCase::File, 0000, 0, 0, true, false, false},
    {"THEIRS.#1", WriteCase::File, 0600, kStranger, kStrangersGroup, true, false, true},
    {"SHARED.#1", WriteCase::File, 0664, kStranger, kOtherGroupOfUser, true, true, true},
    // The group's bits, not the others', count for a member of the file's group.
    {"OTHERS.#1", WriteCase::File, 0606, kStranger, kOtherGroupOfUser, true, false, true},
    {"WORLD.#1", WriteCase::File, 0666, 0, 0, true, true, true},
    {"SEALED", WriteCase::Directory, 0555, kUser, kGroup, true, false, false},
    {"OPEN", WriteCase::Directory, 0777, kStranger, kStrangersGroup, true, true, true},
    {"PIPE.#1", WriteCase::Pipe, 0660, kUser, kGroup, true, true, false},
    {"TOMINE.#1", WriteCase::Link, 0, 0, 0, true, true, false, "MINE.#1"},
    {"TOLOCKED.#1", WriteCase::Link, 0, 0, 0, true, false, false, "LOCKED.#1"},
    {"GONE.#1", WriteCase::Link, 0, 0, 0, false, false, false, "nothing-here"},
};

// The assertions leave only this function when they fail; the calling test goes on with the next
// entry.
void Make(const std::string& directory, const WriteCase& entry) {
  const std::string path = directory + "/" + entry.name;
  switch (entry.kind) {
    case WriteCase::File:
      ::close(::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
      break;
    case WriteCase::Directory:
      ::mkdir(path.c_str(), 0700);
      break;
    case WriteCase::Pipe:
      ::mkfifo(path.c_str(), 0600);
      break;
    case WriteCase::Link:
      ASSERT_EQ(::symlink(entry.target, path.c_str()), 0) << path;
      // Links stop here because chown and chmod follow them: TOMINE.#1 would change MINE.#1, and
      // GONE.#1 would fail for want of a target.
      return;
  }
  ASSERT_EQ(::chown(path.c_str(), entry.owner, entry.group), 0) << path;
  // The mode is set apart from creation because the umask would trim it: with a umask of 022, a
  // file created with 0666 gets 0644.
  ASSERT_EQ(::chmod(path.c_str(), entry.mode), 0) << path;
}

// In a child with the user, group and groups given: every entry's name with "R" or "-".
std::string LettersAs(const std::string& directory, uid_t user, gid_t group,
                      const std::vector<gid_t>& groups) {
  return testing::ReportAs(user, group, groups, [&directory] {
    std::string report;
    try {
      for (const DirectoryEntry& entry : Drives(directory, directory).listDirectory("*.*")) {
        // Only the read-only bit is looked at, so files, directories, pipes and links share one
        // form of report.
        report += entry.name + ((entry.attribute & attr::kReadOnly) != 0 ? " R\n" : " -\n");
      }
    } catch (const Fault& fault) {
      // A fault replaces the names gathered so far, so it shows up as a mismatch in the parent's
      // comparison.
      report = "fault " + std::to_string(fault.number);
    }
    return report;
  });
}

// The letters the table expects of one user, in listing order.
std::string Expected(const std::vector<std::pair<std::string, bool>>& writes) {
  std::vector<std::pair<std::string, bool>> sorted = writes;
  // Plain byte order equals listing order here because the names in the table are all in capitals.
  std::sort(sorted.begin(), sorted.end());  // the names differ in more than case
  std::string text;
  for (const auto& [name, writes] : sorted) text += name + (writes ? " -\n" : " R\n");
  return text;
}

class ReadOnlyLetter : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip in SetUp keeps the test body from running. The directory is then opened to 0755,
    // since the other users must be able to enter and read it.
    if (!RunningAsRoot()) GTEST_SKIP() << "owners and users are set as root";
    ::chmod(directory.path().c_str(), 0755);
  }
  // The numbers follow the order of the user names and of the allowed array in the table test: 0
  // is root, 1 the user with a second group, and anything else the stranger.
  std::string as(int who) const {
    switch (who) {
      case 0:
        return LettersAs(directory.path(), 0, 0, {});
      case 1:
        return LettersAs(directory.path(), kUser, kGroup, {kOtherGroupOfUser});
      default:
        return LettersAs(directory.path(), kStranger, kStrangersGroup, {});
    }
  }
  testing::TempDir directory;
};

TEST_F(ReadOnlyLetter, FollowsTheModeOwnerGroupAndLinkForEachUser) {
  for (const WriteCase& entry : kWriteCases) Make(directory.path(), entry);
  const char* const who[] = {"root", "the user", "the stranger"};
  for (int user = 0; user < 3; ++user) {
    std::vector<std::pair<std::string, bool>> writes;
    for (const WriteCase& entry : kWriteCases) {
      const bool allowed[] = {entry.rootWrites, entry.userWrites, entry.strangerWrites};
      writes.emplace_back(entry.name, allowed[user]);
    }
    EXPECT_EQ(as(user), Expected(writes)) << "as " << who[user];
  }
}

TEST_F(ReadOnlyLetter, AnAclThatRefusesTheUser) {
  const std::string path = directory.file("ACL.#1");
  ::close(::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666));
  // The user must not be the owner, or the owner's entry would apply before the one that names the
  // user.
  ASSERT_EQ(::chown(path.c_str(), kStranger, kStrangersGroup), 0);
  // user::rw- user:4242:--- group::rw- mask::rw- other::rw-
  struct AclEntry {
    std::uint16_t tag, permissions;
    std::uint32_t id;
  };
  // This is the layout the kernel takes for the attribute: a version and then eight-byte entries,
  // 4 + 5 * 8 = 44 bytes without padding. The id 0xFFFFFFFF marks entries that name nobody.
  struct {
    std::uint32_t version = 2;
    AclEntry entries[5] = {{0x01, 6, 0xFFFFFFFF},
                           {0x02, 0, kUser},
                           {0x04, 6, 0xFFFFFFFF},
                           {0x10, 6, 0xFFFFFFFF},
                           {0x20, 6, 0xFFFFFFFF}};
  } acl;
  if (::setxattr(path.c_str(), "system.posix_acl_access", &acl, sizeof acl, 0) != 0) {
    GTEST_SKIP() << "no POSIX ACLs here: " << std::strerror(errno);
  }
  EXPECT_EQ(as(0), "ACL.#1 -\n");
  // The entry naming the user grants nothing and ends the search, although group and others may
  // write. The mode bits alone would not show this refusal.
  EXPECT_EQ(as(1), "ACL.#1 R\n");
  EXPECT_EQ(as(2), "ACL.#1 -\n");
}

TEST_F(ReadOnlyLetter, AnImmutableFileEvenForRoot) {
  const std::string path = directory.file("FIXED.#1");
  ::close(::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666));
  // The flags are read and set through a descriptor open for reading, which needs no write access
  // to the file.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  int flags = 0;
  if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0) {
    ::close(fd);
    GTEST_SKIP() << "no file flags here";
  }
  // The new flag is added to those the file already has, and the old set is kept for putting back.
  int immutable = flags | FS_IMMUTABLE_FL;
  const bool set = ::ioctl(fd, FS_IOC_SETFLAGS, &immutable) == 0;
  // The listing is taken while the flag is set, but judged only after the flags are restored,
  // because an immutable file cannot be deleted and would keep the temporary directory from being
  // removed.
  const std::string listed = set ? as(0) : "";
  ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
  ::close(fd);
  if (!set) GTEST_SKIP() << "the immutable flag cannot be set here";
  EXPECT_EQ(listed, "FIXED.#1 R\n");
}

TEST_F(ReadOnlyLetter, AReadOnlyMount) {
  const std::string mountPoint = directory.file("mounted");
  ::mkdir(mountPoint.c_str(), 0755);
  ASSERT_EQ(::symlink("mounted", directory.file("ROOT.#1").c_str()), 0);
  // Mode 0777 lets everyone write by permission, so an R can come only from the mount being
  // read-only.
  if (::mount("kelvaro-test", mountPoint.c_str(), "tmpfs", 0, "mode=0777") != 0) {
    GTEST_SKIP() << "cannot mount here: " << std::strerror(errno);
  }
  ::close(::open((mountPoint + "/WORLD.#1").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666));
  ::mkdir((mountPoint + "/INNER").c_str(), 0777);
  // The remount comes after the file and the directory are made, since nothing can be created once
  // it is read-only.
  const bool remounted =
      ::mount(nullptr, mountPoint.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
  std::string inside;
  std::string above;
  // Both reports are gathered before the unmount and compared after it, so neither a failed check
  // nor a skip leaves the file system mounted.
  if (remounted) {
    inside = LettersAs(mountPoint, kUser, kGroup, {});
    // Root lists the directory above: a read-only mount refuses even root, unlike a mode without
    // write bits.
    above = as(0);
  }
  ::umount(mountPoint.c_str());
  if (!remounted) GTEST_SKIP() << "cannot mount read-only here";
  EXPECT_EQ(inside, "INNER R\nWORLD.#1 R\n");
  // Its root, seen from the directory above, through the mount point and a link to it.
  EXPECT_EQ(above, "mounted R\nROOT.#1 R\n");
}

// A directory of many entries is listed whole and a name is found among them without regard
// to case; how long that takes is the benchmarks' business.
TEST(DrivesLargeDirectory, HundredThousandEntriesAreListedAndMatched) {
  TemporaryTree tree;
  constexpr int kEntries = 100000;
  for (int i = 0; i < kEntries; ++i) {
    // The names run from F0.DAT to F99999.DAT, at most six letters before the dot, so they fit DOS
    // and all of them are listed.
    std::string name = tree.path("F" + std::to_string(i) + ".DAT");
    int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    close(fd);
  }
  for (int bank = 0; bank < 16; ++bank) tree.file("BANK.#" + std::to_string(bank));
  Drives drives(tree.root(), tree.root());

  // The sixteen banks, BANK.#0 to BANK.#15, must be picked out of the whole directory; no .DAT
  // name matches this pattern.
  EXPECT_EQ(drives.listDirectory("*.#*").size(), 16u);
  EXPECT_EQ(drives.listDirectory("*.*").size(), static_cast<std::size_t>(kEntries + 16));
  EXPECT_EQ(drives.readFile("bank.#15"), "");  // a case-insensitive lookup among them all
}

}  // namespace
}  // namespace kelvaro
