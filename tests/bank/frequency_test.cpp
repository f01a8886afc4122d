#include "bank/frequency.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace kelvaro {
namespace {

TEST(Frequency, FourDecimalsOnlyWhenTheFourthIsNotZero) {
  struct Case {
    float frequency;
    const char* fourDecimals;
  };
  const Case cases[] = {
      {151.1375f, "151.1375"},  // held as 151.13749...
      {154.4525f, "154.4525"},
      {1240.0125f, "1240.0125"},
      {0.1375f, "0.1375"},
      {-3.0625f, "-3.0625"},
      {154.13749f, "154.1375"},  // rounded to four decimals
      {99.99996f, ""},           // rounds to 100.0000
      {154.135f, ""},
      {30.0f, ""},
      {146.52f, ""},
      {2400.1f, ""},  // held as 2400.10009...: the decimals it was typed with count
      {9000.1f, ""},  // held as 9000.09960...
      {0.0f, ""},
      {std::numeric_limits<float>::max(), ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FourDecimalFrequency(c.frequency), c.fourDecimals) << c.frequency;
  }
}

TEST(Frequency, ColumnKeepsItsNineCharacters) {
  struct Case {
    float frequency;
    const char* column;
  };
  const Case cases[] = {
      {151.1375f, "151.1375 "},   // the pattern's eight columns
      {1240.0125f, "1240.0125"},  // from 1000 up it takes the blank behind
      {154.135f, " 154.135 "},    // three decimals as ever
      {30.0f, "  30.000 "},         {0.1375f, "  0.1375 "},     {0.5f, "   0.500 "},
      {-151.1375f, "-151.1375"},    {1234.56796f, "1234.568 "},  // the fourth decimal rounds to 0
      {12345.6875f, "%12345.688 "},  // too wide with four decimals: as every other
      {12345.5f, "%12345.500 "},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FrequencyColumn(c.frequency), c.column) << c.frequency;
  }
}

}  // namespace
}  // namespace kelvaro
