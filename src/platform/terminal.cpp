#include "platform/terminal.h"

// The wrapper macros of curses (clear, erase, move, timeout, ...) would collide with C++
// names; the functions are used instead.
#define NCURSES_NOMACROS
#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>
#include <wchar.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/cp437.h"
#include "platform/curses_keys.h"
#include "platform/host_files.h"
#include "platform/spooler.h"

namespace kelvaro {
namespace {

constexpr const char* kSizeNotice = "KELVARO needs a terminal of at least 80 columns and 25 lines";
constexpr int kEscapeDelayMilliseconds = 25;
constexpr std::array kCgaToCurses = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                     COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

// Signals that end the program: the terminal is restored and the status is 128 + signal.
constexpr std::array kEndSignals = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
// Signals of a crash: the terminal is restored and the signal raised again, so the crash
// is reported (and dumped) as usual.
constexpr std::array kCrashSignals = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
// Signals the waiting program answers: a resize, a stop and the continuation after one.
constexpr std::array kWaitSignals = {SIGWINCH, SIGTSTP, SIGCONT};

// Any-event mouse tracking (motion too, where the terminal has it; buttons only where it
// has just the older modes) in the SGR form of report.
constexpr const char* kMouseOn = "\033[?1000h\033[?1002h\033[?1003h\033[?1006h";
constexpr const char* kMouseOff = "\033[?1003l\033[?1002l\033[?1000l\033[?1006l";

// What a signal handler writes to give the terminal back. It cannot call into curses, so
// the bytes are prepared beforehand; two buffers, so a handler never sees one half-built.
struct RestoreBytes {
  std::array<char, 1024> bytes{};
  std::size_t length = 0;
};
RestoreBytes gRestoreBytes[2];
volatile std::sig_atomic_t gRestoreIndex = 0;
volatile std::sig_atomic_t gTerminalTaken = 0;
int gTerminalFd = STDOUT_FILENO;
termios gShellModes{};
bool gHaveShellModes = false;
struct sigaction gPreviousEndActions[kEndSignals.size()];
struct sigaction gPreviousCrashActions[kCrashSignals.size()];
struct sigaction gPreviousWaitActions[kWaitSignals.size()];
TerminalPlatform* gActivePlatform = nullptr;

// What the signal handlers leave for the waiting program, which a byte in the wake-up pipe
// calls out of its wait.
volatile std::sig_atomic_t gResized = 0;
volatile std::sig_atomic_t gContinued = 0;
int gWakePipe[2] = {-1, -1};

void WriteAll(int fd, const char* data, std::size_t length) {
  while (length > 0) {
    ssize_t written = ::write(fd, data, length);
    if (written < 0) {
      if (errno == EINTR) continue;
      return;
    }
    data += written;
    length -= static_cast<std::size_t>(written);
  }
}

// Async-signal-safe: writes the prepared bytes and puts back the shell's terminal modes.
void RestoreTerminalNow() {
  if (!gTerminalTaken) return;
  gTerminalTaken = 0;
  const RestoreBytes& restore = gRestoreBytes[gRestoreIndex];
  WriteAll(gTerminalFd, restore.bytes.data(), restore.length);
  if (gHaveShellModes) ::tcsetattr(gTerminalFd, TCSANOW, &gShellModes);
}

extern "C" void OnEndSignal(int signalNumber) {
  RemoveTemporaryFileNow();
  RestoreTerminalNow();
  ::_exit(128 + signalNumber);
}

extern "C" void OnCrashSignal(int signalNumber) {
  RestoreTerminalNow();
  std::signal(signalNumber, SIG_DFL);
  std::raise(signalNumber);
}

void WakeUp() {
  if (gWakePipe[1] >= 0 && ::write(gWakePipe[1], "", 1) < 0) {
    // The pipe is full: a wake-up is already waiting.
  }
}

// A stop (kill -TSTP, or a shell's suspend): the terminal goes back to the shell while the
// program is stopped, and the program takes it back once it goes on. Where no shell could
// continue a stopped program the stop does not happen, and the terminal is taken back at once.
void StopNow(int signalNumber) {
  RestoreTerminalNow();
  struct sigaction stop {};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  struct sigaction ours {};
  ::sigaction(signalNumber, &stop, &ours);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signalNumber);
  ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
  ::raise(signalNumber);
  ::sigprocmask(SIG_BLOCK, &only, nullptr);
  ::sigaction(signalNumber, &ours, nullptr);
}

extern "C" void OnWaitSignal(int signalNumber) {
  const int savedErrno = errno;
  if (signalNumber == SIGWINCH) {
    gResized = 1;
  } else {
    if (signalNumber == SIGTSTP) StopNow(signalNumber);
    // Whatever the terminal showed while the program was stopped, it is drawn anew.
    gContinued = 1;
  }
  WakeUp();
  errno = savedErrno;
}

void InstallSignalHandlers() {
  struct sigaction action {};
  sigfillset(&action.sa_mask);
  action.sa_handler = OnEndSignal;
  for (std::size_t i = 0; i < kEndSignals.size(); ++i) {
    ::sigaction(kEndSignals[i], &action, &gPreviousEndActions[i]);
  }
  action.sa_handler = OnWaitSignal;
  action.sa_flags = SA_RESTART;
  for (std::size_t i = 0; i < kWaitSignals.size(); ++i) {
    ::sigaction(kWaitSignals[i], &action, &gPreviousWaitActions[i]);
  }
  action.sa_handler = OnCrashSignal;
  action.sa_flags = SA_RESETHAND | SA_NODEFER;
  for (std::size_t i = 0; i < kCrashSignals.size(); ++i) {
    ::sigaction(kCrashSignals[i], &action, &gPreviousCrashActions[i]);
  }
}

void RemoveSignalHandlers() {
  for (std::size_t i = 0; i < kEndSignals.size(); ++i) {
    ::sigaction(kEndSignals[i], &gPreviousEndActions[i], nullptr);
  }
  for (std::size_t i = 0; i < kWaitSignals.size(); ++i) {
    ::sigaction(kWaitSignals[i], &gPreviousWaitActions[i], nullptr);
  }
  for (std::size_t i = 0; i < kCrashSignals.size(); ++i) {
    ::sigaction(kCrashSignals[i], &gPreviousCrashActions[i], nullptr);
  }
}

void CloseWakePipe() {
  for (int& end : gWakePipe) {
    if (end >= 0) ::close(end);
    end = -1;
  }
}

void RestoreAtExit() {
  if (gActivePlatform != nullptr) gActivePlatform->restore();
}

// A terminfo string without its padding ("$<5>"), or empty when the terminal lacks it.
std::string Capability(const char* name) {
  const char* value = ::tigetstr(name);
  if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return {};
  std::string text;
  for (const char* p = value; *p != '\0'; ++p) {
    if (p[0] == '$' && p[1] == '<') {
      const char* end = std::strchr(p, '>');
      if (end != nullptr) {
        p = end;
        continue;
      }
    }
    text += *p;
  }
  return text;
}

std::string Parameterised(const std::string& capability, int first, int second = 0) {
  if (capability.empty()) return {};
  const char* result = ::tiparm(capability.c_str(), first, second);
  return result == nullptr ? std::string() : std::string(result);
}

void PrepareRestoreBytes(bool mouse, bool cursorStyled, int lines) {
  // CAN first: a sequence the program was sending when the signal came is abandoned, so
  // the terminal reads what follows as fresh commands.
  std::string bytes = "\x18";
  if (mouse) bytes += kMouseOff;
  bytes += Parameterised(Capability("cup"), std::max(lines - 1, 0), 0);
  bytes += Capability("sgr0");
  if (cursorStyled) bytes += Capability("Se");
  bytes += Capability("cnorm");
  bytes += Capability("rmkx");
  bytes += Capability("rmcup");
  const int next = 1 - gRestoreIndex;
  RestoreBytes& target = gRestoreBytes[next];
  target.length = std::min(bytes.size(), target.bytes.size());
  std::memcpy(target.bytes.data(), bytes.data(), target.length);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  gRestoreIndex = next;
}

// The terminal is gone (hung up while SIGHUP is ignored): nothing can be shown or read.
[[noreturn]] void EndWithoutTerminal() {
  RestoreTerminalNow();
  ::_exit(128 + SIGHUP);
}

// The sequences the screen output writes, from the terminal's terminfo entry. colourMode is
// StyleOf's: 16, 8, or 0 for a terminal without colours.
// They are made on the heap: some 20 KB of strings that the stack would otherwise keep.
std::unique_ptr<TerminalSequences> Sequences(int colourMode, int colours,
                                             const std::array<std::uint32_t, 256>& glyphs) {
  auto made = std::make_unique<TerminalSequences>();
  TerminalSequences& sequences = *made;
  const std::string cup = Capability("cup");
  sequences.moveTo = [cup](int row, int column) { return Parameterised(cup, row - 1, column - 1); };
  // The movements shorter than an address, made once. A line feed may return the carriage
  // as well, so down is only ever the terminal's own sequence with a count.
  const std::string right = Capability("cuf");
  const std::string left = Capability("cub");
  const std::string down = Capability("cud");
  const std::string up = Capability("cuu");
  const std::string column = Capability("hpa");
  const std::string row = Capability("vpa");
  for (int count = 1; count <= kScreenColumns; ++count) {
    const auto index = static_cast<std::size_t>(count);
    sequences.right[index] = Parameterised(right, count);
    sequences.left[index] = Parameterised(left, count);
    sequences.toColumn[index] = Parameterised(column, count - 1);
    if (count <= kScreenRows) {
      sequences.down[index] = Parameterised(down, count);
      sequences.up[index] = Parameterised(up, count);
      sequences.toRow[index] = Parameterised(row, count - 1);
    }
  }
  if (const std::string one = Capability("cuf1"); !one.empty()) sequences.right[1] = one;
  if (const std::string one = Capability("cub1"); !one.empty()) sequences.left[1] = one;
  if (const std::string one = Capability("cuu1"); !one.empty()) sequences.up[1] = one;
  termios modes{};
  const bool plainReturn =
      ::tcgetattr(STDOUT_FILENO, &modes) == 0 &&
      ((modes.c_oflag & OPOST) == 0 || (modes.c_oflag & (OCRNL | ONOCR | ONLRET)) == 0);
  if (plainReturn) sequences.carriageReturn = Capability("cr");
  // A line feed that the line does not turn into CR LF keeps the column.
  const bool plainLineFeed =
      (modes.c_oflag & OPOST) == 0 || (modes.c_oflag & (ONLCR | ONLRET | OCRNL)) == 0;
  if (const std::string one = Capability("cud1"); plainReturn && plainLineFeed && one == "\n") {
    sequences.down[1] = one;
  }
  // Tabs move the cursor only where the line does not turn them into blanks, to the stops
  // the terminal starts with.
  const bool plainTabs = ::tcgetattr(STDOUT_FILENO, &modes) == 0 &&
                         ((modes.c_oflag & OPOST) == 0 || (modes.c_oflag & TABDLY) != TAB3);
  if (const int width = ::tigetnum("it"); plainTabs && width > 0) {
    sequences.tab = Capability("ht");
    sequences.tabWidth = sequences.tab.empty() ? 0 : width;
  }
  if (colourMode != 0) {
    const std::string setaf = Capability("setaf");
    const std::string setab = Capability("setab");
    // The older capabilities number the colours the other way round (blue 1, red 4).
    const std::string setf = Capability("setf");
    const std::string setb = Capability("setb");
    constexpr std::array kOtherOrder = {0, 4, 2, 6, 1, 5, 3, 7};
    for (int colour = 0; colour < std::min(colours, 16); ++colour) {
      const int other = kOtherOrder[static_cast<std::size_t>(colour & 7)] | (colour & 8);
      const auto index = static_cast<std::size_t>(colour);
      sequences.foreground[index] =
          !setaf.empty() ? Parameterised(setaf, colour) : Parameterised(setf, other);
      sequences.background[index] =
          !setab.empty() ? Parameterised(setab, colour) : Parameterised(setb, other);
    }
  }
  sequences.normal = Capability("sgr0");
  sequences.bold = Capability("bold");
  sequences.blink = Capability("blink");
  sequences.reverse = Capability("rev");
  sequences.hideCursor = Capability("civis");
  sequences.showCursor = Capability("cnorm");
  sequences.strongCursor = Capability("cvvis");
  // DECSCUSR: 3 a blinking underline, 1 a blinking block, as the PC's cursor blinks.
  if (const std::string shape = Capability("Ss"); !shape.empty()) {
    sequences.underlineCursor = Parameterised(shape, 3);
    sequences.blockCursor = Parameterised(shape, 1);
  }
  for (int byte = 0; byte < 256; ++byte) {
    const auto index = static_cast<std::size_t>(byte);
    const char32_t glyph = glyphs[index];
    sequences.glyphs[index] = glyph == Cp437ToUnicode(static_cast<std::uint8_t>(byte))
                                  ? Cp437ToUtf8(std::string(1, static_cast<char>(byte)))
                                  : std::string(1, static_cast<char>(glyph));
    sequences.styles[index] = StyleOf(static_cast<Attribute>(byte), colourMode);
  }
  sequences.lastCellScrolls = ::tigetflag("am") > 0 && ::tigetflag("xenl") <= 0;
  return made;
}

}  // namespace

