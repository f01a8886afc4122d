// Terminal key decoding: the bytes the terminal sends (key strings, typed characters, mouse
// reports, terminal strings) turned into the PC key codes and mouse events the kit reads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/interface.h"
#include "platform/keys.h"

namespace kelvaro {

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

// Reads keys and mouse reports out of the bytes the terminal sends. The bytes of one key
// follow each other within the escape delay: ESC alone is Esc, ESC followed by a key is
// that key's Alt form, and a sequence the delay cuts short is dropped, so the bytes after
// it are read as keys of their own. A control sequence is read to its final byte however
// long it is, and a terminal string (OSC, DCS, APC, PM, SOS: a terminal's answers, a title)
// to its end, BEL or ST; what stands for no key is dropped whole, never typed. The C1
// introducers in UTF-8 (U+009B CSI, U+008F SS3, U+009D OSC, U+0090 DCS, U+009F APC, U+009E PM,
// U+0098 SOS, U+009C ST) are read as their ESC forms. Times are milliseconds of a steady clock.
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
  // How many bytes came and are not decoded yet.
  std::size_t held() const { return bytes_.size() - head_; }

 private:
  struct Unit;
  // What is being dropped byte by byte: the rest of a control sequence or of a terminal
  // string, too long to be looked at whole.
  enum class Skipping { Nothing, ControlSequence, TerminalString };
  struct Window {
    bool settled;  // no more bytes of this unit can come
    bool full;     // the bytes go on past what one unit is looked at in
  };
  Unit decode(std::string_view bytes, Window window, bool afterEscape) const;
  Unit decodeCharacter(std::string_view bytes, bool settled) const;
  std::optional<Unit> decodeMouse(std::string_view bytes, Window window) const;
  Unit decodeControlSequence(std::string_view bytes, Window window, bool afterEscape) const;
  // Drops the bytes of what is being skipped; false when it waits for more.
  bool skip(std::int64_t now);

  std::vector<KeyString> keys_;  // sorted by their bytes
  bool mouse_ = false;
  int escapeDelay_ = 25;
  std::string bytes_;                // what came and was not decoded yet, from head_ on
  std::vector<std::int64_t> times_;  // when each of those bytes came
  std::size_t head_ = 0;
  Skipping skipping_ = Skipping::Nothing;
  std::int64_t lastSkipped_ = 0;  // when the last byte skipped came
  MouseTracker tracker_;
};

}  // namespace kelvaro
