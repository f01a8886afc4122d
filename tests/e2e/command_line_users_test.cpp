// The command line run by an ordinary user, the way users run it: bare names in the current
// directory on a file system of its own, symbolic links, another user's links in a shared
// directory, and files with ACLs.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/binary_as_user.h"
#include "support/as_user.h"
#include "support/child_output.h"
#include "support/temp_dir.h"
#include "support/user_tmpfs.h"

namespace kelvaro {
namespace {

using testing::UserTmpfs;

using testing::Capture;
using testing::Outcome;

using testing::FileBytes;

// Names in "/" the command line could have made by taking "/" for the current directory.
std::vector<std::string> StrayFilesInRoot() {
  std::vector<std::string> stray;
  for (const auto& entry : std::filesystem::directory_iterator("/")) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(".kelvaro-", 0) == 0 || name == "police.csv" || name == "POLICE.#3" ||
        name == "BACK.#3" || name == "REAL.#1") {
      stray.push_back(name);
    }
  }
  return stray;
}

constexpr const char* kBank =
    "3,\"Police\"\r\n2,1\r\n1\r\n154.135,\"FM \",\"CITY           \"\r\n"
    "\"DISPATCH            \",\"MAIN                     \"\r\n2,\"\",\"\",\"\",\"\",\"\"\r\n"
    "\x1a";
constexpr const char* kCsv =
    "Location,Name,Frequency,Duplex,Offset,Tone,rToneFreq,cToneFreq,DtcsCode,DtcsPolarity,Mode,"
    "TStep,Skip,Comment\r\n1,DISPATCH,154.135000,,0.000000,,88.5,88.5,023,NN,FM,5.00,,CITY\r\n";

class CommandLineUsers : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!tmpfs.reason().empty()) GTEST_SKIP() << tmpfs.reason();
  }
  Outcome Run(const std::vector<std::string>& arguments, const std::string& directory = "") {
    return e2e::RunAsTmpfsUser(directory.empty() ? tmpfs.path() : directory, arguments);
  }
  // A file of the user's, made by the user.
  void Write(const std::string& path, const std::string& bytes) {
    const std::string report = UserTmpfs::As([&] {
      std::ofstream(path, std::ios::binary) << bytes;
      return std::ifstream(path).good() ? std::string() : "cannot write " + path;
    });
    ASSERT_EQ(report, "");
  }
  void Link(const std::string& target, const std::string& link) {
    ASSERT_EQ(UserTmpfs::As([&] {
                return symlink(target.c_str(), link.c_str()) == 0 ? std::string()
                                                                  : "cannot link " + link;
              }),
              "");
  }
  bool IsLink(const std::string& path, const std::string& target) const {
    std::error_code error;
    return std::filesystem::is_symlink(path, error) &&
           std::filesystem::read_symlink(path, error).string() == target;
  }
  std::set<std::string> Names(const std::string& directory) const {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }

  UserTmpfs tmpfs;
};

// A name without a directory is in the current directory, for the file read, the file written
// and the temporary file beside it; the directory is on a file system of its own.
TEST_F(CommandLineUsers, BareNamesAreInTheCurrentDirectory) {
  Write(tmpfs.file("POLICE.#3"), kBank);
  const Outcome exported = Run({"export", "POLICE.#3", "police.csv"});
  EXPECT_EQ(exported.status, 0) << exported.err;
  EXPECT_NE(FileBytes(tmpfs.file("police.csv")).find("154.135000"), std::string::npos);

  const Outcome imported = Run({"import", "police.csv", "BACK.#3", "--description=Police",
                                "--first-channel=1", "--channels=2"});
  EXPECT_EQ(imported.status, 0) << imported.err;
  EXPECT_EQ(FileBytes(tmpfs.file("BACK.#3")), kBank);
  const Outcome again = Run({"import", "police.csv", "BACK.#3", "--force", "--description=Police",
                             "--first-channel=1", "--channels=2"});
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(FileBytes(tmpfs.file("BACK.#3")), kBank);

  EXPECT_EQ(Names(tmpfs.path()), (std::set<std::string>{"BACK.#3", "POLICE.#3", "police.csv"}));
  EXPECT_EQ(StrayFilesInRoot(), std::vector<std::string>{});
  struct stat status;
  ASSERT_EQ(stat(tmpfs.file("BACK.#3").c_str(), &status), 0);
  EXPECT_EQ(status.st_uid, UserTmpfs::User());
}

