// Screens of viewing and printing that are still being built.
#include "app/screens.h"

namespace kelvaro {

Screen PrintBank() { return Screen::UtilityMenu; }

}  // namespace kelvaro
