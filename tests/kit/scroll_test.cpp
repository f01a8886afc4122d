/*
 * Runs SCRLWIND, the kit's scrolling list, against a scripted platform and checks the returned
 * choice, the screen cells and the beeps. A test sets the options if it needs others than the
 * fixture's, opens a window, queues its keys and then calls Run, which returns when a key ends the
 * list. Keys therefore have to be queued before Run. Opening a window also copies its frame, and
 * the cell helpers measure from that copy. Tables of cases feed the parameterised suites, where
 * each case carries a name or item number for the test report.
 */
#include "kit/scroll.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "kit/state.h"
#include "kit/wind_rez.h"
#include "kit/winderr.h"
#include "platform/scripted.h"

namespace kelvaro {
namespace {

using kit::Video;

// Index 0 is never shown, because items count from 1. The "@" makes the character before it the
// hot key and is not displayed, so "(1@)" appears as "(1)" and answers to the digit 1.
const std::vector<std::string> kMainMenu = {
    "",
    "(1@) - CREATE A NEW BANK LISTING",
    "(2@) - MODIFY AN EXISTING BANK LISTING",
    "(3@) - PRINT A BANK LISTING",
    "(4@) - INTRODUCTION",
    "(5@) - EXIT",
};

// The leading zero keeps names the same length up to 99, so items differ only in their digits.
std::string ItemName(int number) {
  return (number < 10 ? "ITEM 0" : "ITEM ") + std::to_string(number);
}

// "ITEM 01" .. "ITEM nn": no "@", so every hot key is "I".
std::vector<std::string> NumberedItems(int count) {
  std::vector<std::string> items = {""};
  for (int i = 1; i <= count; ++i) items.push_back(ItemName(i));
  return items;
}

// Sound mode 2 makes every refused key ring, so the beeps can be counted.
constexpr int kSilent = 0;
constexpr int kBeeping = 2;

class ScrollTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kit::ResetKit(platform);
    kit::INITWIND(1, kSilent, 0, 1, 1, 1, 1);
  }

  // Changes three of the INITWIND arguments and repeats the fixture's values for the rest. The
  // tests call it before they open their window.
  void Settings(int soundMode, int hotKeyContrast, int positionMarker) {
    kit::INITWIND(1, soundMode, 0, hotKeyContrast, 1, positionMarker, 1);
  }

  void Open(int width, int rows, int attribute, int borderCode) {
    // Seven rows leave five lines for items, since the top and bottom borders take one each. The
    // border code decides the character in the right border, which MarkerRows needs to know: code
    // 1 gives 179 there.
    kit::MAKEWIND(5, "", 3, 10, width, rows, attribute, borderCode);
    frame = kit::State().active;
  }

  // Window 4 as the main menu opens it: title bar, five interior lines, blue on light grey.
  void OpenMainMenu() {
    kit::MAKEWIND(4, "@MAIN MENU", 10, 21, 41, 9, 113, 112);
    frame = kit::State().active;
  }

  // type and choice are taken by value, so SCRLWIND changes the copies and the result comes back
  // as the return value. The count leaves out index 0, so the vector must hold that unused
  // element.
  int Run(const std::vector<std::string>& items, std::string type, int choice, int hot) {
    kit::SCRLWIND(kit::TextItems(items), static_cast<int>(items.size()) - 1, type, choice, hot);
    return choice;
  }

  // A cell of the active window, relative to its frame as the kit counts it.
  const Cell& At(int line, int column) const {
    // Offset 0 is the left border, the interior starts at 1, and the right border is at
    // frame.width - 1.
    return Video().at(frame.top + line, frame.left + column);
  }
  // The interior of one line, as UTF-8.
  std::string Line(int line) const {
    return platform.text(frame.top + line, frame.left + 1, frame.width - 2);
  }
  // text (UTF-8) padded with blanks to the interior width.
  std::string Padded(const std::string& text) const {
    int characters = 0;
    // Bytes of the form 10xxxxxx continue a UTF-8 character and are not counted, so "»", which is
    // two bytes long, counts as one column. The text must not be wider than the interior, because
    // the difference below is converted to an unsigned size.
    for (unsigned char c : text) characters += (c & 0xC0) != 0x80;
    return text + std::string(static_cast<std::size_t>(frame.width - 2 - characters), ' ');
  }
  // The item text on a line, behind the mark column, blanks trimmed.
  std::string ItemOn(int line) const {
    std::string text = platform.text(frame.top + line, frame.left + 2, frame.width - 3);
    // On a blank line find_last_not_of returns npos, and npos + 1 wraps to 0, which gives an empty
    // string.
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }
  // Looks at column 1, the mark column, where no hot key colour can get in the way. The caller
  // passes the bar colour that belongs to its window, such as 23 for the main menu; 0 means that
  // no line has a bar.
  int BarLine(int bar) const {
    for (int line = 1; line <= frame.rows - 2; ++line) {
      if (At(line, 1).attribute == bar) return line;
    }
    return 0;
  }
  // The interior rows whose right border shows a marker character instead of the border.
  std::vector<int> MarkerRows(unsigned char border) const {
    // An empty result means that no marker is drawn. The caller must pass the border character of
    // its own window, or every row would be reported.
    std::vector<int> rows;
    for (int line = 1; line <= frame.rows - 2; ++line) {
      if (At(line, frame.width - 1).character != border) rows.push_back(line);
    }
    return rows;
  }

