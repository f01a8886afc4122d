#include "kit/decimal.h"

#include <locale.h>
#include <stdlib.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <new>

namespace kelvaro {
namespace {

// The most significant digits a double's exact expansion has (2^-1074 times a 53-bit
// mantissa), and the limbs of base 10^9 they take.
constexpr std::size_t kMostDigits = 770;
constexpr std::size_t kMostLimbs = 90;

// The exact decimal digits of a finite double's magnitude, on the stack: no leading or
// trailing zeros, 0.digits times 10 to the exponent.
struct ExactDigits {
  std::array<char, kMostDigits> digits;
  std::size_t length = 0;
  int exponent = 0;
  std::string_view view() const { return std::string_view(digits.data(), length); }
};

// A non-negative integer in base 10^9, lowest limb first, with room for any double's
// mantissa times the power of two or five that makes it whole.
class DecimalInteger {
 public:
  explicit DecimalInteger(std::uint64_t value) {
    while (value != 0) {
      limbs_[count_++] = static_cast<std::uint32_t>(value % kBase);
      value /= kBase;
    }
  }

  void multiplyByPowerOfTwo(int count) {
    for (; count >= kTwoStep; count -= kTwoStep) multiply(std::uint32_t{1} << kTwoStep);
    if (count > 0) multiply(std::uint32_t{1} << count);
  }

  void multiplyByPowerOfFive(int count) {
    for (; count >= kFiveStep; count -= kFiveStep) multiply(kPowersOfFive[kFiveStep]);
    if (count > 0) multiply(kPowersOfFive[static_cast<std::size_t>(count)]);
  }

  // Writes the digits, the highest first; gives their number.
  std::size_t write(char* out) const {
    if (count_ == 0) return 0;
    std::size_t length = WriteLimb(out, limbs_[count_ - 1], false);
    for (std::size_t i = count_ - 1; i-- > 0;) length += WriteLimb(out + length, limbs_[i], true);
    return length;
  }

 private:
  static constexpr std::uint64_t kBase = 1'000'000'000;
  static constexpr std::size_t kLimbDigits = 9;
  // A limb times either step stays below 2^64 with its carry.
  static constexpr int kTwoStep = 28;
  static constexpr int kFiveStep = 13;
  static constexpr std::array<std::uint32_t, kFiveStep + 1> kPowersOfFive = [] {
    std::array<std::uint32_t, kFiveStep + 1> powers{};
    std::uint32_t power = 1;
    for (std::uint32_t& entry : powers) {
      entry = power;
      power *= 5;
    }
    return powers;
  }();

  void multiply(std::uint32_t factor) {
    std::uint64_t carry = 0;
    for (std::size_t i = 0; i < count_; ++i) {
      const std::uint64_t product = std::uint64_t{limbs_[i]} * factor + carry;
      limbs_[i] = static_cast<std::uint32_t>(product % kBase);
      carry = product / kBase;
    }
    for (; carry != 0; carry /= kBase) limbs_[count_++] = static_cast<std::uint32_t>(carry % kBase);
  }

  static std::size_t WriteLimb(char* out, std::uint32_t limb, bool padded) {
    char buffer[kLimbDigits];
    std::size_t start = kLimbDigits;
    do {
      buffer[--start] = static_cast<char>('0' + limb % 10);
      limb /= 10;
    } while (limb != 0);
    if (padded) {
      while (start > 0) buffer[--start] = '0';
    }
    std::copy(buffer + start, buffer + kLimbDigits, out);
    return kLimbDigits - start;
  }

