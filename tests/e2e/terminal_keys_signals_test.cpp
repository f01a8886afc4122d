// What a terminal sends besides plain keys, on the real program: Alt keys, each terminal's
// back-tab, mouse reports torn or moving, a stop and the continuation after it, a terminal
// that cannot address the cursor, and a program that waits without waking.
#include <gtest/gtest.h>
#include <signal.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/flows_support.h"
#include "robustness/robustness_support.h"
#include "support/temp_dir.h"

namespace kelvaro::e2e {
namespace {

using flows::Eventually;
using flows::Shows;
using std::chrono::milliseconds;

constexpr const char* kEnterAlternateScreen = "\033[?1049h";
constexpr const char* kLeaveAlternateScreen = "\033[?1049l";
constexpr const char* kMotionOn = "\033[?1003h";
constexpr const char* kMotionOff = "\033[?1003l";
constexpr int kAnsiBlue = 4;

constexpr std::array kMainMenu = {
    "(1) - CREATE A NEW BANK LISTING",
    "(2) - MODIFY AN EXISTING BANK LISTING",
    "(3) - PRINT A BANK LISTING",
    "(4) - INTRODUCTION",
    "(5) - EXIT",
};
constexpr std::array kUtilityMenu = {
    "(1) - SAVE THE CURRENT BANK",
    "(2) - MODIFY AN EXISTING CHANNEL IN CURRENT BANK",
    "(3) - INSERT A CHANNEL INTO THE CURRENT BANK",
    "(4) - DELETE A CHANNEL FROM THE CURRENT BANK",
    "(5) - PRINT THE CURRENT BANK TO THE PRINTER",
    "(6) - VIEW THE CURRENT BANK ON THE SCREEN",
    "(7) - RETURN TO THE MAIN MENU",
};
// The description field starts at row 11, column 42; the bank number's is below it.
constexpr int kDescriptionRow = 11;
constexpr int kDescriptionColumn = 42;

// The item of a menu the bar is on (its items are light grey on blue there), 0 for none.
template <std::size_t N>
int BarItem(TerminalSession& session, const std::array<const char*, N>& items) {
  for (std::size_t i = 0; i < N; ++i) {
    auto line = session.find(items[i]);
    if (line && session.cellAt(line->row, line->column + 6).background == kAnsiBlue) {
      return static_cast<int>(i) + 1;
    }
  }
  return 0;
}

template <std::size_t N>
::testing::AssertionResult BarComesTo(TerminalSession& session,
                                      const std::array<const char*, N>& items, int item) {
  if (Eventually(
          session, [&] { return BarItem(session, items) == item; }, milliseconds(3000))) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure()
         << "the bar is on item " << BarItem(session, items) << ", not " << item << "\n"
         << session.screenDump();
}

// Every cell with its colours: what a repaint must bring back in full.
std::string Picture(TerminalSession& session) {
  std::string picture;
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      const ScreenCell cell = session.cellAt(row, column);
      picture += (cell.text.empty() ? std::string(" ") : cell.text) + "/" +
                 std::to_string(cell.foreground) + "/" + std::to_string(cell.background) + " ";
    }
    picture += "\n";
  }
  return picture;
}

// The mouse was switched on, and off again after the last time.
bool MotionOffAfterLastOn(const std::string& output) {
  const std::size_t on = output.rfind(kMotionOn);
  const std::size_t off = output.rfind(kMotionOff);
  return on != std::string::npos && off != std::string::npos && off > on;
}

long VoluntarySwitches(TerminalSession& session) {
  std::ifstream status("/proc/" + std::to_string(session.pid()) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("voluntary_ctxt_switches:", 0) == 0) return std::stol(line.substr(24));
  }
  return -1;
}

