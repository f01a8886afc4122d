#include "kit/numbers.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

namespace kelvaro {

namespace {

// A non-negative decimal: 0.d1 d2 d3 ... times 10 to the exponent. The digits carry no
// leading or trailing zeros; no digits is zero.
struct Decimal {
  std::string digits;
  int exponent = 0;
};

void StripTrailingZeros(Decimal& number) {
  while (!number.digits.empty() && number.digits.back() == '0') number.digits.pop_back();
  if (number.digits.empty()) number.exponent = 0;
}

// The exact decimal expansion of a finite, non-negative double. Every double is a sum of
// powers of two and so has a finite expansion; rounding is then done on the digits, which
// makes halves exact instead of a matter of binary noise.
Decimal ExactDecimal(double magnitude) {
  Decimal number;
  if (!(magnitude > 0)) return number;
  // The value is mantissa * 2^(field - 1075), or mantissa * 2^-1074 below the normal range.
  const auto bits = std::bit_cast<std::uint64_t>(magnitude);
  const int exponentField = static_cast<int>(bits >> 52);
  std::uint64_t mantissa = bits & ((std::uint64_t{1} << 52) - 1);
  if (exponentField != 0) mantissa |= std::uint64_t{1} << 52;
  const int lowestBit = std::max(exponentField, 1) - 1075 + std::countr_zero(mantissa);
  const int fractionDigits = lowestBit < 0 ? -lowestBit : 0;

  // At most 309 integer digits and 1074 fraction digits.
  char buffer[1400];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, magnitude,
                                    std::chars_format::fixed, fractionDigits);
  int integerDigits = 0;
  bool afterPoint = false;
  number.digits.reserve(static_cast<std::size_t>(result.ptr - buffer));
  for (const char* p = buffer; p < result.ptr; ++p) {
    if (*p == '.') {
      afterPoint = true;
      continue;
    }
    if (!afterPoint) ++integerDigits;
    number.digits.push_back(*p);
  }
  number.exponent = integerDigits;
  std::size_t leadingZeros = 0;
  while (leadingZeros < number.digits.size() && number.digits[leadingZeros] == '0') {
    ++leadingZeros;
  }
  number.digits.erase(0, leadingZeros);
  number.exponent -= static_cast<int>(leadingZeros);
  StripTrailingZeros(number);
  return number;
}

// Keeps the first `keep` digits, rounding halves away from zero.
void RoundToDigits(Decimal& number, int keep) {
  if (number.digits.empty() || keep >= static_cast<int>(number.digits.size())) return;
  if (keep < 0) {
    number.digits.clear();
    number.exponent = 0;
    return;
  }
  const bool up = number.digits[static_cast<std::size_t>(keep)] >= '5';
  number.digits.resize(static_cast<std::size_t>(keep));
  if (up) {
    int position = keep - 1;
    while (position >= 0 && number.digits[static_cast<std::size_t>(position)] == '9') {
      number.digits[static_cast<std::size_t>(position)] = '0';
      --position;
    }
    if (position >= 0) {
      ++number.digits[static_cast<std::size_t>(position)];
    } else {
      number.digits = "1";
      ++number.exponent;
    }
  }
  StripTrailingZeros(number);
}

// The digit at a place of a decimal: 0 is the first digit after the leading point.
char DigitAt(const Decimal& number, long place) {
  if (place < 0 || place >= static_cast<long>(number.digits.size())) return '0';
  return number.digits[static_cast<std::size_t>(place)];
}

// The integer part's digits ("" for a value below 1) and `decimals` fraction digits.
void FixedParts(const Decimal& number, int decimals, std::string& integerPart,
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

double Finite(double value) {
  if (std::isnan(value)) return 0;
  if (std::isinf(value)) {
    return value > 0 ? std::numeric_limits<double>::max() : -std::numeric_limits<double>::max();
  }
  return value;
}

constexpr int kRealDigits = 7;
constexpr int kLowestFixedExponent = -2;  // 0.01
constexpr int kHighestFixedExponent = 6;  // 9 999 999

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

std::string RealText(float value) {
  if (std::isnan(value)) return " 0";
  if (std::isinf(value)) {
    value = value > 0 ? std::numeric_limits<float>::max() : -std::numeric_limits<float>::max();
  }
  const bool negative = value < 0;
  Decimal number = ExactDecimal(std::fabs(static_cast<double>(value)));
  RoundToDigits(number, kRealDigits);
  std::string text = negative && !number.digits.empty() ? "-" : " ";
  if (number.digits.empty()) return text + "0";

  const int scientificExponent = number.exponent - 1;
  const auto size = static_cast<int>(number.digits.size());
  if (scientificExponent >= kLowestFixedExponent && scientificExponent <= kHighestFixedExponent) {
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

std::string FormatNumber(std::string_view pattern, double value) {
  const auto width = pattern.size();
  const auto point = pattern.find('.');
  const bool hasPoint = point != std::string_view::npos;
  const int decimals = hasPoint ? static_cast<int>(width - point - 1) : 0;

  value = Finite(value);
  Decimal number = ExactDecimal(std::fabs(value));
  RoundToDigits(number, number.exponent + decimals);

  std::string integerPart;
  std::string fractionPart;
  FixedParts(number, decimals, integerPart, fractionPart);
  const std::string sign = value < 0 && !number.digits.empty() ? "-" : "";
  const std::string tail = hasPoint ? "." + fractionPart : "";
  const std::string full = sign + (integerPart.empty() ? "0" : integerPart) + tail;
  if (full.size() <= width) return std::string(width - full.size(), ' ') + full;
  // Below 1 the zero before the point is the first thing to give way.
  if (integerPart.empty() && hasPoint && sign.size() + tail.size() <= width) {
    return std::string(width - sign.size() - tail.size(), ' ') + sign + tail;
  }
  return "%" + full;
}

std::string FormatText(int blanks, std::string_view text) {
  const auto width = static_cast<std::size_t>(std::max(0, blanks + 2));
  std::string result(text.substr(0, std::min(width, text.size())));
  result.resize(width, ' ');
  return result;
}

double NumericValue(std::string_view text) {
  // The number's characters with the blanks taken out, in the form from_chars reads.
  std::string number;
  bool negative = false;
  bool signAllowed = true;
  bool pointSeen = false;
  int mantissaDigits = 0;
  int integerOrder = 0;  // digits before the point after leading zeros
  int leadingFractionZeros = 0;
  bool nonZeroSeen = false;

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
      if (c != '0') nonZeroSeen = true;
      if (!pointSeen && nonZeroSeen) ++integerOrder;
      if (pointSeen && !nonZeroSeen) ++leadingFractionZeros;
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
  long exponent = 0;
  const std::size_t afterMantissa = position;
  const char letter = next();
  if (letter == 'E' || letter == 'e' || letter == 'D' || letter == 'd') {
    ++position;
    std::string exponentText = "e";
    bool exponentNegative = false;
    char c = next();
    if (c == '+' || c == '-') {
      exponentNegative = c == '-';
      exponentText.push_back(c);
      ++position;
    }
    int exponentDigits = 0;
    for (c = next(); c >= '0' && c <= '9'; c = next()) {
      exponentText.push_back(c);
      if (exponent < 1'000'000) exponent = exponent * 10 + (c - '0');
      ++exponentDigits;
      ++position;
    }
    if (exponentDigits > 0) {
      number.append(exponentText);
      if (exponentNegative) exponent = -exponent;
    } else {
      exponent = 0;
      position = afterMantissa;
    }
  }

  double value = 0;
  const auto result = std::from_chars(number.data(), number.data() + number.size(), value);
  if (result.ec == std::errc::result_out_of_range) {
    const long order = (integerOrder > 0 ? integerOrder : -leadingFractionZeros) + exponent;
    value = order > 0 ? std::numeric_limits<double>::max() : 0.0;
  } else if (result.ec != std::errc()) {
    value = 0;
  }
  return negative ? -value : value;
}

long RoundHalfEven(double value) {
  if (std::isnan(value)) return 0;
  constexpr double kLimit = 9223372036854775808.0;  // 2 to the 63rd
  if (value >= kLimit) return std::numeric_limits<long>::max();
  if (value <= -kLimit) return std::numeric_limits<long>::min();
  const double below = std::floor(value);
  const double rest = value - below;
  long result = static_cast<long>(below);
  if (rest > 0.5 || (rest == 0.5 && result % 2 != 0)) ++result;
  return result;
}

float ToSingle(double value) {
  if (std::isnan(value)) return 0.0f;
  constexpr double kHighest = std::numeric_limits<float>::max();
  if (value >= kHighest) return std::numeric_limits<float>::max();
  if (value <= -kHighest) return -std::numeric_limits<float>::max();
  return static_cast<float>(value);
}

}  // namespace kelvaro
