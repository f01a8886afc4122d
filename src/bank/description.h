// The bank description screen: the four header values of a new bank.
#pragma once

#include "vocabulary/screens.h"

namespace kelvaro {

// Asks for the header until it is complete and within the limits, makes it the current bank's
// and hands on to the channel entry; Esc goes back to the main menu.
Screen RunBankDescription();

}  // namespace kelvaro
