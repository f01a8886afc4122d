// The list command: each bank of bank files as plain text, a header line and one aligned line for
// each channel, in the columns of the on-screen view.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bank/bank.h"

namespace kelvaro {

// kelvaro list --help.
extern const char* const kListUsage;

enum class ListOrder { Channel, Frequency, Description };

struct ListOptions {
  ListOrder order = ListOrder::Channel;
  bool all = false;                    // the channels without a frequency too
  std::vector<std::string> bankFiles;  // empty: the current directory's
};

// The order of a --sort word: channel, frequency or description.
std::optional<ListOrder> ListOrderNamed(std::string_view name);

// The listing of one bank named path, in UTF-8: its header line and its channel lines.
std::string BankListing(const std::string& path, const BankRecord& bank, const BankRow& row,
                        const ListOptions& options);

// Lists every bank file on out, an empty line between two; says on err which cannot be read.
// Gives the exit status: 0, or 1 when a bank file could not be read (the others are listed).
int RunList(const ListOptions& options, std::FILE* out, std::FILE* err);

}  // namespace kelvaro
