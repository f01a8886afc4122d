/*
 * Tests the SVG pictures from two sides. Small grids built by hand go through RenderSvg and the
 * exact markup is looked for in the result, while the scenes are run for real and judged by the
 * text they show. Rows and columns count from 1 but SVG coordinates from 0, and a cell is 10 wide
 * and 20 high, so column 4 starts at x = 30. Many expected numbers below follow from that.
 */
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <string>

#include "platform/cp437.h"
#include "screenshot/scenes.h"
#include "screenshot/svg.h"

namespace kelvaro::screenshot {
namespace {

// Each search resumes one character after the last hit, so overlapping hits count too: "aa" is
// found twice in "aaa".
int Count(const std::string& text, const std::string& part) {
  int count = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// A small white-on-black grid with the given characters on its first row.
Picture Grid(const std::string& firstRow, int rows = 2) {
  Picture picture;
  picture.rows = rows;
  picture.columns = static_cast<int>(firstRow.size());
  picture.title = "test";
  PictureCell cell;
  cell.foreground = "#FFFFFF";
  cell.background = "#000000";
  // Every cell gets the same colours before the first row receives its characters; the rows below
  // keep the default character of a PictureCell.
  picture.cells.assign(static_cast<std::size_t>(picture.rows * picture.columns), cell);
  for (int column = 1; column <= picture.columns; ++column) {
    // One byte is one cell, in code page 437. The cast keeps codes above 0x7F intact where char is
    // signed: "\xDB" must arrive as 219, not as a negative number.
    picture.at(1, column).character = static_cast<std::uint8_t>(firstRow[column - 1]);
  }
  return picture;
}

TEST(ScreenshotSvg, AttributesTakeTheCgaColours) {
  struct Case {
    Attribute attribute;
    const char* foreground;
    const char* background;
    bool blink;
  };
  // The low four bits choose the foreground, bits 4 to 6 the background and bit 7 the blinking.
  // 0xFE is therefore foreground 14, background 7 and blink; read as a four-bit background it
  // would be 15, bright white.
  const Case cases[] = {
      {0x1E, "#FFFF55", "#0000AA", false},  // yellow on blue
      {0x71, "#0000AA", "#AAAAAA", false},  // blue on light grey
      {0x04, "#AA0000", "#000000", false},  // CGA 4 is red, not the ANSI blue
      {0x06, "#AA5500", "#000000", false},  // brown
      {0x8C, "#FF5555", "#000000", true},   // blinking light red
      {0xFE, "#FFFF55", "#AAAAAA", true},   // blink takes bit 7, not a bright background
  };
  for (const Case& c : cases) {
    // Row and column differ, so an exchange of the two would not go unnoticed.
    VideoMemory video;
    video.at(3, 7) = Cell{'A', c.attribute};
    const Picture picture = ScreenPicture(video, "t");
    EXPECT_EQ(picture.at(3, 7).foreground, c.foreground) << int(c.attribute);
    EXPECT_EQ(picture.at(3, 7).background, c.background) << int(c.attribute);
    EXPECT_EQ(picture.at(3, 7).blink, c.blink) << int(c.attribute);
  }
}

TEST(ScreenshotSvg, WordsAreTextOnTheCellGridInCodePage437Glyphs) {
  // The nine columns hold AB in 1 and 2, a blank, three characters in 4 to 6, two blanks and C in
  // 9, so the words start at x = 0, 30 and 80. The length is 10 for each cell, not for each byte
  // of markup: the escaped word is much longer in the file but still 30 wide.
  const std::string svg = RenderSvg(Grid(std::string("AB <&\x03") + "  C"));
  // "AB" is one word of two cells; "<&" + the heart glyph another, escaped; "C" a third.
  EXPECT_NE(svg.find("<text x=\"0\" y=\"15\" textLength=\"20\" fill=\"#FFFFFF\">AB</text>"),
            std::string::npos)
      << svg;
  EXPECT_NE(svg.find("<text x=\"30\" y=\"15\" textLength=\"30\" fill=\"#FFFFFF\">&lt;&amp;" +
                     Cp437ToUtf8("\x03") + "</text>"),
            std::string::npos)
      << svg;
  EXPECT_NE(svg.find("<text x=\"80\" y=\"15\" textLength=\"10\""), std::string::npos) << svg;
  // The grid's second row is untouched, so a count of three also shows that its cells add no text.
  EXPECT_EQ(Count(svg, "<text"), 3);  // blanks, 0x00 and 0xFF draw nothing
}

TEST(ScreenshotSvg, BlinkAndColourChangesSplitWords) {
  // B differs in colour and D in blinking, which gives four words. A and C look alike, but B
  // stands between them, so they must not be joined.
  Picture picture = Grid("ABCD");
  picture.at(1, 2).foreground = "#FF5555";
  picture.at(1, 4).blink = true;
  const std::string svg = RenderSvg(picture);
  EXPECT_EQ(Count(svg, "<text"), 4) << svg;
  EXPECT_NE(svg.find("fill=\"#FF5555\">B</text>"), std::string::npos);
  EXPECT_NE(svg.find("fill=\"#FFFFFF\" class=\"k\">D</text>"), std::string::npos) << svg;
  EXPECT_NE(svg.find("@keyframes k"), std::string::npos);
}

TEST(ScreenshotSvg, BackgroundsAreOneRectanglePerRunOfARow) {
  // Cells 3 and 4 are blue, which cuts the row into three runs of two cells, each 20 wide and
  // starting at x = 0, 20 and 40.
  Picture picture = Grid("      ", 1);
  picture.at(1, 3).background = "#0000AA";
  picture.at(1, 4).background = "#0000AA";
  const std::string svg = RenderSvg(picture);
  EXPECT_NE(svg.find("<rect x=\"0\" y=\"0\" width=\"20\" height=\"20\" fill=\"#000000\"/>"),
            std::string::npos)
      << svg;
  EXPECT_NE(svg.find("<rect x=\"20\" y=\"0\" width=\"20\" height=\"20\" fill=\"#0000AA\"/>"),
            std::string::npos);
  EXPECT_NE(svg.find("<rect x=\"40\" y=\"0\" width=\"20\" height=\"20\" fill=\"#000000\"/>"),
            std::string::npos);
  // The exact count rules out both a rectangle for each cell and an extra one behind the whole
  // picture.
  EXPECT_EQ(Count(svg, "<rect"), 3);
}

TEST(ScreenshotSvg, BlocksAndShadesAreShapesNotText) {
  const std::string svg = RenderSvg(Grid("\xDB\xDB\xDF\xB0\xB0\xB1", 1));
  EXPECT_EQ(Count(svg, "<text"), 0) << svg;
  // Two full blocks as one rectangle, the upper half block, and the shades by pattern.
  EXPECT_NE(svg.find("<rect x=\"0\" y=\"0\" width=\"20\" height=\"20\" fill=\"#FFFFFF\"/>"),
            std::string::npos)
      << svg;
  EXPECT_NE(svg.find("<rect x=\"20\" y=\"0\" width=\"10\" height=\"10\" fill=\"#FFFFFF\"/>"),
            std::string::npos);
  // A pattern's id is made of the character code in decimal and the colour without its #, so 0xB0
  // is s176 and 0xB1 is s177. The two 0xB0 cells share one shape 20 wide, and each pattern that is
  // used must also be defined in the same SVG.
  EXPECT_NE(svg.find("width=\"20\" height=\"20\" fill=\"url(#s176-FFFFFF)\""), std::string::npos);
  EXPECT_NE(svg.find("<pattern id=\"s176-FFFFFF\""), std::string::npos);
  EXPECT_NE(svg.find("<pattern id=\"s177-FFFFFF\""), std::string::npos);
}

// How many strokes of a box character's path leave its cell through each edge, read back from
// the SVG: up, right, down, left.
std::array<int, 4> StrokesThroughEdges(std::uint8_t character) {
  // A grid of one cell puts the character at the origin, so the path's coordinates can be compared
  // with the cell's edges directly.
  const std::string svg = RenderSvg(Grid(std::string(1, static_cast<char>(character)), 1));
  const std::regex segment("M([0-9.]+) ([0-9.]+)([HV])([0-9.]+)");
  std::array<int, 4> edges{};
  std::smatch match;
  // The search goes on from the end of the previous match until no segment is left.
  for (auto it = svg.cbegin(); std::regex_search(it, svg.cend(), match, segment);
       it = match.suffix().first) {
    const double x = std::stod(match[1]);
    const double y = std::stod(match[2]);
    // A stroke is counted at the edge where it starts, and one that starts inside the cell adds
    // nothing. A line right across must thus be drawn as two strokes, one from each edge: a single
    // one from top to bottom would give 1 up and 0 down, where the table wants 1 and 1.
    if (match[3] == "V") edges[y == 0 ? 0 : 2] += (y == 0 || y == kCellHeight) ? 1 : 0;
    if (match[3] == "H") edges[x == kCellWidth ? 1 : 3] += (x == 0 || x == kCellWidth) ? 1 : 0;
  }
  return edges;
}

TEST(ScreenshotSvg, EveryBoxCharacterLeavesItsCellWhereItsGlyphDoes) {
  // By the Unicode glyph the code page shows: single (1) or double (2) lines up, right,
  // down and left.
  const std::map<char32_t, std::array<int, 4>> arms = {
      {U'│', {1, 0, 1, 0}}, {U'┤', {1, 0, 1, 1}}, {U'╡', {1, 0, 1, 2}}, {U'╢', {2, 0, 2, 1}},
      {U'╖', {0, 0, 2, 1}}, {U'╕', {0, 0, 1, 2}}, {U'╣', {2, 0, 2, 2}}, {U'║', {2, 0, 2, 0}},
      {U'╗', {0, 0, 2, 2}}, {U'╝', {2, 0, 0, 2}}, {U'╜', {2, 0, 0, 1}}, {U'╛', {1, 0, 0, 2}},
      {U'┐', {0, 0, 1, 1}}, {U'└', {1, 1, 0, 0}}, {U'┴', {1, 1, 0, 1}}, {U'┬', {0, 1, 1, 1}},
      {U'├', {1, 1, 1, 0}}, {U'─', {0, 1, 0, 1}}, {U'┼', {1, 1, 1, 1}}, {U'╞', {1, 2, 1, 0}},
      {U'╟', {2, 1, 2, 0}}, {U'╚', {2, 2, 0, 0}}, {U'╔', {0, 2, 2, 0}}, {U'╩', {2, 2, 0, 2}},
      {U'╦', {0, 2, 2, 2}}, {U'╠', {2, 2, 2, 0}}, {U'═', {0, 2, 0, 2}}, {U'╬', {2, 2, 2, 2}},
      {U'╧', {1, 2, 0, 2}}, {U'╨', {2, 1, 0, 1}}, {U'╤', {0, 2, 1, 2}}, {U'╥', {0, 1, 2, 1}},
      {U'╙', {2, 1, 0, 0}}, {U'╘', {1, 2, 0, 0}}, {U'╒', {0, 2, 1, 0}}, {U'╓', {0, 1, 2, 0}},
      {U'╫', {2, 1, 2, 1}}, {U'╪', {1, 2, 1, 2}}, {U'┘', {1, 0, 0, 1}}, {U'┌', {0, 1, 1, 0}},
  };
  // Codes 179 to 218 are the 40 box characters, one for each table entry. The expected arms are
  // looked up by glyph and not by code, so the code page table and the drawing have to agree: code
  // 181 is ╡, with one line up, one down and two to the left.
  for (int character = 179; character <= 218; ++character) {
    const char32_t glyph = Cp437ToUnicode(static_cast<std::uint8_t>(character));
    // Stops the test here for a glyph missing from the table, because at() below would throw.
    ASSERT_TRUE(arms.count(glyph)) << character;
    EXPECT_EQ(StrokesThroughEdges(static_cast<std::uint8_t>(character)), arms.at(glyph))
        << "code " << character;
  }
}

TEST(ScreenshotSvg, TheCursorIsDrawnOnlyWhenShown) {
  Picture picture = Grid("AB");
  EXPECT_EQ(Count(RenderSvg(picture), "class=\"k\""), 0);
  picture.cursorShape = CursorShape::Underline;
  picture.cursorRow = 1;
  picture.cursorColumn = 2;
  // Column 2 starts at x = 10, and the underline is a bar 2 high whose top is 16 down in the 20
  // high cell.
  EXPECT_NE(RenderSvg(picture).find(
                "<rect x=\"10\" y=\"16\" width=\"10\" height=\"2\" fill=\"#FFFFFF\" class=\"k\"/>"),
            std::string::npos);
  // The shape is still Underline, so only the position, outside the grid's two rows, can keep the
  // cursor away.
  picture.cursorRow = 9;  // off the picture: nothing
  EXPECT_EQ(Count(RenderSvg(picture), "class=\"k\""), 0);
}

TEST(ScreenshotSvg, PaperShowsTheFirstPageInBlackOnWhite) {
  const std::string stream = "AB\r\n\r\n  C\r\n\r\n\r\n\f\r\nSECOND PAGE\r\n\f\r\n";
  const Picture paper = PaperPicture(stream, "card");
  EXPECT_EQ(paper.columns, 82);
  EXPECT_EQ(paper.rows, 3 + 2);  // three lines, the empty ones at the end left out, and margins
  EXPECT_EQ(paper.at(2, 2).character, 'A');
  EXPECT_EQ(paper.at(2, 3).character, 'B');
  EXPECT_EQ(paper.at(4, 4).character, 'C');
  EXPECT_EQ(paper.at(1, 1).character, ' ');
  for (const PictureCell& cell : paper.cells) {
    EXPECT_EQ(cell.foreground, "#000000");
    EXPECT_EQ(cell.background, "#FFFFFF");
  }
  // The form feed ends the page; what follows it must not reach the picture.
  EXPECT_EQ(RenderSvg(paper).find("SECOND"), std::string::npos);
}

TEST(ScreenshotSvg, PaperKeepsEightyColumns) {
  // The first 80 characters fill columns 2 to 81. Column 82 is the right margin and has to stay
  // blank although the line is five characters too long.
  const Picture paper = PaperPicture(std::string(85, 'x') + "\r\n", "wide");
  EXPECT_EQ(paper.at(2, 81).character, 'x');
  EXPECT_EQ(paper.at(2, 82).character, ' ');
}

TEST(ScreenshotScenes, TheMainMenuPictureShowsTheMenu) {
  const VideoMemory screen = MainMenuScreen();
  EXPECT_NE(screen.rowText(13).find("(1) - CREATE A NEW BANK LISTING"), std::string::npos);
  EXPECT_NE(screen.rowText(17).find("(5) - EXIT"), std::string::npos);
}

TEST(ScreenshotScenes, TheChannelEntryPictureShowsTheTypedHeaderAndChannel) {
  const VideoMemory screen = ChannelEntryScreen();
  std::string all;
  // The rows are joined so that the test does not depend on where the form puts its fields; the
  // line break keeps a match from running over from one row into the next.
  for (int row = 1; row <= kScreenRows; ++row) all += screen.rowText(row) + "\n";
  EXPECT_NE(all.find("RIVERTON POLICE & FIRE"), std::string::npos) << all;
  EXPECT_NE(all.find("154.415"), std::string::npos) << all;
  EXPECT_NE(all.find("RIVERTON"), std::string::npos) << all;
  EXPECT_NE(screen.cursorShape, CursorShape::Hidden);  // still typing in a field
}

TEST(ScreenshotScenes, ThePocketCardIsOneRuledCardOfTenLines) {
  const Picture card = PaperPicture(SampleCardStream(), "card");
  EXPECT_EQ(card.rows, 10 + 6 + 2);  // ten channel lines, six ruled lines, the margins
  std::string head;
  // Row 1 is the margin, so row 3 is the second line of the card, the one with its heading.
  for (int column = 1; column <= card.columns; ++column) head += char(card.at(3, column).character);
  EXPECT_NE(head.find("BANK # 3"), std::string::npos) << head;
  EXPECT_NE(head.find("RIVERTON POLICE & FIRE"), std::string::npos) << head;
}

TEST(ScreenshotScenes, EveryPictureRendersAndHasAName) {
  for (const Scene& scene : Scenes()) {
    const std::string svg = scene.render(scene.title);
    // rfind from position 0 can match only at the very start, which makes this a prefix test.
    EXPECT_EQ(svg.rfind("<svg ", 0), 0u) << scene.name;
    EXPECT_NE(svg.find("<title>" + scene.title + "</title>"), std::string::npos) << scene.name;
    // Rendering again repeats the scene's whole work, including the program run behind a screen,
    // so anything that varies between runs would show up here.
    EXPECT_EQ(svg, scene.render(scene.title)) << scene.name << " is not the same twice";
  }
}

}  // namespace
}  // namespace kelvaro::screenshot
