// The real binary's import of several banks where the disk fails it or a signal stops it: each
// rename of its last phase failing in turn, on a file system that takes the flags of a rename
// (a tmpfs) and on one that refuses them (a slow disk preloaded into the program), an undo that
// fails too, and every catchable signal in the phase that writes the files and in the one that
// gives them their names. The directory is always wholly old or wholly new, and no temporary
// file stays; where the old files cannot be put back, the import says where each one is.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "bank/bank.h"
#include "files/bankfile.h"
#include "support/temp_dir.h"
#include "support/user_tmpfs.h"

namespace kelvaro {
namespace {

using testing::FileBytes;
using testing::UserTmpfs;

// The names and bytes of every file in a directory; empty when there is no directory.
using Snapshot = std::map<std::string, std::string>;
Snapshot SnapshotOf(const std::string& directory) {
  Snapshot files;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(directory, error)) {
    files[entry.path().filename().string()] = FileBytes(entry.path().string());
  }
  return files;
}

std::string Show(const Snapshot& snapshot) {
  std::string shown;
  for (const auto& [name, bytes] : snapshot)
    shown += "  " + name + ": " + bytes.substr(0, 20) + "\n";
  return shown;
}

// A bank of one channel, as the program writes it.
std::string BankFile(int number, int channel, const std::string& name) {
  const std::string text = std::to_string(number) + ",\"" + name + "\"\r\n1," +
                           std::to_string(channel) + "\r\n" + std::to_string(channel) +
                           "\r\n150.5,\"FM \",\"               \"\r\n\"" + name +
                           "\",\"                         \"\r\n\x1a";
  BankRecord bank;
  auto row = std::make_unique<BankRow>();
  ParseBankFile(text, bank, *row);
  return WriteBankFile(bank, *row);
}

struct Ended {
  int status = -1;  // the exit status, when it exited
  int signal = 0;   // the signal that ended it, when one did
  std::string out;
  std::string err;
};

std::string ReadAll(int fd) {
  std::string text;
  char buffer[4096];
  for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;) {
    text.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(fd);
  return text;
}

// The binary run in directory as the tmpfs's user, with the environment given beside PATH,
// HOME and LANG, in a process group of its own (so that a stop signal stops it). Each time it
// stops, whenStopped runs and the program is continued.
Ended RunKelvaro(const std::string& directory, const std::vector<std::string>& arguments,
                 const std::vector<std::string>& environment,
                 const std::function<void()>& whenStopped = {}) {
  int outPipe[2];
  int errPipe[2];
  if (::pipe(outPipe) != 0 || ::pipe(errPipe) != 0) return {};
  const pid_t child = ::fork();
  if (child < 0) return {};
  if (child == 0) {
    // Opened before the user changes: only the binary itself must be reachable.
    const int binary = ::open(KELVARO_BINARY, O_RDONLY | O_CLOEXEC);
    const int input = ::open("/dev/null", O_RDONLY);
    ::setpgid(0, 0);
    const rlimit noCore = {0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    if (input < 0 || ::dup2(input, 0) < 0 || ::dup2(outPipe[1], 1) < 0 ||
        ::dup2(errPipe[1], 2) < 0) {
      ::_exit(126);
    }
    ::close(outPipe[0]);
    ::close(errPipe[0]);
    const gid_t group = UserTmpfs::Group();
    if (::geteuid() == 0 &&
        (::setgroups(1, &group) != 0 || ::setgid(group) != 0 || ::setuid(UserTmpfs::User()) != 0)) {
      ::_exit(126);
    }
    if (::chdir(directory.c_str()) != 0) ::_exit(126);
    std::vector<std::string> texts = {KELVARO_BINARY};
    texts.insert(texts.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& text : texts) argv.push_back(text.data());
    argv.push_back(nullptr);
    std::vector<std::string> variables = {"PATH=/usr/bin:/bin", "HOME=" + directory, "LANG=C",
                                          "ASAN_OPTIONS=verify_asan_link_order=0"};
    variables.insert(variables.end(), environment.begin(), environment.end());
    std::vector<char*> envp;
    for (std::string& variable : variables) envp.push_back(variable.data());
    envp.push_back(nullptr);
    if (binary >= 0) ::fexecve(binary, argv.data(), envp.data());
    ::_exit(127);
  }
  ::close(outPipe[1]);
  ::close(errPipe[1]);
  Ended ended;
  int status = 0;
  while (::waitpid(child, &status, WUNTRACED) == child && WIFSTOPPED(status)) {
    if (whenStopped) whenStopped();
    ::kill(child, SIGCONT);
  }
  if (WIFEXITED(status)) ended.status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) ended.signal = WTERMSIG(status);
  ended.out = ReadAll(outPipe[0]);
  ended.err = ReadAll(errPipe[0]);
  return ended;
}

std::string Preload() {
  return std::string("LD_PRELOAD=") + KELVARO_DISK_FAULTS_LIBRARY;
}

// Three banks the directory holds, replaced by the CSV's, and a fourth the CSV adds.
constexpr int kOldBanks = 3;
const char* const kBankNames[] = {"FIRE.#0", "POLICE.#3", "AIR.#15", "MARINE.#7"};

class ImportIntoFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!tmpfs.reason().empty()) GTEST_SKIP() << tmpfs.reason();
    std::vector<std::string> exported = {"export"};
    for (int i = 0; i < 4; ++i) {
      const std::string name = kBankNames[i];
      const int number = std::stoi(name.substr(name.find('#') + 1));
      newBanks[name] = BankFile(number, 10 * i + 1, "New bank " + std::to_string(i));
      if (i < kOldBanks) oldBanks[name] = "the old " + name;
      Write("banks/" + name, newBanks[name]);
      exported.push_back("banks/" + name);
    }
    exported.push_back("--output=scanner.csv");
    const Ended made = RunKelvaro(tmpfs.path(), exported, {});
    ASSERT_EQ(made.status, 0) << made.err;
    for (const auto& [name, bytes] : oldBanks) Write("into/" + name, bytes);
    ASSERT_EQ(SnapshotOf(tmpfs.file("into")), oldBanks);
  }
  // A file of the user's, made by the user.
  void Write(const std::string& name, const std::string& bytes) {
    const std::string path = tmpfs.file(name);
    ASSERT_EQ(UserTmpfs::As([&] {
                std::filesystem::create_directories(std::filesystem::path(path).parent_path());
                std::ofstream(path, std::ios::binary) << bytes;
                return FileBytes(path) == bytes ? std::string() : "cannot write " + path;
              }),
              "");
  }
  Ended Import(const std::string& into, const std::vector<std::string>& environment,
               const std::function<void()>& whenStopped = {}) {
    return RunKelvaro(tmpfs.path(), {"import", "scanner.csv", "--into=" + into, "--force"},
                      environment, whenStopped);
  }

  UserTmpfs tmpfs;
  Snapshot oldBanks;
  Snapshot newBanks;
};