// A save through a link writes the file it points to and keeps the link; a relative target
// lies beside its link, wherever the command runs.
TEST_F(CommandLineUsers, LinksLeadToTheirTargetsAndStay) {
  ASSERT_EQ(UserTmpfs::As([&] {
              return mkdir(tmpfs.file("sub").c_str(), 0755) == 0 &&
                             mkdir(tmpfs.file("far").c_str(), 0755) == 0
                         ? std::string()
                         : "no directories";
            }),
            "");
  Write(tmpfs.file("police.csv"), kCsv);
  Write(tmpfs.file("POLICE.#3"), kBank);
  struct Case {
    const char* link;    // as typed, from the directory the command runs in
    std::string target;  // the link's own text
    const char* real;    // the file it reaches, in the user's directory
    bool import;         // else an export into the link
  };
  const Case cases[] = {
      {"CUR.#1", "REAL.#1", "REAL.#1", true},
      {"sub/UP.#1", "../UPREAL.#1", "UPREAL.#1", true},
      {"sub/SIDE.#1", "SIDEREAL.#1", "sub/SIDEREAL.#1", true},
      {"ABS.#1", tmpfs.file("far/ABS.#1"), "far/ABS.#1", true},
      {"out.csv", "far/real.csv", "far/real.csv", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.link);
    Write(tmpfs.file(c.real), "old");
    Link(c.target, tmpfs.file(c.link));
    const Outcome outcome = c.import ? Run({"import", "police.csv", c.link, "--force"})
                                     : Run({"export", "POLICE.#3", c.link});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    const std::string written = FileBytes(tmpfs.file(c.real));
    EXPECT_NE(written, "old");
    EXPECT_NE(written.find(c.import ? "DISPATCH" : "154.135000"), std::string::npos) << written;
    EXPECT_TRUE(IsLink(tmpfs.file(c.link), c.target));
  }
  EXPECT_EQ(StrayFilesInRoot(), std::vector<std::string>{});
}

