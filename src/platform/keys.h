// The PC keys of what a terminal sends: typed characters, Alt with a key, and the key strings
// of its terminfo entry and of the program's own tables.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/interface.h"

namespace kelvaro {

// The PC key code of a typed character (Unicode); nullopt for a character code page 437
// lacks, which is dropped.
std::optional<KeyCode> PcKeyFromCharacter(char32_t character);
// The PC's extended code of Alt held with a key (its scan code * 256); nullopt for a key the
// PC keyboard gives no Alt code of its own (Space, the Ctrl letters, Shift-Tab, characters
// beyond ASCII).
std::optional<KeyCode> AltFormOf(KeyCode key);

// A string a key sends, and the PC key it stands for; nullopt for a key the PC keyboard has no
// code for here (F11, the keypad's middle key), which is read whole and dropped.
struct KeyString {
  std::string bytes;
  std::optional<KeyCode> key;
};

// A sequence of the program's own tables, and its PC key as in KeyString.
struct KeySequence {
  const char* sequence;
  std::optional<KeyCode> key;
};
// The sequences terminals send that their terminfo entries often do not name: the keys in
// both cursor-key modes, the VT220 and Linux console forms, the application keypad's operators
// and Enter. terminfo's own string of a key comes first.
std::span<const KeySequence> CommonKeySequences();
// The VT100 application keypad's digits and point (ESC O p to ESC O y, ESC O n) as the PC
// keypad's keys with NumLock off. They come before terminfo's strings, whichever key an entry
// names them for.
std::span<const KeySequence> ApplicationKeypadSequences();
// The sequences of Ctrl-Home and Ctrl-End across terminals (xterm and VTE, rxvt). They come
// before terminfo's strings, which some entries give to other keys.
std::span<const KeySequence> ControlKeySequences();

// Every key string of a terminal, from what its terminfo entry gives for each capability name
// (empty for none), earlier strings first: Ctrl-Home and Ctrl-End, the application keypad, the
// entry's strings, the common sequences.
std::vector<KeyString> TerminalKeyStrings(std::string (*capability)(const char* name));

}  // namespace kelvaro
