/*
 * Runs a program on a pseudo-terminal and plays the terminal's part. What pump() reads from the
 * master side is kept raw in output_ and fed to libvterm, which then answers the questions about
 * cells, cursor and pen. Nothing reads in the background, so the screen moves on only while a
 * wait, settle(), sendKeys() or waitExit() pumps. child_ is the process to reap and program_ the
 * one to signal; they differ only under job control, where RunAsJob() stands between them.
 */
#include "e2e/terminal_session.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "platform/cp437.h"

namespace kelvaro::e2e {
namespace {

using Clock = std::chrono::steady_clock;

// The default flags stand beside a colour's type in libvterm, so a default colour also passes as
// indexed or direct. Asking for them first is what yields -1 for it.
int PaletteIndex(const VTermColor& colour, bool foreground) {
  if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&colour) : VTERM_COLOR_IS_DEFAULT_BG(&colour)) {
    return -1;
  }
  if (VTERM_COLOR_IS_INDEXED(&colour)) return colour.indexed.idx;
  return -2;  // a direct colour: this program never sends one
}

// The shell of a job-control session, on the pseudo-terminal as its session leader: starts
// the program in a process group of its own, gives it the terminal, takes the terminal back
// when it stops and gives it back when told to, and ends with the program's status. Only
// calls that are safe after fork.
[[noreturn]] void RunAsJob(char* const argv[], char* const envp[], int reportPid, int commands) {
  ::signal(SIGTTOU, SIG_IGN);  // a shell takes the terminal back from the background
  // Holds the program back before execve until the parent has made its group the foreground one;
  // otherwise its first terminal access could come from the background.
  int go[2];
  if (::pipe(go) != 0) ::_exit(126);
  const pid_t program = ::fork();
  if (program < 0) ::_exit(126);
  // Parent and child both call setpgid, so the group exists whichever runs first. SIGTTOU goes
  // back to its default because an ignored signal stays ignored across execve.
  if (program == 0) {
    ::setpgid(0, 0);
    ::signal(SIGTTOU, SIG_DFL);
    char byte = 0;
    // Not before the terminal is this job's.
    if (::read(go[0], &byte, 1) != 1) ::_exit(126);
    ::execve(argv[0], argv, envp);
    ::_exit(127);
  }
  ::setpgid(program, program);
  ::tcsetpgrp(STDIN_FILENO, program);
  // The empty literal supplies one byte, its terminator. The pid is reported after the terminal
  // has changed hands, so the constructor waiting for it returns with the job already in the
  // foreground.
  if (::write(go[1], "", 1) != 1 ||
      ::write(reportPid, &program, sizeof program) != static_cast<ssize_t>(sizeof program)) {
    ::kill(program, SIGKILL);
    ::_exit(126);
  }
  for (;;) {
    int status = 0;
    // WUNTRACED makes waitpid return for a stop as well as for an end.
    if (::waitpid(program, &status, WUNTRACED) < 0) {
      if (errno == EINTR) continue;
      ::_exit(126);
    }
    if (WIFSTOPPED(status)) {
      ::tcsetpgrp(STDIN_FILENO, ::getpgrp());
      char command = 0;
      // Blocks until continueJob() writes. The terminal is handed over before SIGCONT, so the
      // program does not wake up in the background.
      if (::read(commands, &command, 1) != 1) {
        ::kill(program, SIGKILL);
        ::_exit(126);
      }
      ::tcsetpgrp(STDIN_FILENO, program);
      ::kill(program, SIGCONT);
      continue;
    }
    ::_exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
  }
}

// Never negative, because poll takes a negative time-out as waiting for ever. Less than a
// millisecond left counts as 0.
milliseconds Remaining(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now());
  return left.count() > 0 ? left : milliseconds(0);
}

}  // namespace

