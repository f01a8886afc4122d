#include "platform/keys.h"

#include <curses.h>

#include <algorithm>
#include <array>
#include <utility>

#include "platform/ascii.h"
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

constexpr char kEsc = '\033';
// No key string or mouse report is longer; bytes beyond it never belong to the one before.
constexpr std::size_t kLongestSequence = 64;

bool IsParameterByte(char byte) {
  return byte >= 0x30 && byte <= 0x3F;
}
bool IsIntermediateByte(char byte) {
  return byte >= 0x20 && byte <= 0x2F;
}
bool IsFinalByte(char byte) {
  return byte >= 0x40 && byte <= 0x7E;
}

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

// What the bytes at the head of the queue are.
struct KeyDecoder::Unit {
  enum class Kind { Wait, Drop, Key, Mouse };
  Kind kind = Kind::Wait;
  std::size_t length = 0;  // the bytes it takes
  KeyCode key = 0;
  MouseTracker::Change change = MouseTracker::Change::Move;
  int column = 0;
  int row = 0;

  static Unit Waiting() { return {}; }
  static Unit Dropped(std::size_t length) { return {Kind::Drop, length}; }
  static Unit Pressed(std::optional<KeyCode> code, std::size_t length) {
    if (!code) return Dropped(length);
    return {Kind::Key, length, *code};
  }
  static Unit Mouse(MouseTracker::Change change, int column, int row, std::size_t length) {
    return {Kind::Mouse, length, 0, change, column, row};
  }
};

KeyDecoder::KeyDecoder(std::vector<KeyString> keys, bool mouse, int escapeDelayMilliseconds)
    : mouse_(mouse), escapeDelay_(std::max(escapeDelayMilliseconds, 0)) {
  // A key string is one control byte or starts with ESC; the eight-bit forms some entries
  // give are never sent by a terminal that speaks UTF-8.
  for (KeyString& key : keys) {
    if (key.bytes.empty() || key.bytes.size() > kLongestSequence) continue;
    if (key.bytes.size() > 1 && key.bytes[0] != kEsc) continue;
    keys_.push_back(std::move(key));
  }
  std::stable_sort(keys_.begin(), keys_.end(),
                   [](const KeyString& a, const KeyString& b) { return a.bytes < b.bytes; });
  keys_.erase(
      std::unique(keys_.begin(), keys_.end(),
                  [](const KeyString& a, const KeyString& b) { return a.bytes == b.bytes; }),
      keys_.end());
}

void KeyDecoder::feed(std::string_view bytes, std::int64_t now) {
  if (head_ == bytes_.size() || head_ > 4096) {
    bytes_.erase(0, head_);
    times_.erase(times_.begin(), times_.begin() + static_cast<std::ptrdiff_t>(head_));
    head_ = 0;
  }
  bytes_.append(bytes);
  times_.insert(times_.end(), bytes.size(), now);
}

std::optional<std::int64_t> KeyDecoder::deadline() const {
  if (head_ == bytes_.size()) return std::nullopt;
  return times_.back() + escapeDelay_ + 1;
}

std::optional<InputEvent> KeyDecoder::next(std::int64_t now) {
  while (head_ < bytes_.size()) {
    // The bytes that came within the escape delay of each other, from the head on.
    std::size_t end = head_ + 1;
    while (end < bytes_.size() && end - head_ < kLongestSequence &&
           times_[end] - times_[end - 1] <= escapeDelay_) {
      ++end;
    }
    const bool settled = end < bytes_.size() || now - times_[end - 1] > escapeDelay_;
    const Unit unit = decode(std::string_view(bytes_).substr(head_, end - head_), settled, false);
    if (unit.kind == Unit::Kind::Wait) return std::nullopt;
    head_ += std::max<std::size_t>(unit.length, 1);
    if (unit.kind == Unit::Kind::Key) return InputEvent::Key(unit.key);
    if (unit.kind == Unit::Kind::Mouse) return tracker_.report(unit.change, unit.column, unit.row);
  }
  return std::nullopt;
}

// settled: no more bytes of this sequence can come. afterEscape: the bytes follow an ESC
// whose Alt form they are to take, and may not be an Alt key themselves.
KeyDecoder::Unit KeyDecoder::decode(std::string_view bytes, bool settled, bool afterEscape) const {
  if (bytes[0] != kEsc) {
    const auto single = std::lower_bound(
        keys_.begin(), keys_.end(), bytes.substr(0, 1),
        [](const KeyString& key, std::string_view text) { return key.bytes < text; });
    if (single != keys_.end() && single->bytes == bytes.substr(0, 1)) {
      return Unit::Pressed(PcKeyFromCursesKey(single->cursesKey), 1);
    }
    return decodeCharacter(bytes, settled);
  }
  if (mouse_) {
    if (std::optional<Unit> report = decodeMouse(bytes, settled)) return *report;
  }

  // The longest key string the bytes begin with, unless more bytes may make a longer one.
  const auto from = std::lower_bound(
      keys_.begin(), keys_.end(), bytes,
      [](const KeyString& key, std::string_view text) { return key.bytes < text; });
  auto longer = from;
  if (longer != keys_.end() && longer->bytes == bytes) ++longer;
  if (!settled && longer != keys_.end() && std::string_view(longer->bytes).starts_with(bytes)) {
    return Unit::Waiting();
  }
  for (std::size_t length = bytes.size(); length >= 2; --length) {
    const std::string_view prefix = bytes.substr(0, length);
    const auto found = std::lower_bound(
        keys_.begin(), keys_.end(), prefix,
        [](const KeyString& key, std::string_view text) { return key.bytes < text; });
    if (found != keys_.end() && found->bytes == prefix) {
      return Unit::Pressed(PcKeyFromCursesKey(found->cursesKey), length);
    }
  }

  if (bytes.size() == 1) return settled ? Unit::Pressed(key::kEscape, 1) : Unit::Waiting();
  if (bytes[1] == '[' || bytes[1] == 'O') return decodeControlSequence(bytes, settled, afterEscape);
  // ESC ESC and a character: the second ESC is Esc, the key the first one's Alt goes with.
  if (afterEscape) return Unit::Pressed(key::kEscape, 1);

  const Unit rest = decode(bytes.substr(1), settled, true);
  switch (rest.kind) {
    case Unit::Kind::Wait:
      return rest;
    case Unit::Kind::Key:
      return Unit::Pressed(AltFormOf(rest.key), 1 + rest.length);
    case Unit::Kind::Mouse:
      return Unit::Dropped(1);  // the report is read on its own next
    case Unit::Kind::Drop:
      break;
  }
  return Unit::Dropped(1 + rest.length);
}

