// The channel list that changing, inserting and deleting channels pick from, and the channel
// screen those operations share with the channel entry.
#pragma once

#include <string>

#include "bank/bank.h"

namespace kelvaro {

// A frequency that is not 0 as 9 characters with the point in the sixth place and three
// decimals: 154.135 gives "  154.135", 0.5 "     .500". Digits beyond the third decimal are
// cut, not rounded, unless the fourth is not 0: then it shows as a tenth character, rounded
// (151.1375 gives "  151.1375", 1240.0125 " 1240.0125").
std::string FormatListFrequency(float frequency);

// One line of the channel list for a slot of a bank with the given slot base: channel
// number, frequency, the first 13 characters of the location and the description. With slot
// base 1 a line is 62 characters long, whatever the frequency's decimals.
std::string ChannelListItem(const ChannelRecord& slot, int slotBase);

// The heading above the list; channel numbers from 100 on take one column more.
std::string ChannelListHeading(float firstChannel);

// The channel screen that channel entry and channel editing share, in the active window 6:
// the bank line, the field labels and the "Press PAGE DOWN to continue" prompt.
void DrawChannelScreenLabels();
void ShowContinuePrompt();
// The blinking message for missing data, held for a fixed pause, then the prompt again.
void FlashMissingDataMessage();
// Blacks out the prompt line once a channel is stored.
void BlackOutPromptLine();

}  // namespace kelvaro
