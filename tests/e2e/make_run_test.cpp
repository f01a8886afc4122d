// `make run` as a user types it in the source tree: it starts the program built in the build
// folder in the banks directory (BANKS, ~/banks unless given), made when it is missing, never
// in the source tree where the banks would then be saved.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/terminal_session.h"
#include "support/temp_dir.h"

namespace kelvaro::e2e {
namespace {

namespace fs = std::filesystem;

std::string LinkOf(const fs::path& link) {
  std::error_code error;
  fs::path target = fs::read_symlink(link, error);
  return error ? std::string() : target.string();
}

// The process make started the program as: its child running the build's kelvaro.
std::optional<pid_t> ProgramUnder(pid_t make) {
  const std::string program = fs::canonical(KELVARO_BINARY).string();
  for (const fs::directory_entry& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream statFile(entry.path() / "stat");
    std::string stat((std::istreambuf_iterator<char>(statFile)), {});
    // pid (command) state ppid ...: the command may hold blanks and parentheses.
    std::size_t end = stat.rfind(')');
    if (end == std::string::npos) continue;
    std::istringstream fields(stat.substr(end + 1));
    std::string state;
    pid_t parent = -1;
    fields >> state >> parent;
    if (parent == make && LinkOf(entry.path() / "exe") == program) return std::stoi(name);
  }
  return std::nullopt;
}

struct MakeRunCase {
  const char* name;
  const char* banks;  // BANKS=, inside the home; nullptr: not given
  const char* expected;
};

void PrintTo(const MakeRunCase& which, std::ostream* out) {
  *out << which.name;
}

class MakeRun : public ::testing::TestWithParam<MakeRunCase> {};

TEST_P(MakeRun, StartsTheProgramInTheBanksDirectoryItMakes) {
  kelvaro::testing::TempDir home;
  SessionOptions options;
  options.binary = "/usr/bin/make";
  options.home = home.path();
  options.arguments = {"--no-print-directory",
                       "-s",
                       "-C",
                       KELVARO_SOURCE_DIR,
                       "run",
                       std::string("BUILD=") + KELVARO_BUILD_DIR,
                       "JOBS=1"};
  if (GetParam().banks != nullptr) {
    options.arguments.push_back("BANKS=" + home.file(GetParam().banks));
  }
  const fs::path expected = fs::weakly_canonical(home.file(GetParam().expected));

  TerminalSession session(options);
  // make checks the packages and the build before it starts the program.
  ASSERT_TRUE(session.waitForText("Press RETURN to continue", std::chrono::seconds(120)))
      << session.screenDump();
  std::optional<pid_t> program = ProgramUnder(session.pid());
  ASSERT_TRUE(program.has_value()) << "make " << session.pid() << " started no kelvaro";
  EXPECT_EQ(LinkOf("/proc/" + std::to_string(*program) + "/cwd"), expected.string());
  EXPECT_TRUE(fs::is_directory(expected));
  session.sendKeys(" ");
  ASSERT_TRUE(session.waitForText("(5) - EXIT")) << session.screenDump();
  session.sendKeys("5\r");
  EXPECT_EQ(session.waitExit(), 0) << session.screenDump();
}

INSTANTIATE_TEST_SUITE_P(
    BanksDirectory, MakeRun,
    ::testing::Values(MakeRunCase{"Default", nullptr, "banks"},
                      MakeRunCase{"GivenAndNested", "radio/scanner banks", "radio/scanner banks"}),
    [](const ::testing::TestParamInfo<MakeRunCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kelvaro::e2e
