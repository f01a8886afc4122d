// What a terminal sends that is no key, on the real program in a field that holds a text:
// terminal strings (a title, a colour or status reply), with ESC or with a C1 introducer in
// UTF-8, control sequences too long for any key, odd mouse reports. Then xterm's
// meta-sends-escape on every way in and out, and the application keypad as the PC's keypad.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/flows_support.h"
#include "e2e/terminal_session.h"

namespace kelvaro::e2e {
namespace {

using flows::Eventually;
using flows::Shows;
using std::chrono::milliseconds;

// The description field starts at row 11, column 42.
constexpr int kFieldRow = 11;
constexpr int kFieldColumn = 42;
constexpr const char* kTyped = "HALF TYPED";
constexpr int kTypedLength = 10;

constexpr const char* kMetaSave = "\033[?1036s";
constexpr const char* kMetaSet = "\033[?1036h";
constexpr const char* kMetaRestore = "\033[?1036r";

void ToDescriptionField(TerminalSession& session, const std::string& typed) {
  ASSERT_NO_FATAL_FAILURE(flows::ReachMainMenu(session));
  session.sendKeys("1\r");
  ASSERT_TRUE(Shows(session, "ENTER THE BANK DESCRIPTION:"));
  session.sendKeys(typed);
  ASSERT_TRUE(Shows(session, typed));
}

struct NoKeyCase {
  const char* name;
  std::vector<std::string> pieces;  // written one after the other
};

void PrintTo(const NoKeyCase& noKey, std::ostream* out) {
  *out << noKey.name;
}

// Splits bytes into pieces of at most the size given.
std::vector<std::string> Pieces(const std::string& bytes, std::size_t size) {
  std::vector<std::string> pieces;
  for (std::size_t at = 0; at < bytes.size(); at += size) pieces.push_back(bytes.substr(at, size));
  return pieces;
}

const std::string kOscBel = "\033]0;a title\007";
const std::string kOscSt = "\033]11;rgb:0000/0000/0000\033\\";
const std::string kDcs = "\033P1$r0;1m\033\\";
const std::string kApc = "\033_Gi=31;OK\033\\";
const std::string kPm = "\033^a private message\033\\";
const std::string kSos = "\033Xa string\033\\";
const std::string kC1Osc =
    "\xc2\x9d"
    "0;a title\xc2\x9c";  // U+009D OSC ... U+009C ST
const std::string kC1Dcs =
    "\xc2\x90"
    "1$r0;1m\xc2\x9c";
const std::string kLongCsi = "\033[" + std::string(297, '1') + "~";
const std::string kLongMouseReport = "\033[<0;" + std::string(291, '7') + ";4;5M";

const NoKeyCase kNoKeys[] = {
    {"OscEndedByBel", {kOscBel}},
    {"OscEndedBySt", {kOscSt}},
    {"Dcs", {kDcs}},
    {"Apc", {kApc}},
    {"Pm", {kPm}},
    {"Sos", {kSos}},
    {"Csi300Bytes", {kLongCsi}},
    {"OversizedSgrMouseReport", {kLongMouseReport}},
    {"C1OscEndedByC1St", {kC1Osc}},
    {"C1Dcs", {kC1Dcs}},
    {"C1OscInPieces",
     {"\xc2",
      "\x9d"
      "0;a ti",
      "tle\xc2", "\x9c"}},
    {"OscEndedByBelInPieces", Pieces(kOscBel, 3)},
    {"OscEndedByStInPieces", {"\033]11;rgb:0000/0000/0000\033", "\\"}},
    {"DcsInPieces", Pieces(kDcs, 2)},
    {"ApcInPieces", Pieces(kApc, 4)},
    {"PmInPieces", Pieces(kPm, 5)},
    {"SosInPieces", Pieces(kSos, 3)},
    {"Csi300BytesInPieces", Pieces(kLongCsi, 70)},
    {"OversizedSgrMouseReportInPieces", Pieces(kLongMouseReport, 50)},
};

class NoKeyInAFieldEndToEnd : public ::testing::TestWithParam<NoKeyCase> {};

// The field keeps its text and its cursor, and the key typed next is typed as itself.
TEST_P(NoKeyInAFieldEndToEnd, LeavesTheFieldAsItWas) {
  TerminalSession session;
  ASSERT_NO_FATAL_FAILURE(ToDescriptionField(session, kTyped));
  ASSERT_TRUE(flows::CursorAt(session, kFieldRow, kFieldColumn + kTypedLength));
  for (const std::string& piece : GetParam().pieces) {
    session.sendKeys(piece);
    // Written apart, and read apart, as a terminal's reply over a slow line may come.
    std::this_thread::sleep_for(milliseconds(2));
  }
  session.settle(milliseconds(300));
  EXPECT_TRUE(flows::TextIsAt(session, kFieldRow, kFieldColumn, std::string(kTyped) + "    "));
  EXPECT_TRUE(flows::CursorAt(session, kFieldRow, kFieldColumn + kTypedLength))
      << session.screenDump();
  session.sendKeys("!");
  EXPECT_TRUE(Eventually(session, [&] {
    return flows::TextIsAt(session, kFieldRow, kFieldColumn, std::string(kTyped) + "!   ");
  })) << session.screenDump();
  EXPECT_TRUE(flows::CursorAt(session, kFieldRow, kFieldColumn + kTypedLength + 1))
      << session.screenDump();
  EXPECT_TRUE(session.running());
}

INSTANTIATE_TEST_SUITE_P(Bytes, NoKeyInAFieldEndToEnd, ::testing::ValuesIn(kNoKeys),
                         [](const ::testing::TestParamInfo<NoKeyCase>& info) {
                           return std::string(info.param.name);
                         });

// A way out of the program and what shows it was taken.
struct WayOut {
  const char* name;
  int signalNumber;  // 0: the main menu's exit
  int status;
};

void PrintTo(const WayOut& way, std::ostream* out) {
  *out << way.name;
}

class MetaSendsEscapeEndToEnd : public ::testing::TestWithParam<WayOut> {};

// Set after it is saved before the first screen, and put back after the last byte the
// program writes to its screen.
TEST_P(MetaSendsEscapeEndToEnd, IsSetAtTheStartAndPutBackOnTheWayOut) {
  TerminalSession session;
  ASSERT_NO_FATAL_FAILURE(flows::ReachMainMenu(session));
  const std::string& output = session.output();
  const std::size_t saved = output.find(kMetaSave);
  ASSERT_NE(saved, std::string::npos);
  EXPECT_EQ(output.find(kMetaSet), saved + std::string(kMetaSave).size());
  EXPECT_LT(output.find(kMetaSet), output.find("KELVARO"));
  EXPECT_EQ(output.find(kMetaRestore), std::string::npos);

  if (GetParam().signalNumber == 0) {
    session.sendKeys("5\r");
  } else {
    session.signal(GetParam().signalNumber);
  }
  ASSERT_EQ(session.waitExit(), GetParam().status) << session.screenDump();
  const std::size_t restored = session.output().rfind(kMetaRestore);
  ASSERT_NE(restored, std::string::npos);
  EXPECT_GT(restored, session.output().rfind(kMetaSet));
  EXPECT_FALSE(session.alternateScreen());
  EXPECT_TRUE(session.terminalInCookedMode());
}

INSTANTIATE_TEST_SUITE_P(WaysOut, MetaSendsEscapeEndToEnd,
                         ::testing::Values(WayOut{"Exit", 0, 0},
                                           WayOut{"Terminate", SIGTERM, 128 + SIGTERM},
                                           WayOut{"HangUp", SIGHUP, 128 + SIGHUP},
                                           WayOut{"Interrupt", SIGINT, 128 + SIGINT},
                                           WayOut{"Crash", SIGSEGV, 128 + SIGSEGV}),
                         [](const ::testing::TestParamInfo<WayOut>& info) {
                           return std::string(info.param.name);
                         });

// A kit fault on the real terminal: its message, a key, and the program ends with status 1 and
// the fault's line on the error output, meta-sends-escape put back.
TEST(MetaSendsEscapeEndToEnd, IsPutBackAfterAKitFault) {
  SessionOptions options;
  options.binary = KELVARO_NARROW_TERMINAL;
  TerminalSession session(options);
  ASSERT_TRUE(session.waitForText("WINDOW WON'T FIT")) << session.screenDump();
  session.settle();
  EXPECT_NE(session.output().find(kMetaSet), std::string::npos);
  EXPECT_EQ(session.output().find(kMetaRestore), std::string::npos);
  session.sendKeys(" ");
  ASSERT_EQ(session.waitExit(), 1) << session.screenDump();
  const std::size_t restored = session.output().rfind(kMetaRestore);
  ASSERT_NE(restored, std::string::npos);
  EXPECT_GT(restored, session.output().rfind(kMetaSet));
  EXPECT_GT(session.output().rfind("WINDOW WON'T FIT"), restored) << "the fault's line";
  EXPECT_FALSE(session.alternateScreen());
  EXPECT_TRUE(session.terminalInCookedMode());
}

// Stopped, the shell has its own setting back; continued, the program sets it again.
TEST(MetaSendsEscapeEndToEnd, IsPutBackWhileStoppedAndSetAgainAfter) {
  SessionOptions options;
  options.jobControl = true;
  TerminalSession session(options);
  ASSERT_NO_FATAL_FAILURE(flows::ReachMainMenu(session));
  session.signal(SIGTSTP);
  ASSERT_TRUE(Eventually(session, [&] { return session.stopped(); })) << session.screenDump();
  session.settle();
  const std::size_t stopped = session.output().size();
  EXPECT_GT(session.output().rfind(kMetaRestore), session.output().rfind(kMetaSet));

  session.continueJob();
  ASSERT_TRUE(Eventually(session, [&] {
    const std::size_t set = session.output().rfind(kMetaSet);
    return set != std::string::npos && set > stopped;
  })) << "not set again after the stop";
  EXPECT_GT(session.output().rfind(kMetaSave), stopped);
  session.sendKeys("5\r");
  ASSERT_EQ(session.waitExit(), 0);
  EXPECT_GT(session.output().rfind(kMetaRestore), session.output().rfind(kMetaSet));
}

// A terminal that is no xterm may read the same bytes as something else: none are sent.
TEST(MetaSendsEscapeEndToEnd, IsLeftAloneOutsideXterm) {
  for (const char* term : {"rxvt-unicode-256color", "screen-256color", "linux"}) {
    SessionOptions options;
    options.term = term;
    TerminalSession session(options);
    ASSERT_NO_FATAL_FAILURE(flows::ReachMainMenu(session));
    session.sendKeys("5\r");
    ASSERT_EQ(session.waitExit(), 0) << term;
    EXPECT_EQ(session.output().find("1036"), std::string::npos) << term;
  }
}

constexpr const char* kMainMenu[] = {
    "(1) - CREATE A NEW BANK LISTING",
    "(2) - MODIFY AN EXISTING BANK LISTING",
    "(3) - PRINT A BANK LISTING",
    "(4) - INTRODUCTION",
    "(5) - EXIT",
};
constexpr int kAnsiBlue = 4;

// The item of the main menu the bar is on: its items are light grey on blue there, or,
// without colours, not reversed as the menu's body is.
int BarItem(TerminalSession& session) {
  for (int i = 0; i < 5; ++i) {
    auto line = session.find(kMainMenu[i]);
    if (!line) continue;
    const ScreenCell cell = session.cellAt(line->row, line->column + 6);
    if (cell.background == kAnsiBlue || (cell.background == -1 && !cell.reverse)) return i + 1;
  }
  return 0;
}

// The terminals whose keypad sends the application keypad's strings with NumLock off, under
// their own terminfo entries (vt100's and mlterm's name the keypad's strings as other keys).
class KeypadEndToEnd : public ::testing::TestWithParam<const char*> {
 protected:
  static SessionOptions Options() {
    SessionOptions options;
    options.term = GetParam();
    return options;
  }
};

struct KeypadStep {
  const char* key;    // its name on the keypad
  const char* bytes;  // what the keypad sends for it in application mode
  int item;           // the bar's item after it
};

// The keypad's arrows, Home, End, PgUp and PgDn with NumLock off move the bar as the PC's do.
TEST_P(KeypadEndToEnd, MovesTheMenuBar) {
  TerminalSession session(Options());
  ASSERT_NO_FATAL_FAILURE(flows::ReachMainMenu(session));
  const KeypadStep steps[] = {
      {"2 (Down)", "\033Or", 2}, {"2 (Down)", "\033Or", 3},    {"8 (Up)", "\033Ox", 2},
      {"1 (End)", "\033Oq", 5},  {"7 (Home)", "\033Ow", 1},    {"3 (PgDn)", "\033Os", 5},
      {"9 (PgUp)", "\033Oy", 1}, {"5 (nothing)", "\033Ou", 1}, {"Enter", "\033OM", 0},
  };
  for (const KeypadStep& step : steps) {
    session.sendKeys(step.bytes);
    if (step.item == 0) {
      EXPECT_TRUE(Shows(session, "ENTER THE BANK DESCRIPTION:")) << step.key;
      continue;
    }
    EXPECT_TRUE(Eventually(session, [&] { return BarItem(session) == step.item; }))
        << step.key << ": the bar is on " << BarItem(session) << "\n"
        << session.screenDump();
    session.settle(milliseconds(50));
  }
}

struct KeypadEdit {
  const char* key;
  const char* bytes;
  const char* text;  // the field's first cells after it
  int cursor;        // the cursor's column after it
};

// In a field: the arrows, Del, Home and End move and edit as the PC's keypad does with
// NumLock off, minus and plus are typed, Ins switches to overtype and Enter goes on.
TEST_P(KeypadEndToEnd, EditsAField) {
  TerminalSession session(Options());
  ASSERT_NO_FATAL_FAILURE(ToDescriptionField(session, "ABC"));
  const KeypadEdit edits[] = {
      {"4 (Left)", "\033Ot", "ABC ", kFieldColumn + 2},
      {"4 (Left)", "\033Ot", "ABC ", kFieldColumn + 1},
      {". (Del)", "\033On", "AC  ", kFieldColumn + 1},
      {"+", "\033Ok", "A+C ", kFieldColumn + 2},
      {"-", "\033Om", "A+-C", kFieldColumn + 3},
      {"7 (Home)", "\033Ow", "A+-C", kFieldColumn},
      {"6 (Right)", "\033Ov", "A+-C", kFieldColumn + 1},
      {"1 (End)", "\033Oq", "A+-C", kFieldColumn + 4},
      {"0 (Ins)", "\033Op", "A+-C", kFieldColumn + 4},
      {"7 (Home)", "\033Ow", "A+-C", kFieldColumn},
      {"-", "\033Om", "-+-C", kFieldColumn + 1},  // overtyped
  };
  for (const KeypadEdit& edit : edits) {
    session.sendKeys(edit.bytes);
    EXPECT_TRUE(Eventually(session,
                           [&] {
                             return flows::TextIsAt(session, kFieldRow, kFieldColumn, edit.text) &&
                                    flows::CursorAt(session, kFieldRow, edit.cursor);
                           }))
        << edit.key << "\n"
        << session.screenDump();
  }
  session.sendKeys("\033OM");
  EXPECT_TRUE(Eventually(session, [&] { return session.cursor().row == kFieldRow + 2; }))
      << "Enter goes to the next field\n"
      << session.screenDump();
}

INSTANTIATE_TEST_SUITE_P(Terminals, KeypadEndToEnd,
                         ::testing::Values("rxvt-unicode-256color", "mlterm", "vt100"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           std::string name = info.param;
                           for (char& c : name) {
                             if (c == '-') c = '_';
                           }
                           return name;
                         });

}  // namespace
}  // namespace kelvaro::e2e
