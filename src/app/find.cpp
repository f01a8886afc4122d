/*
 * Searches bank files one after another for a frequency or a text, and writes what matches as
 * plain lines or CSV rows. RunFind builds one Query from the options; its constructor settles
 * through QueriedFrequency which of the two is sought, and matches then judges the channels that
 * hold a frequency. Output is gathered for one bank and written before the next is read, so
 * earlier matches stand when a later file cannot be read. A failed write ends the search at once.
 */
#include "app/find.h"

#include <array>
#include <memory>

#include "app/command_banks.h"
#include "app/exchange.h"
#include "bank/bank.h"
#include "files/chirp_csv.h"
#include "files/csv.h"
#include "files/quoting.h"
#include "platform/ascii.h"
#include "platform/cp437.h"

namespace kelvaro {

// The extern declaration in find.h gives this const its external linkage; a const at namespace
// scope would otherwise be visible in this source alone.
const char* const kFindUsage =
    "Usage: kelvaro find [OPTION]... QUERY [BANKFILE]...\n"
    "Find the channels of the bank files that hold QUERY; without BANKFILE, of the\n"
    "current directory's bank files (NAME.#N). A QUERY that reads as a frequency in\n"
    "MHz finds the channels at that frequency, to the hertz; any other finds the\n"
    "channels whose description, location, additional information or mode holds\n"
    "it, capitals and small letters alike.\n"
    "\n"
    "      --within=KHZ   a frequency up to KHZ kilohertz away is found too\n"
    "                       (--within=12.5: 12,500 Hz either side)\n"
    "      --text         QUERY is a text, also where it reads as a frequency\n"
    "      --field=FIELD  look for the text in FIELD alone: description, location,\n"
    "                       other or mode (again for another field)\n"
    "      --format=csv   write the channels as the rows of an export of several\n"
    "                       banks (kelvaro export BANKFILE... --output=CSVFILE)\n"
    "  -h, --help         display this help and exit\n"
    "      --version      output version information and exit\n"
    "\n"
    "Each channel found is one line: the bank file, the channel number and the\n"
    "frequency, with colons between them, then its mode, location, description and\n"
    "additional information, with tabs between them, as the bank holds them:\n"
    "  POLICE.#3:12:460.0250<TAB>NFM<TAB>CITY HALL ANNEX<TAB>POLICE DISPATCH<TAB>...\n"
    "\n"
    "Examples:\n"
    "  kelvaro find 460.025 ~/banks/*.#*\n"
    "  kelvaro find --within=12.5 154.43\n"
    "  kelvaro find fire\n"
    "  kelvaro find --text 911\n"
    "  kelvaro find --field=location 'station 2' ~/banks/*.#*\n"
    "\n"
    "Exit status, as grep(1) has it: 0 when a channel was found, 1 when none was, 2\n"
    "for a wrong command line or a bank file that could not be read (the others are\n"
    "still searched).\n";

namespace {

struct FieldName {
  std::string_view name;
  TextField field;
};
constexpr std::array<FieldName, 4> kFieldNames = {{
    {"description", TextField::Description},
    {"location", TextField::Location},
    {"other", TextField::Other},
    {"mode", TextField::Mode},
}};

constexpr std::int64_t kHertzPerKilohertz = 1000;

// The reference is into channel itself, so it holds only as long as the channel does. Mode leaves
// the switch for the return after it, which gives the function a value on every path.
const std::string& TextOf(const ChannelRecord& channel, TextField field) {
  switch (field) {
    case TextField::Description:
      return channel.description;
    case TextField::Location:
      return channel.location;
    case TextField::Other:
      return channel.other;
    case TextField::Mode:
      break;
  }
  return channel.mode;
}

// A text with its capitals made small, so that a query matches without regard to case.
std::string Folded(std::string_view text) {
  std::string folded(text);
  for (char& c : folded) c = LowerAscii(c);
  return folded;
}

// What a channel is matched against: a frequency and its distance, or a text in some fields.
class Query {
 public:
  // When frequency_ is set, the text and the fields prepared here go unused. One character lacking
  // in code page 437 is enough to clear matchesText_, since the converted text would no longer be
  // what was typed.
  explicit Query(const FindOptions& options)
      : frequency_(QueriedFrequency(options)), within_(options.withinHertz) {
    int lacking = 0;
    // Bank texts are code page 437: a query with a character it lacks matches none of them.
    text_ = Folded(Cp437FromUtf8(options.query, nullptr, &lacking));
    matchesText_ = lacking == 0;
    fields_ = options.fields;
    if (fields_.empty()) {
      fields_ = {TextField::Description, TextField::Location, TextField::Other, TextField::Mode};
    }
  }

