#include "platform/key_decoder.h"

#include <algorithm>
#include <array>
#include <utility>

namespace kelvaro {
namespace {

constexpr int kCountsPerColumn = 8;
constexpr int kCountsPerRow = 16;

constexpr char kEsc = '\033';
// No key string or mouse report is longer; a control sequence that goes on past it is
// dropped byte by byte to its end.
constexpr std::size_t kLongestSequence = 64;
// The bytes after ESC that begin a terminal string: OSC, DCS, APC, PM, SOS.
constexpr std::string_view kStringIntroducers = "]P_^X";
// The longest pause within a terminal string (milliseconds).
constexpr std::int64_t kStringPause = 250;

// The C1 controls that open or end a control sequence or a terminal string, as UTF-8 sends
// them (C2 and the control), and the byte after ESC of their 7-bit forms: DCS, SOS, CSI, ST,
// OSC, PM, APC, SS3.
constexpr std::array<std::pair<char, char>, 8> kC1Introducers = {{
    {'\x90', 'P'},
    {'\x98', 'X'},
    {'\x9B', '['},
    {'\x9C', '\\'},
    {'\x9D', ']'},
    {'\x9E', '^'},
    {'\x9F', '_'},
    {'\x8F', 'O'},
}};

// Writes each C1 introducer from the position on in its ESC form, which has as many bytes, so
// the rest of the decoder knows only the one form.
void ReplaceC1Introducers(std::string& bytes, std::size_t from) {
  for (std::size_t at = from; at + 1 < bytes.size(); ++at) {
    if (bytes[at] != '\xC2') continue;
    for (const auto& [control, escapeForm] : kC1Introducers) {
      if (bytes[at + 1] == control) {
        bytes[at] = kEsc;
        bytes[at + 1] = escapeForm;
        ++at;
        break;
      }
    }
  }
}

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
  // Skip: the bytes begin something too long to look at whole, dropped byte by byte from here.
  enum class Kind { Wait, Drop, Key, Mouse, Skip };
  Kind kind = Kind::Wait;
  std::size_t length = 0;  // the bytes it takes
  KeyCode key = 0;
  MouseTracker::Change change = MouseTracker::Change::Move;
  int column = 0;
  int row = 0;
  Skipping skipping = Skipping::Nothing;

