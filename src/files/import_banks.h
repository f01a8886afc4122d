// Banks made of the rows of an import, whatever the file's format: one bank of given or chosen
// bounds, or the rows cut into banks by their channel numbers.
#pragma once

#include <string>
#include <vector>

#include "bank/bank.h"
#include "files/chirp_csv.h"
#include "files/chirp_rows.h"

namespace kelvaro {

// Refuses a row whose channel a bank from firstChannel of channelCount channels does not hold
// (its channels run to firstChannel + channelCount - 1, one more from a slot base of 0), naming
// the bank's channels.
void CheckInBank(const CsvRow& row, long firstChannel, int channelCount);

// Makes a bank of the rows, which must all lie in it; throws CsvError naming the first that
// does not, leaving bank and row untouched. The rows' notices are added to notices, when given.
void MakeBank(const ImportOptions& options, const std::vector<const CsvRow*>& rows,
              BankRecord& bank, BankRow& row, std::vector<std::string>* notices);

// The rows cut into banks of bankSize channels by their channel numbers (bank k holds channels
// k * bankSize + 1 to (k + 1) * bankSize, or from k * bankSize with a channel 0), each BANKk.#k
// with the description "name k"; banks that would hold no channel are left out.
std::vector<NamedBank> CutBanks(const std::vector<CsvRow>& rows, int bankSize,
                                const std::string& name, std::vector<std::string>* notices);

}  // namespace kelvaro
