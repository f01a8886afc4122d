#include "platform/terminal.h"

#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>
#include <wchar.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/cp437.h"
#include "platform/spooler.h"
#include "platform/terminal_sequences.h"
#include "platform/terminal_signals.h"
#include "platform/terminfo.h"

namespace kelvaro {
namespace {

constexpr const char* kSizeNotice = "KELVARO needs a terminal of at least 80 columns and 25 lines";
constexpr int kEscapeDelayMilliseconds = 25;
// The most input the key reader holds undecoded: past it the program reads no more, and the
// terminal holds the rest (and, once its buffer is full, the writer), so a flood of keys
// never grows the program.
constexpr std::size_t kHeldInput = 4096;
// The keys kept while a message pauses, as many as the PC's keyboard buffer held.
constexpr std::size_t kKeptDuringPause = 15;

// Any-event mouse tracking (motion too, where the terminal has it; buttons only where it
// has just the older modes) in the SGR form of report.
constexpr const char* kMouseOn = "\033[?1000h\033[?1002h\033[?1003h\033[?1006h";
constexpr const char* kMouseOff = "\033[?1003l\033[?1002l\033[?1000l\033[?1006l";
// xterm's meta-sends-escape, saved and set, and put back as it was (XTSAVE, XTRESTORE): Alt
// and a key arrive as ESC and the key, never as a character with the eighth bit set.
constexpr const char* kMetaSendsEscapeOn = "\033[?1036s\033[?1036h";
constexpr const char* kMetaSendsEscapeBack = "\033[?1036r";

TerminalPlatform* gActivePlatform = nullptr;

void Write(const std::string& bytes) {
  WriteAll(STDOUT_FILENO, bytes.data(), bytes.size());
}

void RestoreAtExit() {
  if (gActivePlatform != nullptr) gActivePlatform->restore();
}

// The terminals that have xterm's private modes call themselves xterm (xterm, and the
// emulators that follow it: VTE, Konsole, and the like under TERM=xterm-256color). Others
// may read the same bytes as something else: the Linux console takes CSI ? 1036 s for a
// cursor save.
bool HasXtermModes(const char* terminalType) {
  return std::strncmp(terminalType, "xterm", 5) == 0;
}

// ESCDELAY, in milliseconds, as curses programs read it; otherwise the program's own.
int EscapeDelay() {
  const char* text = std::getenv("ESCDELAY");
  if (text == nullptr) return kEscapeDelayMilliseconds;
  int delay = 0;
  const char* end = text + std::strlen(text);
  const auto [stop, error] = std::from_chars(text, end, delay);
  if (error != std::errc() || stop != end || delay < 0) return kEscapeDelayMilliseconds;
  return delay;
}

// True when the terminal has bytes that were not read yet, so a read will not wait.
bool TerminalHoldsInput() {
  int count = 0;
  return ::ioctl(STDIN_FILENO, FIONREAD, &count) == 0 && count > 0;
}

// Raw: Ctrl-C, Ctrl-S, Ctrl-Z and the like are keys the program reads, as on the PC. Nothing
// is echoed, a return is no line feed, and a line feed written keeps its column.
termios ProgramModes(termios modes) {
  modes.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INLCR | IGNCR | INPCK | ISTRIP | IXON |
                                          IXOFF | PARMRK);
  modes.c_oflag &= ~static_cast<tcflag_t>(ONLCR);
  modes.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | ISIG | IEXTEN);
  modes.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  modes.c_cflag |= CS8;
  modes.c_cc[VMIN] = 1;
  modes.c_cc[VTIME] = 0;
  return modes;
}

// The whole terminal blank in its own colours, the cursor at the top left.
std::string ClearBytes() {
  std::string bytes = Capability("sgr0");
  if (const std::string clear = Capability("clear"); !clear.empty()) return bytes + clear;
  return bytes + Parameterised(Capability("cup"), 0, 0) + Capability("ed");
}

}  // namespace

bool AsksForMouse(bool entryHasMouseKey, std::string_view terminalType, const char* screenSession,
                  const char* tmux, bool allowed) {
  const bool insideGnuScreen =
      screenSession != nullptr && terminalType.starts_with("screen") && tmux == nullptr;
  return allowed && entryHasMouseKey && !terminalType.starts_with("linux") && !insideGnuScreen;
}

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