TerminalSession::TerminalSession(SessionOptions options)
    : rows_(options.rows), columns_(options.columns) {
  std::string pattern = (std::filesystem::temp_directory_path() / "kelvaro-e2e-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  // The session's own directory is made even when the test gives both others. The destructor
  // removes this tree alone, which is how given directories survive.
  root_ = pattern;
  home_ = options.home.empty() ? root_ + "/home" : options.home;
  // A given home without a working directory gets its scanner directory created inside it.
  workingDirectory_ =
      options.workingDirectory.empty() ? home_ + "/scanner" : options.workingDirectory;
  std::filesystem::create_directories(workingDirectory_);

  // The whole environment: nothing is inherited from the test's process, so a run does not depend
  // on who starts it.
  std::vector<std::string> environment = {
      "PATH=/usr/bin:/bin",
      "HOME=" + home_,
      "TERM=" + options.term,
      "LANG=" + options.lang,
  };
  for (const std::string& entry : options.environment) environment.push_back(entry);
  // envp and argv point into the strings above them, which must not grow or change until execve.
  // They are built before the fork so that the child has nothing to allocate.
  std::vector<char*> envp;
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::string binary = options.binary;
  std::vector<char*> argv = {binary.data()};
  for (std::string& argument : options.arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);

  terminal_ = vterm_new(rows_, columns_);
  vterm_set_utf8(terminal_, 1);
  screen_ = vterm_obtain_screen(terminal_);
  // libvterm keeps the pointers to callbacks_ and to this session, so both must stay where they
  // are while the terminal lives. They are registered before the reset so that the properties it
  // sets reach OnTermProp().
  callbacks_.settermprop = &TerminalSession::OnTermProp;
  vterm_screen_set_callbacks(screen_, &callbacks_, this);
  vterm_screen_enable_altscreen(screen_, options.alternateScreen ? 1 : 0);
  vterm_screen_reset(screen_, 1);

  // Passed to forkpty so that the program finds the size of libvterm's grid from its first look,
  // without a later SIGWINCH.
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows_);
  size.ws_col = static_cast<unsigned short>(columns_);
  int reportPid[2] = {-1, -1};
  int commands[2] = {-1, -1};
  if (options.jobControl &&
      (::pipe2(reportPid, O_CLOEXEC) != 0 || ::pipe2(commands, O_CLOEXEC) != 0)) {
    throw std::runtime_error("pipe failed");
  }
  child_ = ::forkpty(&master_, nullptr, nullptr, &size);
  if (child_ < 0) throw std::runtime_error("forkpty failed");
  // The child leaves only by execve or _exit, so the test's exit handlers and buffered output do
  // not run twice. 126 means the set-up failed, 127 that execve did.
  if (child_ == 0) {
    if (::chdir(workingDirectory_.c_str()) != 0) ::_exit(126);
    // A crash a test provokes leaves no core file behind.
    rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    if (options.jobControl) RunAsJob(argv.data(), envp.data(), reportPid[1], commands[0]);
    ::execve(binary.c_str(), argv.data(), envp.data());
    ::_exit(127);
  }
  program_ = child_;
  if (options.jobControl) {
    ::close(reportPid[1]);
    ::close(commands[0]);
    // The parent's copy of the report pipe's write end is closed before the read below, so a shell
    // that dies early ends that read instead of leaving it blocked.
    jobControl_ = commands[1];
    pid_t program = -1;
    const ssize_t count = ::read(reportPid[0], &program, sizeof program);
    ::close(reportPid[0]);
    if (count != static_cast<ssize_t>(sizeof program)) {
      throw std::runtime_error("the shell did not start the program");
    }
    program_ = program;
  }
  ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
}

TerminalSession::~TerminalSession() {
  // After exited_ the child has been reaped and its pid may belong to another process. The program
  // is killed separately because killing the shell does not reach its process group.
  if (child_ > 0 && !exited_) {
    if (program_ != child_) ::kill(program_, SIGKILL);
    ::kill(child_, SIGKILL);
    ::waitpid(child_, nullptr, 0);
  }
  if (jobControl_ >= 0) ::close(jobControl_);
  if (master_ >= 0) ::close(master_);
  if (terminal_ != nullptr) vterm_free(terminal_);
  // The overload with an error code does not throw on a file system error, as a destructor must
  // not.
  std::error_code ignored;
  if (!root_.empty()) std::filesystem::remove_all(root_, ignored);
}

int TerminalSession::OnTermProp(VTermProp property, VTermValue* value, void* user) {
  auto* session = static_cast<TerminalSession*>(user);
  switch (property) {
    case VTERM_PROP_CURSORVISIBLE:
      session->cursorVisible_ = value->boolean != 0;
      break;
    case VTERM_PROP_CURSORSHAPE:
      session->cursorShape_ = value->number;
      break;
    case VTERM_PROP_ALTSCREEN:
      session->alternateScreen_ = value->boolean != 0;
      break;
    default:
      break;
  }
  return 1;
}

// Waits up to the time-out for the first byte only, then takes everything there is until the
// non-blocking read would block. A time-out without output still returns true: the terminal is
// open.
bool TerminalSession::pump(milliseconds timeout) {
  if (master_ < 0) return false;
  pollfd input{master_, POLLIN, 0};
  int ready = ::poll(&input, 1, static_cast<int>(timeout.count()));
  if (ready <= 0) return true;
  char buffer[65536];
  for (;;) {
    ssize_t count = ::read(master_, buffer, sizeof buffer);
    if (count > 0) {
      output_.append(buffer, static_cast<std::size_t>(count));
      vterm_input_write(terminal_, buffer, static_cast<std::size_t>(count));
      // Answers to the program's queries go back to it, as a terminal's would.
      char reply[4096];
      // libvterm only queues its answers, for example to a cursor position query; they must be
      // fetched and written to the master.
      std::size_t replied = vterm_output_read(terminal_, reply, sizeof reply);
      if (replied > 0 && ::write(master_, reply, replied) < 0) {
        // The program is gone; its answers no longer matter.
      }
      continue;
    }
    if (count < 0 && (errno == EAGAIN || errno == EINTR)) return true;
    return false;  // end of output: the program's side is closed
  }
}

