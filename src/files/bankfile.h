// The bank file: one text file per bank, comma-separated items with quoted texts, CR LF line
// ends and a final end-of-file byte. Writing gives the exact bytes; reading takes items one
// after another regardless of lines and replaces the current bank only when the whole file
// was read and found sound.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "bank/bank.h"
#include "platform/interface.h"

namespace kelvaro {

constexpr char kEndOfFileByte = 26;

// The path (unchanged, possibly empty), the name, a full stop, "#" and the bank number:
// ("C:\\BANKS\\", "BANK1", 3) gives "C:\\BANKS\\BANK1.#3".
std::string BankFileName(std::string_view path, std::string_view name, int bankNumber);

// The channel number a slot with data is filed under: for a first channel below 100 the
// number stored in the slot, otherwise the channel of the slot.
std::int16_t FiledChannelNumber(const BankRecord& bank, long slot, const ChannelRecord& record);

// The bytes of the bank file of a header and its row. For a first channel of 100 or more
// each slot with data is written with the channel of its slot, which is also stored back
// into the row. A double quote in a text is written as an apostrophe, so every file this
// writes reads back exactly.
std::string WriteBankFile(const BankRecord& bank, BankRow& row);
// Writes the current bank (its slot base recomputed first) to the file; throws Fault.
void WriteBankFile(Platform& platform, const std::string& fileName);

// Reads a bank file into a header and a row (all slots empty but those the file fills).
// Throws Fault 62 when the data ends inside an item or a record, Fault 64 for a bank
// number outside 0 to 15, a channel count outside 1 to 105, a first channel whose channel
// numbers do not fit 16 bits, a channel number or frequency out of range, or more
// records than the row has slots. The arguments are changed only on success. A bank
// description longer than 27 characters is cut to 27.
void ParseBankFile(std::string_view bytes, BankRecord& bank, BankRow& row);
// Replaces the current bank with the file's contents: the row of the bank held so far is
// emptied, the header and its row are set. A file that is refused leaves the current bank
// as it was.
void ReadBankFile(std::string_view bytes);
void ReadBankFile(Platform& platform, const std::string& fileName);

}  // namespace kelvaro
