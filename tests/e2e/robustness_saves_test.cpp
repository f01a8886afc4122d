// The real program where its saves meet an unfriendly system: a signal in the middle of a save,
// and a home directory reached through a symbolic link.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "e2e/flows_support.h"
#include "e2e/terminal_session.h"
#include "support/temp_dir.h"

namespace kelvaro::e2e {
namespace {

namespace fs = std::filesystem;
using flows::CreatePoliceBank;
using flows::DirectoryNames;
using flows::Eventually;
using flows::ReachMainMenu;
using flows::ReadBytes;
using flows::Shows;
using flows::WriteBytes;
using std::chrono::milliseconds;

// The file the interrupted save would have replaced: another bank of the same name.
constexpr const char* kOldFile = "3,\"AN OLDER BANK\"\r\n1,1\r\n1,\"\",\"\",\"\",\"\",\"\"\r\n\x1A";

struct SignalCase {
  int number;
  const char* name;
};

void PrintTo(const SignalCase& c, std::ostream* out) {
  *out << "SIG" << c.name;
}

class SaveInterruptedEndToEnd : public ::testing::TestWithParam<SignalCase> {};

// The save waits in its flush (a slow disk, preloaded into the program) with the whole bank in
// its temporary file when the signal comes.
TEST_P(SaveInterruptedEndToEnd, LeavesNoTemporaryFileAndTheOldFileAsItWas) {
  const SignalCase& signal = GetParam();
  kelvaro::testing::TempDir scratch;
  const std::string marker = scratch.file("saving");
  SessionOptions options;
  options.environment = {std::string("LD_PRELOAD=") + KELVARO_SLOW_SAVE_LIBRARY,
                         "KELVARO_SLOW_SAVE_MARKER=" + marker,
                         "ASAN_OPTIONS=verify_asan_link_order=0"};
  // With no umask a file created as any new file is would be open to everyone.
  const mode_t previousUmask = ::umask(0);
  TerminalSession session(options);
  ::umask(previousUmask);
  const std::string old = session.workingDirectory() + "/POLICE.#3";
  WriteBytes(old, kOldFile);

  ASSERT_NO_FATAL_FAILURE(ReachMainMenu(session));
  ASSERT_NO_FATAL_FAILURE(CreatePoliceBank(session));
  session.sendKeys("1\r");
  ASSERT_TRUE(Shows(session, "ENTER FILENAME TO SAVE DATABASE AS:"));
  session.sendKeys("police\r");
  ASSERT_TRUE(Eventually(
      session, [&] { return fs::exists(marker); }, milliseconds(10000)))
      << "the save did not reach its flush\n"
      << session.screenDump();

  const std::string temporary = ReadBytes(marker);
  struct stat status;
  ASSERT_EQ(::stat(temporary.c_str(), &status), 0) << temporary;
  EXPECT_EQ(status.st_mode & 07777, 0600u) << "the temporary file is private while written";
  EXPECT_EQ(ReadBytes(temporary), flows::PoliceBankFile());

  session.signal(signal.number);
  const std::optional<int> exit = session.waitExit();
  ASSERT_TRUE(exit.has_value()) << session.screenDump();
  EXPECT_EQ(*exit, 128 + signal.number);
  EXPECT_EQ(DirectoryNames(session.workingDirectory()), std::vector<std::string>{"POLICE.#3"});
  EXPECT_EQ(ReadBytes(old), kOldFile);
}

INSTANTIATE_TEST_SUITE_P(EndSignals, SaveInterruptedEndToEnd,
                         ::testing::Values(SignalCase{SIGTERM, "TERM"}, SignalCase{SIGHUP, "HUP"},
                                           SignalCase{SIGINT, "INT"}),
                         [](const ::testing::TestParamInfo<SignalCase>& info) {
                           return std::string(info.param.name);
                         });

// C: is the home directory also when HOME names it through a symbolic link.
TEST(HomeThroughALinkEndToEnd, TheStartingPathIsOnDriveC) {
  kelvaro::testing::TempDir root;
  fs::create_directories(root.file("real/scanner"));
  fs::create_directory_symlink(root.file("real"), root.file("link"));
  WriteBytes(root.file("real/scanner/POLICE.#3"), kOldFile);
  SessionOptions options;
  options.home = root.file("link");
  options.workingDirectory = root.file("link/scanner");
  TerminalSession session(options);
  ASSERT_NO_FATAL_FAILURE(ReachMainMenu(session));
  session.sendKeys("2\r");
  ASSERT_TRUE(Shows(session, "POLICE.#3"));
  const auto path = session.find("Current Path:");
  ASSERT_TRUE(path.has_value()) << session.screenDump();
  // The path stands 15 columns after the start of its label.
  EXPECT_TRUE(flows::TextIsAt(session, path->row, path->column + 15, "C:\\SCANNER\\ "));
}

}  // namespace
}  // namespace kelvaro::e2e