// Looks before it waits, so text already showing succeeds even with a zero time-out. Rows are
// joined by line breaks, so text that wraps onto the next row is not found.
bool TerminalSession::waitForText(const std::string& text, milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    if (screenDump().find(text) != std::string::npos) return true;
    if (Clock::now() >= deadline) return false;
    if (!pump(std::min(Remaining(deadline), milliseconds(50)))) {
      // The last pump may have read output before it met the end, so the screen gets one more
      // look.
      return screenDump().find(text) != std::string::npos;
    }
  }
}

bool TerminalSession::waitForTextGone(const std::string& text, milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    if (screenDump().find(text) == std::string::npos) return true;
    if (Clock::now() >= deadline) return false;
    if (!pump(std::min(Remaining(deadline), milliseconds(50)))) {
      return screenDump().find(text) == std::string::npos;
    }
  }
}

// Quiet means one whole pump without new bytes. With quiet at 150 ms and output at 0 and 100 ms,
// it returns at about 250 ms; steady output ends it at the time-out.
void TerminalSession::settle(milliseconds quiet, milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  while (Clock::now() < deadline) {
    const std::size_t before = output_.size();
    if (!pump(std::min(quiet, Remaining(deadline)))) return;
    if (output_.size() == before) return;
  }
}

void TerminalSession::sendKeys(const std::string& bytes) {
  std::size_t sent = 0;
  // Bytes not accepted within two seconds are given up without a report; the test notices at its
  // next wait.
  const auto deadline = Clock::now() + milliseconds(2000);
  while (sent < bytes.size() && Clock::now() < deadline) {
    ssize_t count = ::write(master_, bytes.data() + sent, bytes.size() - sent);
    if (count > 0) {
      sent += static_cast<std::size_t>(count);
    } else if (count < 0 && errno != EAGAIN && errno != EINTR) {
      return;
    } else {
      pump(milliseconds(10));  // the program's output must flow for its input to
    }
  }
}

// libvterm gets the new size before the kernel does, so the redraw that SIGWINCH provokes lands on
// a grid that already fits.
void TerminalSession::resize(int columns, int rows) {
  rows_ = rows;
  columns_ = columns;
  vterm_set_size(terminal_, rows, columns);
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  ::ioctl(master_, TIOCSWINSZ, &size);  // the kernel sends SIGWINCH to the program
}

void TerminalSession::signal(int signalNumber) {
  if (program_ > 0 && !exited_) ::kill(program_, signalNumber);
}

bool TerminalSession::stopped() const {
  std::ifstream stat("/proc/" + std::to_string(program_) + "/stat");
  std::string line;
  std::getline(stat, line);
  // The state follows the command name, which is in parentheses.
  const std::size_t name = line.rfind(')');
  return name != std::string::npos && name + 2 < line.size() && line[name + 2] == 'T';
}

// The shell reads one byte for each stop and ignores its value. A byte sent while the program runs
// stays in the pipe and continues the next stop at once. Without job control this does nothing.
void TerminalSession::continueJob() {
  if (jobControl_ >= 0 && ::write(jobControl_, "", 1) != 1) {
    throw std::runtime_error("the shell is gone");
  }
}

// Goes to the emulator alone: the program does not see it and output() does not contain it.
void TerminalSession::scribble(const std::string& bytes) {
  vterm_input_write(terminal_, bytes.data(), bytes.size());
}

