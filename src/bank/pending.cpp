// Screens of bank editing that are still being built: they lead back where a user expects.
#include "app/screens.h"

namespace kelvaro {

Screen RunBankDescription() { return Screen::MainMenu; }
Screen RunChannelEntry() { return Screen::UtilityMenu; }
Screen RunUtilityMenu() { return Screen::ReturnToMainMenu; }
Screen EditChannels() { return Screen::UtilityMenu; }

}  // namespace kelvaro
