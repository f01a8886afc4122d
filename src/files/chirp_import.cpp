// Reading CHIRP CSV files, and the imports of any format into one bank and into several.
#include <algorithm>
#include <array>
#include <charconv>
#include <limits>
#include <map>
#include <memory>

#include "files/chirp_csv.h"
#include "files/chirp_rows.h"
#include "files/csv.h"
#include "files/import_banks.h"
#include "files/import_readers.h"
#include "files/quoting.h"
#include "platform/ascii.h"
#include "platform/cp437.h"

namespace kelvaro {

namespace {

constexpr std::string_view kCommentSeparator = " | ";

// The columns the import reads.
enum Column : std::size_t {
  kLocation,
  kName,
  kFrequency,
  kMode,
  kComment,
  kExactMode,
  kExactLocation,
  kExactOther,
  kBankNumber,
  kBankDescription,
  kBankFirstChannel,
  kBankChannels,
  kBankFile,
  kColumnCount
};
const std::vector<std::string_view> kColumnNames = {"Location",
                                                    "Name",
                                                    "Frequency",
                                                    "Mode",
                                                    "Comment",
                                                    "KelvaroMode",
                                                    "KelvaroLocation",
                                                    "KelvaroOther",
                                                    "KelvaroBank",
                                                    "KelvaroDescription",
                                                    "KelvaroFirstChannel",
                                                    "KelvaroChannels",
                                                    "KelvaroFile"};
constexpr std::size_t kFirstBankColumn = kBankNumber;
static_assert(kColumnCount - kFirstBankColumn == kBankColumnCount);

// CHIRP's own columns of a radio's settings, which a scanner's channel has no field for: left
// aside without a word, as every CHIRP file and every export has them.
const std::vector<std::string_view> kChirpSettings = {
    "Duplex",       "Offset",     "Tone",      "rToneFreq", "cToneFreq", "DtcsCode",
    "DtcsPolarity", "RxDtcsCode", "CrossMode", "TStep",     "Skip",      "Power",
    "URCALL",       "RPT1CALL",   "RPT2CALL",  "DVCODE"};

class ChirpReader {
 public:
  ChirpReader(std::string_view bytes, const RowsWanted& wanted)
      : table_(bytes, kColumnNames), fields_(wanted.sumUp), collector_(wanted, rows_) {}

  ImportRows Read() {
    table_.Require(kFrequency);
    rows_.notices = NotRead("columns", table_.Unread(kChirpSettings));
    std::array<long, kBankColumnCount> bank{};
    for (std::size_t which = kFirstBankColumn; which < kColumnCount; ++which) {
      bank[which - kFirstBankColumn] = table_.ColumnOf(which);
    }
    if (std::find(bank.begin(), bank.end(), 0) == bank.end()) rows_.bankColumns = bank;
    try {
      while (table_.Next()) ReadRow();
    } catch (const CsvError& error) {
      rows_.fault = error;
    }
    rows_.summaries = fields_.Summaries();
    return std::move(rows_);
  }

 private:
  Place At(Column column) const { return table_.At(column); }
  const std::string& Cell(Column column) const { return table_.Cell(column); }

  void ReadRow() {
    CsvRow row;
    row.line = table_.Line();
    const bool located = table_.Has(kLocation);
    row.channelPlace = located ? At(kLocation) : Place{row.line, 0, {}, {}};
    if (located) row.channel = collector_.ChannelOf(At(kLocation), Cell(kLocation));
    row.frequency = fields_.ReadFrequency(At(kFrequency), Cell(kFrequency),
                                          FrequencyUnit::Megahertz, row.notices, Zero::Empty);
    if (!located) row.channel = collector_.NextChannel(row.channelPlace);
    if (row.frequency.empty()) {
      // CHIRP saves an empty memory it pasted at 0 MHz.
      fields_.Notice(At(kFrequency), NoticeKind::Skipped,
                     "0 MHz, an empty memory: the row is skipped", rows_.skipped);
      return;
    }
    row.description = fields_.Field(At(kName), Cell(kName), kDescriptionWidth, row.notices);

    // KELVARO's own columns hold the exact texts, as long as CHIRP's columns still say what
    // they said when the file was written; a mode or comment changed since then wins.
    const std::string chirpMode = fields_.Text(At(kMode), Cell(kMode));
    const std::string exactMode = fields_.Text(At(kExactMode), Cell(kExactMode));
    if (table_.Has(kExactMode) &&
        (!table_.Has(kMode) || TrimmedField(chirpMode) == ChirpMode(exactMode))) {
      fields_.Text(At(kExactMode), Cell(kExactMode), &row.notices);
      row.mode = fields_.Fitted(At(kExactMode), exactMode, kModeWidth, row.notices);
      row.exactMode = true;
    } else {
      fields_.Text(At(kMode), Cell(kMode), &row.notices);
      row.mode = fields_.Fitted(At(kMode), ModeOfChirp(chirpMode), kModeWidth, row.notices);
    }

    const std::string comment = fields_.Text(At(kComment), Cell(kComment));
    const std::string exactLocation = fields_.Text(At(kExactLocation), Cell(kExactLocation));
    const std::string exactOther = fields_.Text(At(kExactOther), Cell(kExactOther));
    if (table_.Has(kExactLocation) && table_.Has(kExactOther) &&
        (!table_.Has(kComment) ||
         comment == ChannelComment(StoredText(exactLocation, kLocationWidth),
                                   StoredText(exactOther, kOtherWidth)))) {
      fields_.Text(At(kExactLocation), Cell(kExactLocation), &row.notices);
      fields_.Text(At(kExactOther), Cell(kExactOther), &row.notices);
      row.location = fields_.Fitted(At(kExactLocation), exactLocation, kLocationWidth, row.notices);
      row.other = fields_.Fitted(At(kExactOther), exactOther, kOtherWidth, row.notices);
    } else {
      fields_.Text(At(kComment), Cell(kComment), &row.notices);
      std::string location;
      std::string other;
      SplitComment(comment, location, other);
      row.location = fields_.Fitted(At(kComment), location, kLocationWidth, row.notices);
      row.other = fields_.Fitted(At(kComment), other, kOtherWidth, row.notices);
    }
    for (std::size_t which = kFirstBankColumn; which < kColumnCount; ++which) {
      row.bank[which - kFirstBankColumn] = Cell(static_cast<Column>(which));
    }
    collector_.Add(std::move(row));
  }

