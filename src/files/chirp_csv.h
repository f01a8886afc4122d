// Banks as CHIRP's generic CSV files, the common ground of radio-programming tools. The
// export writes CHIRP's own columns, then three of KELVARO's that keep the exact mode,
// location and other texts; the import reads any CSV with a Frequency column. Bank texts are
// code page 437, CSV files UTF-8.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "bank/bank.h"
#include "files/csv.h"

namespace kelvaro {

// The header line of an export, without its line end.
extern const char* const kChirpCsvHeader;

// The CHIRP mode a bank's mode is exported as: CHIRP's own names as they are, the common
// other names as their nearest CHIRP mode ("NBF" gives "NFM", "SSB" "USB"), a blank or
// unknown mode "Auto".
std::string ChirpMode(std::string_view mode);
// The three-character mode a CHIRP mode is imported as: "Auto" gives a blank mode, the longer
// names a short form that exports as them again ("RTTY" gives "RTY"), others stay as they are.
std::string ModeOfChirp(std::string_view chirpMode);

// The Comment column of a channel: its location and other texts without their trailing
// blanks, " | " between them ("Downtown | Channel A", "Downtown |", " | Channel A").
std::string ChannelComment(std::string_view location, std::string_view other);

// The CSV of a bank: one row for each slot with data that its bank file would write, with
// the channel number and the frequency that the bank file holds.
std::string ExportCsv(const BankRecord& bank, const BankRow& row);

struct ImportOptions {
  int bankNumber = 0;
  std::string description;           // code page 437; cut to 27 characters
  std::optional<long> firstChannel;  // otherwise the lowest Location
  std::optional<int> channelCount;   // otherwise enough for the highest Location
};

// The options that import a bank's export as that bank again: its bank number, description,
// first channel and channel count.
ImportOptions ImportOptionsOf(const BankRecord& bank);

// Reads a CHIRP CSV into a bank header and its row; throws CsvError, leaving both untouched.
// Columns are found by their header names in any order (case does not matter), unknown ones
// are ignored; quoted fields, CR LF, LF or CR line ends and a byte-order mark are read.
void ImportCsv(std::string_view bytes, const ImportOptions& options, BankRecord& bank,
               BankRow& row);

}  // namespace kelvaro
