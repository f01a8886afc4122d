// The menus of the program: a window with a title bar, the items as a single-choice list with
// their hot keys in red, the bar on the first item.
#pragma once

#include <span>
#include <string>

namespace kelvaro {

// Opens the window and runs the list until the user chooses; the item chosen (1 on), or 0
// after Esc. The window stays open.
int RunMenu(int window, const std::string& title, int row, int column, int width, int rows,
            std::span<const char* const> items);

}  // namespace kelvaro
