// Creating a bank on the real program: the bank description screen, two channels (one typed,
// one picked from the F10 list) and the utility menu they lead to.
#include <gtest/gtest.h>

#include <string>

#include "e2e/flows_support.h"

namespace kelvaro::e2e::flows {
namespace {

struct PlacedText {
  int row;
  int column;
  const char* text;
  int attribute;
};

// Window 5 (frame at row 9, column 12; its interior starts at row 10, column 13).
constexpr PlacedText kDescriptionTexts[] = {
    {10, 27, "< BANK DESCRIPTION INFORMATION >", 12},
    {11, 15, "ENTER THE BANK DESCRIPTION:", 2},
    {13, 15, "ENTER THE BANK NUMBER:", 2},
    {15, 15, "ENTER THE NUMBER OF CHANNELS IN THIS BANK:", 2},
    {17, 15, "ENTER THE NUMBER OF THE FIRST CHANNEL IN THIS BANK:", 2},
    {19, 30, "Press", 14},
    {19, 36, "PAGE DOWN", 4},
    {19, 46, "to continue", 14},
};

// Window 6 (its interior starts at row 9, column 3) for bank 3, "Police and fire", 10 channels.
constexpr PlacedText kChannelTexts[] = {
    {9, 24, "BANK", 14},
    {9, 28, " 3", 12},
    {9, 34, ":", 14},
    {9, 36, "Police and fire", 12},
    {10, 14, "MAXIMUM NUMBER OF CHANNELS AVAILABLE IN THIS BANK:", 14},
    {10, 64, " 10", 12},
    {12, 5, "CHANNEL NUMBER:", 2},
    {12, 27, "FREQUENCY OF THIS CHANNEL:", 2},
    {12, 62, "MHz", 31},
    {12, 68, "MODE:", 2},
    {14, 5, "FREQUENCIES LOCATION OR COVERAGE AREA:", 2},
    {16, 5, "DESCRIPTION FOR THIS CHANNEL:", 2},
    {18, 5, "ADDITIONAL INFORMATION:", 2},
    {20, 30, "Press", 14},
    {20, 36, "PAGE DOWN", 4},
    {20, 46, "to continue", 14},
};

// The hint line: row 13 from column 5, always 45 cells in magenta.
constexpr int kHintRow = 13;
constexpr int kHintColumn = 5;
const std::string kHint = "Press F10 for available channel choices.";

// The channel number field: row 12, columns 20 to 23; the frequency field starts at column 53.
constexpr int kChannelFieldRow = 12;
constexpr int kChannelFieldColumn = 20;
constexpr int kFrequencyFieldColumn = 53;

constexpr const char* kQuestion = "Do you wish to add another channel to this bank? (Y or N)";

constexpr const char* kUtilityItems[] = {
    "    (1) - SAVE THE CURRENT BANK",
    "    (2) - MODIFY AN EXISTING CHANNEL IN CURRENT BANK",
    "    (3) - INSERT A CHANNEL INTO THE CURRENT BANK",
    "    (4) - DELETE A CHANNEL FROM THE CURRENT BANK",
    "    (5) - PRINT THE CURRENT BANK TO THE PRINTER",
    "    (6) - VIEW THE CURRENT BANK ON THE SCREEN",
    "    (7) - RETURN TO THE MAIN MENU",
};

void ExpectTexts(TerminalSession& session, const PlacedText* begin, const PlacedText* end) {
  for (const PlacedText* text = begin; text != end; ++text) {
    EXPECT_TRUE(ShownAt(session, text->row, text->column, text->text, text->attribute));
  }
}

void ExpectHint(TerminalSession& session, bool shown) {
  EXPECT_TRUE(ShownAt(session, kHintRow, kHintColumn, Padded(shown ? kHint : "", 45), 5));
}

// The pick list, window 17: frame rows 12 to 19, columns 20 to 28, six entries on rows 13 to 18
// (mark column 21, entry text from column 22), the marker in column 28.
void ExpectPickList(TerminalSession& session, int barRow) {
  EXPECT_TRUE(ShownAt(session, 12, 20, "┌───────┐", 113));
  EXPECT_TRUE(ShownAt(session, 19, 20, "└───────┘", 113));
  const char* entries[] = {" --", " 2", " 3", " 4", " 5", " 6"};
  for (int i = 0; i < 6; ++i) {
    const int row = 13 + i;
    EXPECT_TRUE(TextIsAt(session, row, 21, Padded(std::string(" ") + entries[i], 7)));
    // The hot key is the entry's first character, at column 22: the bar's hot-key colour
    // there is blue on blue, on the other lines the list's own colour.
    if (row == barRow) {
      EXPECT_TRUE(AttributeIsAt(session, row, 21, 1, 23));
      EXPECT_TRUE(AttributeIsAt(session, row, 22, 1, 17));
      EXPECT_TRUE(AttributeIsAt(session, row, 23, 5, 23));
    } else {
      EXPECT_TRUE(AttributeIsAt(session, row, 21, 7, 113));
    }
  }
}

TEST(NewBankFlow, DescriptionTwoChannelsWithThePickListAndTheUtilityMenu) {
  TerminalSession session;
  ASSERT_NO_FATAL_FAILURE(ReachMainMenu(session));

  // The bank description screen.
  session.sendKeys("1\r");
  ASSERT_TRUE(Shows(session, "< BANK DESCRIPTION INFORMATION >"));
  ExpectTexts(session, std::begin(kDescriptionTexts), std::end(kDescriptionTexts));
  EXPECT_TRUE(ShownAt(session, 11, 42, std::string(27, ' '), 31));
  EXPECT_TRUE(CursorAt(session, 11, 42));

  session.sendKeys("Police and fire\t3\t10\t1");
  ASSERT_TRUE(Shows(session, "IN THIS BANK:1"));
  EXPECT_TRUE(ShownAt(session, 11, 42, Padded("Police and fire", 27), 31));
  EXPECT_TRUE(ShownAt(session, 13, 37, " 3", 31));
  EXPECT_TRUE(ShownAt(session, 15, 57, " 10", 31));
  EXPECT_TRUE(CursorAt(session, 17, 67)) << "behind the 1 typed at column 66";

  // PgDn: the channel entry screen, the cursor in the channel number field.
  session.sendKeys(kPgDn);
  ASSERT_TRUE(Shows(session, "MAXIMUM NUMBER OF CHANNELS"));
  ExpectTexts(session, std::begin(kChannelTexts), std::end(kChannelTexts));
  ExpectHint(session, true);
  EXPECT_TRUE(CursorAt(session, kChannelFieldRow, kChannelFieldColumn));
  EXPECT_FALSE(session.find("BANK DESCRIPTION INFORMATION")) << "window 6 covers window 5";

  // Channel 1 typed in full; the hint goes with the cursor out of field 1.
  session.sendKeys("1\t154.135\tFM\tDowntown\tDispatch\tChannel A");
  ASSERT_TRUE(Shows(session, "ADDITIONAL INFORMATION:Channel A"));
  ExpectHint(session, false);
  EXPECT_TRUE(ShownAt(session, kChannelFieldRow, kChannelFieldColumn, "   1", 31));
  EXPECT_TRUE(ShownAt(session, kChannelFieldRow, kFrequencyFieldColumn, " 154.1350", 31));
  EXPECT_TRUE(ShownAt(session, kChannelFieldRow, 73, "FM ", 31));
  EXPECT_TRUE(ShownAt(session, 14, 43, Padded("Downtown", 20), 31));
  EXPECT_TRUE(ShownAt(session, 16, 34, Padded("Dispatch", 20), 31));
  EXPECT_TRUE(TextIsAt(session, 18, 28, "Channel A"));
  EXPECT_TRUE(CursorAt(session, 18, 37));

  // PgDn stores it and asks for another, in a framed box at row 19, column 11.
  session.sendKeys(kPgDn);
  ASSERT_TRUE(Shows(session, kQuestion));
  EXPECT_TRUE(ShownAt(session, 20, 13, kQuestion, 12));
  EXPECT_TRUE(ShownAt(session, 19, 11, "┌─", 12));
  EXPECT_TRUE(ShownAt(session, 21, 70, "─┘", 12));
  EXPECT_FALSE(session.find("Press PAGE DOWN")) << "the prompt line is blacked out";

  // Y: a fresh pass with empty fields and the hint back.
  session.sendKeys("y");
  ASSERT_TRUE(session.waitForTextGone(kQuestion)) << session.screenDump();
  ASSERT_TRUE(Shows(session, kHint));
  ExpectHint(session, true);
  EXPECT_TRUE(ShownAt(session, kChannelFieldRow, kChannelFieldColumn, "    ", 31));
  EXPECT_TRUE(ShownAt(session, kChannelFieldRow, kFrequencyFieldColumn, std::string(9, ' '), 31));
  EXPECT_TRUE(ShownAt(session, 9, 36, "Police and fire", 12));

  // F10: the pick list over the channel number field; channel 1 holds data and shows " --".
  session.sendKeys(kF10);
  ASSERT_TRUE(Shows(session, "┌───────┐"));
  ExpectPickList(session, 13);
  EXPECT_TRUE(ShownAt(session, 13, 28, "↓", 113));

  // Picking " --" keeps the list open on the same entry.
  session.sendKeys(kEnter);
  session.settle(std::chrono::milliseconds(300));
  ExpectPickList(session, 13);

  // Four down to channel 5, Enter: the list closes, 5 stands in field 1, the cursor in field 2.
  for (int i = 0; i < 4; ++i) session.sendKeys(kDown);
  ASSERT_TRUE(Eventually(session, [&] { return AttributeIsAt(session, 17, 23, 1, 23); }))
      << session.screenDump();
  session.settle();
  ExpectPickList(session, 17);
  session.sendKeys(kEnter);
  ASSERT_TRUE(session.waitForTextGone("┌───────┐")) << session.screenDump();
  session.settle();
  EXPECT_TRUE(ShownAt(session, kChannelFieldRow, kChannelFieldColumn, "   5", 31));
  EXPECT_TRUE(CursorAt(session, kChannelFieldRow, kFrequencyFieldColumn));
  ExpectHint(session, false);
  EXPECT_TRUE(ShownAt(session, 12, 5, "CHANNEL NUMBER:", 2)) << "the list's window is gone";
  EXPECT_TRUE(ShownAt(session, 14, 5, "FREQUENCIES LOCATION OR COVERAGE AREA:", 2));

  session.sendKeys("460.5\tNFM\tCounty\tFire");
  session.sendKeys(kPgDn);
  ASSERT_TRUE(Shows(session, kQuestion));

  // N: the utility menu on a freshly drawn background.
  session.sendKeys("n");
  ASSERT_TRUE(Shows(session, "UTILITY MENU"));
  EXPECT_TRUE(ShownAt(session, 10, 35, "UTILITY MENU", 113));
  EXPECT_TRUE(ShownAt(session, 9, 11, "╔═", 113));
  EXPECT_TRUE(ShownAt(session, 19, 69, "═╝", 113));
  for (int i = 0; i < 7; ++i) {
    const int row = 12 + i;
    EXPECT_TRUE(TextIsAt(session, row, 13, Padded(kUtilityItems[i], 57)));
    EXPECT_TRUE(TextIsAt(session, row, 12, i == 0 ? "»" : " "));
    // Lines in 113 with the digit in 116; the bar in 23 with its digit in 20.
    EXPECT_TRUE(AttributeIsAt(session, row, 18, 1, i == 0 ? 20 : 116));
    EXPECT_TRUE(AttributeIsAt(session, row, 19, 40, i == 0 ? 23 : 113));
  }
  std::string middle = "│";
  for (int i = 0; i < 78; ++i) middle += "░";
  middle += "│";
  for (int row : {8, 20, 21}) EXPECT_EQ(session.rowText(row), middle) << row;
  EXPECT_TRUE(TextIsAt(session, 3, 36, "KELVARO"));
  for (const char* gone :
       {"CHANNEL NUMBER", "BANK DESCRIPTION", "Police and fire", "(5) - EXIT", "PAGE DOWN"}) {
    EXPECT_FALSE(session.find(gone)) << gone << "\n" << session.screenDump();
  }
  EXPECT_FALSE(session.cursor().visible);

  // Both channels are in the bank: the view shows them.
  session.sendKeys("6\r");
  ASSERT_TRUE(Shows(session, "Press RETURN to continue."));
  EXPECT_TRUE(TextIsAt(session, 6, 6, "   1 │ 154.135 │ FM │Downtown     │Dispatch"));
  EXPECT_TRUE(TextIsAt(session, 10, 6, "   5 │ 460.500 │ NFM│County       │Fire"));
  session.sendKeys(kEnter);
  ASSERT_TRUE(Shows(session, "UTILITY MENU"));
}

}  // namespace
}  // namespace kelvaro::e2e::flows