struct RenameCase {
  const char* name;
  bool flagsRefused;  // the file system refuses the flags of a rename
  bool intoNew;       // --into names a directory that the import makes
  int renamesNeeded;  // the renames of the last phase
};

void PrintTo(const RenameCase& c, std::ostream* out) {
  *out << c.name;
}

class RenameFaults : public ImportIntoFaults, public ::testing::WithParamInterface<RenameCase> {};

// Each rename of the last phase fails in turn: the import says so, exit status 1, and the
// directory is as it was (a directory it made is gone again). Once no rename fails, every bank
// is new.
TEST_P(RenameFaults, EachRenameThatFailsLeavesTheDirectoryWhollyOld) {
  const RenameCase& c = GetParam();
  const std::string into = c.intoNew ? "fresh" : "into";
  const Snapshot before = c.intoNew ? Snapshot() : oldBanks;
  std::vector<std::string> environment = {Preload()};
  if (c.flagsRefused) environment.push_back("KELVARO_RENAME_FLAGS_REFUSED=1");
  int failing = 1;
  for (; failing <= 20; ++failing) {
    SCOPED_TRACE("rename " + std::to_string(failing) + " fails");
    environment.push_back("KELVARO_FAIL_RENAME=" + std::to_string(failing));
    const Ended ended = Import(into, environment);
    environment.pop_back();
    if (ended.status == 0) break;
    EXPECT_EQ(ended.status, 1);
    EXPECT_EQ(ended.err.rfind("kelvaro: cannot write '" + into + "/", 0), 0u) << ended.err;
    EXPECT_NE(ended.err.find(": Input/output error\n"), std::string::npos) << ended.err;
    EXPECT_EQ(std::count(ended.err.begin(), ended.err.end(), '\n'), 1) << ended.err;
    const Snapshot after = SnapshotOf(tmpfs.file(into));
    EXPECT_EQ(after, before) << Show(after);
    if (c.intoNew) {
      EXPECT_FALSE(std::filesystem::exists(tmpfs.file(into)));
    }
  }
  EXPECT_EQ(failing, c.renamesNeeded + 1) << "the renames of the last phase";
  EXPECT_EQ(SnapshotOf(tmpfs.file(into)), newBanks);
}

