// The save dialog: a name of up to eight characters, the extension fixed by the bank number,
// and the current bank written to that file in the open dialog's current path.
#pragma once

#include "vocabulary/screens.h"

namespace kelvaro {

// A disk fault of the save is thrown as SaveFault (files/faults.h); the utility menu follows.
Screen RunSaveDialog();

}  // namespace kelvaro
