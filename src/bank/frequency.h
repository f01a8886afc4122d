// Frequencies as the cards, the report, the bank view and the channel list show them: with
// three decimals, or with four when the fourth is not 0. A 12.5 kHz channel such as 151.1375
// would otherwise be cut to 151.137, and that is the number a user types into the scanner.
#pragma once

#include <string>

namespace kelvaro {

// The frequency rounded to four decimals ("151.1375", "1240.0125", "0.1375", "-3.0625") when
// its fourth decimal is not 0; empty when three decimals show it whole. The decimals are those
// the frequency was typed or read with: a single-precision real holds 151.1375 as 151.13749...,
// and 2400.1 as 2400.10009..., so the value is taken as the shortest decimal that reads back
// as the same real before it is rounded. Below 1000 MHz every four-decimal frequency comes back
// as typed; from 2048 MHz up a real no longer tells every ten-thousandth from its neighbour.
std::string FourDecimalFrequency(float frequency);

// The frequency column of a card, a report line and the bank view, 9 columns: the frequency
// through "####.###" and the blank that follows it. A frequency with a fourth decimal takes
// the pattern's 8 columns ("151.1375 ") or, from 1000 up, the blank as well ("1240.0125"); one
// that 9 columns cannot hold with four decimals keeps three, as every other does.
std::string FrequencyColumn(float frequency);

}  // namespace kelvaro