  ScriptedPlatform platform;
  // A copy taken when the window was opened; it does not follow later changes of the active
  // window.
  kit::ActiveFrame frame;
};

TEST_F(ScrollTest, MainMenuColoursMarkAndMarker) {
  OpenMainMenu();
  platform.press(key::kEscape);
  EXPECT_EQ(Run(kMainMenu, "S", 1, 116), 0);

  EXPECT_EQ(Line(1), Padded("»(1) - CREATE A NEW BANK LISTING")) << platform.screenDump();
  EXPECT_EQ(Line(5), Padded(" (5) - EXIT")) << platform.screenDump();
  for (int line = 1; line <= 5; ++line) {
    const bool bar = line == 1;
    SCOPED_TRACE("line " + std::to_string(line));
    for (int column = 1; column <= 39; ++column) {
      // Column 1 is the mark and column 2 the bracket, so column 3 holds the digit that is the hot
      // key. The bar exchanges text and background colour: 113 is 0x71 and becomes 0x17, or 23.
      // The hot key on the bar keeps its own text colour 4 on the bar's background 1, which makes
      // 0x14, or 20.
      const int expected = column == 3 ? (bar ? 20 : 116) : (bar ? 23 : 113);
      ASSERT_EQ(At(line, column).attribute, expected) << "column " << column << "\n"
                                                      << platform.screenDump();
    }
  }
  // The marker stands in the right border of the first line, the border elsewhere.
  EXPECT_EQ(At(1, 40).character, 25);
  EXPECT_EQ(At(1, 40).attribute, 113);
  // 186 is the border character of this window, so these rows carry no marker.
  for (int line = 2; line <= 5; ++line) EXPECT_EQ(At(line, 40).character, 186);
}

struct MenuKeysCase {
  const char* name;
  std::vector<KeyCode> keys;
  int choice;  // on entry
  int expected;
  int beeps;
};
// GoogleTest calls this to print a parameter; without it a failure would show the raw bytes of the
// struct.
void PrintTo(const MenuKeysCase& test, std::ostream* out) {
  *out << test.name;
}

class ScrollMainMenuKeys : public ScrollTest, public ::testing::WithParamInterface<MenuKeysCase> {};

TEST_P(ScrollMainMenuKeys, ChoosesTheExpectedItem) {
  const MenuKeysCase& test = GetParam();
  Settings(kBeeping, 1, 1);
  OpenMainMenu();
  for (KeyCode code : test.keys) platform.press(code);
  EXPECT_EQ(Run(kMainMenu, "S", test.choice, 116), test.expected) << platform.screenDump();
  EXPECT_EQ(platform.beeps, test.beeps);
  // An empty queue shows that the list took the whole script and did not return at an earlier key.
  EXPECT_EQ(platform.keysLeft(), 0u);
}