bool LocaleIsUtf8() {
  std::string codeset = LocaleCodeset();
  std::string folded;
  for (char c : codeset) {
    if (c != '-' && c != '_')
      folded += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return folded == "utf8";
}

std::string LocaleCodeset() {
  const char* codeset = ::nl_langinfo(CODESET);
  return codeset == nullptr ? std::string() : std::string(codeset);
}

int CursesColourOf(int cgaColour) {
  const int base = kCgaToCurses[static_cast<std::size_t>(cgaColour & 7)];
  return (cgaColour & 8) != 0 ? base + 8 : base;
}

TerminalStyle StyleOf(Attribute attribute, int terminalColours) {
  const int foreground = attribute & 0x0F;
  const int background = (attribute >> 4) & 0x07;
  TerminalStyle style;
  style.blink = (attribute & 0x80) != 0;
  if (terminalColours >= 16) {
    style.foreground = CursesColourOf(foreground);
    style.background = CursesColourOf(background);
  } else if (terminalColours >= 8) {
    style.foreground = CursesColourOf(foreground & 7);
    style.background = CursesColourOf(background);
    style.bold = foreground >= 8;
  } else {
    // Without colours: text on a coloured background shows reversed.
    style.foreground = COLOR_WHITE;
    style.background = COLOR_BLACK;
    style.bold = foreground >= 8;
    style.reverse = background != 0;
  }
  return style;
}

TerminalPlatform::TerminalPlatform() : drives_(Drives::FromProcess()) {
  if (gActivePlatform != nullptr) throw TerminalUnavailable("the terminal is already in use");
  if (::isatty(STDIN_FILENO) == 0 || ::isatty(STDOUT_FILENO) == 0) {
    throw TerminalUnavailable("standard input and output must be a terminal");
  }
  const char* terminalType = std::getenv("TERM");
  if (terminalType == nullptr || terminalType[0] == '\0') {
    throw TerminalUnavailable("TERM is not set");
  }
  if (::pipe2(gWakePipe, O_NONBLOCK | O_CLOEXEC) != 0) {
    throw TerminalUnavailable(std::string("no pipe to wait with: ") + std::strerror(errno));
  }
  gTerminalFd = STDOUT_FILENO;
  gHaveShellModes = ::tcgetattr(gTerminalFd, &gShellModes) == 0;
  // Installed before curses starts, so curses keeps them instead of its own.
  InstallSignalHandlers();
  auto refuse = [&](const std::string& why) {
    if (gHaveShellModes) ::tcsetattr(gTerminalFd, TCSANOW, &gShellModes);
    RemoveSignalHandlers();
    CloseWakePipe();
    throw TerminalUnavailable(std::string("the terminal type '") + terminalType + "' " + why);
  };
  screen_ = ::newterm(nullptr, stdout, stdin);
  if (screen_ == nullptr) refuse("is not known here");
  // Every screen is drawn by addressing the cursor; a terminal that cannot is refused
  // before anything is written to it.
  if (Capability("cup").empty()) {
    ::delscreen(static_cast<SCREEN*>(screen_));
    screen_ = nullptr;
    refuse("cannot move the cursor around the screen");
  }
  gActivePlatform = this;
  active_ = true;
  PrepareRestoreBytes(false, false, LINES);
  gTerminalTaken = 1;
  static bool atExitRegistered = false;
  if (!atExitRegistered) {
    std::atexit(RestoreAtExit);
    atExitRegistered = true;
  }

  // Raw: Ctrl-C, Ctrl-S, Ctrl-Z and the like are keys the program reads, as on the PC.
  ::raw();
  ::noecho();
  ::nonl();
  ::keypad(stdscr, TRUE);
  ::intrflush(stdscr, FALSE);
  // The keys are read here, not by curses: input waiting must not cut its updates short.
  ::typeahead(-1);
  if (std::getenv("ESCDELAY") == nullptr) ::set_escdelay(kEscapeDelayMilliseconds);
  BindProgramKeys();
  if (::tcgetattr(gTerminalFd, &programModes_) == 0) haveProgramModes_ = true;

  if (::has_colors() && ::start_color() == OK) {
    // Outside the 80x25 screen and behind the size notice the terminal keeps its own colours.
    ::use_default_colors();
    colours_ = COLORS;
    foregroundColours_ = colours_ >= 16 ? 16 : 8;
  }

  // The terminals curses reads xterm mouse reports from: those with a mouse key string, and
  // xterm.
  hasMouse_ = !Capability("kmous").empty() || std::strncmp(terminalType, "xterm", 5) == 0;
  keys_ = KeyDecoder(CursesKeyStrings(), hasMouse_, ::get_escdelay());
  takeBackBytes_ = Capability("smcup") + Capability("smkx");
  if (hasMouse_) {
    takeBackBytes_ += kMouseOn;
    WriteAll(STDOUT_FILENO, kMouseOn, std::strlen(kMouseOn));
  }

  for (int byte = 0; byte < 256; ++byte) {
    char32_t glyph = Cp437ToUnicode(static_cast<std::uint8_t>(byte));
    // A glyph the locale cannot show in one column would push the rest of the row aside.
    if (::wcwidth(static_cast<wchar_t>(glyph)) != 1) glyph = byte == 0 ? U' ' : U'?';
    glyphs_[static_cast<std::size_t>(byte)] = glyph;
  }

  output_.use(std::move(*Sequences(colours_ >= 8 ? foregroundColours_ : 0, colours_, glyphs_)));
  ::curs_set(0);
  syncTerminal();
}

TerminalPlatform::~TerminalPlatform() {
  restore();
  if (screen_ != nullptr) ::delscreen(static_cast<SCREEN*>(screen_));
  CloseWakePipe();
}

void TerminalPlatform::restore() {
  if (!active_) return;
  active_ = false;
  gTerminalTaken = 0;
  // Curses knows neither the colours the screen output left set nor the mouse's modes.
  std::string leaving = Capability("sgr0");
  if (hasMouse_) leaving += kMouseOff;
  WriteAll(STDOUT_FILENO, leaving.data(), leaving.size());
  ::endwin();
  if (cursorStyled_) {
    const std::string reset = Capability("Se");
    WriteAll(STDOUT_FILENO, reset.data(), reset.size());
  }
  RemoveSignalHandlers();
  gActivePlatform = nullptr;
}

void TerminalPlatform::writeToShell(const std::string& text, int cgaColour) {
  // Line ends go first: in code page 437 they are glyphs, and the shell needs a real one.
  std::string line = text;
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  const std::string body = Cp437ToUtf8(line);
  std::string start;
  std::string end;
  if (::isatty(STDOUT_FILENO) != 0 && colours_ >= 8) {
    start = Parameterised(Capability("setaf"), CursesColourOf(cgaColour & 7));
    end = Capability("sgr0");
    if (start.empty() || end.empty()) start = end = "";
  }
  const std::string out = start + body + end + "\n";
  std::fwrite(out.data(), 1, out.size(), stdout);
  std::fflush(stdout);
}

void TerminalPlatform::present() {
  if (!active_) return;
  if (tooSmall_) {
    showSizeNotice();
    return;
  }
  const std::string bytes = output_.update(video());
  WriteAll(STDOUT_FILENO, bytes.data(), bytes.size());
  noticeShown_ = false;
  if (output_.cursorStyled() && !cursorStyled_) {
    cursorStyled_ = true;
    PrepareRestoreBytes(hasMouse_, true, LINES);
  }
}

void TerminalPlatform::showSizeNotice() {
  if (noticeShown_) return;
  ::werase(stdscr);
  ::wattrset(stdscr, A_NORMAL);
  ::mvwaddnstr(stdscr, 0, 0, kSizeNotice, std::max(COLS, 1));
  const std::string hide = output_.hideCursor();
  WriteAll(STDOUT_FILENO, hide.data(), hide.size());
  ::wnoutrefresh(stdscr);
  ::doupdate();
  noticeShown_ = true;
}

void TerminalPlatform::syncTerminal() {
  int lines = 0;
  int columns = 0;
  getmaxyx(stdscr, lines, columns);
  tooSmall_ = lines < kScreenRows || columns < kScreenColumns;
  noticeShown_ = false;
  // The terminal may have reflowed or cleared what it showed. Curses clears it in the
  // terminal's own colours and is left with nothing of its own to draw, so it never writes
  // over the screen; the screen output then draws all of it again.
  const std::string normal = Capability("sgr0");
  WriteAll(STDOUT_FILENO, normal.data(), normal.size());
  ::werase(stdscr);
  ::clearok(curscr, TRUE);
  ::wnoutrefresh(stdscr);
  ::doupdate();
  output_.forget();
  PrepareRestoreBytes(hasMouse_, cursorStyled_, lines);
}

void TerminalPlatform::handleResize() {
  winsize size{};
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0 &&
      (size.ws_row != LINES || size.ws_col != COLS)) {
    ::resizeterm(size.ws_row, size.ws_col);
  }
  syncTerminal();
  present();
}

