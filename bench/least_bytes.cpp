/*
 * Prices a screen update in bytes without sending one. Picture copies the cells, pen and cursor of
 * a terminal session, and LeastBytes walks two such copies, adding the cost of each changed cell.
 * It carries the cursor position and the pen from one cell to the next, so every choice starts
 * from the state the last one left. Moves prices the cursor movements and SgrBytes the changes of
 * style.
 */
#include "least_bytes.h"

#include <algorithm>
#include <cstddef>
#include <string>

namespace kelvaro::bench {
namespace {

using e2e::ScreenCell;

constexpr int kTabWidth = 8;
// A cost so high that std::min passes over it, for a movement the output modes rule out.
constexpr int kUnreachable = 1 << 20;

// For values from 0 up: 0 and 9 give 1, 10 gives 2, 105 gives 3.
int Digits(int value) {
  int digits = 1;
  while (value >= 10) {
    value /= 10;
    ++digits;
  }
  return digits;
}

// CSI, a number left out where it is 1, and the final byte.
int CsiWithCount(int count) {
  // ESC, [ and the final byte make 3, so a count of 1 costs 3 bytes and a count of 12 costs 5.
  return 3 + (count == 1 ? 0 : Digits(count));
}

// An empty cell counts as a space, so it compares equal to a written blank and costs one byte.
std::string Glyph(const ScreenCell& cell) {
  return cell.text.empty() ? " " : cell.text;
}

bool SameCell(const ScreenCell& a, const ScreenCell& b) {
  return Glyph(a) == Glyph(b) && a.foreground == b.foreground && a.background == b.background &&
         a.bold == b.bold && a.blink == b.blink && a.reverse == b.reverse;
}

e2e::PenState PenOf(const ScreenCell& cell) {
  return e2e::PenState{cell.foreground, cell.background, cell.bold, cell.blink, cell.reverse};
}

// Characters in one colour parameter, a negative colour being the default. Colour 120 takes 5 + 3
// = 8, as in 38;5;120.
int ColourParameter(int colour, bool foreground) {
  if (colour < 0) return 2;                    // 39, 49
  if (colour < 8) return 2;                    // 3N, 4N
  if (colour < 16) return foreground ? 2 : 3;  // 9N, 10N
  return 5 + Digits(colour);                   // 38;5;N
}

// The shortest SGR sequence from one pen to another: the parameters that change, or a reset
// (an empty first parameter) followed by everything that is not the default.
int SgrBytes(const e2e::PenState& from, const e2e::PenState& to) {
  int changed = 0;
  int length = 0;
  auto change = [&](bool differs, int parameterLength) {
    if (!differs) return;
    ++changed;
    length += parameterLength;
  };
  change(from.foreground != to.foreground, ColourParameter(to.foreground, true));
  change(from.background != to.background, ColourParameter(to.background, false));
  // Switching an attribute on takes one digit (1, 5, 7), switching it off two (22, 25, 27).
  change(from.bold != to.bold, to.bold ? 1 : 2);
  change(from.blink != to.blink, to.blink ? 1 : 2);
  change(from.reverse != to.reverse, to.reverse ? 1 : 2);
  if (changed == 0) return 0;
  // ESC, [ and m, the parameters, and a semicolon between each two of them.
  const int direct = 3 + length + (changed - 1);

  int set = 0;
  int setLength = 0;
  auto keep = [&](bool notDefault, int parameterLength) {
    if (!notDefault) return;
    ++set;
    setLength += parameterLength;
  };
  keep(to.foreground >= 0, ColourParameter(to.foreground, true));
  keep(to.background >= 0, ColourParameter(to.background, false));
  keep(to.bold, 1);
  keep(to.blink, 1);
  keep(to.reverse, 1);
  // The first parameter is empty, so each one kept brings its own semicolon. From bold in default
  // colours to plain red, the direct way 31;22 costs 3 + 4 + 1 = 8 bytes and the reset ;31 costs 3
  // + 2 + 1 = 6, so the reset wins.
  const int reset = set == 0 ? 3 : 3 + setLength + set;
  return std::min(direct, reset);
}

struct Position {
  int row = 1;
  int column = 1;
  bool pendingWrap = false;  // a glyph was written in the last column
};

// Byte costs of cursor movements on a screen whose rows and columns count from 1.
class Moves {
 public:
  Moves(int rows, int columns, bool lineFeedKeepsColumn)
      : rows_(rows), columns_(columns), lineFeedKeepsColumn_(lineFeedKeepsColumn) {}

  int absolute(int row, int column) const {
    // CUP with coordinates of 1 left out: row 1, column 1 costs 3, row 5, column 1 costs 4, and
    // row 5, column 12 costs 7.
    return 3 + (row == 1 ? 0 : Digits(row)) + (column == 1 ? 0 : 1 + Digits(column));
  }

  // Along a row with relative movements alone: forward (CUF, tabs), back (BS, CUB).
  int relative(int from, int to) const {
    if (from == to) return 0;
    // One BS a column or a single CUB: 3 columns back cost 3 bytes, 10 columns back cost 5.
    if (to < from) return std::min(from - to, CsiWithCount(from - to));
    int best = CsiWithCount(to - from);
    int stop = from;
    // Tries one more tab each time round, then covers the rest with CUF or by stepping back. From
    // column 3 to 16, CUF alone costs 5, but two tabs reach 17 and one BS returns to 16, 3 bytes
    // in all.
    for (int tabs = 1; tabs <= columns_ / kTabWidth + 1; ++tabs) {
      stop = std::min(columns_, ((stop - 1) / kTabWidth + 1) * kTabWidth + 1);
      const int rest = stop <= to ? (stop == to ? 0 : CsiWithCount(to - stop))
                                  : std::min(stop - to, CsiWithCount(stop - to));
      best = std::min(best, tabs + rest);
      // Further tabs would only lead away from the target, or stay in the last column.
      if (stop >= to || stop == columns_) break;
    }
    return best;
  }