  static Unit Waiting() { return {}; }
  static Unit Dropped(std::size_t length) { return {Kind::Drop, length}; }
  static Unit Pressed(std::optional<KeyCode> code, std::size_t length) {
    if (!code) return Dropped(length);
    return {Kind::Key, length, *code};
  }
  static Unit Mouse(MouseTracker::Change change, int column, int row, std::size_t length) {
    return {Kind::Mouse, length, 0, change, column, row};
  }
  static Unit Skipped(Skipping what, std::size_t length) {
    Unit unit{Kind::Skip, length};
    unit.skipping = what;
    return unit;
  }
};

KeyDecoder::KeyDecoder(std::vector<KeyString> keys, bool mouse, int escapeDelayMilliseconds)
    : mouse_(mouse), escapeDelay_(std::max(escapeDelayMilliseconds, 0)) {
  // A key string is one character byte or starts with ESC; the eight-bit forms some entries
  // give are never sent by a terminal that speaks UTF-8.
  for (KeyString& key : keys) {
    if (key.bytes.empty() || key.bytes.size() > kLongestSequence) continue;
    if (key.bytes.size() > 1 && key.bytes[0] != kEsc) continue;
    if (key.bytes.size() == 1 && static_cast<unsigned char>(key.bytes[0]) >= 0x80) continue;
    keys_.push_back(std::move(key));
  }
  // The first of several strings with the same bytes wins.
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
  const std::size_t from = bytes_.size();
  bytes_.append(bytes);
  times_.insert(times_.end(), bytes.size(), now);
  // A C1 introducer in UTF-8 may have come in two pieces: its first byte is still held.
  ReplaceC1Introducers(bytes_, std::max(from, head_ + 1) - 1);
}

std::optional<std::int64_t> KeyDecoder::deadline() const {
  if (head_ == bytes_.size()) return std::nullopt;
  return times_.back() + escapeDelay_ + 1;
}

bool KeyDecoder::skip(std::int64_t now) {
  // A terminal sends a string or a sequence in one go: after a pause the bytes are keys
  // again, so a string whose end was lost swallows no more than what came with it.
  const std::int64_t pause = skipping_ == Skipping::TerminalString
                                 ? std::max<std::int64_t>(escapeDelay_, kStringPause)
                                 : escapeDelay_;
  while (head_ < bytes_.size()) {
    if (times_[head_] - lastSkipped_ > pause) {
      skipping_ = Skipping::Nothing;
      return true;
    }
    const auto byte = static_cast<unsigned char>(bytes_[head_]);
    if (skipping_ == Skipping::ControlSequence) {
      // Parameter and intermediate bytes go on; a final byte ends the sequence, any other
      // byte starts the next key.
      if (byte < 0x20 || byte > 0x7E) {
        skipping_ = Skipping::Nothing;
        return true;
      }
      lastSkipped_ = times_[head_++];
      if (IsFinalByte(static_cast<char>(byte))) {
        skipping_ = Skipping::Nothing;
        return true;
      }
      continue;
    }
    // A terminal string ends with BEL or ST (ESC \, or C1 ST in UTF-8, read as ESC \); CAN and
    // SUB cancel it, and an ESC of anything else ends it and begins what follows. ESC, and the
    // first byte of C1 ST, wait for the byte after them.
    if (byte == kEsc || byte == 0xC2) {
      if (head_ + 1 == bytes_.size()) {
        if (now - times_[head_] <= escapeDelay_) return false;
        if (byte == kEsc) {
          skipping_ = Skipping::Nothing;
          return true;
        }
        lastSkipped_ = times_[head_++];
        continue;
      }
      if (byte == kEsc) {
        if (bytes_[head_ + 1] == '\\') {
          lastSkipped_ = times_[head_ + 1];
          head_ += 2;
        }
        skipping_ = Skipping::Nothing;
        return true;
      }
    }
    lastSkipped_ = times_[head_++];
    if (byte == 0x07 || byte == 0x18 || byte == 0x1A) {
      skipping_ = Skipping::Nothing;
      return true;
    }
  }
  return false;
}

std::optional<InputEvent> KeyDecoder::next(std::int64_t now) {
  while (head_ < bytes_.size()) {
    if (skipping_ != Skipping::Nothing) {
      if (!skip(now)) return std::nullopt;
      continue;
    }
    // The bytes that came within the escape delay of each other, from the head on.
    std::size_t end = head_ + 1;
    while (end < bytes_.size() && end - head_ < kLongestSequence &&
           times_[end] - times_[end - 1] <= escapeDelay_) {
      ++end;
    }
    const bool full = end - head_ == kLongestSequence && end < bytes_.size() &&
                      times_[end] - times_[end - 1] <= escapeDelay_;
    const bool settled = end < bytes_.size() || now - times_[end - 1] > escapeDelay_;
    const Unit unit =
        decode(std::string_view(bytes_).substr(head_, end - head_), {settled, full}, false);
    if (unit.kind == Unit::Kind::Wait) return std::nullopt;
    const std::size_t length = std::max<std::size_t>(unit.length, 1);
    head_ += length;
    if (unit.kind == Unit::Kind::Skip) {
      skipping_ = unit.skipping;
      lastSkipped_ = times_[head_ - 1];
    }
    if (unit.kind == Unit::Kind::Key) return InputEvent::Key(unit.key);
    if (unit.kind == Unit::Kind::Mouse) return tracker_.report(unit.change, unit.column, unit.row);
  }
  return std::nullopt;
}

// window.settled: no more bytes of this unit can come. afterEscape: the bytes follow an ESC
// whose Alt form they are to take, and may not be an Alt key themselves.
KeyDecoder::Unit KeyDecoder::decode(std::string_view bytes, Window window, bool afterEscape) const {
  const bool settled = window.settled;
  if (bytes[0] != kEsc) {
    const auto single = std::lower_bound(
        keys_.begin(), keys_.end(), bytes.substr(0, 1),
        [](const KeyString& key, std::string_view text) { return key.bytes < text; });
    if (single != keys_.end() && single->bytes == bytes.substr(0, 1)) {
      return Unit::Pressed(single->key, 1);
    }
    return decodeCharacter(bytes, settled);
  }
  if (mouse_) {
    if (std::optional<Unit> report = decodeMouse(bytes, window)) return *report;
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
      return Unit::Pressed(found->key, length);
    }
  }

