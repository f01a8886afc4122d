// Terminal key decoding: the bytes the terminal sends (key strings, typed characters, mouse
// reports) turned into the PC key codes and mouse events the kit reads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/interface.h"

namespace kelvaro {

// Codes the terminal backend binds with define_key to the keys ncurses has no code of its
// own for. They lie above every code ncurses hands out itself.
constexpr int kCursesCtrlHome = 0x7F00;
constexpr int kCursesCtrlEnd = 0x7F01;

// The PC key code of an ncurses key code; nullopt for a key the PC keyboard has no code for
// here.
std::optional<KeyCode> PcKeyFromCursesKey(int cursesKey);
// The PC key code of a typed character (Unicode); nullopt for a character code page 437
// lacks, which is dropped.
std::optional<KeyCode> PcKeyFromCharacter(char32_t character);
// The PC's extended code of Alt held with a key (its scan code * 256); nullopt for a key the
// PC keyboard gives no Alt code of its own (Space, the Ctrl letters, Shift-Tab, characters
// beyond ASCII).
std::optional<KeyCode> AltFormOf(KeyCode key);

// An escape sequence that terminals send but their terminfo entries often do not name.
struct KeySequence {
  const char* sequence;
  int cursesKey;
};
// Bound at start-up wherever terminfo left the sequence free.
std::span<const KeySequence> CommonKeySequences();
// The sequences of Ctrl-Home and Ctrl-End across terminals (xterm and VTE, rxvt).
std::span<const KeySequence> ControlKeySequences();

// Turns the terminal's mouse reports (cell positions) into the kit's mouse events: buttons
// on the press only, motion in counts of 8 per column and 16 per row since the last report.
class MouseTracker {
 public:
  enum class Change { Move, LeftDown, LeftUp, RightDown, RightUp };
  InputEvent report(Change change, int column, int row);

 private:
  bool positionKnown_ = false;
  int column_ = 0;
  int row_ = 0;
};

// A string a key sends, and the ncurses key code it stands for.
struct KeyString {
  std::string bytes;
  int cursesKey;
};

// Reads keys and mouse reports out of the bytes the terminal sends. The bytes of one key
// follow each other within the escape delay: ESC alone is Esc, ESC followed by a key is
// that key's Alt form, and a sequence the delay cuts short is dropped, so the bytes after
// it are read as keys of their own. Times are milliseconds of a steady clock.
class KeyDecoder {
 public:
  KeyDecoder() = default;
  // The terminal's key strings; mouse: the terminal sends xterm mouse reports.
  KeyDecoder(std::vector<KeyString> keys, bool mouse, int escapeDelayMilliseconds);

  // Bytes that came from the terminal at the time given.
  void feed(std::string_view bytes, std::int64_t now);
  // The next key or mouse report; nullopt when the bytes there are not one yet.
  std::optional<InputEvent> next(std::int64_t now);
  // When the bytes that wait for the rest of a sequence are to be taken as they are;
  // nullopt when none wait.
  std::optional<std::int64_t> deadline() const;

 private:
  struct Unit;
  Unit decode(std::string_view bytes, bool settled, bool afterEscape) const;
  Unit decodeCharacter(std::string_view bytes, bool settled) const;
  std::optional<Unit> decodeMouse(std::string_view bytes, bool settled) const;
  Unit decodeControlSequence(std::string_view bytes, bool settled, bool afterEscape) const;

  std::vector<KeyString> keys_;  // sorted by their bytes
  bool mouse_ = false;
  int escapeDelay_ = 25;
  std::string bytes_;                // what came and was not decoded yet, from head_ on
  std::vector<std::int64_t> times_;  // when each of those bytes came
  std::size_t head_ = 0;
  MouseTracker tracker_;
};

}  // namespace kelvaro