  // A comment as ChannelComment writes it gives back both texts; any other comment is the
  // channel's other information.
  static void SplitComment(std::string_view comment, std::string& location, std::string& other) {
    constexpr std::string_view kTrailingSeparator = " |";
    if (const std::size_t at = comment.find(kCommentSeparator); at != std::string_view::npos) {
      location = comment.substr(0, at);
      other = comment.substr(at + kCommentSeparator.size());
    } else if (comment.size() >= kTrailingSeparator.size() &&
               comment.substr(comment.size() - kTrailingSeparator.size()) == kTrailingSeparator) {
      location = comment.substr(0, comment.size() - kTrailingSeparator.size());
      other.clear();
    } else if (comment.substr(0, 2) == "| ") {
      location.clear();
      other = comment.substr(2);
    } else {
      location.clear();
      other = comment;
    }
  }

  CsvTable table_;
  FieldReader fields_;
  ImportRows rows_;
  RowCollector collector_;
};

// The place of a bank column's cell of a row.
Place BankPlace(const ImportRows& read, const CsvRow& row, Column column) {
  return Place{row.line,
               (*read.bankColumns)[column - kFirstBankColumn],
               std::string(kColumnNames[column]),
               {}};
}

// A number of a bank column: a whole number from lowest to highest.
long BankNumber(const ImportRows& read, const CsvRow& row, Column column, long lowest,
                long highest) {
  const std::string& cell = row.bank[column - kFirstBankColumn];
  const std::string_view text = TrimmedField(cell);
  long value = 0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || result.ec != std::errc() || result.ptr != text.data() + text.size() ||
      value < lowest || value > highest) {
    RefuseAt(BankPlace(read, row, column), QuotedValue(cell) + " is not a whole number from " +
                                               std::to_string(lowest) + " to " +
                                               std::to_string(highest));
  }
  return value;
}

// The banks the bank columns name, each under its file name.
std::vector<NamedBank> NamedBanks(const ImportRows& read, std::vector<std::string>* notices) {
  struct Group {
    std::string fileName;
    ImportOptions options;
    const CsvRow* first;
    std::vector<const CsvRow*> rows;
  };
  std::vector<Group> groups;
  std::map<std::string, std::size_t> groupOfName;  // by the name in capitals
  for (const CsvRow& row : read.rows) {
    const std::string fileName(TrimmedField(row.bank[kBankFile - kFirstBankColumn]));
    const int fileBank = BankNumberOfFileName(fileName);
    if (fileName.find('/') != std::string::npos || fileBank < 0) {
      RefuseAt(BankPlace(read, row, kBankFile), QuotedValue(fileName) + kNoBankFileName);
    }
    ImportOptions options;
    options.bankNumber =
        static_cast<int>(BankNumber(read, row, kBankNumber, 0, kHighestBankNumber));
    if (options.bankNumber != fileBank) {
      // A file's name says the bank it holds.
      RefuseAt(BankPlace(read, row, kBankFile),
               QuotedValue(fileName) + " is the name of a file of bank " +
                   std::to_string(fileBank) + ", and the row's KelvaroBank is " +
                   std::to_string(options.bankNumber));
    }
    options.firstChannel =
        BankNumber(read, row, kBankFirstChannel, kLowestChannelNumber, kHighestFirstChannel);
    options.channelCount =
        static_cast<int>(BankNumber(read, row, kBankChannels, 1, kHighestChannelCount));
    bool valid = true;
    options.description = Cp437FromUtf8(row.bank[kBankDescription - kFirstBankColumn], &valid);
    if (!valid) RefuseAt(BankPlace(read, row, kBankDescription), "the text is not UTF-8");
    const auto [at, added] = groupOfName.emplace(UpperAscii(fileName), groups.size());
    if (added) {
      groups.push_back(Group{fileName, options, &row, {}});
    } else {
      const Group& group = groups[at->second];
      if (group.fileName != fileName || group.options.bankNumber != options.bankNumber ||
          group.options.description != options.description ||
          group.options.firstChannel != options.firstChannel ||
          group.options.channelCount != options.channelCount) {
        RefuseAt(BankPlace(read, row, kBankFile), "the bank " + QuotedValue(fileName) +
                                                      " is not the one line " +
                                                      std::to_string(group.first->line) + " gives");
      }
    }
    Group& group = groups[at->second];
    // Each row in its bank, checked in the file's order so that the first line at fault is
    // the one named.
    CheckInBank(row, *group.options.firstChannel, *group.options.channelCount);
    group.rows.push_back(&row);
  }
  std::vector<NamedBank> banks(groups.size());
  for (std::size_t i = 0; i < groups.size(); ++i) {
    banks[i].fileName = groups[i].fileName;
    MakeBank(groups[i].options, groups[i].rows, banks[i].header, *banks[i].row, notices);
  }
  return banks;
}

// Makes what the rows read give with make(said), which adds the rows' own notices to said: a
// fault is said where its line comes, that of the banks or that of the reading, and the notices
// in their order (the columns not read, the rows passed over, the rows' own, then the sums).
template <typename Make>
void MakeOfRows(const ImportRows& read, std::vector<std::string>* notices, Make make) {
  std::vector<std::string> said = read.notices;
  said.insert(said.end(), read.skipped.begin(), read.skipped.end());
  try {
    make(said);
  } catch (const CsvError& error) {
    // The reading's fault when its line came first, or the banks' names no line and so may
    // follow from the rows that fault kept from being read.
    if (read.fault && (error.line == 0 || read.fault->line < error.line)) throw *read.fault;
    throw;
  }
  if (read.fault) throw *read.fault;
  said.insert(said.end(), read.summaries.begin(), read.summaries.end());
  if (notices != nullptr) notices->insert(notices->end(), said.begin(), said.end());
}

}  // namespace

