/*
 * Writes banks as CHIRP CSV text and translates modes both ways between the bank's three-character
 * field and CHIRP's names. Both exports end in AppendRows, which skips slots without a frequency
 * and builds each row in the column order of the header lines. An export of one bank passes it no
 * bank columns; for several banks, ExportCsvRows prepares those columns once per bank. Channel
 * numbers are compared across all banks before any row is written, so a clash throws instead of
 * giving part of a CSV.
 */
#include "files/chirp_csv.h"

#include <algorithm>
#include <array>
#include <map>

#include "files/bankfile.h"
#include "files/csv.h"
#include "files/quoting.h"
#include "kit/numbers.h"
#include "platform/ascii.h"
#include "platform/cp437.h"

namespace kelvaro {

const char* const kChirpCsvHeader =
    "Location,Name,Frequency,Duplex,Offset,Tone,rToneFreq,cToneFreq,DtcsCode,DtcsPolarity,Mode,"
    "TStep,Skip,Comment,URCALL,RPT1CALL,RPT2CALL,DVCODE,KelvaroMode,KelvaroLocation,KelvaroOther";

// Repeats the columns of kChirpCsvHeader and adds five, in the order in which ExportCsvRows builds
// them; a change to one needs the other.
const char* const kChirpCsvBanksHeader =
    "Location,Name,Frequency,Duplex,Offset,Tone,rToneFreq,cToneFreq,DtcsCode,DtcsPolarity,Mode,"
    "TStep,Skip,Comment,URCALL,RPT1CALL,RPT2CALL,DVCODE,KelvaroMode,KelvaroLocation,KelvaroOther,"
    "KelvaroBank,KelvaroDescription,KelvaroFirstChannel,KelvaroChannels,KelvaroFile";

namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kCommentSeparator = " | ";
constexpr const char* kAutoMode = "Auto";

// CHIRP's defaults for what a bank does not hold: simplex, no tone, 5 kHz steps. Between the
// Duplex and the Comment columns, and after it: URCALL, RPT1CALL, RPT2CALL, DVCODE.
constexpr std::string_view kSimplexNoTone = ",0.000000,,88.5,88.5,023,NN,";
// The first comma ends Mode, and the last two leave Skip empty and open Comment.
constexpr std::string_view kDefaultStepNoSkip = ",5.00,,";
// The first comma ends Comment and the others part four empty columns; AppendRows adds the comma
// before KelvaroMode itself.
constexpr std::string_view kNoDigitalVoice = ",,,,";

// Modes: CHIRP's names and the other names scanner listings use for them.
struct ModeName {
  std::string_view mode;  // upper case, as typed into the three-character field
  std::string_view chirp;
};

// Order matters where a long CHIRP name occurs twice: ModeOfChirp takes the first match, so "RTTY"
// comes back as "RTY" and not as the later "RTT".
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

}  // namespace

// Blanks and case are evened out before the table is searched, so " nbf" is looked up as "NBF" and
// gives "NFM".
std::string ChirpMode(std::string_view mode) {
  const std::string upper = UpperAscii(TrimmedField(mode));
  if (upper.empty()) return kAutoMode;
  for (const ModeName& name : kModeNames) {
    if (name.mode == upper) return std::string(name.chirp);
  }
  return kAutoMode;
}

