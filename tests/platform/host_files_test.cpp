#include "platform/host_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/host_faults.h"
#include "support/as_user.h"
#include "support/drive_tree.h"
#include "support/temp_dir.h"
#include "support/user_tmpfs.h"

namespace kelvaro {
namespace {

using namespace kelvaro::testing;

TEST(DrivesFaults, OperatingSystemErrorsGiveFaultNumbers) {
  struct Case {
    int error;
    FaultNumber expected;
  };
  const Case cases[] = {{ENOENT, 53}, {ENOTDIR, 76}, {ENOMEDIUM, 71}, {ENOSPC, 61},
                        {EDQUOT, 61}, {EACCES, 70},  {EPERM, 70},     {EROFS, 70},
                        {EIO, 57},    {EISDIR, 51},  {EFBIG, 51},     {ENAMETOOLONG, 51}};
  for (const Case& c : cases) EXPECT_EQ(FaultFromErrno(c.error), c.expected) << "errno " << c.error;
}

TEST_F(DrivesTest, WriteAndReadBackEveryByte) {
  std::string bytes;
  for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
  bytes += "\r\n\x1A";
  drives().writeFile("NEW.#1", bytes);
  EXPECT_EQ(tree.contents("home/Scanner/NEW.#1"), bytes);  // created as typed
  EXPECT_EQ(drives().readFile("new.#1"), bytes);
  drives().writeFile("C:\\SCANNER\\EMPTY.#2", "");
  EXPECT_EQ(drives().readFile("EMPTY.#2"), "");
}

TEST_F(DrivesTest, SavingReplacesTheFileItFindsAndLeavesNothingBehind) {
  chmod(tree.path("home/Scanner/bank1.#3").c_str(), 0640);
  drives().writeFile("c:\\scanner\\bank1.#3", "replaced");
  EXPECT_EQ(tree.contents("home/Scanner/bank1.#3"), "replaced");
  EXPECT_EQ(tree.contents("home/Scanner/Bank1.#3"), "upper");
  struct stat status;
  ASSERT_EQ(stat(tree.path("home/Scanner/bank1.#3").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0640u);
  EXPECT_EQ(tree.names("home/Scanner"),
            (std::set<std::string>{"Bank1.#3", "bank1.#3", "notes.txt", "Sub"}));
}

TEST_F(DrivesTest, PipesDirectoriesAndHugeFilesAreRefused) {
  mkfifo(tree.path("home/Scanner/pipe.#1").c_str(), 0644);
  ASSERT_EQ(truncate(tree.path("home/Scanner/notes.txt").c_str(), 65 * 1024 * 1024), 0);
  EXPECT_EQ(FaultOf([&] { drives().readFile("PIPE.#1"); }), 51);  // and does not wait
  EXPECT_EQ(FaultOf([&] { drives().writeFile("PIPE.#1", "x"); }), 51);
  EXPECT_EQ(FaultOf([&] { drives().writeFile("SUB", "x"); }), 51);
  EXPECT_EQ(FaultOf([&] { drives().readFile("NOTES.TXT"); }), 51);
  struct stat status;
  ASSERT_EQ(lstat(tree.path("home/Scanner/pipe.#1").c_str(), &status), 0);
  EXPECT_TRUE(S_ISFIFO(status.st_mode));
  EXPECT_EQ(tree.names("home/Scanner"),
            (std::set<std::string>{"Bank1.#3", "bank1.#3", "notes.txt", "pipe.#1", "Sub"}));
}

TEST_F(DrivesTest, SavingThroughALinkKeepsTheLink) {
  ASSERT_EQ(symlink("Sub/target.#2", tree.path("home/Scanner/link.#2").c_str()), 0);
  tree.file("home/Scanner/Sub/target.#2", "old");
  drives().writeFile("LINK.#2", "new");
  EXPECT_EQ(tree.contents("home/Scanner/Sub/target.#2"), "new");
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
    drives().writeFile(c.link, c.link);
    EXPECT_EQ(tree.contents(std::string("home/") + c.written), c.link);
    struct stat status;
    ASSERT_EQ(lstat(link.c_str(), &status), 0);
    EXPECT_TRUE(S_ISLNK(status.st_mode));
  }
}

TEST_F(DrivesTest, LinkThatLeadsNowhereIsAFaultAndStays) {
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
  EXPECT_EQ(tree.names("home/Scanner").size(), 8u) << "no temporary file is left";
}

// A new file gets the mode any new file gets; the temporary file is private until then.
TEST_F(DrivesTest, NewFileGetsTheModeTheUmaskLeaves) {
  struct Case {
    mode_t umask;
    mode_t expected;
  };
  const Case cases[] = {{022, 0644}, {077, 0600}, {0, 0666}, {027, 0640}};
  for (const Case& c : cases) {
    const mode_t previous = umask(c.umask);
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
  const Case cases[] = {
      {"the owner, in the group", kUser, 0640, true, kSharedGroup, 0640},
      {"the owner, no longer in the group", kUser, 0640, false, kUsersGroup, 0600},
      {"another user's file everyone may write", 12345, 0646, false, kUsersGroup, 0666},
  };
  ASSERT_EQ(chmod(tree.root().c_str(), 0755), 0);
  ASSERT_EQ(chown(scanner().c_str(), kUser, kUsersGroup), 0);
  const std::string old = tree.path("home/Scanner/bank1.#3");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    tree.file("home/Scanner/bank1.#3", "old");
    ASSERT_EQ(chown(old.c_str(), c.owner, kSharedGroup), 0);
    ASSERT_EQ(chmod(old.c_str(), c.mode), 0);
    const pid_t child = fork();
    if (child == 0) {
      const gid_t groups[] = {kSharedGroup};
      if (setgroups(c.member ? 1 : 0, groups) != 0 || setgid(kUsersGroup) != 0 ||
          setuid(kUser) != 0) {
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
  small.rlim_cur = 1024;
  auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
  setrlimit(RLIMIT_FSIZE, &small);
  FaultNumber fault = FaultOf([&] { drives().writeFile("BANK1.#3", std::string(8192, 'x')); });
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
  EXPECT_EQ(FaultOf([&] { WriteHostFile(path, "new", Existing::Keep); }), 51);
  EXPECT_EQ(tree.contents("home/Scanner/bank1.#3"), "lower");
  WriteHostFile(tree.path("home/Scanner/NEW.#1"), "new", Existing::Keep);
  EXPECT_EQ(tree.contents("home/Scanner/NEW.#1"), "new");
  WriteHostFile(path, "replaced");
  EXPECT_EQ(tree.contents("home/Scanner/bank1.#3"), "replaced");
  EXPECT_EQ(tree.names("home/Scanner"),
            (std::set<std::string>{"Bank1.#3", "bank1.#3", "NEW.#1", "notes.txt", "Sub"}));
}

TEST_F(DrivesTest, SaveIntoReadOnlyDirectoryIsRefused) {
  if (RunningAsRoot()) GTEST_SKIP() << "root may write any directory";
  chmod(scanner().c_str(), 0555);
  EXPECT_EQ(FaultOf([&] { drives().writeFile("BANK1.#3", "new"); }), 70);
  chmod(scanner().c_str(), 0755);
  EXPECT_EQ(tree.contents("home/Scanner/Bank1.#3"), "upper");
  EXPECT_EQ(tree.names("home/Scanner").size(), 4u);
}

// A set of files takes their names only when committed, all at once; one dropped uncommitted
// leaves neither its targets nor its temporary files behind. Meanwhile each file waits under a
// temporary name that carries its own.
TEST_F(DrivesTest, ASetTakesItsNamesOnlyWhenCommitted) {
  const std::string first = tree.path("home/Scanner/A.#1");
  const std::string second = tree.path("home/Scanner/B.#2");
  const std::string kept = tree.path("home/Scanner/bank1.#3");
  {
    HostFileSet set;
    set.add(first, "first", Existing::Keep);
    set.add(second, "second");
    const std::set<std::string> names = tree.names("home/Scanner");
    EXPECT_EQ(names.size(), 6u);  // two temporary files beside four
    EXPECT_FALSE(std::filesystem::exists(first));
    for (const char* file : {"A.#1", "B.#2"}) {
      const auto temporary = std::find_if(names.begin(), names.end(), [&](const std::string& name) {
        return name.rfind(std::string(".kelvaro-") + file + "-", 0) == 0;
      });
      ASSERT_NE(temporary, names.end()) << file;
      EXPECT_EQ(temporary->size(), std::string(".kelvaro-A.#1-XXXXXX.tmp").size()) << *temporary;
    }
    set.commit();
    set.commit();  // a second commit does nothing
  }
  {
    HostFileSet dropped;
    dropped.add(kept, "never saved");
    dropped.add(tree.path("home/Scanner/C.#3"), "never saved");
  }
  EXPECT_EQ(tree.contents("home/Scanner/A.#1"), "first");
  EXPECT_EQ(tree.contents("home/Scanner/B.#2"), "second");
  EXPECT_EQ(tree.contents("home/Scanner/bank1.#3"), "lower");
  EXPECT_EQ(tree.names("home/Scanner"),
            (std::set<std::string>{"A.#1", "B.#2", "Bank1.#3", "bank1.#3", "notes.txt", "Sub"}));
}

// The signal-time removal removes the temporary file of every save still pending, however
// many, and the directory made for them, and nothing of a save that completed.
TEST_F(DrivesTest, SignalTimeRemovalRemovesEveryPendingTemporaryFile) {
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    HostFileSet beside;
    for (int bank = 0; bank < 40; ++bank) {
      beside.add(tree.path("home/Scanner/NEW" + std::to_string(bank) + ".#1"), "x");
    }
    HostFileSet inside;
    inside.makeDirectory(tree.path("home/Scanner/made"));
    inside.add(tree.path("home/Scanner/made/IN.#1"), "x");
    WriteHostFile(tree.path("home/Scanner/DONE.#1"), "done");
    RemoveTemporaryFileNow();
    _exit(0);  // as the signal handler ends the program: no destructor runs
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(tree.names("home/Scanner"),
            (std::set<std::string>{"Bank1.#3", "bank1.#3", "DONE.#1", "notes.txt", "Sub"}));
}

// A file whose path is as long as a path may be is saved and replaced all the same: the
// temporary file beside it is named from the directory, not by a longer path.
TEST(HostFilesPaths, AFileWithTheLongestPathIsSaved) {
  TempDir root;
  const std::string name = "POLICE.#3";
  constexpr std::size_t kLongest = PATH_MAX - 1;
  std::string directory = root.path();
  const std::size_t wanted = kLongest - 1 - name.size();
  while (wanted - directory.size() > 256) {
    directory += "/" + std::string(200, 'd');
    ASSERT_EQ(mkdir(directory.c_str(), 0755), 0) << directory.size();
  }
  directory += "/" + std::string(wanted - directory.size() - 1, 'e');
  ASSERT_EQ(mkdir(directory.c_str(), 0755), 0);
  const std::string path = directory + "/" + name;
  ASSERT_EQ(path.size(), kLongest);
  WriteHostFile(path, "new");
  EXPECT_EQ(ReadHostFile(path), "new");
  WriteHostFile(path, "replaced");
  EXPECT_EQ(ReadHostFile(path), "replaced");
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    names.insert(entry.path().filename().string());
  }
  EXPECT_EQ(names, std::set<std::string>{name});
}

// The kernel's rule for links in sticky world-writable directories, case by case: the owner of
// the link, the owner of the directory and its mode decide whether a save follows the link.
TEST(HostFilesLinks, ALinkInASharedDirectoryIsFollowedAsTheKernelsRuleFollowsIt) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to play two users";
  UserTmpfs tmpfs;
  if (!tmpfs.reason().empty()) GTEST_SKIP() << tmpfs.reason();
  struct Case {
    const char* what;
    mode_t directoryMode;
    uid_t directoryOwner;
    uid_t linkOwner;
    bool followed;
  };
  const Case cases[] = {
      {"another user's link in a sticky world-writable directory", 01777, 0, kStranger, false},
      {"the user's own link there", 01777, 0, kUser, true},
      {"a link of the directory's owner", 01777, kStranger, kStranger, true},
      {"a directory that is not sticky", 0777, 0, kStranger, true},
      {"a sticky directory only its group may write", 01775, 0, kStranger, true},
  };
  int number = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string shared = tmpfs.root() + "/shared" + std::to_string(++number);
    const std::string target = tmpfs.file("TARGET" + std::to_string(number));
    ASSERT_EQ(mkdir(shared.c_str(), 0700), 0);
    ASSERT_EQ(chown(shared.c_str(), c.directoryOwner, kStrangersGroup), 0);
    ASSERT_EQ(chmod(shared.c_str(), c.directoryMode), 0);
    ASSERT_EQ(ReportAs(kUser, kGroup, {kGroup},
                       [&] {
                         std::ofstream(target) << "before";
                         return std::string();
                       }),
              "");
    ASSERT_EQ(ReportAs(c.linkOwner, kStrangersGroup, {kStrangersGroup},
                       [&] {
                         return symlink(target.c_str(), (shared + "/LINK.#1").c_str()) == 0
                                    ? std::string()
                                    : "no link";
                       }),
              "");
    const std::string report = ReportAs(kUser, kGroup, {kGroup}, [&] {
      const FaultNumber fault =
          FaultOf([&] { Drives(shared, shared).writeFile("link.#1", "after"); });
      return fault == 0 ? std::string("followed") : "fault " + std::to_string(fault);
    });
    EXPECT_EQ(report, c.followed ? "followed" : "fault 70");
    std::ifstream in(target);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), c.followed ? "after" : "before");
    EXPECT_TRUE(std::filesystem::is_symlink(shared + "/LINK.#1"));
  }
}

