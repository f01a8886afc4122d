/*
 * Closes the three background windows before opening them again, since a number still registered
 * would raise a kit fault, then fills each band inside its border.
 */
#include "vocabulary/background.h"

#include <string>

#include "kit/wind_rez.h"
#include "vocabulary/windows.h"

namespace kelvaro {
namespace {

std::string Repeat(unsigned char character, int count) {
  return std::string(static_cast<std::size_t>(count), static_cast<char>(character));
}

}  // namespace

void DrawBackground() {
  kit::CLOSWIND(window::kBackgroundTop, 1);
  kit::CLOSWIND(window::kBackgroundMiddle, 1);
  kit::CLOSWIND(window::kBackgroundBottom, 1);
  kit::MAKEWIND(window::kBackgroundTop, "", 1, 1, 80, 6, 4, 1);
  kit::COLRWIND(4);
  // The fill is two less than the window each way: 6 rows leave 4, 80 columns leave 78.
  for (int row = 1; row <= 4; ++row) kit::PRINTW(Repeat(177, 78), row, 1);
  kit::COLRWIND(14);
  // Written after the shading, which would otherwise cover it.
  kit::PRINTW("KELVARO", 2, 35);
  kit::MAKEWIND(window::kBackgroundMiddle, "", 7, 1, 80, 16, 30, 1);
  kit::COLRWIND(30);
  for (int row = 1; row <= 14; ++row) kit::PRINTW(Repeat(176, 78), row, 1);
  kit::MAKEWIND(window::kBackgroundBottom, "", 23, 1, 80, 3, 14, 1);
  kit::COLRWIND(1);
  kit::PRINTW(Repeat(219, 78), 1, 1);
}

}  // namespace kelvaro
