// The printed text of a bank: ruled pocket cards and the fifty-lines-a-page report, as the
// code page 437 byte stream the printer receives (CR LF line ends, form feeds). These only
// build text; the printing screen shows its notice, hands the whole stream of one run to
// Platform::print() and then closes its windows.
#pragma once

#include <string>

#include "bank/bank.h"

namespace kelvaro {

constexpr int kMostChannelsPerCard = 99;

// The channel number printed for a slot (and shown in the bank view): the stored number when
// the first channel is below 100 and the slot holds a frequency, otherwise first channel + slot
// - slot base. It is a real so that "####" rounds it.
double ShownChannelNumber(const BankRecord& bank, const BankRow& row, long slot);

// A whole card run: cards of channelsPerCard channel lines from the slot base up to the last
// slot of the bank, two to a sheet for 26 or fewer. Every sheet ends with one form feed, so
// the run ends with exactly one after its last card and never ejects an empty sheet. The slot
// base comes from the header's first channel. A count below 1, or a bank without channels,
// prints nothing and gives an empty stream (the screen does not print then); a count above 99
// is taken as 99.
std::string CardStream(const BankRecord& bank, const BankRow& row, int channelsPerCard);
// The same for the current bank.
std::string CardStream(int channelsPerCard);

// A whole report run: pages of fifty channel lines, each ending with one form feed, so every
// page starts at the top of a sheet. A bank without channels gives an empty stream.
std::string ReportStream(const BankRecord& bank, const BankRow& row);
// The same for the current bank.
std::string ReportStream();

}  // namespace kelvaro
