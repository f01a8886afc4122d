// The decimal conversions against the C++ library's own, which the tests may use: every
// result must be the one std::to_chars and std::from_chars give, on tables of edge cases and
// on random values. A failure names the seed; KELVARO_DECIMAL_SEED=<seed> runs those values
// again.
#include "kit/decimal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace kelvaro {

// A decimal as it reads: 0.15e3 for 150.
void PrintTo(const Decimal& number, std::ostream* out) {
  *out << "0." << number.digits << "e" << number.exponent;
}

namespace {

// The seed is chosen on the first call and kept in a static, so the generators of the tests and
// the note in a failure message all use the same number for the whole run. Digits in the
// environment variable are read in base 10.
std::uint64_t Seed() {
  static const std::uint64_t seed = [] {
    if (const char* given = std::getenv("KELVARO_DECIMAL_SEED")) {
      return static_cast<std::uint64_t>(std::strtoull(given, nullptr, 10));
    }
    // One draw of random_device gives 32 bits, so two are joined. The first must be widened before
    // the shift, because shifting a 32-bit value by 32 is undefined.
    return static_cast<std::uint64_t>(std::random_device{}()) << 32 | std::random_device{}();
  }();
  return seed;
}

// Gives the seed in the form in which it can be set in the environment for another run.
std::string SeedNote() {
  return "KELVARO_DECIMAL_SEED=" + std::to_string(Seed());
}

// Digits with a point in them, as to_chars writes them in fixed notation, as a decimal.
Decimal FromFixedText(const std::string& text) {
  Decimal number;
  // Counts the digits before the point, leading zeros included; the exponent is corrected for
  // those zeros further down.
  int integerDigits = 0;
  bool afterPoint = false;
  for (char c : text) {
    if (c == '.') {
      // A sign is dropped, so the result is a magnitude only.
      afterPoint = true;
    } else if (c != '-') {
      if (!afterPoint) ++integerDigits;
      number.digits.push_back(c);
    }
  }
  // Leading zeros are removed and the exponent lowered by their number. "0.0078125" has one
  // integer digit and the digits 00078125; three zeros go, which leaves 78125 with exponent 1 - 3
  // = -2, or 0.78125e-2.
  std::size_t zeros = 0;
  while (zeros < number.digits.size() && number.digits[zeros] == '0') ++zeros;
  number.digits.erase(0, zeros);
  number.exponent = integerDigits - static_cast<int>(zeros);
  while (!number.digits.empty() && number.digits.back() == '0') number.digits.pop_back();
  // For zero the digits are all stripped, and the exponent would still depend on how many were
  // written: "0.000" would leave 1 - 4 = -3. Setting it to 0 gives zero a single form, so that
  // comparisons hold.
  if (number.digits.empty()) number.exponent = 0;
  return number;
}

// The library's exact expansion: fixed notation with as many decimals as the lowest set bit
// asks for.
Decimal LibraryExact(double value) {
  value = std::fabs(value);
  // Both zeros end here. The count of trailing zero bits below relies on a mantissa that is not 0.
  if (value == 0) return {};
  const auto bits = std::bit_cast<std::uint64_t>(value);
  // fabs has cleared the sign bit, so the shift leaves the 11 exponent bits alone.
  const int exponentField = static_cast<int>(bits >> 52);
  std::uint64_t mantissa = bits & ((std::uint64_t{1} << 52) - 1);
  // Normal numbers have a leading 1 that is not stored; subnormal ones, with exponent field 0,
  // have none.
  if (exponentField != 0) mantissa |= std::uint64_t{1} << 52;
  // The value is the mantissa times 2^(field - 1075), where a subnormal's field counts as 1.
  // Adding the trailing zero bits gives the power of the lowest set bit, and a lowest bit of 2^-n
  // needs exactly n decimals. For 2.5 the field is 1024 and the mantissa ends in 50 zero bits:
  // 1024 - 1075 + 50 = -1, so one decimal.
  const int lowestBit = std::max(exponentField, 1) - 1075 + std::countr_zero(mantissa);
  // The longest text is that of the smallest subnormals, "0." and 1074 decimals, so 1500
  // characters are enough.
  std::vector<char> buffer(1500);
  const auto written = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                     std::chars_format::fixed, lowestBit < 0 ? -lowestBit : 0);
  return FromFixedText(std::string(buffer.data(), written.ptr));
}

