// The channel entry screen of a new bank, and the channel screen that channel entry and the
// changing and inserting of channels share.
#pragma once

#include "vocabulary/screens.h"

namespace kelvaro {

// One channel typed and stored; another pass, or the utility menu.
Screen RunChannelEntry();

// The channel screen in the active window 6: the bank line, the field labels and the
// "Press PAGE DOWN to continue" prompt.
void DrawChannelScreenLabels();
void ShowContinuePrompt();
// The blinking message for missing data, held for a fixed pause, then the prompt again.
void FlashMissingDataMessage();
// Blacks out the prompt line once a channel is stored.
void BlackOutPromptLine();

}  // namespace kelvaro
