// The whole program in a terminal: start-up, the main menu, leaving it every way there is,
// resizing, colours and the locale check.
#include <gtest/gtest.h>
#include <signal.h>

#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "e2e/flows_support.h"
#include "e2e/terminal_session.h"

namespace kelvaro::e2e {
namespace {

constexpr const char* kMenuItems[] = {
    "(1) - CREATE A NEW BANK LISTING",
    "(2) - MODIFY AN EXISTING BANK LISTING",
    "(3) - PRINT A BANK LISTING",
    "(4) - INTRODUCTION",
    "(5) - EXIT",
};
constexpr const char* kSizeNotice = "KELVARO needs a terminal of at least 80 columns and 25 lines";
constexpr const char* kDown = "\033OB";  // the cursor keys in the keypad mode the program sets
// DEC private mode 1049 switches between the normal and the alternate screen. What is written
// after the last switch back stays in view in the shell.
constexpr const char* kLeaveAlternateScreen = "\033[?1049l";
constexpr const char* kEnterAlternateScreen = "\033[?1049h";

// xterm's palette numbers of the colours the program uses.
constexpr int kAnsiRed = 1;
// PC text attributes number blue 1 and red 4, the other way round from this palette, so passing an
// attribute's colour on without translating it would swap the two.
constexpr int kAnsiBlue = 4;
constexpr int kAnsiWhite = 7;

// What the program wrote after it last left the alternate screen.
std::string AfterLeaving(const std::string& output) {
  // Searches from the end, because the sequence may occur more than once. Without it the result is
  // empty, and a search for the closing message then fails as it should.
  std::size_t at = output.rfind(kLeaveAlternateScreen);
  if (at == std::string::npos) return {};
  return output.substr(at + std::string(kLeaveAlternateScreen).size());
}

// Compares the last occurrence of each sequence. Both must occur, so output that never entered the
// alternate screen does not pass for a proper return from it.
bool LeftAfterLastScreen(const std::string& output) {
  std::size_t left = output.rfind(kLeaveAlternateScreen);
  std::size_t entered = output.rfind(kEnterAlternateScreen);
  return left != std::string::npos && entered != std::string::npos && left > entered;
}

// Holds no state of its own: each test makes its own session, so it can first choose the terminal
// type or locale and cannot disturb another test.
class ProgramEndToEnd : public ::testing::Test {
 protected:
  // Starts the program and goes past the title screen to the main menu.
  void reachMainMenu(TerminalSession& session) {
    ASSERT_TRUE(session.waitForText("Press RETURN to continue")) << session.screenDump();
    session.sendKeys(" ");
    ASSERT_TRUE(session.waitForText("MAIN MENU")) << session.screenDump();
    // The heading can be on the screen before the items are. Waiting for the last item, and then
    // for the output to settle, keeps a test from typing at or measuring a half-drawn menu.
    ASSERT_TRUE(session.waitForText("(5) - EXIT")) << session.screenDump();
    session.settle();
  }
};

TEST_F(ProgramEndToEnd, TitleScreenLeadsToTheMainMenuOnAnyKey) {
  TerminalSession session;
  ASSERT_TRUE(session.waitForText("K E L V A R O")) << session.screenDump();
  ASSERT_TRUE(session.waitForText("Press RETURN to continue")) << session.screenDump();
  EXPECT_TRUE(session.alternateScreen());
  // A key other than the RETURN that the prompt names, to show that another key will do.
  session.sendKeys("x");
  ASSERT_TRUE(session.waitForText("MAIN MENU")) << session.screenDump();
  for (const char* item : kMenuItems) {
    EXPECT_TRUE(session.waitForText(item)) << item << "\n" << session.screenDump();
  }
  EXPECT_FALSE(session.cursor().visible) << "the cursor shows only in fields";
}

TEST_F(ProgramEndToEnd, ExitChoiceLeavesTheClosingMessageInTheShell) {
  TerminalSession session;
  reachMainMenu(session);
  // The digit moves the bar to item 5 and Enter then chooses it; the digit alone does not start an
  // item.
  session.sendKeys("5\r");
  std::optional<int> status = session.waitExit();
  // An empty status means that the program did not end in time. It has to be ruled out before the
  // value is read.
  ASSERT_TRUE(status.has_value()) << session.screenDump();
  EXPECT_EQ(*status, 0);
  EXPECT_TRUE(LeftAfterLastScreen(session.output()));
  EXPECT_NE(AfterLeaving(session.output()).find("Thank you for using KELVARO"), std::string::npos)
      << AfterLeaving(session.output());
  // The line ends as a line, not with the code page 437 glyph of a line feed.
  EXPECT_EQ(AfterLeaving(session.output()).find("\xE2\x97\x99"), std::string::npos)
      << AfterLeaving(session.output());
  // The checks above read the raw bytes; these ask the emulated terminal what a user would have in
  // front of them: the normal screen with the message on it and line input working again.
  EXPECT_FALSE(session.alternateScreen());
  EXPECT_TRUE(session.waitForText("Thank you for using KELVARO")) << session.screenDump();
  EXPECT_TRUE(session.terminalInCookedMode());
}

std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

constexpr const char* kClosingMessage = "Thank you for using KELVARO";

// A terminal with an alternate screen gives the shell's screen back an instant after the exit:
// the cleared closing screen is not sent to it, and the message is written once, on the
// normal screen.
TEST_F(ProgramEndToEnd, ExitSendsNoClosingScreenBeforeLeavingTheAlternateScreen) {
  TerminalSession session;
  reachMainMenu(session);
  session.sendKeys("5");  // the bar on the exit
  session.settle();
  const std::size_t before = session.output().size();
  session.sendKeys("\r");
  ASSERT_EQ(session.waitExit(), 0) << session.screenDump();
  const std::string exit = session.output().substr(before);
  const std::size_t left = exit.rfind(kLeaveAlternateScreen);
  ASSERT_NE(left, std::string::npos);
  EXPECT_EQ(exit.substr(0, left).find(kClosingMessage), std::string::npos) << exit;
  EXPECT_LT(left, 150u) << "a few bytes give the terminal back, no screen: " << exit;
  EXPECT_EQ(Count(session.output(), kClosingMessage), 1u);
  EXPECT_NE(AfterLeaving(session.output()).find(kClosingMessage), std::string::npos);
  EXPECT_FALSE(session.alternateScreen());
}

// The closing message at the top of a screen otherwise blank, and the cursor on the line below
// it, where the shell goes on.
void ExpectClosingMessageAtTheTop(TerminalSession& session) {
  EXPECT_EQ(session.rowText(1).substr(0, 27), kClosingMessage) << session.screenDump();
  for (int row = 2; row <= 25; ++row) {
    EXPECT_EQ(session.rowText(row), std::string(80, ' ')) << row << "\n" << session.screenDump();
  }
  EXPECT_EQ(session.cursor().row, 2);
}

// Without an alternate screen the closing screen is the one the shell goes on under: the
// message at its top, the cursor on the line below, and the message written once.
TEST_F(ProgramEndToEnd, WithoutAnAlternateScreenTheClosingScreenStaysInTheShell) {
  SessionOptions options;
  options.term = "vt100";
  TerminalSession session(options);
  reachMainMenu(session);
  session.sendKeys("5\r");
  ASSERT_EQ(session.waitExit(), 0) << session.screenDump();
  ExpectClosingMessageAtTheTop(session);
  EXPECT_EQ(session.cursor().column, 1);
  EXPECT_EQ(Count(session.output(), kClosingMessage), 1u);
  EXPECT_TRUE(session.terminalInCookedMode());
}

// GNU screen ignores the alternate screen unless told otherwise: the exit leaves the message
// at the top of a cleared screen, not under the last screen or under a blank one.
TEST_F(ProgramEndToEnd, WhereTheAlternateScreenIsIgnoredTheMessageStandsOnAClearedScreen) {
  SessionOptions options;
  options.term = "screen";
  options.environment = {"STY=4242.pts-1.host"};
  options.alternateScreen = false;
  TerminalSession session(options);
  reachMainMenu(session);
  session.sendKeys("5\r");
  ASSERT_EQ(session.waitExit(), 0) << session.screenDump();
  ExpectClosingMessageAtTheTop(session);
  EXPECT_EQ(Count(session.output(), kClosingMessage), 1u);
}

TEST_F(ProgramEndToEnd, DownArrowsAndEnterChooseExit) {
  TerminalSession session;
  reachMainMenu(session);
  // The bar starts on item 1, so four steps down bring it to item 5.
  for (int i = 0; i < 4; ++i) session.sendKeys(kDown);
  session.sendKeys("\r");
  std::optional<int> status = session.waitExit();
  ASSERT_TRUE(status.has_value()) << session.screenDump();
  EXPECT_EQ(*status, 0);
  EXPECT_NE(AfterLeaving(session.output()).find("Thank you for using KELVARO"), std::string::npos);
}

TEST_F(ProgramEndToEnd, MouseLeftButtonActsAsEnter) {
  TerminalSession session;
  reachMainMenu(session);
  for (int i = 0; i < 4; ++i) session.sendKeys(kDown);
  // The bar must have reached EXIT before the click arrives, because the button stands for Enter
  // on the item that holds the bar.
  session.settle();
  // An xterm SGR mouse report: left button pressed, then released, at column 30, row 12.
  session.sendKeys("\033[<0;30;12M\033[<0;30;12m");
  std::optional<int> status = session.waitExit();
  ASSERT_TRUE(status.has_value()) << session.screenDump();
  EXPECT_EQ(*status, 0);
}

TEST_F(ProgramEndToEnd, ControlCIsAKeyNotAnInterrupt) {
  TerminalSession session;
  reachMainMenu(session);
  // With the terminal's signal keys switched on, these bytes would raise SIGINT, SIGTSTP and
  // SIGQUIT and so end or stop the program.
  session.sendKeys("\x03\x1a\x1c");  // Ctrl-C, Ctrl-Z, Ctrl-Backslash
  // The longer wait gives a wrongly raised signal time to take effect before the program is
  // checked for still running.
  session.settle(std::chrono::milliseconds(300));
  EXPECT_TRUE(session.running());
  EXPECT_TRUE(session.waitForText("MAIN MENU")) << session.screenDump();
  session.sendKeys("5\r");
  // An empty optional is not equal to 0, so this one comparison also fails when the program does
  // not end.
  EXPECT_EQ(session.waitExit(), 0);
}

TEST_F(ProgramEndToEnd, ColoursKeepBlueAndRedApart) {
  TerminalSession session;
  reachMainMenu(session);
  // Just after the start the bar is on item 1, so item 2 serves as the sample of a plain line and
  // item 1 as the sample of the bar.
  auto modify = session.find("(2) - MODIFY");
  auto create = session.find("(1) - CREATE");
  auto band = session.find("KELVARO");
  ASSERT_TRUE(modify && create && band) << session.screenDump();

  // The menu window: blue on light grey, hot-key digits red; the bar: light grey on blue
  // with its digit red. Swapped colours would show red text and red bars.
  ScreenCell item = session.cellAt(modify->row, modify->column + 6);
  // The character is checked before its colours, so that a shifted layout shows up as a wrong
  // letter and not as a puzzling colour.
  EXPECT_EQ(item.text, "M");
  EXPECT_EQ(item.foreground, kAnsiBlue);
  EXPECT_EQ(item.background, kAnsiWhite);
  ScreenCell digit = session.cellAt(modify->row, modify->column + 1);
  EXPECT_EQ(digit.text, "2");
  EXPECT_EQ(digit.foreground, kAnsiRed);
  EXPECT_EQ(digit.background, kAnsiWhite);
  ScreenCell bar = session.cellAt(create->row, create->column + 6);
  EXPECT_EQ(bar.text, "C");
  EXPECT_EQ(bar.foreground, kAnsiWhite);
  EXPECT_EQ(bar.background, kAnsiBlue);
  ScreenCell barDigit = session.cellAt(create->row, create->column + 1);
  EXPECT_EQ(barDigit.text, "1");
  EXPECT_EQ(barDigit.foreground, kAnsiRed);
  EXPECT_EQ(barDigit.background, kAnsiBlue);

  // The top band: red shading, and the name in yellow, a bright colour of its own.
  ScreenCell shade = session.cellAt(band->row, band->column - 1);
  EXPECT_EQ(shade.text, "\u2592");
  EXPECT_EQ(shade.foreground, kAnsiRed);
  EXPECT_EQ(shade.background, 0);
  ScreenCell name = session.cellAt(band->row, band->column);
  // Palette numbers 8 to 15 are the bright versions of 0 to 7, so bright yellow is 8 + 3 = 11. The
  // brightness must come from that number and not from bold type, which the next check rules out.
  EXPECT_EQ(name.foreground, 8 + 3);
  EXPECT_FALSE(name.bold);
}

TEST_F(ProgramEndToEnd, EightColourTerminalShowsBrightAsBold) {
  SessionOptions options;
  // This terminal type describes eight colours, so number 11 cannot be asked for and brightness
  // needs another way.
  options.term = "xterm";
  TerminalSession session(options);
  reachMainMenu(session);
  auto band = session.find("KELVARO");
  ASSERT_TRUE(band) << session.screenDump();
  ScreenCell name = session.cellAt(band->row, band->column);
  // Yellow is now plain 3 and bold carries the brightness. The shading is checked as well, to show
  // that bold goes with the bright colour and is not put on the whole band.
  EXPECT_EQ(name.foreground, 3);
  EXPECT_TRUE(name.bold);
  ScreenCell shade = session.cellAt(band->row, band->column - 1);
  EXPECT_EQ(shade.foreground, kAnsiRed);
  EXPECT_FALSE(shade.bold);
}

// A terminal without colours, and NO_COLOR: each attribute shows by the lightness of its
// colours, so the bar stands apart from its menu and a hot key from its line.
struct WithoutColours {
  const char* name;
  const char* term;
  std::vector<std::string> environment;
};

void PrintTo(const WithoutColours& setting, std::ostream* out) {
  *out << setting.name;
}

struct ShownRendition {
  const char* what;
  const char* text;  // found on the screen
  int offset;        // the cell looked at, from the text's first
  bool bold, blink, reverse, underline;
};

::testing::AssertionResult ShowsAs(TerminalSession& session, const ShownRendition& wanted) {
  const auto at = session.find(wanted.text);
  if (!at)
    return ::testing::AssertionFailure() << wanted.what << ": no text\n" << session.screenDump();
  const ScreenCell cell = session.cellAt(at->row, at->column + wanted.offset);
  if (cell.bold == wanted.bold && cell.blink == wanted.blink && cell.reverse == wanted.reverse &&
      cell.underline == wanted.underline && cell.foreground == -1 && cell.background == -1) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure()
         << wanted.what << " (\"" << cell.text << "\") shows" << (cell.bold ? " bold" : "")
         << (cell.blink ? " blinking" : "") << (cell.reverse ? " reversed" : "")
         << (cell.underline ? " underlined" : "") << " in colours " << cell.foreground << " on "
         << cell.background;
}

class WithoutColoursEndToEnd : public ProgramEndToEnd,
                               public ::testing::WithParamInterface<WithoutColours> {};

TEST_P(WithoutColoursEndToEnd, ShowsEachAttributeByLightness) {
  SessionOptions options;
  options.term = GetParam().term;
  options.environment = GetParam().environment;
  TerminalSession session(options);
  reachMainMenu(session);
  const ShownRendition menu[] = {
      {"the bar, light grey on blue", "(1) - CREATE", 6, false, false, false, false},
      {"the bar's hot key", "(1) - CREATE", 1, true, false, false, false},
      {"the menu's body, blue on light grey", "(2) - MODIFY", 6, false, false, true, false},
      {"the menu's hot key", "(2) - MODIFY", 1, true, false, true, false},
      {"the menu's frame", "(2) - MODIFY", -2, false, false, true, false},
      {"the band's name, yellow", "KELVARO", 0, true, false, false, false},
  };
  for (const ShownRendition& wanted : menu) EXPECT_TRUE(ShowsAs(session, wanted));
  // The bar's row and the row under it.
  const auto bar = session.find("(1) - CREATE");
  ASSERT_TRUE(bar);
  for (int offset : {-1, 1, 6}) {
    const ScreenCell onBar = session.cellAt(bar->row, bar->column + offset);
    const ScreenCell under = session.cellAt(bar->row + 1, bar->column + offset);
    EXPECT_NE(std::tie(onBar.bold, onBar.reverse), std::tie(under.bold, under.reverse)) << offset;
  }

  session.sendKeys("1\r");
  ASSERT_TRUE(session.waitForText("ENTER THE BANK DESCRIPTION:")) << session.screenDump();
  session.sendKeys("ABC");
  ASSERT_TRUE(session.waitForText("DESCRIPTION:ABC")) << session.screenDump();
  const ShownRendition description[] = {
      {"a label, cyan on black", "ENTER THE BANK NUMBER:", 0, false, false, false, false},
      {"the prompt, yellow on black", "Press", 0, true, false, false, false},
      {"the field being edited, white on blue", "DESCRIPTION:ABC", 12, true, false, false, false},
  };
  for (const ShownRendition& wanted : description) EXPECT_TRUE(ShowsAs(session, wanted));
  session.sendKeys(flows::kPgDn);
  ASSERT_TRUE(session.waitForText("YOU MUST ENTER ALL DATA REQUESTED")) << session.screenDump();
  EXPECT_TRUE(ShowsAs(session, {"the message, blinking light red", "YOU MUST ENTER ALL DATA", 0,
                                true, true, false, false}));
}

INSTANTIATE_TEST_SUITE_P(Settings, WithoutColoursEndToEnd,
                         ::testing::Values(WithoutColours{"Vt100", "vt100", {}},
                                           WithoutColours{
                                               "NoColour", "xterm-256color", {"NO_COLOR=1"}}),
                         [](const ::testing::TestParamInfo<WithoutColours>& info) {
                           return std::string(info.param.name);
                         });

// Where the terminal cannot hide its cursor (no civis), outside fields it stands out of the
// way: just outside the screen on a larger terminal, on the last cell at exactly 80x25.
TEST_F(ProgramEndToEnd, ACursorThatCannotBeHiddenStandsOutOfTheWay) {
  struct Case {
    const char* term;
    int columns, rows;
    int cursorRow, cursorColumn;
  };
  for (const Case& c : {Case{"xterm-color", 80, 25, 25, 80}, Case{"xterm-color", 100, 30, 26, 1},
                        Case{"vt100", 90, 25, 25, 81}}) {
    SessionOptions options;
    options.term = c.term;
    options.columns = c.columns;
    options.rows = c.rows;
    TerminalSession session(options);
    reachMainMenu(session);
    EXPECT_EQ(session.cursor().row, c.cursorRow) << c.term << " " << c.columns << "x" << c.rows;
    EXPECT_EQ(session.cursor().column, c.cursorColumn)
        << c.term << " " << c.columns << "x" << c.rows;
    // A field shows the cursor in it, and leaving it puts the cursor away again.
    session.sendKeys("1\r");
    ASSERT_TRUE(session.waitForText("ENTER THE BANK DESCRIPTION:")) << session.screenDump();
    session.settle();
    EXPECT_EQ(session.cursor().row, 11);
    flows::SendEsc(session);
    ASSERT_TRUE(session.waitForTextGone("ENTER THE BANK DESCRIPTION:")) << session.screenDump();
    session.settle();
    EXPECT_EQ(session.cursor().row, c.cursorRow) << c.term << " " << c.columns << "x" << c.rows;
  }
}

// An empty NO_COLOR asks for nothing: the colours stay.
TEST_F(ProgramEndToEnd, AnEmptyNoColourKeepsTheColours) {
  SessionOptions options;
  options.environment = {"NO_COLOR="};
  TerminalSession session(options);
  reachMainMenu(session);
  auto create = session.find("(1) - CREATE");
  ASSERT_TRUE(create) << session.screenDump();
  EXPECT_EQ(session.cellAt(create->row, create->column + 6).background, kAnsiBlue);
}

TEST_F(ProgramEndToEnd, TooSmallTerminalShowsTheNoticeUntilItGrows) {
  TerminalSession session;
  reachMainMenu(session);
  session.resize(79, 24);
  ASSERT_TRUE(session.waitForText(kSizeNotice)) << session.screenDump();
  // The wait is expected to run out: the menu must not show through beside the notice.
  EXPECT_FALSE(session.waitForText("MAIN MENU", std::chrono::milliseconds(200)));
  // Keys typed at the notice would act on a screen nobody sees; they are dropped.
  session.sendKeys("5\r");
  // The keys must be taken while the notice is still up. If they were read after the terminal had
  // grown, they would choose EXIT and the test would fail for the wrong reason.
  session.settle();
  // Exactly the smallest size allowed, so a limit that is off by one shows here.
  session.resize(80, 25);
  ASSERT_TRUE(session.waitForText("MAIN MENU")) << session.screenDump();
  EXPECT_TRUE(session.waitForTextGone(kSizeNotice)) << session.screenDump();
  EXPECT_TRUE(session.waitForText("(5) - EXIT")) << session.screenDump();
  // Had the keys been kept for the menu, they would have ended the program by now.
  EXPECT_TRUE(session.running());
  session.sendKeys("5\r");
  EXPECT_EQ(session.waitExit(), 0);
}

TEST_F(ProgramEndToEnd, SmallerInOneDirectionOnlyIsStillTooSmall) {
  TerminalSession session;
  reachMainMenu(session);
  // The first size lacks one row, the second one column, and the third is narrower than the notice
  // itself.
  for (auto [columns, rows] : {std::pair{120, 24}, std::pair{79, 40}, std::pair{20, 5}}) {
    session.resize(columns, rows);
    // On 20 columns the part looked for is "KELVARO needs a term"; on 79 and 120 it is the whole
    // text, since substr stops at the end of the string.
    EXPECT_TRUE(session.waitForText(std::string(kSizeNotice).substr(0, columns)))
        << columns << "x" << rows << "\n"
        << session.screenDump();
  }
  session.resize(80, 25);
  EXPECT_TRUE(session.waitForText("(5) - EXIT")) << session.screenDump();
}

TEST_F(ProgramEndToEnd, LargerTerminalShowsTheScreenTopLeft) {
  TerminalSession session;
  reachMainMenu(session);
  auto before = session.find("MAIN MENU");
  ASSERT_TRUE(before);
  session.resize(100, 30);
  session.settle();
  ASSERT_TRUE(session.waitForText("(5) - EXIT")) << session.screenDump();
  auto after = session.find("MAIN MENU");
  ASSERT_TRUE(after) << session.screenDump();
  // The screen must stay where it was: centring it in the larger terminal would move the heading
  // by some columns and rows.
  EXPECT_EQ(after->row, before->row);
  EXPECT_EQ(after->column, before->column);
  // Cells just outside the 80 by 25 area and further out: to the right of the first row, below the
  // last one and in the far corner.
  for (auto [row, column] :
       {std::pair{1, 81}, std::pair{12, 100}, std::pair{26, 1}, std::pair{30, 100}}) {
    ScreenCell outside = session.cellAt(row, column);
    EXPECT_TRUE(outside.text.empty() || outside.text == " ") << row << "," << column;
    // The black of the top band reads as 0, so an area painted black would fail here as well as
    // one in another colour.
    EXPECT_EQ(outside.background, -1) << row << "," << column;
  }
}

// The name leaves out the SIG prefix. It serves both the failure messages and the names of the
// generated tests.
struct SignalCase {
  int signalNumber;
  const char* name;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// type. Without it a failure would show the parameter as raw bytes.
void PrintTo(const SignalCase& signalCase, std::ostream* out) {
  *out << "SIG" << signalCase.name;
}

class ProgramSignalEndToEnd : public ProgramEndToEnd,
                              public ::testing::WithParamInterface<SignalCase> {};

TEST_P(ProgramSignalEndToEnd, SignalAtTheMainMenuRestoresTheTerminal) {
  TerminalSession session;
  reachMainMenu(session);
  // Makes sure that the program had really changed the terminal mode; otherwise the check after
  // the exit would prove nothing.
  EXPECT_FALSE(session.terminalInCookedMode());
  session.signal(GetParam().signalNumber);
  std::optional<int> status = session.waitExit();
  ASSERT_TRUE(status.has_value()) << "the program did not end";
  // The shell's convention for an end by signal: SIGTERM is 15, so the status is 143.
  EXPECT_EQ(*status, 128 + GetParam().signalNumber);
  EXPECT_TRUE(LeftAfterLastScreen(session.output()));
  EXPECT_FALSE(session.alternateScreen());
  // The menu hides the cursor, so a visible one shows that it was given back on the way out.
  EXPECT_TRUE(session.cursor().visible);
  EXPECT_TRUE(session.terminalInCookedMode());
  // The mouse's motion reports are off again.
  const std::size_t on = session.output().rfind("\033[?1003h");
  // Mode 1003 reports every movement of the mouse. Left on, it would fill the shell's input with
  // escape sequences whenever the mouse moved.
  const std::size_t off = session.output().rfind("\033[?1003l");
  ASSERT_NE(on, std::string::npos);
  // npos is the largest value of its type, so without this check a missing switch-off would pass
  // the comparison below.
  ASSERT_NE(off, std::string::npos);
  EXPECT_GT(off, on);
}

// Requests to end and crash signals go through the same test, because the terminal has to be
// usable again after either. SIGKILL could not be added, as a program cannot catch it.
INSTANTIATE_TEST_SUITE_P(EverySignal, ProgramSignalEndToEnd,
                         ::testing::Values(SignalCase{SIGTERM, "TERM"}, SignalCase{SIGINT, "INT"},
                                           SignalCase{SIGHUP, "HUP"}, SignalCase{SIGQUIT, "QUIT"},
                                           SignalCase{SIGSEGV, "SEGV"}, SignalCase{SIGBUS, "BUS"},
                                           SignalCase{SIGFPE, "FPE"}, SignalCase{SIGILL, "ILL"},
                                           SignalCase{SIGABRT, "ABRT"}),
                         [](const ::testing::TestParamInfo<SignalCase>& info) {
                           return std::string(info.param.name);
                         });

TEST_F(ProgramEndToEnd, LocaleWithoutUtf8IsRefusedBeforeTheScreen) {
  SessionOptions options;
  options.lang = "C";
  TerminalSession session(options);
  // There is no main menu to wait for: the program has to end by itself, without a key.
  std::optional<int> status = session.waitExit();
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(*status, 1);
  EXPECT_NE(session.output().find("KELVARO needs a UTF-8 locale"), std::string::npos)
      << session.output();
  // Entering the alternate screen could hide the message when the program leaves it again, so the
  // refusal must come before that.
  EXPECT_EQ(session.output().find(kEnterAlternateScreen), std::string::npos);
  EXPECT_TRUE(session.terminalInCookedMode());
}

TEST_F(ProgramEndToEnd, UnknownTerminalTypeIsRefused) {
  SessionOptions options;
  options.term = "no-such-terminal";
  TerminalSession session(options);
  std::optional<int> status = session.waitExit();
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(*status, 1);
  // The message has to name the refused type, so that the user can see which setting is wrong.
  EXPECT_NE(session.output().find("no-such-terminal"), std::string::npos) << session.output();
  EXPECT_TRUE(session.terminalInCookedMode());
}

class ProgramTerminalTypeEndToEnd : public ProgramEndToEnd,
                                    public ::testing::WithParamInterface<const char*> {};

TEST_P(ProgramTerminalTypeEndToEnd, RunsAndExitsCleanly) {
  SessionOptions options;
  options.term = GetParam();
  TerminalSession session(options);
  reachMainMenu(session);
  // Four steps down in all, from item 1 to item 5: one in keypad mode, then three in cursor mode.
  // Both forms have to work whichever of them the terminal type's description lists.
  session.sendKeys(kDown);
  session.sendKeys("\033[B");  // the other cursor-key mode, as some terminals send it
  session.sendKeys("\033[B\033[B\r");
  std::optional<int> status = session.waitExit();
  ASSERT_TRUE(status.has_value()) << session.screenDump();
  EXPECT_EQ(*status, 0);
  // Searches the whole output and not just the part after the alternate screen, because some of
  // these types, such as vt100, have no alternate screen.
  EXPECT_NE(session.output().find("Thank you for using KELVARO"), std::string::npos);
  EXPECT_TRUE(session.terminalInCookedMode());
}

INSTANTIATE_TEST_SUITE_P(CommonTypes, ProgramTerminalTypeEndToEnd,
                         ::testing::Values("xterm-256color", "xterm", "screen", "screen-256color",
                                           "tmux-256color", "rxvt-unicode", "linux", "vt100"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           std::string name = info.param;
                           // GoogleTest allows only letters, digits and underscores in the names
                           // of parameterized tests, so "xterm-256color" becomes "xterm_256color".
                           for (char& c : name) {
                             if (c == '-') c = '_';
                           }
                           return name;
                         });

TEST_F(ProgramEndToEnd, LoneEscapeIsTheEscapeKey) {
  TerminalSession session;
  reachMainMenu(session);
  session.sendKeys("\033");  // Esc in the main menu closes and redraws the menu
  // Escape also begins the sequences of other keys. The pause lets it count as a key by itself; if
  // the 5 followed at once, the two could be read as one key.
  session.settle(std::chrono::milliseconds(300));
  EXPECT_TRUE(session.running());
  ASSERT_TRUE(session.waitForText("(5) - EXIT")) << session.screenDump();
  session.sendKeys("5\r");
  EXPECT_EQ(session.waitExit(), 0);
}

// The open dialog with no bank files in the directory goes on to its path field.
TEST_F(ProgramEndToEnd, FieldCursorShowsInsertAndOvertype) {
  TerminalSession session;
  reachMainMenu(session);
  session.sendKeys("2\r");
  ASSERT_TRUE(session.waitForText("NO FILES FOUND IN THE SPECIFIED PATH")) << session.screenDump();
  // Takes down the message box, after which the cursor is in the path field.
  session.sendKeys(" ");
  ASSERT_TRUE(session.waitForTextGone("NO FILES FOUND")) << session.screenDump();
  session.settle();
  auto path = session.find("C:\\SCANNER\\");
  ASSERT_TRUE(path) << session.screenDump();
  CursorState insert = session.cursor();
  EXPECT_TRUE(insert.visible);
  EXPECT_EQ(insert.shape, VTERM_PROP_CURSORSHAPE_UNDERLINE);
  EXPECT_EQ(insert.row, path->row);
  // The cursor may stand anywhere from the start of the path on, so the test does not depend on
  // where in the text the field puts it.
  EXPECT_GE(insert.column, path->column);

  session.sendKeys("\033[2~");  // Ins: overtype
  session.settle();
  CursorState overtype = session.cursor();
  EXPECT_TRUE(overtype.visible);
  EXPECT_EQ(overtype.shape, VTERM_PROP_CURSORSHAPE_BLOCK);

  // Leaving gives the terminal its usual cursor back.
  session.signal(SIGTERM);
  ASSERT_TRUE(session.waitExit().has_value());
  const std::string& output = session.output();
  // In the standard cursor-style sequence 1 asks for a blinking block and 2 for a steady one. The
  // steady block has to be the later request.
  EXPECT_GT(output.rfind("\033[2 q"), output.rfind("\033[1 q"));
  EXPECT_TRUE(session.terminalInCookedMode());
}

struct KeySequenceCase {
  const char* name;
  const char* bytes;
  int item;  // the menu item the bar lands on
};

void PrintTo(const KeySequenceCase& keyCase, std::ostream* out) {
  *out << keyCase.name;
}

// The cases start from item 3, in the middle, so that each key has to move the bar: Up gives 2,
// Down 4, Home 1 and End 5. From item 1 an ignored Home would go unnoticed.
class ProgramKeyEndToEnd : public ProgramEndToEnd,
                           public ::testing::WithParamInterface<KeySequenceCase> {};

// Home and End as the common terminals send them: the bar moves to the first or last item.
TEST_P(ProgramKeyEndToEnd, MovesTheMenuBar) {
  TerminalSession session;
  reachMainMenu(session);
  session.sendKeys("3");  // the hot key moves the bar to item 3 first
  session.sendKeys(GetParam().bytes);
  session.settle();
  for (int item = 1; item <= 5; ++item) {
    auto line = session.find(kMenuItems[item - 1]);
    ASSERT_TRUE(line) << session.screenDump();
    // Looks at the item's first letter and not its digit. All five items are checked, so a bar
    // left behind on the old item fails too.
    const bool onBar = session.cellAt(line->row, line->column + 6).background == kAnsiBlue;
    EXPECT_EQ(onBar, item == GetParam().item) << "item " << item << "\n" << session.screenDump();
  }
}

INSTANTIATE_TEST_SUITE_P(HomeAndEnd, ProgramKeyEndToEnd,
                         ::testing::Values(KeySequenceCase{"HomeKeypadMode", "\033OH", 1},
                                           KeySequenceCase{"HomeCursorMode", "\033[H", 1},
                                           KeySequenceCase{"HomeVt220", "\033[1~", 1},
                                           KeySequenceCase{"HomeRxvt", "\033[7~", 1},
                                           KeySequenceCase{"EndKeypadMode", "\033OF", 5},
                                           KeySequenceCase{"EndCursorMode", "\033[F", 5},
                                           KeySequenceCase{"EndVt220", "\033[4~", 5},
                                           KeySequenceCase{"EndRxvt", "\033[8~", 5},
                                           KeySequenceCase{"UpKeypadMode", "\033OA", 2},
                                           KeySequenceCase{"DownCursorMode", "\033[B", 4}),
                         [](const ::testing::TestParamInfo<KeySequenceCase>& info) {
                           return std::string(info.param.name);
                         });

// The bank description screen: four fields under their labels.
class BankDescriptionEndToEnd : public ProgramEndToEnd {
 protected:
  void reachBankDescription(TerminalSession& session) {
    reachMainMenu(session);
    session.sendKeys("1\r");
    ASSERT_TRUE(session.waitForText("ENTER THE BANK DESCRIPTION:")) << session.screenDump();
    session.settle();
  }
  // Uses EXPECT because GoogleTest's ASSERT macros cannot be used in a function that returns a
  // value. For a missing label the result is -1, which is no row of the screen.
  int labelRow(TerminalSession& session, const char* label) {
    auto at = session.find(label);
    EXPECT_TRUE(at) << label << "\n" << session.screenDump();
    return at ? at->row : -1;
  }
};

TEST_F(BankDescriptionEndToEnd, TypedUtf8ReachesTheFieldAsCodePage437) {
  TerminalSession session;
  reachBankDescription(session);
  // The euro sign has no code page 437 character and is dropped.
  session.sendKeys("Caf\u00E9 \u00BD\u20AC!");
  // The text must follow the label directly, and the exclamation mark the fraction, so a blank or
  // a question mark in place of the euro sign would fail.
  EXPECT_TRUE(session.waitForText("ENTER THE BANK DESCRIPTION:Caf\u00E9 \u00BD!"))
      << session.screenDump();
}

struct FieldKeyCase {
  const char* name;
  const char* bytes;
  const char* label;  // the label of the field the cursor lands in
};

void PrintTo(const FieldKeyCase& keyCase, std::ostream* out) {
  *out << keyCase.name;
}

class FieldKeyEndToEnd : public BankDescriptionEndToEnd,
                         public ::testing::WithParamInterface<FieldKeyCase> {};

TEST_P(FieldKeyEndToEnd, MovesTheCursorToItsField) {
  TerminalSession session;
  reachBankDescription(session);
  session.sendKeys(GetParam().bytes);
  session.settle();
  // Compares rows alone, which is enough because each field stands on the row of its own label.
  EXPECT_EQ(session.cursor().row, labelRow(session, GetParam().label)) << session.screenDump();
  EXPECT_TRUE(session.cursor().visible);
}

constexpr const char* kFirstField = "ENTER THE BANK DESCRIPTION:";
constexpr const char* kSecondField = "ENTER THE BANK NUMBER:";
constexpr const char* kLastField = "ENTER THE NUMBER OF THE FIRST CHANNEL";

// The cursor starts in the first field, so the Ctrl-Home cases go to the last one first; otherwise
// an ignored key would pass. In the same way Shift-Tab follows two tabs and has to come back from
// the third field to the second.
INSTANTIATE_TEST_SUITE_P(
    ControlKeys, FieldKeyEndToEnd,
    ::testing::Values(FieldKeyCase{"CtrlEndXterm", "\033[1;5F", kLastField},
                      FieldKeyCase{"CtrlEndRxvt", "\033[8^", kLastField},
                      FieldKeyCase{"CtrlHomeXterm", "\033[1;5F\033[1;5H", kFirstField},
                      FieldKeyCase{"CtrlHomeRxvt", "\033[1;5F\033[7^", kFirstField},
                      FieldKeyCase{"Tab", "\t", kSecondField},
                      FieldKeyCase{"ShiftTab", "\t\t\033[Z", kSecondField},
                      FieldKeyCase{"Down", "\033OB", kSecondField}),
    [](const ::testing::TestParamInfo<FieldKeyCase>& info) {
      return std::string(info.param.name);
    });

}  // namespace
}  // namespace kelvaro::e2e