// The ACL of the old file on the new one. A user who saves a file of a group it is not in
// gives it its own group: that group's entry then gives no more than everyone may, and the
// other entries stay. A file without ACL gets none from its directory's default ACL.
TEST(HostFilesAcl, TheAclIsKeptAndTheGroupNeverWidened) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to play the users";
  if (std::system("command -v setfacl getfacl >/dev/null") != 0) {
    GTEST_SKIP() << "no setfacl: apt-get install acl";
  }
  UserTmpfs tmpfs;
  if (!tmpfs.reason().empty()) GTEST_SKIP() << tmpfs.reason();
  auto acl = [](const std::string& path) {
    std::string command = "getfacl --omit-header --numeric --absolute-names " + path;
    std::unique_ptr<FILE, decltype(&pclose)> pipe(popen(command.c_str(), "r"), &pclose);
    std::string text;
    char buffer[4096];
    for (std::size_t got; pipe && (got = fread(buffer, 1, sizeof buffer, pipe.get())) > 0;) {
      text.append(buffer, got);
    }
    return text;
  };
  const std::string stranger = std::to_string(kStranger);
  const std::string other = std::to_string(kOtherGroupOfUser);

  // A file of another group than the user's: user:stranger and group:other stay, group:: becomes
  // what other:: gives.
  const std::string foreign = tmpfs.file("FOREIGN.#1");
  std::ofstream(foreign) << "old";
  ASSERT_EQ(chown(foreign.c_str(), kUser, kStrangersGroup), 0);
  ASSERT_EQ(std::system(("setfacl -m u:" + stranger + ":r--,g:" + other +
                         ":rw-,g::rw-,m::rw-,o::r-- " + foreign)
                            .c_str()),
            0);
  EXPECT_EQ(ReportAs(kUser, kGroup, {kGroup},
                     [&] {
                       const FaultNumber fault = FaultOf([&] { WriteHostFile(foreign, "new"); });
                       return fault == 0 ? std::string() : "fault " + std::to_string(fault);
                     }),
            "");
  struct stat status;
  ASSERT_EQ(stat(foreign.c_str(), &status), 0);
  EXPECT_EQ(status.st_gid, kGroup);
  EXPECT_EQ(acl(foreign), "user::rw-\nuser:" + stranger + ":r--\ngroup::r--\ngroup:" + other +
                              ":rw-\nmask::rw-\nother::r--\n\n");

  // A file without ACL in a directory whose default ACL would give the stranger write.
  const std::string plain = tmpfs.file("PLAIN.#1");
  std::ofstream(plain) << "old";
  ASSERT_EQ(chmod(plain.c_str(), 0640), 0);
  ASSERT_EQ(std::system(("setfacl -d -m u:" + stranger + ":rw- " + tmpfs.path()).c_str()), 0);
  WriteHostFile(plain, "new");
  EXPECT_EQ(acl(plain), "user::rw-\ngroup::r--\nother::---\n\n");
}

