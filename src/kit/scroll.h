// The scroll menu: the active window as a vertical pick list with a selection bar, paging,
// hot keys, an optional position marker in the right border and three selection types.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace kelvaro::kit {

// The items of a list, read one at a time as the menu checks and draws them, so that a long
// list (a large directory's names) is never copied. Indexes run as an array's, 0 to size() - 1;
// the menu reads 1 to its count. "@" after a character marks that character as the item's hot
// key; an item of exactly "-" is a divider when the whole list fits.
class ScrollSource {
 public:
  virtual ~ScrollSource() = default;
  virtual std::size_t size() const = 0;
  virtual std::string text(std::size_t index) const = 0;
};

// A list of fixed texts: index 0 unused, the texts at 1..count.
class TextItems final : public ScrollSource {
 public:
  explicit TextItems(const std::vector<std::string>& texts) : texts_(texts) {}
  std::size_t size() const override { return texts_.size(); }
  std::string text(std::size_t index) const override { return texts_[index]; }

 private:
  const std::vector<std::string>& texts_;
};

// Runs the list until the user chooses or escapes.
//   items         the items; a source holding fewer than count + 1 is a kit fault
//   type          "S" single choice with a "»" mark, "A" a hot key picks at once, anything
//                 else a plain pick list; upper-cased in place
//   choice        in: the item to start on (outside 1..count becomes 1); out: the item
//                 chosen, 0 after Esc, -1 after Tab in type "S" with a single item
//   hotAttribute  attribute of the hot-key characters; 0 = not highlighted
void SCRLWIND(const ScrollSource& items, int count, std::string& type, int& choice,
              int hotAttribute);

}  // namespace kelvaro::kit
