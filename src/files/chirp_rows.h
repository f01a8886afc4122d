// The rows of a file as the imports read them, whatever its format, each fitted to the bank's
// fields: shared by the import into banks (chirp_import.cpp, import_banks.cpp) and the merge into
// a bank (chirp_merge.cpp).
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bank/bank.h"
#include "bank/frequency.h"
#include "files/csv.h"
#include "files/import_fields.h"

namespace kelvaro {

// KELVARO's bank columns of an export of several banks: number, description, first channel,
// channel count and file name.
inline constexpr std::size_t kBankColumnCount = 5;

struct CsvRow {
  long line = 0;  // 0 in a file without lines (JSON)
  long channel = 0;
  Place channelPlace;  // where the channel number is, or the row for one from the row's order
  Frequency frequency;
  bool exactMode = false;  // the mode is KELVARO's own column's
  // Fitted to their fields: blank unless the file gives them.
  std::string mode = std::string(kModeWidth, ' ');
  std::string location = std::string(kLocationWidth, ' ');
  std::string description = std::string(kDescriptionWidth, ' ');
  std::string other = std::string(kOtherWidth, ' ');
  std::array<std::string, kBankColumnCount> bank;  // the bank columns, as read
  std::vector<std::string> notices;
};

// The rows of a file and what is said of the file as a whole.
struct ImportRows {
  std::vector<CsvRow> rows;
  std::vector<std::string> notices;    // said first: the columns not read
  std::vector<std::string> skipped;    // then the rows passed over (CHIRP's empty memories)
  std::vector<std::string> summaries;  // said after the rows' own: notices past ten of a kind
  // The first row refused; the rows before it are read, so that a fault the banks find on an
  // earlier line is said first.
  std::optional<CsvError> fault;
  // The bank columns' places (column numbers from 1) when the file has them all.
  std::optional<std::array<long, kBankColumnCount>> bankColumns;
};

// Every row of a CHIRP CSV, in the file's order; without a Location column the rows are the
// channels in order from firstRow. A row at 0 MHz (an empty memory) is passed over and said in
// skipped, when given. Throws CsvError.
std::vector<CsvRow> ReadChirpRows(std::string_view bytes, long firstRow,
                                  std::vector<std::string>* skipped = nullptr);

// A code page 437 text in a message: UTF-8, quoted (at most 60 characters), without its
// trailing blanks.
std::string ShownText(std::string_view cp437);

}  // namespace kelvaro