// What a terminal type's terminfo entry gives for a capability, as tput prints it.
std::string TerminfoString(const std::string& term, const std::string& capability) {
  std::string bytes;
  if (std::FILE* tput =
          ::popen(("tput -T" + term + " " + capability + " 2>/dev/null").c_str(), "r")) {
    char buffer[64];
    std::size_t count = 0;
    while ((count = std::fread(buffer, 1, sizeof buffer, tput)) > 0) bytes.append(buffer, count);
    ::pclose(tput);
  }
  return bytes;
}

std::string Printable(const std::string& bytes) {
  std::string text;
  for (unsigned char byte : bytes) {
    if (byte < 0x20 || byte >= 0x7F) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", byte);
      text += hex;
    } else {
      text += static_cast<char>(byte);
    }
  }
  return text;
}

void ToMainMenu(TerminalSession& session) {
  robustness::WriteSampleBank(session.workingDirectory(), robustness::SampleBanks()[0]);
  ASSERT_NO_FATAL_FAILURE(flows::ReachMainMenu(session));
}

void ToUtilityMenu(TerminalSession& session) {
  ASSERT_NO_FATAL_FAILURE(ToMainMenu(session));
  ASSERT_NO_FATAL_FAILURE(flows::OpenFirstListedBank(session, "POLICE.#3"));
  ASSERT_TRUE(BarComesTo(session, kUtilityMenu, 1));
}

void ToDescriptionField(TerminalSession& session, const std::string& typed) {
  ASSERT_NO_FATAL_FAILURE(ToMainMenu(session));
  session.sendKeys("1\r");
  ASSERT_TRUE(Shows(session, "ENTER THE BANK DESCRIPTION:"));
  session.sendKeys(typed);
  ASSERT_TRUE(Shows(session, typed));
}

// Alt keys as terminals send them: ESC and the key in one write.
struct AltKey {
  const char* name;
  const char* bytes;
};
constexpr AltKey kAltKeys[] = {
    {"Alt+s", "\033s"},
    {"Alt+S", "\033S"},
    {"Alt+x", "\033x"},
    {"Alt+1", "\0331"},
    {"Alt+7", "\0337"},
    {"Alt+Enter", "\033\r"},
    {"Alt+Backspace", "\033\x7f"},
    {"Alt+Space", "\033 "},
    {"Alt+[", "\033["},
    {"Alt+Ctrl-E", "\033\x05"},
    {"Alt+Up", "\033\033OA"},
};

// In the utility menu Esc and 7 both leave for the main menu, where the bank is lost; an
// Alt key does neither, nor does it choose anything.
TEST(TerminalKeysEndToEnd, AltKeysInTheUtilityMenuKeepItAndTheBank) {
  TerminalSession session;
  ASSERT_NO_FATAL_FAILURE(ToUtilityMenu(session));
  for (const AltKey& alt : kAltKeys) {
    session.sendKeys(alt.bytes);
    session.settle(milliseconds(200));
    EXPECT_TRUE(session.find("UTILITY MENU")) << alt.name << "\n" << session.screenDump();
    EXPECT_EQ(BarItem(session, kUtilityMenu), 1) << alt.name << "\n" << session.screenDump();
    EXPECT_FALSE(session.find("ENTER FILENAME TO SAVE")) << alt.name << "\n"
                                                         << session.screenDump();
  }
  // The bank is still the one opened.
  session.sendKeys("6\r");
  ASSERT_TRUE(Shows(session, "Press RETURN to continue."));
  EXPECT_TRUE(session.find("DISPATCH")) << session.screenDump();
}

TEST(TerminalKeysEndToEnd, AltKeysInAFieldLeaveItsTextAlone) {
  TerminalSession session;
  ASSERT_NO_FATAL_FAILURE(ToDescriptionField(session, "HALF TYPED"));
  for (const AltKey& alt : kAltKeys) {
    session.sendKeys(alt.bytes);
    session.settle(milliseconds(200));
    EXPECT_TRUE(flows::TextIsAt(session, kDescriptionRow, kDescriptionColumn, "HALF TYPED   "))
        << alt.name;
    EXPECT_TRUE(flows::CursorAt(session, kDescriptionRow, kDescriptionColumn + 10))
        << alt.name << "\n"
        << session.screenDump();
  }
  // A lone Esc still leaves the screen.
  flows::SendEsc(session);
  EXPECT_TRUE(Shows(session, "(5) - EXIT"));
  EXPECT_TRUE(session.waitForTextGone("ENTER THE BANK DESCRIPTION:")) << session.screenDump();
}

