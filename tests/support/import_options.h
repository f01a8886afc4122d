// The options that import a bank's export as that bank again: its bank number, description,
// first channel and channel count.
#pragma once

#include "bank/bank.h"
#include "files/chirp_csv.h"

namespace kelvaro::testing {

inline ImportOptions ImportOptionsOf(const BankRecord& bank) {
  ImportOptions options;
  options.bankNumber = bank.bankNumber;
  options.description = bank.description;
  options.firstChannel = static_cast<long>(bank.firstChannel);
  options.channelCount = bank.channelCount;
  return options;
}

}  // namespace kelvaro::testing
