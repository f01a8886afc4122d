// The least bytes a correct update of an xterm-compatible terminal can send: the glyph of
// every changed cell, written top to bottom and left to right; between two changed cells
// the cheapest way on, a cursor movement (absolute, relative, CR, LF, BS, TAB) or the
// unchanged cells between them written again; each change of colour or video attribute as
// one SGR sequence with the fewest parameters; and at the end the cursor where it must be,
// shown or hidden and in its shape. Erasing and repeating sequences are not counted.
#pragma once

#include <vector>

#include "e2e/terminal_session.h"

namespace kelvaro::bench {

struct TerminalPicture {
  std::vector<e2e::ScreenCell> cells;  // row by row
  e2e::PenState pen;
  e2e::CursorState cursor;
  bool cursorKnown = true;  // false before the first update: its position is addressed
};

TerminalPicture Picture(e2e::TerminalSession& session, int rows, int columns);

// rows x columns cells; lineFeedKeepsColumn as the terminal's output modes make it.
double LeastBytes(const TerminalPicture& before, const TerminalPicture& after, int rows,
                  int columns, bool lineFeedKeepsColumn);

}  // namespace kelvaro::bench
