/*
 * Checks the texts of the channel list without a session or a screen: the frequency column, a
 * whole line built around it, and the heading above. Expected strings are spelled out blank by
 * blank, because the layout shifts with the slot base, the width of the channel number and a
 * fourth decimal. The column checks then confirm that the parts behind the frequency stay in
 * place.
 */
#include "bank/edit_channels.h"

#include <gtest/gtest.h>

#include <string>

#include "bank/frequency.h"

namespace kelvaro {
namespace {

using namespace frequency_literals;

TEST(EditChannelsList, FrequencyHasItsPointInTheSixthPlaceAndThreeOrFourDecimals) {
  struct Case {
    Frequency frequency;
    const char* expected;
  };
  // The point is always the sixth character: 45.25 gets three blanks in front, 1296.5 one. Below 1
  // MHz the zero before the point is dropped, so 0.5 gives five blanks and .500. A fourth decimal
  // makes the text ten characters long instead of nine.
  const Case cases[] = {
      {154.135_MHz, "  154.135"},   {150.0_MHz, "  150.000"},     {45.25_MHz, "   45.250"},
      {5.5_MHz, "    5.500"},       {0.5_MHz, "     .500"},       {1296.5_MHz, " 1296.500"},
      {1.0_MHz, "    1.000"},       {851.01204_MHz, "  851.012"},  // rounded to three decimals
      {2400.1_MHz, " 2400.100"},  // held as 2400.10009...: no fourth decimal
      {151.1375_MHz, "  151.1375"}, {851.0125_MHz, "  851.0125"}, {1240.0125_MHz, " 1240.0125"},
      {0.1375_MHz, "     .1375"},   {99.9999_MHz, "   99.9999"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ListFrequency(c.frequency), c.expected) << c.frequency;
  }
}

// Mode and the other text keep their defaults, as the list line does not show them. The location
// is longer than its column, so the cut is tested as well.
ChannelRecord Channel(int number, Frequency frequency) {
  ChannelRecord record;
  record.channelNumber = static_cast<std::int16_t>(number);
  record.frequency = frequency;
  record.location = FitText("NORTH RIDGE TOWER", kLocationWidth);
  record.description = FitText("DISPATCH", kDescriptionWidth);
  return record;
}

TEST(EditChannelsList, LineLaysOutNumberFrequencyLocationAndDescription) {
  // Location (its first 13 characters) and description behind the frequency.
  const std::string tail = "      NORTH RIDGE T     DISPATCH            ";
  struct Case {
    int number;
    Frequency frequency;
    int slotBase;
    std::string expected;
  };
  // With slot base 1 each line is 62 characters long. With slot base 0 the length varies: channel
  // 5 without a frequency gives 61, channel 150 with one gives 63.
  const Case cases[] = {
      {5, 154.135_MHz, 1, "      5    154.135" + tail},
      {42, 154.135_MHz, 1, "     42    154.135" + tail},
      {150, 154.135_MHz, 1, "    150    154.135" + tail},
      {5, 154.135_MHz, 0, "      5    154.135" + tail},
      {42, 154.135_MHz, 0, "     42    154.135" + tail},
      {150, 154.135_MHz, 0, "    150     154.135" + tail},  // the number takes six columns
      {5, Frequency(), 1, "      5           " + tail},
      {42, Frequency(), 1, "     42           " + tail},
      {150, Frequency(), 1, "    150           " + tail},
      {5, Frequency(), 0, "      5          " + tail},  // eight blanks for the frequency
      {42, Frequency(), 0, "     42          " + tail},
      {150, Frequency(), 0, "    150           " + tail},
      // A fourth decimal takes the first blank behind the frequency.
      {5, 151.1375_MHz, 1, "      5    151.1375" + tail.substr(1)},
      {150, 1240.0125_MHz, 0, "    150    1240.0125" + tail.substr(1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.number) + " base " + std::to_string(c.slotBase));
    EXPECT_EQ(ChannelListItem(Channel(c.number, c.frequency), c.slotBase), c.expected);
  }
  // With slot base 1: number in columns 4 to 8, frequency 10 to 18, location 25 to 37,
  // description 43 to 62.
  const std::string line = ChannelListItem(Channel(7, 45.25_MHz), 1);
  // Stops the test on a wrong length, as substr throws when it starts behind the end of the
  // string.
  ASSERT_EQ(line.size(), 62u);
  EXPECT_EQ(line.substr(3, 5), "   7 ");
  EXPECT_EQ(line.substr(9, 9), "   45.250");
  EXPECT_EQ(line.substr(24, 13), "NORTH RIDGE T");
  EXPECT_EQ(line.substr(42, 20), "DISPATCH            ");
  for (Frequency frequency : {151.1375_MHz, 1240.0125_MHz, 0.1375_MHz}) {
    const std::string fourDecimals = ChannelListItem(Channel(7, frequency), 1);
    ASSERT_EQ(fourDecimals.size(), 62u) << frequency;
    // The frequency starts at index 9 and has its point five characters on, hence 14 whatever the
    // number of digits.
    EXPECT_EQ(fourDecimals[14], '.') << frequency;
    EXPECT_EQ(fourDecimals.substr(24, 13), "NORTH RIDGE T") << frequency;
  }
}

TEST(EditChannelsList, HeadingMakesRoomForThreeDigitChannels) {
  EXPECT_EQ(ChannelListHeading(99.0f), " CH     FREQ          LOCATION            DESCRIPTION");
  // One more blank before FREQ than for 99; the rest of the heading moves right by one.
  EXPECT_EQ(ChannelListHeading(100.0f), " CH      FREQ          LOCATION            DESCRIPTION");
  EXPECT_EQ(ChannelListHeading(0.0f), ChannelListHeading(99.0f));
}

}  // namespace
}  // namespace kelvaro