TEST(TerminalKeysEndToEnd, AltKeysInTheIntroductionKeepItOpen) {
  TerminalSession session;
  ASSERT_NO_FATAL_FAILURE(ToMainMenu(session));
  session.sendKeys("4\r");
  ASSERT_TRUE(Shows(session, "KELVARO (tm)"));
  for (const AltKey& alt : kAltKeys) {
    session.sendKeys(alt.bytes);
    session.settle(milliseconds(200));
    EXPECT_TRUE(session.find("KELVARO (tm)")) << alt.name << "\n" << session.screenDump();
  }
  flows::SendEsc(session);
  EXPECT_TRUE(session.waitForTextGone("KELVARO (tm)")) << session.screenDump();
  EXPECT_TRUE(Shows(session, "(5) - EXIT"));
}

// ESCDELAY sets how long after an ESC the next key still makes it an Alt key.
TEST(TerminalKeysEndToEnd, EscapeDelayFromTheEnvironmentTellsAltFromEsc) {
  SessionOptions options;
  options.environment = {"ESCDELAY=2000"};
  TerminalSession session(options);
  ASSERT_NO_FATAL_FAILURE(ToDescriptionField(session, "HALF TYPED"));
  session.sendKeys("\033");
  session.settle(milliseconds(300));
  session.sendKeys("x");
  session.settle(milliseconds(300));
  EXPECT_TRUE(flows::TextIsAt(session, kDescriptionRow, kDescriptionColumn, "HALF TYPED   "));
  EXPECT_TRUE(session.find("ENTER THE BANK DESCRIPTION:")) << session.screenDump();
}

class BackTabEndToEnd : public ::testing::TestWithParam<const char*> {};

// From the second field of the bank description, each terminal's back-tab goes back to the
// first one, the typed text kept.
TEST_P(BackTabEndToEnd, IsShiftTab) {
  std::string backTab = TerminfoString(GetParam(), "kcbt");
  if (backTab.empty()) backTab = "\033[Z";  // what terminals without the entry send
  SessionOptions options;
  options.term = GetParam();
  TerminalSession session(options);
  ASSERT_NO_FATAL_FAILURE(ToDescriptionField(session, "ABC"));
  session.sendKeys("\r");
  ASSERT_TRUE(Eventually(session, [&] { return session.cursor().row == kDescriptionRow + 2; }))
      << session.screenDump();
  session.sendKeys(backTab);
  EXPECT_TRUE(Eventually(session, [&] { return session.cursor().row == kDescriptionRow; }))
      << Printable(backTab) << "\n"
      << session.screenDump();
  EXPECT_TRUE(session.find("ENTER THE BANK DESCRIPTION:ABC")) << session.screenDump();
}

INSTANTIATE_TEST_SUITE_P(CommonTypes, BackTabEndToEnd,
                         ::testing::Values("linux", "xterm", "xterm-256color", "screen",
                                           "screen-256color", "tmux-256color", "rxvt-unicode",
                                           "vt220", "vt100"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           std::string name = info.param;
                           for (char& c : name) {
                             if (c == '-') c = '_';
                           }
                           return name;
                         });

