#include "platform/screen_output.h"

#include <algorithm>
#include <utility>

namespace kelvaro {
namespace {

// The state every video attribute is off in, with the terminal's own colours.
constexpr TerminalStyle kNormalStyle{-1, -1, false, false, false};

// The longest gap of unchanged cells worth rewriting instead of addressing the cursor: a
// cursor address takes at least six bytes.
constexpr int kLongestBridge = 6;

std::size_t Index(int row, int column) {
  return static_cast<std::size_t>((row - 1) * kScreenColumns + (column - 1));
}

const std::string& Colour(const std::array<std::string, 16>& table, int colour) {
  static const std::string kNone;
  return colour >= 0 && colour < static_cast<int>(table.size())
             ? table[static_cast<std::size_t>(colour)]
             : kNone;
}

}  // namespace

ScreenOutput::ScreenOutput(TerminalSequences sequences) : sequences_(std::move(sequences)) {}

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
  if (sequences_.moveTo) out += sequences_.moveTo(row, column);
  cursorRow_ = row;
  cursorColumn_ = column;
}

void ScreenOutput::setStyle(std::string& out, const TerminalStyle& style) {
  if (styleKnown_ && style_ == style) return;
  // A video attribute is switched off only by switching all of them off.
  const bool reset = !styleKnown_ || (style_.bold && !style.bold) ||
                     (style_.blink && !style.blink) || (style_.reverse && !style.reverse);
  if (reset) {
    out += sequences_.normal;
    style_ = kNormalStyle;
  }
  if (style.bold && !style_.bold) out += sequences_.bold;
  if (style.blink && !style_.blink) out += sequences_.blink;
  if (style.reverse && !style_.reverse) out += sequences_.reverse;
  if (style.foreground != style_.foreground) out += Colour(sequences_.foreground, style.foreground);
  if (style.background != style_.background) out += Colour(sequences_.background, style.background);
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
  for (int next = column; next <= kScreenColumns && next < column + kLongestBridge; ++next) {
    const Cell& cell = video.at(row, next);
    if (!(shown_[Index(row, next)] == cell)) {
      return sequences_.moveTo && cost < sequences_.moveTo(row, next).size();
    }
    // A cell in another style would cost a colour change on top.
    if (!(sequences_.styles[cell.attribute] == style_)) return false;
    cost += sequences_.glyphs[cell.character].size();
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
