#include "files/chirp_csv.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <limits>
#include <memory>

#include "files/bankfile.h"
#include "files/csv.h"
#include "kit/numbers.h"
#include "platform/ascii.h"
#include "platform/cp437.h"

namespace kelvaro {

const char* const kChirpCsvHeader =
    "Location,Name,Frequency,Duplex,Offset,Tone,rToneFreq,cToneFreq,DtcsCode,DtcsPolarity,Mode,"
    "TStep,Skip,Comment,URCALL,RPT1CALL,RPT2CALL,DVCODE,KelvaroMode,KelvaroLocation,KelvaroOther";

namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kCommentSeparator = " | ";
constexpr const char* kAutoMode = "Auto";

// CHIRP's defaults for what a bank does not hold: simplex, no tone, 5 kHz steps. Between the
// Duplex and the Comment columns, and after it: URCALL, RPT1CALL, RPT2CALL, DVCODE.
constexpr std::string_view kSimplexNoTone = ",0.000000,,88.5,88.5,023,NN,";
constexpr std::string_view kDefaultStepNoSkip = ",5.00,,";
constexpr std::string_view kNoDigitalVoice = ",,,,";

// The widest frequencies the channel entry field takes, nine characters.
constexpr Frequency kHighestFrequency = Frequency::FromHertz(999'999'999'000'000);
constexpr Frequency kLowestFrequency = Frequency::FromHertz(-99'999'999'000'000);

constexpr long kLowestChannel = std::numeric_limits<std::int16_t>::min();
constexpr long kHighestChannel = std::numeric_limits<std::int16_t>::max();

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

std::string_view WithoutTrailingBlanks(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// Modes: CHIRP's names and the other names scanner listings use for them.
struct ModeName {
  std::string_view mode;  // upper case, as typed into the three-character field
  std::string_view chirp;
};

constexpr std::array<ModeName, 56> kModeNames = {{
    // CHIRP's own names, and the short forms of its longer ones.
    {"WFM", "WFM"},
    {"FM", "FM"},
    {"NFM", "NFM"},
    {"AM", "AM"},
    {"NAM", "NAM"},
    {"DV", "DV"},
    {"USB", "USB"},
    {"LSB", "LSB"},
    {"CW", "CW"},
    {"DIG", "DIG"},
    {"PKT", "PKT"},
    {"NCW", "NCW"},
    {"CWR", "CWR"},
    {"P25", "P25"},
    {"FSK", "FSK"},
    {"DMR", "DMR"},
    {"RTY", "RTTY"},
    {"RTR", "RTTYR"},
    {"NCR", "NCWR"},
    {"FSR", "FSKR"},
    {"AUT", "Auto"},
    // Frequency modulation, narrow and wide.
    {"F", "FM"},
    {"N", "NFM"},
    {"NB", "NFM"},
    {"NBF", "NFM"},
    {"FMN", "NFM"},
    {"NBM", "NFM"},
    {"W", "WFM"},
    {"WB", "WFM"},
    {"WBF", "WFM"},
    {"FMW", "WFM"},
    {"BFM", "WFM"},
    {"BC", "WFM"},
    // Amplitude modulation and single sideband.
    {"A", "AM"},
    {"AMN", "NAM"},
    {"NA", "NAM"},
    {"SSB", "USB"},
    {"U", "USB"},
    {"L", "LSB"},
    {"C", "CW"},
    {"RTT", "RTTY"},
    // Digital voice and data.
    {"DST", "DV"},
    {"DSR", "DV"},
    {"APC", "P25"},
    {"P2", "P25"},
    {"D", "DIG"},
    {"DG", "DIG"},
    {"DAT", "DIG"},
    {"NXD", "DIG"},
    {"NX", "DIG"},
    {"YSF", "DIG"},
    {"C4F", "DIG"},
    {"TRK", "DIG"},
    {"EDA", "DIG"},
    {"APR", "PKT"},
    {"PAC", "PKT"},
}};

// The digits of the channel number and the frequency as the bank file holds them.
std::string FiledInteger(long value) {
  std::string text = IntegerText(value);
  if (text.front() == ' ') text.erase(0, 1);
  return text;
}

void AppendText(std::string& out, std::string_view cp437) {
  AppendCsvField(out, Cp437ToUtf8(std::string(WithoutTrailingBlanks(cp437))));
}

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
  kColumnCount
};
constexpr std::array<std::string_view, kColumnCount> kColumnNames = {
    "Location", "Name",        "Frequency",       "Mode",
    "Comment",  "KelvaroMode", "KelvaroLocation", "KelvaroOther"};
constexpr long kAbsent = -1;

struct CsvRow {
  long line = 0;
  long channel = 0;
  Frequency frequency;
  std::string mode, location, description, other;
};

class Importer {
 public:
  explicit Importer(const ImportOptions& options) : options_(options) { columns_.fill(kAbsent); }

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
      if (rows_.size() == static_cast<std::size_t>(kSlotCount)) {
        throw CsvError("line " + std::to_string(reader.RecordLine()) + ": more than " +
                           std::to_string(kSlotCount) +
                           " channels; a bank holds at most 105 (106 from a first channel of 0, "
                           "100, 200, ... or 900)",
                       reader.RecordLine());
      }
      rows_.push_back(ReadRow(reader.RecordLine(), cells));
    }
  }

  void Make(BankRecord& bank, BankRow& row) const {
    if (rows_.empty() && (!options_.firstChannel || !options_.channelCount)) {
      throw CsvError(
          "the file holds no channels; --first-channel and --channels make an empty bank");
    }
    const long firstChannel = options_.firstChannel.value_or(LowestChannel());
    if (firstChannel + kHighestChannelCount > kHighestChannel) {
      throw CsvError("a bank cannot begin at channel " + std::to_string(firstChannel) +
                     ": its channel numbers run past " + std::to_string(kHighestChannel));
    }
    const int slotBase = SlotBaseOf(static_cast<float>(firstChannel));
    int channelCount = 0;
    if (options_.channelCount) {
      channelCount = *options_.channelCount;
    } else {
      const long highest = HighestChannel();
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
    header.description = options_.description.substr(0, kBankDescriptionWidth);
    std::replace(header.description.begin(), header.description.end(), '"', '\'');
    header.bankNumber = static_cast<std::int16_t>(options_.bankNumber);
    header.channelCount = static_cast<std::int16_t>(channelCount);
    header.firstChannel = static_cast<float>(firstChannel);
    header.slotBase = slotBase;

    auto channels = std::make_unique<BankRow>();
    for (long slot = slotBase; slot <= channelCount; ++slot) {
      (*channels)[static_cast<std::size_t>(slot)].channelNumber =
          static_cast<std::int16_t>(slot + firstChannel - slotBase);
    }
    for (const CsvRow& csv : rows_) {
      if (csv.channel < firstChannel || csv.channel > lastChannel) {
        throw CsvError(Where(csv.line, kLocation) + "channel " + std::to_string(csv.channel) +
                           " is not in the bank, whose channels run from " +
                           std::to_string(firstChannel) + " to " + std::to_string(lastChannel),
                       csv.line, columns_[kLocation] + 1);
      }
      ChannelRecord& record =
          (*channels)[static_cast<std::size_t>(csv.channel - firstChannel + slotBase)];
      record.channelNumber = static_cast<std::int16_t>(csv.channel);
      record.frequency = csv.frequency;
      record.mode = StoredText(csv.mode, kModeWidth);
      record.location = StoredText(csv.location, kLocationWidth);
      record.description = StoredText(csv.description, kDescriptionWidth);
      record.other = StoredText(csv.other, kOtherWidth);
    }
    bank = std::move(header);
    row = *channels;
  }

 private:
  void ReadHeader(CsvReader& reader) {
    // Blank lines before the header are passed over.
    bool anything = false;
    while (!anything && !reader.AtEnd()) {
      anything = reader.ReadRecord([&](long column, std::string_view name) {
        for (std::size_t which = 0; which < kColumnCount; ++which) {
          if (columns_[which] == kAbsent &&
              EqualsIgnoringAsciiCase(Trimmed(name), kColumnNames[which])) {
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

  std::string Where(long line, Column column) const {
    return "line " + std::to_string(line) + ", column " + std::to_string(columns_[column] + 1) +
           " (" + std::string(kColumnNames[column]) + "): ";
  }

  [[noreturn]] void Refuse(long line, Column column, const std::string& what) const {
    throw CsvError(Where(line, column) + what, line, columns_[column] + 1);
  }

  std::string Text(long line, Column column, std::string_view cell) const {
    bool valid = true;
    std::string text = Cp437FromUtf8(cell, &valid);
    if (!valid) Refuse(line, column, "the text is not UTF-8");
    return text;
  }

  long ReadChannel(long line, std::string_view cell) const {
    const std::string_view digits = Trimmed(cell);
    std::string_view number = digits;
    if (!number.empty() && number.front() == '+') number.remove_prefix(1);
    long value = 0;
    const auto result = std::from_chars(number.data(), number.data() + number.size(), value);
    if (number.empty() || result.ptr != number.data() + number.size()) {
      Refuse(line, kLocation, "'" + std::string(cell) + "' is not a channel number");
    }
    if (result.ec != std::errc() || value < kLowestChannel || value > kHighestChannel) {
      Refuse(line, kLocation,
             "channel " + std::string(digits) + " is beyond the channel numbers a bank holds (" +
                 std::to_string(kLowestChannel) + " to " + std::to_string(kHighestChannel) + ")");
    }
    return value;
  }

  Frequency ReadFrequency(long line, std::string_view cell) const {
    const std::string_view number = Trimmed(cell);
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
      Refuse(line, kFrequency, "'" + std::string(cell) + "' is not a frequency in MHz");
    }
    const std::optional<Frequency> read = kelvaro::ReadFrequency(number);
    const Frequency frequency = read.value_or(Frequency());
    if (!read || frequency.empty() || frequency > kHighestFrequency ||
        frequency < kLowestFrequency) {
      Refuse(line, kFrequency,
             "a channel cannot hold the frequency " + std::string(number) +
                 " MHz: it must not be 0, and lie from -99999999 to 999999999");
    }
    return frequency;
  }

  CsvRow ReadRow(long line, const std::array<std::string, kColumnCount>& cells) const {
    CsvRow row;
    row.line = line;
    if (columns_[kLocation] == kAbsent) {
      // Without a Location column the rows are the channels in order.
      row.channel = options_.firstChannel.value_or(1) + static_cast<long>(rows_.size());
      if (row.channel > kHighestChannel) {
        throw CsvError("line " + std::to_string(line) + ": channel " + std::to_string(row.channel) +
                           " is beyond the channel numbers",
                       line);
      }
    } else {
      row.channel = ReadChannel(line, cells[kLocation]);
      for (const CsvRow& earlier : rows_) {
        if (earlier.channel == row.channel) {
          Refuse(line, kLocation,
                 "channel " + std::to_string(row.channel) + " is on line " +
                     std::to_string(earlier.line) + " already");
        }
      }
    }
    row.frequency = ReadFrequency(line, cells[kFrequency]);
    row.description = Text(line, kName, cells[kName]);

    // KELVARO's own columns hold the exact texts, as long as CHIRP's columns still say what
    // they said when the file was written; a mode or comment changed since then wins.
    const std::string chirpMode = Text(line, kMode, cells[kMode]);
    const std::string exactMode = Text(line, kExactMode, cells[kExactMode]);
    if (columns_[kExactMode] != kAbsent &&
        (columns_[kMode] == kAbsent || Trimmed(chirpMode) == ChirpMode(exactMode))) {
      row.mode = exactMode;
    } else {
      row.mode = ModeOfChirp(chirpMode);
    }

    const std::string comment = Text(line, kComment, cells[kComment]);
    const std::string exactLocation =
        StoredText(Text(line, kExactLocation, cells[kExactLocation]), kLocationWidth);
    const std::string exactOther =
        StoredText(Text(line, kExactOther, cells[kExactOther]), kOtherWidth);
    if (columns_[kExactLocation] != kAbsent && columns_[kExactOther] != kAbsent &&
        (columns_[kComment] == kAbsent || comment == ChannelComment(exactLocation, exactOther))) {
      row.location = exactLocation;
      row.other = exactOther;
    } else {
      SplitComment(comment, row.location, row.other);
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

  long LowestChannel() const {
    long lowest = kHighestChannel;
    for (const CsvRow& row : rows_) lowest = std::min(lowest, row.channel);
    return lowest;
  }

  long HighestChannel() const {
    long highest = kLowestChannel;
    for (const CsvRow& row : rows_) highest = std::max(highest, row.channel);
    return highest;
  }

  const ImportOptions& options_;
  std::array<long, kColumnCount> columns_;
  std::vector<CsvRow> rows_;
};

}  // namespace

std::string ChirpMode(std::string_view mode) {
  const std::string upper = UpperAscii(Trimmed(mode));
  if (upper.empty()) return kAutoMode;
  for (const ModeName& name : kModeNames) {
    if (name.mode == upper) return std::string(name.chirp);
  }
  return kAutoMode;
}

std::string ModeOfChirp(std::string_view chirpMode) {
  const std::string_view mode = Trimmed(chirpMode);
  if (EqualsIgnoringAsciiCase(mode, kAutoMode)) return "";
  for (const ModeName& name : kModeNames) {
    if (name.chirp.size() > kModeWidth && EqualsIgnoringAsciiCase(mode, name.chirp)) {
      return std::string(name.mode);
    }
  }
  return std::string(mode);
}

std::string ChannelComment(std::string_view location, std::string_view other) {
  const std::string_view place = WithoutTrailingBlanks(location);
  const std::string_view more = WithoutTrailingBlanks(other);
  if (place.empty() && more.empty()) return "";
  std::string comment(place);
  comment.append(kCommentSeparator);
  comment.append(more);
  return std::string(WithoutTrailingBlanks(comment));
}

std::string ExportCsv(const BankRecord& bank, const BankRow& row) {
  std::string out;
  out.reserve(256 + 160 * static_cast<std::size_t>(std::max<int>(bank.channelCount, 0)));
  out.append(kChirpCsvHeader);
  out.append(kLineEnd);
  const int slotBase = SlotBaseOf(bank.firstChannel);
  const long last = std::min<long>(bank.channelCount, kHighestChannelCount);
  for (long slot = slotBase; slot <= last; ++slot) {
    const ChannelRecord& record = row[static_cast<std::size_t>(slot)];
    if (record.frequency.empty()) continue;
    out.append(FiledInteger(FiledChannelNumber(bank, slot, record)));
    out.push_back(',');
    AppendText(out, record.description);
    out.push_back(',');
    out.append(CsvFrequency(record.frequency));
    out.push_back(',');
    out.append(kSimplexNoTone);
    out.append(ChirpMode(record.mode));
    out.append(kDefaultStepNoSkip);
    AppendText(out, ChannelComment(record.location, record.other));
    out.append(kNoDigitalVoice);
    out.push_back(',');
    AppendText(out, record.mode);
    out.push_back(',');
    AppendText(out, record.location);
    out.push_back(',');
    AppendText(out, record.other);
    out.append(kLineEnd);
  }
  return out;
}

ImportOptions ImportOptionsOf(const BankRecord& bank) {
  ImportOptions options;
  options.bankNumber = bank.bankNumber;
  options.description = bank.description;
  options.firstChannel = static_cast<long>(bank.firstChannel);
  options.channelCount = bank.channelCount;
  return options;
}

void ImportCsv(std::string_view bytes, const ImportOptions& options, BankRecord& bank,
               BankRow& row) {
  Importer importer(options);
  importer.Read(bytes);
  importer.Make(bank, row);
}

}  // namespace kelvaro
