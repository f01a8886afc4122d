#include "platform/interface.h"

namespace kelvaro {

// Trailing blanks stay, so the text is always 80 bytes long.
std::string VideoMemory::rowText(int row) const {
  std::string text;
  text.reserve(kScreenColumns);
  for (int column = 1; column <= kScreenColumns; ++column) {
    text += static_cast<char>(at(row, column).character);
  }
  return text;
}

// Leaves the cursor's position and shape as they were.
void VideoMemory::clear(Attribute attribute) {
  for (auto& cell : cells) cell = Cell{' ', attribute};
}

}  // namespace kelvaro
