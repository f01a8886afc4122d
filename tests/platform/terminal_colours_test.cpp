// How screen attributes show on terminals of 256, 8 and no colours.
#include <gtest/gtest.h>

#include <cmath>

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

// The table is the relative luminance of the CGA colours' sRGB values.
TEST(TerminalColours, LuminanceIsThatOfTheCgaColours) {
  constexpr unsigned kCga[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                 0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
  auto linear = [](unsigned channel) {
    const double value = channel / 255.0;
    return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
  };
  for (int colour = 0; colour < 16; ++colour) {
    const unsigned rgb = kCga[colour];
    const double luminance = 0.2126 * linear((rgb >> 16) & 255) +
                             0.7152 * linear((rgb >> 8) & 255) + 0.0722 * linear(rgb & 255);
    EXPECT_NEAR(RelativeLuminanceOf(colour), luminance, 0.0001) << colour;
  }
}

struct Rendition {
  const char* what;
  int attribute;
  bool bold, blink, reverse, underline;
};

// Without colours each attribute the screens use shows by the lightness of its colours.
TEST(TerminalColours, WithoutColoursAttributesShowByLightness) {
  const Rendition renditions[] = {
      {"a menu's body, blue on light grey", 113, false, false, true, false},
      {"its hot keys, red on light grey (bold beside the line)", 116, false, false, true, false},
      {"the bar, light grey on blue", 23, false, false, false, false},
      {"the bar's hot key, red on blue (bold beside the bar)", 20, false, false, false, false},
      {"an active field, white on blue", 31, true, false, false, false},
      {"the middle band, yellow on blue", 30, true, false, false, false},
      {"a frame or label, yellow on black", 14, true, false, false, false},
      {"a blinking message, light red on black", 140, true, true, false, false},
      {"the closing message and shading, blue on black", 1, false, false, false, true},
      {"light blue on black", 9, true, false, false, true},
      {"blue on red is no monochrome blue", 0x41, false, false, true, false},
      {"the limit box, white on red", 79, true, false, false, false},
      {"the top band's shading, red on black", 4, false, false, false, false},
      {"the title's divider, black on light grey", 112, false, false, true, false},
      {"the version, light blue on light grey", 121, true, false, true, false},
      {"light grey on black", 7, false, false, false, false},
      {"blinking yellow on light grey", 254, true, true, false, false},
      {"black on black", 0, false, false, false, false},
  };
  for (const Rendition& r : renditions) {
    const TerminalStyle style = StyleOf(static_cast<Attribute>(r.attribute), 0);
    EXPECT_EQ(style.bold, r.bold) << r.what;
    EXPECT_EQ(style.blink, r.blink) << r.what;
    EXPECT_EQ(style.reverse, r.reverse) << r.what;
    EXPECT_EQ(style.underline, r.underline) << r.what;
  }
  // The bar stands apart from its menu.
  EXPECT_NE(StyleOf(113, 0), StyleOf(23, 0));
}

}  // namespace
}  // namespace kelvaro
