// The window manager: numbered windows with frames, shadows and save areas, the active
// window's text output, and the one-key prompt.
#pragma once

#include <string>

#include "kit/state.h"

namespace kelvaro::kit {

void INITWIND(int snowFree, int soundMode, int shadowAttribute, int hotKeyContrast,
              int decimalPoint, int positionMarker, int dateFormat);
// The top and left a window was opened at: the row and column given, or the centred ones for
// 100. The prompt windows (caller context 3 or 4) hand them back to their callers.
struct WindowPosition {
  int row;
  int column;
};
WindowPosition MAKEWIND(int window, const std::string& title, int row, int column, int width,
                        int rows, int attribute, int borderCode);
void SAVEWIND(int window, int row, int column, int width, int rows);
void ACTVWIND(int window);
void COLRWIND(int attribute);
void PRINTW(const std::string& text, int row, int column);
// lineType is written back as 1 when it is neither 0 nor 2.
void LINEW(int row, int& lineType);
void CLOSWIND(int window, int release);
void FREEWIND(int window);
// answer receives the upper-cased key, "\x1b" for Esc, "" for any key with no valid keys.
void GETANS(const std::string& prompt, const std::string& validKeys, std::string& answer, int& row,
            int& column, int attribute, int borderCode);
// The same question for callers that only need the answer.
std::string GETANS(const std::string& prompt, const std::string& validKeys, int row, int column,
                   int attribute, int borderCode);
void WINDBEEP();
void CHKWIND(int window);

// Internal-mode PRINTW: no range checks, one character at hotKeyPosition (1-based, 0 =
// none) in hotKeyAttribute, the "@" after it dropped.
void PrintUnchecked(const std::string& text, int row, int column, int hotKeyPosition = 0,
                    int hotKeyAttribute = 0);

// True when the border code is one of the thirty valid ones.
bool ValidBorderCode(int borderCode);

// The frame characters of a border style: top left, top right, horizontal, vertical, bottom
// left, bottom right.
struct FrameCharacters {
  unsigned char topLeft, topRight, horizontal, vertical, bottomLeft, bottomRight;
};
const FrameCharacters& FrameOf(int style);

}  // namespace kelvaro::kit
