// Terminal key decoding: what ncurses reports (function-key codes, typed characters, mouse
// reports) turned into the PC key codes and mouse events the kit reads.
#pragma once

#include <optional>
#include <span>

#include "platform/interface.h"

namespace kelvaro {

// Codes the terminal backend binds with define_key to the keys ncurses has no code of its
// own for. They lie above every code ncurses hands out itself.
constexpr int kCursesCtrlHome = 0x7F00;
constexpr int kCursesCtrlEnd = 0x7F01;

// The PC key code of an ncurses key code (get_wch's KEY_CODE_YES results); nullopt for a
// key the PC keyboard has no code for here.
std::optional<KeyCode> PcKeyFromCursesKey(int cursesKey);
// The PC key code of a typed character (Unicode); nullopt for a character code page 437
// lacks, which is dropped.
std::optional<KeyCode> PcKeyFromCharacter(char32_t character);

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

}  // namespace kelvaro
