#include "files/faults.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "files/dialog_fixture.h"

namespace kelvaro {
namespace {

using testing::DialogTest;
using testing::ExpectCentredBoxOn;

class FaultsTest : public DialogTest {
 protected:
  // The handler as the dispatch loop calls it; empty when the script ran out in the box.
  std::optional<Screen> Handle(const Fault& fault) {
    try {
      return RunFaultRecovery(fault);
    } catch (const InputEnded&) {
      return std::nullopt;
    }
  }
};

struct FaultCase {
  FaultNumber number;
  const char* message;
  Screen restart;
};

// Printer faults start the printing options again, every disk fault the open dialog; only
// 68, 71 and 76 have messages of their own.
constexpr FaultCase kFaultCases[] = {
    {24, "PRINTER NOT RESPONDING", Screen::PrintBank},
    {25, "PRINTER NOT RESPONDING", Screen::PrintBank},
    {71, "DISK ERROR:  DISK NOT READY", Screen::OpenDialog},
    {68, "DISK ERROR:  DISK NOT AVAILABLE", Screen::OpenDialog},
    {76, "DISK ERROR:  PATH NOT FOUND", Screen::OpenDialog},
    {53, "DISK ERROR:  UN-IDENTIFIED DISK ERROR", Screen::OpenDialog},  // missing file
    {61, "DISK ERROR:  UN-IDENTIFIED DISK ERROR", Screen::OpenDialog},  // disk full
    {62, "DISK ERROR:  UN-IDENTIFIED DISK ERROR", Screen::OpenDialog},  // data ends early
    {64, "DISK ERROR:  UN-IDENTIFIED DISK ERROR", Screen::OpenDialog},  // refused file
    {70, "DISK ERROR:  UN-IDENTIFIED DISK ERROR", Screen::OpenDialog},  // write-protected
};

TEST_F(FaultsTest, EachFaultShowsItsBoxUntilAKeyAndNamesTheDialogThatStartsAgain) {
  for (const FaultCase& fault : kFaultCases) {
    SCOPED_TRACE(fault.number);
    const VideoMemory before = platform.video();
    const int beeps = platform.beeps;
    platform.type("x");
    EXPECT_EQ(Handle(Fault(fault.number)), fault.restart);
    EXPECT_EQ(platform.beeps, beeps + 1);
    ExpectCentredBoxOn(platform.seen.back(), std::string(fault.message) + " Press any key..");
    EXPECT_EQ(platform.video().cells, before.cells) << "the box is removed again";
    EXPECT_FALSE(WindowOpen(21));
  }
}

TEST_F(FaultsTest, AnyKeyAnswersTheBox) {
  for (KeyCode answer : {KeyCode{'n'}, KeyCode{key::kEscape}, KeyCode{key::kEnter}, key::kF10}) {
    SCOPED_TRACE(answer);
    platform.press(answer);
    EXPECT_EQ(Handle(Fault(71)), Screen::OpenDialog);
    EXPECT_EQ(platform.keysLeft(), 0u);
  }
}

TEST_F(FaultsTest, TheBoxWaitsForTheKey) {
  EXPECT_EQ(Handle(Fault(76)), std::nullopt);
  ExpectCentredBox("DISK ERROR:  PATH NOT FOUND Press any key..");
}

TEST_F(FaultsTest, APrinterFaultRemovesThePrintingWindows) {
  kit::MAKEWIND(12, "", 9, 10, 62, 11, 3, 11);
  kit::MAKEWIND(15, "", 12, 20, 40, 5, 14, 1);
  kit::MAKEWIND(16, "", 13, 22, 36, 3, 14, 0);
  platform.type("x");
  EXPECT_EQ(Handle(Fault(25)), Screen::PrintBank);
  for (int window : {12, 15, 16}) EXPECT_FALSE(WindowOpen(window)) << window;
  EXPECT_EQ(At(10, 12).character, 176) << Dump();  // the background again
}

TEST_F(FaultsTest, ADiskFaultRemovesTheOpenDialogsWindows) {
  kit::MAKEWIND(9, "", 7, 10, 62, 16, 5, 1);
  kit::MAKEWIND(11, "", 10, 32, 20, 10, 31, 1);
  kit::MAKEWIND(10, "", 10, 32, 20, 10, 31, 1);
  platform.type("x");
  EXPECT_EQ(Handle(Fault(53)), Screen::OpenDialog);
  for (int window : {9, 10, 11}) EXPECT_FALSE(WindowOpen(window)) << window;
  EXPECT_EQ(At(12, 40).character, 176) << Dump();
  EXPECT_EQ(At(12, 40).attribute, 30);
}

// A bank that could not be saved stays in memory, and the utility menu is where it can be
// saved again under another name or path.
TEST_F(FaultsTest, ASaveFaultShowsItsOwnMessageAndLeadsBackToTheUtilityMenu) {
  struct {
    FaultNumber number;
    const char* message;
  } const cases[] = {
      {61, "DISK ERROR:  UN-IDENTIFIED DISK ERROR"},
      {76, "DISK ERROR:  PATH NOT FOUND"},
      {71, "DISK ERROR:  DISK NOT READY"},
  };
  for (const auto& save : cases) {
    SCOPED_TRACE(save.number);
    kit::MAKEWIND(8, "", 11, 17, 55, 5, 13, 11);
    platform.type("x");
    EXPECT_EQ(Handle(SaveFault(save.number)), Screen::UtilityMenu);
    ExpectCentredBoxOn(platform.seen.back(), std::string(save.message) + " Press any key..");
    EXPECT_FALSE(WindowOpen(8));
  }
}

}  // namespace
}  // namespace kelvaro

namespace kelvaro {
namespace {

// Whole sessions: the handler is in force wherever a fault comes from.
class FaultSessionTest : public testing::DialogTest {};

TEST_F(FaultSessionTest, APrinterFaultStartsThePrintingOptionsAgainAndADiskFaultTheOpenDialog) {
  testing::WriteBankFixture(FileIn("BANK1.#3"), testing::PoliceBank(), testing::PoliceRow());
  platform.printerFault = 25;
  ToOpenDialog(platform).press(key::kEnter);        // open BANK1.#3
  platform.type("5").press(key::kEnter).type("R");  // print a report: the printer fails
  platform.type("x");                               // the box
  platform.press(key::kEscape);                     // the printing options, left
  platform.type("7").press(key::kEnter).type("2").press(key::kEnter);  // the open dialog
  platform.press(key::kEscape).type("Q:").press(key::kEnter).type("x");
  RunProgram(platform);
  const std::string printerPrompt = "PRINTER NOT RESPONDING Press any key..";
  const VideoMemory* printerBox = platform.FirstScreenShowing(printerPrompt);
  ASSERT_NE(printerBox, nullptr) << Dump();
  ExpectCentredBoxOn(*printerBox, printerPrompt);
  EXPECT_EQ(platform.ScreensShowing("PRINTING OPTIONS"), 2) << "asked again after the fault";
  EXPECT_TRUE(platform.printJobs.empty());
  const std::string diskPrompt = "DISK ERROR:  DISK NOT AVAILABLE Press any key..";
  const VideoMemory* diskBox = platform.FirstScreenShowing(diskPrompt);
  ASSERT_NE(diskBox, nullptr) << Dump();
  ExpectCentredBoxOn(*diskBox, diskPrompt);
  EXPECT_EQ(Text(21, 35, 4), "C:\\ ") << Dump();  // the open dialog again, on C:
  EXPECT_EQ(Text(11, 34, 8), "BANK1.#3");
}

}  // namespace
}  // namespace kelvaro
