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
  platform.press(key::kEnter);                       // title screen
  platform.type("3").press(key::kEnter);             // print a bank listing
  platform.press(key::kEnter);                       // the one bank file
  platform.type("R");                                // a report; back to the main menu
  platform.type("1").press(key::kEnter);             // a new bank
  platform.type("X").press(key::kEnter).type("16");  // bank number above the limit
  platform.press(key::kEnter).type("5").press(key::kEnter).type("1").press(key::kPageDown);
  ExpectCleanRun(platform);
  ASSERT_EQ(platform.printJobs.size(), 1u);
  EXPECT_NE(platform.screenDump().find("BANK NUMBER CANNOT EXCEED"), std::string::npos)
      << platform.screenDump();
}

// A first channel with more digits than a file keeps (a file edited by hand): 100.00001 reads
// with slot base 1 but is saved as 100, slot base 0, so saving moved every channel one slot.
// The bank must come back from its own file as it was.
TEST(RobustnessRegressionFile, SavingKeepsTheSlotsOfAFirstChannelWithManyDigits) {
  const std::string bytes =
      "1,\"X\"\r\n"
      "2,100.00001\r\n"
      "100\r\n"
      "154.1,\"FM\",\"A\"\r\n"
      "\"B\",\"C\"\r\n"
      "101\r\n"
      "155,\"FM\",\"A\"\r\n"
      "\"B\",\"C\"\r\n"
      "\x1a";
  BankRecord bank;
  BankRow row;
  ParseBankFile(bytes, bank, row);
  BankRow written = row;
  const std::string saved = WriteBankFile(bank, written);
  BankRecord again;
  BankRow againRow;
  ParseBankFile(saved, again, againRow);
  EXPECT_EQ(again.slotBase, bank.slotBase) << saved;
  for (int slot = 0; slot <= 2; ++slot) {
    EXPECT_EQ(againRow[static_cast<std::size_t>(slot)].frequency,
              row[static_cast<std::size_t>(slot)].frequency)
        << "slot " << slot << "\n"
        << saved;
  }
}

// Found by the fuzzer: a first channel of -5.0510505105 is saved as -5.051051, and the empty
// channels' numbers computed from the two values differ in their last digit, so a second save
// of the bank that was read back wrote other bytes than the first.
TEST(RobustnessRegressionFile, ASecondSaveWritesTheSameBytes) {
  BankRecord bank;
  BankRow row;
  ParseBankFile("0,\"A\"\r\n105,-5.0510505105\r\n\x1a", bank, row);
  BankRow firstRow = row;
  const std::string first = WriteBankFile(bank, firstRow);
  BankRecord again;
  BankRow againRow;
  ParseBankFile(first, again, againRow);
  const std::string second = WriteBankFile(again, againRow);
  EXPECT_EQ(second, first);
}

}  // namespace
}  // namespace kelvaro::robustness