bool TerminalSession::running() {
  if (exited_) return false;
  int status = 0;
  // A child can be reaped only once, so the result is kept in exited_ and status_. Under job
  // control this is the shell's end, which follows the program's.
  if (::waitpid(child_, &status, WNOHANG) == child_) {
    exited_ = true;
    // SIGTERM, 15, gives 143. Under job control the shell has already turned it into a plain exit
    // status of 143, so callers see the same number.
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  return !exited_;
}

std::optional<int> TerminalSession::waitExit(milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  while (running()) {
    if (Clock::now() >= deadline) {
      if (program_ != child_) ::kill(program_, SIGKILL);
      ::kill(child_, SIGKILL);
      ::waitpid(child_, nullptr, 0);
      exited_ = true;
      return std::nullopt;
    }
    // Output has to be read while waiting: a program blocked on a full pseudo-terminal would never
    // reach its exit.
    pump(milliseconds(20));
  }
  // What the program wrote last is still in the pseudo-terminal.
  const auto drainDeadline = Clock::now() + milliseconds(1000);
  while (Clock::now() < drainDeadline) {
    const std::size_t before = output_.size();
    if (!pump(milliseconds(20))) break;
    if (output_.size() == before) break;
  }
  return status_;
}

ScreenCell TerminalSession::cellAt(int row, int column) {
  VTermScreenCell cell{};
  VTermPos position{row - 1, column - 1};
  ScreenCell result;
  // A position off the screen gives a blank cell with default colours, not an error.
  if (vterm_screen_get_cell(screen_, position, &cell) == 0) return result;
  // A cell can hold a base character and combining marks; a zero ends the list early.
  for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i) {
    AppendUtf8(result.text, static_cast<char32_t>(cell.chars[i]));
  }
  result.foreground = PaletteIndex(cell.fg, true);
  result.background = PaletteIndex(cell.bg, false);
  result.bold = cell.attrs.bold != 0;
  result.blink = cell.attrs.blink != 0;
  result.reverse = cell.attrs.reverse != 0;
  result.underline = cell.attrs.underline != 0;
  return result;
}

std::string TerminalSession::rowText(int row) {
  std::string text;
  for (int column = 1; column <= columns_; ++column) {
    ScreenCell cell = cellAt(row, column);
    // Blanks become spaces, so a row keeps its full width and a search text may include trailing
    // spaces.
    text += cell.text.empty() ? std::string(" ") : cell.text;
  }
  return text;
}

std::string TerminalSession::screenDump() {
  std::string dump;
  for (int row = 1; row <= rows_; ++row) dump += rowText(row) + "\n";
  return dump;
}

std::optional<TerminalSession::Position> TerminalSession::find(const std::string& text) {
  for (int row = 1; row <= rows_; ++row) {
    // The byte offset at which each cell's text starts, to turn a match into a column.
    std::string line;
    std::vector<std::size_t> starts;
    for (int column = 1; column <= columns_; ++column) {
      // With "é A" in the first cells the starts are 0, 2 and 3; a match for "A" at byte 3 is the
      // third cell, so column 3.
      starts.push_back(line.size());
      ScreenCell cell = cellAt(row, column);
      line += cell.text.empty() ? std::string(" ") : cell.text;
    }
    std::size_t at = line.find(text);
    if (at == std::string::npos) continue;
    for (std::size_t column = 0; column < starts.size(); ++column) {
      // Each cell adds at least one byte, so starts are distinct. A match that begins inside a
      // cell, on a combining mark, fits none and the search goes on with the next row.
      if (starts[column] == at) return Position{row, static_cast<int>(column) + 1};
    }
  }
  return std::nullopt;
}

CursorState TerminalSession::cursor() {
  VTermPos position{};
  vterm_state_get_cursorpos(vterm_obtain_state(terminal_), &position);
  // The position comes from libvterm's state, counted from 0; visibility and shape are what
  // OnTermProp() last recorded.
  return CursorState{position.row + 1, position.col + 1, cursorVisible_, cursorShape_};
}

PenState TerminalSession::pen() {
  VTermState* state = vterm_obtain_state(terminal_);
  VTermValue value{};
  PenState pen;
  auto flag = [&](VTermAttr attribute) {
    // An attribute libvterm cannot report counts as off; the colours below likewise keep their
    // default of -1.
    return vterm_state_get_penattr(state, attribute, &value) != 0 && value.boolean != 0;
  };
  pen.bold = flag(VTERM_ATTR_BOLD);
  pen.blink = flag(VTERM_ATTR_BLINK);
  pen.reverse = flag(VTERM_ATTR_REVERSE);
  if (vterm_state_get_penattr(state, VTERM_ATTR_FOREGROUND, &value) != 0) {
    pen.foreground = PaletteIndex(value.color, true);
  }
  if (vterm_state_get_penattr(state, VTERM_ATTR_BACKGROUND, &value) != 0) {
    pen.background = PaletteIndex(value.color, false);
  }
  return pen;
}

bool TerminalSession::lineFeedKeepsColumn() const {
  termios modes{};
  if (::tcgetattr(master_, &modes) != 0) return false;
  // ONLCR, which turns LF into CR LF, works only while OPOST is on, so either one being off keeps
  // the column.
  return (modes.c_oflag & OPOST) == 0 || (modes.c_oflag & ONLCR) == 0;
}

bool TerminalSession::terminalInCookedMode() const {
  termios modes{};
  if (::tcgetattr(master_, &modes) != 0) return false;
  const tcflag_t cooked = ICANON | ECHO | ISIG;
  // All three must be on: line editing, echo and signal keys. A program that restored only some of
  // them does not pass.
  return (modes.c_lflag & cooked) == cooked;
}

}  // namespace kelvaro::e2e
