/*
 * Checks how DOS paths and patterns are turned into host files, using real temporary directories.
 * C: stands for the home directory and Z: for the root of the host file system. DrivesTest builds
 * a small tree and makes a new Drives for each call, so what a later call sees comes from the
 * disk. Faults are compared by number through FaultOf, with 0 for none. Saves are judged from the
 * host side, by contents, mode and the full set of names, so a forgotten temporary file shows.
 * Tests that change the umask, a limit, HOME or the working directory touch state of the whole
 * process.
 */
#include "platform/drives.h"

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

#include "support/cups_server.h"

namespace kelvaro {
namespace {

// A private directory tree, removed with everything in it at the end of the test.
class TemporaryTree {
 public:
  TemporaryTree() {
    // mkdtemp writes the chosen name over the X's, so it needs a writable array and not a literal.
    char name[] = "/tmp/kelvaro-drives-XXXXXX";
    if (mkdtemp(name) == nullptr) throw std::runtime_error("mkdtemp failed");
    root_ = name;
  }
  ~TemporaryTree() {
    // A destructor must not throw, so the error_code overloads are used and failures are dropped.
    std::error_code ignored;
    for (auto& entry : std::filesystem::recursive_directory_iterator(root_, ignored)) {
      // Tests take write permission away from files and directories; the owner's rights are added
      // back first because a directory without them cannot be emptied.
      std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, ignored);
    }
    std::filesystem::remove_all(root_, ignored);
  }
  const std::string& root() const { return root_; }
  std::string path(const std::string& relative) const { return root_ + "/" + relative; }

  // An existing file is emptied and rewritten in place, so it keeps its mode and owner. The stream
  // is a temporary and closes at the end of the statement, which puts the bytes on disk before the
  // next step.
  void file(const std::string& relative, const std::string& contents = "") const {
    std::ofstream(path(relative), std::ios::binary) << contents;
  }
  // Makes one level only, so parents have to be created first.
  void directory(const std::string& relative) const { mkdir(path(relative).c_str(), 0755); }
  // A missing file reads as an empty string, the same as an empty one.
  std::string contents(const std::string& relative) const {
    std::ifstream in(path(relative), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Every name in a directory, hidden ones included.
  std::set<std::string> names(const std::string& relative) const {
    // A set makes the comparison independent of the order in which the host returns the names.
    std::set<std::string> found;
    for (auto& entry : std::filesystem::directory_iterator(path(relative))) {
      found.insert(entry.path().filename().string());
    }
    return found;
  }

 private:
  std::string root_;
};

// The drive letter and path a host directory has on Z:, upper-cased.
std::string RootDrivePath(const std::string& hostDirectory) {
  // For example, /tmp/a becomes Z:\TMP\A\. The upper case matches what currentPath gives, and
  // forces hostPath to find every part again without regard to case.
  std::string path = "Z:";
  for (char c : hostDirectory) path += c == '/' ? '\\' : static_cast<char>(std::toupper(c));
  return path + "\\";
}

// Only a Fault is turned into a number; another exception passes through and fails the test.
FaultNumber FaultOf(const std::function<void()>& call) {
  try {
    call();
  } catch (const Fault& fault) {
    return fault.number;
  }
  return 0;
}

// Keeps the order of the listing, so the comparisons check the sorting too.
std::vector<std::string> NamesOf(const std::vector<DirectoryEntry>& entries) {
  std::vector<std::string> names;
  for (const DirectoryEntry& entry : entries) names.push_back(entry.name);
  return names;
}

void SetModified(const std::string& hostPath, int year, int month, int day, int hour, int minute) {
  // The fields are local time, with years counted from 1900 and months from 0. An tm_isdst of -1
  // lets mktime work out whether summer time applied on that date.
  std::tm local{};
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = hour;
  local.tm_min = minute;
  local.tm_isdst = -1;
  timespec times[2] = {{mktime(&local), 0}, {mktime(&local), 0}};
  utimensat(AT_FDCWD, hostPath.c_str(), times, AT_SYMLINK_NOFOLLOW);
}

// Root passes the host's permission checks, so tests of refused access skip themselves, and tests
// that need chown or setuid run only for root.
bool RunningAsRoot() {
  return geteuid() == 0;
}

TEST(DrivesCurrentPath, WorkingDirectoryInDosTerms) {
  struct Case {
    const char* home;
    const char* working;
    const char* expected;
  };
  // The expected results do not depend on these directories existing. Dots, doubled slashes and
  // trailing slashes are resolved first, so /home/ann/a/../b/. becomes C:\B\. A working directory
  // outside the home is given on Z: instead.
  const Case cases[] = {
      {"/home/ann", "/home/ann/scanner", "C:\\SCANNER\\"},
      {"/home/ann", "/home/ann", "C:\\"},
      {"/home/ann", "/home/ann/Radio/Banks", "C:\\RADIO\\BANKS\\"},
      {"/home/ann", "/srv/banks", "Z:\\SRV\\BANKS\\"},
      {"/home/ann", "/", "Z:\\"},
      {"/home/ann", "/home/anna/x", "Z:\\HOME\\ANNA\\X\\"},  // not inside the home
      {"/home/ann/", "/home/ann//scanner/", "C:\\SCANNER\\"},
      {"/home/ann", "/home/ann/a/../b/.", "C:\\B\\"},
      {"/", "/srv", "C:\\SRV\\"},
      {"", "/srv", "C:\\SRV\\"},  // no home: the whole file system is C:
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Drives(c.home, c.working).currentPath(), c.expected)
        << "home " << c.home << ", working directory " << c.working;
  }
}

class DrivesTest : public ::testing::Test {
 protected:
  // Two names that differ only in case hold different contents, so a test can tell which one a
  // lookup chose. The ten bytes in notes.txt are the size expected of its listing entry.
  void SetUp() override {
    tree.directory("home");
    tree.directory("home/Scanner");
    tree.directory("home/Scanner/Sub");
    tree.file("home/Scanner/Bank1.#3", "upper");
    tree.file("home/Scanner/bank1.#3", "lower");
    tree.file("home/Scanner/notes.txt", "0123456789");
  }
  std::string home() const { return tree.path("home"); }
  std::string scanner() const { return tree.path("home/Scanner"); }
  // Scanner, not the home, is the working directory, so a bare DOS name is looked up there.
  Drives drives() const { return Drives(home(), scanner()); }

