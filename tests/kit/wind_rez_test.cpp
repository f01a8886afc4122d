/*
 * Drives the text window kit through its public calls and checks the fault numbers, the cells in
 * video memory and the shared record behind State(). KitTest leaves the kit initialised for each
 * test; after a ResetKit a test must call INITWIND again, or window calls fault with 1. Calls
 * expected to fault run in a lambda through FaultOf, where -1 means no fault because 0 is a real
 * fault number. Prompts read keys queued beforehand on the platform, and a script that runs dry
 * throws ScriptEnded, so a box can be examined while its question is still up.
 */
#include <string>

#include "kit/screen.h"
#include "support/kit_fixture.h"

namespace kelvaro {
namespace {

using testing::KitTest;
using namespace kit;

class WindowManagerTest : public KitTest {};

TEST_F(WindowManagerTest, BorderCodesAcceptedAndRefused) {
  struct Case {
    int code;
    int fault;
  };
  // The pairs 12/13, 42/43 and 142/143 sit on either side of a limit: the first of each is
  // accepted, the second refused with 5.
  const Case cases[] = {{0, -1}, {12, -1}, {42, -1}, {100, -1}, {142, -1}, {3, 5},    {13, 5},
                        {43, 5}, {50, 5},  {143, 5}, {200, 5},  {-1, 5},   {111, -1}, {2, -1}};
  for (const Case& c : cases) {
    // Window 5 is opened in each pass and not closed, so a kit carried over would be judging the
    // reuse of the number as well as the border code.
    ResetKit(platform);
    INITWIND(1, 0, 0, 1, 1, 1, 1);
    EXPECT_EQ(FaultOf([&] { MAKEWIND(5, "", 5, 5, 20, 8, 31, c.code); }), c.fault)
        << "border code " << c.code;
  }
}

TEST_F(WindowManagerTest, TitleBarNeedsFiveRowsAndTextStartsOnTheFourthLine) {
  // Four rows with border code 112 are refused with 5, the same number a bad border code gives.
  EXPECT_EQ(FaultOf([] { MAKEWIND(4, "@T", 5, 5, 20, 4, 113, 112); }), 5);
  ResetKit(platform);
  INITWIND(1, 0, 0, 1, 1, 1, 1);
  MAKEWIND(4, "@MAIN MENU", 10, 21, 41, 9, 113, 112);
  PRINTW("X", 1, 1);
  EXPECT_EQ(At(13, 22).character, 'X');     // frame line 4 is screen row 13
  EXPECT_EQ(Text(11, 37, 9), "MAIN MENU");  // centred on the bar
  EXPECT_EQ(At(12, 21).character, 204);     // double frame, double divider
  EXPECT_EQ(At(12, 22).character, 205);
  EXPECT_EQ(At(12, 61).character, 185);
}

TEST_F(WindowManagerTest, CentredPositions) {
  struct Case {
    int row, column, width, rows, top, left;
  };
  // A row or column of 100 asks for centring. Ten rows leave 15 of 25 free, 7 above and 8 below,
  // so the top is 8; 41 columns leave 39 of 80 free, 19 to the left and 20 to the right, so the
  // left edge is 20. The odd cell goes below or to the right.
  const Case cases[] = {{100, 5, 10, 25, 1, 5}, {100, 5, 10, 10, 8, 5}, {3, 100, 41, 5, 3, 20}};
  int window = 1;
  for (const Case& c : cases) {
    MAKEWIND(window, "", c.row, c.column, c.width, c.rows, 7, 1);
    EXPECT_EQ(State().table[window].top, c.top);
    EXPECT_EQ(State().table[window].left, c.left);
    CLOSWIND(window, 1);
    ++window;
  }
}

TEST_F(WindowManagerTest, ShadowThatLeavesTheScreenFaultsThree) {
  // The shadow is two columns wide, so it would need columns 80 and 81 of an 80-column screen.
  EXPECT_EQ(FaultOf([] { MAKEWIND(3, "", 5, 60, 20, 5, 7, 11); }), 3);  // frame ends in column 79
  EXPECT_EQ(lastFault, "ERROR 3 - WINDOW # 3: SHADOW WON'T FIT");
}

TEST_F(WindowManagerTest, WindowThatLeavesTheScreenFaultsFour) {
  // Seven rows from row 20 end in row 26, one below the screen. Row 0 and a width of 2, which
  // leaves nothing inside the frame, give the same fault further down.
  EXPECT_EQ(FaultOf([] { MAKEWIND(3, "", 20, 1, 20, 7, 7, 1); }), 4);
  ResetKit(platform);
  INITWIND(1, 0, 0, 1, 1, 1, 1);
  EXPECT_EQ(FaultOf([] { MAKEWIND(3, "", 0, 1, 20, 5, 7, 1); }), 4);
  ResetKit(platform);
  INITWIND(1, 0, 0, 1, 1, 1, 1);
  EXPECT_EQ(FaultOf([] { MAKEWIND(3, "", 1, 1, 2, 5, 7, 1); }), 4);
}

TEST_F(WindowManagerTest, PrintRangeRules) {
  MAKEWIND(6, "", 5, 5, 12, 6, 14, 1);  // interior 10 columns, rows 1..5 writable
  PRINTW("bottom", 5, 1);
  EXPECT_EQ(Text(10, 6, 6), "bottom");
  EXPECT_EQ(FaultOf([] { PRINTW("0123456789", 1, 1); }), -1);
  // Ten characters fit exactly from column 1; from column 2 the last would land in column 11, on
  // the frame.
  EXPECT_EQ(FaultOf([] { PRINTW("0123456789", 1, 2); }), 11);
  EXPECT_EQ(lastFault, "ERROR 11 - PRINTW OR LINEW: BAD STRING LENGTH OR LOCATION ");
  ResetKit(platform);
  INITWIND(1, 0, 0, 1, 1, 1, 1);
  MAKEWIND(6, "", 5, 5, 12, 6, 14, 1);
  EXPECT_EQ(FaultOf([] { PRINTW("x", 0, 1); }), 11);
}

TEST_F(WindowManagerTest, TitlesAreCutAndAnAtSignAloneShowsNothing) {
  // Width 8 leaves six columns between the corners, so the title stops at F and the corner stays
  // whole.
  MAKEWIND(7, "ABCDEFGHIJKL", 3, 3, 8, 4, 7, 1);
  EXPECT_EQ(Text(3, 4, 7), "ABCDEF\xBF");
  MAKEWIND(8, "@", 10, 3, 8, 4, 7, 1);
  EXPECT_EQ(Text(10, 3, 8), "\xDA\xC4\xC4\xC4\xC4\xC4\xC4\xBF");
}

TEST_F(WindowManagerTest, WindowZeroReopensAndCannotBeClosed) {
  MAKEWIND(0, "", 3, 3, 10, 5, 7, 1);
  EXPECT_EQ(FaultOf([] { MAKEWIND(0, "", 3, 3, 10, 5, 7, 1); }), -1);
  EXPECT_EQ(FaultOf([] { CLOSWIND(0, 1); }), 2);
}

TEST_F(WindowManagerTest, AWindowMustBeReleasedBeforeItOpensAgain) {
  MAKEWIND(9, "", 3, 3, 10, 5, 7, 1);
  // A second argument of 0 puts the screen back but keeps the number taken, hence fault 8 on
  // reopening; 1 releases it.
  CLOSWIND(9, 0);
  EXPECT_EQ(FaultOf([] { MAKEWIND(9, "", 3, 3, 10, 5, 7, 1); }), 8);
  ResetKit(platform);
  INITWIND(1, 0, 0, 1, 1, 1, 1);
  MAKEWIND(9, "", 3, 3, 10, 5, 7, 1);
  CLOSWIND(9, 1);
  EXPECT_EQ(FaultOf([] { MAKEWIND(9, "", 3, 3, 10, 5, 7, 1); }), -1);
}

TEST_F(WindowManagerTest, ClosingRestoresTheScreenBeneath) {
  TEXTAT(std::string(80, 'x'), 5, 1, 30);
  const VideoMemory before = platform.video();
  MAKEWIND(4, "@MAIN MENU", 3, 21, 41, 9, 113, 112);
  EXPECT_EQ(State().saveAreas[4].size(), 430u);  // 43 x 10 with the shadow
  EXPECT_EQ(At(12, 23).attribute, 0);            // black shadow under the frame
  EXPECT_EQ(At(5, 62).attribute, 0);             // and to its right
  // Closing with 0 keeps the saved cells, which is why a second close can undo the text written in
  // between. Once closed with 1, the window has nothing left to put back.
  CLOSWIND(4, 0);
  EXPECT_EQ(platform.video().cells, before.cells);
  TEXTAT("changed", 5, 30, 7);
  CLOSWIND(4, 0);  // the same cells once more
  EXPECT_EQ(platform.video().cells, before.cells);
  CLOSWIND(4, 1);
  TEXTAT("changed", 5, 30, 7);
  const VideoMemory after = platform.video();
  CLOSWIND(4, 1);  // a free window restores nothing
  EXPECT_EQ(platform.video().cells, after.cells);
}

TEST_F(WindowManagerTest, ActivatingReturnsToAWindowsColourAndFrame) {
  MAKEWIND(5, "", 9, 12, 60, 12, 14, 1);
  COLRWIND(12);
  MAKEWIND(6, "", 3, 3, 10, 5, 7, 1);
  ACTVWIND(5);
  PRINTW("A", 1, 1);
  EXPECT_EQ(At(10, 13).character, 'A');
  EXPECT_EQ(At(10, 13).attribute, 12);
  EXPECT_EQ(FaultOf([] { ACTVWIND(11); }), 6);
}

TEST_F(WindowManagerTest, WritingWithoutAnActiveWindowFaults) {
  MAKEWIND(5, "", 9, 12, 60, 12, 14, 1);
  CLOSWIND(5, 1);
  EXPECT_EQ(FaultOf([] { PRINTW("x", 1, 1); }), 0);
  EXPECT_EQ(lastFault, "ERROR 0 - NO ACTIVE WINDOW ");
}

TEST_F(WindowManagerTest, OperationsBeforeInitialisationFaultOne) {
  ResetKit(platform);
  EXPECT_EQ(FaultOf([] { MAKEWIND(2, "", 3, 3, 10, 5, 7, 1); }), 1);
  EXPECT_EQ(lastFault, "ERROR 1 - WINDOW # 2: WINDOW MEMORY NOT SET");
}

TEST_F(WindowManagerTest, WindowNumbersOutOfRange) {
  EXPECT_EQ(FaultOf([] { MAKEWIND(21, "", 3, 3, 10, 5, 7, 1); }), 2);
  EXPECT_EQ(FaultOf([] { CLOSWIND(23, 1); }), 2);
  EXPECT_EQ(FaultOf([] { CLOSWIND(-4, 1); }), 2);
}

TEST_F(WindowManagerTest, DividersJoinTheFrame) {
  MAKEWIND(5, "", 5, 5, 10, 6, 7, 2);
  int type = 7;
  // The type is passed by reference and corrected in place: 7 comes back as 1.
  LINEW(2, type);
  EXPECT_EQ(type, 1);
  EXPECT_EQ(Text(7, 5, 10), "\xC7\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xB6");
  EXPECT_EQ(FaultOf([&] { LINEW(5, type); }), 11);
}

class GetAnswerTest : public KitTest {};

TEST_F(GetAnswerTest, AnswersFromTheValidKeys) {
  struct Case {
    const char* typed;
    const char* valid;
    std::string answer;
  };
  // Keys outside the valid set are skipped, so "qn" answers N, and the answer is upper case even
  // when the set is given in lower case. Escape is accepted without being listed. With an empty
  // set the first key ends the wait, and q gives an empty answer.
  const Case cases[] = {{"y", "YN", "Y"},       {"Y", "YN", "Y"}, {"qn", "yn", "N"},
                        {"\x1b", "YN", "\x1b"}, {"q", "", ""},    {"\x1b", "", "\x1b"}};
  for (const Case& c : cases) {
    platform.type(c.typed);
    EXPECT_EQ(GETANS("Question?", c.valid, 10, 10, 14, 0), c.answer) << c.typed;
    EXPECT_EQ(platform.keysLeft(), 0u);
  }
}

TEST_F(GetAnswerTest, ExtendedKeysAreNeverAnAnswer) {
  platform.press(key::kF1).type("n");
  EXPECT_EQ(GETANS("Q", "YN", 10, 10, 14, 0), "N");
}

TEST_F(GetAnswerTest, BoxRestoresTheScreenAndTheActiveWindow) {
  MAKEWIND(6, "", 8, 2, 78, 14, 14, 0);
  COLRWIND(12);
  const VideoMemory before = platform.video();
  platform.type("n");
  int row = 19;
  int column = 11;
  std::string answer;
  GETANS("Add another? (Y or N)", "YN", answer, row, column, 140, 1);
  EXPECT_EQ(platform.video().cells, before.cells);
  EXPECT_EQ(State().active.window, 6);
  EXPECT_EQ(State().active.textAttribute, 12);
  // The context selects the routine name that fault messages carry, so one left over from the
  // prompt would mislabel later faults.
  EXPECT_EQ(State().context, kContextNormal);
}

TEST_F(GetAnswerTest, BlinkingBoxHasASteadyPrompt) {
  MAKEWIND(6, "", 8, 2, 78, 14, 14, 0);
  // Read the screen while the question is shown: the script ends during the wait.
  EXPECT_THROW(GETANS("Sure?", "YN", 19, 11, 140, 1), ScriptEnded);
  EXPECT_EQ(At(19, 11).character, 218);
  EXPECT_EQ(At(19, 11).attribute, 140);
  EXPECT_EQ(Text(20, 13, 5), "Sure?");
  // 140 is 128 + 12: the frame keeps the blink bit, the prompt text drops it.
  EXPECT_EQ(At(20, 13).attribute, 12);
}

TEST_F(GetAnswerTest, BorderlessPromptStandsAloneOnItsLine) {
  EXPECT_THROW(GETANS("Press RETURN to continue", "", 21, 11, 14, 0), ScriptEnded);
  EXPECT_EQ(Text(21, 11, 24), "Press RETURN to continue");
  EXPECT_EQ(At(21, 11).attribute, 14);
}

class FaultReportTest : public KitTest {};

TEST_F(FaultReportTest, MessageLinesAndPlacement) {
  struct Case {
    int group, subCode, window;
    std::string text;
  };
  // Two of the texts end in a blank, which is part of the expected message.
  const Case cases[] = {
      {kGroupScroll, 4, 0, "ERROR 24 - SCRLWIND: STRING WON'T FIT"},
      {kGroupWindow, 5, 3, "ERROR 5 - WINDOW # 3: BAD BORDER DESIGNATION"},
      {kGroupPrintRange, 0, 0, "ERROR 11 - PRINTW OR LINEW: BAD STRING LENGTH OR LOCATION "},
      {kGroupNoActiveWindow, 0, 0, "ERROR 0 - NO ACTIVE WINDOW "},
      {kGroupSetInput, 6, 0, "ERROR 66 - SETINPT: MIN. FIELDS = 2"},
  };
  for (const Case& c : cases) EXPECT_EQ(FaultText(c.group, c.subCode, c.window), c.text);
}

TEST_F(FaultReportTest, PromptContextNamesGetAnswer) {
  State().context = kContextGetAnswer;
  EXPECT_EQ(FaultText(kGroupWindow, 4, 12), "ERROR 4 - GETANS: 12: WINDOW WON'T FIT");
  State().context = kContextInputScreen;
  EXPECT_EQ(FaultText(kGroupWindow, 4, 12), "ERROR 4 - INPTWIND: 12: WINDOW WON'T FIT");
}

TEST_F(FaultReportTest, BoxIsCentredWithHalvesToEven) {
  // "ERROR 24 - SCRLWIND: STRING WON'T FIT" has L = 36: (75 - 36) / 2 = 19.5 gives 20.
  platform.type("x");
  EXPECT_EQ(FaultOf([] { KitFail(kGroupScroll, 4); }), 24);
  EXPECT_EQ(At(13, 20).character, 179);
  EXPECT_EQ(Text(13, 22, 8), "ERROR 24");
  EXPECT_EQ(At(12, 20).character, 196);
  EXPECT_EQ(At(12, 60).character, 196);  // L + 5 = 41 cells
  EXPECT_EQ(At(12, 61).character, ' ');
  EXPECT_EQ(At(13, 22).attribute, 240);
  EXPECT_EQ(platform.beeps, 1);
}

}  // namespace
}  // namespace kelvaro