// The program's save of a new bank gets what any new file gets in its directory: the
// directory's default ACL with a new file's mode applied, as touch shows it.
TEST(HostFilesAcl, ANewBankTakesTheDirectorysDefaultAcl) {
  if (std::system("command -v setfacl getfacl >/dev/null") != 0) {
    GTEST_SKIP() << "no setfacl: apt-get install acl";
  }
  UserTmpfs tmpfs;
  if (!tmpfs.reason().empty()) GTEST_SKIP() << tmpfs.reason();
  const std::string directory = tmpfs.file("banks");
  const std::string getfacl = "getfacl --omit-header --numeric --absolute-names ";
  std::string touched;
  std::string saved;
  const std::string report = UserTmpfs::As([&] {
    if (mkdir(directory.c_str(), 0755) != 0) return std::string("no directory");
    const std::string set = "setfacl -d -m u:" + std::to_string(kStranger) + ":rw,g::r,o::- " +
                            directory + " && touch " + directory + "/TOUCHED";
    if (std::system(set.c_str()) != 0) return std::string("setfacl failed");
    const FaultNumber fault =
        FaultOf([&] { Drives(directory, directory).writeFile("NEW.#1", "x"); });
    return fault == 0 ? std::string() : "fault " + std::to_string(fault);
  });
  ASSERT_EQ(report, "");
  const auto acl = [&](const std::string& name) {
    std::unique_ptr<FILE, decltype(&pclose)> pipe(
        popen((getfacl + directory + "/" + name).c_str(), "r"), &pclose);
    std::string text;
    char buffer[4096];
    for (std::size_t got; pipe && (got = fread(buffer, 1, sizeof buffer, pipe.get())) > 0;) {
      text.append(buffer, got);
    }
    return text;
  };
  EXPECT_NE(acl("TOUCHED").find("other::---"), std::string::npos) << acl("TOUCHED");
  EXPECT_EQ(acl("NEW.#1"), acl("TOUCHED"));
}

}  // namespace
}  // namespace kelvaro