// Five items fit the five lines, and in such a list Up and Down wrap at the ends, while Home, End
// and the page keys are refused there. Hot keys search from the item after the current one and do
// not wrap: after '3' the key '1' finds nothing, rings once and leaves the choice at 3. A starting
// choice outside 1 to 5 becomes 1, so -4 followed by Down gives 2.
INSTANTIATE_TEST_SUITE_P(
    Scroll, ScrollMainMenuKeys,
    ::testing::Values(
        MenuKeysCase{"Enter", {key::kEnter}, 1, 1, 0},
        MenuKeysCase{"DownEnter", {key::kDown, key::kEnter}, 1, 2, 0},
        MenuKeysCase{"UpOnFirstWraps", {key::kUp, key::kEnter}, 1, 5, 0},
        MenuKeysCase{"DownOnLastWraps", {key::kDown, key::kEnter}, 5, 1, 0},
        MenuKeysCase{"HotKeyForward", {'3', key::kEnter}, 1, 3, 0},
        MenuKeysCase{"HotKeyBackwardRefused", {'3', '1', key::kEnter}, 1, 3, 1},
        MenuKeysCase{"HotKeyOnCurrentRefused", {'3', key::kEnter}, 3, 3, 1},
        MenuKeysCase{"HotKeyToLast", {'5', key::kEnter}, 3, 5, 0},
        MenuKeysCase{"EndHome", {key::kEnd, key::kHome, key::kEnter}, 2, 1, 0},
        MenuKeysCase{"HomeOnFirstRefused", {key::kHome, key::kEnter}, 1, 1, 1},
        MenuKeysCase{"EndOnLastRefused", {key::kEnd, key::kEnter}, 5, 5, 1},
        MenuKeysCase{"PageDownInAFittingList", {key::kPageDown, key::kEnter}, 1, 5, 0},
        MenuKeysCase{"PageUpInAFittingList", {key::kPageUp, key::kEnter}, 4, 1, 0},
        MenuKeysCase{"PageDownOnLastRefused", {key::kPageDown, key::kEnter}, 5, 5, 1},
        MenuKeysCase{"LeftRightRefused", {key::kLeft, key::kRight, key::kEnter}, 2, 2, 2},
        MenuKeysCase{"UnknownKeysRefused", {'x', key::kF1, key::kEnter}, 1, 1, 2},
        MenuKeysCase{"Escape", {key::kDown, key::kEscape}, 1, 0, 0},
        MenuKeysCase{"TabChooses", {key::kDown, key::kTab}, 1, 2, 0},
        MenuKeysCase{"ChoiceZeroStartsOnFirst", {key::kEnter}, 0, 1, 0},
        MenuKeysCase{"ChoiceAboveCountStartsOnFirst", {key::kEnter}, 6, 1, 0},
        MenuKeysCase{"NegativeChoiceStartsOnFirst", {key::kDown, key::kEnter}, -4, 2, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScrollTest, UpOnFirstWrapsAndMovesMarkAndMarker) {
  OpenMainMenu();
  // Escape ends the run but leaves the screen as the wrap drew it, which is what the checks look
  // at.
  platform.press(key::kUp).press(key::kEscape);
  Run(kMainMenu, "S", 1, 116);
  EXPECT_EQ(BarLine(23), 5) << platform.screenDump();
  EXPECT_EQ(Line(1), Padded(" (1) - CREATE A NEW BANK LISTING"));
  EXPECT_EQ(Line(5), Padded("»(5) - EXIT"));
  EXPECT_EQ(At(1, 40).character, 186);
  // The last item has marker 24, where the first has 25 and those between have 18.
  EXPECT_EQ(At(5, 40).character, 24);
}

TEST_F(ScrollTest, SingleChoiceEnterRemovesTheBarAndKeepsTheMark) {
  OpenMainMenu();
  platform.press(key::kDown).press(key::kEnter);
  EXPECT_EQ(Run(kMainMenu, "S", 1, 116), 2);
  EXPECT_EQ(BarLine(23), 0) << platform.screenDump();
  EXPECT_EQ(Line(2), Padded("»(2) - MODIFY AN EXISTING BANK LISTING"));
  // Only the bar colours go: the line returns to its normal colours, with 116 on the hot key.
  EXPECT_EQ(At(2, 3).attribute, 116);
  EXPECT_EQ(Line(1).substr(0, 1), " ");
}

TEST_F(ScrollTest, EscapeLeavesTheBarDrawn) {
  OpenMainMenu();
  platform.press(key::kDown, 2).press(key::kEscape);
  EXPECT_EQ(Run(kMainMenu, "S", 1, 116), 0);
  // The returned 0 says nothing about the position; the bar still shows where the user stopped.
  EXPECT_EQ(BarLine(23), 3) << platform.screenDump();
}

TEST_F(ScrollTest, TypeContainingSMarksOnlyTheStartingItem) {
  OpenMainMenu();
  platform.press(key::kDown).press(key::kEnter);
  EXPECT_EQ(Run(kMainMenu, "XS", 2, 116), 3);
  // The mark takes two bytes in UTF-8, hence the length 2 here against 1 for the blank on the next
  // line. It stays on item 2, where the list started, although item 3 was chosen.
  EXPECT_EQ(Line(2).substr(0, 2), "»") << platform.screenDump();
  EXPECT_EQ(Line(3).substr(0, 1), " ");
  EXPECT_EQ(BarLine(23), 3);  // only exactly "S" removes the bar on Enter
}

TEST_F(ScrollTest, PlainListHasNoMark) {
  OpenMainMenu();
  platform.press(key::kDown).press(key::kEnter);
  EXPECT_EQ(Run(kMainMenu, "", 1, 116), 2);
  for (int line = 1; line <= 5; ++line) EXPECT_EQ(Line(line).substr(0, 1), " ");
  // Without type "S", Enter leaves the bar on the chosen item.
  EXPECT_EQ(BarLine(23), 2);
}

TEST_F(ScrollTest, TypeIsUpperCasedInPlace) {
  OpenMainMenu();
  platform.press(key::kEscape);
  // A variable of the test's own is needed, because Run would upper-case its copy.
  std::string type = "a";
  int choice = 1;
  kit::SCRLWIND(kit::TextItems(kMainMenu), 5, type, choice, 116);
  EXPECT_EQ(type, "A");
}

struct AtOnceCase {
  const char* name;
  std::string keys;
  int choice;
  int expected;
  // Counts what is still queued at the return: 1 means the hot key ended the list before the
  // closing Escape was read, 0 that Escape ended it.
  std::size_t keysLeft;
};
void PrintTo(const AtOnceCase& test, std::ostream* out) {
  *out << test.name;
}

class ScrollAtOnce : public ScrollTest, public ::testing::WithParamInterface<AtOnceCase> {};

// In type "A" a hot key returns its item without Enter; hot keys still only look forward,
// though from the current item on.
TEST_P(ScrollAtOnce, HotKeyPicksAtOnce) {
  const AtOnceCase& test = GetParam();
  OpenMainMenu();
  platform.type(test.keys);
  // Gives the list a way out when no hot key matches. In "15" from item 3 the '1' is refused, the
  // '5' returns 5 at once, and this Escape stays in the queue.
  platform.press(key::kEscape);
  EXPECT_EQ(Run(kMainMenu, "a", test.choice, 116), test.expected) << platform.screenDump();
  EXPECT_EQ(platform.keysLeft(), test.keysLeft);
}

INSTANTIATE_TEST_SUITE_P(Scroll, ScrollAtOnce,
                         ::testing::Values(AtOnceCase{"Forward", "5", 3, 5, 1},
                                           AtOnceCase{"BackwardRefused", "15", 3, 5, 1},
                                           AtOnceCase{"OnCurrentItem", "3", 3, 3, 1},
                                           AtOnceCase{"NoMatchThenEscape", "9", 1, 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScrollTest, AtOnceLeavesTheBarOnTheChosenItem) {
  OpenMainMenu();
  platform.type("4");
  EXPECT_EQ(Run(kMainMenu, "A", 1, 116), 4);
  EXPECT_EQ(BarLine(23), 4) << platform.screenDump();
}

TEST_F(ScrollTest, HotKeysFindTheNextItemWithTheSameLetter) {
  Open(30, 7, 31, 1);
  platform.type("bb").press(key::kEnter);
  // The first 'b' goes from BANK past ALPHA to BETA and the second to BRAVO. Lower-case keys match
  // upper-case items, and each search starts behind the current item.
  EXPECT_EQ(Run({"", "BANK", "ALPHA", "BETA", "BRAVO"}, "", 1, 0), 4) << platform.screenDump();
}

struct LongListCase {
  const char* name;
  std::vector<KeyCode> keys;
  int choice;
  int expected;
  int firstShown;  // item on line 1
  int barLine;
  int beeps;
};
void PrintTo(const LongListCase& test, std::ostream* out) {
  *out << test.name;
}

class ScrollLongList : public ScrollTest, public ::testing::WithParamInterface<LongListCase> {};

// Twelve items in a window of five lines.
TEST_P(ScrollLongList, PagesAndRefusesAtTheEnds) {
  const LongListCase& test = GetParam();
  Settings(kBeeping, 1, 1);
  Open(30, 7, 31, 1);
  for (KeyCode code : test.keys) platform.press(code);
  EXPECT_EQ(Run(NumberedItems(12), "", test.choice, 0), test.expected) << platform.screenDump();
  for (int line = 1; line <= 5; ++line) {
    EXPECT_EQ(ItemOn(line), ItemName(test.firstShown + line - 1)) << platform.screenDump();
  }
  // The window colour 31 is 0x1F. Exchanging its halves gives 0xF1, and without the blink bit 128
  // that leaves 0x71, or 113, the colour of the bar.
  EXPECT_EQ(BarLine(113), test.barLine) << platform.screenDump();
  EXPECT_EQ(platform.beeps, test.beeps);
}

// A list longer than the window does not wrap; Up and Down are refused at its ends. A start beyond
// the first page puts the choice on the last line, so item 9 shows items 5 to 9. Page Down moves
// on five items and sets the bar on the last line: from page 1 to 5 it shows 6 to 10 with 10
// chosen, and then stops at 8 to 12. Page Up sets the bar on the first line: from page 8 to 12 it
// shows 3 to 7 with 3 chosen.
INSTANTIATE_TEST_SUITE_P(
    Scroll, ScrollLongList,
    ::testing::Values(
        LongListCase{"StartsOnFirstPage", {key::kEnter}, 3, 3, 1, 3, 0},
        LongListCase{"StartsOnPageEndingWithChoice", {key::kEnter}, 9, 9, 5, 5, 0},
        LongListCase{"PageDownFromLineOne", {key::kPageDown, key::kEnter}, 1, 10, 6, 5, 0},
        LongListCase{
            "PageDownFromLineTwo", {key::kDown, key::kPageDown, key::kEnter}, 1, 10, 6, 5, 0},
        LongListCase{
            "PageDownStopsAtTheEnd", {key::kPageDown, key::kPageDown, key::kEnter}, 1, 12, 8, 5, 0},
        LongListCase{"PageUpToPreviousPage", {key::kUp, key::kPageUp, key::kEnter}, 12, 3, 3, 1, 0},
        LongListCase{"PageUpStopsAtTheStart", {key::kPageUp, key::kEnter}, 4, 1, 1, 1, 0},
        LongListCase{"DownScrollsByOne", {key::kDown, key::kEnter}, 5, 6, 2, 5, 0},
        LongListCase{"UpScrollsByOne", {key::kUp, key::kEnter}, 8, 7, 4, 4, 0},
        LongListCase{"UpAtTopOfPageScrolls",
                     {key::kUp, key::kUp, key::kUp, key::kUp, key::kUp, key::kEnter},
                     9,
                     4,
                     4,
                     1,
                     0},
        LongListCase{"DownOnLastRefused", {key::kDown, key::kEnter}, 12, 12, 8, 5, 1},
        LongListCase{"UpOnFirstRefused", {key::kUp, key::kEnter}, 1, 1, 1, 1, 1},
        LongListCase{"End", {key::kEnd, key::kEnter}, 1, 12, 8, 5, 0},
        LongListCase{"Home", {key::kHome, key::kEnter}, 12, 1, 1, 1, 0},
        LongListCase{"HotKeyPastThePage", {'I', 'I', 'I', 'I', 'I', key::kEnter}, 1, 6, 2, 5, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScrollTest, PageDownShowsTheNextPage) {
  Open(30, 7, 31, 1);
  platform.press(key::kPageDown).press(key::kEscape);
  Run(NumberedItems(12), "", 1, 0);
  for (int line = 1; line <= 5; ++line) {
    EXPECT_EQ(ItemOn(line), ItemName(line + 5)) << platform.screenDump();
  }
  EXPECT_EQ(BarLine(113), 5);
}

struct MarkerCase {
  int choice;
  int row;
  // Tells apart items that share a row: 1 and 2 both stand on row 1, but the first item of the
  // list has 25 and the second 18.
  unsigned char marker;
};
void PrintTo(const MarkerCase& test, std::ostream* out) {
  *out << "item " << test.choice;
}

class ScrollMarker : public ScrollTest, public ::testing::WithParamInterface<MarkerCase> {};

// Twelve items on five lines: the marker row is the item's share of the list, rounded.
TEST_P(ScrollMarker, StandsInTheRightBorder) {
  // The expected rows agree with 1 + (item - 1) * 4 / 11, rounded. Item 3 gives 1.73 and so row 2,
  // item 4 gives 2.09 and also row 2, and item 11 gives 4.64 and so row 5.
  const MarkerCase& test = GetParam();
  Open(30, 7, 31, 1);
  // Start on the last item, so the marker has moved away from it unless it stays.
  if (test.choice < 12) platform.press(key::kHome).press(key::kDown, test.choice - 1);
  platform.press(key::kEscape);
  Run(NumberedItems(12), "", 12, 0);
  // Comparing the whole list of rows also proves that the marker was erased from each row it
  // passed on the way.
  EXPECT_EQ(MarkerRows(179), std::vector<int>{test.row}) << platform.screenDump();
  EXPECT_EQ(At(test.row, 29).character, test.marker);
  EXPECT_EQ(At(test.row, 29).attribute, 31);
}

INSTANTIATE_TEST_SUITE_P(Scroll, ScrollMarker,
                         ::testing::Values(MarkerCase{1, 1, 25}, MarkerCase{2, 1, 18},
                                           MarkerCase{3, 2, 18}, MarkerCase{4, 2, 18},
                                           MarkerCase{6, 3, 18}, MarkerCase{9, 4, 18},
                                           MarkerCase{11, 5, 18}, MarkerCase{12, 5, 24}));

TEST_F(ScrollTest, NoMarkerWhenTheSettingIsOff) {
  // The last argument turns the marker off; three moves down must then leave the border as it was.
  Settings(kSilent, 1, 0);
  Open(30, 7, 31, 1);
  platform.press(key::kDown, 3).press(key::kEscape);
  Run(NumberedItems(12), "", 1, 0);
  EXPECT_TRUE(MarkerRows(179).empty()) << platform.screenDump();
}

TEST_F(ScrollTest, NoMarkerForASingleItem) {
  Open(30, 7, 31, 1);
  platform.press(key::kEscape);
  // Even in a single-choice list, one item leaves nothing to show a position in.
  Run({"", "ONLY"}, "S", 1, 0);
  EXPECT_TRUE(MarkerRows(179).empty()) << platform.screenDump();
}

TEST_F(ScrollTest, NoMarkerWithoutABorder) {
  Open(30, 7, 31, 0);
  platform.press(key::kDown, 3).press(key::kEscape);
  Run(NumberedItems(12), "", 1, 0);
  for (int line = 1; line <= 5; ++line) {
    const unsigned char c = At(line, 29).character;
    // Without a border the column may be blank or hold character 0; either way no marker was drawn
    // into it.
    EXPECT_TRUE(c == ' ' || c == 0) << "line " << line << "\n" << platform.screenDump();
  }
}

struct ColourCase {
  const char* name;
  int attribute;  // the window's
  int hot;
  int contrast;
  // line and bar are the text colours off and on the bar, lineHot and barHot those of the hot key
  // in the same two places.
  int line, bar, lineHot, barHot;
};
void PrintTo(const ColourCase& test, std::ostream* out) {
  *out << test.name;
}

class ScrollColours : public ScrollTest, public ::testing::WithParamInterface<ColourCase> {};

TEST_P(ScrollColours, LinesBarAndHotKeys) {
  const ColourCase& test = GetParam();
  Settings(kSilent, test.contrast, 1);
  Open(30, 7, test.attribute, 1);
  platform.press(key::kEscape);
  Run({"", "A@LPHA", "BE@TA"}, "", 1, test.hot);
  // "A@LPHA" has no marker (the "@" is its second character): its hot key is the "A".
  EXPECT_EQ(At(1, 1).attribute, test.bar) << platform.screenDump();
  EXPECT_EQ(At(1, 2).attribute, test.barHot);
  EXPECT_EQ(At(1, 3).attribute, test.bar);
  EXPECT_EQ(At(2, 1).attribute, test.line);
  EXPECT_EQ(At(2, 2).attribute, test.line);
  EXPECT_EQ(At(2, 3).attribute, test.lineHot);
  EXPECT_EQ(At(2, 4).attribute, test.line);
}

// Bit 128 is removed from both colours, so 241 acts as 113 and 244 as 116. Off the bar a hot key
// normally uses its whole attribute; on the bar it keeps just its text colour, so 14 on bar 23
// gives 0x1E. With contrast on, the bright colour 14 is replaced by the opposite of its
// surroundings, 23 on the line and 113 on the bar, while 17 is left as it is. A hot colour of 0
// gives no highlight.
INSTANTIATE_TEST_SUITE_P(
    Scroll, ScrollColours,
    ::testing::Values(ColourCase{"MainMenu", 113, 116, 1, 113, 23, 116, 20},
                      ColourCase{"NoHighlight", 113, 0, 1, 113, 23, 113, 23},
                      ColourCase{"BlinkRemoved", 113 + 128, 116, 1, 113, 23, 116, 20},
                      ColourCase{"HotBlinkRemoved", 31, 116 + 128, 1, 31, 113, 116, 116},
                      ColourCase{"BrightHotWithContrast", 113, 14, 1, 113, 23, 23, 113},
                      ColourCase{"BrightHotWithoutContrast", 113, 14, 0, 113, 23, 14, 0x1E},
                      ColourCase{"ChannelList", 31, 17, 1, 31, 113, 17, 113}),
    [](const auto& info) { return std::string(info.param.name); });

struct HotKeyTextCase {
  const char* name;
  std::string item;
  std::string shown;
  int hotColumn;  // relative to the frame
  char hotKey;
};
void PrintTo(const HotKeyTextCase& test, std::ostream* out) {
  *out << test.name;
}

class ScrollHotKeyText : public ScrollTest, public ::testing::WithParamInterface<HotKeyTextCase> {};

// The item stands on line 2, so the hot key is reached with its letter from line 1.
TEST_P(ScrollHotKeyText, MarkerHiddenAndKeyFound) {
  // Hot keys look forward from the current item, so the tested item has to come after "FIRST". Its
  // bar colours then show after Enter, because the type is empty and not "S".
  const HotKeyTextCase& test = GetParam();
  Open(30, 7, 113, 1);
  platform.type(std::string(1, test.hotKey)).press(key::kEnter);
  EXPECT_EQ(Run({"", "FIRST", test.item}, "", 1, 116), 2) << platform.screenDump();
  EXPECT_EQ(Line(2), Padded(" " + test.shown)) << platform.screenDump();
  // Checks the full interior, so a second highlighted character or a gap in the bar would fail as
  // well.
  for (int column = 1; column <= 28; ++column) {
    EXPECT_EQ(At(2, column).attribute, column == test.hotColumn ? 20 : 23) << column;
  }
}

// The first "@" from the third character on marks the character before it and is hidden; later
// ones are ordinary text, so "XY@Z@Q" shows as "XYZ@Q" with Y as its key. An "@" in second place
// is ordinary text too, and the hot key is then the first character. Columns count from the frame,
// so the first character of an item is in column 2.
INSTANTIATE_TEST_SUITE_P(
    Scroll, ScrollHotKeyText,
    ::testing::Values(HotKeyTextCase{"Marked", "(2@) - TWO", "(2) - TWO", 3, '2'},
                      HotKeyTextCase{"MarkedLate", "TW@O", "TWO", 3, 'w'},
                      HotKeyTextCase{"FirstMarkerCounts", "XY@Z@Q", "XYZ@Q", 3, 'y'},
                      HotKeyTextCase{"AtAsSecondCharacterShown", "Q@RS", "Q@RS", 2, 'q'},
                      HotKeyTextCase{"AtAsSecondCharacterAlone", "Q@", "Q@", 2, 'Q'},
                      HotKeyTextCase{"MarkerAtTheEnd", "AB@", "AB", 3, 'b'},
                      HotKeyTextCase{"NoMarker", "GAMMA", "GAMMA", 2, 'g'}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScrollTest, DividerInAFittingListIsALineAndSkipped) {
  Settings(kBeeping, 1, 1);
  Open(30, 7, 31, 1);
  platform.press(key::kDown).press(key::kEnter);
  EXPECT_EQ(Run({"", "ONE", "-", "THREE"}, "", 1, 0), 3) << platform.screenDump();
  // rowText starts at screen column 1 but a string at index 0, hence the - 1. The 30 characters
  // take in both borders.
  const std::string line = Video().rowText(frame.top + 2).substr(frame.left - 1, 30);
  // These are raw screen bytes, not UTF-8: a joint at each border and 28 line characters between
  // them, replacing the border characters of that row.
  EXPECT_EQ(line, "\xC3" + std::string(28, '\xC4') + "\xB4") << platform.screenDump();
  EXPECT_EQ(At(2, 0).attribute, 31);
  // Up from the item below skips back over it; "-" does not find it.
  platform.press(key::kUp).type("-").press(key::kEnter);
  EXPECT_EQ(Run({"", "ONE", "-", "THREE"}, "", 3, 0), 1) << platform.screenDump();
  // Covers both runs: the one beep is the refused "-", while moving over the divider is silent.
  EXPECT_EQ(platform.beeps, 1);
}

TEST_F(ScrollTest, DividerAtTheEndsOfAFittingListIsText) {
  Open(30, 7, 31, 1);
  platform.press(key::kEnter);
  // The first "-" can be chosen, so dividers at the ends are not skipped.
  EXPECT_EQ(Run({"", "-", "TWO", "-"}, "", 1, 0), 1);
  EXPECT_EQ(ItemOn(1), "-") << platform.screenDump();
  EXPECT_EQ(ItemOn(3), "-");
}

TEST_F(ScrollTest, DividerInALongListIsAnItem) {
  Open(30, 7, 31, 1);
  std::vector<std::string> items = NumberedItems(12);
  items[2] = "-";
  platform.press(key::kDown).press(key::kEnter);
  // Down from item 1 stops on the "-" and Enter returns 2. In a list that fits the window the same
  // item would be passed over.
  EXPECT_EQ(Run(items, "", 1, 0), 2);
  EXPECT_EQ(ItemOn(2), "-") << platform.screenDump();
  EXPECT_EQ(BarLine(113), 2);
}

struct SingleItemCase {
  const char* name;
  std::string type;
  std::vector<KeyCode> keys;
  int expected;
};
void PrintTo(const SingleItemCase& test, std::ostream* out) {
  *out << test.name;
}

class ScrollSingleItem : public ScrollTest, public ::testing::WithParamInterface<SingleItemCase> {};

// With one item refused keys stay silent and no mark is drawn.
TEST_P(ScrollSingleItem, Result) {
  const SingleItemCase& test = GetParam();
  Settings(kBeeping, 1, 1);
  Open(30, 7, 31, 1);
  for (KeyCode code : test.keys) platform.press(code);
  EXPECT_EQ(Run({"", "ONLY"}, test.type, 1, 0), test.expected) << platform.screenDump();
  EXPECT_EQ(platform.beeps, 0);
  // The blank before the text is the mark column, which type "S" would fill in a longer list.
  EXPECT_EQ(Line(1), Padded(" ONLY"));
}

// Tab returns -1 here for type "S", though with several items it chooses the current one. In a
// plain list Tab is refused, and the Enter after it returns 1.
INSTANTIATE_TEST_SUITE_P(
    Scroll, ScrollSingleItem,
    ::testing::Values(SingleItemCase{"TabInS", "S", {key::kTab}, -1},
                      SingleItemCase{"EnterInS", "S", {key::kEnter}, 1},
                      SingleItemCase{"RefusedKeysSilent",
                                     "S",
                                     {key::kDown, key::kUp, 'x', key::kLeft, key::kEnter},
                                     1},
                      SingleItemCase{"TabInPlainRefused", "", {key::kTab, key::kEnter}, 1},
                      SingleItemCase{"EscapeInS", "S", {key::kEscape}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScrollTest, TabInPlainListIsRefused) {
  Settings(kBeeping, 1, 1);
  OpenMainMenu();
  platform.press(key::kTab).press(key::kEnter);
  // The refused Tab leaves the list running on item 2, and the Enter after it makes the choice.
  EXPECT_EQ(Run(kMainMenu, "", 2, 116), 2);
  EXPECT_EQ(platform.beeps, 1);
}

// The mouse moves the bar, but rolling past either end of the list neither wraps nor beeps.
TEST_F(ScrollTest, MouseArrowsAreIgnoredAtTheEnds) {
  Settings(kBeeping, 1, 1);
  OpenMainMenu();
  InputEvent up;
  up.kind = InputEvent::Kind::Mouse;
  up.motionY = -18;
  InputEvent down = up;
  down.motionY = 18;
  InputEvent click;
  click.kind = InputEvent::Kind::Mouse;
  click.leftButton = true;
  // The first roll up meets the start of the list and is ignored, and so is the roll down after
  // End. The click then chooses item 5 as Enter would.
  platform.mouse(up).mouse(down).mouse(down).press(key::kEnd).mouse(down).mouse(click);
  EXPECT_EQ(Run(kMainMenu, "S", 1, 116), 5) << platform.screenDump();
  EXPECT_EQ(platform.beeps, 0);
  // The same Up from the keyboard wraps.
  platform.mouse(up).press(key::kUp).press(key::kEnter);
  // The result also shows that the mouse did not wrap: if the roll had gone to item 5, the Up key
  // would have ended on 4.
  EXPECT_EQ(Run(kMainMenu, "S", 1, 116), 5);
}

struct WidthCase {
  const char* name;
  std::string item;
  bool fits;
};
void PrintTo(const WidthCase& test, std::ostream* out) {
  *out << test.name;
}

class ScrollItemWidth : public ScrollTest, public ::testing::WithParamInterface<WidthCase> {};

// A 12-column frame: at most 8 visible characters, the mark column and one blank.
TEST_P(ScrollItemWidth, FitsOrFaults) {
  const WidthCase& test = GetParam();
  Open(12, 5, 31, 1);
  platform.press(key::kEnter);
  if (test.fits) {
    EXPECT_EQ(Run({"", test.item}, "", 1, 0), 1);
    // Column 10 is the last one of the interior. It stays blank even when the item has the full 8
    // visible characters.
    EXPECT_EQ(At(1, 10).character, ' ') << platform.screenDump();
  } else {
    try {
      // The item that is too wide stands second, so the fault does not depend on its being the
      // starting item.
      Run({"", "OK", test.item}, "", 1, 0);
      FAIL() << "no fault";
    } catch (const kit::KitFault& fault) {
      EXPECT_EQ(fault.number, 24);
      EXPECT_EQ(fault.line, "ERROR 24 - SCRLWIND: STRING WON'T FIT");
    }
  }
}

// Visible characters count, not the length of the string: "ABC@DEFGH" has 9 characters but shows 8
// and fits. In "A@CDEFGHI" the "@" is shown, so its 9 characters are one too many.
INSTANTIATE_TEST_SUITE_P(Scroll, ScrollItemWidth,
                         ::testing::Values(WidthCase{"PlainAtLimit", "ABCDEFGH", true},
                                           WidthCase{"PlainOneOver", "ABCDEFGHI", false},
                                           WidthCase{"MarkedAtLimit", "ABC@DEFGH", true},
                                           WidthCase{"MarkedOneOver", "ABC@DEFGHI", false},
                                           WidthCase{"SecondAtIsNoMarker", "A@CDEFGH", true},
                                           WidthCase{"SecondAtOneOver", "A@CDEFGHI", false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct FaultCase {
  const char* name;
  bool openWindow;
  int width;
  std::size_t arraySize;  // index 0 included
  int count;
  int number;
};
void PrintTo(const FaultCase& test, std::ostream* out) {
  *out << test.name;
}

class ScrollFaults : public ScrollTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(ScrollFaults, EntryChecksInOrder) {
  const FaultCase& test = GetParam();
  if (test.openWindow) Open(test.width, 7, 31, 1);
  std::vector<std::string> items(test.arraySize, "ITEM");
  std::string type = "S";
  int choice = 1;
  try {
    // Called directly because Run takes the count from the size of the vector, and these cases
    // need the two to disagree.
    kit::SCRLWIND(kit::TextItems(items), test.count, type, choice, 0);
    FAIL() << "no fault";
  } catch (const kit::KitFault& fault) {
    EXPECT_EQ(fault.number, test.number);
    // Fault 0 has a line of its own, without the name SCRLWIND and with a blank at the end.
    const std::string expected = test.number == 0
                                     ? "ERROR 0 - NO ACTIVE WINDOW "
                                     : "ERROR " + std::to_string(test.number) +
                                           " - SCRLWIND: " + kit::KitMessage(test.number);
    EXPECT_EQ(fault.line, expected);
  }
}

// Cases that break several rules fix the order of the checks: active window, array size, count,
// width. The empty array with count 0 gives 21 and not 22, and count 0 in a window 4 wide gives 22
// and not 23. The array needs one element more than the count, so 3 elements for 3 items are too
// few.
INSTANTIATE_TEST_SUITE_P(Scroll, ScrollFaults,
                         ::testing::Values(FaultCase{"NoActiveWindow", false, 0, 0, 0, 0},
                                           FaultCase{"ArrayTooSmall", true, 30, 3, 3, 21},
                                           FaultCase{"EmptyArray", true, 30, 0, 0, 21},
                                           FaultCase{"NoEntries", true, 30, 3, 0, 22},
                                           FaultCase{"NegativeCount", true, 30, 3, -1, 22},
                                           FaultCase{"TooNarrow", true, 4, 2, 1, 23},
                                           FaultCase{"CountBeforeWidth", true, 4, 1, 0, 22}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScrollTest, NoActiveWindowAfterRelease) {
  Open(30, 7, 31, 1);
  kit::CLOSWIND(5, 1);
  std::string type;
  int choice = 1;
  // The items and the count are valid here, so the closed window is what causes the fault.
  EXPECT_THROW(kit::SCRLWIND(kit::TextItems(NumberedItems(2)), 2, type, choice, 0), kit::KitFault);
}

TEST_F(ScrollTest, LeavesTheWindowTextAttributeAlone) {
  Open(30, 7, 31, 1);
  platform.press(key::kDown).press(key::kEnter);
  Run(NumberedItems(3), "S", 1, 116);
  // The list draws the bar and the hot keys in other colours, yet text written to the window
  // afterwards must still come out in 31.
  EXPECT_EQ(kit::State().active.textAttribute, 31);
  EXPECT_EQ(kit::State().active.window, 5);
}

}  // namespace
}  // namespace kelvaro
