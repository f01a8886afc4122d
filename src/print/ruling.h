// The ruled lines of the on-screen view's table.
#pragma once

#include <string>

namespace kelvaro {

enum class RuledLineKind {
  Top,            // ╔═══╤═══...═══╗
  Banner,         // ║   │      ...      ║
  HeadingTop,     // ║   ├─────┬─────────┬...┤
  Columns,        // ║   │     │         │...║
  HeadingBottom,  // ║   ├─────┼─────────┼...┤
  Bottom,         // ╚═══╧═════╧═════════╧...╝
};

// One 80-character line in code page 437.
const std::string& RuledLine(RuledLineKind kind);

}  // namespace kelvaro
