// Changing, inserting and deleting one channel of the bank in memory, picked from a list of
// all its channels.
#pragma once

#include <string>

#include "bank/bank.h"
#include "vocabulary/screens.h"

namespace kelvaro {

// The operation the modify and delete flags name, on the channel picked; the utility menu
// follows.
Screen RunEditChannels();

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

}  // namespace kelvaro