TerminalPlatform::TerminalPlatform(bool mouseAllowed) : drives_(Drives::FromProcess()) {
  if (gActivePlatform != nullptr) throw TerminalUnavailable("the terminal is already in use");
  if (::isatty(STDIN_FILENO) == 0 || ::isatty(STDOUT_FILENO) == 0) {
    throw TerminalUnavailable("standard input and output must be a terminal");
  }
  const char* terminalType = std::getenv("TERM");
  if (terminalType == nullptr || terminalType[0] == '\0') {
    throw TerminalUnavailable("TERM is not set");
  }
  if (!InstallTerminalSignals()) {
    throw TerminalUnavailable(std::string("no pipe to wait with: ") + std::strerror(errno));
  }
  auto refuse = [&](const std::string& why) {
    RemoveTerminalSignals();
    ReleaseTerminfo();
    throw TerminalUnavailable(std::string("the terminal type '") + terminalType + "' " + why);
  };
  if (const std::string unknown = LoadTerminfo(terminalType, STDOUT_FILENO); !unknown.empty()) {
    refuse(unknown);
  }
  // Every screen is drawn by addressing the cursor; a terminal that cannot is refused
  // before anything is written to it.
  if (Capability("cup").empty()) refuse("cannot move the cursor around the screen");

  gActivePlatform = this;
  active_ = true;
  static bool atExitRegistered = false;
  if (!atExitRegistered) {
    std::atexit(RestoreAtExit);
    atExitRegistered = true;
  }

  const int colours = NumericCapability("colors");
  const bool setsColours = (!Capability("setaf").empty() && !Capability("setab").empty()) ||
                           (!Capability("setf").empty() && !Capability("setb").empty());
  // NO_COLOR (set and not empty) asks for video attributes alone, as on a terminal without
  // colours.
  const char* noColour = std::getenv("NO_COLOR");
  const bool coloursRefused = noColour != nullptr && noColour[0] != '\0';
  if (colours > 0 && setsColours && !coloursRefused) {
    colours_ = colours;
    foregroundColours_ = colours_ >= 16 ? 16 : 8;
  }
  hasMouse_ = AsksForMouse(!Capability("kmous").empty(), terminalType, std::getenv("STY"),
                           std::getenv("TMUX"), mouseAllowed);
  metaSendsEscape_ = HasXtermModes(terminalType);
  alternateScreen_ = !Capability("smcup").empty() && !Capability("rmcup").empty();
  keys_ = KeyDecoder(TerminalKeyStrings(Capability), hasMouse_, EscapeDelay());

  for (int byte = 0; byte < 256; ++byte) {
    char32_t glyph = Cp437ToUnicode(static_cast<std::uint8_t>(byte));
    // A glyph the locale cannot show in one column would push the rest of the row aside.
    if (::wcwidth(static_cast<wchar_t>(glyph)) != 1) glyph = byte == 0 ? U' ' : U'?';
    glyphs_[static_cast<std::size_t>(byte)] = glyph;
  }

  // The alternate screen, the keypad's and cursor keys' application modes that terminfo's key
  // strings are those of, the mouse, meta-sends-escape, and no cursor until a field shows it.
  takeBackBytes_ = Capability("smcup") + Capability("smkx");
  if (hasMouse_) takeBackBytes_ += kMouseOn;
  if (metaSendsEscape_) takeBackBytes_ += kMetaSendsEscapeOn;
  takeBackBytes_ += Capability("civis");
  handleSize();
  // Ready to be given back before anything of it changes.
  prepareRestore();
  termios shellModes{};
  const bool haveShellModes = ::tcgetattr(STDOUT_FILENO, &shellModes) == 0;
  if (haveShellModes) SetShellModes(shellModes);
  MarkTerminalTaken();
  if (haveShellModes) {
    programModes_ = ProgramModes(shellModes);
    haveProgramModes_ = ::tcsetattr(STDOUT_FILENO, TCSADRAIN, &programModes_) == 0;
  }
  // After the modes: the line's translations decide which movements are safe.
  output_.use(
      std::move(*TerminfoSequences(colours_ >= 8 ? foregroundColours_ : 0, colours_, glyphs_)));
  Write(takeBackBytes_);
  syncTerminal();
}

