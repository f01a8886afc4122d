/*
 * Copies the caller's items into the list form the kit scrolls, opens the window and passes back
 * the choice the list leaves behind.
 */
#include "vocabulary/menu.h"

#include <vector>

#include "kit/scroll.h"
#include "kit/wind_rez.h"

namespace kelvaro {
namespace {

constexpr int kBlueOnLightGrey = 113;
constexpr int kTitleBarShadowDoubleFrame = 112;  // title bar, shadow lower right, double
constexpr int kRedOnLightGrey = 116;

}  // namespace

int RunMenu(int window, const std::string& title, int row, int column, int width, int rows,
            std::span<const char* const> items) {
  // Entry 0 stays empty so that an item's index equals its choice number: items[0] becomes
  // list[1], choice 1.
  std::vector<std::string> list(items.size() + 1);
  for (std::size_t i = 0; i < items.size(); ++i) list[i + 1] = items[i];
  kit::MAKEWIND(window, title, row, column, width, rows, kBlueOnLightGrey,
                kTitleBarShadowDoubleFrame);
  std::string type = "S";
  int choice = 1;
  kit::SCRLWIND(kit::TextItems(list), static_cast<int>(items.size()), type, choice,
                kRedOnLightGrey);
  return choice;
}

}  // namespace kelvaro
