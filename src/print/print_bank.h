// Printing the bank in memory: the printing options, then a card run or the report, with a
// notice on the screen while the printer takes it.
#pragma once

#include "vocabulary/screens.h"

namespace kelvaro {

// A printer fault is thrown as Fault 24 or 25; the handler starts the printing options again.
Screen RunPrintBank();

}  // namespace kelvaro
