// Reading CHIRP CSV files: into one bank and into several.
#include <algorithm>
#include <array>
#include <charconv>
#include <limits>
#include <map>
#include <memory>

#include "files/chirp_csv.h"
#include "files/chirp_rows.h"
#include "files/csv.h"
#include "files/quoting.h"
#include "platform/ascii.h"
#include "platform/cp437.h"

namespace kelvaro {

namespace {

constexpr std::string_view kCommentSeparator = " | ";

// The widest frequencies the channel entry field takes, nine characters.
constexpr Frequency kHighestFrequency = Frequency::FromHertz(999'999'999'000'000);
constexpr Frequency kLowestFrequency = Frequency::FromHertz(-99'999'999'000'000);

constexpr long kLowestChannel = std::numeric_limits<std::int16_t>::min();
constexpr long kHighestChannel = std::numeric_limits<std::int16_t>::max();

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
constexpr std::array<std::string_view, kColumnCount> kColumnNames = {"Location",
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
constexpr long kAbsent = -1;

// Rows without a bound of their own: each has a channel number of its own, so there are no
// more than channel numbers.
constexpr std::size_t kAnyRows = std::numeric_limits<std::size_t>::max();

class Importer {
 public:
  explicit Importer(std::size_t mostRows = kSlotCount) : mostRows_(mostRows) {
    columns_.fill(kAbsent);
  }

  // Without a Location column the rows are the channels in order from this one.
  void NumberRowsFrom(long first) { firstRow_ = first; }

  void Read(std::string_view bytes) {
    if (bytes.substr(0, 2) == "\xFF\xFE" || bytes.substr(0, 2) == "\xFE\xFF") {
      throw CsvError("the file is UTF-16 text; CSV files are read as UTF-8");
    }
    CsvReader reader(bytes);
    ReadHeader(reader);
    std::array<std::string, kColumnCount> cells;
    while (!reader.AtEnd()) {
      for (std::string& cell : cells) cell.clear();
      const bool anything = reader.ReadRecord([&](long column, std::string_view text) {
        for (std::size_t which = 0; which < kColumnCount; ++which) {
          if (columns_[which] == column) cells[which] = text;
        }
      });
      if (!anything) continue;  // a blank line, or one of empty fields
      if (rows_.size() == mostRows_) {
        throw CsvError("line " + std::to_string(reader.RecordLine()) + ": more than " +
                           std::to_string(kSlotCount) +
                           " channels; a bank holds at most 105 (106 from a first channel of 0, "
                           "100, 200, ... or 900)",
                       reader.RecordLine());
      }
      rows_.push_back(ReadRow(reader.RecordLine(), cells));
    }
  }

  const std::vector<CsvRow>& rows() const { return rows_; }
  std::vector<CsvRow> TakeRows() { return std::move(rows_); }
  bool HasColumn(Column column) const { return columns_[column] != kAbsent; }
  bool HasBankColumns() const {
    for (std::size_t which = kFirstBankColumn; which < kColumnCount; ++which) {
      if (columns_[which] == kAbsent) return false;
    }
    return true;
  }

  std::string Where(long line, Column column) const {
    return "line " + std::to_string(line) + ", column " + std::to_string(columns_[column] + 1) +
           " (" + std::string(kColumnNames[column]) + "): ";
  }

  [[noreturn]] void Refuse(long line, Column column, const std::string& what) const {
    throw CsvError(Where(line, column) + what, line, columns_[column] + 1);
  }

  // Makes a bank of the rows, which must all lie in it.
  void Make(const ImportOptions& options, const std::vector<const CsvRow*>& rows, BankRecord& bank,
            BankRow& row, std::vector<std::string>* notices) const {
    if (rows.empty() && (!options.firstChannel || !options.channelCount)) {
      throw CsvError(
          "the file holds no channels; --first-channel and --channels make an empty bank");
    }
    const long firstChannel = options.firstChannel.value_or(LowestChannel(rows));
    if (firstChannel + kHighestChannelCount > kHighestChannel) {
      throw CsvError("a bank cannot begin at channel " + std::to_string(firstChannel) +
                     ": its channel numbers run past " + std::to_string(kHighestChannel));
    }
    const int slotBase = SlotBaseOf(static_cast<float>(firstChannel));
    int channelCount = 0;
    if (options.channelCount) {
      channelCount = *options.channelCount;
    } else {
      const long highest = HighestChannel(rows);
      channelCount =
          static_cast<int>(std::clamp<long>(highest - firstChannel + 1, 1, kHighestChannelCount));
      if (highest >= firstChannel && highest - firstChannel + slotBase > kHighestChannelCount) {
        throw CsvError("channels " + std::to_string(firstChannel) + " to " +
                       std::to_string(highest) + " are more than one bank can number: from " +
                       std::to_string(firstChannel) + " it reaches channel " +
                       std::to_string(firstChannel + kHighestChannelCount - slotBase));
      }
    }
    const long lastChannel = firstChannel + channelCount - slotBase;

    BankRecord header;
    header.description = options.description.substr(0, kBankDescriptionWidth);
    std::replace(header.description.begin(), header.description.end(), '"', '\'');
    header.bankNumber = static_cast<std::int16_t>(options.bankNumber);
    header.channelCount = static_cast<std::int16_t>(channelCount);
    header.firstChannel = static_cast<float>(firstChannel);
    header.slotBase = slotBase;

    auto channels = std::make_unique<BankRow>();
    for (long slot = slotBase; slot <= channelCount; ++slot) {
      (*channels)[static_cast<std::size_t>(slot)].channelNumber =
          static_cast<std::int16_t>(slot + firstChannel - slotBase);
    }
    for (const CsvRow* csv : rows) {
      if (csv->channel < firstChannel || csv->channel > lastChannel) {
        Refuse(csv->line, kLocation,
               "channel " + std::to_string(csv->channel) +
                   " is not in the bank, whose channels run from " + std::to_string(firstChannel) +
                   " to " + std::to_string(lastChannel));
      }
      ChannelRecord& record =
          (*channels)[static_cast<std::size_t>(csv->channel - firstChannel + slotBase)];
      Store(*csv, record);
    }
    if (notices != nullptr) {
      for (const CsvRow* csv : rows) {
        notices->insert(notices->end(), csv->notices.begin(), csv->notices.end());
      }
    }
    bank = std::move(header);
    row = *channels;
  }

  static void Store(const CsvRow& csv, ChannelRecord& record) {
    record.channelNumber = static_cast<std::int16_t>(csv.channel);
    record.frequency = csv.frequency;
    record.mode = csv.mode;
    record.location = csv.location;
    record.description = csv.description;
    record.other = csv.other;
  }

 private:
  void ReadHeader(CsvReader& reader) {
    // Blank lines before the header are passed over.
    bool anything = false;
    while (!anything && !reader.AtEnd()) {
      anything = reader.ReadRecord([&](long column, std::string_view name) {
        for (std::size_t which = 0; which < kColumnCount; ++which) {
          if (columns_[which] == kAbsent &&
              EqualsIgnoringAsciiCase(TrimmedField(name), kColumnNames[which])) {
            columns_[which] = column;
          }
        }
      });
    }
    if (!anything) throw CsvError("the file is empty: there is no header line");
    if (columns_[kFrequency] == kAbsent) {
      throw CsvError("line " + std::to_string(reader.RecordLine()) +
                         ": the header line names no Frequency column",
                     reader.RecordLine());
    }
  }

  // A cell's text in code page 437, refused when it is not UTF-8; what had to be replaced is
  // said in notices.
  std::string Text(long line, Column column, std::string_view cell,
                   std::vector<std::string>* notices = nullptr) const {
    bool valid = true;
    int replaced = 0;
    int blanked = 0;
    std::string text = Cp437FromUtf8(cell, &valid, &replaced, &blanked);
    if (!valid) Refuse(line, column, "the text is not UTF-8");
    if (notices != nullptr && (replaced > 0 || blanked > 0)) {
      std::string why;
      if (replaced > 0) why = "characters code page 437 lacks replaced by '?'";
      if (blanked > 0) why += std::string(why.empty() ? "" : ", ") + "control characters by blanks";
      notices->push_back(Where(line, column) + Quoted(cell) + " is read as " + ShownText(text) +
                         ": " + why);
    }
    return text;
  }

  // A text fitted to its field; a cut or a double quote made an apostrophe is said in notices.
  std::string Fitted(long line, Column column, const std::string& text, std::size_t width,
                     std::vector<std::string>& notices) const {
    std::string stored = StoredText(text, width);
    const std::string_view kept = WithoutTrailingBlanks(text);
    std::string why;
    if (kept.size() > width) why = "cut to " + std::to_string(width) + " characters";
    if (kept.substr(0, width).find('"') != std::string_view::npos) {
      why += std::string(why.empty() ? "" : ", ") + "a double quote made an apostrophe";
    }
    if (!why.empty()) {
      notices.push_back(Where(line, column) + ShownText(text) + " is stored as " +
                        ShownText(stored) + ": " + why);
    }
    return stored;
  }

  long ReadChannel(long line, std::string_view cell) const {
    const std::string_view digits = TrimmedField(cell);
    std::string_view number = digits;
    if (!number.empty() && number.front() == '+') number.remove_prefix(1);
    long value = 0;
    const auto result = std::from_chars(number.data(), number.data() + number.size(), value);
    if (number.empty() || result.ptr != number.data() + number.size()) {
      Refuse(line, kLocation, Quoted(cell) + " is not a channel number");
    }
    if (result.ec != std::errc() || value < kLowestChannel || value > kHighestChannel) {
      Refuse(line, kLocation,
             "channel " + std::string(digits) + " is beyond the channel numbers a bank holds (" +
                 std::to_string(kLowestChannel) + " to " + std::to_string(kHighestChannel) + ")");
    }
    return value;
  }

  Frequency ReadFrequency(long line, std::string_view cell,
                          std::vector<std::string>& notices) const {
    const std::string_view number = TrimmedField(cell);
    std::size_t position = 0;
    if (position < number.size() && (number[position] == '+' || number[position] == '-')) {
      ++position;
    }
    std::size_t digits = 0;
    while (position < number.size() && number[position] >= '0' && number[position] <= '9') {
      ++position;
      ++digits;
    }
    if (position < number.size() && number[position] == '.') {
      ++position;
      while (position < number.size() && number[position] >= '0' && number[position] <= '9') {
        ++position;
        ++digits;
      }
    }
    if (digits == 0 || position != number.size()) {
      Refuse(line, kFrequency, Quoted(cell) + " is not a frequency in MHz");
    }
    bool rounded = false;
    const std::optional<Frequency> read = kelvaro::ReadFrequency(number, &rounded);
    const Frequency frequency = read.value_or(Frequency());
    if (!read || frequency.empty() || frequency > kHighestFrequency ||
        frequency < kLowestFrequency) {
      Refuse(line, kFrequency,
             "a channel cannot hold the frequency " + std::string(number) +
                 " MHz: it must not be 0, and lie from -99999999 to 999999999");
    }
    if (rounded) {
      notices.push_back(Where(line, kFrequency) + std::string(number) +
                        " MHz is rounded to the hertz: " + CsvFrequency(frequency));
    }
    return frequency;
  }

  CsvRow ReadRow(long line, const std::array<std::string, kColumnCount>& cells) {
    CsvRow row;
    row.line = line;
    if (columns_[kLocation] == kAbsent) {
      row.channel = firstRow_ + static_cast<long>(rows_.size());
      if (row.channel > kHighestChannel) {
        throw CsvError("line " + std::to_string(line) + ": channel " + std::to_string(row.channel) +
                           " is beyond the channel numbers",
                       line);
      }
    } else {
      row.channel = ReadChannel(line, cells[kLocation]);
      const auto [earlier, added] = lineOfChannel_.emplace(row.channel, line);
      if (!added) {
        Refuse(line, kLocation,
               "channel " + std::to_string(row.channel) + " is on line " +
                   std::to_string(earlier->second) + " already");
      }
    }
    row.frequency = ReadFrequency(line, cells[kFrequency], row.notices);
    row.description = Fitted(line, kName, Text(line, kName, cells[kName], &row.notices),
                             kDescriptionWidth, row.notices);

    // KELVARO's own columns hold the exact texts, as long as CHIRP's columns still say what
    // they said when the file was written; a mode or comment changed since then wins.
    const std::string chirpMode = Text(line, kMode, cells[kMode]);
    const std::string exactMode = Text(line, kExactMode, cells[kExactMode]);
    if (columns_[kExactMode] != kAbsent &&
        (columns_[kMode] == kAbsent || TrimmedField(chirpMode) == ChirpMode(exactMode))) {
      Text(line, kExactMode, cells[kExactMode], &row.notices);
      row.mode = Fitted(line, kExactMode, exactMode, kModeWidth, row.notices);
      row.exactMode = true;
    } else {
      Text(line, kMode, cells[kMode], &row.notices);
      row.mode = Fitted(line, kMode, ModeOfChirp(chirpMode), kModeWidth, row.notices);
    }

    const std::string comment = Text(line, kComment, cells[kComment]);
    const std::string exactLocation = Text(line, kExactLocation, cells[kExactLocation]);
    const std::string exactOther = Text(line, kExactOther, cells[kExactOther]);
    if (columns_[kExactLocation] != kAbsent && columns_[kExactOther] != kAbsent &&
        (columns_[kComment] == kAbsent ||
         comment == ChannelComment(StoredText(exactLocation, kLocationWidth),
                                   StoredText(exactOther, kOtherWidth)))) {
      Text(line, kExactLocation, cells[kExactLocation], &row.notices);
      Text(line, kExactOther, cells[kExactOther], &row.notices);
      row.location = Fitted(line, kExactLocation, exactLocation, kLocationWidth, row.notices);
      row.other = Fitted(line, kExactOther, exactOther, kOtherWidth, row.notices);
    } else {
      Text(line, kComment, cells[kComment], &row.notices);
      std::string location;
      std::string other;
      SplitComment(comment, location, other);
      row.location = Fitted(line, kComment, location, kLocationWidth, row.notices);
      row.other = Fitted(line, kComment, other, kOtherWidth, row.notices);
    }
    for (std::size_t which = kFirstBankColumn; which < kColumnCount; ++which) {
      row.bank[which - kFirstBankColumn] = cells[which];
    }
    return row;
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

  static long LowestChannel(const std::vector<const CsvRow*>& rows) {
    long lowest = kHighestChannel;
    for (const CsvRow* row : rows) lowest = std::min(lowest, row->channel);
    return lowest;
  }

  static long HighestChannel(const std::vector<const CsvRow*>& rows) {
    long highest = kLowestChannel;
    for (const CsvRow* row : rows) highest = std::max(highest, row->channel);
    return highest;
  }

  std::size_t mostRows_;
  long firstRow_ = 1;
  std::array<long, kColumnCount> columns_;
  std::vector<CsvRow> rows_;
  std::map<long, long> lineOfChannel_;
};

std::vector<const CsvRow*> AllRows(const Importer& importer) {
  std::vector<const CsvRow*> rows;
  rows.reserve(importer.rows().size());
  for (const CsvRow& row : importer.rows()) rows.push_back(&row);
  return rows;
}

// A number of a bank column: a whole number from lowest to highest.
long BankNumber(const Importer& importer, const CsvRow& row, Column column, long lowest,
                long highest) {
  const std::string& cell = row.bank[column - kFirstBankColumn];
  const std::string_view text = TrimmedField(cell);
  long value = 0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || result.ec != std::errc() || result.ptr != text.data() + text.size() ||
      value < lowest || value > highest) {
    importer.Refuse(row.line, column,
                    Quoted(cell) + " is not a whole number from " + std::to_string(lowest) +
                        " to " + std::to_string(highest));
  }
  return value;
}

// The banks the bank columns name, each under its file name.
std::vector<NamedBank> NamedBanks(const Importer& importer, std::vector<std::string>* notices) {
  struct Group {
    std::string fileName;
    ImportOptions options;
    const CsvRow* first;
    std::vector<const CsvRow*> rows;
  };
  std::vector<Group> groups;
  std::map<std::string, std::size_t> groupOfName;  // by the name in capitals
  for (const CsvRow& row : importer.rows()) {
    const std::string fileName(TrimmedField(row.bank[kBankFile - kFirstBankColumn]));
    if (fileName.find('/') != std::string::npos || BankNumberOfFileName(fileName) < 0) {
      importer.Refuse(row.line, kBankFile,
                      Quoted(fileName) +
                          " is no bank file name: NAME.#N, NAME of 1 to 8 "
                          "letters, digits, _ or -, N the bank number from 0 to 15");
    }
    ImportOptions options;
    options.bankNumber =
        static_cast<int>(BankNumber(importer, row, kBankNumber, 0, kHighestBankNumber));
    options.firstChannel = BankNumber(importer, row, kBankFirstChannel, kLowestChannel,
                                      kHighestChannel - kHighestChannelCount);
    options.channelCount =
        static_cast<int>(BankNumber(importer, row, kBankChannels, 1, kHighestChannelCount));
    bool valid = true;
    options.description = Cp437FromUtf8(row.bank[kBankDescription - kFirstBankColumn], &valid);
    if (!valid) importer.Refuse(row.line, kBankDescription, "the text is not UTF-8");
    const auto [at, added] = groupOfName.emplace(UpperAscii(fileName), groups.size());
    if (added) {
      groups.push_back(Group{fileName, options, &row, {}});
    } else {
      const Group& group = groups[at->second];
      if (group.fileName != fileName || group.options.bankNumber != options.bankNumber ||
          group.options.description != options.description ||
          group.options.firstChannel != options.firstChannel ||
          group.options.channelCount != options.channelCount) {
        importer.Refuse(row.line, kBankFile,
                        "the bank " + Quoted(fileName) + " is not the one line " +
                            std::to_string(group.first->line) + " gives");
      }
    }
    groups[at->second].rows.push_back(&row);
  }
  std::vector<NamedBank> banks(groups.size());
  for (std::size_t i = 0; i < groups.size(); ++i) {
    banks[i].fileName = groups[i].fileName;
    importer.Make(groups[i].options, groups[i].rows, banks[i].header, *banks[i].row, notices);
  }
  return banks;
}

// The channels cut into banks of bankSize by Location.
std::vector<NamedBank> CutBanks(const Importer& importer, int bankSize, const std::string& name,
                                std::vector<std::string>* notices) {
  long base = 1;
  for (const CsvRow& row : importer.rows()) {
    if (row.channel == 0) base = 0;
  }
  std::array<std::vector<const CsvRow*>, kBankCount> rowsOfBank;
  const long highest = base + static_cast<long>(kBankCount) * bankSize - 1;
  for (const CsvRow& row : importer.rows()) {
    if (row.channel < base || row.channel > highest) {
      importer.Refuse(row.line, kLocation,
                      "channel " + std::to_string(row.channel) +
                          " is in none of sixteen banks of " + std::to_string(bankSize) +
                          " channels (channels " + std::to_string(base) + " to " +
                          std::to_string(highest) + ")");
    }
    rowsOfBank[static_cast<std::size_t>((row.channel - base) / bankSize)].push_back(&row);
  }
  std::vector<NamedBank> banks;
  for (int k = 0; k < kBankCount; ++k) {
    const std::vector<const CsvRow*>& rows = rowsOfBank[static_cast<std::size_t>(k)];
    if (rows.empty()) continue;
    const std::string number = " " + std::to_string(k);
    ImportOptions options;
    options.bankNumber = k;
    options.description = name.substr(0, kBankDescriptionWidth - number.size()) + number;
    options.firstChannel = static_cast<long>(k) * bankSize + base;
    // From a first channel of 0, 100, ... the bank's slots start at 0 and hold one more.
    const bool slotZero = SlotBaseOf(static_cast<float>(*options.firstChannel)) == 0;
    options.channelCount = slotZero ? std::max(1, bankSize - 1) : bankSize;
    NamedBank& bank = banks.emplace_back();
    bank.fileName = "BANK" + std::to_string(k) + ".#" + std::to_string(k);
    importer.Make(options, rows, bank.header, *bank.row, notices);
  }
  return banks;
}

}  // namespace

std::string ShownText(std::string_view cp437) {
  return Quoted(Cp437ToUtf8(std::string(WithoutTrailingBlanks(cp437))));
}

std::vector<CsvRow> ReadChirpRows(std::string_view bytes, long firstRow) {
  Importer importer(kAnyRows);
  importer.NumberRowsFrom(firstRow);
  importer.Read(bytes);
  return importer.TakeRows();
}

ImportOptions ImportOptionsOf(const BankRecord& bank) {
  ImportOptions options;
  options.bankNumber = bank.bankNumber;
  options.description = bank.description;
  options.firstChannel = static_cast<long>(bank.firstChannel);
  options.channelCount = bank.channelCount;
  return options;
}

void ImportCsv(std::string_view bytes, const ImportOptions& options, BankRecord& bank, BankRow& row,
               std::vector<std::string>* notices) {
  Importer importer;
  importer.NumberRowsFrom(options.firstChannel.value_or(1));
  importer.Read(bytes);
  importer.Make(options, AllRows(importer), bank, row, notices);
}

std::vector<NamedBank> ImportCsvBanks(std::string_view bytes, int bankSize, const std::string& name,
                                      std::vector<std::string>* notices) {
  Importer importer(kAnyRows);
  importer.Read(bytes);
  if (importer.rows().empty()) throw CsvError("the file holds no channels");
  if (importer.HasBankColumns()) return NamedBanks(importer, notices);
  return CutBanks(importer, std::clamp(bankSize, 1, kHighestChannelCount), name, notices);
}

}  // namespace kelvaro