void TerminalPlatform::takeTerminalBack() {
  if (!active_) return;
  gTerminalTaken = 1;
  // From the background this stops the program until it is in the foreground again.
  if (haveProgramModes_) ::tcsetattr(gTerminalFd, TCSADRAIN, &programModes_);
  WriteAll(STDOUT_FILENO, takeBackBytes_.data(), takeBackBytes_.size());
  handleResize();
}

void TerminalPlatform::answerSignals() {
  if (gContinued != 0) {
    gContinued = 0;
    gResized = 0;  // the size is read anew as the terminal is taken back
    takeTerminalBack();
  }
  if (gResized != 0) {
    gResized = 0;
    handleResize();
  }
}

void TerminalPlatform::waitForTerminal(std::optional<std::int64_t> deadline) {
  int timeout = -1;
  if (deadline) {
    timeout = static_cast<int>(std::clamp<std::int64_t>(*deadline - nowMilliseconds(), 0, INT_MAX));
  }
  pollfd waits[2] = {{STDIN_FILENO, POLLIN, 0}, {gWakePipe[0], POLLIN, 0}};
  const int ready = ::poll(waits, 2, timeout);
  if (ready < 0 && errno != EINTR) EndWithoutTerminal();
  if (ready > 0 && (waits[1].revents & POLLIN) != 0) {
    char drained[64];
    while (::read(gWakePipe[0], drained, sizeof drained) > 0) {
    }
  }
  answerSignals();
  if (ready <= 0 || waits[0].revents == 0) return;
  if ((waits[0].revents & POLLIN) == 0) EndWithoutTerminal();
  char bytes[4096];
  const ssize_t count = ::read(STDIN_FILENO, bytes, sizeof bytes);
  if (count > 0) {
    keys_.feed(std::string_view(bytes, static_cast<std::size_t>(count)), nowMilliseconds());
  } else if (count == 0 || (errno != EINTR && errno != EAGAIN)) {
    EndWithoutTerminal();
  }
}

