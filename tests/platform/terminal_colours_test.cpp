// How screen attributes show on terminals of 256, 8 and no colours.
#include <gtest/gtest.h>

#include "platform/screen_output.h"

namespace kelvaro {
namespace {

// The ANSI colour numbers.
constexpr int kBlack = 0;
constexpr int kRed = 1;
constexpr int kGreen = 2;
constexpr int kYellow = 3;
constexpr int kBlue = 4;
constexpr int kMagenta = 5;
constexpr int kCyan = 6;
constexpr int kWhite = 7;

TEST(TerminalColours, CgaColoursMapThroughTheTable) {
  // CGA numbers blue 1 and red 4, cyan 3 and brown 6 the other way round from ANSI.
  const int expected[16] = {kBlack,   kBlue,        kGreen,      kCyan,     kRed,       kMagenta,
                            kYellow,  kWhite,       kBlack + 8,  kBlue + 8, kGreen + 8, kCyan + 8,
                            kRed + 8, kMagenta + 8, kYellow + 8, kWhite + 8};
  for (int cga = 0; cga < 16; ++cga) EXPECT_EQ(AnsiColourOf(cga), expected[cga]) << cga;
}

struct StyleCase {
  int attribute;
  int colours;
  TerminalStyle expected;
};

TEST(TerminalColours, AttributesBecomeColoursAndVideoAttributes) {
  const StyleCase cases[] = {
      // 113 blue on light grey, 116 red on light grey, 23 light grey on blue.
      {113, 256, {kBlue, kWhite, false, false, false}},
      {116, 256, {kRed, kWhite, false, false, false}},
      {23, 256, {kWhite, kBlue, false, false, false}},
      // 30 yellow on blue, 31 white on blue: bright foregrounds are the bright colours.
      {30, 256, {kYellow + 8, kBlue, false, false, false}},
      {31, 16, {kWhite + 8, kBlue, false, false, false}},
      {8, 256, {kBlack + 8, kBlack, false, false, false}},
      // 140 blinking light red on black; 254 blinking yellow on light grey.
      {140, 256, {kRed + 8, kBlack, false, true, false}},
      {254, 256, {kYellow + 8, kWhite, false, true, false}},
      // With 8 colours bright is bold.
      {30, 8, {kYellow, kBlue, true, false, false}},
      {8, 8, {kBlack, kBlack, true, false, false}},
      {140, 8, {kRed, kBlack, true, true, false}},
      {113, 8, {kBlue, kWhite, false, false, false}},
      // Without colours a coloured background shows reversed.
      {7, 0, {kWhite, kBlack, false, false, false}},
      {113, 0, {kWhite, kBlack, false, false, true}},
      {15, 0, {kWhite, kBlack, true, false, false}},
  };
  for (const StyleCase& c : cases) {
    const TerminalStyle style = StyleOf(static_cast<Attribute>(c.attribute), c.colours);
    EXPECT_EQ(style.foreground, c.expected.foreground) << c.attribute << " on " << c.colours;
    EXPECT_EQ(style.background, c.expected.background) << c.attribute << " on " << c.colours;
    EXPECT_EQ(style.bold, c.expected.bold) << c.attribute << " on " << c.colours;
    EXPECT_EQ(style.blink, c.expected.blink) << c.attribute << " on " << c.colours;
    EXPECT_EQ(style.reverse, c.expected.reverse) << c.attribute << " on " << c.colours;
  }
}

}  // namespace
}  // namespace kelvaro
