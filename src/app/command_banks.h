// The bank files the commands read: those a command names, or the current directory's as the
// open dialog lists them; each read whole, or said why not. Nothing here writes a bank file.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "bank/bank.h"

namespace kelvaro {

// Reads and parses a bank file; says on err why not.
bool ReadBank(const std::string& path, BankRecord& bank, BankRow& row, std::FILE* err);

// The bank files a command reads: those it names, or without any the bank files (NAME.#N) of
// the current directory, as the open dialog lists them: in its order, by name without regard
// to case. nullopt, said on err, when the directory cannot be read.
std::optional<std::vector<std::string>> BankFilesToRead(const std::vector<std::string>& named,
                                                        std::FILE* err);

// The channel number the view shows for a slot, without the blanks of its column: "12".
std::string ChannelText(const BankRecord& bank, const BankRow& row, long slot);
// A channel number rounded as the view rounds it, without blanks.
std::string ChannelText(double channel);

// The last slot the bank file holds a record of: the channel count, within the row. With a
// slot base of 0 that is one slot beyond the bank's channels (first to first + count - 1).
long LastFiledSlot(const BankRecord& bank);

}  // namespace kelvaro
