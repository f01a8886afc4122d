// Changing, inserting and deleting one channel of the bank in memory, picked from a list of
// all its channels.
#pragma once

#include <string>

#include "bank/bank.h"
#include "vocabulary/screens.h"

namespace kelvaro {

// What the channel editor does to the channel picked.
enum class ChannelEdit { Modify, Insert, Delete };

// The edit on the channel picked from the list; the utility menu follows.
Screen RunEditChannels(ChannelEdit edit);

// One line of the channel list for a slot of a bank with the given slot base: channel
// number, frequency, the first 13 characters of the location and the description. With slot
// base 1 a line is 62 characters long, whatever the frequency's decimals.
std::string ChannelListItem(const ChannelRecord& slot, int slotBase);

// The heading above the list; channel numbers from 100 on take one column more.
std::string ChannelListHeading(float firstChannel);

}  // namespace kelvaro