// Keys and mouse reports that come while the screen cannot be seen would act on it
// blindly; they are dropped.
void TerminalPlatform::takeDecoded() {
  const std::int64_t now = nowMilliseconds();
  while (std::optional<InputEvent> event = keys_.next(now)) {
    if (!tooSmall_) pending_.push_back(*event);
  }
}

InputEvent TerminalPlatform::nextInput() {
  present();
  for (;;) {
    takeDecoded();
    if (!pending_.empty()) break;
    // Nothing to wake for but the terminal and the signals, unless an escape sequence has
    // yet to be told from a lone ESC.
    waitForTerminal(keys_.deadline());
  }
  InputEvent event = pending_.front();
  pending_.pop_front();
  return event;
}

void TerminalPlatform::beep() {
  ::beep();
}

void TerminalPlatform::pause(int milliseconds) {
  present();
  // Keys typed meanwhile are read as they come, so an Esc is still told from an Alt key by
  // its time, and kept for later.
  const std::int64_t end = nowMilliseconds() + milliseconds;
  while (nowMilliseconds() < end) waitForTerminal(end);
}

std::int64_t TerminalPlatform::nowMilliseconds() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void TerminalPlatform::print(const std::string& stream) {
  present();  // the printing notice shows while the spooler takes the job
  SubmitPrintJob(stream);
}

}  // namespace kelvaro
