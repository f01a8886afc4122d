// The rows of a CHIRP CSV as the imports read them, each fitted to the bank's fields: shared by
// the import into banks (chirp_import.cpp) and the merge into a bank (chirp_merge.cpp).
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "bank/frequency.h"

namespace kelvaro {

// KELVARO's bank columns of an export of several banks: number, description, first channel,
// channel count and file name.
inline constexpr std::size_t kBankColumnCount = 5;

struct CsvRow {
  long line = 0;
  long channel = 0;
  Frequency frequency;
  bool exactMode = false;                          // the mode is KELVARO's own column's
  std::string mode, location, description, other;  // fitted to their fields
  std::array<std::string, kBankColumnCount> bank;  // the bank columns, as read
  std::vector<std::string> notices;
};

// Every row of a CSV, in the file's order; without a Location column the rows are the channels
// in order from firstRow. Throws CsvError.
std::vector<CsvRow> ReadChirpRows(std::string_view bytes, long firstRow);

// A code page 437 text in a message: UTF-8, quoted, without its trailing blanks.
std::string ShownText(std::string_view cp437);

}  // namespace kelvaro
