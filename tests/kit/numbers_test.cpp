/*
 * Checks conversions between numbers and text, and the rounding beneath them, mostly by running
 * tables of inputs against exact expected results. Two rounding rules live side by side: text
 * output takes halves away from zero, while rounding to a whole long takes them to the even
 * neighbour. Out-of-range values are held at the largest finite value or the limits of long, and
 * NaN turns into zero, except in Floor, which passes it on. The tests share no state and can run
 * in any order.
 */
#include "kit/numbers.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>

namespace kelvaro {
namespace {

// The first position belongs to the sign: a blank for zero and above, a minus below. LONG_MIN is
// the edge to watch, because its magnitude does not fit in a long and so it cannot simply be
// negated. The two limit rows spell out the values of a 64-bit long.
TEST(NumbersIntegerText, BlankOrMinusThenDigits) {
  const struct {
    long value;
    const char* text;
  } cases[] = {
      {0, " 0"},
      {12, " 12"},
      {-3, "-3"},
      {105, " 105"},
      {-32768, "-32768"},
      {LONG_MAX, " 9223372036854775807"},
      {LONG_MIN, "-9223372036854775808"},
  };
  for (const auto& c : cases) EXPECT_EQ(IntegerText(c.value), c.text) << c.value;
}

// Seven counts significant digits, not decimals: 0.0123456789 keeps the zero after the point and
// still shows seven digits, .01234568. Negative zero prints like plain zero, with a blank in the
// sign position.
TEST(NumbersRealText, SevenDigitsNoTrailingZerosNoLeadingZero) {
  const struct {
    float value;
    const char* text;
  } cases[] = {
      {154.135f, " 154.135"},
      {150.0f, " 150"},
      {0.5f, " .5"},
      {-0.25f, "-.25"},
      {0.0f, " 0"},
      {-0.0f, " 0"},
      {1.0f, " 1"},
      {101.0f, " 101"},
      {-5.0f, "-5"},
      {1234.5678f, " 1234.568"},  // a single holds 1234.567749...
      {851.0125f, " 851.0125"},
      {462.5625f, " 462.5625"},
      {45.25f, " 45.25"},
      {0.1f, " .1"},
      {0.01f, " .01"},  // 0.00999999977...: the carry crosses a power of ten
      {0.0123456789f, " .01234568"},
      {9999999.0f, " 9999999"},
      {1234567.0f, " 1234567"},
      {123456.7f, " 123456.7"},
      // The single holds exactly 1240.0625, a half at the seventh digit: away from zero.
      {1240.0625f, " 1240.063"},
      {-1240.0625f, "-1240.063"},
  };
  for (const auto& c : cases) EXPECT_EQ(RealText(c.value), c.text) << c.value;
}

// The rows here and in the test above fix both borders: 9999999 is written out but 1e7 is not, and
// .01 is written out but 0.0099999 becomes 9.9999E-03. Infinities print as the largest finite
// single with their sign.
TEST(NumbersRealText, ExponentFormOutsideTheWrittenOutRange) {
  const struct {
    float value;
    const char* text;
  } cases[] = {
      {1.5e8f, " 1.5E+08"},
      {1e7f, " 1E+07"},
      {16777215.0f, " 1.677722E+07"},
      {12345678.0f, " 1.234568E+07"},
      {-2.5e9f, "-2.5E+09"},
      {0.005f, " 5E-03"},
      {0.0099999f, " 9.9999E-03"},
      {1.234567e-5f, " 1.234567E-05"},
      {FLT_MAX, " 3.402823E+38"},
      {FLT_TRUE_MIN, " 1.401298E-45"},
      {std::numeric_limits<float>::infinity(), " 3.402823E+38"},
      {-std::numeric_limits<float>::infinity(), "-3.402823E+38"},
      {std::numeric_limits<float>::quiet_NaN(), " 0"},
  };
  for (const auto& c : cases) EXPECT_EQ(RealText(c.value), c.text) << c.value;
}

TEST(NumbersRealText, TextReadBackGivesTheSameText) {
  // Seven digits do not tell every single apart (1234.5678 comes back as 1234.568), but the
  // text of what is read back is the text that was written: a bank file saved again after
  // opening it is the same file.
  const float values[] = {154.135f, 1234.5678f, 0.5f,  851.0125f, 1e7f,      1.5e8f,
                          0.005f,   FLT_MAX,    -42.f, 3.0e-40f,  123.4567f, 0.0123f};
  for (float value : values) {
    const std::string text = RealText(value);
    // Texts are compared, not floats: FLT_MAX prints as 3.402823E+38, which reads back as a
    // slightly smaller single with the same seven digits. NumericValue also has to accept the
    // leading blank that RealText writes.
    EXPECT_EQ(RealText(ToSingle(NumericValue(text))), text);
  }
}

// Whether a number fits is decided after rounding: 9999.9996 becomes 10000.000, one digit too many
// for four places, so the whole number is written behind a percent sign instead of being cut. A
// minus takes up one of the places, which is why -15 overflows two of them.
TEST(NumbersFormatNumber, RightAlignedAndRounded) {
  const struct {
    const char* pattern;
    double value;
    const char* text;
  } cases[] = {
      {"##", 3, " 3"},
      {"##", 15, "15"},
      {"##", 0, " 0"},
      {"####", 100, " 100"},
      {"####", 1500, "1500"},
      {"####", 2.5, "   3"},  // halves away from zero
      {"####", -2.5, "  -3"},
      {"####", 2.4999, "   2"},
      {"####.###", 154.135f, " 154.135"},  // the single is 154.134994..., three decimals
      {"####.###", 150, " 150.000"},
      {"####.###", 0.5, "   0.500"},
      {"####.###", 851.0125f, " 851.013"},
      {"####.###", 0.0625, "   0.063"},   // an exact half
      {"####.###", -0.0004, "   0.000"},  // rounds to zero: no minus
      {"####.###", 9999.9996, "%10000.000"},
      {"#.##", 0.5, "0.50"},
      {"#.##", -0.5, "-.50"},  // the zero gives way to the sign
      {".##", 0.5, ".50"},
      {"##", 123, "%123"},
      {"##", -15, "%-15"},
      {"####", 1e6, "%1000000"},
      {"##", std::numeric_limits<double>::quiet_NaN(), " 0"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatNumber(c.pattern, c.value), c.text) << c.pattern << " " << c.value;
  }
}

// The width is the blank count plus two, so 11 gives 13 characters. A count of -5 would make the
// width negative and yields an empty string.
TEST(NumbersFormatText, FirstCharactersPaddedToThePatternWidth) {
  const struct {
    int blanks;
    const char* text;
    const char* result;
  } cases[] = {
      {1, "FM ", "FM "},
      {1, "F", "F  "},
      {1, "NFMX", "NFM"},
      {11, "LOCATION HERE PLUS", "LOCATION HERE"},
      {25, "MY BANK", "MY BANK                    "},
      {0, "ABC", "AB"},
      {-5, "ABC", ""},
      {3, "", "     "},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatText(c.blanks, c.text), c.result) << c.text;
}

// Blanks are skipped even between digits and around the exponent letter, so "3 E 2" is 300.
// Reading stops at the first character that cannot continue the number, and an exponent letter
// without digits after it is ignored. Overflow gives the largest finite double with the sign kept,
// underflow gives zero.
TEST(NumbersNumericValue, LongestLeadingDecimalNumber) {
  const struct {
    const char* text;
    double value;
  } cases[] = {
      {"154.135", 154.135},
      {"  12  ", 12},
      {"1 2 3", 123},
      {"- 5", -5},
      {"+7", 7},
      {".5", 0.5},
      {"5.", 5},
      {"1.2.3", 1.2},
      {"12abc", 12},
      {"abc", 0},
      {"", 0},
      {"   ", 0},
      {".", 0},
      {"-", 0},
      {"--5", 0},
      {"1.5E+08", 1.5e8},
      {"1.5e3", 1500},
      {"2D2", 200},
      {"5E-03", 0.005},
      {"1E", 1},
      {"1E+", 1},
      {"1Ex", 1},
      {"3 E 2", 300},
      {"\"\"", 0},
      {"0007", 7},
      {"1e-400", 0},
      {"1e400", DBL_MAX},
      {"-1e400", -DBL_MAX},
      {"0.000001e400", DBL_MAX},
      {"1e99999999999999999999", DBL_MAX},
  };
  for (const auto& c : cases) EXPECT_EQ(NumericValue(c.text), c.value) << c.text;
}

// The comparison is exact, so a reader that builds the value up with small rounding errors would
// fail here.
TEST(NumbersNumericValue, ReadsTheNearestDouble) {
  EXPECT_EQ(NumericValue("0.1"), 0.1);
  EXPECT_EQ(ToSingle(NumericValue("154.135")), 154.135f);
  EXPECT_EQ(ToSingle(NumericValue("1234.5678")), 1234.5678f);
}

// 2.5 goes to 2 and 3.5 to 4, whereas FormatNumber shows 2.5 as 3; the two rules must not be
// merged.
TEST(NumbersRoundHalfEven, HalvesGoToTheEvenNeighbour) {
  const struct {
    double value;
    long result;
  } cases[] = {
      {2.5, 2},
      {3.5, 4},
      {-2.5, -2},
      {-3.5, -4},
      {0.5, 0},
      {-0.5, 0},
      {1.5, 2},
      {2.4999, 2},
      {2.5001, 3},
      {-2.6, -3},
      {100, 100},
      {0, 0},
      {1e300, LONG_MAX},
      {-1e300, LONG_MIN},
      {std::numeric_limits<double>::quiet_NaN(), 0},
      {std::numeric_limits<double>::infinity(), LONG_MAX},
  };
  for (const auto& c : cases) EXPECT_EQ(RoundHalfEven(c.value), c.result) << c.value;
}

// Floor is std::floor, and RoundHalfEven rounds as std::nearbyint does in the default rounding
// mode, for every kind of double: the edges, and random ones of every magnitude (the seed is
// printed on a failure).
TEST(NumbersFloor, AsTheMathsLibraryGivesIt) {
  // From 4503599627370496 (2 to the 52nd) upwards doubles have no fraction, so the rows sit on
  // either side of that point. 9.3e18 is beyond a 64-bit long, which rules out a Floor that merely
  // converts to long and back.
  const double cases[] = {0.0,
                          -0.0,
                          0.5,
                          -0.5,
                          0.9999999999999999,
                          -0.9999999999999999,
                          1.0,
                          -1.0,
                          2.5,
                          -2.5,
                          4503599627370495.5,
                          -4503599627370495.5,
                          4503599627370496.0,
                          -4503599627370497.0,
                          9.3e18,
                          -9.3e18,
                          1e300,
                          -1e300,
                          std::numeric_limits<double>::denorm_min(),
                          -std::numeric_limits<double>::denorm_min(),
                          std::numeric_limits<double>::infinity(),
                          -std::numeric_limits<double>::infinity()};
  // Comparing bits tells -0.0 from 0.0, which == treats as equal.
  auto same = [](double a, double b) {
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
  };
  for (double value : cases) {
    EXPECT_TRUE(same(Floor(value), std::floor(value))) << value;
    // The limit lies just under 2 to the 63rd, since casting a larger double to a 64-bit long is
    // undefined.
    if (std::fabs(value) < 9.2e18) {
      EXPECT_EQ(RoundHalfEven(value), static_cast<long>(std::nearbyint(value))) << value;
    }
  }
  EXPECT_TRUE(std::isnan(Floor(std::numeric_limits<double>::quiet_NaN())));
  const std::uint64_t seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937_64 random(seed);
  // Odd rounds take quarters from -500 to 500 and shift them by -1e-12, 0 or 1e-12. A draw of 2010
  // gives 10 / 4 = 2.5, which must round to 2 as it stands but to 3 when nudged up.
  for (int i = 0; i < 1000000; ++i) {
    // Bits of every magnitude, and values near small whole numbers and halves.
    const double value =
        i % 2 == 0 ? std::bit_cast<double>(random())
                   : static_cast<double>(static_cast<std::int64_t>(random() % 4001) - 2000) / 4 +
                         static_cast<double>(static_cast<std::int64_t>(random() % 3) - 1) * 1e-12;
    // Random bits can form a NaN, whose many bit patterns make the bit comparison meaningless.
    if (std::isnan(value)) continue;
    // ASSERT stops at the first mismatch instead of reporting up to a million, and hexfloat prints
    // the value exactly.
    ASSERT_TRUE(same(Floor(value), std::floor(value))) << std::hexfloat << value;
    if (std::fabs(value) < 9.2e18) {
      ASSERT_EQ(RoundHalfEven(value), static_cast<long>(std::nearbyint(value)))
          << std::hexfloat << value;
    }
  }
}

// Doubles beyond the range of a single are held at its limits, so no infinity comes out.
TEST(NumbersToSingle, StaysFinite) {
  EXPECT_EQ(ToSingle(1e300), FLT_MAX);
  EXPECT_EQ(ToSingle(-1e300), -FLT_MAX);
  EXPECT_EQ(ToSingle(std::numeric_limits<double>::quiet_NaN()), 0.0f);
  EXPECT_EQ(ToSingle(0.5), 0.5f);
}

}  // namespace
}  // namespace kelvaro
