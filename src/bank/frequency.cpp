#include "bank/frequency.h"

#include <array>
#include <charconv>
#include <ostream>

#include "kit/numbers.h"

namespace kelvaro {
namespace {

constexpr int kHertzDecimals = 6;  // a hertz is the sixth decimal of a MHz
constexpr std::size_t kFrequencyColumnWidth = 9;
constexpr std::size_t kListPointPlace = 5;  // counted from 0
constexpr std::size_t kLimitDigits = 19;    // the digits of kFrequencyLimitHertz

constexpr std::array<std::uint64_t, 7> kPowersOfTen = {1, 10, 100, 1000, 10000, 100000, 1000000};

std::uint64_t Magnitude(Frequency frequency) {
  const std::int64_t hertz = frequency.hertz();
  return hertz < 0 ? 0ULL - static_cast<std::uint64_t>(hertz) : static_cast<std::uint64_t>(hertz);
}

std::string Digits(std::uint64_t value) {
  char buffer[24];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return {buffer, result.ptr};
}

// The frequency rounded to `decimals` (0 to 6, halves away from zero) as a number of units of
// that many decimals.
std::uint64_t RoundedUnits(Frequency frequency, int decimals) {
  const std::uint64_t unit = kPowersOfTen[static_cast<std::size_t>(kHertzDecimals - decimals)];
  return (Magnitude(frequency) + unit / 2) / unit;
}

// "-" when negative and not rounded to 0, the MHz, the point and `decimals` decimals (rounded,
// halves away from zero): "851.0063", "0.500", "-3.062500".
std::string FixedText(Frequency frequency, int decimals) {
  const std::uint64_t units = RoundedUnits(frequency, decimals);
  const std::uint64_t scale = kPowersOfTen[static_cast<std::size_t>(decimals)];
  std::string text = frequency.hertz() < 0 && units != 0 ? "-" : "";
  text += Digits(units / scale);
  if (decimals > 0) {
    const std::string fraction = Digits(units % scale);
    text.push_back('.');
    text.append(static_cast<std::size_t>(decimals) - fraction.size(), '0');
    text += fraction;
  }
  return text;
}

// The exact value as the kit's number texts take it.
DecimalDigits ExactDigits(Frequency frequency) {
  DecimalDigits number;
  if (frequency.empty()) return number;
  number.negative = frequency.hertz() < 0;
  number.digits = Digits(Magnitude(frequency));
  number.exponent = static_cast<int>(number.digits.size()) - kHertzDecimals;
  number.digits.erase(number.digits.find_last_not_of('0') + 1);
  return number;
}

// Below 1 no zero before the point: "0.500" gives ".500", "-0.1375" "-.1375".
void DropZeroBeforePoint(std::string& text) {
  const std::size_t zero = text.front() == '-' ? 1 : 0;
  if (text.compare(zero, 2, "0.") == 0) text.erase(zero, 1);
}

// The decimal number at the start of a text, as its digits and the power of ten of the last.
struct Scan {
  bool negative = false;
  std::string digits;      // every digit of the number, the point taken out
  long long exponent = 0;  // the value is digits times 10 to this
  bool complete = false;   // the number took the whole text
};

constexpr long long kExponentCap = 1'000'000;  // far beyond any digit a frequency keeps

// Reads the number the way `lenient` asks: blanks ignored and an exponent after E or D taken,
// with whatever follows left over; or the text a decimal number as a whole, with an exponent
// after E only where `exponent` allows one.
Scan ScanNumber(std::string_view text, bool lenient, bool exponent = false) {
  Scan scan;
  std::size_t position = 0;
  auto next = [&]() -> char {
    while (lenient && position < text.size() && text[position] == ' ') ++position;
    return position < text.size() ? text[position] : '\0';
  };
  bool signAllowed = true;
  bool pointSeen = false;
  long long decimals = 0;
  for (char c = next(); c != '\0'; c = next()) {
    if (signAllowed && (c == '+' || c == '-')) {
      scan.negative = c == '-';
    } else if (c >= '0' && c <= '9') {
      if (!scan.digits.empty() || c != '0') scan.digits.push_back(c);
      if (pointSeen) ++decimals;
      scan.complete = true;  // a digit at least
    } else if (c == '.' && !pointSeen) {
      pointSeen = true;
    } else {
      break;
    }
    signAllowed = false;
    ++position;
  }
  if (!scan.complete) return scan;
  scan.exponent = -decimals;

  const char letter = next();
  const bool exponentLetter =
      letter == 'E' || letter == 'e' || (lenient && (letter == 'D' || letter == 'd'));
  if ((lenient || exponent) && exponentLetter) {
    const std::size_t before = position;
    ++position;
    bool negativeExponent = false;
    char c = next();
    if (c == '+' || c == '-') {
      negativeExponent = c == '-';
      ++position;
    }
    long long exponent = 0;
    bool exponentDigits = false;
    for (c = next(); c >= '0' && c <= '9'; c = next()) {
      exponent = std::min(exponent * 10 + (c - '0'), kExponentCap);
      exponentDigits = true;
      ++position;
    }
    // An exponent counts only when at least one digit follows the letter and its sign.
    if (exponentDigits) {
      scan.exponent += negativeExponent ? -exponent : exponent;
    } else {
      position = before;
    }
  }
  scan.complete = next() == '\0';
  return scan;
}

// The scanned number in hertz, rounded (halves away from zero); nullopt beyond the limit. The
// number counts units of `decimals` decimals of a hertz: 6 for MHz, 0 for hertz.
std::optional<Frequency> InHertz(const Scan& scan, bool* rounded, int decimals = kHertzDecimals) {
  if (rounded != nullptr) *rounded = false;
  const long long shift = scan.exponent + decimals;
  const auto size = static_cast<long long>(scan.digits.size());
  const long long kept = std::min(size, size + shift);
  if (kept > static_cast<long long>(kLimitDigits) ||
      (shift > 0 && size + shift > static_cast<long long>(kLimitDigits))) {
    return std::nullopt;
  }
  std::uint64_t hertz = 0;
  for (long long place = 0; place < kept; ++place) {
    hertz =
        hertz * 10 + static_cast<std::uint64_t>(scan.digits[static_cast<std::size_t>(place)] - '0');
  }
  for (long long place = 0; place < shift; ++place) hertz *= 10;
  if (kept < size) {
    const std::size_t first = static_cast<std::size_t>(std::max(kept, 0LL));
    if (kept >= 0 && scan.digits[first] >= '5') ++hertz;
    if (rounded != nullptr) {
      *rounded = scan.digits.find_first_not_of('0', first) != std::string::npos;
    }
  }
  if (hertz > static_cast<std::uint64_t>(kFrequencyLimitHertz)) return std::nullopt;
  const auto signedHertz = static_cast<std::int64_t>(hertz);
  return Frequency::FromHertz(scan.negative ? -signedHertz : signedHertz);
}

}  // namespace

FrequencyReading ReadFrequency(std::string_view text, FrequencyUnit unit, bool exponent) {
  FrequencyReading reading;
  const Scan scan = ScanNumber(text, false, exponent);
  if (!scan.complete) {
    reading.fault = FrequencyReading::Fault::NotANumber;
    return reading;
  }
  const std::optional<Frequency> frequency =
      InHertz(scan, &reading.rounded, unit == FrequencyUnit::Megahertz ? kHertzDecimals : 0);
  if (!frequency) {
    reading.fault = FrequencyReading::Fault::TooLarge;
    reading.rounded = false;
    return reading;
  }
  reading.frequency = *frequency;
  return reading;
}

std::optional<Frequency> FrequencyValue(std::string_view text, bool* rounded) {
  const Scan scan = ScanNumber(text, true);
  if (scan.digits.empty()) {
    if (rounded != nullptr) *rounded = false;
    return Frequency();
  }
  return InHertz(scan, rounded);
}

std::string CsvFrequency(Frequency frequency) {
  return FixedText(frequency, kHertzDecimals);
}

std::string MessageFrequency(Frequency frequency) {
  constexpr std::size_t kLeastDecimals = 4;
  std::string text = FixedText(frequency, kHertzDecimals);
  const std::size_t keep = text.find('.') + 1 + kLeastDecimals;
  const std::size_t last = text.find_last_not_of('0');
  text.erase(std::max(keep, last + 1));
  return text;
}

std::string FourDecimalFrequency(Frequency frequency) {
  constexpr int kDecimals = 4;
  if (RoundedUnits(frequency, kDecimals) % 10 == 0) return {};
  return FixedText(frequency, kDecimals);
}

std::string FrequencyColumn(Frequency frequency) {
  std::string text = FourDecimalFrequency(frequency);
  if (text.empty() || text.size() > kFrequencyColumnWidth) {
    return FormatNumber("####.###", ExactDigits(frequency)) + " ";
  }
  if (text.size() < kFrequencyColumnWidth) {
    text.insert(0, kFrequencyColumnWidth - 1 - text.size(), ' ');
    text += ' ';
  }
  return text;
}

std::string ListFrequency(Frequency frequency) {
  std::string text = FourDecimalFrequency(frequency);
  if (!text.empty()) {
    DropZeroBeforePoint(text);
    if (text.find('.') > kListPointPlace) text.clear();  // too large: three decimals
  }
  if (text.empty()) {
    text = FixedText(frequency, 3);
    DropZeroBeforePoint(text);
  }
  const std::size_t point = text.find('.');
  if (point < kListPointPlace) text.insert(0, kListPointPlace - point, ' ');
  return text;
}

std::string FieldFrequency(Frequency frequency) {
  const std::string fourDecimals = FourDecimalFrequency(frequency);
  if (fourDecimals.empty()) return RealText(ExactDigits(frequency));
  return fourDecimals.front() == '-' ? fourDecimals : " " + fourDecimals;
}

std::string BankFileFrequency(Frequency frequency) {
  // The exact value as a real's number text, written out in full where it has more digits
  // than a real keeps.
  std::string text = NumberText(ExactDigits(frequency));
  if (text.front() == ' ') text.erase(0, 1);
  return text;
}

std::ostream& operator<<(std::ostream& out, Frequency frequency) {
  return out << MessageFrequency(frequency) << " MHz";
}

}  // namespace kelvaro
