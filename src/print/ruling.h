// The ruled lines that the on-screen view and the pocket cards share, and the channel
// number a slot shows on both.
#pragma once

#include <string>

#include "bank/bank.h"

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

// The stored channel number when the first channel is below 100 and the slot holds data;
// otherwise first channel + slot - slot base, rounded.
long ShownChannelNumber(const BankRecord& bank, long slot);

}  // namespace kelvaro