TerminalPlatform::~TerminalPlatform() {
  restore();
  ReleaseTerminfo();
}

void TerminalPlatform::prepareRestore() {
  // CAN first: a sequence the program was sending when a signal came is abandoned, so the
  // terminal reads what follows as fresh commands.
  std::string bytes = "\x18";
  if (hasMouse_) bytes += kMouseOff;
  if (metaSendsEscape_) bytes += kMetaSendsEscapeBack;
  if (closing_ && alternateScreen_) {
    // Where the terminal ignores its alternate screen (GNU screen by default, xterm with
    // titeInhibit) the closing message then stands at the top of a cleared screen, as the
    // closing screen has it, not under the last screen shown.
    bytes += ClearBytes();
  } else if (closingScreenShown_) {
    // The shell goes on under the closing screen's message, where its cursor is.
    bytes += Parameterised(Capability("cup"), std::clamp(video().cursorRow, 1, kScreenRows) - 1,
                           std::clamp(video().cursorColumn, 1, kScreenColumns) - 1);
  } else {
    bytes += Parameterised(Capability("cup"), std::max(lines_ - 1, 0), 0);
  }
  bytes += Capability("sgr0");
  if (cursorStyled_) bytes += Capability("Se");
  bytes += Capability("cnorm");
  bytes += Capability("rmkx");
  bytes += Capability("rmcup");
  SetRestoreBytes(bytes);
}

void TerminalPlatform::restore() {
  if (!active_) return;
  active_ = false;
  RestoreTerminalNow();
  RemoveTerminalSignals();
  gActivePlatform = nullptr;
}

void TerminalPlatform::writeClosingMessage(const std::string& text, int cgaColour) {
  if (closingScreenShown_) return;
  // Line ends go first: in code page 437 they are glyphs, and the shell needs a real one.
  std::string line = text;
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  const std::string body = Cp437ToUtf8(line);
  std::string start;
  std::string end;
  if (::isatty(STDOUT_FILENO) != 0 && colours_ >= 8) {
    start = Parameterised(Capability("setaf"), AnsiColourOf(cgaColour & 7));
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
  Write(output_.update(video()));
  noticeShown_ = false;
  if (output_.cursorStyled() && !cursorStyled_) {
    cursorStyled_ = true;
    prepareRestore();
  }
}

void TerminalPlatform::presentClosingScreen() {
  if (!active_) return;
  closing_ = true;
  if (!alternateScreen_) {
    closingScreenShown_ = !tooSmall_;
    present();
  }
  prepareRestore();
}

void TerminalPlatform::showSizeNotice() {
  if (noticeShown_) return;
  output_.forget();
  const std::string notice(kSizeNotice,
                           std::min<std::size_t>(std::strlen(kSizeNotice),
                                                 static_cast<std::size_t>(std::max(columns_, 1))));
  Write(ClearBytes() + notice + output_.hideCursor());
  noticeShown_ = true;
}

void TerminalPlatform::syncTerminal() {
  tooSmall_ = lines_ < kScreenRows || columns_ < kScreenColumns;
  noticeShown_ = false;
  // The terminal may have reflowed or cleared what it showed: it is cleared in its own
  // colours, and the screen output draws all of it again.
  Write(ClearBytes());
  output_.forget();
  prepareRestore();
}

void TerminalPlatform::handleSize() {
  winsize size{};
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    lines_ = size.ws_row;
    columns_ = size.ws_col;
  } else {
    lines_ = NumericCapability("lines");
    columns_ = NumericCapability("cols");
  }
  output_.setTerminalSize(lines_, columns_);
}

void TerminalPlatform::handleResize() {
  handleSize();
  syncTerminal();
  present();
}

void TerminalPlatform::takeTerminalBack() {
  if (!active_) return;
  MarkTerminalTaken();
  // From the background this stops the program until it is in the foreground again.
  if (haveProgramModes_) ::tcsetattr(STDOUT_FILENO, TCSADRAIN, &programModes_);
  Write(takeBackBytes_);
  handleResize();
}

