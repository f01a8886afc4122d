/*
 * Turns numbers into display texts, reads typed texts back as numbers, and rounds. The real and
 * pattern writers share one path: ExactDecimal expands the magnitude, RoundToDigits shortens it,
 * and the text is then laid out from the digits and the exponent, the value being 0.digits times
 * 10 to the exponent. Reading goes the other way, gathering a cleaned text for ReadDecimal. NaN
 * and infinities are replaced by finite values on the way, except in Floor, which passes them
 * through. No state is kept between calls.
 */
#include "kit/numbers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "kit/decimal.h"

namespace kelvaro {

namespace {

// The digit at a place of a decimal: 0 is the first digit after the leading point.
char DigitAt(const Decimal& number, long place) {
  // Places outside the stored digits count as zeros: negative ones lie between the point and the
  // first digit, those past the end are trailing zeros.
  if (place < 0 || place >= static_cast<long>(number.digits.size())) return '0';
  return number.digits[static_cast<std::size_t>(place)];
}

// The integer part's digits ("" for a value below 1) and `decimals` fraction digits.
void FixedParts(const Decimal& number, int decimals, std::string& integerPart,
                std::string& fractionPart) {
  integerPart.clear();
  fractionPart.clear();
  // An exponent of 0 or less skips this loop, and the empty integer part tells FormatNumber that
  // the value is below 1.
  for (long place = 0; place < number.exponent; ++place) {
    integerPart.push_back(DigitAt(number, place));
  }
  for (int place = 0; place < decimals; ++place) {
    // The first decimal sits at place exponent. For 0.05 (digits "5", exponent -1) two decimals
    // read places -1 and 0, giving "05".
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
  // Widening a float to double is exact, so the rounding below works on the stored value itself.
  Decimal number = ExactDecimal(std::fabs(static_cast<double>(value)));
  RoundToDigits(number, kRealDigits, Halves::AwayFromZero);
  std::string text = negative && !number.digits.empty() ? "-" : " ";
  if (number.digits.empty()) return text + "0";

  const int scientificExponent = number.exponent - 1;
  const auto size = static_cast<int>(number.digits.size());
  // The form is chosen after rounding, so a value that rounds up to the next power of ten is
  // judged by its new exponent.
  if (scientificExponent >= kLowestFixedExponent && scientificExponent <= kHighestFixedExponent) {
    if (number.exponent > 0) {
      const int integerDigits = std::min(number.exponent, size);
      text.append(number.digits, 0, static_cast<std::size_t>(integerDigits));
      // Digits may be fewer than the integer places: 150 held as "15" with exponent 3 takes one
      // zero here.
      text.append(static_cast<std::size_t>(number.exponent - integerDigits), '0');
      if (size > number.exponent) {
        text.push_back('.');
        text.append(number.digits, static_cast<std::size_t>(number.exponent));
      }
    } else {
      text.push_back('.');
      // In this branch the exponent is 0 or -1, so at most one zero follows the point: 0.05 has
      // exponent -1 and gives ".05".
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
  // The count of significant digits to keep is the integer places plus the decimals: 12.345 with
  // one decimal keeps 2 + 1 = 3. For small values it can reach zero or less, as 0.004 with one
  // decimal gives -2 + 1 = -1.
  RoundToDigits(number, number.exponent + decimals, Halves::AwayFromZero);

  std::string integerPart;
  std::string fractionPart;
  FixedParts(number, decimals, integerPart, fractionPart);
  // The sign is settled after rounding, so a small negative value with no digits left is shown
  // without a minus.
  const std::string sign = value < 0 && !number.digits.empty() ? "-" : "";
  const std::string tail = hasPoint ? "." + fractionPart : "";
  const std::string full = sign + (integerPart.empty() ? "0" : integerPart) + tail;
  if (full.size() <= width) return std::string(width - full.size(), ' ') + full;
  // Below 1 the zero before the point is the first thing to give way.
  if (integerPart.empty() && hasPoint && sign.size() + tail.size() <= width) {
    // For example -0.5 in "#.##" would need five characters as "-0.50", but "-.50" fits the four
    // available.
    return std::string(width - sign.size() - tail.size(), ' ') + sign + tail;
  }
  // The result is longer than the pattern here, so callers that line up columns cannot count on a
  // fixed width.
  return "%" + full;
}

std::string FormatText(int blanks, std::string_view text) {
  // A blanks value of -2 or less gives an empty text instead of a negative width.
  const auto width = static_cast<std::size_t>(std::max(0, blanks + 2));
  std::string result(text.substr(0, std::min(width, text.size())));
  result.resize(width, ' ');
  return result;
}

double NumericValue(std::string_view text) {
  // The number's characters with the blanks taken out, as a decimal text.
  std::string number;
  bool negative = false;
  bool signAllowed = true;
  bool pointSeen = false;
  int mantissaDigits = 0;

  std::size_t position = 0;
  // Skips blanks and peeks at the next character without consuming it; the caller advances
  // position. The end of the text reads as '\0', and a real '\0' in the text stops the reading as
  // well.
  auto next = [&]() -> char {
    while (position < text.size() && text[position] == ' ') ++position;
    return position < text.size() ? text[position] : '\0';
  };

  for (char c = next(); c != '\0'; c = next()) {
    // A sign counts only as the first non-blank character. "- 1 2" reads as -12, while "1-2" stops
    // at the minus and gives 1.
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
  // A lone sign or point ends here, so ReadDecimal is handed at least one digit.
  if (mantissaDigits == 0) return 0;

  // An exponent counts only when at least one digit follows the letter and its sign.
  const char letter = next();
  if (letter == 'E' || letter == 'e' || letter == 'D' || letter == 'd') {
    ++position;
    // The letter is rewritten as "e" whichever form was typed, and the exponent is gathered apart
    // so that it can be dropped: "12E+" still reads as 12.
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
  double value = ReadDecimal(number);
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
