// How screen attributes show on terminals of 256, 8 and no colours.
#include <curses.h>
#include <gtest/gtest.h>

#include "platform/terminal.h"

namespace kelvaro {
namespace {

TEST(TerminalColours, CgaColoursMapThroughTheTable) {
  // CGA numbers blue 1 and red 4, cyan 3 and brown 6 the other way round from ANSI.
  const int expected[16] = {COLOR_BLACK,     COLOR_BLUE,        COLOR_GREEN,      COLOR_CYAN,
                            COLOR_RED,       COLOR_MAGENTA,     COLOR_YELLOW,     COLOR_WHITE,
                            COLOR_BLACK + 8, COLOR_BLUE + 8,    COLOR_GREEN + 8,  COLOR_CYAN + 8,
                            COLOR_RED + 8,   COLOR_MAGENTA + 8, COLOR_YELLOW + 8, COLOR_WHITE + 8};
  for (int cga = 0; cga < 16; ++cga) EXPECT_EQ(CursesColourOf(cga), expected[cga]) << cga;
}

struct StyleCase {
  int attribute;
  int colours;
  TerminalStyle expected;
};

TEST(TerminalColours, AttributesBecomeColoursAndVideoAttributes) {
  const StyleCase cases[] = {
      // 113 blue on light grey, 116 red on light grey, 23 light grey on blue.
      {113, 256, {COLOR_BLUE, COLOR_WHITE, false, false, false}},
      {116, 256, {COLOR_RED, COLOR_WHITE, false, false, false}},
      {23, 256, {COLOR_WHITE, COLOR_BLUE, false, false, false}},
      // 30 yellow on blue, 31 white on blue: bright foregrounds are the bright colours.
      {30, 256, {COLOR_YELLOW + 8, COLOR_BLUE, false, false, false}},
      {31, 16, {COLOR_WHITE + 8, COLOR_BLUE, false, false, false}},
      {8, 256, {COLOR_BLACK + 8, COLOR_BLACK, false, false, false}},
      // 140 blinking light red on black; 254 blinking yellow on light grey.
      {140, 256, {COLOR_RED + 8, COLOR_BLACK, false, true, false}},
      {254, 256, {COLOR_YELLOW + 8, COLOR_WHITE, false, true, false}},
      // With 8 colours bright is bold.
      {30, 8, {COLOR_YELLOW, COLOR_BLUE, true, false, false}},
      {8, 8, {COLOR_BLACK, COLOR_BLACK, true, false, false}},
      {140, 8, {COLOR_RED, COLOR_BLACK, true, true, false}},
      {113, 8, {COLOR_BLUE, COLOR_WHITE, false, false, false}},
      // Without colours a coloured background shows reversed.
      {7, 0, {COLOR_WHITE, COLOR_BLACK, false, false, false}},
      {113, 0, {COLOR_WHITE, COLOR_BLACK, false, false, true}},
      {15, 0, {COLOR_WHITE, COLOR_BLACK, true, false, false}},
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
