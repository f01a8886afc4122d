/*
 * Checks the conversion between Frequency, a whole number of hertz, and the texts that present it
 * in megahertz. Tables pair frequencies with exact expected texts for the writers, and texts with
 * expected hertz for two readers: ReadFrequency, which takes a whole text or reports a fault, and
 * FrequencyValue, which takes a leading number. The raster and random tests then join the two
 * directions through ExpectFiledTextsReadBack, so a writer and its reader have to change together.
 * Padding is part of the expected strings, so a blank gained or lost fails a case.
 */
#include "bank/frequency.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <random>
#include <string>

namespace kelvaro {
namespace {

using namespace frequency_literals;

// Every writer of a frequency, for the frequencies a scanner owner types and imports: each
// exact where the text can hold it, and rounded (halves away from zero) only where the
// column is too narrow.
TEST(Frequency, EveryPresentationOfTheOrdinaryFrequencies) {
  // One frequency with the exact text of six writers. The list pads the whole megahertz to five
  // places so that the decimal points line up; the column is nine characters wide and puts a
  // percent sign before a number too large for it. CSV has six decimals, and a message has at
  // least four, more only where the hertz need them.
  struct Case {
    Frequency frequency;
    const char* field;
    const char* list;
    const char* column;
    const char* bankFile;
    const char* csv;
    const char* message;
  };
  // 769.40625 shows the split between display and storage: the field, list and column round the
  // half up to 769.4063, while the bank file, CSV and message texts keep the fifth decimal. A
  // positive number in the field starts with a blank where a negative one has its minus sign.
  const Case cases[] = {
      {154.135_MHz, " 154.135", "  154.135", " 154.135 ", "154.135", "154.135000", "154.1350"},
      {462.5625_MHz, " 462.5625", "  462.5625", "462.5625 ", "462.5625", "462.562500", "462.5625"},
      {30.0_MHz, " 30", "   30.000", "  30.000 ", "30", "30.000000", "30.0000"},
      {1240.0125_MHz, " 1240.0125", " 1240.0125", "1240.0125", "1240.0125", "1240.012500",
       "1240.0125"},
      {1234.5678_MHz, " 1234.5678", " 1234.5678", "1234.5678", "1234.5678", "1234.567800",
       "1234.5678"},
      {2048.0375_MHz, " 2048.0375", " 2048.0375", "2048.0375", "2048.0375", "2048.037500",
       "2048.0375"},
      {2999.9625_MHz, " 2999.9625", " 2999.9625", "2999.9625", "2999.9625", "2999.962500",
       "2999.9625"},
      // Four decimals on the screen and on paper, every hertz in the files.
      {769.40625_MHz, " 769.4063", "  769.4063", "769.4063 ", "769.40625", "769.406250",
       "769.40625"},
      {851.00625_MHz, " 851.0063", "  851.0063", "851.0063 ", "851.00625", "851.006250",
       "851.00625"},
      {1296.1005_MHz, " 1296.1005", " 1296.1005", "1296.1005", "1296.1005", "1296.100500",
       "1296.1005"},
      {0.5_MHz, " .5", "     .500", "   0.500 ", ".5", "0.500000", "0.5000"},
      {1240.012_MHz, " 1240.012", " 1240.012", "1240.012 ", "1240.012", "1240.012000", "1240.0120"},
      {Frequency::FromHertz(-3'062'500), "-3.0625", "   -3.0625", " -3.0625 ", "-3.0625",
       "-3.062500", "-3.0625"},
      {0.1375_MHz, " 0.1375", "     .1375", "  0.1375 ", ".1375", "0.137500", "0.1375"},
      // Seven significant digits for the field's number text and the bank file's, as before.
      {0.005_MHz, " 5E-03", "     .005", "   0.005 ", "5E-03", "0.005000", "0.0050"},
      {150'000'000.0_MHz, " 1.5E+08", "150000000.000", "%150000000.000 ", "1.5E+08",
       "150000000.000000", "150000000.0000"},
      // More digits than a real keeps: the bank file writes every one.
      {150'000'000.5_MHz, " 1.5E+08", "150000000.500", "%150000000.500 ", "150000000.5",
       "150000000.500000", "150000000.5000"},
      {1.000001_MHz, " 1.000001", "    1.000", "   1.000 ", "1.000001", "1.000001", "1.000001"},
  };
  // The message text labels each case in a failure, since it is the writer that shows the full
  // hertz in a short form.
  for (const Case& c : cases) {
    SCOPED_TRACE(MessageFrequency(c.frequency));
    EXPECT_EQ(FieldFrequency(c.frequency), c.field);
    EXPECT_EQ(ListFrequency(c.frequency), c.list);
    EXPECT_EQ(FrequencyColumn(c.frequency), c.column);
    EXPECT_EQ(BankFileFrequency(c.frequency), c.bankFile);
    EXPECT_EQ(CsvFrequency(c.frequency), c.csv);
    EXPECT_EQ(MessageFrequency(c.frequency), c.message);
  }
}

// Pins when a fourth decimal is shown. FourDecimalFrequency gives an empty text when that decimal
// is 0 after rounding, and the column and list then show three decimals. The decision follows the
// rounding: 99.99996 becomes 100.0000, so its fourth decimal is 0 and the column reads 100.000.
TEST(Frequency, ColumnsRoundOnlyWhatTheyCannotHold) {
  struct Case {
    Frequency frequency;
    const char* fourDecimals;
    const char* column;
    const char* list;
  };
  // Large numbers lose the fourth decimal for want of room. 12345.6875 fits the ten places of the
  // list, but the column shows 12345.688 behind its percent sign; 123456.0625 is cut to three
  // decimals in the list as well, and its half rounds up to 123456.063.
  const Case cases[] = {
      {154.13749_MHz, "154.1375", "154.1375 ", "  154.1375"},
      {154.13745_MHz, "154.1375", "154.1375 ", "  154.1375"},  // a half: away from zero
      {154.13744_MHz, "154.1374", "154.1374 ", "  154.1374"},
      {99.99996_MHz, "", " 100.000 ", "  100.000"},  // rounds to 100.0000
      {851.01204_MHz, "", " 851.012 ", "  851.012"},
      {851.0125_MHz, "851.0125", "851.0125 ", "  851.0125"},
      {2400.1_MHz, "", "2400.100 ", " 2400.100"},
      {1234.56796_MHz, "", "1234.568 ", " 1234.568"},  // the fourth decimal rounds to 0
      {12345.6875_MHz, "12345.6875", "%12345.688 ", "12345.6875"},
      {12345.5_MHz, "", "%12345.500 ", "12345.500"},
      {123456.0625_MHz, "123456.0625", "%123456.063 ", "123456.063"},
      {0.0005_MHz, "0.0005", "  0.0005 ", "     .0005"},
      {0.00004_MHz, "", "   0.000 ", "     .000"},
      {Frequency::FromHertz(-40), "", "   0.000 ", "     .000"},  // no minus for a zero
      {Frequency(), "", "   0.000 ", "     .000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(MessageFrequency(c.frequency));
    EXPECT_EQ(FourDecimalFrequency(c.frequency), c.fourDecimals);
    EXPECT_EQ(FrequencyColumn(c.frequency), c.column);
    EXPECT_EQ(ListFrequency(c.frequency), c.list);
  }
}

// Covers the strict reader with its default arguments: megahertz and no exponent. Blanks, letters
// and a second point or sign make the text unreadable, and so does a text without a digit, but a
// point may stand first or last.
TEST(Frequency, ReadsADecimalTextExactly) {
  struct Case {
    const char* text;
    std::optional<std::int64_t> hertz;
    bool rounded;
  };
  // Digits past the sixth decimal are fractions of a hertz. Zeros there change nothing and leave
  // the rounded flag false; 154.1350005 is half a hertz over and becomes 154135001 Hz with the
  // flag set. The limit is 10^18 Hz, and a single hertz more is refused, not clamped.
  const Case cases[] = {
      {"154.135", 154'135'000, false},
      {"851.00625", 851'006'250, false},
      {"2048.0375", 2'048'037'500, false},
      {"-3.0625", -3'062'500, false},
      {"+5", 5'000'000, false},
      {".5", 500'000, false},
      {"5.", 5'000'000, false},
      {"0", 0, false},
      {"000000000000000000000000154.135000000000000000", 154'135'000, false},
      {"154.1350004", 154'135'000, true},
      {"154.1350005", 154'135'001, true},  // half away from zero
      {"-154.1350005", -154'135'001, true},
      {"0.0000004", 0, true},
      {"999999.9999995", 1'000'000'000'000, true},          // the carry reaches every digit
      {"1000000000000", 1'000'000'000'000'000'000, false},  // the limit itself
      {"1000000000000.000001", std::nullopt, false},
      {"99999999999999999999", std::nullopt, false},
      {"", std::nullopt, false},
      {".", std::nullopt, false},
      {"-", std::nullopt, false},
      {"1.2.3", std::nullopt, false},
      {"1e5", std::nullopt, false},
      {" 154.135", std::nullopt, false},
      {"154.135 ", std::nullopt, false},
      {"12a", std::nullopt, false},
      {"--5", std::nullopt, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const FrequencyReading reading = ReadFrequency(c.text);
    // A fatal check, because the lines below dereference the expected value, which is absent for
    // the unreadable texts.
    ASSERT_EQ(reading.read(), c.hertz.has_value());
    if (reading.read()) {
      EXPECT_EQ(reading.frequency.hertz(), *c.hertz);
      EXPECT_EQ(reading.rounded, c.rounded);
    }
  }
}

// The reader says why a text gives no frequency, in either unit, and reads a JSON number's
// exponent only where it is asked to.
TEST(Frequency, ReadingSaysWhyNot) {
  using Fault = FrequencyReading::Fault;
  // With a fault, the expected hertz are 0 and rounded is false, so a failed reading carries no
  // partial value.
  struct Case {
    const char* text;
    FrequencyUnit unit;
    bool exponent;
    Fault fault;
    std::int64_t hertz;
    bool rounded;
  };
  // The unit moves the rounding place: in hertz any nonzero fraction is rounded, so 118300000.5
  // gives 118300001. The exponent is applied before rounding, as 1183e-1 is 118.3 and gives 118.
  // The letter D is no exponent here, though FrequencyValue accepts it.
  const Case cases[] = {
      {"abc", FrequencyUnit::Megahertz, false, Fault::NotANumber, 0, false},
      {"", FrequencyUnit::Megahertz, false, Fault::NotANumber, 0, false},
      {"99999999999999999999", FrequencyUnit::Megahertz, false, Fault::TooLarge, 0, false},
      {"118300000", FrequencyUnit::Hertz, false, Fault::None, 118'300'000, false},
      {"118300000.5", FrequencyUnit::Hertz, false, Fault::None, 118'300'001, true},
      {"-0.4", FrequencyUnit::Hertz, false, Fault::None, 0, true},
      {"1.183e8", FrequencyUnit::Hertz, true, Fault::None, 118'300'000, false},
      {"1.183E+08", FrequencyUnit::Hertz, true, Fault::None, 118'300'000, false},
      {"1183e-1", FrequencyUnit::Hertz, true, Fault::None, 118, true},
      {"1.183e8", FrequencyUnit::Hertz, false, Fault::NotANumber, 0, false},
      {"1D8", FrequencyUnit::Hertz, true, Fault::NotANumber, 0, false},
      {"1e", FrequencyUnit::Hertz, true, Fault::NotANumber, 0, false},
      {"1e30", FrequencyUnit::Hertz, true, Fault::TooLarge, 0, false},
      {"1000000000000000000", FrequencyUnit::Hertz, false, Fault::None, 1'000'000'000'000'000'000,
       false},
      {"1000000000000000001", FrequencyUnit::Hertz, false, Fault::TooLarge, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const FrequencyReading reading = ReadFrequency(c.text, c.unit, c.exponent);
    EXPECT_EQ(reading.fault, c.fault);
    EXPECT_EQ(reading.frequency.hertz(), c.hertz);
    EXPECT_EQ(reading.rounded, c.rounded);
  }
}

// The lenient reader gives 0 for a text without a leading number, so an empty field is a value and
// not an error. No value comes back only when the number is too large.
TEST(Frequency, ValueOfATextAsAFieldAndABankFileTakeIt) {
  struct Case {
    const char* text;
    std::optional<std::int64_t> hertz;
  };
  // The numbers are megahertz, so 5E-03 is 5000 Hz. Exponents with far more digits than an integer
  // holds must still resolve by their sign: a huge negative one gives 0, a huge positive one no
  // value.
  const Case cases[] = {
      {" 154 . 135", 154'135'000},  // blanks are ignored
      {"154.135abc", 154'135'000},  // the leading number counts
      {"", 0},
      {"abc", 0},
      {"-", 0},
      {"1.5E+08", 150'000'000'000'000},
      {"5E-03", 5'000},
      {"1D2", 100'000'000},
      {"2e", 2'000'000},  // no digit after the letter: no exponent
      {"2E+", 2'000'000},
      {"1E-39", 0},
      {"-1E-39", 0},
      {"1E39", std::nullopt},
      {"1E999999999999999999999", std::nullopt},
      {"1E-999999999999999999999", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::optional<Frequency> value = FrequencyValue(c.text);
    ASSERT_EQ(value.has_value(), c.hertz.has_value());
    if (value) {
      EXPECT_EQ(value->hertz(), *c.hertz);
    }
  }
}

// Every text a file or the exchange holds reads back as the frequency it was written from.
void ExpectFiledTextsReadBack(Frequency frequency) {
  // The bank file text goes through the lenient reader because it may be written with an exponent,
  // such as 5E-03, which ReadFrequency refuses by default. The CSV and message texts have plain
  // digits and must satisfy the strict reader.
  EXPECT_EQ(FrequencyValue(BankFileFrequency(frequency)), frequency)
      << BankFileFrequency(frequency);
  EXPECT_EQ(ReadFrequency(CsvFrequency(frequency)).frequency, frequency) << CsvFrequency(frequency);
  EXPECT_EQ(ReadFrequency(MessageFrequency(frequency)).frequency, frequency);
}

TEST(Frequency, EveryChannelOfTheCommonRastersComesBackExactly) {
  // 12.5 kHz from 2048 to 4096 MHz, where a single-precision real lost the fourth decimal,
  // and 6.25 kHz through the public-safety bands.
  for (std::int64_t hertz = 2'048'000'000; hertz <= 4'096'000'000; hertz += 12'500) {
    ExpectFiledTextsReadBack(Frequency::FromHertz(hertz));
    const std::string column = FrequencyColumn(Frequency::FromHertz(hertz));
    // Steps of 12.5 kHz need at most four decimals, and with four digits before the point they
    // fill the nine places exactly, so the column must read back without loss. Multiples of 100
    // kHz are left out of this check.
    if (hertz % 100'000 != 0) {
      ASSERT_EQ(FrequencyValue(column), Frequency::FromHertz(hertz)) << column;
    }
    // Stops at the first bad channel; the two loops make over two hundred thousand steps, and one
    // broken writer could otherwise report a failure at nearly each of them.
    if (HasFailure()) return;
  }
  for (std::int64_t hertz = 700'000'000; hertz <= 1'000'000'000; hertz += 6'250) {
    ExpectFiledTextsReadBack(Frequency::FromHertz(hertz));
    if (HasFailure()) return;
  }
}

TEST(Frequency, AnyHertzComesBackExactly) {
  // The fixed seed repeats the same generator sequence on each run, so a failure can be
  // reproduced.
  std::mt19937_64 random(24);
  std::uniform_int_distribution<std::int64_t> anywhere(-kFrequencyLimitHertz, kFrequencyLimitHertz);
  // Whole megahertz of at most nine characters, sign included. Draws over the full range would
  // land here only about once in two thousand, so this span gets its own draws.
  std::uniform_int_distribution<std::int64_t> radio(-99'999'999'000'000, 999'999'999'000'000);
  for (int i = 0; i < 20000 && !HasFailure(); ++i) {
    ExpectFiledTextsReadBack(Frequency::FromHertz(anywhere(random)));
    ExpectFiledTextsReadBack(Frequency::FromHertz(radio(random)));
  }
  // Random draws are unlikely to hit the two ends of the range, so both are tried explicitly.
  ExpectFiledTextsReadBack(Frequency::FromHertz(kFrequencyLimitHertz));
  ExpectFiledTextsReadBack(Frequency::FromHertz(-kFrequencyLimitHertz));
}

TEST(Frequency, LiteralsAreExact) {
  EXPECT_EQ(851.00625_MHz, Frequency::FromHertz(851'006'250));
  EXPECT_EQ(30_MHz, Frequency::FromHertz(30'000'000));
  // One hertz is the smallest step; the last check below relies on it to show that empty() means
  // exactly zero, not merely a small frequency.
  EXPECT_EQ(0.000001_MHz, Frequency::FromHertz(1));
  EXPECT_LT(154.135_MHz, 154.1375_MHz);
  EXPECT_TRUE(Frequency().empty());
  EXPECT_FALSE((0.000001_MHz).empty());
}

}  // namespace
}  // namespace kelvaro
