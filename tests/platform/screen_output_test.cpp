#include "platform/screen_output.h"

#include <gtest/gtest.h>

#include <string>

namespace kelvaro {
namespace {

// Readable stand-ins for a terminal's sequences: <r,c> a cursor address, <fN> and <bN>
// colours, <0> everything off, <B> bold, <hide>, <show>, <strong>, <_> and <#> shapes.
TerminalSequences ReadableSequences() {
  TerminalSequences sequences;
  sequences.moveTo = [](int row, int column) {
    return "<" + std::to_string(row) + "," + std::to_string(column) + ">";
  };
  for (int colour = 0; colour < 16; ++colour) {
    sequences.foreground[colour] = "<f" + std::to_string(colour) + ">";
    sequences.background[colour] = "<b" + std::to_string(colour) + ">";
  }
  sequences.normal = "<0>";
  sequences.bold = "<B>";
  sequences.blink = "<K>";
  sequences.reverse = "<R>";
  sequences.hideCursor = "<hide>";
  sequences.showCursor = "<show>";
  sequences.strongCursor = "<strong>";
  sequences.underlineCursor = "<_>";
  sequences.blockCursor = "<#>";
  for (int byte = 0; byte < 256; ++byte) {
    sequences.glyphs[byte] = std::string(1, static_cast<char>(byte));
    // Foreground in the low four bits, background in the next three, as on the PC.
    sequences.styles[byte] =
        TerminalStyle{byte & 15, (byte >> 4) & 7, false, (byte & 128) != 0, false};
  }
  sequences.glyphs[176] = "\u2591";
  return sequences;
}

void Write(VideoMemory& video, int row, int column, const std::string& text, Attribute attribute) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    video.at(row, column + static_cast<int>(i)) =
        Cell{static_cast<std::uint8_t>(text[i]), attribute};
  }
}

class ScreenOutputTest : public ::testing::Test {
 protected:
  ScreenOutputTest() : output(ReadableSequences()) {
    video.clear(0x17);
    output.update(video);  // the terminal now shows the cleared screen
  }
  VideoMemory video;
  ScreenOutput output;
};

TEST_F(ScreenOutputTest, FirstUpdateWritesEveryCellOnce) {
  ScreenOutput fresh(ReadableSequences());
  const std::string bytes = fresh.update(video);
  // One reset, one colour pair, one address per row (the cursor wraps differently on every
  // terminal after the last column), every cell, and the cursor hidden.
  std::string expected;
  for (int row = 1; row <= kScreenRows; ++row) {
    expected += "<" + std::to_string(row) + ",1>";
    if (row == 1) expected += "<0><f7><b1>";
    expected += std::string(kScreenColumns, ' ');
  }
  expected += "<hide>";
  EXPECT_EQ(bytes, expected);
}

TEST_F(ScreenOutputTest, NothingChangedWritesNothing) {
  EXPECT_EQ(output.update(video), "");
}

TEST_F(ScreenOutputTest, OnlyChangedRunsAreWrittenWithTheColoursThatChange) {
  struct Case {
    const char* name;
    int row, column;
    std::string text;
    Attribute attribute;
    std::string expected;
  };
  const Case cases[] = {
      {"one cell, same colours", 5, 10, "x", 0x17, "<5,10>x"},
      {"a run in new colours", 3, 1, "ab", 0x71, "<3,1><f1><b7>ab"},
      {"only the foreground changes", 3, 1, "ab", 0x14, "<3,1><f4>ab"},
      {"a code page 437 glyph", 25, 1, "\xB0", 0x17, "<25,1>\u2591"},
      {"blink comes on", 1, 1, "!", 0x97, "<1,1><K>!"},
  };
  for (const Case& c : cases) {
    VideoMemory before = video;
    ScreenOutput fresh(ReadableSequences());
    fresh.update(before);
    VideoMemory after = before;
    Write(after, c.row, c.column, c.text, c.attribute);
    EXPECT_EQ(fresh.update(after), c.expected) << c.name;
    EXPECT_EQ(fresh.update(after), "") << c.name << ": written twice";
  }
}

