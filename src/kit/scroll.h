// The scroll menu: the active window as a vertical pick list with a selection bar, paging,
// hot keys, an optional position marker in the right border and three selection types.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace kelvaro::kit {

// Runs the list until the user chooses or escapes.
//   items         index 0 unused, the texts at 1..count; "@" after a character marks it as the
//                 hot key, an item of exactly "-" is a divider when the whole list fits
//   type          "S" single choice with a "»" mark, "A" a hot key picks at once, anything
//                 else a plain pick list; upper-cased in place
//   choice        in: the item to start on (outside 1..count becomes 1); out: the item
//                 chosen, 0 after Esc, -1 after Tab in type "S" with a single item
//   hotAttribute  attribute of the hot-key characters; 0 = not highlighted
void SCRLWIND(const std::vector<std::string>& items, int count, std::string& type, int& choice,
              int hotAttribute);

// Texts of a list read one at a time, as they are checked and drawn, so that a long list (a
// large directory's names) is never copied: indexes 0 to held - 1, as an array's.
struct ScrollItems {
  std::size_t held = 0;
  std::function<std::string(std::size_t index)> text;
};
void SCRLWIND(const ScrollItems& items, int count, std::string& type, int& choice,
              int hotAttribute);

}  // namespace kelvaro::kit