// Reports the escape delay cuts short are dropped, and the keys after them are keys.
TEST(TerminalMouseEndToEnd, ATornReportIsDroppedAndDownStillMovesTheBar) {
  TerminalSession session;
  ASSERT_NO_FATAL_FAILURE(ToMainMenu(session));
  ASSERT_TRUE(BarComesTo(session, kMainMenu, 1));
  const char* torn[] = {"\033[M", "\033[M!", "\033[M!!", "\033[<0;30;1"};
  int item = 1;
  for (const char* report : torn) {
    session.sendKeys(report);
    session.settle(milliseconds(200));
    session.sendKeys(flows::kDown);
    EXPECT_TRUE(BarComesTo(session, kMainMenu, ++item)) << Printable(report);
  }
  EXPECT_TRUE(session.running());
}

// Motion reports: two rows down is Down, two rows up is Up.
TEST(TerminalMouseEndToEnd, MovingTheMouseMovesTheBar) {
  TerminalSession session;
  ASSERT_NO_FATAL_FAILURE(ToMainMenu(session));
  EXPECT_NE(session.output().find(kMotionOn), std::string::npos);
  ASSERT_TRUE(BarComesTo(session, kMainMenu, 1));
  session.sendKeys("\033[<35;40;10M");
  session.sendKeys("\033[<35;40;11M\033[<35;40;12M");
  EXPECT_TRUE(BarComesTo(session, kMainMenu, 2));
  session.sendKeys("\033[<35;40;14M");
  EXPECT_TRUE(BarComesTo(session, kMainMenu, 3));
  session.sendKeys("\033[<35;40;12M");
  EXPECT_TRUE(BarComesTo(session, kMainMenu, 2));
  session.sendKeys("5\r");
  ASSERT_EQ(session.waitExit(), 0);
  EXPECT_TRUE(MotionOffAfterLastOn(session.output()));
}

// Where the program asks for the mouse, and where not.
struct MouseCase {
  const char* name;
  const char* term;
  std::vector<std::string> environment;
  std::vector<std::string> arguments;
  bool asked;
};

void PrintTo(const MouseCase& mouse, std::ostream* out) {
  *out << mouse.name;
}

const MouseCase kMouseCases[] = {
    {"Xterm", "xterm-256color", {}, {}, true},
    // Inside GNU screen, which holds a lone Esc while an application tracks the mouse.
    {"GnuScreen", "screen", {"STY=4242.pts-1.host"}, {}, false},
    {"GnuScreen256", "screen-256color", {"STY=4242.pts-1.host"}, {}, false},
    // tmux names itself screen too; inside GNU screen, tmux's TMUX tells it apart.
    {"TmuxAsScreen", "screen-256color", {"TMUX=/tmp/tmux-1000/default,77,0"}, {}, true},
    {"TmuxInsideGnuScreen",
     "screen",
     {"STY=4242.pts-1.host", "TMUX=/tmp/tmux-1000/default,77,0"},
     {},
     true},
    // The Linux console's kmous is no xterm mouse protocol.
    {"LinuxConsole", "linux", {}, {}, false},
    {"Vt100WithoutMouseKey", "vt100", {}, {}, false},
    // The user keeps the mouse for selecting text.
    {"XtermNoMouse", "xterm-256color", {}, {"--no-mouse"}, false},
    {"LinuxConsoleNoMouse", "linux", {}, {"--no-mouse"}, false},
};

class TerminalMouseRuleEndToEnd : public ::testing::TestWithParam<MouseCase> {};

TEST_P(TerminalMouseRuleEndToEnd, AsksForTheMouseOnlyWhereItWorks) {
  SessionOptions options;
  options.term = GetParam().term;
  options.environment = GetParam().environment;
  options.arguments = GetParam().arguments;
  TerminalSession session(options);
  ASSERT_NO_FATAL_FAILURE(flows::ReachMainMenu(session));
  session.sendKeys("5\r");
  ASSERT_EQ(session.waitExit(), 0);
  for (const char* mode : {"\033[?1000h", "\033[?1002h", "\033[?1003h", "\033[?1006h"}) {
    EXPECT_EQ(session.output().find(mode) != std::string::npos, GetParam().asked)
        << Printable(mode);
  }
  if (GetParam().asked) {
    EXPECT_TRUE(MotionOffAfterLastOn(session.output()));
  }
}