// The library's shortest digits: shortest scientific notation, "d.ddde+XX".
Decimal LibraryShortest(float value) {
  char buffer[64];
  const auto written = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value),
                                     std::chars_format::scientific);
  const std::string text(buffer, written.ptr);
  const std::size_t e = text.find('e');
  Decimal number = FromFixedText(text.substr(0, e));
  // The mantissa text alone reads as if its exponent were 0, so the written one is added: for
  // "1.5e+02", 0.15e1 becomes 0.15e3. stoi accepts the plus sign. The value must be finite, since
  // "inf" has no exponent to find.
  number.exponent += std::stoi(text.substr(e + 1));
  return number;
}

// The double a user would get by typing the single's shortest digits. For 154.135f that is the
// double nearest 154.135, not the widened single 154.1349945068359375.
double LibraryAsTyped(float value) {
  char buffer[64];
  const auto written = std::to_chars(buffer, buffer + sizeof buffer, value);
  double typed = 0;
  std::from_chars(buffer, written.ptr, typed);
  return typed;
}

std::string LibraryFixed(double value, int decimals) {
  std::vector<char> buffer(1500);
  const auto written = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                     std::chars_format::fixed, decimals);
  return std::string(buffer.data(), written.ptr);
}

// Comparing with == would take 0.0 and -0.0 as equal; the bits tell them apart.
bool SameBits(double a, double b) {
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// Finite doubles of every magnitude, from their bits.
double RandomDouble(std::mt19937_64& random) {
  for (;;) {
    // Random bits make the exponents equally likely, not the values, so tiny and huge numbers come
    // up as often as ordinary ones. Only the exponent field with all bits set, 1 in 2048, gives an
    // infinity or a NaN and another draw.
    const double value = std::bit_cast<double>(random());
    if (std::isfinite(value)) return value;
  }
}

float RandomFloat(std::mt19937_64& random) {
  for (;;) {
    // Keeps the low 32 bits of the draw; 1 pattern in 256 is not finite and is drawn again.
    const float value = std::bit_cast<float>(static_cast<std::uint32_t>(random()));
    if (std::isfinite(value)) return value;
  }
}

// Frequencies as they are typed: up to four decimals, from 0.0001 to 999999999.
double RandomFrequency(std::mt19937_64& random) {
  // Counts in units of 0.0001. The integer division by a power of ten spreads the magnitudes:
  // 1541350000000 with scale 6 becomes 1541350, which is 154.135. The quotient can be 0, and with
  // scale 13 it is always 0, so zero is among the values too.
  std::uniform_int_distribution<std::int64_t> tenThousandths(1, 9'999'999'999'999);
  const int scale = static_cast<int>(random() % 14);
  return static_cast<double>(tenThousandths(random) /
                             static_cast<std::int64_t>(std::pow(10, scale))) /
         10000.0;
}

// Signed zeros, the ends of the normal and subnormal ranges, halves, and whole numbers at the
// limit of 53 bits. The literal 9007199254740993.0 is 2^53 + 1, which no double holds, so it
// becomes 2^53. 1e22 is the largest power of ten that is exact, and 1e23 is already rounded.
const double kEdgeDoubles[] = {0.0,
                               -0.0,
                               std::numeric_limits<double>::denorm_min(),
                               std::numeric_limits<double>::min(),
                               std::nextafter(std::numeric_limits<double>::min(), 0.0),
                               std::numeric_limits<double>::max(),
                               std::nextafter(std::numeric_limits<double>::max(), 0.0),
                               1.0,
                               std::nextafter(1.0, 2.0),
                               std::nextafter(1.0, 0.0),
                               0.1,
                               0.5,
                               2.5,
                               0.0078125,  // 1/128: a half at the sixth decimal
                               1.0 / 1024,
                               9007199254740992.0,
                               9007199254740993.0,
                               1e22,
                               1e23,
                               123456792.0,
                               154.135,
                               -851.0125,
                               999999999.0,
                               1e-300,
                               static_cast<double>(std::numeric_limits<float>::max()),
                               static_cast<double>(std::numeric_limits<float>::denorm_min())};

std::vector<float> EdgeFloats() {
  std::vector<float> floats = {std::numeric_limits<float>::denorm_min(),
                               std::numeric_limits<float>::min(),
                               std::nextafter(std::numeric_limits<float>::min(), 0.0f),
                               std::numeric_limits<float>::max(),
                               std::nextafter(std::numeric_limits<float>::max(), 0.0f),
                               0.1f,
                               0.3f,
                               154.135f,
                               151.1375f,
                               2400.1f,
                               123456792.0f,
                               16777216.0f,
                               16777217.0f,
                               1e10f,
                               1e14f,
                               1.5e14f,
                               9.999999e14f,
                               1e15f,
                               -462.5625f,
                               3.4e38f};
  // Every power of two, with its neighbours: where the gap below is half the gap above.
  for (int exponent = -149; exponent <= 127; ++exponent) {
    // At 1.0, for instance, the gap below is 2^-24 and the one above 2^-23. The neighbour below
    // the first power, 2^-149, is 0, so zero is in the list as well.
    const float power = std::ldexp(1.0f, exponent);
    floats.push_back(power);
    floats.push_back(std::nextafter(power, 0.0f));
    floats.push_back(std::nextafter(power, std::numeric_limits<float>::infinity()));
  }
  // Whole numbers written out and with an exponent, at each number of zeros.
  for (float digits : {1.0f, 7.0f, 12.0f, 123.0f, 1234567.0f, 12345679.0f, 123456789.0f}) {
    // Products that a single cannot hold are rounded: 123456789 becomes 123456792. The largest is
    // near 1.2e24, far from overflow.
    for (float power = 1; power <= 1e16f; power *= 10) floats.push_back(digits * power);
  }
  return floats;
}

TEST(Decimal, ExactExpansionOfEveryKindOfDouble) {
  SCOPED_TRACE(SeedNote());
  for (double value : kEdgeDoubles) {
    ASSERT_EQ(ExactDecimal(value), LibraryExact(value)) << value;
  }
  // The tests with random values start their own generator from the common seed, so one run alone
  // sees the values it had in the full run. Adding or moving a draw changes the values after it.
  std::mt19937_64 random(Seed());
  for (int i = 0; i < 20000; ++i) {
    const double value = RandomDouble(random);
    ASSERT_EQ(ExactDecimal(value), LibraryExact(value)) << std::hexfloat << value;
  }
  for (int i = 0; i < 100000; ++i) {
    const double value = RandomFrequency(random);
    ASSERT_EQ(ExactDecimal(value), LibraryExact(value)) << value;
    // Narrowing to a single and widening again gives a double with a different, often much longer
    // expansion than the typed frequency.
    const double single = static_cast<float>(value);
    ASSERT_EQ(ExactDecimal(single), LibraryExact(single)) << std::hexfloat << single;
  }
}

TEST(Decimal, ShortestDigitsAndTheTypedValueOfSingles) {
  SCOPED_TRACE(SeedNote());
  for (float value : EdgeFloats()) {
    ASSERT_EQ(ShortestDecimal(value), LibraryShortest(value)) << std::hexfloat << value;
    ASSERT_TRUE(SameBits(AsTyped(value), LibraryAsTyped(value))) << std::hexfloat << value;
    ASSERT_TRUE(SameBits(AsTyped(-value), LibraryAsTyped(-value))) << std::hexfloat << -value;
  }
  // Infinities go through AsTyped alone, because LibraryShortest cannot take apart "inf". The bit
  // comparison also checks the sign of zero.
  for (float special : {0.0f, -0.0f, std::numeric_limits<float>::infinity(),
                        -std::numeric_limits<float>::infinity()}) {
    EXPECT_TRUE(SameBits(AsTyped(special), LibraryAsTyped(special))) << special;
  }
  // A NaN has many bit patterns, so only its kind is checked.
  EXPECT_TRUE(std::isnan(AsTyped(std::numeric_limits<float>::quiet_NaN())));
  std::mt19937_64 random(Seed());
  for (int i = 0; i < 400000; ++i) {
    const float value =
        i % 2 == 0 ? RandomFloat(random) : static_cast<float>(RandomFrequency(random));
    ASSERT_EQ(ShortestDecimal(value), LibraryShortest(value)) << std::hexfloat << value;
    ASSERT_TRUE(SameBits(AsTyped(value), LibraryAsTyped(value))) << std::hexfloat << value;
  }
}

TEST(Decimal, FixedDecimalsRoundHalvesToEven) {
  SCOPED_TRACE(SeedNote());
  const struct {
    double value;
    int decimals;
    const char* text;
  } cases[] = {
      {2.5, 0, "2"},
      {3.5, 0, "4"},
      {0.0078125, 6, "0.007812"},
      {0.0234375, 6, "0.023438"},
      {-0.0, 6, "-0.000000"},
      {-1e-9, 6, "-0.000000"},
      {154.135, 6, "154.135000"},
      {0.0, 0, "0"},
      {999999.9999995, 6, "999999.999999"},
  };
  // The written texts guard against both sides being wrong alike. 0.0078125 is exactly halfway at
  // six decimals and goes down to the even 2, while 0.0234375 goes up from 7 to 8. 999999.9999995
  // is no half: the nearest double lies slightly below it. Negative values that round to zero keep
  // their sign.
  for (const auto& c : cases) {
    EXPECT_EQ(FixedDecimal(c.value, c.decimals), c.text) << c.value;
    EXPECT_EQ(FixedDecimal(c.value, c.decimals), LibraryFixed(c.value, c.decimals)) << c.value;
  }
  for (double value : kEdgeDoubles) {
    for (int decimals : {0, 1, 6, 17}) {
      ASSERT_EQ(FixedDecimal(value, decimals), LibraryFixed(value, decimals)) << value;
      ASSERT_EQ(FixedDecimal(-value, decimals), LibraryFixed(-value, decimals)) << -value;
    }
  }
  std::mt19937_64 random(Seed());
  for (int i = 0; i < 200000; ++i) {
    // From 0 to 11 decimals. A sixty-fourth has at most six, so ties are common: 1/64 = 0.015625
    // at five decimals is a half and gives 0.01562. The remainder is made signed before 500000 is
    // taken off, as an unsigned difference would wrap around.
    const int decimals = static_cast<int>(random() % 12);
    // Sixty-fourths and frequencies: many of them lie on a half of the last decimal.
    const double value =
        i % 2 == 0
            ? static_cast<double>(static_cast<std::int64_t>(random() % 1000000) - 500000) / 64
            : RandomFrequency(random);
    ASSERT_EQ(FixedDecimal(value, decimals), LibraryFixed(value, decimals)) << value;
  }
  for (int i = 0; i < 5000; ++i) {
    const double value = RandomDouble(random);
    ASSERT_EQ(FixedDecimal(value, 6), LibraryFixed(value, 6)) << std::hexfloat << value;
  }
}

// A decimal text of digits, a point somewhere or nowhere, and perhaps an exponent.
std::string RandomDecimalText(std::mt19937_64& random) {
  const int digits = 1 + static_cast<int>(random() % 30);
  std::string text;
  // Ranges from -1 to the number of digits: 0 puts the point in front, as in ".5", and the last
  // value puts it at the end, as in "5.".
  const int point = static_cast<int>(random() % (digits + 2)) - 1;  // -1: none
  for (int i = 0; i < digits; ++i) {
    if (i == point) text.push_back('.');
    text.push_back(static_cast<char>('0' + random() % 10));
  }
  if (point == digits) text.push_back('.');
  // Two texts in three get an exponent. It runs up to 699, well beyond what a double can hold in
  // either direction, so overflow and underflow both come up.
  if (random() % 3 != 0) {
    text.push_back(random() % 2 == 0 ? 'e' : 'E');
    const int sign = static_cast<int>(random() % 3);
    if (sign == 1) text.push_back('-');
    if (sign == 2) text.push_back('+');
    text += std::to_string(random() % 700);
  }
  return text;
}

// The library reads the text; beyond its range it reports that, and the text is then read as
// an infinity above 1 and as 0 below.
void ExpectReadAsTheLibraryReads(const std::string& text) {
  double library = 0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), library);
  // The library must have read the text to its end, or the two would be compared on different
  // numbers. A failed assertion leaves only this function; the caller's loop goes on.
  ASSERT_EQ(result.ptr, text.data() + text.size()) << text;
  const double read = ReadDecimal(text);
  if (result.ec == std::errc::result_out_of_range) {
    // Only the side of 1 on which the value lies is needed, so the rounding of this second reading
    // does not matter: 2e308 must read as an infinity and 1e-400 as 0.
    const long double wide = std::strtold(text.c_str(), nullptr);
    if (wide >= 1) {
      ASSERT_TRUE(std::isinf(read)) << text;
    } else {
      ASSERT_EQ(read, 0.0) << text;
    }
  } else {
    ASSERT_EQ(result.ec, std::errc()) << text;
    ASSERT_TRUE(SameBits(read, library)) << text;
  }
}

