// Pictures of KELVARO for its documentation: a grid of character cells (the 80x25 screen, or
// a printed page) drawn as SVG, each cell with its code page 437 glyph and its colours.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/interface.h"

namespace kelvaro::screenshot {

// The sixteen colours of a CGA-compatible colour text screen, by colour number.
extern const std::array<std::string_view, 16> kCgaColours;

struct PictureCell {
  std::uint8_t character = ' ';
  std::string foreground = "#AAAAAA";  // "#RRGGBB"
  std::string background = "#000000";
  bool blink = false;

  bool operator==(const PictureCell&) const = default;
};

struct Picture {
  int rows = 0;
  int columns = 0;
  std::vector<PictureCell> cells;  // row by row
  std::string title;               // the picture's accessible name
  // The text cursor (1-based), drawn as a blinking bar or block when it is shown.
  CursorShape cursorShape = CursorShape::Hidden;
  int cursorRow = 1;
  int cursorColumn = 1;
  std::string outline;  // a colour for a thin line around the whole picture, or empty

  PictureCell& at(int row, int column) { return cells[(row - 1) * columns + (column - 1)]; }
  const PictureCell& at(int row, int column) const {
    return cells[(row - 1) * columns + (column - 1)];
  }
};

// The screen as the terminal shows it: attributes through the CGA colours (low nibble the
// foreground, bits 4-6 the background, bit 7 blink), and the cursor.
Picture ScreenPicture(const VideoMemory& video, const std::string& title);

// The first page of a printer stream (code page 437, CR LF line ends, form feeds) as black
// text on white paper, with a blank margin of one cell all round. Empty lines at the end of
// the page are left out.
Picture PaperPicture(const std::string& stream, const std::string& title);

// The SVG document. Block and shade characters and the box-drawing characters are drawn as
// shapes, so frames join up whatever font the viewer has; every other glyph is text placed
// in its own cell. The same picture always gives the same bytes.
std::string RenderSvg(const Picture& picture);

// Cell size in SVG units.
constexpr int kCellWidth = 10;
constexpr int kCellHeight = 20;

}  // namespace kelvaro::screenshot
