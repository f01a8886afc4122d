// Faults the monkey found, each replayed by the shortest session that shows it.
#include <gtest/gtest.h>

#include <string>

#include "app/program.h"
#include "platform/scripted.h"
#include "robustness/robustness_support.h"
#include "support/temp_dir.h"

namespace kelvaro::robustness {
namespace {

class RobustnessRegression : public ::testing::Test {
 protected:
  void SetUp() override { WriteSampleBank(directory.path(), SampleBanks()[0]); }

  // Runs the program to the end of the script; the run must end cleanly.
  void ExpectCleanRun(ScriptedPlatform& platform) {
    const ProgramEnd end = RunProgram(platform);
    EXPECT_EQ(end.status, 0) << end.faultLine << "\n" << platform.screenDump();
    EXPECT_EQ(end.faultLine, "") << platform.screenDump();
    EXPECT_EQ(UnreadableBankFiles(directory.path()), std::vector<std::string>{});
  }

  testing::TempDir directory;
};

// A report printed from main-menu choice 3 leaves the printing notice's window 16 registered;
// the bank description screen's limit box is window 16 too.
TEST_F(RobustnessRegression, LimitBoxAfterAPrintOnlyReport) {
  ScriptedPlatform platform(directory.path());
  platform.press(key::kEnter);                        // title screen
  platform.type("3").press(key::kEnter);              // print a bank listing
  platform.press(key::kEnter);                        // the one bank file
  platform.type("R");                                 // a report; back to the main menu
  platform.type("1").press(key::kEnter);              // a new bank
  platform.type("X").press(key::kEnter).type("16");   // bank number above the limit
  platform.press(key::kEnter).type("5").press(key::kEnter).type("1").press(key::kPageDown);
  ExpectCleanRun(platform);
  ASSERT_EQ(platform.printJobs.size(), 1u);
  EXPECT_NE(platform.screenDump().find("BANK NUMBER CANNOT EXCEED"), std::string::npos)
      << platform.screenDump();
}

}  // namespace
}  // namespace kelvaro::robustness
