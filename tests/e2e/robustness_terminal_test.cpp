// The real program in a terminal under what a terminal can do to it: a hang-up, a terminate
// or an interrupt signal at any screen, a resize in the middle of a field, a burst of pasted
// text, and a print server that has gone away.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <random>
#include <string>

#include "e2e/terminal_session.h"
#include "robustness/robustness_support.h"
#include "support/temp_dir.h"

namespace kelvaro::e2e {
namespace {

using robustness::BytesOf;
using robustness::ReadBytes;
using robustness::SampleBanks;
using robustness::WriteSampleBank;
using std::chrono::milliseconds;

constexpr const char* kPageDown = "\033[6~";
constexpr const char* kEscape = "\033";
constexpr const char* kLeaveAlternateScreen = "\033[?1049l";
constexpr const char* kEnterAlternateScreen = "\033[?1049h";
constexpr const char* kSizeNotice = "KELVARO needs a terminal of at least 80 columns and 25 lines";

bool LeftAfterLastScreen(const std::string& output) {
  const std::size_t left = output.rfind(kLeaveAlternateScreen);
  const std::size_t entered = output.rfind(kEnterAlternateScreen);
  return left != std::string::npos && entered != std::string::npos && left > entered;
}

// Sends keys and waits until the screen shows what they lead to.
bool Step(TerminalSession& session, const std::string& keys, const std::string& shows) {
  session.sendKeys(keys);
  // A lone Esc is told from a sequence only after a short delay.
  if (keys == kEscape) session.settle(milliseconds(100));
  const bool shown = session.waitForText(shows);
  session.settle();
  return shown;
}

// The session with the POLICE bank in its working directory, past the title screen.
bool ToMainMenu(TerminalSession& session) {
  WriteSampleBank(session.workingDirectory(), SampleBanks()[0]);
  return session.waitForText("Press RETURN to continue") && Step(session, " ", "(5) - EXIT");
}
bool ToDescriptionField(TerminalSession& session) {
  return ToMainMenu(session) && Step(session, "1\r", "ENTER THE BANK DESCRIPTION:") &&
         Step(session, "HALF TYPED", "HALF TYPED");
}
bool ToChannelEntry(TerminalSession& session) {
  return ToMainMenu(session) && Step(session, "1\r", "ENTER THE BANK DESCRIPTION:") &&
         Step(session, std::string("NEW\r3\r20\r1") + kPageDown, "FREQUENCY OF THIS CHANNEL:");
}
bool ToUtilityMenu(TerminalSession& session) {
  return ToMainMenu(session) && Step(session, "2\r", "SELECT THE FILE TO OPEN") &&
         Step(session, "\r", "UTILITY MENU");
}

struct ScreenCase {
  const char* name;
  bool (*reach)(TerminalSession&);
};
void PrintTo(const ScreenCase& screen, std::ostream* out) {
  *out << screen.name;
}

constexpr ScreenCase kScreens[] = {
    {"TitleScreen",
     [](TerminalSession& session) { return session.waitForText("Press RETURN to continue"); }},
    {"MainMenu", ToMainMenu},
    {"Introduction",
     [](TerminalSession& session) {
       return ToMainMenu(session) && Step(session, "4\r", "KELVARO (tm)");
     }},
    {"BankDescriptionField", ToDescriptionField},
    {"LimitBox",
     [](TerminalSession& session) {
       return ToMainMenu(session) && Step(session, "1\r", "ENTER THE BANK DESCRIPTION:") &&
              Step(session, std::string("X\r99\r5\r1") + kPageDown, "BANK NUMBER CANNOT EXCEED");
     }},
    {"ChannelEntry", ToChannelEntry},
    {"OpenDialogList",
     [](TerminalSession& session) {
       return ToMainMenu(session) && Step(session, "2\r", "POLICE.#3");
     }},
    {"OpenDialogPathField",
     [](TerminalSession& session) {
       return ToMainMenu(session) && Step(session, "2\r", "POLICE.#3") &&
              Step(session, kEscape, "Current Path:");
     }},
    {"FaultMessage",
     [](TerminalSession& session) {
       return ToMainMenu(session) && Step(session, "2\r", "POLICE.#3") &&
              Step(session, kEscape, "Current Path:") &&
              Step(session, "NOSUCH\r", "DISK ERROR:  PATH NOT FOUND");
     }},
    {"UtilityMenu", ToUtilityMenu},
    {"SaveDialog",
     [](TerminalSession& session) {
       return ToUtilityMenu(session) && Step(session, "1\r", "ENTER FILENAME TO SAVE") &&
              Step(session, "POL", "POL");
     }},
    {"ChannelList",
     [](TerminalSession& session) {
       return ToUtilityMenu(session) && Step(session, "2\r", "DISPATCH");
     }},
    {"PrintingOptions",
     [](TerminalSession& session) {
       return ToUtilityMenu(session) && Step(session, "5\r", "PRINTING OPTIONS");
     }},
    {"View",
     [](TerminalSession& session) {
       return ToUtilityMenu(session) && Step(session, "6\r", "Press RETURN to continue.");
     }},
};

struct SignalCase {
  int number;
  const char* name;
};
void PrintTo(const SignalCase& signal, std::ostream* out) {
  *out << "SIG" << signal.name;
}

constexpr SignalCase kSignals[] = {{SIGHUP, "HUP"}, {SIGTERM, "TERM"}, {SIGINT, "INT"}};

class RobustnessSignalEndToEnd
    : public ::testing::TestWithParam<std::tuple<ScreenCase, SignalCase>> {};

TEST_P(RobustnessSignalEndToEnd, LeavesTheTerminalRestoredAndTheFilesAsTheyWere) {
  const auto& [screen, signal] = GetParam();
  TerminalSession session;
  ASSERT_TRUE(screen.reach(session)) << session.screenDump();
  EXPECT_FALSE(session.terminalInCookedMode());
  session.signal(signal.number);
  const std::optional<int> status = session.waitExit();
  ASSERT_TRUE(status.has_value()) << "the program did not end\n" << session.screenDump();
  EXPECT_EQ(*status, 128 + signal.number);
  EXPECT_TRUE(LeftAfterLastScreen(session.output()));
  EXPECT_FALSE(session.alternateScreen());
  EXPECT_TRUE(session.cursor().visible);
  EXPECT_TRUE(session.terminalInCookedMode());
  if (screen.reach != kScreens[0].reach) {
    EXPECT_EQ(ReadBytes(session.workingDirectory() + "/POLICE.#3"), BytesOf(SampleBanks()[0]));
  }
}

INSTANTIATE_TEST_SUITE_P(
    EveryScreen, RobustnessSignalEndToEnd,
    ::testing::Combine(::testing::ValuesIn(kScreens), ::testing::ValuesIn(kSignals)),
    [](const ::testing::TestParamInfo<std::tuple<ScreenCase, SignalCase>>& info) {
      return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
    });

// In raw mode Ctrl-C is a key like any other, in a field too: the program goes on.
TEST(RobustnessTerminalEndToEnd, ControlCInAFieldIsOnlyAKey) {
  TerminalSession session;
  ASSERT_TRUE(ToDescriptionField(session)) << session.screenDump();
  session.sendKeys("\x03");
  session.settle(milliseconds(300));
  EXPECT_TRUE(session.running());
  ASSERT_TRUE(Step(session, "!", "!")) << session.screenDump();
  const std::string field = session.rowText(11);
  ASSERT_NE(field.find("HALF TYPED"), std::string::npos) << session.screenDump();
  EXPECT_GT(field.find('!'), field.find("HALF TYPED")) << session.screenDump();
  EXPECT_TRUE(Step(session, kEscape, "(5) - EXIT")) << session.screenDump();
  session.sendKeys("5\r");
  EXPECT_EQ(session.waitExit(), 0);
}

// The description field starts at row 11, column 42.
TEST(RobustnessTerminalEndToEnd, ResizeInTheMiddleOfAFieldKeepsTheTypedText) {
  TerminalSession session;
  ASSERT_TRUE(ToDescriptionField(session)) << session.screenDump();
  session.resize(60, 20);
  ASSERT_TRUE(session.waitForText(std::string(kSizeNotice).substr(0, 60))) << session.screenDump();
  session.resize(80, 25);
  ASSERT_TRUE(session.waitForText("ENTER THE BANK DESCRIPTION:")) << session.screenDump();
  ASSERT_TRUE(session.waitForText("< BANK DESCRIPTION INFORMATION >")) << session.screenDump();
  // The bottom band's bar is wider than the small terminal was: only a repaint brings it back.
  std::string bar;
  for (int i = 0; i < 78; ++i) bar += "\u2588";
  ASSERT_TRUE(session.waitForText(bar)) << "the whole screen is repainted\n"
                                        << session.screenDump();
  EXPECT_EQ(session.cellAt(11, 71).text, "\u2502") << session.screenDump();
  EXPECT_TRUE(session.waitForTextGone(kSizeNotice)) << session.screenDump();
  auto field = session.find("HALF TYPED");
  ASSERT_TRUE(field) << session.screenDump();
  EXPECT_EQ(field->row, 11);
  EXPECT_EQ(field->column, 42);

  // Editing goes on where it stood.
  ASSERT_TRUE(Step(session, " TEXT", "HALF TYPED TEXT")) << session.screenDump();
  EXPECT_EQ(session.cursor().row, 11);
  EXPECT_EQ(session.cursor().column, 42 + 15);
  EXPECT_TRUE(session.cursor().visible);

  // And the text is the field's value: the next field takes over and the check passes.
  ASSERT_TRUE(Step(session, std::string("\r3\r20\r1") + kPageDown, "FREQUENCY OF THIS CHANNEL:"))
      << session.screenDump();
  EXPECT_TRUE(session.waitForText("HALF TYPED TEXT")) << "the bank's description on the screen\n"
                                                      << session.screenDump();
}

TEST(RobustnessTerminalEndToEnd, ResizeInAChannelFieldKeepsEveryField) {
  TerminalSession session;
  ASSERT_TRUE(ToChannelEntry(session)) << session.screenDump();
  ASSERT_TRUE(Step(session, "7\r154.135", "154.135")) << session.screenDump();
  session.resize(60, 20);
  ASSERT_TRUE(session.waitForText(std::string(kSizeNotice).substr(0, 60))) << session.screenDump();
  session.resize(80, 25);
  ASSERT_TRUE(session.waitForText("FREQUENCY OF THIS CHANNEL:")) << session.screenDump();
  EXPECT_TRUE(session.waitForText("154.135")) << session.screenDump();
  ASSERT_TRUE(Step(session, "5", "154.1355")) << "the frequency is still being edited\n"
                                              << session.screenDump();
  ASSERT_TRUE(Step(session, "\rAM", "AM")) << session.screenDump();
  auto channel = session.find("FREQUENCY OF THIS CHANNEL:");
  ASSERT_TRUE(channel);
  EXPECT_NE(session.rowText(channel->row).find("7"), std::string::npos) << session.screenDump();
}

// A paste reaches the program as one burst of bytes; every character arrives, in order.
TEST(RobustnessTerminalEndToEnd, APastedBurstArrivesWholeInATextField) {
  TerminalSession session;
  ASSERT_TRUE(ToMainMenu(session) && Step(session, "1\r", "ENTER THE BANK DESCRIPTION:"))
      << session.screenDump();
  session.sendKeys("CITY POLICE, DOWNTOWN Ü+É 9");  // 27 characters, the field's width
  ASSERT_TRUE(session.waitForText("CITY POLICE, DOWNTOWN Ü+É 9")) << session.screenDump();
}

// A paste larger than the input the program holds at once: the terminal keeps the rest until
// it is read, and every key arrives, in order, a key string cut at the bound included. Each
// Left and Right pair puts the cursor back at the text's end: a lost Left would move on to
// the next field, a lost Right leave the cursor inside the text.
TEST(RobustnessTerminalEndToEnd, APasteLargerThanTheHeldInputArrivesWhole) {
  TerminalSession session;
  ASSERT_TRUE(ToMainMenu(session) && Step(session, "1\r", "ENTER THE BANK DESCRIPTION:") &&
              Step(session, "END", "DESCRIPTION:END"))
      << session.screenDump();
  std::string paste;
  for (int i = 0; i < 1500; ++i) paste += "\033[D\033[C";
  session.sendKeys(paste + "!");
  ASSERT_TRUE(session.waitForText("ENTER THE BANK DESCRIPTION:END!", milliseconds(30000)))
      << session.screenDump();
  EXPECT_EQ(session.cursor().row, 11);
  EXPECT_EQ(session.cursor().column, 42 + 4);
}

TEST(RobustnessTerminalEndToEnd, APastedBurstAcrossFieldsFillsEachOfThem) {
  TerminalSession session;
  ASSERT_TRUE(ToChannelEntry(session)) << session.screenDump();
  session.sendKeys("12\r460.0250\rNFM\rNORTH PRECINCT\rTACTICAL TWO\rENCRYPTED");
  ASSERT_TRUE(session.waitForText("ENCRYPTED")) << session.screenDump();
  for (const char* text : {"460.0250", "NFM", "NORTH PRECINCT", "TACTICAL TWO"}) {
    EXPECT_TRUE(session.find(text)) << text << "\n" << session.screenDump();
  }
  auto channel = session.find("FREQUENCY OF THIS CHANNEL:");
  ASSERT_TRUE(channel);
  EXPECT_NE(session.rowText(channel->row).find("12"), std::string::npos) << session.screenDump();
  // The paste was taken as typed: the channel is stored and the next one is asked for.
  ASSERT_TRUE(Step(session, kPageDown, "(Y or N)")) << session.screenDump();
  ASSERT_TRUE(Step(session, "N", "UTILITY MENU")) << session.screenDump();
}

// The peak resident memory of a process so far, in KiB (VmHWM); -1 when unknown.
long PeakResidentKiB(pid_t pid) {
  std::FILE* status = std::fopen(("/proc/" + std::to_string(pid) + "/status").c_str(), "r");
  if (status == nullptr) return -1;
  long peak = -1;
  char line[256];
  while (std::fgets(line, sizeof line, status) != nullptr) {
    if (std::sscanf(line, "VmHWM: %ld kB", &peak) == 1) break;
  }
  std::fclose(status);
  return peak;
}

std::size_t Bells(const std::string& output) {
  return static_cast<std::size_t>(std::count(output.begin(), output.end(), '\a'));
}

// Keys that come while a message pauses are kept as the PC's keyboard buffer kept them: the
// first 15, and the rest dropped with one beep.
TEST(RobustnessTerminalEndToEnd, KeysDuringAMessageAreKeptUpToFifteenWithOneBeep) {
  TerminalSession session;
  ASSERT_TRUE(ToMainMenu(session) && Step(session, "1\r", "ENTER THE BANK DESCRIPTION:"))
      << session.screenDump();
  const std::size_t before = session.output().size();
  // PgDn with the fields empty: the message and its pause, with 20 letters typed behind it.
  session.sendKeys(std::string(kPageDown) + "ABCDEFGHIJKLMNOPQRST");
  ASSERT_TRUE(session.waitForText("ENTER THE BANK DESCRIPTION:ABCDEFGHIJKLMNO"))
      << session.screenDump();
  session.settle(milliseconds(300));
  EXPECT_FALSE(session.find("ABCDEFGHIJKLMNOP")) << session.screenDump();
  // The message's own beep, and one for the letters dropped.
  EXPECT_EQ(Bells(session.output().substr(before)), 2u);
  // Typing goes on as before.
  ASSERT_TRUE(Step(session, "Z", "ENTER THE BANK DESCRIPTION:ABCDEFGHIJKLMNOZ"))
      << session.screenDump();
}

// PgDn written as fast as the terminal takes it, on the bank description screen with its fields
// empty: every key asks for the message and its pause. The program holds a few KiB of input
// and 15 keys at most, so its memory stays flat, and once the flood stops it answers Esc
// after the few keys it kept (typed again, as a user would, while those are answered).
TEST(RobustnessTerminalEndToEnd, AKeyFloodDuringMessagesStaysBoundedAndEscIsAnsweredAfterIt) {
  SessionOptions options;
#if defined(__SANITIZE_ADDRESS__)
  // AddressSanitizer's quarantine would keep every freed byte of the flood's messages.
  options.environment = {"ASAN_OPTIONS=quarantine_size_mb=4:detect_leaks=0"};
#endif
  TerminalSession session(options);
  ASSERT_TRUE(ToMainMenu(session) && Step(session, "1\r", "ENTER THE BANK DESCRIPTION:"))
      << session.screenDump();
  std::string flood;
  for (int i = 0; i < 1024; ++i) flood += kPageDown;
  using Clock = std::chrono::steady_clock;
  std::size_t sent = 0;
  for (const auto end = Clock::now() + std::chrono::seconds(8); Clock::now() < end;) {
    session.sendKeys(flood);
    sent += flood.size();
  }
  const long peak = PeakResidentKiB(session.pid());
  ASSERT_GT(peak, 0);
  EXPECT_LT(peak, 64 * 1024) << "KiB resident after " << sent << " bytes of PgDn";
  EXPECT_TRUE(session.running());

  bool answered = false;
  for (const auto end = Clock::now() + std::chrono::seconds(25); !answered && Clock::now() < end;) {
    session.sendKeys(kEscape);
    answered = session.waitForText("(5) - EXIT", milliseconds(1000)) &&
               !session.find("ENTER THE BANK DESCRIPTION:");
  }
  EXPECT_TRUE(answered) << session.screenDump();
  EXPECT_LT(PeakResidentKiB(session.pid()), 64 * 1024);
  std::printf("%zu bytes of PgDn in 8 s, %ld KiB resident at the most\n", sent,
              PeakResidentKiB(session.pid()));
}

// A print server that was there and has gone: its socket is closed and removed.
TEST(RobustnessTerminalEndToEnd, APrintServerThatIsGoneShowsThePrinterMessage) {
  kelvaro::testing::TempDir spool;
  const std::string socketPath = spool.path() + "/cups.sock";
  {
    const int server = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(server, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(server, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::listen(server, 1);
    ::close(server);
    ::unlink(socketPath.c_str());
  }
  SessionOptions options;
  options.environment = {"CUPS_SERVER=" + socketPath};
  TerminalSession session(options);
  ASSERT_TRUE(ToUtilityMenu(session)) << session.screenDump();
  ASSERT_TRUE(Step(session, "5\r", "PRINTING OPTIONS")) << session.screenDump();
  ASSERT_TRUE(Step(session, "R", "PRINTER NOT RESPONDING Press any key..")) << session.screenDump();
  EXPECT_TRUE(session.running());
  ASSERT_TRUE(Step(session, " ", "PRINTING OPTIONS")) << session.screenDump();
  EXPECT_TRUE(session.waitForTextGone("PRINTER NOT RESPONDING")) << session.screenDump();
  ASSERT_TRUE(Step(session, kEscape, "UTILITY MENU")) << session.screenDump();
  ASSERT_TRUE(Step(session, "7\r", "(5) - EXIT")) << session.screenDump();
  session.sendKeys("5\r");
  EXPECT_EQ(session.waitExit(), 0);
  EXPECT_EQ(ReadBytes(session.workingDirectory() + "/POLICE.#3"), BytesOf(SampleBanks()[0]));
}

// Random bytes as a terminal can deliver them: keys, key sequences cut in half, mouse reports,
// bytes that are no UTF-8, resizes. The program either goes on or leaves by its own exit, and
// the terminal is restored. Z is never typed, so no save can reach drive Z:, the real root;
// the print server is one that is not there.
class RobustnessTerminalMonkey : public ::testing::TestWithParam<unsigned> {};

// Random chunks of what a terminal sends; Z never comes, and a lower-case z is a Y. Nor do
// the bytes a terminal in its normal mode turns into signals or flow control (Ctrl-C, -\, -Z,
// -Y, -S, -Q): once the program has left by its exit the terminal is the shell's again, and
// such a byte typed in that moment would stop the process, not the program. In the program
// they are plain keys (ControlCInAFieldIsOnlyAKey and the main menu's end-to-end tests).
std::string RandomChunk(std::mt19937& random) {
  static constexpr const char* kSequences[] = {
      "\033[6~",
      "\033[5~",
      "\033OP",
      "\033[21~",
      "\033OA",
      "\033OB",
      "\033OC",
      "\033OD",
      "\033[H",
      "\033[F",
      "\033[2~",
      "\033[3~",
      "\033[Z",
      "\033[1;5H",
      "\033[",
      "\033O",
      "\033[1;5",
      "\033[<2;5;5M",
      "\033[M !!",
      "\r",
      "\t",
      "\x7f",
      "\b",
      "\033",
      "\033[<0;30;12M\033[<0;30;12m",
      // A terminal's answers and titles, whole or cut short, and keypad keys.
      "\033]0;a title\007",
      "\033]11;rgb:0000/0000/0000\033\\",
      "\033P1$r0m\033\\",
      "\033]0;cut",
      "\033_",
      "\033Ox",
      "\033Or",
      "\033On",
      "\033Om",
  };
  static constexpr char kTyped[] = "0123456789012345YNCRABCDEFGHIJKLMNOPQRSTUVWXY .-\\:";
  std::string bytes;
  switch (random() % 10) {
    case 0:
    case 1:
    case 2:
      bytes = kSequences[random() % (sizeof kSequences / sizeof kSequences[0])];
      break;
    case 3:  // bytes of any value: broken UTF-8, control characters
      for (unsigned i = 1 + random() % 4; i > 0; --i) bytes += static_cast<char>(random() % 256);
      break;
    case 4:
      bytes = "\xc3\x89";  // É, in code page 437
      break;
    default:
      for (unsigned i = 1 + random() % 3; i > 0; --i)
        bytes += kTyped[random() % (sizeof kTyped - 1)];
  }
  for (char& c : bytes) {
    if (c == 'Z' || c == 'z') c = 'Y';
    if (c == '\x03' || c == '\x1c' || c == '\x1a' || c == '\x19' || c == '\x13' || c == '\x11') {
      c = '.';
    }
  }
  return bytes;
}

TEST_P(RobustnessTerminalMonkey, RandomBytesNeitherCrashNorFault) {
  constexpr int kChunks = 3000;
  std::mt19937 random(GetParam());
  int chunk = 0;
  int sessions = 0;
  while (chunk < kChunks) {
    ++sessions;
    SessionOptions options;
    options.environment = {"CUPS_SERVER=/nonexistent/kelvaro-no-cups.sock"};
    TerminalSession session(options);
    WriteSampleBank(session.workingDirectory(), SampleBanks()[0]);
    ASSERT_TRUE(session.waitForText("Press RETURN to continue")) << session.screenDump();
    for (; chunk < kChunks && session.running(); ++chunk) {
      session.sendKeys(RandomChunk(random));
      if (chunk % 40 == 0) session.settle(milliseconds(20), milliseconds(200));
      if (random() % 300 == 0) {
        session.resize(40 + static_cast<int>(random() % 80), 10 + static_cast<int>(random() % 30));
        session.settle(milliseconds(20), milliseconds(200));
        session.resize(80, 25);
      }
    }
    session.settle(milliseconds(100));
    if (session.running()) session.signal(SIGTERM);
    const std::optional<int> status = session.waitExit();
    ASSERT_TRUE(status.has_value()) << session.screenDump();
    // Either the signal ended it, or it left by the menu's exit (perhaps just before the signal
    // came): nothing else may end it.
    const bool exited = session.output().find("Thank you for using KELVARO") != std::string::npos;
    EXPECT_EQ(*status, exited ? 0 : 128 + SIGTERM) << "chunk " << chunk << "\n"
                                                   << session.screenDump();
    EXPECT_TRUE(LeftAfterLastScreen(session.output()));
    EXPECT_TRUE(session.terminalInCookedMode());
    EXPECT_TRUE(robustness::UnreadableBankFiles(session.workingDirectory()).empty());
    if (::testing::Test::HasFailure()) break;
  }
  std::printf("seed %u: %d chunks in %d sessions\n", GetParam(), chunk, sessions);
}

INSTANTIATE_TEST_SUITE_P(Seeds, RobustnessTerminalMonkey, ::testing::Values(1u, 2u, 3u, 4u));

}  // namespace
}  // namespace kelvaro::e2e