// The texts stand on both sides of rounding limits. 9007199254740993 and 9007199254740995 are ties
// that go to the even neighbours ending in 992 and 996. 1.7976931348623158e308 still rounds to the
// largest double, but ...159e308 overflows. 2.4703282292062327e-324 is just under half the
// smallest subnormal and gives 0; ...328e-324 is just over it.
TEST(Decimal, ReadsTheNearestDouble) {
  SCOPED_TRACE(SeedNote());
  for (const char* text : {"0",
                           "0.",
                           ".5",
                           "154.135",
                           "9007199254740993",
                           "9007199254740995",
                           "1e308",
                           "1.7976931348623157e308",
                           "1.7976931348623158e308",
                           "1.7976931348623159e308",
                           "2e308",
                           "4.9406564584124654e-324",
                           "2.4703282292062327e-324",
                           "2.4703282292062328e-324",
                           "1e-400",
                           "2.2250738585072011e-308",
                           "2.2250738585072014e-308",
                           "123456792",
                           "0.000000000000000000000000000000000000000000001",
                           "1E5",
                           "15e-3",
                           "15e+3",
                           "999999999.9999999999999999999999",
                           "000000000000000000000001.5"}) {
    ExpectReadAsTheLibraryReads(text);
  }
  std::mt19937_64 random(Seed());
  for (int i = 0; i < 150000; ++i) {
    ExpectReadAsTheLibraryReads(RandomDecimalText(random));
  }
  for (int i = 0; i < 10000; ++i) {
    // The exact midpoint between two neighbouring doubles, a long double on this machine, in
    // all its digits: a half to even.
    const double below = std::fabs(RandomDouble(random));
    // The neighbour above the largest double is infinity, which leaves no midpoint.
    if (below == std::numeric_limits<double>::max()) continue;
    // The sum needs 54 bits, one more than a double has, so it must be made in long double. The
    // midpoint of 1 and 1 + 2^-52 must read as 1, and the next one up as 1 + 2^-51.
    const long double midpoint =
        (static_cast<long double>(below) +
         static_cast<long double>(std::nextafter(below, std::numeric_limits<double>::infinity()))) /
        2;
    // The lowest bit of a midpoint is no lower than 2^-1075, so 1150 digits after the first lose
    // nothing. A dropped digit would turn the tie into a value below the half.
    std::vector<char> buffer(1300);
    const auto written = std::to_chars(buffer.data(), buffer.data() + buffer.size(), midpoint,
                                       std::chars_format::scientific, 1150);
    ASSERT_EQ(written.ec, std::errc());
    ExpectReadAsTheLibraryReads(std::string(buffer.data(), written.ptr));
  }
}

}  // namespace
}  // namespace kelvaro