TEST_F(ScreenOutputTest, SwitchingAnAttributeOffResetsAndSetsTheColoursAgain) {
  Write(video, 1, 1, "!", 0x97);
  output.update(video);
  Write(video, 1, 2, "?", 0x17);
  EXPECT_EQ(output.update(video), "<0><f7><b1>?");
}

TEST_F(ScreenOutputTest, ShortGapsAreRewrittenLongOnesAddressed) {
  Write(video, 4, 10, "a", 0x17);
  Write(video, 4, 12, "b", 0x17);  // one unchanged cell between: cheaper than "<4,12>"
  Write(video, 4, 30, "c", 0x17);  // far off: a new address
  EXPECT_EQ(output.update(video), "<4,10>a b<4,30>c");
  // A gap in another colour would need two colour changes; it is addressed instead.
  Write(video, 6, 10, "a", 0x17);
  Write(video, 6, 11, " ", 0x71);
  output.update(video);
  Write(video, 6, 10, "x", 0x17);
  Write(video, 6, 12, "y", 0x17);
  EXPECT_EQ(output.update(video), "<6,10><f7><b1>x<6,12>y");
}

TEST_F(ScreenOutputTest, ARunContinuesOntoTheNextRowOnlyAfterAnAddress) {
  Write(video, 2, 80, "a", 0x17);
  Write(video, 3, 1, "b", 0x17);
  EXPECT_EQ(output.update(video), "<2,80>a<3,1>b");
}

TEST_F(ScreenOutputTest, CursorShowsWhereAndAsTheFieldWantsIt) {
  video.cursorRow = 11;
  video.cursorColumn = 42;
  video.cursorShape = CursorShape::Underline;
  EXPECT_EQ(output.update(video), "<11,42><_><show>");
  EXPECT_TRUE(output.cursorStyled());
  // A character typed at the cursor: written where the cursor stands, which moves on with it.
  Write(video, 11, 42, "K", 0x17);
  video.cursorColumn = 43;
  EXPECT_EQ(output.update(video), "K");
  video.cursorShape = CursorShape::Block;
  EXPECT_EQ(output.update(video), "<#>");
  video.cursorShape = CursorShape::Hidden;
  EXPECT_EQ(output.update(video), "<hide>");
  EXPECT_EQ(output.update(video), "");
}

TEST_F(ScreenOutputTest, WithoutCursorShapesOvertypeShowsTheStrongCursor) {
  TerminalSequences sequences = ReadableSequences();
  sequences.underlineCursor.clear();
  sequences.blockCursor.clear();
  ScreenOutput plain(sequences);
  plain.update(video);
  video.cursorShape = CursorShape::Block;
  EXPECT_EQ(plain.update(video), "<1,1><strong>");
  video.cursorShape = CursorShape::Underline;
  EXPECT_EQ(plain.update(video), "<show>");
  EXPECT_FALSE(plain.cursorStyled());
}

TEST_F(ScreenOutputTest, ForgettingWritesEverythingAgain) {
  output.forget();
  const std::string bytes = output.update(video);
  EXPECT_EQ(bytes.substr(0, 16), "<1,1><0><f7><b1>");
  EXPECT_NE(bytes.find("<25,1>"), std::string::npos);
  EXPECT_EQ(bytes.substr(bytes.size() - 6), "<hide>");
}

TEST_F(ScreenOutputTest, LastCellIsLeftAloneWhereWritingItWouldScroll) {
  TerminalSequences sequences = ReadableSequences();
  sequences.lastCellScrolls = true;
  ScreenOutput scrolling(sequences);
  const std::string bytes = scrolling.update(video);
  EXPECT_EQ(bytes.substr(bytes.size() - 6 - 79), std::string(79, ' ') + "<hide>");
  Write(video, 25, 80, "z", 0x17);
  EXPECT_EQ(scrolling.update(video), "");
}

