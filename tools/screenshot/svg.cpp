#include "screenshot/svg.h"

#include <cstdio>
#include <map>
#include <set>
#include <tuple>

#include "platform/cp437.h"

namespace kelvaro::screenshot {

const std::array<std::string_view, 16> kCgaColours = {
    "#000000", "#0000AA", "#00AA00", "#00AAAA", "#AA0000", "#AA00AA", "#AA5500", "#AAAAAA",
    "#555555", "#5555FF", "#55FF55", "#55FFFF", "#FF5555", "#FF55FF", "#FFFF55", "#FFFFFF",
};

namespace {

constexpr std::uint8_t kLightShade = 176;
constexpr std::uint8_t kMediumShade = 177;
constexpr std::uint8_t kDarkShade = 178;
constexpr std::uint8_t kFullBlock = 219;
constexpr std::uint8_t kLowerHalf = 220;
constexpr std::uint8_t kLeftHalf = 221;
constexpr std::uint8_t kRightHalf = 222;
constexpr std::uint8_t kUpperHalf = 223;
constexpr std::uint8_t kFirstBox = 179;
constexpr std::uint8_t kLastBox = 218;

// Half the gap between the two strokes of a double line, and the stroke width.
constexpr double kDoubleX = 2.0;  // vertical double lines
constexpr double kDoubleY = 2.5;  // horizontal double lines
constexpr double kStroke = 1.5;
// Where the text sits in its cell; at 16.6 units most monospace fonts advance 10 a glyph.
constexpr double kBaseline = 15;

constexpr std::string_view kFontFamily =
    "'DejaVu Sans Mono','Liberation Mono','Cascadia Mono',Consolas,Menlo,monospace";

// The arms of each box-drawing character from 179 to 218: up, right, down, left, each 0 for
// none, 1 for a single line and 2 for a double line.
constexpr std::array<std::array<int, 4>, kLastBox - kFirstBox + 1> kBoxArms = {{
    {1, 0, 1, 0},  // 179 │
    {1, 0, 1, 1},  // 180 ┤
    {1, 0, 1, 2},  // 181 ╡
    {2, 0, 2, 1},  // 182 ╢
    {0, 0, 2, 1},  // 183 ╖
    {0, 0, 1, 2},  // 184 ╕
    {2, 0, 2, 2},  // 185 ╣
    {2, 0, 2, 0},  // 186 ║
    {0, 0, 2, 2},  // 187 ╗
    {2, 0, 0, 2},  // 188 ╝
    {2, 0, 0, 1},  // 189 ╜
    {1, 0, 0, 2},  // 190 ╛
    {0, 0, 1, 1},  // 191 ┐
    {1, 1, 0, 0},  // 192 └
    {1, 1, 0, 1},  // 193 ┴
    {0, 1, 1, 1},  // 194 ┬
    {1, 1, 1, 0},  // 195 ├
    {0, 1, 0, 1},  // 196 ─
    {1, 1, 1, 1},  // 197 ┼
    {1, 2, 1, 0},  // 198 ╞
    {2, 1, 2, 0},  // 199 ╟
    {2, 2, 0, 0},  // 200 ╚
    {0, 2, 2, 0},  // 201 ╔
    {2, 2, 0, 2},  // 202 ╩
    {0, 2, 2, 2},  // 203 ╦
    {2, 2, 2, 0},  // 204 ╠
    {0, 2, 0, 2},  // 205 ═
    {2, 2, 2, 2},  // 206 ╬
    {1, 2, 0, 2},  // 207 ╧
    {2, 1, 0, 1},  // 208 ╨
    {0, 2, 1, 2},  // 209 ╤
    {0, 1, 2, 1},  // 210 ╥
    {2, 1, 0, 0},  // 211 ╙
    {1, 2, 0, 0},  // 212 ╘
    {0, 2, 1, 0},  // 213 ╒
    {0, 1, 2, 0},  // 214 ╓
    {2, 1, 2, 1},  // 215 ╫
    {1, 2, 1, 2},  // 216 ╪
    {1, 0, 0, 1},  // 217 ┘
    {0, 1, 1, 0},  // 218 ┌
}};

bool IsBox(std::uint8_t c) {
  return c >= kFirstBox && c <= kLastBox;
}
bool IsShade(std::uint8_t c) {
  return c >= kLightShade && c <= kDarkShade;
}
bool IsBlock(std::uint8_t c) {
  return c >= kFullBlock && c <= kUpperHalf;
}
bool IsShape(std::uint8_t c) {
  return IsBox(c) || IsShade(c) || IsBlock(c);
}
bool IsBlank(std::uint8_t c) {
  const char32_t glyph = Cp437ToUnicode(c);
  return glyph == U' ' || glyph == U'\u00A0';
}

// A number as SVG writes it: at most two decimals, no trailing zeros.
std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", value);
  std::string result = text;
  while (result.back() == '0') result.pop_back();
  if (result.back() == '.') result.pop_back();
  if (result == "-0") result = "0";
  return result;
}

std::string Escaped(std::string_view text) {
  std::string result;
  for (char c : text) {
    switch (c) {
      case '&':
        result += "&amp;";
        break;
      case '<':
        result += "&lt;";
        break;
      case '>':
        result += "&gt;";
        break;
      case '"':
        result += "&quot;";
        break;
      default:
        result += c;
    }
  }
  return result;
}

std::string ClassOf(bool blink) {
  return blink ? " class=\"k\"" : "";
}

// Foreground colour and blink: what shapes and text of one look share.
using Ink = std::pair<std::string, bool>;

// The line segments of one box-drawing cell, as path commands.
std::string BoxPath(std::uint8_t character, double left, double top) {
  const auto& arms = kBoxArms[character - kFirstBox];
  const double cx = left + kCellWidth / 2.0;
  const double cy = top + kCellHeight / 2.0;
  std::string path;
  for (int arm = 0; arm < 4; ++arm) {
    const int weight = arms[arm];
    if (weight == 0) continue;
    const bool vertical = arm == 0 || arm == 2;
    const int opposite = arms[(arm + 2) % 4];
    // The two perpendicular arms: for a vertical arm left (3) and right (1), for a
    // horizontal arm up (0) and down (2); "minus" is the side with the smaller coordinate.
    const int minusSide = vertical ? arms[3] : arms[0];
    const int plusSide = vertical ? arms[1] : arms[2];
    // Offsets across the arm (from the centre line) and how far each stroke reaches toward
    // the centre: e > 0 stops short of the centre, e < 0 goes past it.
    const double across = vertical ? kDoubleX : kDoubleY;  // this arm's own double strokes
    const double reach = vertical ? kDoubleY : kDoubleX;   // the perpendicular double strokes
    struct Stroke {
      double offset;
      double stop;
    };
    std::vector<Stroke> strokes;
    if (weight == 1) {
      double stop = 0;
      if (opposite == 0) {
        const int doubles = (minusSide == 2) + (plusSide == 2);
        if (doubles == 2) stop = reach;   // meet the near stroke of a continuous double line
        if (doubles == 1) stop = -reach;  // turn a corner onto the far stroke
      }
      strokes.push_back({0, stop});
    } else {
      for (int side : {-1, 1}) {
        const int sameSide = side < 0 ? minusSide : plusSide;
        const int otherSide = side < 0 ? plusSide : minusSide;
        double stop = 0;
        if (sameSide == 2) {
          stop = reach;  // an inner corner
        } else if (sameSide == 1) {
          stop = 0;  // meet the single line
        } else if (opposite == 0 && otherSide == 2) {
          stop = -reach;  // an outer corner
        }
        strokes.push_back({side * across, stop});
      }
    }
    for (const Stroke& stroke : strokes) {
      // Reaching half a stroke further closes the joints.
      const double inner = stroke.stop - kStroke / 2;
      switch (arm) {
        case 0:
          path += "M" + Number(cx + stroke.offset) + " " + Number(top) + "V" + Number(cy - inner);
          break;
        case 2:
          path += "M" + Number(cx + stroke.offset) + " " + Number(top + kCellHeight) + "V" +
                  Number(cy + inner);
          break;
        case 1:
          path += "M" + Number(left + kCellWidth) + " " + Number(cy + stroke.offset) + "H" +
                  Number(cx + inner);
          break;
        case 3:
          path += "M" + Number(left) + " " + Number(cy + stroke.offset) + "H" + Number(cx - inner);
          break;
      }
    }
  }
  return path;
}

std::string ShadePatternId(std::uint8_t shade, const std::string& colour) {
  return "s" + std::to_string(shade) + "-" + colour.substr(1);
}

// The dot patterns of the three shades, on a grid of SVG units.
std::string ShadePattern(std::uint8_t shade, const std::string& colour) {
  std::string dots;
  int width = 4;
  int height = 2;
  auto dot = [&](int x, int y, int w) {
    dots += "<rect x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\" width=\"" +
            std::to_string(w) + "\" height=\"1\"/>";
  };
  if (shade == kLightShade) {  // a quarter of the dots, offset row by row
    dot(2, 0, 1);
    dot(0, 1, 1);
  } else if (shade == kMediumShade) {  // a checkerboard
    width = 2;
    dot(0, 0, 1);
    dot(1, 1, 1);
  } else {  // three quarters: the light shade's holes
    dot(0, 0, 2);
    dot(3, 0, 1);
    dot(1, 1, 3);
  }
  return "<pattern id=\"" + ShadePatternId(shade, colour) +
         "\" patternUnits=\"userSpaceOnUse\" width=\"" + std::to_string(width) + "\" height=\"" +
         std::to_string(height) + "\" fill=\"" + colour + "\">" + dots + "</pattern>";
}

// The rectangle a block character covers within its cell: left, top, width, height.
std::array<double, 4> BlockArea(std::uint8_t block) {
  switch (block) {
    case kLowerHalf:
      return {0, kCellHeight / 2.0, kCellWidth, kCellHeight / 2.0};
    case kLeftHalf:
      return {0, 0, kCellWidth / 2.0, kCellHeight};
    case kRightHalf:
      return {kCellWidth / 2.0, 0, kCellWidth / 2.0, kCellHeight};
    case kUpperHalf:
      return {0, 0, kCellWidth, kCellHeight / 2.0};
    default:
      return {0, 0, kCellWidth, kCellHeight};
  }
}

std::string Rect(double x, double y, double width, double height, const std::string& fill,
                 bool blink) {
  return "<rect x=\"" + Number(x) + "\" y=\"" + Number(y) + "\" width=\"" + Number(width) +
         "\" height=\"" + Number(height) + "\" fill=\"" + fill + "\"" + ClassOf(blink) + "/>\n";
}

}  // namespace