KeyDecoder::Unit KeyDecoder::decodeCharacter(std::string_view bytes, bool settled) const {
  const auto lead = static_cast<unsigned char>(bytes[0]);
  if (lead < 0x80) return Unit::Pressed(PcKeyFromCharacter(lead), 1);
  std::size_t length = 0;
  char32_t character = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    character = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    character = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    character = lead & 0x07;
  } else {
    return Unit::Dropped(1);  // no UTF-8 character starts so
  }
  for (std::size_t i = 1; i < length; ++i) {
    if (i == bytes.size()) return settled ? Unit::Dropped(i) : Unit::Waiting();
    const auto byte = static_cast<unsigned char>(bytes[i]);
    if ((byte & 0xC0) != 0x80) return Unit::Dropped(i);
    character = (character << 6) | (byte & 0x3F);
  }
  return Unit::Pressed(PcKeyFromCharacter(character), length);
}

// xterm's mouse reports: ESC [ M and three bytes, or ESC [ < button ; column ; row and M
// for a press or m for a release. nullopt for bytes that are no report.
std::optional<KeyDecoder::Unit> KeyDecoder::decodeMouse(std::string_view bytes,
                                                        bool settled) const {
  if (bytes.size() < 3 || bytes[1] != '[' || (bytes[2] != 'M' && bytes[2] != '<')) {
    return std::nullopt;
  }
  int button = 0;
  int column = 0;
  int row = 0;
  bool released = false;
  std::size_t length = 0;
  if (bytes[2] == 'M') {
    if (bytes.size() < 6) return settled ? Unit::Dropped(bytes.size()) : Unit::Waiting();
    button = static_cast<unsigned char>(bytes[3]) - 32;
    column = static_cast<unsigned char>(bytes[4]) - 33;
    row = static_cast<unsigned char>(bytes[5]) - 33;
    released = (button & 3) == 3;
    length = 6;
  } else {
    std::array<int, 3> numbers{};
    std::size_t count = 0;
    std::size_t i = 3;
    for (; i < bytes.size(); ++i) {
      const char byte = bytes[i];
      if (byte >= '0' && byte <= '9') {
        if (count < numbers.size()) {
          numbers[count] = std::min(numbers[count] * 10 + (byte - '0'), 100000);
        }
      } else if (byte == ';') {
        ++count;
      } else {
        break;
      }
    }
    if (i == bytes.size()) return settled ? Unit::Dropped(bytes.size()) : Unit::Waiting();
    if ((bytes[i] != 'M' && bytes[i] != 'm') || count != 2) return Unit::Dropped(i);
    button = numbers[0];
    column = numbers[1] - 1;
    row = numbers[2] - 1;
    released = bytes[i] == 'm';
    length = i + 1;
  }
  using Change = MouseTracker::Change;
  if ((button & 64) != 0) return Unit::Dropped(length);  // the wheel
  if ((button & 32) != 0) return Unit::Mouse(Change::Move, column, row, length);
  switch (button & 3) {
    case 0:
      return Unit::Mouse(released ? Change::LeftUp : Change::LeftDown, column, row, length);
    case 2:
      return Unit::Mouse(released ? Change::RightUp : Change::RightDown, column, row, length);
    case 3:
      return Unit::Mouse(Change::LeftUp, column, row, length);
    default:
      return Unit::Dropped(length);  // the middle button means nothing here
  }
}

// ESC [ or ESC O and the rest of a control sequence that is no key string of this
// terminal: a key it has no name for, dropped whole.
KeyDecoder::Unit KeyDecoder::decodeControlSequence(std::string_view bytes, bool settled,
                                                   bool afterEscape) const {
  std::size_t i = 2;
  while (i < bytes.size() && IsParameterByte(bytes[i])) ++i;
  if (bytes[1] == '[') {
    while (i < bytes.size() && IsIntermediateByte(bytes[i])) ++i;
  }
  // ESC and [ or O alone are Alt with that key; more that the delay cut short is dropped.
  const bool alone = i == 2 && !afterEscape;
  if (i == bytes.size()) {
    if (!settled) return Unit::Waiting();
    return alone ? Unit::Pressed(AltFormOf(bytes[1]), 2) : Unit::Dropped(bytes.size());
  }
  if (IsFinalByte(bytes[i])) return Unit::Dropped(i + 1);
  // A byte that cannot go on a sequence starts the next key.
  return alone ? Unit::Pressed(AltFormOf(bytes[1]), 2) : Unit::Dropped(i);
}

}  // namespace kelvaro
