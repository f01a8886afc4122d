#include "kit/numbers.h"

#include <locale.h>
#include <stdlib.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <new>

namespace kelvaro {

namespace {

// The digit at a place of a decimal: 0 is the first digit after the leading point.
char DigitAt(const DecimalDigits& number, long place) {
  if (place < 0 || place >= static_cast<long>(number.digits.size())) return '0';
  return number.digits[static_cast<std::size_t>(place)];
}

void DropTrailingZeros(DecimalDigits& number) {
  const std::size_t last = number.digits.find_last_not_of('0');
  number.digits.erase(last == std::string::npos ? 0 : last + 1);
  if (number.digits.empty()) number.exponent = 0;
}

// Keeps the first `keep` digits (none when keep is 0 or less), rounding the rest to the
// nearest, a half away from zero. A carry past the first digit raises the exponent.
void RoundToDigits(DecimalDigits& number, long keep) {
  const auto size = static_cast<long>(number.digits.size());
  if (keep >= size) return;
  const bool up = keep >= 0 && DigitAt(number, keep) >= '5';
  number.digits.erase(static_cast<std::size_t>(std::max(keep, 0L)));
  if (up) {
    std::size_t place = number.digits.size();
    while (place > 0 && number.digits[place - 1] == '9') number.digits[--place] = '0';
    if (place == 0) {
      number.digits.insert(0, 1, '1');
      ++number.exponent;
    } else {
      ++number.digits[place - 1];
    }
  } else if (keep < 0) {
    number.digits.clear();
  }
  DropTrailingZeros(number);
}

// The integer part's digits ("" for a value below 1) and `decimals` fraction digits.
void FixedParts(const DecimalDigits& number, int decimals, std::string& integerPart,
                std::string& fractionPart) {
  integerPart.clear();
  fractionPart.clear();
  for (long place = 0; place < number.exponent; ++place) {
    integerPart.push_back(DigitAt(number, place));
  }
  for (int place = 0; place < decimals; ++place) {
    fractionPart.push_back(DigitAt(number, static_cast<long>(number.exponent) + place));
  }
}

// Gives ExactDecimal a finite number to expand: NaN becomes 0, an infinity the largest double of
// its sign.
double Finite(double value) {
  if (std::isnan(value)) return 0;
  if (std::isinf(value)) {
    return value > 0 ? std::numeric_limits<double>::max() : -std::numeric_limits<double>::max();
  }
  return value;
}

constexpr int kRealDigits = 7;
// Both limits are exponents of the first significant digit, so they compare with
// scientificExponent and not with Decimal's exponent, which is one higher.
constexpr int kLowestFixedExponent = -2;  // 0.01
constexpr int kHighestFixedExponent = 6;  // 9 999 999

// Enough significant digits for the exact expansion of any double: the longest has 767.
constexpr int kExactPrecision = 800;

}  // namespace

std::string IntegerText(long value) {
  std::string text = value < 0 ? "-" : " ";
  char buffer[24];
  // The magnitude of the lowest long does not fit a long; the unsigned form does.
  const unsigned long magnitude =
      value < 0 ? 0UL - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, magnitude);
  text.append(buffer, result.ptr);
  return text;
}

DecimalDigits ExactDigits(double value) {
  DecimalDigits number;
  value = Finite(value);
  if (value == 0) return number;
  number.negative = value < 0;
  // d.ddd...e+XX with every digit of the binary value, then read apart.
  char buffer[kExactPrecision + 16];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value),
                                    std::chars_format::scientific, kExactPrecision);
  const std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));
  const std::size_t letter = text.find('e');
  number.digits.push_back(text[0]);
  if (text.size() > 2 && text[1] == '.') number.digits.append(text.substr(2, letter - 2));
  int exponent = 0;
  const std::string_view exponentText = text.substr(letter + 1);
  std::from_chars(exponentText.data() + (exponentText.front() == '+' ? 1 : 0),
                  exponentText.data() + exponentText.size(), exponent);
  number.exponent = exponent + 1;
  DropTrailingZeros(number);
  return number;
}

std::string RealText(const DecimalDigits& exact) {
  DecimalDigits number = exact;
  RoundToDigits(number, kRealDigits);
  return NumberText(number);
}

std::string NumberText(const DecimalDigits& number) {
  std::string text = number.negative && !number.digits.empty() ? "-" : " ";
  if (number.digits.empty()) return text + "0";

  const int scientificExponent = number.exponent - 1;
  const auto size = static_cast<int>(number.digits.size());
  if (size > kRealDigits ||
      (scientificExponent >= kLowestFixedExponent && scientificExponent <= kHighestFixedExponent)) {
    if (number.exponent > 0) {
      const int integerDigits = std::min(number.exponent, size);
      text.append(number.digits, 0, static_cast<std::size_t>(integerDigits));
      text.append(static_cast<std::size_t>(number.exponent - integerDigits), '0');
      if (size > number.exponent) {
        text.push_back('.');
        text.append(number.digits, static_cast<std::size_t>(number.exponent));
      }
    } else {
      text.push_back('.');
      text.append(static_cast<std::size_t>(-number.exponent), '0');
      text.append(number.digits);
    }
    return text;
  }

  text.push_back(number.digits[0]);
  if (size > 1) {
    text.push_back('.');
    text.append(number.digits, 1);
  }
  text.push_back('E');
  text.push_back(scientificExponent < 0 ? '-' : '+');
  const int exponentMagnitude = std::abs(scientificExponent);
  if (exponentMagnitude < 10) text.push_back('0');
  text.append(std::to_string(exponentMagnitude));
  return text;
}