INSTANTIATE_TEST_SUITE_P(Terminals, TerminalMouseRuleEndToEnd, ::testing::ValuesIn(kMouseCases),
                         [](const ::testing::TestParamInfo<MouseCase>& info) {
                           return std::string(info.param.name);
                         });

// Inside GNU screen, Esc leaves the bank description screen for the main menu.
TEST(TerminalMouseRuleEndToEnd, InsideGnuScreenEscLeavesTheDescriptionScreen) {
  SessionOptions options;
  options.term = "screen";
  options.environment = {"STY=4242.pts-1.host"};
  TerminalSession session(options);
  ASSERT_NO_FATAL_FAILURE(ToDescriptionField(session, "HALF TYPED"));
  flows::SendEsc(session);
  EXPECT_TRUE(Shows(session, "(5) - EXIT"));
  EXPECT_TRUE(session.waitForTextGone("ENTER THE BANK DESCRIPTION:")) << session.screenDump();
  EXPECT_EQ(session.output().find("\033[?1000h"), std::string::npos);
}

// Started by a shell with job control: stopped, the terminal is the shell's; continued, the
// screen is back in full (taking the alternate screen back clears it).
TEST(TerminalSignalsEndToEnd, StopGivesTheTerminalBackAndContinuingRepaintsIt) {
  SessionOptions options;
  options.jobControl = true;
  TerminalSession session(options);
  ASSERT_NO_FATAL_FAILURE(ToMainMenu(session));
  session.sendKeys("3");
  ASSERT_TRUE(BarComesTo(session, kMainMenu, 3));
  const std::string before = Picture(session);

  session.signal(SIGTSTP);
  ASSERT_TRUE(Eventually(session, [&] { return session.stopped(); })) << session.screenDump();
  session.settle();
  EXPECT_FALSE(session.alternateScreen());
  EXPECT_TRUE(session.terminalInCookedMode());
  EXPECT_TRUE(session.cursor().visible);
  EXPECT_TRUE(MotionOffAfterLastOn(session.output()));

  session.continueJob();
  EXPECT_TRUE(Eventually(session, [&] { return Picture(session) == before; }))
      << session.screenDump();
  EXPECT_TRUE(session.alternateScreen());
  EXPECT_FALSE(session.terminalInCookedMode());
  EXPECT_FALSE(MotionOffAfterLastOn(session.output()));
  // And the keys act as before.
  session.sendKeys(flows::kDown);
  EXPECT_TRUE(BarComesTo(session, kMainMenu, 4));
  session.sendKeys("5\r");
  EXPECT_EQ(session.waitExit(), 0);
  EXPECT_TRUE(session.terminalInCookedMode());
}

// Without job control (kill -TSTP to a program that leads its own session) nothing stops it:
// the terminal is given back and taken back at once, and every cell is drawn again. A
// continue signal on its own also draws every cell, whatever the terminal showed meanwhile.
TEST(TerminalSignalsEndToEnd, StopWithoutJobControlAndContinueRepaintTheWholeScreen) {
  TerminalSession session;
  ASSERT_NO_FATAL_FAILURE(ToMainMenu(session));
  const std::string before = Picture(session);
  const std::size_t mark = session.output().size();

  session.signal(SIGTSTP);
  ASSERT_TRUE(Eventually(session, [&] {
    const std::size_t left = session.output().find(kLeaveAlternateScreen, mark);
    return left != std::string::npos &&
           session.output().find(kEnterAlternateScreen, left) != std::string::npos;
  })) << "the terminal was not given back and taken again";
  EXPECT_TRUE(Eventually(session, [&] { return Picture(session) == before; }))
      << session.screenDump();
  EXPECT_FALSE(session.terminalInCookedMode());

  session.scribble("\033[H\033[2J\033[5;5HSOMETHING ELSE");
  ASSERT_NE(Picture(session), before);
  session.signal(SIGCONT);
  EXPECT_TRUE(Eventually(session, [&] { return Picture(session) == before; }))
      << session.screenDump();
  EXPECT_TRUE(session.running());
  session.sendKeys("5\r");
  EXPECT_EQ(session.waitExit(), 0);
}

