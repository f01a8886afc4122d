// Banks as CHIRP's generic CSV files, the common ground of radio-programming tools. The
// export writes CHIRP's own columns, then three of KELVARO's that keep the exact mode,
// location and other texts; the import reads any CSV with a Frequency column, and the other
// formats of import_formats.h. Bank texts are code page 437, files UTF-8. The export and the
// modes are chirp_csv.cpp's, the imports chirp_import.cpp's.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bank/bank.h"
#include "files/csv.h"
#include "files/import_formats.h"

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

// The bank number of a bank file's name, NAME.#N: NAME of 1 to 8 letters, digits, "_" and "-"
// (the names the save dialog gives), N the bank number 0 to 15 as the program writes it; -1
// for any other name. The name may follow a directory.
int BankNumberOfFileName(std::string_view path);
// What a message says after a name that is none of those, the name quoted before it.
inline constexpr const char* kNoBankFileName =
    " is no bank file name: NAME.#N, NAME of 1 to 8 letters, digits, _ or -, N the bank number "
    "from 0 to 15";

// The CSV of a bank: one row for each slot with data that its bank file would write, with
// the channel number and the frequency that the bank file holds.
std::string ExportCsv(const BankRecord& bank, const BankRow& row);

// A bank of a CSV of several: its file's name (NAME.#N, without a directory) and the bank.
struct NamedBank {
  std::string fileName;
  BankRecord header;
  std::unique_ptr<BankRow> row = std::make_unique<BankRow>();
};

// The header line of an export of several banks: the header line of one, then the columns
// that say each row's bank.
extern const char* const kChirpCsvBanksHeader;

// The CSV of several banks, bank after bank, each row with its bank's number, description,
// first channel, channel count and file name. Throws CsvError when two banks hold the same
// channel number, naming both files.
std::string ExportCsv(const std::vector<const NamedBank*>& banks);
// The rows of one bank in an export of several, without the header line and without the check
// of channel numbers across banks: a search's matches from several banks.
std::string ExportCsvRows(const NamedBank& bank);

struct ImportOptions {
  int bankNumber = 0;
  std::string description;             // code page 437; cut to 27 characters
  std::optional<long> firstChannel;    // otherwise the lowest Location
  std::optional<int> channelCount;     // otherwise enough for the highest Location
  std::optional<ImportFormat> format;  // otherwise the format the file is recognised as
};

// Reads a file of any format the import knows (a CHIRP CSV, for one) into a bank header and its
// row; throws CsvError naming the first line at fault, leaving both untouched. Columns are
// found by their header names in any order (case and blanks do not matter); quoted fields,
// CR LF, LF or CR line ends and a byte-order mark are read. The columns not read are added to
// notices, when given, in one line; so is every value the import had to change (a frequency
// rounded to the hertz, a text cut to its field's width, a character code page 437 lacks), one
// line each naming the line and the column, past ten of a kind in a column only their number.
// The rows of a format without channel numbers are the channels from the first channel, or 1.
void ImportCsv(std::string_view bytes, const ImportOptions& options, BankRecord& bank, BankRow& row,
               std::vector<std::string>* notices = nullptr);

// The banks of a CSV of several. With the columns of an export of several banks, the banks
// they name; without them, the channels cut into banks of bankSize channels by Location (bank
// k holds Locations k * bankSize + 1 to (k + 1) * bankSize, or from k * bankSize with a
// Location 0), each BANKk.#k with the description "name k"; sixteen banks at most. Banks
// that would hold no channel are left out. A file of another format is cut the same way, its
// rows numbered from firstRow where it has no channel numbers. Throws CsvError.
std::vector<NamedBank> ImportCsvBanks(std::string_view bytes, int bankSize, const std::string& name,
                                      std::vector<std::string>* notices = nullptr,
                                      std::optional<ImportFormat> format = std::nullopt,
                                      long firstRow = 1);

// The bank file and the CSV file as a merge's messages name them.
struct MergeNames {
  std::string bank;
  std::string csv;
};

// What a merge did, or why it did nothing.
struct MergeReport {
  bool refused = false;            // rows hold other memories than the bank's channels
  int changed = 0;                 // channels changed
  int kept = 0;                    // channels the CSV names, left as they were
  int missing = 0;                 // channels with a frequency that the CSV does not name
  std::vector<std::string> lines;  // what the merge says, in order, each after a file's name
};

// Merges a CSV (a radio's, for one) into a bank: each row whose Location is a channel of the
// bank gives it its frequency and mode, and each text that is not empty and is no cut of the
// bank's own (case and blanks aside: the bank's text starts with it, or the radio dropped
// characters of it but kept its first and two at least, "APPRCH" of "Approach control"). Each
// changed channel is said in one line ("channel 12: frequency 154.1350 -> 154.1450"); so are
// the bank's channels the CSV lacks, the rows outside the bank, and a summary. Rows that hold
// other channels of the bank than their Locations (a paste in CHIRP renumbers), or mostly
// other memories (another radio's), refuse the whole merge, each named with both values; one
// memory reprogrammed on the radio is taken and said. A refused merge leaves the row
// untouched; a CSV that cannot be read throws CsvError, the same.
MergeReport MergeCsv(std::string_view bytes, const BankRecord& bank, BankRow& row,
                     const MergeNames& names);

}  // namespace kelvaro
