#include "platform/screen_output.h"

#include <algorithm>
#include <utility>

namespace kelvaro {
namespace {

// The state every video attribute is off in, with the terminal's own colours.
constexpr TerminalStyle kNormalStyle{-1, -1, false, false, false};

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

}  // namespace

int AnsiColourOf(int cgaColour) {
  const int base = kCgaToAnsi[static_cast<std::size_t>(cgaColour & 7)];
  return (cgaColour & 8) != 0 ? base + 8 : base;
}

TerminalStyle StyleOf(Attribute attribute, int terminalColours) {
  constexpr int kBlack = 0;
  constexpr int kWhite = 7;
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
    // Without colours: text on a coloured background shows reversed.
    style.foreground = kWhite;
    style.background = kBlack;
    style.bold = foreground >= 8;
    style.reverse = background != 0;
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

namespace {

// A select graphic rendition sequence, ESC [ parameters m, gives its parameters.
bool SgrParameters(const std::string& sequence, std::string& parameters) {
  if (sequence.size() < 3 || sequence.compare(0, 2, "\033[") != 0 || sequence.back() != 'm') {
    return false;
  }
  parameters = sequence.substr(2, sequence.size() - 3);
  return parameters.find_first_not_of("0123456789;") == std::string::npos;
}

// Appends a sequence, joined to the one before where both are SGR sequences: one sequence
// for a foreground and background pair.
void AppendJoined(std::string& out, std::string& openParameters, bool& open,
                  const std::string& sequence) {
  std::string parameters;
  if (SgrParameters(sequence, parameters)) {
    if (open) {
      openParameters += ";" + parameters;
    } else {
      openParameters = parameters;
      open = true;
    }
    return;
  }
  if (open) {
    out += "\033[" + openParameters + "m";
    open = false;
  }
  out += sequence;
}

}  // namespace

std::string ScreenOutput::styleChange(const TerminalStyle& from, bool fromKnown,
                                      const TerminalStyle& to) const {
  if (fromKnown && from == to) return {};
  std::string out;
  std::string parameters;
  bool open = false;
  TerminalStyle now = from;
  // A video attribute is switched off only by switching all of them off.
  const bool reset = !fromKnown || (from.bold && !to.bold) || (from.blink && !to.blink) ||
                     (from.reverse && !to.reverse);
  if (reset) {
    AppendJoined(out, parameters, open, sequences_.normal);
    now = kNormalStyle;
  }
  if (to.bold && !now.bold) AppendJoined(out, parameters, open, sequences_.bold);
  if (to.blink && !now.blink) AppendJoined(out, parameters, open, sequences_.blink);
  if (to.reverse && !now.reverse) AppendJoined(out, parameters, open, sequences_.reverse);
  if (to.foreground != now.foreground) {
    AppendJoined(out, parameters, open, Colour(sequences_.foreground, to.foreground));
  }
  if (to.background != now.background) {
    AppendJoined(out, parameters, open, Colour(sequences_.background, to.background));
  }
  if (open) out += "\033[" + parameters + "m";
  return out;
}

void ScreenOutput::setStyle(std::string& out, const TerminalStyle& style) {
  if (styleKnown_ && style_ == style) return;
  out += styleChange(style_, styleKnown_, style);
  style_ = style;
  styleKnown_ = true;
}

void ScreenOutput::writeCell(std::string& out, int row, int column, const Cell& cell) {
  setStyle(out, sequences_.styles[cell.attribute]);
  out += sequences_.glyphs[cell.character];
  shown_[Index(row, column)] = cell;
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
    if (!(shown_[Index(row, next)] == cell)) {
      const TerminalStyle& wanted = sequences_.styles[cell.attribute];
      // Rewritten, the next changed cell may need a change of colour that it would not need
      // after a movement, or the other way round.
      const std::size_t rewritten = cost + styleChange(style, styleKnown_, wanted).size();
      const std::size_t moved =
          movement(row, next).size() + styleChange(style_, styleKnown_, wanted).size();
      return rewritten < moved;
    }
    const TerminalStyle& gapStyle = sequences_.styles[cell.attribute];
    cost +=
        styleChange(style, styleKnown_, gapStyle).size() + sequences_.glyphs[cell.character].size();
    style = gapStyle;
  }
  return false;
}

void ScreenOutput::placeCursor(std::string& out, const VideoMemory& video) {
  const CursorShape shape = video.cursorShape;
  if (shape == CursorShape::Hidden) {
    out += hideCursor();
    return;
  }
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
      if (known_ && shown_[Index(row, column)] == cell) {
        // Right behind a written cell a short gap may cost less than the next address.
        if (row == cursorRow_ && column == cursorColumn_ && cheaperToRewrite(video, row, column)) {
          writeCell(out, row, column, cell);
        }
        ++column;
        continue;
      }
      if (row == kScreenRows && column == kScreenColumns && sequences_.lastCellScrolls) {
        shown_[Index(row, column)] = cell;
        ++column;
        continue;
      }
      moveTo(out, row, column);
      writeCell(out, row, column, cell);
      ++column;
    }
  }
  known_ = true;
  placeCursor(out, video);
  return out;
}

}  // namespace kelvaro
