// Screens of the bank files that are still being built.
#include "app/screens.h"
#include "platform/interface.h"

namespace kelvaro {

Screen RunSaveDialog() { return Screen::UtilityMenu; }
Screen RunOpenDialog() { return Screen::ReturnToMainMenu; }
Screen HandleFault(const Fault&) { return Screen::ReturnToMainMenu; }

}  // namespace kelvaro
