// A fixed text of a screen: where it stands in the active window and in which attribute.
#pragma once

#include "kit/wind_rez.h"

namespace kelvaro {

struct WindowText {
  int row;
  int column;
  int attribute;
  const char* text;
};

// Sets the active window's attribute and writes the text there.
inline void PrintText(const WindowText& text) {
  kit::COLRWIND(text.attribute);
  kit::PRINTW(text.text, text.row, text.column);
}

}  // namespace kelvaro