std::string ModeOfChirp(std::string_view chirpMode) {
  const std::string_view mode = TrimmedField(chirpMode);
  // Must come before the search: "Auto" is longer than the mode field, so the table would
  // otherwise turn it into "AUT" instead of a blank mode.
  if (EqualsIgnoringAsciiCase(mode, kAutoMode)) return "";
  for (const ModeName& name : kModeNames) {
    // Only names too long for the field are translated; "NFM" passes through as it is. An unknown
    // long name also passes through uncut, so fitting it to the field is left to the caller.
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
  // With no other text the separator's last blank is cut, but its bar stays and still marks the
  // text before it as the location.
  return std::string(WithoutTrailingBlanks(comment));
}

int BankNumberOfFileName(std::string_view path) {
  const std::size_t slash = path.find_last_of('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const std::size_t mark = name.find(".#");
  // For "BANKS/BANK1.#3" the name is "BANK1.#3" and the mark stands at 5, which is also the length
  // of the part before it; 0 or more than 8 is refused.
  if (mark == std::string_view::npos || mark < 1 || mark > 8) return -1;
  for (char c : name.substr(0, mark)) {
    const bool fits = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                      c == '_' || c == '-';
    if (!fits) return -1;
  }
  const std::string_view number = name.substr(mark + 2);
  // A leading zero is refused, so each bank number has one spelling: "0" passes, "03" does not.
  // Two digits at most also keep the sum below small.
  if (number.empty() || number.size() > 2 || (number.size() > 1 && number.front() == '0')) {
    return -1;
  }
  long bankNumber = 0;
  for (char c : number) {
    if (c < '0' || c > '9') return -1;
    bankNumber = bankNumber * 10 + (c - '0');
  }
  if (bankNumber > kHighestBankNumber) return -1;
  return static_cast<int>(bankNumber);
}

namespace {

// The rows of a bank's channels; each ends with the bank's columns, when given.
void AppendRows(std::string& out, const BankRecord& bank, const BankRow& row,
                std::string_view bankColumns) {
  const int slotBase = SlotBaseOf(bank.firstChannel);
  // Covers the same slots as WriteBankFile; the cap bounds the slot index whatever count the
  // header holds.
  const long last = std::min<long>(bank.channelCount, kHighestChannelCount);
  for (long slot = slotBase; slot <= last; ++slot) {
    const ChannelRecord& record = row[static_cast<std::size_t>(slot)];
    if (record.frequency.empty()) continue;
    // With a first channel of 200, the slot three past the slot base is exported as 203, whatever
    // number its record stores. Unlike WriteBankFile, this leaves the record as it was.
    out.append(FiledInteger(FiledChannelNumber(bank, slot, record)));
    out.push_back(',');
    AppendText(out, record.description);
    out.push_back(',');
    out.append(CsvFrequency(record.frequency));
    out.push_back(',');
    out.append(kSimplexNoTone);
    // Appended without AppendCsvField, which holds as long as no CHIRP name in the table contains
    // a comma or a quote.
    out.append(ChirpMode(record.mode));
    out.append(kDefaultStepNoSkip);
    AppendText(out, ChannelComment(record.location, record.other));
    out.append(kNoDigitalVoice);
    out.push_back(',');
    // ChirpMode loses detail, since "NBF" and "FMN" both become "NFM", so the bank's own mode text
    // follows in a column of its own.
    AppendText(out, record.mode);
    out.push_back(',');
    AppendText(out, record.location);
    out.push_back(',');
    AppendText(out, record.other);
    // Brings its own leading comma, so an empty text adds no column.
    out.append(bankColumns);
    out.append(kLineEnd);
  }
}

}  // namespace

std::string ExportCsv(const BankRecord& bank, const BankRow& row) {
  std::string out;
  // Only an estimate to save reallocations; the lower bound of 0 keeps a negative count from
  // becoming a huge size.
  out.reserve(256 + 160 * static_cast<std::size_t>(std::max<int>(bank.channelCount, 0)));
  out.append(kChirpCsvHeader);
  out.append(kLineEnd);
  AppendRows(out, bank, row, "");
  return out;
}

std::string ExportCsv(const std::vector<const NamedBank*>& banks) {
  // Maps each channel number to the index in banks of the bank that first held it, so that a clash
  // can name the earlier file.
  std::map<long, std::size_t> bankOfChannel;
  for (std::size_t i = 0; i < banks.size(); ++i) {
    const NamedBank& bank = *banks[i];
    const long last = std::min<long>(bank.header.channelCount, kHighestChannelCount);
    for (long slot = SlotBaseOf(bank.header.firstChannel); slot <= last; ++slot) {
      const ChannelRecord& record = (*bank.row)[static_cast<std::size_t>(slot)];
      if (record.frequency.empty()) continue;
      const long channel = FiledChannelNumber(bank.header, slot, record);
      // emplace leaves an existing entry alone, so after a clash at->second is still the earlier
      // bank. A number repeated within one bank is caught too.
      const auto [at, added] = bankOfChannel.emplace(channel, i);
      if (!added) {
        throw CsvError(Quoted(banks[at->second]->fileName) + " and " + Quoted(bank.fileName) +
                       " both hold channel " + std::to_string(channel) +
                       "; a CSV holds each channel number once");
      }
    }
  }
  std::string out;
  out.append(kChirpCsvBanksHeader);
  out.append(kLineEnd);
  for (const NamedBank* bank : banks) out.append(ExportCsvRows(*bank));
  return out;
}

std::string ExportCsvRows(const NamedBank& bank) {
  // These columns are the same for every row of the bank, so they are built once; the leading
  // comma joins them to the row's last channel column.
  std::string columns = "," + std::to_string(bank.header.bankNumber) + ",";
  AppendCsvField(columns, Cp437ToUtf8(bank.header.description));
  columns += "," + FiledInteger(static_cast<long>(bank.header.firstChannel)) + "," +
             std::to_string(bank.header.channelCount) + ",";
  // The file name goes in as it stands, without the code page conversion that the description
  // gets.
  AppendCsvField(columns, bank.fileName);
  std::string out;
  AppendRows(out, bank.header, *bank.row, columns);
  return out;
}
}  // namespace kelvaro
