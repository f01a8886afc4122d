// Printing runs: the options dialog (PrintBank, in screens.h), the notice, the report.
#pragma once

#include "app/screens.h"

namespace kelvaro {

// Puts up "PRINTING DATA TO PRINTER..." over a blue screen.
void ShowPrintingNotice();
// Prints the report and names the screen that follows.
Screen PrintReport();

}  // namespace kelvaro
