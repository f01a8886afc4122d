/*
 * Builds the six ruled lines once, on the first request, and from then on hands out references to
 * the same strings.
 */
#include "print/ruling.h"

#include <array>

namespace kelvaro {
namespace {

// The widths total 69, and the five junctions between them make the 74 cells that the top two
// lines fill; strip and edges bring each line to 80.
constexpr std::array<int, 6> kColumnWidths = {5, 9, 4, 13, 20, 18};

std::string Run(unsigned char character, int count) {
  return std::string(static_cast<std::size_t>(count), static_cast<char>(character));
}

// A line across the table's six columns: the left edge, the narrow strip, then each column
// filled and closed by a junction.
std::string TableLine(unsigned char left, unsigned char stripEnd, unsigned char fill,
                      unsigned char junction, unsigned char right) {
  std::string line(1, static_cast<char>(left));
  line += Run(' ', 3);
  line += static_cast<char>(stripEnd);
  for (std::size_t i = 0; i < kColumnWidths.size(); ++i) {
    line += Run(fill, kColumnWidths[i]);
    line += static_cast<char>(i + 1 < kColumnWidths.size() ? junction : right);
  }
  return line;
}

// Here each junction stands before its column, so the first one also closes the narrow strip.
std::string BottomLine() {
  std::string line(1, static_cast<char>(200));
  line += Run(205, 3);
  for (std::size_t i = 0; i < kColumnWidths.size(); ++i) {
    line += static_cast<char>(207);
    line += Run(205, kColumnWidths[i]);
  }
  line += static_cast<char>(188);
  return line;
}

const std::array<std::string, 6>& Lines() {
  // Indexed by the value of RuledLineKind, so the order here must follow the enumeration's.
  static const std::array<std::string, 6> lines = {
      std::string(1, static_cast<char>(201)) + Run(205, 3) + static_cast<char>(209) + Run(205, 74) +
          static_cast<char>(187),
      std::string(1, static_cast<char>(186)) + Run(' ', 3) + static_cast<char>(179) + Run(' ', 74) +
          static_cast<char>(186),
      TableLine(186, 195, 196, 194, 182),
      TableLine(186, 179, ' ', 179, 186),
      TableLine(186, 195, 196, 197, 182),
      BottomLine(),
  };
  return lines;
}

}  // namespace

const std::string& RuledLine(RuledLineKind kind) {
  return Lines()[static_cast<std::size_t>(kind)];
}

}  // namespace kelvaro
