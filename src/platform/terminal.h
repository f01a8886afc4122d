// The terminal backend: the video memory written to the terminal with terminfo's sequences,
// keys and the mouse read from it, the bell, a steady clock, files through the drives and
// printing through the spooler. It alone sets the terminal's modes, and gives it back on
// every way out of the program.
#pragma once

#include <termios.h>

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/drives.h"
#include "platform/interface.h"
#include "platform/key_decoder.h"
#include "platform/screen_output.h"

namespace kelvaro {

// True when the locale the program set from the environment encodes text as UTF-8.
bool LocaleIsUtf8();
// The character set the locale names ("ANSI_X3.4-1968"), for the message that refuses it.
std::string LocaleCodeset();

// Whether the program asks the terminal for mouse reports: only where its terminfo entry has a
// mouse key string (kmous), not on the Linux console (TERM linux*, whose kmous is no xterm
// mouse protocol), not inside GNU screen (STY set and TERM screen*, TMUX unset: screen holds a
// lone Esc while an application tracks the mouse), and only where the user allows it.
// screenSession and tmux are the values of STY and TMUX, nullptr where unset.
bool AsksForMouse(bool entryHasMouseKey, std::string_view terminalType, const char* screenSession,
                  const char* tmux, bool allowed);

// The terminal cannot be used (no terminal on standard input and output, unknown TERM).
struct TerminalUnavailable : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class TerminalPlatform : public Platform {
 public:
  // Takes over the terminal; throws TerminalUnavailable. Only one may exist at a time.
  // mouseAllowed: false keeps the mouse the terminal's (for selecting text) everywhere.
  explicit TerminalPlatform(bool mouseAllowed = true);
  ~TerminalPlatform() override;
  TerminalPlatform(const TerminalPlatform&) = delete;
  TerminalPlatform& operator=(const TerminalPlatform&) = delete;

  // Gives the terminal back as it was; safe to call more than once.
  void restore();
  // After restore(): leaves the closing message (code page 437) on the normal screen, where it
  // stays, unless the closing screen shows it there already.
  void writeClosingMessage(const std::string& text, int cgaColour);

  void present() override;
  // On a terminal with an alternate screen, which gives the shell's screen back an instant
  // later, the closing screen is not sent at all: the closing message is written there.
  void presentClosingScreen() override;
  InputEvent nextInput() override;
  void beep() override;
  void pause(int milliseconds) override;

  std::string currentPath() override { return drives_.currentPath(); }
  std::vector<DirectoryEntry> listDirectory(const std::string& pattern,
                                            int attributeMask) override {
    return drives_.listDirectory(pattern, attributeMask);
  }
  std::vector<std::string> listNames(const std::string& pattern, int attributeMask) override {
    return drives_.listNames(pattern, attributeMask);
  }
  std::string readFile(const std::string& dosPath) override { return drives_.readFile(dosPath); }
  void writeFile(const std::string& dosPath, const std::string& bytes) override {
    drives_.writeFile(dosPath, bytes);
  }
  void print(const std::string& stream) override;

 private:
  // Waits until the terminal has bytes, a signal wakes the program or the deadline (none: as
  // long as it takes) is reached; reads the bytes and answers the signals.
  void waitForTerminal(std::optional<std::int64_t> deadline);
  // Reads what the terminal has for the key reader, which holds a few KiB at most.
  void readTerminal();
  void answerSignals();
  // After a stop: the terminal in the program's modes again, and every cell drawn anew.
  void takeTerminalBack();
  // Clears the terminal; the screen is drawn anew on the next present().
  void syncTerminal();
  // Reads the terminal's size.
  void handleSize();
  // Takes the terminal's size and draws the whole screen anew.
  void handleResize();
  void showSizeNotice();
  // What gives the terminal back, for the signal handlers and restore() alike.
  void prepareRestore();
  // The steady clock that times the pauses and tells a lone Esc from an escape sequence.
  static std::int64_t nowMilliseconds();

  Drives drives_;
  std::deque<InputEvent> keptDuringPause_;  // keys that came while a message paused
  KeyDecoder keys_;
  // When the terminal last had more bytes than were read: they came by then.
  std::optional<std::int64_t> waitingSince_;
  ScreenOutput output_;  // writes the cells that changed
  bool tooSmall_ = false;
  bool noticeShown_ = false;
  bool active_ = false;
  int colours_ = 0;
  int foregroundColours_ = 8;  // colours a foreground takes: 16, or 8 with bold
  bool hasMouse_ = false;
  bool alternateScreen_ = false;     // the terminal has one, and gives its screen back on leaving
  bool closing_ = false;             // the program ends by its exit, with its closing message
  bool closingScreenShown_ = false;  // the closing screen, message and all, stays in the shell
  bool metaSendsEscape_ = false;     // xterm's mode 1036 is set while the program runs
  int lines_ = 0;                    // the terminal's size
  int columns_ = 0;
  bool cursorStyled_ = false;                // the shape was changed and is reset on leaving
  std::array<std::uint32_t, 256> glyphs_{};  // what each code page 437 byte shows as
  termios programModes_{};                   // the terminal's modes while the program runs
  bool haveProgramModes_ = false;
  std::string takeBackBytes_;  // what takes the terminal: at the start, and after a stop
};

}  // namespace kelvaro