ImportRows ReadChirpCsv(std::string_view bytes, const RowsWanted& wanted) {
  return ChirpReader(bytes, wanted).Read();
}

std::string ShownText(std::string_view cp437) {
  return QuotedValue(Cp437ToUtf8(std::string(WithoutTrailingBlanks(cp437))));
}

std::vector<CsvRow> ReadChirpRows(std::string_view bytes, long firstRow,
                                  std::vector<std::string>* skipped) {
  RowsWanted wanted;
  wanted.firstRow = firstRow;
  wanted.sumUp = false;
  ImportRows read = ReadChirpCsv(bytes, wanted);
  if (read.fault) throw *read.fault;
  if (skipped != nullptr) skipped->insert(skipped->end(), read.skipped.begin(), read.skipped.end());
  return std::move(read.rows);
}

void ImportCsv(std::string_view bytes, const ImportOptions& options, BankRecord& bank, BankRow& row,
               std::vector<std::string>* notices) {
  RowsWanted wanted;
  wanted.firstRow = options.firstChannel.value_or(1);
  wanted.mostRows = kSlotCount;
  const ImportRows read = ReadImportRows(bytes, options.format, wanted);
  std::vector<const CsvRow*> rows;
  rows.reserve(read.rows.size());
  for (const CsvRow& each : read.rows) rows.push_back(&each);
  BankRecord made;
  auto madeRow = std::make_unique<BankRow>();
  MakeOfRows(read, notices, [&](std::vector<std::string>& said) {
    MakeBank(options, rows, made, *madeRow, &said);
  });
  bank = std::move(made);
  row = *madeRow;
}

std::vector<NamedBank> ImportCsvBanks(std::string_view bytes, int bankSize, const std::string& name,
                                      std::vector<std::string>* notices,
                                      std::optional<ImportFormat> format, long firstRow) {
  RowsWanted wanted;
  wanted.firstRow = firstRow;
  const ImportRows read = ReadImportRows(bytes, format, wanted);
  std::vector<NamedBank> banks;
  MakeOfRows(read, notices, [&](std::vector<std::string>& said) {
    if (read.rows.empty()) throw CsvError("the file holds no channels");
    banks = read.bankColumns
                ? NamedBanks(read, &said)
                : CutBanks(read.rows, std::clamp(bankSize, 1, kHighestChannelCount), name, &said);
  });
  return banks;
}

}  // namespace kelvaro