void TerminalPlatform::answerSignals() {
  const SignalsSeen seen = TakeSignalsSeen();
  if (seen.continued) {
    takeTerminalBack();  // the size is read anew as the terminal is taken back
  } else if (seen.resized) {
    handleResize();
  }
}

void TerminalPlatform::waitForTerminal(std::optional<std::int64_t> deadline) {
  int timeout = -1;
  if (deadline) {
    timeout = static_cast<int>(std::clamp<std::int64_t>(*deadline - nowMilliseconds(), 0, INT_MAX));
  }
  // With the key reader full the terminal is not read (poll skips a negative descriptor).
  const int terminal = keys_.held() < kHeldInput ? STDIN_FILENO : -1;
  pollfd waits[2] = {{terminal, POLLIN, 0}, {WakeUpDescriptor(), POLLIN, 0}};
  const int ready = ::poll(waits, 2, timeout);
  if (ready < 0 && errno != EINTR) EndWithoutTerminal();
  if (ready > 0 && (waits[1].revents & POLLIN) != 0) DrainWakeUps();
  answerSignals();
  if (ready <= 0 || waits[0].revents == 0) return;
  if ((waits[0].revents & POLLIN) == 0) EndWithoutTerminal();
  readTerminal();
}

void TerminalPlatform::readTerminal() {
  const std::size_t room = kHeldInput - std::min(keys_.held(), kHeldInput);
  if (room == 0) return;
  char bytes[kHeldInput];
  const ssize_t count = ::read(STDIN_FILENO, bytes, room);
  if (count > 0) {
    const std::int64_t now = nowMilliseconds();
    keys_.feed(std::string_view(bytes, static_cast<std::size_t>(count)),
               waitingSince_.value_or(now));
    // Bytes the terminal still holds came no later than now, however late they are read, so
    // a sequence the bound cuts in two is still one key.
    waitingSince_.reset();
    if (static_cast<std::size_t>(count) == room && TerminalHoldsInput()) waitingSince_ = now;
  } else if (count == 0 || (errno != EINTR && errno != EAGAIN)) {
    EndWithoutTerminal();
  }
}

InputEvent TerminalPlatform::nextInput() {
  present();
  for (;;) {
    if (!keptDuringPause_.empty()) {
      const InputEvent event = keptDuringPause_.front();
      keptDuringPause_.pop_front();
      return event;
    }
    // What the terminal holds goes behind the key reader's bytes before their last key is
    // told from the bytes after it.
    if (waitingSince_ && keys_.held() <= kHeldInput / 2) {
      // Unless another program read them meanwhile (the shell, while this one was stopped).
      if (TerminalHoldsInput()) {
        readTerminal();
      } else {
        waitingSince_.reset();
      }
    }
    if (std::optional<InputEvent> event = keys_.next(nowMilliseconds())) {
      // Keys and mouse reports that come while the screen cannot be seen would act on it
      // blindly; they are dropped.
      if (tooSmall_) continue;
      return *event;
    }
    // Nothing to wake for but the terminal and the signals, unless an escape sequence has
    // yet to be told from a lone ESC.
    waitForTerminal(keys_.deadline());
  }
}

void TerminalPlatform::beep() {
  std::string bell = Capability("bel");
  if (bell.empty()) bell = Capability("flash");
  Write(bell);
}

void TerminalPlatform::pause(int milliseconds) {
  present();
  // Keys typed meanwhile are read as they come, so an Esc is still told from an Alt key by
  // its time, and kept for later as the PC's keyboard buffer kept them: up to 15, the rest
  // dropped with a beep. So keys that pile up while messages pause are not each answered by
  // the message again, for minutes after the user stopped.
  const std::int64_t end = nowMilliseconds() + milliseconds;
  bool dropped = false;
  while (nowMilliseconds() < end) {
    waitForTerminal(end);
    while (std::optional<InputEvent> event = keys_.next(nowMilliseconds())) {
      if (tooSmall_) continue;
      if (keptDuringPause_.size() < kKeptDuringPause) {
        keptDuringPause_.push_back(*event);
      } else if (!dropped) {
        dropped = true;
        beep();
      }
    }
  }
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