// In a sticky directory everyone may write, a link another user left there is not followed:
// the save is refused, and the file it points to stays byte for byte as it was.
TEST_F(CommandLineUsers, AnotherUsersLinkInASharedDirectoryIsRefused) {
  if (!tmpfs.asRoot()) GTEST_SKIP() << "needs root to play two users";
  const std::string shared = tmpfs.root() + "/shared";
  ASSERT_EQ(mkdir(shared.c_str(), 0777), 0);
  ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
  Write(tmpfs.file("police.csv"), kCsv);
  const std::string profile = std::string(kBank) + "# the user's own file\n";
  Write(tmpfs.file("PROFILE.#1"), profile);
  ASSERT_EQ(testing::ReportAs(testing::kStranger, testing::kStrangersGroup, {},
                              [&] {
                                return symlink(tmpfs.file("PROFILE.#1").c_str(),
                                               (shared + "/TRAP.#1").c_str()) == 0
                                           ? std::string()
                                           : "cannot plant the link";
                              }),
            "");
  for (const std::string& name : {shared + "/TRAP.#1", std::string("../shared/TRAP.#1")}) {
    SCOPED_TRACE(name);
    const Outcome refused = Run({"import", tmpfs.file("police.csv"), name, "--force"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("Permission denied"), std::string::npos) << refused.err;
    EXPECT_EQ(FileBytes(tmpfs.file("PROFILE.#1")), profile);
    EXPECT_TRUE(IsLink(shared + "/TRAP.#1", tmpfs.file("PROFILE.#1")));
    EXPECT_EQ(Names(shared), std::set<std::string>{"TRAP.#1"});
  }
  // The user's own link there is followed, as the kernel's rule follows it.
  Link(tmpfs.file("PROFILE.#1"), shared + "/MINE.#1");
  const Outcome own = Run({"import", "police.csv", shared + "/MINE.#1", "--force"});
  EXPECT_EQ(own.status, 0) << own.err;
  EXPECT_NE(FileBytes(tmpfs.file("PROFILE.#1")), profile);
  EXPECT_TRUE(IsLink(shared + "/MINE.#1", tmpfs.file("PROFILE.#1")));
}

// In a sticky directory everyone may write, another user's FIFO, and another user's link to a
// FIFO of theirs, take no export: it says the save's error, exits with 1, and the reader waiting
// there receives nothing. The user's own FIFO there takes the export.
TEST_F(CommandLineUsers, AnExportRefusesAnotherUsersFifoAndLinkInASharedDirectory) {
  if (!tmpfs.asRoot()) GTEST_SKIP() << "needs root to play two users";
  const std::string shared = tmpfs.root() + "/shared";
  const std::string strangers = tmpfs.root() + "/stranger";
  ASSERT_EQ(mkdir(shared.c_str(), 0777), 0);
  ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
  Write(tmpfs.file("POLICE.#3"), kBank);
  ASSERT_EQ(testing::ReportAs(testing::kStranger, testing::kStrangersGroup, {},
                              [&] {
                                const bool planted =
                                    mkfifo((shared + "/trap.csv").c_str(), 0666) == 0 &&
                                    mkdir(strangers.c_str(), 0755) == 0 &&
                                    mkfifo((strangers + "/pipe").c_str(), 0666) == 0 &&
                                    symlink((strangers + "/pipe").c_str(),
                                            (shared + "/link.csv").c_str()) == 0;
                                return planted ? std::string() : "cannot plant the FIFOs";
                              }),
            "");
  // What a reader of the FIFO has received once the export has ended.
  const auto received = [](int reader) {
    std::string bytes;
    char buffer[4096];
    for (ssize_t got; (got = read(reader, buffer, sizeof buffer)) > 0;) {
      bytes.append(buffer, static_cast<std::size_t>(got));
    }
    close(reader);
    return bytes;
  };
  const struct {
    std::string name;
    std::string fifo;
  } traps[] = {{shared + "/trap.csv", shared + "/trap.csv"},
               {shared + "/link.csv", strangers + "/pipe"}};
  for (const auto& trap : traps) {
    SCOPED_TRACE(trap.name);
    const int reader = open(trap.fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    const Outcome refused = Run({"export", "POLICE.#3", trap.name});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err, "kelvaro: cannot write '" + trap.name + "': Permission denied\n");
    EXPECT_EQ(received(reader), "");
  }
  EXPECT_EQ(Names(shared), (std::set<std::string>{"link.csv", "trap.csv"}));
  EXPECT_TRUE(IsLink(shared + "/link.csv", strangers + "/pipe"));

  const std::string mine = shared + "/mine.csv";
  ASSERT_EQ(UserTmpfs::As([&] {
              return mkfifo(mine.c_str(), 0600) == 0 ? std::string() : "cannot make the FIFO";
            }),
            "");
  const int reader = open(mine.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  const Outcome own = Run({"export", "POLICE.#3", mine});
  EXPECT_EQ(own.status, 0) << own.err;
  EXPECT_NE(received(reader).find("154.135000"), std::string::npos);
}

// An import over a file with an ACL keeps every entry of it.
TEST_F(CommandLineUsers, AnImportKeepsTheFilesAcl) {
  std::string output;
  if (!Capture("command -v setfacl getfacl", output))
    GTEST_SKIP() << "no setfacl: apt-get install acl";
  Write(tmpfs.file("police.csv"), kCsv);
  Write(tmpfs.file("SHARED.#1"), kBank);
  const std::string file = tmpfs.file("SHARED.#1");
  const std::string other = std::to_string(testing::kStranger);
  const std::string set = "setfacl -m u:" + other + ":rw-,g::r--,m::rw-,o::--- " + file;
  ASSERT_EQ(UserTmpfs::As([&] {
              std::string out;
              return Capture(set, out) ? std::string() : "setfacl: " + out;
            }),
            "");
  std::string before;
  ASSERT_TRUE(Capture("getfacl --omit-header --numeric " + file, before)) << before;
  ASSERT_NE(before.find("user:" + other + ":rw-"), std::string::npos) << before;

  const Outcome imported = Run({"import", "police.csv", "SHARED.#1", "--force"});
  EXPECT_EQ(imported.status, 0) << imported.err;
  EXPECT_NE(FileBytes(file).find("DISPATCH"), std::string::npos);
  std::string after;
  ASSERT_TRUE(Capture("getfacl --omit-header --numeric " + file, after)) << after;
  EXPECT_EQ(after, before);
}

// A new bank file gets what any new file gets in its directory: the directory's default ACL
// with a new file's mode applied (others get nothing where it says so, the named user keeps
// write), as touch shows it; a directory that --into makes gets what mkdir gives, and the files
// in it the same again.
TEST_F(CommandLineUsers, NewFilesTakeTheirDirectorysDefaultAcl) {
  std::string output;
  if (!Capture("command -v setfacl getfacl", output)) {
    GTEST_SKIP() << "no setfacl: apt-get install acl";
  }
  Write(tmpfs.file("police.csv"), kCsv);
  const std::string shared = tmpfs.file("shared");
  const std::string other = std::to_string(testing::kStranger);
  ASSERT_EQ(UserTmpfs::As([&] {
              std::string out;
              if (mkdir(shared.c_str(), 0755) != 0) return std::string("no directory");
              if (!Capture("setfacl -d -m u:" + other + ":rw,g::r,o::- " + shared, out)) {
                return "setfacl: " + out;
              }
              return Capture("touch " + shared + "/TOUCHED && mkdir " + shared + "/MADE", out)
                         ? std::string()
                         : "touch: " + out;
            }),
            "");
  const Outcome one = Run({"import", "police.csv", "shared/NEW.#1"});
  EXPECT_EQ(one.status, 0) << one.err;
  const Outcome many = Run({"import", "police.csv", "--into=shared/into"});
  EXPECT_EQ(many.status, 0) << many.err;

  const auto acl = [](const std::string& path) {
    std::string text;
    EXPECT_TRUE(Capture("getfacl --omit-header --numeric --absolute-names " + path, text)) << text;
    return text;
  };
  const std::string touched = acl(shared + "/TOUCHED");
  EXPECT_NE(touched.find("user:" + other + ":rw-\n"), std::string::npos) << touched;
  EXPECT_NE(touched.find("other::---\n"), std::string::npos) << touched;
  EXPECT_EQ(acl(shared + "/NEW.#1"), touched);
  EXPECT_EQ(acl(shared + "/into"), acl(shared + "/MADE"));
  EXPECT_EQ(acl(shared + "/into/BANK0.#0"), touched);
}

}  // namespace
}  // namespace kelvaro
