// Start-up's title screen and the exit.
#include "app/shell.h"

#include <string>

#include "kit/screen.h"
#include "kit/wind_rez.h"
#include "vocabulary/windows.h"

namespace kelvaro {
namespace {

// In a text attribute the low four bits are the foreground and the next three the background: 1 is
// blue on black, and 113 (7 * 16 + 1) is blue on light grey.
constexpr Attribute kBlueOnBlack = 1;

std::string Repeat(unsigned char character, int count) {
  // Takes an unsigned char so that line-drawing codes above 127, such as 205, can be passed as
  // plain numbers.
  return std::string(static_cast<std::size_t>(count), static_cast<char>(character));
}

void ClearScreen(Attribute attribute) {
  kit::Video().clear(attribute);
}

// The hand-held scanner beside the title card, written straight onto the screen.
void DrawScanner() {
  constexpr Attribute kLightGrey = 7;
  constexpr Attribute kRed = 4;
  constexpr Attribute kMagenta = 5;
  constexpr Attribute kDarkGrey = 8;
  constexpr Attribute kBlue = 1;
  for (int row = 2; row <= 5; ++row) kit::TEXTAT("\xB3 \xB3", row, 68, kLightGrey);
  kit::TEXTAT(Repeat(223, 2), 10, 69, kRed);
  kit::TEXTAT("\xC9" + Repeat(205, 15) + "\xBB", 7, 55, kMagenta);
  // The blank middle row has to be drawn before the frequency, which is written over columns 61 to
  // 68 of it.
  kit::TEXTAT("\xBA" + Repeat(' ', 15) + "\xBA", 8, 55, kMagenta);
  kit::TEXTAT("\xC8" + Repeat(205, 15) + "\xBC", 9, 55, kMagenta);
  kit::TEXTAT("154.1350", 8, 61, kDarkGrey);
  // Twelve keys, each five columns wide and two rows high. Columns step by 6, leaving a gap of
  // one, while rows step by 2, so the keys touch vertically.
  for (int row : {11, 13, 15, 17}) {
    for (int column : {55, 61, 67}) {
      kit::TEXTAT("\xDA" + Repeat(196, 3) + "\xBF", row, column, kBlue);
      kit::TEXTAT("\xC0" + Repeat(196, 3) + "\xD9", row + 1, column, kBlue);
    }
  }
  kit::TEXTAT(Repeat(205, 13), 20, 57, kDarkGrey);
  kit::TEXTAT(Repeat(205, 13), 21, 57, kDarkGrey);
}

}  // namespace

Screen RunTitleScreen() {
  ClearScreen(kBlueOnBlack);
  for (int row = 1; row <= 23; ++row) kit::TEXTAT(Repeat(176, 80), row, 1, kBlueOnBlack);
  kit::INITWIND(1, 0, 0, 1, 1, 1, 1);
  kit::MAKEWIND(window::kTitleCard, "", 3, 5, 35, 16, 113, 11);
  kit::COLRWIND(113);
  kit::PRINTW("K E L V A R O", 2, 11);
  kit::COLRWIND(112);
  kit::PRINTW(Repeat(196, 33), 5, 1);
  kit::COLRWIND(121);
  kit::PRINTW("Version 1.0", 6, 12);
  kit::MAKEWIND(window::kTitleScanner, "", 6, 53, 21, 17, 7, 1);
  // The scanner uses screen coordinates, not window ones, so it is drawn after the window that
  // lies behind it. Its top part, rows 2 to 5, stands above that window.
  DrawScanner();
  kit::GETANS("Press RETURN to continue", "", 21, 11, 14, 0);
  kit::CLOSWIND(window::kTitleCard, 1);
  ClearScreen(kBlueOnBlack);
  return Screen::ReturnToMainMenu;
}

Screen RunExit() {
  ClearScreen(kBlueOnBlack);
  kit::TEXTAT("Thank you for using KELVARO", 1, 1, kBlueOnBlack);
  // Leaves the cursor on the row below the message.
  kit::Video().cursorRow = 2;
  kit::Video().cursorColumn = 1;
  kit::Video().cursorShape = CursorShape::Hidden;
  return Screen::Exit;
}

}  // namespace kelvaro
