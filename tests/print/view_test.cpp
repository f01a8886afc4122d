/*
 * Runs the bank view on a scripted screen and checks its frame, colours, channel rows and paging
 * cell by cell. MakeBank fills the shared bank state, which SetUp clears before each test. A test
 * then either supplies enough keys for RunViewBank to return, or uses ViewUntilPage, where the
 * script runs out at a prompt and leaves the wanted page on the screen.
 */
#include "print/view.h"

#include <string>

#include "bank/bank.h"
#include "print/ruling.h"
#include "support/kit_fixture.h"

namespace kelvaro {
namespace {

class ViewBankTest : public testing::KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    ResetBankState();
  }

  // A bank of count channels from first; slots listed in filled get data.
  void MakeBank(int count, float first, std::initializer_list<int> filled) {
    BankRecord& bank = CurrentBank();
    bank.description = "COUNTY FIRE";
    bank.bankNumber = 3;
    bank.channelCount = static_cast<std::int16_t>(count);
    bank.firstChannel = first;
    // The slot base comes from the first channel and must be up to date before the bank is
    // numbered and ChannelOfSlot is asked for a slot's number.
    RecomputeSlotBase();
    NumberTheBank();
    for (int slot : filled) {
      // The location and the last text are longer than their columns on purpose, so that the rows
      // show where each is cut.
      StoreChannelInSlot(
          slot, ChannelOfSlot(slot),
          {"154.135", "FM", "NORTH RIDGE TOWER", "DISPATCH", "TONE 123.0 AND NAC 293"});
    }
  }

  // Runs the view until the script has no keys for the next prompt.
  void ViewUntilPage(int pagesToPass) {
    // Each Enter passes one page, so page pagesToPass + 1 is on the screen when the keys run out:
    // 0 shows the first page.
    platform.press(key::kEnter, pagesToPass);
    EXPECT_THROW(RunViewBank(), ScriptEnded);
  }
};

TEST_F(ViewBankTest, FrameHeaderAndColours) {
  MakeBank(3, 1, {1});
  ViewUntilPage(0);
  EXPECT_EQ(Text(1, 1, 80), RuledLine(RuledLineKind::Top)) << platform.screenDump();
  EXPECT_EQ(Text(3, 1, 80), RuledLine(RuledLineKind::HeadingTop));
  EXPECT_EQ(Text(5, 1, 80), RuledLine(RuledLineKind::HeadingBottom));
  EXPECT_EQ(Text(22, 1, 80), RuledLine(RuledLineKind::Columns));
  EXPECT_EQ(Text(23, 1, 80), RuledLine(RuledLineKind::Bottom));
  // The comparison covers 35 characters and so ends inside "COUNTY FIRE"; the text itself is not
  // cut there. Starting from column 10, the number falls on column 17 and the description on
  // column 37, the two cells checked for the value colour below.
  EXPECT_EQ(Text(2, 10, 35), "BANK # 3      DESCRIPTION: COUNTY F");
  EXPECT_EQ(At(2, 10).attribute, 0x71);
  EXPECT_EQ(At(2, 17).attribute, 0x74);
  EXPECT_EQ(At(2, 37).attribute, 0x74);
  EXPECT_EQ(Text(4, 7, 3), "CHN");
  EXPECT_EQ(At(4, 67).attribute, 0x75);
  EXPECT_EQ(Text(24, 30, 25), "Press RETURN to continue.");
  EXPECT_EQ(At(24, 30).attribute, 116);
}

TEST_F(ViewBankTest, ChannelRowsCutTheirTexts) {
  MakeBank(3, 1, {1});
  ViewUntilPage(0);
  // Offsets into this string count from 0 and screen columns from 1, so substr(5, 4) is columns 6
  // to 9.
  const std::string row = Text(6, 1, 80);
  EXPECT_EQ(row.substr(5, 4), "   1") << platform.screenDump();
  EXPECT_EQ(row.substr(11, 8), " 154.135");
  EXPECT_EQ(row.substr(22, 3), "FM ");
  EXPECT_EQ(row.substr(26, 13), "NORTH RIDGE T");
  EXPECT_EQ(row.substr(40, 20), "DISPATCH            ");
  EXPECT_EQ(row.substr(61, 18), "TONE 123.0 AND NAC");
  EXPECT_EQ(At(6, 12).attribute, 0x70);
  // A slot without frequency shows its number only.
  EXPECT_EQ(Text(7, 1, 80).substr(5, 4), "   2");
  // Everything right of the number up to the border must equal the bare column ruling, dividers
  // included.
  EXPECT_EQ(Text(7, 1, 80).substr(10, 69), RuledLine(RuledLineKind::Columns).substr(10, 69));
}