Picture ScreenPicture(const VideoMemory& video, const std::string& title) {
  Picture picture;
  picture.rows = kScreenRows;
  picture.columns = kScreenColumns;
  picture.title = title;
  picture.cells.reserve(video.cells.size());
  for (const Cell& cell : video.cells) {
    PictureCell shown;
    shown.character = cell.character;
    shown.foreground = kCgaColours[cell.attribute & 0x0F];
    shown.background = kCgaColours[(cell.attribute >> 4) & 0x07];
    shown.blink = (cell.attribute & 0x80) != 0;
    picture.cells.push_back(shown);
  }
  picture.cursorShape = video.cursorShape;
  picture.cursorRow = video.cursorRow;
  picture.cursorColumn = video.cursorColumn;
  return picture;
}

Picture PaperPicture(const std::string& stream, const std::string& title) {
  std::vector<std::string> lines(1);
  std::size_t column = 0;
  for (char c : stream) {
    if (c == '\f') break;
    if (c == '\r') {
      column = 0;
    } else if (c == '\n') {
      lines.emplace_back();
      column = 0;
    } else {
      std::string& line = lines.back();
      if (column < static_cast<std::size_t>(kScreenColumns)) {
        if (line.size() <= column) line.resize(column + 1, ' ');
        line[column] = c;
      }
      ++column;
    }
  }
  auto blank = [](const std::string& line) {
    for (char c : line) {
      if (!IsBlank(static_cast<std::uint8_t>(c))) return false;
    }
    return true;
  };
  while (!lines.empty() && blank(lines.back())) lines.pop_back();

  Picture picture;
  picture.rows = static_cast<int>(lines.size()) + 2;
  picture.columns = kScreenColumns + 2;
  picture.title = title;
  picture.outline = "#999999";
  PictureCell paper;
  paper.foreground = "#000000";
  paper.background = "#FFFFFF";
  picture.cells.assign(static_cast<std::size_t>(picture.rows * picture.columns), paper);
  for (std::size_t row = 0; row < lines.size(); ++row) {
    for (std::size_t column = 0; column < lines[row].size(); ++column) {
      picture.at(static_cast<int>(row) + 2, static_cast<int>(column) + 2).character =
          static_cast<std::uint8_t>(lines[row][column]);
    }
  }
  return picture;
}