  TemporaryTree tree;
};

TEST_F(DrivesTest, HostPathMatchesComponentsWithoutRegardToCase) {
  struct Case {
    std::string dosPath;
    std::string expected;  // below the home directory
  };
  // The path is worked out part by part from the root or the working directory. A part found on
  // disk takes the spelling it has there; one that is not found stays as typed, as do the parts
  // below it. A .. removes the part before it even when that part does not exist, so
  // C:\NOSUCH\..\SCANNER\SUB still reaches Sub.
  const Case cases[] = {
      {"C:\\SCANNER\\BANK1.#3", "/Scanner/Bank1.#3"},  // first in byte order
      {"c:/scanner/bank1.#3", "/Scanner/bank1.#3"},    // the exact name wins
      {"C:\\Scanner\\Bank1.#3", "/Scanner/Bank1.#3"},
      {"BANK1.#3", "/Scanner/Bank1.#3"},  // relative to the working directory
      {".\\SUB\\..\\NOTES.TXT", "/Scanner/notes.txt"},
      {"..\\SCANNER\\NEW.#1", "/Scanner/NEW.#1"},  // a new name stays as typed
      {"sub\\", "/Scanner/Sub"},
      {"", "/Scanner"},
      {"C:", "/Scanner"},  // the current directory of the current drive
      {"C:NOTES.TXT", "/Scanner/notes.txt"},
      {"\\", ""},
      {"C:\\", ""},
      {"C:\\..\\..\\SCANNER", "/Scanner"},  // no way above the drive's root
      {"C:\\NOSUCH\\Deeper\\File.#1", "/NOSUCH/Deeper/File.#1"},
      {"C:\\NOSUCH\\..\\SCANNER\\SUB", "/Scanner/Sub"},
      {"C:\\\\SCANNER\\\\SUB", "/Scanner/Sub"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(drives().hostPath(c.dosPath), home() + c.expected) << c.dosPath;
  }
}

TEST_F(DrivesTest, RootDriveReachesTheWholeFileSystem) {
  // Every part of the temporary path is in upper case here, including the random suffix, and each
  // has to be matched to its real spelling from / downwards.
  EXPECT_EQ(drives().hostPath(RootDrivePath(scanner()) + "NOTES.TXT"), scanner() + "/notes.txt");
  EXPECT_EQ(drives().hostPath("Z:\\"), "/");
  // The root drive is not the current one: its current directory is its root.
  EXPECT_EQ(drives().hostPath("Z:TMP"), "/tmp");
  EXPECT_EQ(drives().hostPath("z:"), "/");
}

TEST_F(DrivesTest, CurrentPathLeadsBackToTheWorkingDirectory) {
  Drives onHome = drives();
  EXPECT_EQ(onHome.currentPath(), "C:\\SCANNER\\");
  // The path ends in a backslash, so a pattern can be appended to it directly.
  EXPECT_EQ(NamesOf(onHome.listDirectory(onHome.currentPath() + "*.TXT")),
            std::vector<std::string>{"notes.txt"});

  // The home given here does not contain the working directory, so the same place has to be
  // reached through Z:.
  Drives elsewhere(tree.path("nowhere"), scanner());
  EXPECT_EQ(elsewhere.currentPath(), RootDrivePath(scanner()));
  EXPECT_EQ(NamesOf(elsewhere.listDirectory(elsewhere.currentPath() + "*.TXT")),
            std::vector<std::string>{"notes.txt"});
}

TEST_F(DrivesTest, OnlyDrivesCAndZExist) {
  // The refusal must hold for lookups, listings, reads and saves alike, with either case of the
  // letter, with or without a backslash after the colon, and for a digit in place of a letter.
  const std::vector<std::function<void()>> calls = {
      [&] { drives().hostPath("A:\\"); },         [&] { drives().hostPath("d:BANK1.#3"); },
      [&] { drives().listDirectory("B:*.*"); },   [&] { drives().listDirectory("A:\\*.#*"); },
      [&] { drives().readFile("Y:\\BANK1.#3"); }, [&] { drives().writeFile("1:\\BANK1.#3", "x"); },
  };
  for (std::size_t i = 0; i < calls.size(); ++i) EXPECT_EQ(FaultOf(calls[i]), 68) << "call " << i;
}

TEST(DrivesFaults, OperatingSystemErrorsGiveFaultNumbers) {
  struct Case {
    int error;
    FaultNumber expected;
  };
  // Several causes share a number: no access, no permission and a read-only file system all give
  // 70, a full disk and a used-up quota both give 61.
  const Case cases[] = {{ENOENT, 53}, {ENOTDIR, 76}, {ENOMEDIUM, 71}, {ENOSPC, 61},
                        {EDQUOT, 61}, {EACCES, 70},  {EPERM, 70},     {EROFS, 70},
                        {EIO, 57},    {EISDIR, 51},  {EFBIG, 51},     {ENAMETOOLONG, 51}};
  for (const Case& c : cases) EXPECT_EQ(FaultFromErrno(c.error), c.expected) << "errno " << c.error;
}

TEST_F(DrivesTest, MissingPathsAndFilesAreFaults) {
  struct Case {
    std::function<void()> call;
    FaultNumber expected;
    const char* what;
  };
  // 53 is for a last part that is missing, 76 for a directory on the way that is missing or is
  // really a file. The last case passes its length of 10 explicitly; without it the string would
  // end at the zero byte and name BANK1.#3, which exists.
  const Case cases[] = {
      {[&] { drives().listDirectory("C:\\NOSUCH\\*.*"); }, 76, "missing directory"},
      {[&] { drives().listDirectory("NOTES.TXT\\*.*"); }, 76, "a file taken for a directory"},
      {[&] { drives().readFile("NOSUCH.#1"); }, 53, "missing file"},
      {[&] { drives().readFile("C:\\NOSUCH\\BANK1.#3"); }, 76, "file in a missing directory"},
      {[&] { drives().readFile("NOTES.TXT\\BANK1.#3"); }, 76, "file below a file"},
      {[&] { drives().readFile("SUB"); }, 51, "a directory read as a file"},
      {[&] { drives().writeFile("C:\\NOSUCH\\NEW.#1", "x"); }, 76, "save into a missing directory"},
      {[&] { drives().readFile(std::string("BANK1.#3\0X", 10)); }, 51, "a name with a zero byte"},
  };
  for (const Case& c : cases) EXPECT_EQ(FaultOf(c.call), c.expected) << c.what;
}

TEST(DrivesNames, OnlyNamesThatFitDos) {
  struct Case {
    const char* name;
    bool fits;
  };
  // A name has one to eight characters and, if there is a dot, an extension of one to three. So
  // ABCDEFGHI and A.WXYZ are each one too long, TRAIL. has an empty extension and .#3 has nothing
  // before it. Lower case is accepted.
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
  // The part before the dot and the extension are matched separately. A pattern without a dot
  // therefore wants an empty extension, and * takes README but not BANK1.#3, while the second * in
  // *.* is content with no extension at all. In ?.* the single position cannot cover both letters
  // of AB.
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

TEST(DrivesAttributes, FromModeAndWriteAccess) {
  struct Case {
    mode_t mode;
    bool writable;
    int expected;
  };
  // The values add up: 16 for a directory, 4 for a pipe, device, socket or link, plus 1 when not
  // writable, so a read-only directory is 17. A regular file is 64 when writable and just 1 when
  // not. The flag decides, not the mode bits: the 0600 device has owner write set and still gets
  // the 1.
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
  // From here on, names that fit DOS are mixed with names that do not: hidden, too long, two dots,
  // a blank, a plus sign and a four-character extension.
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
  // A directory or pipe with a fitting name is listed like a file. A path that ends in a
  // backslash, or a bare drive, lists everything, and a pattern without matches gives an empty
  // list and no fault. Order ignores case first and then goes by byte, which puts Bank1.#3 before
  // bank1.#3.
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
  // Times are set only after all files exist, because creating an entry in a directory updates
  // that directory's own time.
  SetModified(tree.path("home/Scanner/notes.txt"), 1993, 3, 3, 15, 5);
  SetModified(tree.path("home/Scanner/Sub"), 2024, 12, 31, 0, 30);
  SetModified(tree.path("home/Scanner/bank1.#3"), 1975, 6, 1, 12, 0);  // before DOS dates

  std::vector<DirectoryEntry> entries = drives().listDirectory("*.*");
  // A missing entry is recorded as a failure and replaced by an empty one, so the remaining checks
  // still run.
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
  // DOS dates begin in 1980, so the 1975 time is raised to the first moment they can express,
  // midnight on 1 January 1980.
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
  // The directory is still writable, and the host would allow a file in it to be replaced by a
  // rename. The refusal has to come from the mode of the file itself.
  EXPECT_EQ(FaultOf([&] { drives().writeFile("NOTES.TXT", "new"); }), 70);
  EXPECT_EQ(tree.contents("home/Scanner/notes.txt"), "0123456789");
}

TEST_F(DrivesTest, WriteAndReadBackEveryByte) {
  std::string bytes;
  // Covers all byte values, then adds a line end and 0x1A, the DOS end-of-file mark, so newline
  // translation or stopping at that mark would show.
  for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
  bytes += "\r\n\x1A";
  drives().writeFile("NEW.#1", bytes);
  EXPECT_EQ(tree.contents("home/Scanner/NEW.#1"), bytes);  // created as typed
  // The lower-case name has to find the file just created in upper case.
  EXPECT_EQ(drives().readFile("new.#1"), bytes);
  drives().writeFile("C:\\SCANNER\\EMPTY.#2", "");
  EXPECT_EQ(drives().readFile("EMPTY.#2"), "");
}

TEST_F(DrivesTest, SavingReplacesTheFileItFindsAndLeavesNothingBehind) {
  // 0640 is not what a new file gets under the usual umask of 022, so finding it afterwards shows
  // that the mode was carried over.
  chmod(tree.path("home/Scanner/bank1.#3").c_str(), 0640);
  drives().writeFile("c:\\scanner\\bank1.#3", "replaced");
  EXPECT_EQ(tree.contents("home/Scanner/bank1.#3"), "replaced");
  // The neighbour whose name differs only in case must not be touched by the save.
  EXPECT_EQ(tree.contents("home/Scanner/Bank1.#3"), "upper");
  struct stat status;
  ASSERT_EQ(stat(tree.path("home/Scanner/bank1.#3").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0640u);
  EXPECT_EQ(tree.names("home/Scanner"),
            (std::set<std::string>{"Bank1.#3", "bank1.#3", "notes.txt", "Sub"}));
}

TEST_F(DrivesTest, PipesDirectoriesAndHugeFilesAreRefused) {
  mkfifo(tree.path("home/Scanner/pipe.#1").c_str(), 0644);
  // truncate extends the file to 65 MiB without writing data, so the test stays quick.
  ASSERT_EQ(truncate(tree.path("home/Scanner/notes.txt").c_str(), 65 * 1024 * 1024), 0);
  EXPECT_EQ(FaultOf([&] { drives().readFile("PIPE.#1"); }), 51);  // and does not wait
  EXPECT_EQ(FaultOf([&] { drives().writeFile("PIPE.#1", "x"); }), 51);
  EXPECT_EQ(FaultOf([&] { drives().writeFile("SUB", "x"); }), 51);
  EXPECT_EQ(FaultOf([&] { drives().readFile("NOTES.TXT"); }), 51);
  struct stat status;
  // Confirms that the refused save did not replace the pipe with a regular file.
  ASSERT_EQ(lstat(tree.path("home/Scanner/pipe.#1").c_str(), &status), 0);
  EXPECT_TRUE(S_ISFIFO(status.st_mode));
  EXPECT_EQ(tree.names("home/Scanner"),
            (std::set<std::string>{"Bank1.#3", "bank1.#3", "notes.txt", "pipe.#1", "Sub"}));
}

TEST_F(DrivesTest, SavingThroughALinkKeepsTheLink) {
  // A relative target counts from the directory of the link, not from the working directory of the
  // process. The target itself is made on the next line.
  ASSERT_EQ(symlink("Sub/target.#2", tree.path("home/Scanner/link.#2").c_str()), 0);
  tree.file("home/Scanner/Sub/target.#2", "old");
  drives().writeFile("LINK.#2", "new");
  EXPECT_EQ(tree.contents("home/Scanner/Sub/target.#2"), "new");
  // lstat looks at the link itself; stat would follow it and could not tell whether it had been
  // replaced by a file.
  struct stat status;
  ASSERT_EQ(lstat(tree.path("home/Scanner/link.#2").c_str(), &status), 0);
  EXPECT_TRUE(S_ISLNK(status.st_mode));
  EXPECT_EQ(tree.names("home/Scanner/Sub"), std::set<std::string>{"target.#2"});
}

TEST_F(DrivesTest, SavingThroughADanglingLinkCreatesItsTargetAndKeepsTheLink) {
  struct Case {
    const char* link;
    const char* target;   // what the link holds
    const char* written;  // where the bytes end up, below the home
  };
  // The rows share one tree. By the third pass the target of new.#2 exists, so chain.#2 replaces
  // its bytes through two links.
  const Case cases[] = {
      {"new.#2", "Sub/new-target.#2", "Scanner/Sub/new-target.#2"},
      {"abs.#2", "", "Scanner/Sub/absolute.#2"},            // an absolute target, filled in below
      {"chain.#2", "new.#2", "Scanner/Sub/new-target.#2"},  // a link to the first link
  };
  const std::string absolute = tree.path("home/Scanner/Sub/absolute.#2");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.link);
    const std::string target = *c.target != '\0' ? c.target : absolute;
    const std::string link = tree.path(std::string("home/Scanner/") + c.link);
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
    // The link's name doubles as the contents, so each pass writes different bytes and an earlier
    // result cannot pass for the current one.
    drives().writeFile(c.link, c.link);
    EXPECT_EQ(tree.contents(std::string("home/") + c.written), c.link);
    struct stat status;
    ASSERT_EQ(lstat(link.c_str(), &status), 0);
    EXPECT_TRUE(S_ISLNK(status.st_mode));
  }
}

TEST_F(DrivesTest, LinkThatLeadsNowhereIsAFaultAndStays) {
  // loop-a and loop-b point at each other and self at itself, so following them never ends.
  // lost.#2 differs: its target is in a directory that does not exist, which gives 76 as for a
  // plain path.
  ASSERT_EQ(symlink("loop-b.#2", tree.path("home/Scanner/loop-a.#2").c_str()), 0);
  ASSERT_EQ(symlink("loop-a.#2", tree.path("home/Scanner/loop-b.#2").c_str()), 0);
  ASSERT_EQ(symlink("NoSuchDir/x.#2", tree.path("home/Scanner/lost.#2").c_str()), 0);
  ASSERT_EQ(symlink("self.#2", tree.path("home/Scanner/self.#2").c_str()), 0);
  struct Case {
    const char* name;
    FaultNumber expected;
  };
  const Case cases[] = {{"LOOP-A.#2", 51}, {"self.#2", 51}, {"LOST.#2", 76}};
  for (const Case& c : cases)
    EXPECT_EQ(FaultOf([&] { drives().writeFile(c.name, "x"); }), c.expected) << c.name;
  for (const char* link : {"loop-a.#2", "loop-b.#2", "lost.#2", "self.#2"}) {
    struct stat status;
    ASSERT_EQ(lstat(tree.path(std::string("home/Scanner/") + link).c_str(), &status), 0) << link;
    EXPECT_TRUE(S_ISLNK(status.st_mode)) << link;
  }
  // Four entries from SetUp and the four links.
  EXPECT_EQ(tree.names("home/Scanner").size(), 8u) << "no temporary file is left";
}

// The name a save gives must be one the directory reader can list again: nothing before the
// extension, or nothing at all after the last separator, is refused before anything is written.
TEST_F(DrivesTest, NameWithAnEmptyLastPartIsRefused) {
  for (const char* name : {"/.#3", "C:\\SCANNER\\/.#3", "SUB/.#3", "SUB\\", "C:", ".#3"}) {
    EXPECT_EQ(FaultOf([&] { drives().writeFile(name, "x"); }), 51) << name;
  }
  EXPECT_EQ(tree.names("home/Scanner"),
            (std::set<std::string>{"Bank1.#3", "bank1.#3", "notes.txt", "Sub"}));
  // SUB/.#3 pointed into this directory, so it has to be checked as well.
  EXPECT_TRUE(tree.names("home/Scanner/Sub").empty());
  // A name after a separator still goes into that directory.
  drives().writeFile("SUB/B.#3", "x");
  EXPECT_EQ(tree.contents("home/Scanner/Sub/B.#3"), "x");
}

// A new file gets the mode any new file gets; the temporary file is private until then.
TEST_F(DrivesTest, NewFileGetsTheModeTheUmaskLeaves) {
  struct Case {
    mode_t umask;
    mode_t expected;
  };
  // The expected mode is 0666 without the umask bits: 027 takes write from the group and
  // everything from others, which leaves 0640.
  const Case cases[] = {{022, 0644}, {077, 0600}, {0, 0666}, {027, 0640}};
  for (const Case& c : cases) {
    // The umask belongs to the whole process, so it is put back straight after the save, before an
    // assertion can leave the test.
    const mode_t previous = umask(c.umask);
    // to_string writes the mask in decimal, so 022 gives M18.#1. The names differ for each case,
    // which makes every save create a new file.
    const std::string name = "M" + std::to_string(c.umask) + ".#1";
    drives().writeFile(name, "x");
    umask(previous);
    struct stat status;
    ASSERT_EQ(stat(tree.path("home/Scanner/" + name).c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, c.expected) << "umask " << std::oct << c.umask;
  }
}

TEST_F(DrivesTest, RootSavingKeepsTheOwnerGroupAndMode) {
  if (!RunningAsRoot()) GTEST_SKIP() << "only root may give a file to another user";
  const std::string old = tree.path("home/Scanner/bank1.#3");
  // The numbers need no matching accounts. A file newly created by root would belong to root, so
  // keeping these ids shows that the save carried them over.
  ASSERT_EQ(chown(old.c_str(), 12345, 23456), 0);
  ASSERT_EQ(chmod(old.c_str(), 0640), 0);
  drives().writeFile("bank1.#3", "replaced");
  struct stat status;
  ASSERT_EQ(stat(old.c_str(), &status), 0);
  EXPECT_EQ(tree.contents("home/Scanner/bank1.#3"), "replaced");
  EXPECT_EQ(status.st_uid, 12345u);
  EXPECT_EQ(status.st_gid, 23456u);
  EXPECT_EQ(status.st_mode & 07777, 0640u);
}

// A user keeps the group of the file it saves when it belongs to that group. When it cannot,
// what the old file gave its group is not handed to the user's own group: the group may then
// do what everyone may.
TEST_F(DrivesTest, UserSavingKeepsTheGroupItBelongsToAndSharesWithNoOtherGroup) {
  if (!RunningAsRoot()) GTEST_SKIP() << "needs root to play the users";
  constexpr uid_t kUser = 54321;
  constexpr gid_t kUsersGroup = 54321;
  constexpr gid_t kSharedGroup = 23456;
  struct Case {
    const char* why;
    uid_t owner;
    mode_t mode;
    bool member;  // the user belongs to the shared group
    gid_t expectedGroup;
    mode_t expectedMode;
  };
  // In the second case the user's own group must not inherit the read right of the shared one: it
  // gets what others have, nothing, and 0640 becomes 0600. In the third, others may read and
  // write, so the group digit goes from 4 to 6 and 0646 becomes 0666. The saved file then belongs
  // to the user who saved it.
  const Case cases[] = {
      {"the owner, in the group", kUser, 0640, true, kSharedGroup, 0640},
      {"the owner, no longer in the group", kUser, 0640, false, kUsersGroup, 0600},
      {"another user's file everyone may write", 12345, 0646, false, kUsersGroup, 0666},
  };
  // mkdtemp makes the directory with mode 0700, which would keep the other user from reaching
  // anything below it.
  ASSERT_EQ(chmod(tree.root().c_str(), 0755), 0);
  // The user needs write access to the directory to create files there.
  ASSERT_EQ(chown(scanner().c_str(), kUser, kUsersGroup), 0);
  const std::string old = tree.path("home/Scanner/bank1.#3");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    tree.file("home/Scanner/bank1.#3", "old");
    ASSERT_EQ(chown(old.c_str(), c.owner, kSharedGroup), 0);
    ASSERT_EQ(chmod(old.c_str(), c.mode), 0);
    // Giving up root cannot be undone in this process, so each save runs in a child.
    const pid_t child = fork();
    if (child == 0) {
      const gid_t groups[] = {kSharedGroup};
      // The order matters: setgroups and setgid need root rights, which setuid gives up.
      if (setgroups(c.member ? 1 : 0, groups) != 0 || setgid(kUsersGroup) != 0 ||
          setuid(kUser) != 0) {
        // _exit leaves without running destructors, so the child does not delete the tree the
        // parent still needs. Code 2 means the change of user failed, 3 that the save threw.
        _exit(2);
      }
      try {
        drives().writeFile("bank1.#3", "replaced");
      } catch (...) {
        _exit(3);
      }
      _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    struct stat saved;
    ASSERT_EQ(stat(old.c_str(), &saved), 0);
    EXPECT_EQ(tree.contents("home/Scanner/bank1.#3"), "replaced");
    EXPECT_EQ(saved.st_uid, kUser);
    EXPECT_EQ(saved.st_gid, c.expectedGroup);
    EXPECT_EQ(saved.st_mode & 07777, c.expectedMode) << std::oct << (saved.st_mode & 07777);
  }
}

TEST_F(DrivesTest, FailedSaveKeepsTheOldFile) {
  // A file size limit makes the write itself fail, for root too.
  rlimit saved;
  getrlimit(RLIMIT_FSIZE, &saved);
  rlimit small = saved;
  // Only the soft limit is lowered, since an unprivileged process could not raise the hard one
  // again. The 8192 bytes written below exceed it.
  small.rlim_cur = 1024;
  // By default SIGXFSZ ends the process. With the signal ignored, the write fails with EFBIG
  // instead, which maps to fault 51.
  auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
  setrlimit(RLIMIT_FSIZE, &small);
  FaultNumber fault = FaultOf([&] { drives().writeFile("BANK1.#3", std::string(8192, 'x')); });
  // The limit and the handler are restored before the checks, so they do not affect anything the
  // test program writes later.
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previousHandler);

  EXPECT_EQ(fault, 51);
  EXPECT_EQ(tree.contents("home/Scanner/Bank1.#3"), "upper");
  EXPECT_EQ(tree.names("home/Scanner"),
            (std::set<std::string>{"Bank1.#3", "bank1.#3", "notes.txt", "Sub"}));
}

TEST_F(DrivesTest, HostPathsAreFilesAsTypedAndKeepRefusesToReplace) {
  const std::string path = tree.path("home/Scanner/bank1.#3");
  EXPECT_EQ(ReadHostFile(path), "lower");  // no matching by case for a host path
  // With Existing::Keep a file already there is a fault and keeps its bytes; an unused name is
  // created as usual. Without the argument, as further down, the file is replaced.
  EXPECT_EQ(FaultOf([&] { WriteHostFile(path, "new", Existing::Keep); }), 51);
  EXPECT_EQ(tree.contents("home/Scanner/bank1.#3"), "lower");
  WriteHostFile(tree.path("home/Scanner/NEW.#1"), "new", Existing::Keep);
  EXPECT_EQ(tree.contents("home/Scanner/NEW.#1"), "new");
  WriteHostFile(path, "replaced");
  EXPECT_EQ(tree.contents("home/Scanner/bank1.#3"), "replaced");
  EXPECT_EQ(tree.names("home/Scanner"),
            (std::set<std::string>{"Bank1.#3", "bank1.#3", "NEW.#1", "notes.txt", "Sub"}));
}

TEST_F(DrivesTest, DosPathOfAHostPathNamesThatVeryFile) {
  // Unlike currentPath, this keeps the case of the name. hostPath prefers an exact match, so the
  // spelling is what tells Bank1.#3 from bank1.#3 on the way back.
  EXPECT_EQ(drives().dosPathOf(scanner() + "/Bank1.#3"), "C:\\Scanner\\Bank1.#3");
  EXPECT_EQ(drives().dosPathOf("Sub/../bank1.#3"), "C:\\Scanner\\bank1.#3");
  EXPECT_EQ(drives().dosPathOf("/srv/x.#1"), "Z:\\srv\\x.#1");
  EXPECT_EQ(drives().hostPath(drives().dosPathOf("bank1.#3")), scanner() + "/bank1.#3");
  EXPECT_EQ(drives().hostPath(drives().dosPathOf("Bank1.#3")), scanner() + "/Bank1.#3");
}

TEST_F(DrivesTest, SaveIntoReadOnlyDirectoryIsRefused) {
  if (RunningAsRoot()) GTEST_SKIP() << "root may write any directory";
  // The file itself stays writable; only its directory refuses new entries.
  chmod(scanner().c_str(), 0555);
  EXPECT_EQ(FaultOf([&] { drives().writeFile("BANK1.#3", "new"); }), 70);
  // Restored at once so that the tree can be removed afterwards.
  chmod(scanner().c_str(), 0755);
  EXPECT_EQ(tree.contents("home/Scanner/Bank1.#3"), "upper");
  EXPECT_EQ(tree.names("home/Scanner").size(), 4u);
}

// The drives as the program sets them up: C: is the home however HOME spells it, also through
// a symbolic link, and the working directory lies on it.
TEST(DrivesFromProcess, HomeIsDriveCHoweverHomeIsSpelt) {
  TemporaryTree tree;
  tree.directory("real");
  tree.directory("real/scanner");
  ASSERT_EQ(symlink(tree.path("real").c_str(), tree.path("link").c_str()), 0);
  ASSERT_EQ(symlink("real", tree.path("relative-link").c_str()), 0);
  struct Case {
    std::string home;
    const char* working;  // below the tree
    const char* expected;
  };
  // The host reports the working directory with links resolved, so a home spelt through a link
  // would not match it as text. Each spelling has to be resolved to the real directory before the
  // two are compared.
  const Case cases[] = {
      {tree.path("real"), "real/scanner", "C:\\SCANNER\\"},
      {tree.path("link"), "real/scanner", "C:\\SCANNER\\"},
      {tree.path("link") + "/", "real", "C:\\"},
      {tree.path("relative-link") + "/./", "real/scanner", "C:\\SCANNER\\"},
      {tree.root() + "//real/../link", "link/scanner", "C:\\SCANNER\\"},
  };
  // Called with a null buffer, getcwd allocates the result with malloc, hence free as the deleter.
  std::unique_ptr<char, decltype(&std::free)> previous(getcwd(nullptr, 0), &std::free);
  for (const Case& c : cases) {
    testing::ScopedEnvironment home("HOME", c.home);
    ASSERT_EQ(chdir(tree.path(c.working).c_str()), 0);
    EXPECT_EQ(Drives::FromProcess().currentPath(), c.expected) << "HOME=" << c.home;
  }
  // Leaves the tree before it is deleted, so later tests do not start in a directory that is gone.
  ASSERT_EQ(chdir(previous.get()), 0);
}

TEST(DrivesLargeDirectory, HundredThousandEntriesListQuickly) {
  TemporaryTree tree;
  constexpr int kEntries = 100000;
  for (int i = 0; i < kEntries; ++i) {
    // The longest name, F99999.DAT, still fits DOS, so all of these have to appear in the *.*
    // listing.
    std::string name = tree.path("F" + std::to_string(i) + ".DAT");
    int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    close(fd);
  }
  for (int bank = 0; bank < 16; ++bank) tree.file("BANK.#" + std::to_string(bank));
  Drives drives(tree.root(), tree.root());

  auto started = std::chrono::steady_clock::now();
  // Only 16 of the 100016 names match, but the whole directory has to be gone through to find
  // them.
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
  // The file is named BANK.#15 on disk, so there is no exact match and the lookup by case has to
  // work in the large directory.
  EXPECT_EQ(drives.readFile("bank.#15"), "");  // a case-insensitive lookup among them all
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
}

}  // namespace
}  // namespace kelvaro
