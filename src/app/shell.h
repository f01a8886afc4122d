// The application shell's ends: the title screen at start-up and the closing screen.
#pragma once

#include "vocabulary/screens.h"

namespace kelvaro {

// Sets up the kit, shows the title screen until a key and hands on to the main menu.
Screen RunTitleScreen();
// Leaves the closing message on a cleared screen.
Screen RunExit();

}  // namespace kelvaro
