#include "platform/keys.h"

#include <algorithm>
#include <array>
#include <utility>

#include "platform/ascii.h"
#include "platform/cp437.h"

namespace kelvaro {
namespace {

using namespace key;

// A terminfo capability of a key this program knows, and its PC key.
struct KeyCapability {
  const char* name;
  std::optional<KeyCode> key;
};

// Keypad keys come under several names (the keypad's own A1/C1/A3/C3 corners, the Find and
// Select of VT220-style terminals for Home and End).
constexpr std::array kKeyCapabilities = {
    KeyCapability{"kf1", kF1},
    KeyCapability{"kf2", kF2},
    KeyCapability{"kf3", kF3},
    KeyCapability{"kf4", kF4},
    KeyCapability{"kf5", kF5},
    KeyCapability{"kf6", kF6},
    KeyCapability{"kf7", kF7},
    KeyCapability{"kf8", kF8},
    KeyCapability{"kf9", kF9},
    KeyCapability{"kf10", kF10},
    KeyCapability{"kcuu1", kUp},
    KeyCapability{"kcud1", kDown},
    KeyCapability{"kcub1", kLeft},
    KeyCapability{"kcuf1", kRight},
    KeyCapability{"khome", kHome},
    KeyCapability{"ka1", kHome},
    KeyCapability{"kfnd", kHome},
    KeyCapability{"kend", kEnd},
    KeyCapability{"kc1", kEnd},
    KeyCapability{"kslt", kEnd},
    KeyCapability{"kpp", kPageUp},
    KeyCapability{"ka3", kPageUp},
    KeyCapability{"knp", kPageDown},
    KeyCapability{"kc3", kPageDown},
    KeyCapability{"kich1", kInsert},
    KeyCapability{"kdch1", kDelete},
    KeyCapability{"kcbt", kShiftTab},
    KeyCapability{"kent", kEnter},
    KeyCapability{"kbs", kBackspace},
    // Keys the PC keyboard has no code for: read whole and dropped.
    KeyCapability{"kb2", std::nullopt},
    KeyCapability{"kf11", std::nullopt},
    KeyCapability{"kf12", std::nullopt},
    KeyCapability{"kf13", std::nullopt},
    KeyCapability{"kf14", std::nullopt},
    KeyCapability{"kf15", std::nullopt},
    KeyCapability{"kf16", std::nullopt},
    KeyCapability{"kf17", std::nullopt},
    KeyCapability{"kf18", std::nullopt},
    KeyCapability{"kf19", std::nullopt},
    KeyCapability{"kf20", std::nullopt},
};

// Ctrl-Home and Ctrl-End by the names xterm's entries give them; they take their strings over
// from any other key.
constexpr std::array kControlCapabilities = {
    KeyCapability{"kHOM5", kCtrlHome},
    KeyCapability{"kEND5", kCtrlEnd},
};

constexpr std::array kCommonSequences = {
    // Cursor keys in both cursor-key modes.
    KeySequence{"\033[A", kUp},
    KeySequence{"\033[B", kDown},
    KeySequence{"\033[C", kRight},
    KeySequence{"\033[D", kLeft},
    KeySequence{"\033OA", kUp},
    KeySequence{"\033OB", kDown},
    KeySequence{"\033OC", kRight},
    KeySequence{"\033OD", kLeft},
    // Home and End: xterm's two modes, the Linux console and screen, rxvt.
    KeySequence{"\033[H", kHome},
    KeySequence{"\033[F", kEnd},
    KeySequence{"\033OH", kHome},
    KeySequence{"\033OF", kEnd},
    KeySequence{"\033[1~", kHome},
    KeySequence{"\033[4~", kEnd},
    KeySequence{"\033[7~", kHome},
    KeySequence{"\033[8~", kEnd},
    KeySequence{"\033[2~", kInsert},
    KeySequence{"\033[3~", kDelete},
    KeySequence{"\033[5~", kPageUp},
    KeySequence{"\033[6~", kPageDown},
    KeySequence{"\033[Z", kShiftTab},
    // Function keys: xterm, the VT220 numbering, the Linux console's F1-F5.
    KeySequence{"\033OP", kF1},
    KeySequence{"\033OQ", kF2},
    KeySequence{"\033OR", kF3},
    KeySequence{"\033OS", kF4},
    KeySequence{"\033[11~", kF1},
    KeySequence{"\033[12~", kF2},
    KeySequence{"\033[13~", kF3},
    KeySequence{"\033[14~", kF4},
    KeySequence{"\033[15~", kF5},
    KeySequence{"\033[[A", kF1},
    KeySequence{"\033[[B", kF2},
    KeySequence{"\033[[C", kF3},
    KeySequence{"\033[[D", kF4},
    KeySequence{"\033[[E", kF5},
    KeySequence{"\033[17~", kF6},
    KeySequence{"\033[18~", kF7},
    KeySequence{"\033[19~", kF8},
    KeySequence{"\033[20~", kF9},
    KeySequence{"\033[21~", kF10},
    // The keypad's operators and Enter in application mode mean the same with NumLock on or
    // off.
    KeySequence{"\033OM", kEnter},
    KeySequence{"\033Oj", '*'},
    KeySequence{"\033Ok", '+'},
    KeySequence{"\033Ol", ','},
    KeySequence{"\033Om", '-'},
    KeySequence{"\033Oo", '/'},
};

// The VT100 application keypad's digits and point (rxvt-unicode sends them for the keypad with
// NumLock off, xterm, tmux, screen and mlterm where the keypad is in application mode), as the
// PC keypad's keys. A digit's sequence is the same whether NumLock is on or off, so it is the
// key of the PC keypad with NumLock off. They come before the terminfo entry's strings: the
// entries of the VT100 and its followers (vt100, vt102, mlterm) name the keypad's corners
// (ka1, ka3, kc1, kc3) by the keys at the VT100 keypad's bottom, ka1 ESC O q and kc3 ESC O n,
// which would make keypad End act as Home and keypad Del as PgDn.
constexpr std::array kApplicationKeypad = {
    KeySequence{"\033Op", kInsert},
    KeySequence{"\033Oq", kEnd},
    KeySequence{"\033Or", kDown},
    KeySequence{"\033Os", kPageDown},
    KeySequence{"\033Ot", kLeft},
    KeySequence{"\033Ou", std::nullopt},  // the middle key, nothing with NumLock off
    KeySequence{"\033Ov", kRight},
    KeySequence{"\033Ow", kHome},
    KeySequence{"\033Ox", kUp},
    KeySequence{"\033Oy", kPageUp},
    KeySequence{"\033On", kDelete},
};

constexpr std::array kControlSequences = {
    KeySequence{"\033[1;5H", kCtrlHome}, KeySequence{"\033[1;5F", kCtrlEnd},
    KeySequence{"\033[7^", kCtrlHome},   KeySequence{"\033[8^", kCtrlEnd},
    KeySequence{"\033[1^", kCtrlHome},   KeySequence{"\033[4^", kCtrlEnd},
};

// The PC keyboard's scan codes of the character keys Alt goes with, by the character each
// types unshifted (a US layout); a shifted character is the same key.
struct AltScanCode {
  char character;
  int scanCode;
};
constexpr std::array kAltScanCodes = {
    AltScanCode{'q', 16},  AltScanCode{'w', 17},  AltScanCode{'e', 18},  AltScanCode{'r', 19},
    AltScanCode{'t', 20},  AltScanCode{'y', 21},  AltScanCode{'u', 22},  AltScanCode{'i', 23},
    AltScanCode{'o', 24},  AltScanCode{'p', 25},  AltScanCode{'[', 26},  AltScanCode{']', 27},
    AltScanCode{'a', 30},  AltScanCode{'s', 31},  AltScanCode{'d', 32},  AltScanCode{'f', 33},
    AltScanCode{'g', 34},  AltScanCode{'h', 35},  AltScanCode{'j', 36},  AltScanCode{'k', 37},
    AltScanCode{'l', 38},  AltScanCode{';', 39},  AltScanCode{'\'', 40}, AltScanCode{'`', 41},
    AltScanCode{'\\', 43}, AltScanCode{'z', 44},  AltScanCode{'x', 45},  AltScanCode{'c', 46},
    AltScanCode{'v', 47},  AltScanCode{'b', 48},  AltScanCode{'n', 49},  AltScanCode{'m', 50},
    AltScanCode{',', 51},  AltScanCode{'.', 52},  AltScanCode{'/', 53},  AltScanCode{'1', 120},
    AltScanCode{'2', 121}, AltScanCode{'3', 122}, AltScanCode{'4', 123}, AltScanCode{'5', 124},
    AltScanCode{'6', 125}, AltScanCode{'7', 126}, AltScanCode{'8', 127}, AltScanCode{'9', 128},
    AltScanCode{'0', 129}, AltScanCode{'-', 130}, AltScanCode{'=', 131},
};
// Shifted characters and the unshifted ones of the same keys, position by position.
constexpr std::string_view kShifted = "!@#$%^&*()_+{}:\"~|<>?";
constexpr std::string_view kUnshifted = "1234567890-=[];'`\\,./";

// The Alt codes of the other keys, by the PC key code they have without Alt.
struct AltKey {
  KeyCode key;
  int scanCode;
};
constexpr std::array kAltKeys = {
    AltKey{key::kEscape, 1},     AltKey{key::kBackspace, 14}, AltKey{key::kEnter, 28},
    AltKey{key::kTab, 165},      AltKey{key::kF1, 104},       AltKey{key::kF2, 105},
    AltKey{key::kF3, 106},       AltKey{key::kF4, 107},       AltKey{key::kF5, 108},
    AltKey{key::kF6, 109},       AltKey{key::kF7, 110},       AltKey{key::kF8, 111},
    AltKey{key::kF9, 112},       AltKey{key::kF10, 113},      AltKey{key::kHome, 151},
    AltKey{key::kUp, 152},       AltKey{key::kPageUp, 153},   AltKey{key::kLeft, 155},
    AltKey{key::kRight, 157},    AltKey{key::kEnd, 159},      AltKey{key::kDown, 160},
    AltKey{key::kPageDown, 161}, AltKey{key::kInsert, 162},   AltKey{key::kDelete, 163},
};

}  // namespace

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

std::optional<KeyCode> AltFormOf(KeyCode key) {
  if (key > 0 && key < 0x80) {
    char character = static_cast<char>(key);
    character = LowerAscii(character);
    if (const std::size_t at = kShifted.find(character); at != std::string_view::npos) {
      character = kUnshifted[at];
    }
    for (const AltScanCode& alt : kAltScanCodes) {
      if (alt.character == character) return alt.scanCode * 256;
    }
  }
  for (const AltKey& alt : kAltKeys) {
    if (alt.key == key) return alt.scanCode * 256;
  }
  return std::nullopt;
}

std::span<const KeySequence> CommonKeySequences() {
  return kCommonSequences;
}
std::span<const KeySequence> ControlKeySequences() {
  return kControlSequences;
}
std::span<const KeySequence> ApplicationKeypadSequences() {
  return kApplicationKeypad;
}

std::vector<KeyString> TerminalKeyStrings(std::string (*capability)(const char* name)) {
  std::vector<KeyString> keys;
  auto fromEntry = [&](std::span<const KeyCapability> names) {
    for (const KeyCapability& name : names) {
      std::string bytes = capability(name.name);
      if (!bytes.empty()) keys.push_back({std::move(bytes), name.key});
    }
  };
  auto fromTable = [&](std::span<const KeySequence> table) {
    for (const KeySequence& sequence : table) keys.push_back({sequence.sequence, sequence.key});
  };
  fromEntry(kControlCapabilities);
  fromTable(kControlSequences);
  fromTable(kApplicationKeypad);
  fromEntry(kKeyCapabilities);
  fromTable(kCommonSequences);
  return keys;
}

}  // namespace kelvaro
