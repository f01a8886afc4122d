// Screen primitives, save areas and the key reader.
#pragma once

#include <string>

#include "kit/state.h"

namespace kelvaro::kit {

// Writes text at an absolute 1-based screen position, no checks; cells off the screen are
// skipped.
void TEXTAT(const std::string& text, int row, int column, Attribute attribute);
// Writes only the attribute bytes of a run of cells.
void ATTRAT(int row, int column, int count, Attribute attribute);

// Writes text into the active window at a relative position (core of PRINTW). In normal mode
// (no hot-key position set) a range fault sets row to 1000 and writes nothing.
void TEXTW(const std::string& text, int& row, int column);

// Window memory: 1 = size and save, 0 = restore, 2 = release, -1 = release all from window.
void WINDMEM(int window, int operation, int top = 0, int left = 0, int width = 0, int rows = 0);

// Waits for a key or a mouse event; returns the PC key code.
KeyCode GETKEY();

}  // namespace kelvaro::kit