  int horizontal(int from, int to) const {
    if (from == to) return 0;
    const int columnAddress = 3 + (to == 1 ? 0 : Digits(to));  // CHA
    const int carriageReturn = 1 + relative(1, to);
    return std::min({columnAddress, relative(from, to), carriageReturn});
  }

  // To another row, the column kept.
  int vertical(int from, int to) const {
    if (from == to) return 0;
    const int rowAddress = 3 + (to == 1 ? 0 : Digits(to));  // VPA
    if (to > from) {
      // One byte a row, but only where the line feed leaves the column alone; the other case is
      // priced in between().
      const int lineFeeds = lineFeedKeepsColumn_ ? to - from : kUnreachable;
      return std::min({rowAddress, CsiWithCount(to - from), lineFeeds});
    }
    return std::min({rowAddress, CsiWithCount(from - to), 2 * (from - to)});  // CUU, RI
  }

  int between(const Position& from, int row, int column) const {
    // With the wrap pending, the next glyph lands in the first column of the next row by itself.
    if (from.pendingWrap && row == from.row + 1 && column == 1 && row <= rows_) return 0;
    if (!from.pendingWrap && from.row == row && from.column == column) return 0;
    int best = absolute(row, column);
    best = std::min(best, vertical(from.row, row) + horizontal(from.column, column));
    // A line feed that also returns the carriage lands in the first column.
    if (!lineFeedKeepsColumn_ && row > from.row) {
      best = std::min(best, row - from.row + relative(1, column));
    }
    return best;
  }

 private:
  int rows_;
  int columns_;
  bool lineFeedKeepsColumn_;
};

}  // namespace

// The cells go in row by row, the order in which LeastBytes indexes them.
TerminalPicture Picture(e2e::TerminalSession& session, int rows, int columns) {
  TerminalPicture picture;
  picture.cells.reserve(static_cast<std::size_t>(rows * columns));
  for (int row = 1; row <= rows; ++row) {
    for (int column = 1; column <= columns; ++column) {
      picture.cells.push_back(session.cellAt(row, column));
    }
  }
  picture.pen = session.pen();
  picture.cursor = session.cursor();
  return picture;
}

double LeastBytes(const TerminalPicture& before, const TerminalPicture& after, int rows,
                  int columns, bool lineFeedKeepsColumn) {
  const Moves moves(rows, columns, lineFeedKeepsColumn);
  auto at = [&](const TerminalPicture& picture, int row, int column) -> const ScreenCell& {
    // Row 2, column 3 of an 80-column screen is index 80 + 2 = 82.
    return picture.cells[static_cast<std::size_t>((row - 1) * columns + (column - 1))];
  };

  int bytes = 0;
  Position position{before.cursor.row, before.cursor.column, false};
  bool positionKnown = before.cursorKnown;
  e2e::PenState pen = before.pen;
  for (int row = 1; row <= rows; ++row) {
    for (int column = 1; column <= columns; ++column) {
      const ScreenCell& cell = at(after, row, column);
      if (SameCell(at(before, row, column), cell)) continue;
      const int glyph = static_cast<int>(Glyph(cell).size());
      const e2e::PenState style = PenOf(cell);
      int best =
          (positionKnown ? moves.between(position, row, column) : moves.absolute(row, column)) +
          SgrBytes(pen, style) + glyph;
      // Or the unchanged cells from the cursor on written again.
      if (positionKnown && !position.pendingWrap && position.row == row &&
          position.column < column) {
        // Writing the gap again moves the cursor along with it. Two unchanged one-byte cells in
        // the current style cost 2 bytes where CUF costs 4; cells in other styles add their SGR
        // sequences, which can make the movement cheaper.
        int rewrite = 0;
        e2e::PenState gapPen = pen;
        for (int gap = position.column; gap < column; ++gap) {
          const ScreenCell& unchanged = at(after, row, gap);
          rewrite += SgrBytes(gapPen, PenOf(unchanged)) + static_cast<int>(Glyph(unchanged).size());
          gapPen = PenOf(unchanged);
        }
        best = std::min(best, rewrite + SgrBytes(gapPen, style) + glyph);
      }
      bytes += best;
      pen = style;
      positionKnown = true;
      // A glyph in the last column leaves the cursor there until the next one wraps.
      position = column < columns ? Position{row, column + 1, false} : Position{row, columns, true};
    }
  }

  // The cursor where the screen wants it, shown or hidden, in its shape.
  if (after.cursor.visible) {
    if (!positionKnown) {
      bytes += moves.absolute(after.cursor.row, after.cursor.column);
    } else if (position.pendingWrap || position.row != after.cursor.row ||
               position.column != after.cursor.column) {
      // A cursor waiting to wrap still stands in the last column, so it needs no movement if that
      // is where it belongs.
      const bool there = position.pendingWrap && position.row == after.cursor.row &&
                         position.column == after.cursor.column;
      if (!there) bytes += moves.between(position, after.cursor.row, after.cursor.column);
    }
    if (after.cursor.shape != before.cursor.shape) bytes += 5;  // CSI N SP q
  }
  if (after.cursor.visible != before.cursor.visible) bytes += 6;  // CSI ? 25 h or l
  return bytes;
}

}  // namespace kelvaro::bench