INSTANTIATE_TEST_SUITE_P(
    FileSystems, RenameFaults,
    ::testing::Values(RenameCase{"ExchangedOnTmpfs", false, false, 4},
                      RenameCase{"NewDirectoryOnTmpfs", false, true, 4},
                      // Each old bank is moved aside, then the new one takes its name.
                      RenameCase{"BackupNamesWithoutFlags", true, false, 7},
                      RenameCase{"NewDirectoryWithoutFlags", true, true, 4}),
    [](const ::testing::TestParamInfo<RenameCase>& info) { return std::string(info.param.name); });

struct UndoCase {
  const char* name;
  bool flagsRefused;
  const char* failingFrom;  // the first rename that fails; every later one fails too
};

void PrintTo(const UndoCase& c, std::ostream* out) {
  *out << c.name;
}

class UndoFaults : public ImportIntoFaults, public ::testing::WithParamInterface<UndoCase> {};

// When putting the old files back fails too, nothing more is removed: every bank, old and new,
// is still there under a name that the import says, with what it holds.
TEST_P(UndoFaults, NothingMoreIsRemovedAndEveryFileIsNamed) {
  const UndoCase& c = GetParam();
  std::vector<std::string> environment = {Preload(),
                                          std::string("KELVARO_FAIL_RENAME=") + c.failingFrom};
  if (c.flagsRefused) environment.push_back("KELVARO_RENAME_FLAGS_REFUSED=1");
  const Ended ended = Import("into", environment);
  EXPECT_EQ(ended.status, 1);
  const Snapshot after = SnapshotOf(tmpfs.file("into"));

  std::istringstream lines(ended.err);
  std::string line;
  ASSERT_TRUE(std::getline(lines, line));
  EXPECT_EQ(line.rfind("kelvaro: cannot write 'into/", 0), 0u) << ended.err;
  ASSERT_TRUE(std::getline(lines, line));
  EXPECT_EQ(line,
            "kelvaro: putting the old bank files back failed too (Input/output error); nothing "
            "more is removed:");
  std::map<std::string, bool> named;  // each file named, and whether it holds the new bank
  while (std::getline(lines, line)) {
    const std::string prefix = "kelvaro: 'into/";
    ASSERT_EQ(line.rfind(prefix, 0), 0u) << line;
    const std::size_t end = line.find('\'', prefix.size());
    ASSERT_NE(end, std::string::npos) << line;
    const std::string name = line.substr(prefix.size(), end - prefix.size());
    const std::string holds = line.substr(end + 1);
    ASSERT_TRUE(holds == " holds the new bank" || holds == " holds the old bank") << line;
    named[name] = holds == " holds the new bank";
  }
  // Every file in the directory is named, and holds what the import says.
  ASSERT_EQ(named.size(), after.size()) << ended.err << Show(after);
  std::map<std::string, int> newFound;
  std::map<std::string, int> oldFound;
  for (const auto& [name, holdsNew] : named) {
    ASSERT_EQ(after.count(name), 1u) << name;
    bool matched = false;
    for (const auto& [bank, bytes] : holdsNew ? newBanks : oldBanks) {
      if (after.at(name) == bytes) {
        ++(holdsNew ? newFound : oldFound)[bank];
        matched = true;
      }
    }
    EXPECT_TRUE(matched) << name << " holds " << after.at(name);
  }
  // Each bank's old and new contents are there, once.
  for (const auto& [bank, bytes] : oldBanks) EXPECT_EQ(oldFound[bank], 1) << bank;
  for (const auto& [bank, bytes] : newBanks) EXPECT_EQ(newFound[bank], 1) << bank;
}

INSTANTIATE_TEST_SUITE_P(FileSystems, UndoFaults,
                         ::testing::Values(
                             // The third exchange fails, and so does exchanging the second back.
                             UndoCase{"Exchanges", false, "3+"},
                             // The second bank is aside when its new file fails to take the name,
                             // and putting it back fails.
                             UndoCase{"BackupNames", true, "4+"}),
                         [](const ::testing::TestParamInfo<UndoCase>& info) {
                           return std::string(info.param.name);
                         });

