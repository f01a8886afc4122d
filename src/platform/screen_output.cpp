#include "platform/screen_output.h"

#include <algorithm>
#include <utility>

namespace kelvaro {
namespace {

// The state every video attribute is off in, with the terminal's own colours.
constexpr TerminalStyle kNormalStyle{-1, -1, false, false, false, false};

// The longest gap of unchanged cells worth rewriting instead of moving the cursor: a cursor
// address takes at most eight bytes, a relative movement as few as three.
constexpr int kLongestBridge = 8;

std::size_t Index(int row, int column) {
  return static_cast<std::size_t>((row - 1) * kScreenColumns + (column - 1));
}

const std::string& Colour(const std::array<std::string, 16>& table, int colour) {
  static const std::string kNone;
  return colour >= 0 && colour < static_cast<int>(table.size())
             ? table[static_cast<std::size_t>(colour)]
             : kNone;
}

// ANSI numbers the colours black, red, green, yellow, blue, magenta, cyan, white.
constexpr std::array kCgaToAnsi = {0, 4, 2, 6, 1, 5, 3, 7};

// The relative luminance of the CGA colours (their sRGB values, 00, 55, AA and FF in each
// channel, made linear and weighted 0.2126 red, 0.7152 green, 0.0722 blue).
constexpr std::array kCgaLuminance = {
    0.0000,  // black
    0.0290,  // blue
    0.2875,  // green
    0.3165,  // cyan
    0.0855,  // red
    0.1145,  // magenta
    0.1504,  // brown
    0.4020,  // light grey
    0.0908,  // dark grey
    0.1565,  // light blue
    0.7411,  // light green
    0.8067,  // light cyan
    0.2841,  // light red
    0.3498,  // light magenta
    0.9344,  // yellow
    1.0000,  // white
};

}  // namespace

int AnsiColourOf(int cgaColour) {
  const int base = kCgaToAnsi[static_cast<std::size_t>(cgaColour & 7)];
  return (cgaColour & 8) != 0 ? base + 8 : base;
}

double RelativeLuminanceOf(int cgaColour) {
  return kCgaLuminance[static_cast<std::size_t>(cgaColour & 15)];
}

TerminalStyle StyleOf(Attribute attribute, int terminalColours) {
  constexpr int kBlack = 0;
  constexpr int kWhite = 7;
  constexpr int kBlue = 1;
  const int foreground = attribute & 0x0F;
  const int background = (attribute >> 4) & 0x07;
  TerminalStyle style;
  style.blink = (attribute & 0x80) != 0;
  if (terminalColours >= 16) {
    style.foreground = AnsiColourOf(foreground);
    style.background = AnsiColourOf(background);
  } else if (terminalColours >= 8) {
    style.foreground = AnsiColourOf(foreground & 7);
    style.background = AnsiColourOf(background);
    style.bold = foreground >= 8;
  } else {
    // Without colours, by lightness: light on dark shows as the terminal's own text, dark on
    // light reversed, and blue on black underlined, as the PC's monochrome adapter showed it.
    style.foreground = kWhite;
    style.background = kBlack;
    style.bold = foreground >= 8;
    style.reverse = RelativeLuminanceOf(background) > RelativeLuminanceOf(foreground);
    style.underline = (foreground & 7) == kBlue && background == kBlack;
  }
  return style;
}

ScreenOutput::ScreenOutput(TerminalSequences sequences) : sequences_(std::move(sequences)) {}

void ScreenOutput::use(TerminalSequences&& sequences) {
  sequences_ = std::move(sequences);
  forget();
}

void ScreenOutput::forget() {
  known_ = false;
  parked_ = false;
  styleKnown_ = false;
  cursorRow_ = 0;
  cursorColumn_ = 0;
  visibility_ = Visibility::Unknown;
  shape_ = CursorShape::Hidden;
}

std::string ScreenOutput::hideCursor() {
  if (visibility_ == Visibility::Hidden) return {};
  visibility_ = Visibility::Hidden;
  return sequences_.hideCursor;
}

void ScreenOutput::moveTo(std::string& out, int row, int column) {
  if (row == cursorRow_ && column == cursorColumn_) return;
  out += movement(row, column);
  cursorRow_ = row;
  cursorColumn_ = column;
}

std::string ScreenOutput::movement(int row, int column) const {
  std::string best = sequences_.moveTo ? sequences_.moveTo(row, column) : std::string();
  if (cursorRow_ == 0 || cursorColumn_ == 0) return best;
  auto consider = [&best](std::string candidate) {
    if (!candidate.empty() && candidate.size() < best.size()) best = std::move(candidate);
  };
  auto along = [this](int from, int to) -> std::string {  // within the row
    if (from == to) return "";
    const std::string& relative = to > from ? sequences_.right[static_cast<std::size_t>(to - from)]
                                            : sequences_.left[static_cast<std::size_t>(from - to)];
    const std::string& absolute = sequences_.toColumn[static_cast<std::size_t>(to)];
    if (relative.empty()) return absolute;
    return absolute.empty() || relative.size() <= absolute.size() ? relative : absolute;
  };
  auto across = [this](int from, int to) -> std::string {  // to another row, same column
    if (from == to) return "";
    const std::string& relative = to > from ? sequences_.down[static_cast<std::size_t>(to - from)]
                                            : sequences_.up[static_cast<std::size_t>(from - to)];
    const std::string& absolute = sequences_.toRow[static_cast<std::size_t>(to)];
    if (relative.empty()) return absolute;
    return absolute.empty() || relative.size() <= absolute.size() ? relative : absolute;
  };
  // Along the row, or forward by tab stops and the rest by a relative movement either way.
  auto horizontally = [&](int from, int to) -> std::string {
    std::string shortest = along(from, to);
    if (sequences_.tab.empty() || sequences_.tabWidth <= 0 || to <= from) return shortest;
    std::string tabs;
    for (int stop = from; stop < to && stop < kScreenColumns;) {
      stop = std::min(kScreenColumns,
                      ((stop - 1) / sequences_.tabWidth + 1) * sequences_.tabWidth + 1);
      tabs += sequences_.tab;
      const std::string rest = along(stop, to);
      if ((stop == to || !rest.empty()) &&
          (shortest.empty() || tabs.size() + rest.size() < shortest.size())) {
        shortest = tabs + rest;
      }
    }
    return shortest;
  };
  const std::string horizontal = horizontally(cursorColumn_, column);
  const std::string vertical = across(cursorRow_, row);
  const bool moves = column == cursorColumn_ || !horizontal.empty();
  if (moves && (row == cursorRow_ || !vertical.empty())) consider(vertical + horizontal);
  if (!sequences_.carriageReturn.empty() && (row == cursorRow_ || !vertical.empty())) {
    const std::string fromFirst = horizontally(1, column);
    if (column == 1 || !fromFirst.empty()) {
      consider(sequences_.carriageReturn + vertical + fromFirst);
    }
  }
  return best;
}

std::string ScreenOutput::styleChange(const TerminalStyle& from, bool fromKnown,
                                      const TerminalStyle& to) const {
  if (fromKnown && from == to) return {};
  std::string out;
  TerminalStyle now = from;
  // A video attribute is switched off only by switching all of them off.
  const bool reset = !fromKnown || (from.bold && !to.bold) || (from.blink && !to.blink) ||
                     (from.reverse && !to.reverse) || (from.underline && !to.underline);
  if (reset) {
    out += sequences_.normal;
    now = kNormalStyle;
  }
  if (to.bold && !now.bold) out += sequences_.bold;
  if (to.blink && !now.blink) out += sequences_.blink;
  if (to.reverse && !now.reverse) out += sequences_.reverse;
  if (to.underline && !now.underline) out += sequences_.underline;
  if (to.foreground != now.foreground) out += Colour(sequences_.foreground, to.foreground);
  if (to.background != now.background) out += Colour(sequences_.background, to.background);
  return out;
}

void ScreenOutput::setStyle(std::string& out, const TerminalStyle& style) {
  if (styleKnown_ && style_ == style) return;
  out += styleChange(style_, styleKnown_, style);
  style_ = style;
  styleKnown_ = true;
}

bool ScreenOutput::emphasised(const VideoMemory& video, int row, int column) const {
  if (!sequences_.boldHotKeys || column == 1 || column == kScreenColumns) return false;
  const Attribute attribute = video.at(row, column).attribute;
  const Attribute line = video.at(row, column - 1).attribute;
  if (line == attribute || video.at(row, column + 1).attribute != line) return false;
  const TerminalStyle& style = sequences_.styles[attribute];
  return (line & 0x70) == (attribute & 0x70) && sequences_.styles[line] == style && !style.bold;
}

TerminalStyle ScreenOutput::styleOf(const Cell& cell, bool emphasis) const {
  TerminalStyle style = sequences_.styles[cell.attribute];
  style.bold = style.bold || emphasis;
  return style;
}

void ScreenOutput::writeCell(std::string& out, int row, int column, const Cell& cell,
                             bool emphasis) {
  setStyle(out, styleOf(cell, emphasis));
  out += sequences_.glyphs[cell.character];
  shown_[Index(row, column)] = cell;
  shownEmphasised_[Index(row, column)] = emphasis;
  parked_ = false;
  // Past the last column terminals differ in where the cursor stands.
  if (column < kScreenColumns) {
    cursorColumn_ = column + 1;
  } else {
    cursorRow_ = 0;
  }
}

bool ScreenOutput::cheaperToRewrite(const VideoMemory& video, int row, int column) const {
  std::size_t cost = 0;
  TerminalStyle style = style_;
  for (int next = column; next <= kScreenColumns && next < column + kLongestBridge; ++next) {
    const Cell& cell = video.at(row, next);
    const bool emphasis = emphasised(video, row, next);
    if (!(shown_[Index(row, next)] == cell) || shownEmphasised_[Index(row, next)] != emphasis) {
      const TerminalStyle wanted = styleOf(cell, emphasis);
      // Rewritten, the next changed cell may need a change of colour that it would not need
      // after a movement, or the other way round.
      const std::size_t rewritten = cost + styleChange(style, styleKnown_, wanted).size();
      const std::size_t moved =
          movement(row, next).size() + styleChange(style_, styleKnown_, wanted).size();
      return rewritten < moved;
    }
    const TerminalStyle gapStyle = styleOf(cell, emphasis);
    cost +=
        styleChange(style, styleKnown_, gapStyle).size() + sequences_.glyphs[cell.character].size();
    style = gapStyle;
  }
  return false;
}

void ScreenOutput::setTerminalSize(int lines, int columns) {
  terminalLines_ = lines;
  terminalColumns_ = columns;
  parked_ = false;
}

void ScreenOutput::parkCursor(std::string& out) {
  if (parked_) return;
  parked_ = true;
  // Just outside the screen where the terminal is larger, else on its last cell, away from
  // the frames and fields.
  if (terminalLines_ > kScreenRows || terminalColumns_ > kScreenColumns) {
    const bool below = terminalLines_ > kScreenRows;
    if (sequences_.moveTo) {
      out +=
          sequences_.moveTo(below ? kScreenRows + 1 : kScreenRows, below ? 1 : kScreenColumns + 1);
    }
    cursorRow_ = 0;  // off the screen: the next movement is an address
    cursorColumn_ = 0;
    return;
  }
  moveTo(out, kScreenRows, kScreenColumns);
}

void ScreenOutput::placeCursor(std::string& out, const VideoMemory& video) {
  const CursorShape shape = video.cursorShape;
  if (shape == CursorShape::Hidden) {
    out += hideCursor();
    if (sequences_.hideCursor.empty()) parkCursor(out);
    return;
  }
  parked_ = false;
  moveTo(out, std::clamp(video.cursorRow, 1, kScreenRows),
         std::clamp(video.cursorColumn, 1, kScreenColumns));
  Visibility wanted = Visibility::Normal;
  if (!sequences_.underlineCursor.empty() && !sequences_.blockCursor.empty()) {
    if (shape != shape_) {
      out += shape == CursorShape::Underline ? sequences_.underlineCursor : sequences_.blockCursor;
      shape_ = shape;
      cursorStyled_ = true;
    }
  } else if (shape == CursorShape::Block && !sequences_.strongCursor.empty()) {
    // Without shapes of its own the terminal tells overtype by its more visible cursor.
    wanted = Visibility::Strong;
  }
  if (visibility_ != wanted) {
    out += wanted == Visibility::Strong ? sequences_.strongCursor : sequences_.showCursor;
    visibility_ = wanted;
  }
}

std::string ScreenOutput::update(const VideoMemory& video) {
  std::string out;
  for (int row = 1; row <= kScreenRows; ++row) {
    int column = 1;
    while (column <= kScreenColumns) {
      const Cell& cell = video.at(row, column);
      const bool emphasis = emphasised(video, row, column);
      if (known_ && shown_[Index(row, column)] == cell &&
          shownEmphasised_[Index(row, column)] == emphasis) {
        // Right behind a written cell a short gap may cost less than the next address.
        if (row == cursorRow_ && column == cursorColumn_ && cheaperToRewrite(video, row, column)) {
          writeCell(out, row, column, cell, emphasis);
        }
        ++column;
        continue;
      }
      if (row == kScreenRows && column == kScreenColumns && sequences_.lastCellScrolls) {
        shown_[Index(row, column)] = cell;
        shownEmphasised_[Index(row, column)] = emphasis;
        ++column;
        continue;
      }
      moveTo(out, row, column);
      writeCell(out, row, column, cell, emphasis);
      ++column;
    }
  }
  known_ = true;
  placeCursor(out, video);
  return out;
}

}  // namespace kelvaro