struct UnaddressableCase {
  const char* name;
  const char* term;
  const char* entry;  // a terminfo source compiled for the test; null: the system's entry
};

void PrintTo(const UnaddressableCase& unaddressable, std::ostream* out) {
  *out << unaddressable.name;
}

class UnaddressableTerminalEndToEnd : public ::testing::TestWithParam<UnaddressableCase> {};

// A terminal that cannot place the cursor is refused like an unknown one: one line on the
// error output and status 1, and the terminal as it was.
TEST_P(UnaddressableTerminalEndToEnd, IsRefusedBeforeTheScreen) {
  kelvaro::testing::TempDir terminfo;
  SessionOptions options;
  options.term = GetParam().term;
  if (GetParam().entry != nullptr) {
    const std::string source = terminfo.path() + "/entry.src";
    std::ofstream(source) << GetParam().entry;
    const std::string compile = "tic -o " + terminfo.path() + " " + source + " 2>/dev/null";
    ASSERT_EQ(std::system(compile.c_str()), 0);
    options.environment = {"TERMINFO=" + terminfo.path()};
  }
  TerminalSession session(options);
  const std::optional<int> status = session.waitExit();
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(*status, 1);
  const std::string& output = session.output();
  const std::string expected = std::string("KELVARO cannot start: the terminal type '") +
                               GetParam().term + "' cannot move the cursor";
  EXPECT_NE(output.find(expected), std::string::npos) << Printable(output);
  EXPECT_EQ(output.find('\033'), std::string::npos) << Printable(output);
  EXPECT_TRUE(session.terminalInCookedMode());
}

INSTANTIATE_TEST_SUITE_P(Types, UnaddressableTerminalEndToEnd,
                         ::testing::Values(UnaddressableCase{"Dumb", "dumb", nullptr},
                                           UnaddressableCase{
                                               "GlassTeletype", "kelvaro-glass",
                                               "kelvaro-glass|a screen without cursor addressing,\n"
                                               "\tam, cols#80, lines#25,\n"
                                               "\tbel=^G, clear=\\E[H\\E[2J, cr=\\r, cud1=\\n,\n"
                                               "\tkcud1=\\E[B, kcuu1=\\E[A, setaf=\\E[3%p1%dm,\n"}),
                         [](const ::testing::TestParamInfo<UnaddressableCase>& info) {
                           return std::string(info.param.name);
                         });

// Waiting for a key the program sleeps in one wait on the terminal: five seconds at the main
// menu wake it never, and each key wakes it once, with nothing else sleeping in the way.
TEST(TerminalIdleEndToEnd, WaitingWakesOnlyForAKey) {
  TerminalSession session;
  ASSERT_NO_FATAL_FAILURE(ToMainMenu(session));
  session.settle(milliseconds(300));
  const long idleStart = VoluntarySwitches(session);
  ASSERT_GE(idleStart, 0);
  std::this_thread::sleep_for(std::chrono::seconds(5));
  EXPECT_LE(VoluntarySwitches(session) - idleStart, 2) << "the program woke while idle";

  const long keysStart = VoluntarySwitches(session);
  constexpr int kKeys = 8;
  for (int key = 0; key < kKeys; ++key) {
    session.sendKeys(flows::kDown);
    ASSERT_TRUE(BarComesTo(session, kMainMenu, (key + 1) % 5 + 1));
    session.settle(milliseconds(50));
  }
  EXPECT_LE(VoluntarySwitches(session) - keysStart, 2 * kKeys);
}

}  // namespace
}  // namespace kelvaro::e2e