struct SignalCase {
  int number;
  const char* name;
};

void PrintTo(const SignalCase& c, std::ostream* out) {
  *out << "SIG" << c.name;
}

class SignalDuringImport : public ImportIntoFaults,
                           public ::testing::WithParamInterface<SignalCase> {};

// A signal that ends the program while the bank files are written removes them, and the
// directory it made; one that comes while they take their names waits until all have, then
// ends the program.
TEST_P(SignalDuringImport, EndsItWithTheDirectoryWhollyOldOrWhollyNew) {
  const SignalCase& signal = GetParam();
  const std::string number = "KELVARO_SIGNAL=" + std::to_string(signal.number);
  for (const char* into : {"into", "fresh"}) {
    SCOPED_TRACE(into);
    const Snapshot before = SnapshotOf(tmpfs.file(into));
    const Ended writing = Import(into, {Preload(), number, "KELVARO_SIGNAL_AT=fsync:2"});
    EXPECT_EQ(writing.signal, signal.number) << writing.err;
    EXPECT_EQ(SnapshotOf(tmpfs.file(into)), before) << Show(SnapshotOf(tmpfs.file(into)));
    EXPECT_EQ(std::filesystem::exists(tmpfs.file(into)), !before.empty());

    const Ended naming = Import(into, {Preload(), number, "KELVARO_SIGNAL_AT=rename:2"});
    EXPECT_EQ(naming.signal, signal.number) << naming.err;
    EXPECT_EQ(SnapshotOf(tmpfs.file(into)), newBanks) << Show(SnapshotOf(tmpfs.file(into)));
  }
}

INSTANTIATE_TEST_SUITE_P(EndSignals, SignalDuringImport,
                         ::testing::Values(SignalCase{SIGINT, "INT"}, SignalCase{SIGTERM, "TERM"},
                                           SignalCase{SIGHUP, "HUP"}, SignalCase{SIGQUIT, "QUIT"}),
                         [](const ::testing::TestParamInfo<SignalCase>& info) {
                           return std::string(info.param.name);
                         });

// A stop while the files are written stops the import there, and it goes on when continued;
// a stop while they take their names comes only once all have.
TEST_F(ImportIntoFaults, AStopWaitsWhileTheFilesTakeTheirNames) {
  const std::string stop = "KELVARO_SIGNAL=" + std::to_string(SIGTSTP);
  int stops = 0;
  const Ended writing = Import("into", {Preload(), stop, "KELVARO_SIGNAL_AT=fsync:2"}, [&] {
    ++stops;
    const Snapshot now = SnapshotOf(tmpfs.file("into"));
    for (const auto& [name, bytes] : oldBanks) EXPECT_EQ(now.at(name), bytes) << name;
  });
  EXPECT_EQ(writing.status, 0) << writing.err;
  EXPECT_EQ(stops, 1);
  EXPECT_EQ(SnapshotOf(tmpfs.file("into")), newBanks);

  for (const auto& [name, bytes] : oldBanks) Write("into/" + name, bytes);
  stops = 0;
  const Ended naming = Import("into", {Preload(), stop, "KELVARO_SIGNAL_AT=rename:2"}, [&] {
    ++stops;
    EXPECT_EQ(SnapshotOf(tmpfs.file("into")), newBanks) << "stopped before all were named";
  });
  EXPECT_EQ(naming.status, 0) << naming.err;
  EXPECT_EQ(stops, 1);
  EXPECT_EQ(SnapshotOf(tmpfs.file("into")), newBanks);
}

// A single import stopped by a signal while it writes leaves no temporary file either.
TEST_F(ImportIntoFaults, ASingleImportEndedBySignalLeavesNoTemporaryFile) {
  ASSERT_EQ(RunKelvaro(tmpfs.path(), {"export", "banks/FIRE.#0", "fire.csv"}, {}).status, 0);
  const Ended one = RunKelvaro(tmpfs.file("into"), {"import", "../fire.csv", "FIRE.#0", "--force"},
                               {Preload(), "KELVARO_SIGNAL=15", "KELVARO_SIGNAL_AT=fsync:1"});
  EXPECT_EQ(one.signal, SIGTERM) << one.err;
  EXPECT_EQ(SnapshotOf(tmpfs.file("into")), oldBanks);
}

}  // namespace
}  // namespace kelvaro