std::string RealText(float value) {
  if (std::isnan(value)) return " 0";
  if (std::isinf(value)) {
    value = value > 0 ? std::numeric_limits<float>::max() : -std::numeric_limits<float>::max();
  }
  return RealText(ExactDigits(static_cast<double>(value)));
}

std::string FormatNumber(std::string_view pattern, const DecimalDigits& exact) {
  const auto width = pattern.size();
  const auto point = pattern.find('.');
  const bool hasPoint = point != std::string_view::npos;
  const int decimals = hasPoint ? static_cast<int>(width - point - 1) : 0;

  DecimalDigits number = exact;
  RoundToDigits(number, static_cast<long>(number.exponent) + decimals);

  std::string integerPart;
  std::string fractionPart;
  FixedParts(number, decimals, integerPart, fractionPart);
  const std::string sign = number.negative && !number.digits.empty() ? "-" : "";
  const std::string tail = hasPoint ? "." + fractionPart : "";
  const std::string full = sign + (integerPart.empty() ? "0" : integerPart) + tail;
  if (full.size() <= width) return std::string(width - full.size(), ' ') + full;
  // Below 1 the zero before the point is the first thing to give way.
  if (integerPart.empty() && hasPoint && sign.size() + tail.size() <= width) {
    return std::string(width - sign.size() - tail.size(), ' ') + sign + tail;
  }
  return "%" + full;
}

std::string FormatNumber(std::string_view pattern, double value) {
  return FormatNumber(pattern, ExactDigits(value));
}

std::string FormatText(int blanks, std::string_view text) {
  // A blanks value of -2 or less gives an empty text instead of a negative width.
  const auto width = static_cast<std::size_t>(std::max(0, blanks + 2));
  std::string result(text.substr(0, std::min(width, text.size())));
  result.resize(width, ' ');
  return result;
}

namespace {

// The C locale, whatever the program's locale says the decimal point is.
locale_t CLocale() {
  static const locale_t locale = [] {
    const locale_t made = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    if (made == static_cast<locale_t>(nullptr)) throw std::bad_alloc();
    return made;
  }();
  return locale;
}

}  // namespace

double NumericValue(std::string_view text) {
  // The number's characters with the blanks taken out, as a decimal text.
  std::string number;
  bool negative = false;
  bool signAllowed = true;
  bool pointSeen = false;
  int mantissaDigits = 0;

  std::size_t position = 0;
  auto next = [&]() -> char {
    while (position < text.size() && text[position] == ' ') ++position;
    return position < text.size() ? text[position] : '\0';
  };

  for (char c = next(); c != '\0'; c = next()) {
    if (signAllowed && (c == '+' || c == '-')) {
      negative = c == '-';
    } else if (c >= '0' && c <= '9') {
      ++mantissaDigits;
      number.push_back(c);
    } else if (c == '.' && !pointSeen) {
      pointSeen = true;
      number.push_back(c);
    } else {
      break;
    }
    signAllowed = false;
    ++position;
  }
  if (mantissaDigits == 0) return 0;

  // An exponent counts only when at least one digit follows the letter and its sign.
  const char letter = next();
  if (letter == 'E' || letter == 'e' || letter == 'D' || letter == 'd') {
    ++position;
    std::string exponentText = "e";
    char c = next();
    if (c == '+' || c == '-') {
      exponentText.push_back(c);
      ++position;
    }
    int exponentDigits = 0;
    for (c = next(); c >= '0' && c <= '9'; c = next()) {
      exponentText.push_back(c);
      ++exponentDigits;
      ++position;
    }
    if (exponentDigits > 0) number.append(exponentText);
  }

  // Beyond the range of a double its largest value; below it 0.
  // Read with the C library in the C locale: the C++ library's from_chars would bring the
  // maths library in for its rounding-mode calls.
  double value = strtod_l(number.c_str(), nullptr, CLocale());
  if (std::isinf(value)) value = std::numeric_limits<double>::max();
  return negative ? -value : value;
}

double Floor(double value) {
  constexpr double kAllWhole = 4503599627370496.0;  // 2 to the 52nd: no fraction from here up
  // Written as a negated range test so that NaN, which fails every comparison, also returns here
  // and never reaches the integer cast.
  if (!(value > -kAllWhole && value < kAllWhole)) return value;
  const double truncated = static_cast<double>(static_cast<long long>(value));
  if (truncated == value) return value;  // whole, and a zero keeps its sign
  // The cast cuts toward zero, which is already the floor for positive values; -2.5 becomes -2,
  // above the value, and is lowered to -3.
  return truncated > value ? truncated - 1 : truncated;
}

long RoundHalfEven(double value) {
  if (std::isnan(value)) return 0;
  constexpr double kLimit = 9223372036854775808.0;  // 2 to the 63rd
  // The limit is one more than the largest 64-bit long, so equality must return here too, before
  // the cast.
  if (value >= kLimit) return std::numeric_limits<long>::max();
  if (value <= -kLimit) return std::numeric_limits<long>::min();
  const double below = Floor(value);
  const double rest = value - below;
  long result = static_cast<long>(below);
  // Since rest is measured up from the floor, negative halves work alike: -2.5 has floor -3 and
  // rest 0.5, -3 is odd, so the result is -2.
  if (rest > 0.5 || (rest == 0.5 && result % 2 != 0)) ++result;
  return result;
}

float ToSingle(double value) {
  if (std::isnan(value)) return 0.0f;
  constexpr double kHighest = std::numeric_limits<float>::max();
  // Clamping comes before the cast because converting a double outside the range of float is
  // undefined.
  if (value >= kHighest) return std::numeric_limits<float>::max();
  if (value <= -kHighest) return -std::numeric_limits<float>::max();
  return static_cast<float>(value);
}

}  // namespace kelvaro
