// A channel's frequency, exact to the hertz: the one place that reads a frequency text, and one
// writer for every place that shows, prints, files or exchanges it. No frequency passes through
// a binary real between reading and writing.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

namespace kelvaro {

class Frequency {  // exact, a whole number of hertz; 0 means the slot holds no channel
 public:
  constexpr Frequency() = default;
  static constexpr Frequency FromHertz(std::int64_t hertz) {
    Frequency frequency;
    frequency.hertz_ = hertz;
    return frequency;
  }
  constexpr std::int64_t hertz() const { return hertz_; }
  constexpr bool empty() const { return hertz_ == 0; }
  friend constexpr auto operator<=>(Frequency, Frequency) = default;

 private:
  std::int64_t hertz_ = 0;
};

// The largest magnitude a frequency holds: 10^12 MHz, far beyond any radio and any field.
inline constexpr std::int64_t kFrequencyLimitHertz = 1'000'000'000'000'000'000;

// The unit a frequency text is written in.
enum class FrequencyUnit { Megahertz, Hertz };

// What reading a frequency text gave: the frequency, or why there is none.
struct FrequencyReading {
  enum class Fault {
    None,
    NotANumber,  // not a decimal number as a whole (an empty text is none either)
    TooLarge,    // beyond kFrequencyLimitHertz
  };
  Frequency frequency;  // 0 unless fault is None
  Fault fault = Fault::None;
  bool rounded = false;  // it had decimals below the hertz, rounded half away from zero
  bool read() const { return fault == Fault::None; }
};

// Reads a decimal text exactly: an optional sign, digits with at most one point, and with
// exponent an "e" or "E", an optional sign and digits (as JSON writes a number); nothing else,
// not even a blank. Decimals below the hertz are rounded half away from zero.
FrequencyReading ReadFrequency(std::string_view text, FrequencyUnit unit = FrequencyUnit::Megahertz,
                               bool exponent = false);

// The numeric value of a text as a frequency, the way a typed field and a bank file's item are
// read: blanks are ignored and the longest leading decimal number (sign, digits, one point, an
// exponent after E or D) counts; a text without one is 0. Rounded to the hertz as ReadFrequency
// rounds; nullopt beyond kFrequencyLimitHertz.
std::optional<Frequency> FrequencyValue(std::string_view text, bool* rounded = nullptr);

std::string CsvFrequency(Frequency frequency);  // CHIRP's six decimals: "154.135000"
std::string MessageFrequency(
    Frequency frequency);  // at least four decimals, exact: "154.1350", "851.00625"

// The frequency rounded to four decimals ("151.1375", "1240.0125", "0.1375", "-3.0625") when
// its fourth decimal is not 0; empty when three decimals show it whole. Halves go away from zero:
// 851.00625 gives "851.0063".
std::string FourDecimalFrequency(Frequency frequency);

// The frequency column of a card, a report line and the bank view, 9 columns: the frequency
// through "####.###" and the blank that follows it. A frequency with a fourth decimal takes
// the pattern's 8 columns ("151.1375 ") or, from 1000 up, the blank as well ("1240.0125"); one
// that 9 columns cannot hold with four decimals keeps three, as every other does.
std::string FrequencyColumn(Frequency frequency);

// A frequency in the channel list: the point in the sixth of 9 characters and three decimals,
// or four when the fourth is not 0 (then 10 characters), no zero before the point below 1:
// "  154.135", "  151.1375", "     .500". A frequency too large for five places before the point
// is written with three decimals, as wide as it needs.
std::string ListFrequency(Frequency frequency);

// The frequency's text in the field when a change offers it: its number text, or its four
// decimals where the fourth is not 0 (" 154.135", " 1240.0125", "-3.0625").
std::string FieldFrequency(Frequency frequency);

// A frequency as a bank file holds it, without a blank in front: the number text of at most
// seven significant digits where that is the exact value (154.135, 462.5625, 30, .5), otherwise
// the exact value with as many decimals as it needs (851.00625, 1234.5678, 2048.0375).
std::string BankFileFrequency(Frequency frequency);

// A frequency in a message of the tests: its MessageFrequency and " MHz".
std::ostream& operator<<(std::ostream& out, Frequency frequency);

namespace frequency_literals {

// 154.135_MHz: a frequency written in the code, read exactly when the program is built.
consteval Frequency operator""_MHz(const char* text) {
  std::int64_t hertz = 0;
  int decimals = -1;
  for (const char* c = text; *c != '\0'; ++c) {
    if (*c == '\'') continue;
    if (*c == '.') {
      decimals = 0;
      continue;
    }
    if (*c < '0' || *c > '9' || decimals >= 6) throw "not a frequency to the hertz";
    hertz = hertz * 10 + (*c - '0');
    if (decimals >= 0) ++decimals;
  }
  for (int place = decimals < 0 ? 0 : decimals; place < 6; ++place) hertz *= 10;
  return Frequency::FromHertz(hertz);
}

}  // namespace frequency_literals

}  // namespace kelvaro
