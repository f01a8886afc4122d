// The one handler of disk and printer faults: the blinking message box and the screen that
// starts again after it.
#pragma once

#include <string>

#include "platform/interface.h"
#include "vocabulary/screens.h"

namespace kelvaro {

// A disk fault of the save dialog. It ends in the utility menu, not the open dialog: the
// bank that could not be saved stays in memory and can be saved elsewhere.
struct SaveFault : Fault {
  explicit SaveFault(FaultNumber faultNumber) : Fault(faultNumber, "save fault") {}
};

// A disk fault of opening the bank file named on the command line. It ends in the main menu:
// no dialog was open to start again.
struct StartFileFault : Fault {
  explicit StartFileFault(FaultNumber faultNumber) : Fault(faultNumber, "start file fault") {}
};

bool IsPrinterFault(FaultNumber number);
// "PRINTER NOT RESPONDING", "DISK ERROR:  PATH NOT FOUND", ...
std::string FaultMessage(FaultNumber number);
// Beeps and shows the fault's message with " Press any key.." in a blinking box until a key.
void ShowFaultMessage(FaultNumber number);

// Shows a disk or printer fault that reached the dispatch loop and names the screen that
// restarts after it: the open dialog, the printing options, or the utility menu after a save.
Screen RunFaultRecovery(const Fault& fault);

}  // namespace kelvaro
