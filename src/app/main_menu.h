// The main menu and the way back to it.
#pragma once

#include "vocabulary/screens.h"

namespace kelvaro {

// Clears the screen, releases the windows of the screens before, empties the current bank's
// row and draws the background; the main menu follows.
Screen RunReturnToMainMenu();
// The five choices of the main menu; Esc only draws it again.
Screen RunMainMenu();

}  // namespace kelvaro
