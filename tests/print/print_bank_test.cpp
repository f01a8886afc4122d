/*
 * Drives the print screen with scripted keys and checks what it draws, which screen it leads to
 * and which jobs reach the printer. The fixture puts a twelve-channel bank into the shared bank
 * state; a test then queues any keys it needs, calls RunPrintBank and reads the platform's screen
 * and job records. A call whose script runs dry at a prompt ends in ScriptEnded, which leaves that
 * prompt on the screen to be inspected.
 */
#include "print/print_bank.h"

#include <string>

#include "bank/bank.h"
#include "print/stream.h"
#include "support/kit_fixture.h"

namespace kelvaro {
namespace {

class PrintBankTest : public testing::KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    ResetBankState();
    BankRecord& bank = CurrentBank();
    bank.description = "AIRPORT";
    bank.bankNumber = 2;
    bank.channelCount = 12;
    bank.firstChannel = 1;
    // The slot base depends on the first channel and the numbering on both, so these calls follow
    // the assignments above.
    RecomputeSlotBase();
    NumberTheBank();
    StoreChannelInSlot(1, 1, {"118.3", "AM", "TOWER", "GROUND", ""});
  }
};

TEST_F(PrintBankTest, OptionsWindowAndQuestion) {
  EXPECT_THROW(RunPrintBank(), ScriptEnded);
  EXPECT_EQ(Text(10, 33, 16), "PRINTING OPTIONS") << platform.screenDump();
  EXPECT_EQ(At(10, 33).attribute, 1);
  EXPECT_EQ(Text(12, 35, 8), "BANK # 2");
  EXPECT_EQ(Text(13, 25, 20), "DESCRIPTION: AIRPORT");
  EXPECT_EQ(Text(16, 18, 47), "Do you wish to print CARDS or REPORTS? (C or R)");
}

TEST_F(PrintBankTest, EscapeLeadsBackByThePrintOnlyFlag) {
  platform.press(key::kEscape);
  EXPECT_EQ(RunPrintBank(), Screen::UtilityMenu);
  Flags().printOnly = true;
  platform.press(key::kEscape);
  EXPECT_EQ(RunPrintBank(), Screen::ReturnToMainMenu);
  EXPECT_FALSE(Flags().printOnly);
  EXPECT_TRUE(platform.printJobs.empty());
}

TEST_F(PrintBankTest, ReportRunPrintsOneJobUnderTheNotice) {
  platform.type("r");
  EXPECT_EQ(RunPrintBank(), Screen::UtilityMenu);
  ASSERT_EQ(platform.printJobs.size(), 1u);
  EXPECT_EQ(platform.printJobs[0], ReportStream());
  const VideoMemory& notice = platform.screensAtPrint[0];
  // rowText counts from 0 and at() from 1: offset 19 here is column 20 below, and offset 46 is
  // column 47.
  EXPECT_EQ(notice.rowText(13).substr(19, 27), "PRINTING DATA TO PRINTER...");
  EXPECT_EQ(notice.at(13, 20).attribute, 116);
  EXPECT_EQ(notice.rowText(13).substr(46, 11), "PLEASE WAIT");
  EXPECT_EQ(notice.at(13, 47).attribute, 254);
  EXPECT_EQ(notice.at(1, 1).attribute, 16);
  EXPECT_EQ(Text(3, 36, 7), "KELVARO");      // the background again afterwards
  EXPECT_EQ(kit::State().table[16].top, 0);  // the notice's window is released
}

TEST_F(PrintBankTest, ReportInAPrintOnlyRunEndsInTheMainMenu) {
  Flags().printOnly = true;
  platform.type("R");
  EXPECT_EQ(RunPrintBank(), Screen::ReturnToMainMenu);
  EXPECT_FALSE(Flags().printOnly);
}

TEST_F(PrintBankTest, CardRunPrintsTheChosenCardsAndEndsInTheUtilityMenu) {
  // The flag sends a report run to the main menu, but a card run ends in the utility menu even so,
  // and still clears it.
  Flags().printOnly = true;
  platform.type("c5").press(key::kEnter);
  EXPECT_EQ(RunPrintBank(), Screen::UtilityMenu);
  ASSERT_EQ(platform.printJobs.size(), 1u);
  EXPECT_EQ(platform.printJobs[0], CardStream(5));
  EXPECT_FALSE(Flags().printOnly);
}

TEST_F(PrintBankTest, NoCountOrANegativeOneAsksAgain) {
  // Esc in the number field, then 0, then -3: each time the question comes back.
  platform.type("c").press(key::kEscape);
  platform.type("c0").press(key::kEnter);
  platform.type("c-3").press(key::kEnter);
  platform.press(key::kEscape);
  EXPECT_EQ(RunPrintBank(), Screen::UtilityMenu);
  EXPECT_TRUE(platform.printJobs.empty());
  // No key left over proves that the question came back after each refused count; otherwise later
  // keys would stay unread.
  EXPECT_EQ(platform.keysLeft(), 0u);
}

TEST_F(PrintBankTest, PrinterFaultTravelsToTheHandler) {
  platform.printerFault = 25;
  platform.type("r");
  try {
    RunPrintBank();
    // Without this line a run that throws nothing would pass, since the only check sits in the
    // handler.
    ADD_FAILURE() << "the fault did not travel";
  } catch (const Fault& fault) {
    EXPECT_EQ(fault.number, 25);
  }
}

TEST_F(PrintBankTest, AnOverlongDescriptionFromAFileStaysInTheWindow) {
  CurrentBank().description = std::string(90, 'X');
  EXPECT_THROW(RunPrintBank(), ScriptEnded);
  // Column 70 is the last one inside the window; column 71 must keep the border, character 179 in
  // code page 437.
  EXPECT_EQ(At(13, 70).character, 'X') << platform.screenDump();
  EXPECT_EQ(At(13, 71).character, 179);
}

TEST_F(PrintBankTest, BankWithoutChannelsSendsNoJob) {
  // Slot 1 still holds the frequency stored by SetUp, so it is the count of 0 alone that empties
  // both streams.
  CurrentBank().channelCount = 0;
  EXPECT_EQ(CardStream(5), "");
  EXPECT_EQ(ReportStream(), "");
  platform.type("r");
  EXPECT_EQ(RunPrintBank(), Screen::UtilityMenu);
  platform.type("c").type("5").press(key::kEnter);
  EXPECT_EQ(RunPrintBank(), Screen::UtilityMenu);
  EXPECT_TRUE(platform.printJobs.empty()) << "an empty job would feed a blank sheet";
  EXPECT_EQ(Text(3, 36, 7), "KELVARO");  // the run ends as any other
}

}  // namespace
}  // namespace kelvaro