std::string RenderSvg(const Picture& picture) {
  const int width = picture.columns * kCellWidth;
  const int height = picture.rows * kCellHeight;
  std::string svg;
  svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(width) +
         "\" height=\"" + std::to_string(height) + "\" viewBox=\"0 0 " + std::to_string(width) +
         " " + std::to_string(height) + "\" role=\"img\" aria-label=\"" + Escaped(picture.title) +
         "\">\n";
  svg += "<title>" + Escaped(picture.title) + "</title>\n";
  svg += "<style>text{font-family:" + std::string(kFontFamily) +
         ";font-size:16.6px}.k{animation:k 1.07s step-end infinite}"
         "@keyframes k{50%{opacity:0}}</style>\n";

  // The shade patterns this picture needs.
  std::set<std::pair<std::uint8_t, std::string>> shades;
  for (const PictureCell& cell : picture.cells) {
    if (IsShade(cell.character)) shades.insert({cell.character, cell.foreground});
  }
  if (!shades.empty()) {
    svg += "<defs>\n";
    for (const auto& [shade, colour] : shades) svg += ShadePattern(shade, colour) + "\n";
    svg += "</defs>\n";
  }

  // Backgrounds: one rectangle per run of a colour along a row.
  for (int row = 1; row <= picture.rows; ++row) {
    int start = 1;
    for (int column = 2; column <= picture.columns + 1; ++column) {
      if (column <= picture.columns &&
          picture.at(row, column).background == picture.at(row, start).background) {
        continue;
      }
      svg += Rect((start - 1) * kCellWidth, (row - 1) * kCellHeight, (column - start) * kCellWidth,
                  kCellHeight, picture.at(row, start).background, false);
      start = column;
    }
  }

  // Blocks and shades: one rectangle per run of the same character and ink.
  for (int row = 1; row <= picture.rows; ++row) {
    for (int column = 1; column <= picture.columns;) {
      const PictureCell& cell = picture.at(row, column);
      if (!IsShade(cell.character) && !IsBlock(cell.character)) {
        ++column;
        continue;
      }
      const bool joins = cell.character != kLeftHalf && cell.character != kRightHalf;
      int end = column + 1;
      while (joins && end <= picture.columns && picture.at(row, end).character == cell.character &&
             picture.at(row, end).foreground == cell.foreground &&
             picture.at(row, end).blink == cell.blink) {
        ++end;
      }
      const double left = (column - 1) * kCellWidth;
      const double top = (row - 1) * kCellHeight;
      if (IsShade(cell.character)) {
        svg += Rect(left, top, (end - column) * kCellWidth, kCellHeight,
                    "url(#" + ShadePatternId(cell.character, cell.foreground) + ")", cell.blink);
      } else {
        const auto area = BlockArea(cell.character);
        svg += Rect(left + area[0], top + area[1], area[2] + (end - column - 1) * kCellWidth,
                    area[3], cell.foreground, cell.blink);
      }
      column = end;
    }
  }

  // Box-drawing characters: one path per ink.
  std::map<Ink, std::string> paths;
  for (int row = 1; row <= picture.rows; ++row) {
    for (int column = 1; column <= picture.columns; ++column) {
      const PictureCell& cell = picture.at(row, column);
      if (!IsBox(cell.character)) continue;
      paths[{cell.foreground, cell.blink}] +=
          BoxPath(cell.character, (column - 1) * kCellWidth, (row - 1) * kCellHeight);
    }
  }
  for (const auto& [ink, path] : paths) {
    svg += "<path d=\"" + path + "\" fill=\"none\" stroke=\"" + ink.first + "\" stroke-width=\"" +
           Number(kStroke) + "\"" + ClassOf(ink.second) + "/>\n";
  }

  // Every other glyph: one text element per word (a run of glyphs of one ink without a
  // blank), stretched to exactly its cells, so no font's width can move it off the grid.
  for (int row = 1; row <= picture.rows; ++row) {
    const std::string baseline = Number((row - 1) * kCellHeight + kBaseline);
    for (int column = 1; column <= picture.columns;) {
      const PictureCell& first = picture.at(row, column);
      if (IsShape(first.character) || IsBlank(first.character)) {
        ++column;
        continue;
      }
      std::string glyphs;
      int end = column;
      while (end <= picture.columns) {
        const PictureCell& cell = picture.at(row, end);
        if (IsShape(cell.character) || IsBlank(cell.character) ||
            cell.foreground != first.foreground || cell.blink != first.blink) {
          break;
        }
        glyphs += Cp437ToUtf8(std::string(1, static_cast<char>(cell.character)));
        ++end;
      }
      svg += "<text x=\"" + Number((column - 1) * kCellWidth) + "\" y=\"" + baseline +
             "\" textLength=\"" + Number((end - column) * kCellWidth) + "\" fill=\"" +
             first.foreground + "\"" + ClassOf(first.blink) + ">" + Escaped(glyphs) + "</text>\n";
      column = end;
    }
  }

  if (picture.cursorShape != CursorShape::Hidden && picture.cursorRow >= 1 &&
      picture.cursorRow <= picture.rows && picture.cursorColumn >= 1 &&
      picture.cursorColumn <= picture.columns) {
    const PictureCell& cell = picture.at(picture.cursorRow, picture.cursorColumn);
    const double left = (picture.cursorColumn - 1) * kCellWidth;
    const double top = (picture.cursorRow - 1) * kCellHeight;
    if (picture.cursorShape == CursorShape::Underline) {
      svg += Rect(left, top + kCellHeight - 4, kCellWidth, 2, cell.foreground, true);
    } else {
      svg += Rect(left, top, kCellWidth, kCellHeight, cell.foreground, true);
    }
  }

  if (!picture.outline.empty()) {
    svg += "<rect x=\"0.5\" y=\"0.5\" width=\"" + std::to_string(width - 1) + "\" height=\"" +
           std::to_string(height - 1) + "\" fill=\"none\" stroke=\"" + picture.outline + "\"/>\n";
  }
  svg += "</svg>\n";
  return svg;
}

}  // namespace kelvaro::screenshot
