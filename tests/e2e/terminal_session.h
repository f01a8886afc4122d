// The real program on a pseudo-terminal, its output read back through libvterm: a user's
// terminal as a test sees it. Every wait has a time-out, and the program is killed when the
// session ends, so a test never hangs.
#pragma once

#include <sys/types.h>
#include <vterm.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace kelvaro::e2e {

using std::chrono::milliseconds;

struct SessionOptions {
  int columns = 80;
  int rows = 25;
  std::string term = "xterm-256color";
  std::string lang = "C.UTF-8";
  std::vector<std::string> environment;  // further NAME=value entries
  std::string binary = KELVARO_BINARY;
  std::vector<std::string> arguments;  // after the program's name
  // The program's HOME and the directory it starts in; empty: fresh directories of the
  // session's own (HOME/scanner as the working directory), removed when it ends. Given
  // directories belong to the test, which removes them.
  std::string home;
  std::string workingDirectory;
  // Runs the program as a job of a small shell, in a process group of its own in the
  // foreground: a stop signal then stops it, and continueJob() brings it back as fg would.
  // Without it the program leads its own session, where no stop can happen.
  bool jobControl = false;
  // false: the terminal ignores the switch to its alternate screen, as GNU screen does by
  // default, and the program draws on the one screen there is.
  bool alternateScreen = true;
};

// One screen cell as the terminal shows it.
struct ScreenCell {
  std::string text;     // UTF-8, empty for a blank that was never written
  int foreground = -1;  // palette index, -1 for the terminal's default colour
  int background = -1;
  bool bold = false;
  bool blink = false;
  bool reverse = false;
  bool underline = false;
};

// The colours and video attributes the terminal writes the next character in.
struct PenState {
  int foreground = -1;  // palette index, -1 for the terminal's default colour
  int background = -1;
  bool bold = false;
  bool blink = false;
  bool reverse = false;
};

struct CursorState {
  int row = 1;  // 1-based
  int column = 1;
  bool visible = true;
  int shape = VTERM_PROP_CURSORSHAPE_BLOCK;
};

class TerminalSession {
 public:
  explicit TerminalSession(SessionOptions options = {});
  ~TerminalSession();
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  // Waits until the text (UTF-8) shows anywhere on the screen.
  bool waitForText(const std::string& text, milliseconds timeout = milliseconds(5000));
  // Waits until the text no longer shows.
  bool waitForTextGone(const std::string& text, milliseconds timeout = milliseconds(5000));
  // Reads output until the program has been quiet for a while.
  void settle(milliseconds quiet = milliseconds(150), milliseconds timeout = milliseconds(3000));

  void sendKeys(const std::string& bytes);
  // Changes the window size; the kernel tells the program with SIGWINCH.
  void resize(int columns, int rows);
  void signal(int signalNumber);
  // True while the program has not ended.
  bool running();
  // The program's process.
  pid_t pid() const { return program_; }
  // True while the program is stopped (job control only).
  bool stopped() const;
  // The shell puts the stopped program in the foreground again and continues it.
  void continueJob();
  // Bytes written to the terminal behind the program's back, as another program would.
  void scribble(const std::string& bytes);

  // The exit status (0-255, or 128 + signal for a program a signal ended); nullopt when it
  // did not end in time, and then it has been killed.
  std::optional<int> waitExit(milliseconds timeout = milliseconds(5000));

  // 1-based row and column.
  ScreenCell cellAt(int row, int column);
  std::string rowText(int row);
  std::string screenDump();
  // Where the text (UTF-8) begins on the screen, 1-based row and column.
  struct Position {
    int row;
    int column;
  };
  std::optional<Position> find(const std::string& text);
  CursorState cursor();
  PenState pen();
  // True when a line feed the program writes keeps its column (no CR LF translation).
  bool lineFeedKeepsColumn() const;
  bool alternateScreen() const { return alternateScreen_; }

  // Every byte the program wrote, as it came.
  const std::string& output() const { return output_; }
  // The terminal modes now in force on the pseudo-terminal.
  bool terminalInCookedMode() const;
  const std::string& homeDirectory() const { return home_; }
  const std::string& workingDirectory() const { return workingDirectory_; }

 private:
  // Reads what the program wrote within the time given; false once its side is closed.
  bool pump(milliseconds timeout);
  static int OnTermProp(VTermProp property, VTermValue* value, void* user);

  int master_ = -1;
  pid_t child_ = -1;     // the program, or the shell it runs under
  pid_t program_ = -1;   // the program
  int jobControl_ = -1;  // the shell's end: a byte continues the stopped job
  bool exited_ = false;
  int status_ = 0;
  int rows_;
  int columns_;
  VTerm* terminal_ = nullptr;
  VTermScreen* screen_ = nullptr;
  VTermScreenCallbacks callbacks_{};
  std::string output_;
  std::string root_;
  std::string home_;
  std::string workingDirectory_;
  bool cursorVisible_ = true;
  int cursorShape_ = VTERM_PROP_CURSORSHAPE_BLOCK;
  bool alternateScreen_ = false;
};

}  // namespace kelvaro::e2e
