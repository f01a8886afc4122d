/*
 * Writes characters and attributes into video memory, saves and restores screen rectangles for
 * windows, and turns keyboard and mouse input into key codes. The writers and the save code test
 * each cell with OnScreen, so whatever lies outside the screen is skipped. TEXTW and WINDMEM
 * depend on the shared KitState: the active frame and a hot-key position set before the write, and
 * the window table and save areas. A restore needs an earlier save and a filled table entry for
 * the same window.
 */
#include "kit/screen.h"

#include <algorithm>

namespace kelvaro::kit {
namespace {

bool OnScreen(int row, int column) {
  return row >= 1 && row <= kScreenRows && column >= 1 && column <= kScreenColumns;
}

// The fixed rectangle of window 22: the whole first screen row.
constexpr int kTopLineWindow = 22;

}  // namespace

void TEXTAT(const std::string& text, int row, int column, Attribute attribute) {
  VideoMemory& video = Video();
  for (std::size_t i = 0; i < text.size(); ++i) {
    int col = column + static_cast<int>(i);
    // Tested per character, so a text starting left of the screen still shows its visible part,
    // and one running off the right edge does not wrap.
    if (OnScreen(row, col)) {
      video.at(row, col) = Cell{static_cast<std::uint8_t>(text[i]), attribute};
    }
  }
}

void ATTRAT(int row, int column, int count, Attribute attribute) {
  VideoMemory& video = Video();
  for (int i = 0; i < count; ++i) {
    if (OnScreen(row, column + i)) video.at(row, column + i).attribute = attribute;
  }
}

void TEXTW(const std::string& text, int& row, int column) {
  KitState& kit = State();
  const ActiveFrame& frame = kit.active;
  const int length = static_cast<int>(text.size());
  const int hotKey = kit.hotKeyPosition;
  // Cleared before the empty-text return, so even a write of nothing uses up the position and the
  // next write is in normal mode.
  kit.hotKeyPosition = 0;  // internal mode lasts for one write
  if (length == 0) return;
  // Column 100 centres within the width - 2 inner columns: width 20 and length 6 give 1 + (18 - 6)
  // / 2 = 7. A text too long for that starts at column 1 and still faces the range check.
  if (column == 100) column = length < frame.width - 3 ? 1 + (frame.width - 2 - length) / 2 : 1;
  // Any nonzero position, even a negative one, skips the range check, so internal writes can reach
  // the border column and are limited only by the screen edges.
  if (hotKey == 0) {
    if (row < 1 || row > frame.rows - 1 || column < 1 || column + length - 1 > frame.width - 2) {
      row = 1000;
      return;
    }
  }
  // Compose the line: the hot-key character stands out and the "@" marking it is dropped.
  const Attribute textAttribute = static_cast<Attribute>(frame.textAttribute);
  const int screenRow = frame.top + row;
  int screenColumn = frame.left + column;
  VideoMemory& video = Video();
  for (int i = 0; i < length; ++i) {
    Attribute attribute = textAttribute;
    if (hotKey > 0 && i + 1 == hotKey) {
      attribute = static_cast<Attribute>(kit.hotKeyAttribute);
    }
    if (OnScreen(screenRow, screenColumn)) {
      video.at(screenRow, screenColumn) = Cell{static_cast<std::uint8_t>(text[i]), attribute};
    }
    ++screenColumn;
    // The screen column does not advance for the dropped marker, so the rest closes up: "AB@cd"
    // with position 2 shows "ABcd". An "@" that ends the text is kept.
    if (hotKey > 0 && i + 1 == hotKey && length - i - 1 >= 2 && text[i + 1] == '@') ++i;
  }
}

void WINDMEM(int window, int operation, int top, int left, int width, int rows) {
  KitState& kit = State();
  if (window < 0 || window >= kWindowCount) return;
  if (window == kTopLineWindow) {
    top = 1;
    left = 1;
    width = kScreenColumns;
    rows = 1;
  }
  // Every operation but restore resets the save area first, so a second save for the same window
  // replaces the earlier one.
  if (operation != 0) {
    const std::size_t size =
        operation == 1 ? static_cast<std::size_t>(std::max(0, rows * width)) : 1;
    int last = operation == -1 ? kWindowCount - 1 : window;
    for (int w = window; w <= last; ++w) {
      if (w == 0) continue;  // window 0 has no save area
      kit.saveAreas[w].assign(size, Cell{});
      if (operation == -1) kit.saveAreas[w].shrink_to_fit();
    }
  }
  VideoMemory& video = Video();
  switch (operation) {
    case 2:
      kit.saveAreas[window].shrink_to_fit();
      kit.table[window] = WindowEntry{};
      break;
    case -1:
      kit.table.fill(WindowEntry{});
      break;
    case 1: {
      if (window == 0) break;
      std::vector<Cell>& area = kit.saveAreas[window];
      for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < width; ++c) {
          // Cells are stored row by row. The rectangle is not recorded here; a restore takes it
          // from kit.table, whose entry must have the same width or the rows come back shifted.
          if (OnScreen(top + r, left + c)) area[r * width + c] = video.at(top + r, left + c);
        }
      }
      break;
    }
    case 0: {
      const WindowEntry& entry = kit.table[window];
      // A top of 0 marks an unused table entry, as screen rows count from 1.
      if (entry.top == 0 || window == 0) break;
      const std::vector<Cell>& area = kit.saveAreas[window];
      for (int r = 0; r < entry.rows; ++r) {
        for (int c = 0; c < entry.width; ++c) {
          std::size_t index = static_cast<std::size_t>(r * entry.width + c);
          // The index test covers a save area smaller than the entry's rectangle, such as one
          // never saved.
          if (index < area.size() && OnScreen(entry.top + r, entry.left + c)) {
            video.at(entry.top + r, entry.left + c) = area[index];
          }
        }
      }
      break;
    }
    default:
      break;
  }
}

KeyCode GETKEY() {
  KitState& kit = State();
  MouseState& mouse = kit.mouse;
  mouse.moved = false;
  int vertical = 0;
  int horizontal = 0;
  for (;;) {
    InputEvent event = Host().nextInput();
    if (event.kind == InputEvent::Kind::Key) {
      mouse.moved = false;  // a key from the keyboard did not come from the mouse
      return event.key;
    }
    if (kit.settings.mouseMode == 0) continue;
    // Set before the returns below, so callers such as the scroll menu can tell a mouse-made arrow
    // from a typed one.
    mouse.moved = true;
    vertical += event.motionY;
    horizontal += event.motionX;
    if (event.leftButton) return mouse.leftButtonKey;
    if (event.rightButton) return mouse.rightButtonKey;
    // Mode 2 takes the buttons but makes no arrow keys from motion.
    if (kit.settings.mouseMode == 2) continue;
    // Motion adds up over the events of one call and starts from zero in the next: vertical moves
    // of 10 and 8 make 18 and return Down. Vertical is tested first, so it wins when both
    // directions pass their limits.
    if (vertical < -17) return key::kUp;
    if (vertical > 17) return key::kDown;
    if (horizontal < -34) return key::kLeft;
    if (horizontal > 34) return key::kRight;
    mouse.moved = false;
  }
}

}  // namespace kelvaro::kit