  if (bytes.size() == 1) return settled ? Unit::Pressed(key::kEscape, 1) : Unit::Waiting();
  // OSC, DCS, APC, PM and SOS: a string up to its end, never an Alt key.
  if (kStringIntroducers.find(bytes[1]) != std::string_view::npos) {
    return Unit::Skipped(Skipping::TerminalString, 2);
  }
  if (bytes[1] == '[' || bytes[1] == 'O') return decodeControlSequence(bytes, window, afterEscape);
  // ESC ESC and a character: the second ESC is Esc, the key the first one's Alt goes with.
  if (afterEscape) return Unit::Pressed(key::kEscape, 1);

  const Unit rest = decode(bytes.substr(1), window, true);
  switch (rest.kind) {
    case Unit::Kind::Wait:
      return rest;
    case Unit::Kind::Key:
      return Unit::Pressed(AltFormOf(rest.key), 1 + rest.length);
    case Unit::Kind::Mouse:
    case Unit::Kind::Skip:
      return Unit::Dropped(1);  // the report, sequence or string is read on its own next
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
                                                        Window window) const {
  if (bytes.size() < 3 || bytes[1] != '[' || (bytes[2] != 'M' && bytes[2] != '<')) {
    return std::nullopt;
  }
  int button = 0;
  int column = 0;
  int row = 0;
  bool released = false;
  std::size_t length = 0;
  if (bytes[2] == 'M') {
    if (bytes.size() < 6) return window.settled ? Unit::Dropped(bytes.size()) : Unit::Waiting();
    button = static_cast<unsigned char>(bytes[3]) - 32;
    column = static_cast<unsigned char>(bytes[4]) - 33;
    row = static_cast<unsigned char>(bytes[5]) - 33;
    released = (button & 3) == 3;
    length = 6;
  } else {
    // No terminal has a cell this far out: a larger number makes the report one of nothing.
    constexpr int kLargestNumber = 99999;
    std::array<int, 3> numbers{};
    std::size_t count = 0;
    bool tooLarge = false;
    std::size_t i = 3;
    for (; i < bytes.size(); ++i) {
      const char byte = bytes[i];
      if (byte >= '0' && byte <= '9') {
        if (count < numbers.size()) {
          numbers[count] = numbers[count] * 10 + (byte - '0');
          if (numbers[count] > kLargestNumber) {
            tooLarge = true;
            numbers[count] = kLargestNumber;
          }
        }
      } else if (byte == ';') {
        ++count;
      } else {
        break;
      }
    }
    if (i == bytes.size()) {
      // Longer than a report is looked at in: the rest of it is dropped as it comes.
      if (window.full) return Unit::Skipped(Skipping::ControlSequence, bytes.size());
      return window.settled ? Unit::Dropped(bytes.size()) : Unit::Waiting();
    }
    // An odd report is dropped whole, up to its final byte.
    if (bytes[i] != 'M' && bytes[i] != 'm') {
      return std::nullopt;  // read as the control sequence it is
    }
    if (count != 2 || tooLarge) return Unit::Dropped(i + 1);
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
// terminal: a key it has no name for, dropped whole however long it is.
KeyDecoder::Unit KeyDecoder::decodeControlSequence(std::string_view bytes, Window window,
                                                   bool afterEscape) const {
  std::size_t i = 2;
  while (i < bytes.size() && IsParameterByte(bytes[i])) ++i;
  if (bytes[1] == '[') {
    while (i < bytes.size() && IsIntermediateByte(bytes[i])) ++i;
  }
  // ESC and [ or O alone are Alt with that key; more that the delay cut short is dropped.
  const bool alone = i == 2 && !afterEscape;
  if (i == bytes.size()) {
    if (window.full) return Unit::Skipped(Skipping::ControlSequence, bytes.size());
    if (!window.settled) return Unit::Waiting();
    return alone ? Unit::Pressed(AltFormOf(bytes[1]), 2) : Unit::Dropped(bytes.size());
  }
  if (IsFinalByte(bytes[i])) return Unit::Dropped(i + 1);
  // A byte that cannot go on a sequence starts the next key.
  return alone ? Unit::Pressed(AltFormOf(bytes[1]), 2) : Unit::Dropped(i);
}

}  // namespace kelvaro