  bool matches(const ChannelRecord& channel) const {
    if (frequency_) {
      // The difference is signed, so its size is compared, and the limit itself still matches: for
      // 460.0250 within 12,500 Hz, a channel at 460.0375 is 12,500 Hz away and is found. A limit
      // of 0 leaves only the same hertz.
      const std::int64_t distance = channel.frequency.hertz() - frequency_->hertz();
      return (distance < 0 ? -distance : distance) <= within_;
    }
    if (!matchesText_) return false;
    for (TextField field : fields_) {
      // The padding is the file's, not the channel's: "E " is not in every text ending in E.
      const std::string text = Folded(WithoutTrailingBlanks(TextOf(channel, field)));
      // The query keeps its own trailing blanks: "fire " is found in "FIRE DEPT", but not in a
      // field that holds just "FIRE".
      if (text.find(text_) != std::string::npos) return true;
    }
    return false;
  }

 private:
  std::optional<Frequency> frequency_;
  std::int64_t within_;
  std::string text_;
  bool matchesText_ = true;
  std::vector<TextField> fields_;
};

std::string Utf8Text(std::string_view cp437) {
  return Cp437ToUtf8(std::string(WithoutTrailingBlanks(cp437)));
}

// POLICE.#3:12:460.0250<TAB>NFM<TAB>CITY HALL ANNEX<TAB>POLICE DISPATCH NORT<TAB>PRIMARY
std::string MatchLine(const std::string& path, const BankRecord& bank, const BankRow& row,
                      long slot) {
  const ChannelRecord& channel = row[static_cast<std::size_t>(slot)];
  return QuotedIfNeeded(path) + ":" + ChannelText(bank, row, slot) + ":" +
         MessageFrequency(channel.frequency) + "\t" + Utf8Text(channel.mode) + "\t" +
         Utf8Text(channel.location) + "\t" + Utf8Text(channel.description) + "\t" +
         Utf8Text(channel.other) + "\n";
}

}  // namespace

// The word must match exactly, small letters included: "Location" gives nullopt.
std::optional<TextField> TextFieldNamed(std::string_view name) {
  for (const FieldName& entry : kFieldNames) {
    if (entry.name == name) return entry.field;
  }
  return std::nullopt;
}

std::optional<std::int64_t> KilohertzAsHertz(std::string_view kilohertz) {
  // Read as if it were megahertz, the text's value comes to the millihertz; a tolerance finer
  // than the hertz that frequencies are kept to would round, so it is refused.
  const FrequencyReading read = ReadFrequency(kilohertz);
  // "12.5" is read as 12,500,000 Hz and gives 12,500; "0.0005" is read as 500 Hz, which 1000 does
  // not divide, and is refused.
  const std::int64_t hertz = read.frequency.hertz();
  if (!read.read() || read.rounded || hertz < 0 || hertz % kHertzPerKilohertz != 0) {
    return std::nullopt;
  }
  return hertz / kHertzPerKilohertz;
}

std::optional<Frequency> QueriedFrequency(const FindOptions& options) {
  // Naming a field makes the query a text even where it would read as a frequency, just as --text
  // does.
  if (options.text || !options.fields.empty()) return std::nullopt;
  const FrequencyReading read = ReadFrequency(options.query);
  if (!read.read()) return std::nullopt;
  return read.frequency;
}

int RunFind(const FindOptions& options, std::FILE* out, std::FILE* err) {
  const std::optional<std::vector<std::string>> bankFiles = BankFilesToRead(options.bankFiles, err);
  if (!bankFiles) return kFindTrouble;
  const Query query(options);
  bool matched = false;
  bool unreadable = false;
  for (const std::string& path : *bankFiles) {
    NamedBank bank;
    if (!ReadBank(path, bank.header, *bank.row, err)) {
      unreadable = true;
      continue;
    }
    // The slots the bank file holds, as an export of it has them.
    std::string lines;
    // For CSV, matches are copied to the same slots they have in the bank, because the place in
    // the row is what ties a channel to its number.
    auto found = std::make_unique<BankRow>();
    for (long slot = SlotBaseOf(bank.header.firstChannel); slot <= LastFiledSlot(bank.header);
         ++slot) {
      const ChannelRecord& channel = (*bank.row)[static_cast<std::size_t>(slot)];
      // A channel without a frequency is passed over before the query sees it, even where its
      // texts would match.
      if (channel.frequency.empty() || !query.matches(channel)) continue;
      if (options.format == FindFormat::Lines) {
        lines += MatchLine(path, bank.header, *bank.row, slot);
      } else {
        // The header goes out once, ahead of the first match of the whole search. Assigning loses
        // nothing: in this format the rows are added only after the loop, so lines is still empty.
        if (!matched) lines = std::string(kChirpCsvBanksHeader) + "\r\n";
        (*found)[static_cast<std::size_t>(slot)] = channel;
      }
      matched = true;
    }
    if (options.format == FindFormat::Csv) {
      // Without a slash, find_last_of gives npos, and npos + 1 wraps to 0, so the whole path is
      // the name.
      bank.fileName = path.substr(path.find_last_of('/') + 1);
      bank.row = std::move(found);
      lines += ExportCsvRows(bank);
    }
    if (!lines.empty() && !WriteStream(out, err, lines)) return kFindTrouble;
  }
  // An unreadable file outweighs a match: the status is 2 even when matches were written.
  if (unreadable) return kFindTrouble;
  return matched ? kFindMatched : kFindNothing;
}

}  // namespace kelvaro
