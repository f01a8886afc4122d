#include "platform/keys.h"

#include <curses.h>

#include <array>

#include "platform/cp437.h"

namespace kelvaro {
namespace {

struct KeyMapping {
  int cursesKey;
  KeyCode pcKey;
};

// Keypad keys come under several names (the keypad's own A1/C1/A3/C3 corners, the
// Find and Select of VT220-style terminals for Home and End).
constexpr std::array kCursesKeys = {
    KeyMapping{KEY_F(1), key::kF1},
    KeyMapping{KEY_F(2), key::kF2},
    KeyMapping{KEY_F(3), key::kF3},
    KeyMapping{KEY_F(4), key::kF4},
    KeyMapping{KEY_F(5), key::kF5},
    KeyMapping{KEY_F(6), key::kF6},
    KeyMapping{KEY_F(7), key::kF7},
    KeyMapping{KEY_F(8), key::kF8},
    KeyMapping{KEY_F(9), key::kF9},
    KeyMapping{KEY_F(10), key::kF10},
    KeyMapping{KEY_UP, key::kUp},
    KeyMapping{KEY_DOWN, key::kDown},
    KeyMapping{KEY_LEFT, key::kLeft},
    KeyMapping{KEY_RIGHT, key::kRight},
    KeyMapping{KEY_HOME, key::kHome},
    KeyMapping{KEY_A1, key::kHome},
    KeyMapping{KEY_FIND, key::kHome},
    KeyMapping{KEY_END, key::kEnd},
    KeyMapping{KEY_C1, key::kEnd},
    KeyMapping{KEY_SELECT, key::kEnd},
    KeyMapping{KEY_PPAGE, key::kPageUp},
    KeyMapping{KEY_A3, key::kPageUp},
    KeyMapping{KEY_NPAGE, key::kPageDown},
    KeyMapping{KEY_C3, key::kPageDown},
    KeyMapping{KEY_IC, key::kInsert},
    KeyMapping{KEY_DC, key::kDelete},
    KeyMapping{KEY_BTAB, key::kShiftTab},
    KeyMapping{KEY_ENTER, key::kEnter},
    KeyMapping{KEY_BACKSPACE, key::kBackspace},
    KeyMapping{kCursesCtrlHome, key::kCtrlHome},
    KeyMapping{kCursesCtrlEnd, key::kCtrlEnd},
};

constexpr std::array kCommonSequences = {
    // Cursor keys in both cursor-key modes.
    KeySequence{"\033[A", KEY_UP},
    KeySequence{"\033[B", KEY_DOWN},
    KeySequence{"\033[C", KEY_RIGHT},
    KeySequence{"\033[D", KEY_LEFT},
    KeySequence{"\033OA", KEY_UP},
    KeySequence{"\033OB", KEY_DOWN},
    KeySequence{"\033OC", KEY_RIGHT},
    KeySequence{"\033OD", KEY_LEFT},
    // Home and End: xterm's two modes, the Linux console and screen, rxvt.
    KeySequence{"\033[H", KEY_HOME},
    KeySequence{"\033[F", KEY_END},
    KeySequence{"\033OH", KEY_HOME},
    KeySequence{"\033OF", KEY_END},
    KeySequence{"\033[1~", KEY_HOME},
    KeySequence{"\033[4~", KEY_END},
    KeySequence{"\033[7~", KEY_HOME},
    KeySequence{"\033[8~", KEY_END},
    KeySequence{"\033[2~", KEY_IC},
    KeySequence{"\033[3~", KEY_DC},
    KeySequence{"\033[5~", KEY_PPAGE},
    KeySequence{"\033[6~", KEY_NPAGE},
    KeySequence{"\033[Z", KEY_BTAB},
    KeySequence{"\033OM", KEY_ENTER},
    // Function keys: xterm, the VT220 numbering, the Linux console's F1-F5.
    KeySequence{"\033OP", KEY_F(1)},
    KeySequence{"\033OQ", KEY_F(2)},
    KeySequence{"\033OR", KEY_F(3)},
    KeySequence{"\033OS", KEY_F(4)},
    KeySequence{"\033[11~", KEY_F(1)},
    KeySequence{"\033[12~", KEY_F(2)},
    KeySequence{"\033[13~", KEY_F(3)},
    KeySequence{"\033[14~", KEY_F(4)},
    KeySequence{"\033[15~", KEY_F(5)},
    KeySequence{"\033[[A", KEY_F(1)},
    KeySequence{"\033[[B", KEY_F(2)},
    KeySequence{"\033[[C", KEY_F(3)},
    KeySequence{"\033[[D", KEY_F(4)},
    KeySequence{"\033[[E", KEY_F(5)},
    KeySequence{"\033[17~", KEY_F(6)},
    KeySequence{"\033[18~", KEY_F(7)},
    KeySequence{"\033[19~", KEY_F(8)},
    KeySequence{"\033[20~", KEY_F(9)},
    KeySequence{"\033[21~", KEY_F(10)},
};

constexpr std::array kControlSequences = {
    KeySequence{"\033[1;5H", kCursesCtrlHome}, KeySequence{"\033[1;5F", kCursesCtrlEnd},
    KeySequence{"\033[7^", kCursesCtrlHome},   KeySequence{"\033[8^", kCursesCtrlEnd},
    KeySequence{"\033[1^", kCursesCtrlHome},   KeySequence{"\033[4^", kCursesCtrlEnd},
};

constexpr int kCountsPerColumn = 8;
constexpr int kCountsPerRow = 16;

}  // namespace

std::optional<KeyCode> PcKeyFromCursesKey(int cursesKey) {
  for (const KeyMapping& mapping : kCursesKeys) {
    if (mapping.cursesKey == cursesKey) return mapping.pcKey;
  }
  return std::nullopt;
}

std::optional<KeyCode> PcKeyFromCharacter(char32_t character) {
  // Terminals send either line end for Enter and either DEL or BS for Backspace.
  if (character == U'\n' || character == U'\r') return key::kEnter;
  if (character == 0x7F || character == 0x08) return key::kBackspace;
  if (character == 0) return std::nullopt;  // Ctrl-Space: no PC character key
  if (character < 0x7F) return static_cast<KeyCode>(character);
  // Code page 437 shows glyphs for the control codes; typing such a glyph must not act as
  // a control key, so only the upper half is taken.
  int byte = UnicodeToCp437(character);
  if (byte < 0x80) return std::nullopt;
  return byte;
}

std::span<const KeySequence> CommonKeySequences() {
  return kCommonSequences;
}
std::span<const KeySequence> ControlKeySequences() {
  return kControlSequences;
}

InputEvent MouseTracker::report(Change change, int column, int row) {
  InputEvent event;
  event.kind = InputEvent::Kind::Mouse;
  if (positionKnown_) {
    event.motionX = (column - column_) * kCountsPerColumn;
    event.motionY = (row - row_) * kCountsPerRow;
  }
  positionKnown_ = true;
  column_ = column;
  row_ = row;
  // A held button is reported once, on its press: the kit answers each report that shows
  // a button with that button's key.
  event.leftButton = change == Change::LeftDown;
  event.rightButton = change == Change::RightDown;
  return event;
}

}  // namespace kelvaro