// terminfo's strings go out as they are, one after the other: xterm's reset, bold and colours.
TEST(ScreenOutputStrings, AreWrittenAsTerminfoGivesThem) {
  TerminalSequences sequences = ReadableSequences();
  sequences.normal = "\033(B\033[m";
  sequences.bold = "\033[1m";
  sequences.blink = "\033[5m";
  for (int colour = 0; colour < 8; ++colour) {
    sequences.foreground[colour] = "\033[3" + std::to_string(colour) + "m";
    sequences.background[colour] = "\033[4" + std::to_string(colour) + "m";
  }
  for (int byte = 0; byte < 256; ++byte) sequences.styles[byte] = StyleOf(byte, 8);
  ScreenOutput output(sequences);
  VideoMemory video;
  video.clear(0x07);
  output.update(video);
  Write(video, 2, 1, "a", 0x1E);  // yellow on blue: bold, and two colours
  Write(video, 2, 2, "b", 0x9E);  // ... blinking
  Write(video, 2, 3, "c", 0x14);  // red on blue: bold and blink off
  EXPECT_EQ(output.update(video),
            "<2,1>\033[1m\033[33m\033[44ma\033[5mb\033(B\033[m\033[31m\033[44mc");
}

// Without colours, renditions by lightness; so the hot keys, in an attribute that shows as
// their line's does, show bold.
class ScreenOutputWithoutColours : public ::testing::Test {
 protected:
  ScreenOutputWithoutColours() {
    TerminalSequences sequences = ReadableSequences();
    for (int byte = 0; byte < 256; ++byte) sequences.styles[byte] = StyleOf(byte, 0);
    sequences.underline = "<U>";
    sequences.boldHotKeys = true;
    output = ScreenOutput(sequences);
    video.clear(0x07);
    output.update(video);
  }
  VideoMemory video;
  ScreenOutput output;
};

TEST_F(ScreenOutputWithoutColours, HotKeysThatWouldShowAsTheirLineShowBold) {
  // A menu line (blue on light grey: reversed) with its red hot key, and the bar (light grey
  // on blue: plain) with its own.
  Write(video, 5, 1, "(1)", 0x71);
  video.at(5, 2).attribute = 0x74;
  Write(video, 6, 1, "(2)", 0x17);
  video.at(6, 2).attribute = 0x14;
  EXPECT_EQ(output.update(video), "<5,1><R>(<B>1<0><R><f7><b0>)<6,1><0><f7><b0>(<B>2<0><f7><b0>)");
  // With a neighbour in the hot key's attribute it is no hot key any more, and shows as it is.
  video.at(5, 3).attribute = 0x74;
  EXPECT_EQ(output.update(video), "<5,2><R>1)");
  EXPECT_EQ(output.update(video), "");
}

TEST_F(ScreenOutputWithoutColours, DifferentRenditionsNeedNoBold) {
  // Blue on black is underlined beside light grey on black: apart already.
  Write(video, 3, 1, "axb", 0x07);
  video.at(3, 2).attribute = 0x01;
  EXPECT_EQ(output.update(video), "<3,1>a<U>x<0><f7><b0>b");
}

struct ParkingCase {
  const char* name;
  int lines, columns;
  std::string expected;
};

// A terminal that cannot hide its cursor has it put out of the way outside fields: just
// outside the screen where the terminal is larger, else on the screen's last cell.
TEST(ScreenOutputParking, PutsAnUnhideableCursorOutOfTheWay) {
  const ParkingCase cases[] = {
      {"80x25", 25, 80, "<25,80>"},
      {"more lines", 30, 80, "<26,1>"},
      {"more lines and columns", 30, 100, "<26,1>"},
      {"more columns", 25, 100, "<25,81>"},
  };
  for (const ParkingCase& c : cases) {
    TerminalSequences sequences = ReadableSequences();
    sequences.hideCursor.clear();
    ScreenOutput output(sequences);
    output.setTerminalSize(c.lines, c.columns);
    VideoMemory video;
    video.clear(0x07);
    output.update(video);
    Write(video, 4, 10, "a", 0x07);
    EXPECT_EQ(output.update(video), "<4,10>a" + c.expected) << c.name;
    EXPECT_EQ(output.update(video), "") << c.name << ": parked once";
    // A field's cursor shows where the field wants it, and is parked again after.
    video.cursorShape = CursorShape::Underline;
    video.cursorRow = 11;
    video.cursorColumn = 42;
    EXPECT_EQ(output.update(video), "<11,42><_><show>") << c.name;
    video.cursorShape = CursorShape::Hidden;
    EXPECT_EQ(output.update(video), c.expected) << c.name;
  }
}

}  // namespace
}  // namespace kelvaro
