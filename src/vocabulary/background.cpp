#include "vocabulary/background.h"

#include <string>

#include "kit/wind_rez.h"

namespace kelvaro {
namespace {

std::string Repeat(unsigned char character, int count) {
  return std::string(static_cast<std::size_t>(count), static_cast<char>(character));
}

}  // namespace

void DrawBackground() {
  kit::CLOSWIND(1, 1);
  kit::CLOSWIND(2, 1);
  kit::CLOSWIND(3, 1);
  kit::MAKEWIND(1, "", 1, 1, 80, 6, 4, 1);
  kit::COLRWIND(4);
  for (int row = 1; row <= 4; ++row) kit::PRINTW(Repeat(177, 78), row, 1);
  kit::COLRWIND(14);
  kit::PRINTW("KELVARO", 2, 35);
  kit::MAKEWIND(2, "", 7, 1, 80, 16, 30, 1);
  kit::COLRWIND(30);
  for (int row = 1; row <= 14; ++row) kit::PRINTW(Repeat(176, 78), row, 1);
  kit::MAKEWIND(3, "", 23, 1, 80, 3, 14, 1);
  kit::COLRWIND(1);
  kit::PRINTW(Repeat(219, 78), 1, 1);
}

}  // namespace kelvaro