TEST_F(ViewBankTest, FrequenciesShowAFourthDecimalInTheirColumn) {
  MakeBank(4, 1, {});
  const char* typed[] = {"151.1375", "1240.0125", "154.135", "30"};
  for (int slot = 1; slot <= 4; ++slot) {
    StoreChannelInSlot(slot, ChannelOfSlot(slot), {typed[slot - 1], "FM", "HILL", "", ""});
  }
  ViewUntilPage(0);
  const char* shown[] = {"151.1375 ", "1240.0125", " 154.135 ", "  30.000 "};
  for (int slot = 1; slot <= 4; ++slot) {
    const std::string row = Text(5 + slot, 1, 80);
    // The nine characters are columns 12 to 20. Only 1240.0125 fills them all; the others leave
    // the last one blank.
    EXPECT_EQ(row.substr(11, 9), shown[slot - 1]) << platform.screenDump();
    // The rest of the row is where it always is: the divider after the column and the mode.
    EXPECT_EQ(row.substr(20, 5), RuledLine(RuledLineKind::Columns).substr(20, 1) + " FM ");
    EXPECT_EQ(row.substr(26, 4), "HILL");
  }
}

TEST_F(ViewBankTest, PagesOfFifteen) {
  struct Case {
    int count;
    int pages;
  };
  for (const Case& c : {Case{1, 1}, Case{15, 1}, Case{16, 2}, Case{105, 7}}) {
    MakeBank(c.count, 1, {});
    // One Enter per page settles the page count exactly: a page too many would run out of keys and
    // throw, and a page too few would leave a key unread.
    platform.press(key::kEnter, c.pages);
    EXPECT_EQ(RunViewBank(), Screen::UtilityMenu) << c.count;
    EXPECT_EQ(platform.keysLeft(), 0u) << c.count;
    // The view runs several times within this one test, so the kit is reset to keep one run's
    // windows from carrying over into the next.
    kit::ResetKit(platform);
    kit::INITWIND(1, 0, 0, 1, 1, 1, 1);
  }
}

TEST_F(ViewBankTest, SecondPageShowsTheRestAndBlanksTheOthers) {
  MakeBank(16, 1, {16});
  ViewUntilPage(1);
  EXPECT_EQ(Text(6, 6, 4), "  16") << platform.screenDump();
  EXPECT_EQ(Text(6, 12, 8), " 154.135");
  // Row 7 held channel 2 on the first page; it must be cleared, as the second page has only
  // channel 16.
  EXPECT_EQ(Text(7, 6, 4), "    ");
}

TEST_F(ViewBankTest, SlotBaseZeroHidesTheUnlistedSlot) {
  // The printouts do include such a slot when it holds a frequency; the view leaves it out.
  MakeBank(3, 100, {3});  // slots 0 to 2 are listed; slot 3 holds data but is not
  ViewUntilPage(0);
  EXPECT_EQ(Text(6, 6, 4), " 100") << platform.screenDump();
  EXPECT_EQ(Text(8, 6, 4), " 102");
  EXPECT_EQ(Text(9, 6, 4), "    ");
}

TEST_F(ViewBankTest, AnOverlongDescriptionStopsAtTheBorder) {
  MakeBank(1, 1, {});
  CurrentBank().description = std::string(120, 'D');
  ViewUntilPage(0);
  // The description starts at column 37, so 43 of its 120 characters fit up to column 79. Column
  // 80 keeps the double border, character 186.
  EXPECT_EQ(At(2, 79).character, 'D');
  EXPECT_EQ(At(2, 80).character, 186);
}

TEST_F(ViewBankTest, EndsByRedrawingTheBackground) {
  MakeBank(2, 1, {});
  platform.press(key::kEscape);
  EXPECT_EQ(RunViewBank(), Screen::UtilityMenu);
  EXPECT_EQ(Text(3, 36, 7), "KELVARO");
  // A top of 0 marks a released window, so this checks that window 1 is still in use after the
  // view ends.
  EXPECT_NE(kit::State().table[1].top, 0);
}

}  // namespace
}  // namespace kelvaro