  std::array<std::uint32_t, kMostLimbs> limbs_;
  std::size_t count_ = 0;
};

void Expand(double value, ExactDigits& out) {
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(value) & ~(std::uint64_t{1} << 63);
  const int exponentField = static_cast<int>(bits >> 52);
  std::uint64_t mantissa = bits & ((std::uint64_t{1} << 52) - 1);
  if (exponentField != 0) mantissa |= std::uint64_t{1} << 52;
  out.length = 0;
  out.exponent = 0;
  constexpr int kInfinityOrNaN = 2047;
  if (mantissa == 0 || exponentField == kInfinityOrNaN) return;
  // The value is mantissa * 2^exponent; an odd mantissa keeps the numbers small.
  int exponent = std::max(exponentField, 1) - 1075;
  const int zeros = std::countr_zero(mantissa);
  mantissa >>= zeros;
  exponent += zeros;

  DecimalInteger integer(mantissa);
  int pointShift = 0;
  if (exponent >= 0) {
    integer.multiplyByPowerOfTwo(exponent);
  } else {
    // mantissa * 2^-k is mantissa * 5^k / 10^k.
    integer.multiplyByPowerOfFive(-exponent);
    pointShift = exponent;
  }
  out.length = integer.write(out.digits.data());
  out.exponent = static_cast<int>(out.length) + pointShift;
  while (out.length > 0 && out.digits[out.length - 1] == '0') --out.length;
}

std::string_view WithoutTrailingZeros(std::string_view digits) {
  while (!digits.empty() && digits.back() == '0') digits.remove_suffix(1);
  return digits;
}

// The order of two positive decimals as numbers.
int Compare(std::string_view aDigits, int aExponent, std::string_view bDigits, int bExponent) {
  if (aExponent != bExponent) return aExponent < bExponent ? -1 : 1;
  const int order = aDigits.compare(bDigits);
  return order < 0 ? -1 : order > 0 ? 1 : 0;
}

void StripTrailingZeros(Decimal& number) {
  while (!number.digits.empty() && number.digits.back() == '0') number.digits.pop_back();
  if (number.digits.empty()) number.exponent = 0;
}

// The first `length` digits of a decimal plus one unit of the last of them.
Decimal OneUnitAbove(std::string_view digits, int exponent, std::size_t length) {
  Decimal up{std::string(digits.substr(0, length)), exponent};
  std::size_t position = length;
  while (position > 0 && up.digits[position - 1] == '9') up.digits[--position] = '0';
  if (position == 0) return Decimal{"1", exponent + 1};
  ++up.digits[position - 1];
  StripTrailingZeros(up);
  return up;
}

// The powers of ten a double holds exactly.
constexpr int kExactPowersOfTen = 22;
constexpr std::array<double, kExactPowersOfTen + 1> kPowersOfTen = [] {
  std::array<double, kExactPowersOfTen + 1> powers{};
  double power = 1;
  for (double& entry : powers) {
    entry = power;
    power *= 10;
  }
  return powers;
}();

double PowerOfTwo(int exponent) {
  return std::bit_cast<double>(static_cast<std::uint64_t>(exponent + 1023) << 52);
}

// The C locale, whatever the program's locale says the decimal point is. glibc gives it
// without allocating anything.
locale_t CLocale() {
  static const locale_t locale = [] {
    const locale_t made = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    if (made == static_cast<locale_t>(nullptr)) throw std::bad_alloc();
    return made;
  }();
  return locale;
}

}  // namespace

Decimal ExactDecimal(double value) {
  ExactDigits exact;
  Expand(value, exact);
  return Decimal{std::string(exact.view()), exact.exponent};
}

Decimal ShortestDecimal(float value) {
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(value) & ~(std::uint32_t{1} << 31);
  const int exponentField = static_cast<int>(bits >> 23);
  std::uint32_t mantissa = bits & ((std::uint32_t{1} << 23) - 1);
  const bool powerOfTwoAbove = mantissa == 0 && exponentField > 1;
  if (exponentField != 0) mantissa |= std::uint32_t{1} << 23;
  if (mantissa == 0) return Decimal{};

  // Every decimal strictly between the midpoints to the neighbouring reals reads back as this
  // one, and a midpoint itself when this real's mantissa is even (halves go to even). The
  // midpoints have a bit or two more than a single and are exact in a double.
  const double exact = std::bit_cast<float>(bits);
  const double unit = PowerOfTwo(std::max(exponentField, 1) - 150);
  ExactDigits number;
  ExactDigits lower;
  ExactDigits upper;
  Expand(exact, number);
  Expand(exact - (powerOfTwoAbove ? unit / 4 : unit / 2), lower);
  Expand(exact + unit / 2, upper);
  const bool boundsRead = mantissa % 2 == 0;
  const std::string_view digits = number.view();

  // Nine digits always tell two singles apart.
  for (std::size_t length = 1;; ++length) {
    if (digits.size() <= length) return Decimal{std::string(digits), number.exponent};
    const std::string_view down = WithoutTrailingZeros(digits.substr(0, length));
    // One unit of the last digit above: the digits with their last one raised.
    char raised[16];
    std::size_t upLength = length;
    std::copy(digits.begin(), digits.begin() + static_cast<std::ptrdiff_t>(length), raised);
    while (upLength > 0 && raised[upLength - 1] == '9') --upLength;
    int upExponent = number.exponent;
    if (upLength == 0) {
      raised[upLength++] = '1';
      ++upExponent;
    } else {
      ++raised[upLength - 1];
    }
    const std::string_view up(raised, upLength);
    const int belowDown = Compare(lower.view(), lower.exponent, down, number.exponent);
    const int aboveUp = Compare(up, upExponent, upper.view(), upper.exponent);
    const bool downReads = belowDown < 0 || (boundsRead && belowDown == 0);
    const bool upReads = aboveUp < 0 || (boundsRead && aboveUp == 0);
    bool takeUp = upReads && !downReads;
    if (downReads && upReads) {
      // The nearer of the two: the rest of the digits against a half.
      const char next = digits[length];
      const bool half = next == '5' && digits.size() == length + 1;
      takeUp = half ? (digits[length - 1] - '0') % 2 == 1 : next >= '5';
    }
    if (takeUp) return Decimal{std::string(up), upExponent};
    if (downReads) return Decimal{std::string(down), number.exponent};
  }
}

double AsTyped(float value) {
  if (!std::isfinite(value) || value == 0) return value;
  const Decimal shortest = ShortestDecimal(value);
  const int length = static_cast<int>(shortest.digits.size());
  const int zeros = shortest.exponent - length;
  if (zeros >= 0 && zeros <= (length == 1 ? 4 : 5)) return value;
  double magnitude = 0;
  if (zeros >= -kExactPowersOfTen && zeros <= kExactPowersOfTen) {
    // The digits and the power of ten are both exact doubles, so one multiplication or
    // division rounds once, to the nearest.
    std::uint64_t whole = 0;
    for (char digit : shortest.digits) whole = whole * 10 + static_cast<std::uint64_t>(digit - '0');
    const double power = kPowersOfTen[static_cast<std::size_t>(zeros < 0 ? -zeros : zeros)];
    magnitude = zeros < 0 ? static_cast<double>(whole) / power : static_cast<double>(whole) * power;
  } else {
    magnitude = ReadDecimal("." + shortest.digits + "e" + std::to_string(shortest.exponent));
  }
  return value < 0 ? -magnitude : magnitude;
}

void RoundToDigits(Decimal& number, int keep, Halves halves) {
  if (number.digits.empty() || keep >= static_cast<int>(number.digits.size())) return;
  if (keep < 0) {
    number = Decimal{};
    return;
  }
  const auto at = static_cast<std::size_t>(keep);
  bool up = number.digits[at] > '5' || (number.digits[at] == '5' && halves == Halves::AwayFromZero);
  if (number.digits[at] == '5' && halves == Halves::ToEven) {
    // Digits after the five make it more than a half; the digits carry no trailing zeros.
    const bool moreThanHalf = number.digits.size() > at + 1;
    const bool odd = at > 0 && (number.digits[at - 1] - '0') % 2 == 1;
    up = moreThanHalf || odd;
  }
  if (!up) {
    number.digits.resize(at);
    StripTrailingZeros(number);
    return;
  }
  number = OneUnitAbove(number.digits, number.exponent, at);
}

std::string FixedDecimal(double value, int decimals) {
  std::string text = std::signbit(value) ? "-" : "";
  Decimal number = ExactDecimal(value);
  RoundToDigits(number, number.exponent + decimals, Halves::ToEven);
  auto digitAt = [&number](long place) {
    return place >= 0 && place < static_cast<long>(number.digits.size())
               ? number.digits[static_cast<std::size_t>(place)]
               : '0';
  };
  if (number.exponent <= 0) text.push_back('0');
  for (long place = 0; place < number.exponent; ++place) text.push_back(digitAt(place));
  if (decimals > 0) text.push_back('.');
  for (int place = 0; place < decimals; ++place) text.push_back(digitAt(number.exponent + place));
  return text;
}

double ReadDecimal(std::string_view text) {
  const std::string terminated(text);
  return strtod_l(terminated.c_str(), nullptr, CLocale());
}

}  // namespace kelvaro
