/*
 * Checks the exchange between banks and CSV files in CHIRP's column layout, in both directions.
 * Export turns a header and row into text; import parses text, fits the values to the channel
 * fields and fills a header and row that the test holds locally. The round trips chain the two
 * through the bank file format and compare bytes, once with all columns and, where possible, with
 * CHIRP's own alone. Further tests cover how a bank is chosen for the channels found, which files
 * are refused and with what message, what is reported when a value is changed, and how several
 * banks share one CSV.
 */
#include "files/chirp_csv.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "bank/bank.h"
#include "files/bankfile.h"
#include "kit/numbers.h"
#include "support/bank_builder.h"
#include "support/import_options.h"

namespace kelvaro {
namespace {

using namespace frequency_literals;
using testing::ImportOptionsOf;

using testing::Bank;

// The bank file that importing the CSV writes.
std::string ImportedFile(const std::string& csv, const ImportOptions& options) {
  // The header starts out blank, so what the CSV does not say, such as the bank number and the
  // description, has to come from the options. Comparing the written file checks header and row at
  // the same time.
  BankRecord header;
  auto row = std::make_unique<BankRow>();
  ImportCsv(csv, options, header, *row);
  return WriteBankFile(header, *row);
}

// Hands the parsed header back through the parameter, because the round trip needs it to build the
// import options.
std::string ExportOfFile(const std::string& file, BankRecord& header) {
  auto row = std::make_unique<BankRow>();
  ParseBankFile(file, header, *row);
  return ExportCsv(header, *row);
}

// CHIRP keeps only its own columns when it saves a file: the first 18 of every line.
std::string ChirpColumnsOnly(const std::string& csv) {
  std::string out;
  std::size_t start = 0;
  while (start < csv.size()) {
    // Each line must end in CR LF, the last one too, as ExportCsv writes them. Lines are split
    // without regard to quotes, so a quoted field must not hold a line break here.
    const std::size_t end = csv.find("\r\n", start);
    const std::string line = csv.substr(start, end - start);
    int commas = 0;
    bool quoted = false;
    std::size_t cut = line.size();
    for (std::size_t i = 0; i < line.size(); ++i) {
      // A doubled quote inside a quoted field flips the state twice and leaves it as it was, so no
      // special case is needed. Commas inside quotes, as in "Fire, rescue", are not counted.
      if (line[i] == '"') quoted = !quoted;
      // The 18th comma outside quotes ends the 18th column. The cut is made in front of it, so the
      // comma goes too; a line with fewer columns is kept whole.
      if (line[i] == ',' && !quoted && ++commas == 18) {
        cut = i;
        break;
      }
    }
    out += line.substr(0, cut) + "\r\n";
    start = end + 2;
  }
  return out;
}

constexpr const char* kHeader =
    "Location,Name,Frequency,Duplex,Offset,Tone,rToneFreq,cToneFreq,DtcsCode,DtcsPolarity,Mode,"
    "TStep,Skip,Comment,URCALL,RPT1CALL,RPT2CALL,DVCODE,KelvaroMode,KelvaroLocation,KelvaroOther";

// Just the four filled channels of ten get a row. The comment column joins location and other with
// a bar, and the bar stays when one side is empty: "County |" is a location alone and " | Beacon"
// an other text alone. Both empty leaves the column empty. NBF and XYZ become NFM and Auto in
// CHIRP's mode column, while the last three columns keep the stored texts. Bytes 82 and E9 of code
// page 437 come out as the UTF-8 letters é and Θ.
TEST(ChirpCsvExport, WritesChirpsColumnsThenTheExactTexts) {
  Bank bank(3, 10, 1.0f, "Police and fire");
  bank.Channel(1, "154.135", "FM", "Downtown", "Dispatch", "Channel A")
      .Channel(3, "151.1375", "NBF", "County", "Fire, rescue", "")
      .Channel(4, "1240.0125", "XYZ", "", "", "Beacon \x82t\xE9")
      .Channel(10, "0.5", "", "", "", "");
  const std::string csv = ExportCsv(bank.header, *bank.row);
  EXPECT_EQ(csv, std::string(kHeader) + "\r\n" +
                     "1,Dispatch,154.135000,,0.000000,,88.5,88.5,023,NN,FM,5.00,,"
                     "Downtown | Channel A,,,,,FM,Downtown,Channel A\r\n"
                     "3,\"Fire, rescue\",151.137500,,0.000000,,88.5,88.5,023,NN,NFM,5.00,,"
                     "County |,,,,,NBF,County,\r\n"
                     "4,,1240.012500,,0.000000,,88.5,88.5,023,NN,Auto,5.00,, | Beacon étΘ,,,,,"
                     "XYZ,,Beacon étΘ\r\n"
                     "10,,0.500000,,0.000000,,88.5,88.5,023,NN,Auto,5.00,,,,,,,,,\r\n");
}

TEST(ChirpCsvExport, NumbersChannelsAsTheBankFileDoes) {
  // From a first channel of 100 the file numbers each channel by its slot, whatever the slot
  // holds; below 100 it keeps the stored number.
  Bank high(1, 5, 100.0f, "HIGH");
  // Channel 102 of a bank from 100 sits in slot 2. Its stored number is then changed to 7 behind
  // the builder's back, and the export must still say 102.
  high.Channel(102, "460.5");
  (*high.row)[2].channelNumber = 7;
  Bank low(1, 5, 50.0f, "LOW");
  low.Channel(52, "460.5");
  // Skips the header line and its CR LF, then takes just enough characters for the first column of
  // the first row. The comma is included so that a longer number would not match.
  EXPECT_EQ(ExportCsv(high.header, *high.row).substr(std::string(kHeader).size() + 2, 4), "102,");
  EXPECT_EQ(ExportCsv(low.header, *low.row).substr(std::string(kHeader).size() + 2, 3), "52,");
}

// Six decimals of a megahertz are single hertz, so the column can hold any stored frequency
// exactly. The two nine-character whole numbers lie outside the range the import accepts; they
// check the export alone.
TEST(ChirpCsvExport, WritesTheFrequencyExactlyWithSixDecimals) {
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"151.1375", "151.137500"},
      {"1240.0125", "1240.012500"},
      {"1234.5678", "1234.567800"},
      {"9999.9999", "9999.999900"},
      {"999999999", "999999999.000000"},
      {"-99999999", "-99999999.000000"},
      {".0001", "0.000100"},
      {"162.4", "162.400000"},
  };
  for (const auto& [typed, written] : cases) {
    Bank bank(0, 1, 1.0f, "F");
    bank.Channel(1, typed);
    const std::string csv = ExportCsv(bank.header, *bank.row);
    // The commas on both sides make the whole field match, so a value with extra digits in front
    // or behind would be noticed.
    EXPECT_NE(csv.find(std::string(",") + written + ","), std::string::npos) << typed << "\n"
                                                                             << csv;
  }
}

// A mode field holds three characters, so longer CHIRP names need codes of their own. A plain cut
// would turn both RTTY and RTTYR into RTT, and both NCW and NCWR into NCW, and the way back could
// not tell them apart. The imported mode is padded first, as it would be in a stored channel.
TEST(ChirpCsvModes, EveryChirpModeComesBackAsItself) {
  for (const char* mode :
       {"WFM", "FM",  "NFM",  "AM",  "NAM", "DV",   "USB",   "LSB", "CW",   "RTTY", "DIG",
        "PKT", "NCW", "NCWR", "CWR", "P25", "Auto", "RTTYR", "FSK", "FSKR", "DMR"}) {
    const std::string imported = ModeOfChirp(mode);
    EXPECT_LE(imported.size(), kModeWidth) << mode;
    EXPECT_EQ(ChirpMode(FitText(imported, kModeWidth)), mode);
  }
}

// These are modes a user may have typed that are not CHIRP's names. Case and blanks on either side
// do not matter, near relatives are mapped to one CHIRP mode, and a blank or unknown mode gives
// Auto rather than an error.
TEST(ChirpCsvModes, OtherModesBecomeTheNearestChirpMode) {
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"fm ", "FM"},   {"NBF", "NFM"},  {"FMN", "NFM"}, {"W  ", "WFM"}, {"BFM", "WFM"},
      {"SSB", "USB"},  {"AMN", "NAM"},  {"DST", "DV"},  {"NXD", "DIG"}, {"APC", "P25"},
      {"   ", "Auto"}, {"XYZ", "Auto"}, {" AM", "AM"},  {"APR", "PKT"},
  };
  for (const auto& [mode, chirp] : cases) EXPECT_EQ(ChirpMode(mode), chirp) << mode;
}

// Round trips: a bank file exported and imported again with the bank's own description, first
// channel and channel count is the same file, byte for byte.
struct RoundTripCase {
  const char* name;
  // A function rather than a finished bank, so each bank is built when its test runs and not while
  // the parameters are being set up.
  Bank (*make)();
  bool chirpColumnsSuffice;  // the CHIRP columns alone carry everything
};
// GoogleTest finds this function by its name and argument type and uses it to show the parameter,
// which makes a failure name the case instead of dumping the bytes of the struct.
void PrintTo(const RoundTripCase& test, std::ostream* out) {
  *out << test.name;
}

// Leaves gaps between the channels, and channel 2 has a location but no other text. Its comment
// has to keep the bar, or STATEWIDE would come back as the other text when CHIRP's columns are all
// there is.
Bank PoliceBank() {
  Bank bank(3, 12, 1.0f, "CITY POLICE");
  bank.Channel(1, "154.135", "FM", "CITY", "DISPATCH", "MAIN")
      .Channel(2, "155.475", "FM", "STATEWIDE", "MUTUAL AID", "")
      .Channel(7, "460.025", "NFM", "DOWNTOWN", "TACTICAL", "ENCRYPTED AT TIMES");
  return bank;
}

Bank EverySlotFromChannel100() {
  Bank bank(0, 105, 100.0f, "EVERY SLOT OF A ROW IN USE");
  // From first channel 100 the row starts at slot 0, so channels 100 to 205 are 106 channels in
  // slots 0 to 105 although the count is 105. The frequencies step by 0.0125 MHz, from 152.25 for
  // channel 100 to 153.5625 for channel 205.
  for (long channel = 100; channel <= 205; ++channel) {
    bank.Channel(channel, RealText(ToSingle(151.0 + 0.0125 * static_cast<double>(channel))), "AM",
                 "AIRPORT TOWER", "APPROACH " + std::to_string(channel), "RUNWAY 27");
  }
  return bank;
}

// Exports to a header line with no rows. The import can rebuild this bank because the options give
// it both first channel and channel count; without them a CSV with no channels is refused.
Bank EmptyBank() {
  return Bank(1, 10, 1.0f, "NOTHING TYPED YET");
}

Bank FullTexts() {
  Bank bank(5, 105, 0.0f, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0");
  for (long channel = 0; channel <= 105; channel += 5) {
    // The texts hold commas, quotes, leading blanks and the bar that the comment column uses
    // between location and other. With a bar inside the texts themselves that column cannot be
    // split reliably, so this case relies on the three extra columns.
    bank.Channel(channel, "462.5625", "WFM", " LOCATION, 15 |", "  \"DESCRIPTION\", 20",
                 "OTHER | INFORMATION, 25 C");
  }
  return bank;
}

Bank OddCharacters() {
  // Collects bytes 1 to 31, where code page 437 has glyphs and many programs see control
  // characters. Byte 0 is left out. The second string holds the 129 bytes from 127 to 255.
  std::string glyphs;
  for (int byte = 1; byte < 32; ++byte) glyphs += static_cast<char>(byte);
  std::string high;
  for (int byte = 127; byte < 256; ++byte) high += static_cast<char>(byte);
  Bank bank(14, 20, 1.0f, "\x82t\xE9 \xAB\xBD\xBB \xC9\xCD\xBB");
  for (long channel = 1; channel <= 20; ++channel) {
    // Start positions run from 0 to 114 in steps of 6, so the 20-byte descriptions overlap and
    // together cover the whole string. The remainders keep each start inside its string, since
    // substr throws when it is past the end. For channel 20 the start is 114 and the description
    // gets the 15 bytes that are left, which substr allows.
    const std::size_t at = static_cast<std::size_t>(channel - 1) * 6;
    bank.Channel(channel, "146.52", high.substr(at % 120, 3), glyphs.substr(channel % 16, 15),
                 high.substr(at, 20), high.substr((at + 7) % 100, 25));
  }
  return bank;
}

Bank FourDecimals() {
  Bank bank(2, 10, 1.0f, "FOUR DECIMALS");
  // Several of these values have no exact binary form, and some are typed with zeros at the end.
  // The bank file must still come back with the same bytes, so the way through six decimals may
  // neither lose nor add a digit.
  bank.Channel(1, "151.1375", "FM")
      .Channel(2, "1240.0125", "FM")
      .Channel(3, "851.0125", "FM")
      .Channel(4, "162.4000", "FM")
      .Channel(5, "0.0001", "AM")
      .Channel(6, "9999.9999", "FM")
      .Channel(7, "27.1850", "AM");
  return bank;
}

// The frequencies as wide as the channel screens hold them.
Bank WidestValues() {
  Bank bank(15, 105, 900.0f, "BANK OF THE WIDEST VALUES 1");
  // Channel 1005 is slot 105 of a bank from 900, the last one there is, and 9999.999999 lies one
  // hertz below the import's upper limit. The first channel's three texts and the bank description
  // fill their fields completely.
  bank.Channel(900, "9999.999999", "USB", "LOCATION FIFTEE", "DESCRIPTION TWENTY..",
               "OTHER INFORMATION 25 CHAR")
      .Channel(901, "-999.999999", "LSB")
      .Channel(1005, "1000.000001", "CW");
  return bank;
}

Bank NegativeFirstChannel() {
  // With slot base 1 the last channel is -99 + 105 - 1 = 5, so the two channels are the first and
  // the last slot, and the numbering crosses zero between them.
  Bank bank(4, 105, -99.0f, "BELOW ZERO");
  bank.Channel(-99, "146.52", "FM", "HILL").Channel(5, "147.0", "FM", "", "", "LAST");
  return bank;
}

Bank SlotBase1From150() {
  // 150 is a multiple of 50 but not of 100, so the bank starts at slot 1, and 30 channels end at
  // 150 + 30 - 1 = 179. Both ends are filled.
  Bank bank(12, 30, 150.0f, "FIRE AND RESCUE");
  bank.Channel(150, "453.25", "FM", "COUNTY", "FIRE GROUND").Channel(179, "851.0125", "FM");
  return bank;
}

class ChirpCsvRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

// Starts from the bytes of a bank file, exports them, imports the result with options taken from
// the parsed header, and expects the same bytes. Where the case allows it, the trip is repeated
// with the columns past the 18th cut off, as CHIRP would return the file. The CSV is shown on
// failure because it is the link in which information can be lost.
TEST_P(ChirpCsvRoundTrip, GivesBackTheSameBankFile) {
  const std::string file = GetParam().make().File();
  BankRecord header;
  const std::string csv = ExportOfFile(file, header);
  EXPECT_EQ(ImportedFile(csv, ImportOptionsOf(header)), file) << csv;
  if (GetParam().chirpColumnsSuffice) {
    EXPECT_EQ(ImportedFile(ChirpColumnsOnly(csv), ImportOptionsOf(header)), file)
        << ChirpColumnsOnly(csv);
  }
}

// The last value of each case says whether CHIRP's own columns must be enough. It is false for the
// two banks whose texts hold bars or control characters; for the others a file saved by CHIRP must
// give back the same bank.
INSTANTIATE_TEST_SUITE_P(
    ChirpCsv, ChirpCsvRoundTrip,
    ::testing::Values(RoundTripCase{"SlotBase1", PoliceBank, true},
                      RoundTripCase{"SlotBase0EverySlot", EverySlotFromChannel100, true},
                      RoundTripCase{"EmptyChannelsOnly", EmptyBank, true},
                      RoundTripCase{"FullTexts", FullTexts, false},
                      RoundTripCase{"OddCharacters", OddCharacters, false},
                      RoundTripCase{"FourDecimals", FourDecimals, true},
                      RoundTripCase{"WidestValues", WidestValues, true},
                      RoundTripCase{"NegativeFirstChannel", NegativeFirstChannel, true},
                      RoundTripCase{"SlotBase1From150", SlotBase1From150, true}));

// Column names are matched without regard to case or surrounding blanks, and the unknown column
// Extra is skipped. The row of commas alone yields no channel, and the last row ends before its
// mode column and without a line end. A comment without a bar becomes the other text, not the
// location.
TEST(ChirpCsvImport, ReadsAnyDialectOfCsv) {
  // Columns in another order, unknown ones, names in other case, quotes with doubled quotes
  // and line breaks, a byte-order mark, LF and lone CR line ends, blank and short lines.
  const std::string csv =
      "\xEF\xBB\xBF"
      "Comment, frequency ,Extra,NAME,location,Mode\n"
      "\n"
      "\"Tower | Ground\",118.1,x,\"Say \"\"hi\"\"\",5,AM\r"
      "\"two\nlines\",121.5,,Guard,6\r\n"
      ",,,,,\n"
      "Only,122.8,,,7";
  ImportOptions options;
  options.bankNumber = 2;
  options.description = "AIR";
  BankRecord header;
  auto row = std::make_unique<BankRow>();
  ImportCsv(csv, options, header, *row);
  EXPECT_EQ(header.description, "AIR");
  EXPECT_EQ(header.bankNumber, 2);
  // No first channel is given, so the lowest location, 5, becomes the first channel, and the count
  // reaches the highest: 7 - 5 + 1 = 3. Slots follow from that, which puts channel 5 in slot 1.
  EXPECT_EQ(header.firstChannel, 5.0f);
  EXPECT_EQ(header.channelCount, 3);
  const ChannelRecord& tower = (*row)[1];
  EXPECT_EQ(tower.channelNumber, 5);
  EXPECT_EQ(tower.frequency, 118.1_MHz);
  EXPECT_EQ(tower.mode, "AM ");
  EXPECT_EQ(tower.location, FitText("Tower", kLocationWidth));
  EXPECT_EQ(tower.description, FitText("Say 'hi'", kDescriptionWidth));
  EXPECT_EQ(tower.other, FitText("Ground", kOtherWidth));
  const ChannelRecord& guard = (*row)[2];
  EXPECT_EQ(guard.channelNumber, 6);
  EXPECT_EQ(guard.mode, "   ");
  // The line break inside the quotes belongs to the field and is stored as a blank, as a channel
  // text has just one line.
  EXPECT_EQ(guard.other, FitText("two lines", kOtherWidth));
  EXPECT_EQ((*row)[3].other, FitText("Only", kOtherWidth));
}

// Without options the bank runs from the lowest to the highest location: 3 and 9 give first
// channel 3 and count 7. With 0 and 105 the span is 106, but the count stops at 105 because slot 0
// takes the extra channel. A given first channel widens the span, so 1 to 9 needs 9, and a given
// count is used as it is. With both given, a file without rows makes an empty bank.
TEST(ChirpCsvImport, ChoosesTheBankThatHoldsTheChannels) {
  struct Case {
    const char* rows;
    std::optional<long> first;
    std::optional<int> count;
    float expectedFirst;
    int expectedCount;
    int slotBase;
  };
  const std::vector<Case> cases = {
      {"3,1\r\n9,1\r\n", {}, {}, 3.0f, 7, 1},
      {"100,1\r\n199,1\r\n", {}, {}, 100.0f, 100, 0},
      {"0,1\r\n105,1\r\n", {}, {}, 0.0f, 105, 0},  // 106 channels from a first channel of 0
      {"3,1\r\n9,1\r\n", 1, {}, 1.0f, 9, 1},
      {"3,1\r\n", {}, 50, 3.0f, 50, 1},
      {"", 1, 10, 1.0f, 10, 1},
  };
  for (const Case& c : cases) {
    ImportOptions options;
    options.firstChannel = c.first;
    options.channelCount = c.count;
    BankRecord header;
    auto row = std::make_unique<BankRow>();
    ImportCsv(std::string("Location,Frequency\r\n") + c.rows, options, header, *row);
    EXPECT_EQ(header.firstChannel, c.expectedFirst) << c.rows;
    EXPECT_EQ(header.channelCount, c.expectedCount) << c.rows;
    EXPECT_EQ(header.slotBase, c.slotBase) << c.rows;
  }
}

// Rows are numbered upward from the given first channel when there is no Location column, so A
// becomes 20 and B becomes 21, and the count is the number of rows.
TEST(ChirpCsvImport, WithoutLocationsTheRowsAreTheChannelsInOrder) {
  ImportOptions options;
  options.firstChannel = 20;
  BankRecord header;
  auto row = std::make_unique<BankRow>();
  ImportCsv("Name,Frequency\nA,146.52\nB,147.0\n", options, header, *row);
  EXPECT_EQ(header.channelCount, 2);
  EXPECT_EQ((*row)[1].channelNumber, 20);
  EXPECT_EQ((*row)[2].channelNumber, 21);
  EXPECT_EQ((*row)[2].description, FitText("B", kDescriptionWidth));
}

// The exact texts are believed as long as they still agree with CHIRP's columns. In row 1 NBF
// exports as NFM, and Hill and Net make the comment shown, so NBF stays. In row 2 the mode AM does
// not fit NBF, and the comment Valley does not fit Hill and Net, so the exact texts are dropped.
// Valley has no bar and goes to the other text, which leaves the location empty instead of keeping
// the old Hill.
TEST(ChirpCsvImport, ChangedChirpColumnsWinOverTheExactTexts) {
  // Edited in a spreadsheet after the export: the mode and the comment of channel 2.
  const std::string csv =
      std::string(kHeader) +
      "\r\n"
      "1,A,146.520000,,0,,88.5,88.5,023,NN,NFM,5.00,,Hill | Net,,,,,NBF,Hill,Net\r\n"
      "2,B,147.000000,,0,,88.5,88.5,023,NN,AM,5.00,,Valley,,,,,NBF,Hill,Net\r\n";
  BankRecord header;
  auto row = std::make_unique<BankRow>();
  ImportCsv(csv, ImportOptions{}, header, *row);
  EXPECT_EQ((*row)[1].mode, "NBF");
  EXPECT_EQ((*row)[1].location, FitText("Hill", kLocationWidth));
  EXPECT_EQ((*row)[2].mode, "AM ");
  EXPECT_EQ((*row)[2].location, FitText("", kLocationWidth));
  EXPECT_EQ((*row)[2].other, FitText("Valley", kOtherWidth));
}

// Texts are cut to the width of their field: 20 for the name, 3 for the mode. FMNX is no known
// mode, so its first three characters are stored. The tab becomes a blank, and the euro sign,
// which code page 437 lacks, a question mark. The comment is split at the bar first, and the
// blanks around the bar are dropped.
TEST(ChirpCsvImport, FitsTextsAsChannelEntryDoes) {
  const std::string csv =
      "Location,Frequency,Name,Mode,Comment\r\n"
      "1,146.52,A name longer than twenty,FMNX,\"Tab\there €uro | x\"\r\n";
  BankRecord header;
  auto row = std::make_unique<BankRow>();
  ImportCsv(csv, ImportOptions{}, header, *row);
  EXPECT_EQ((*row)[1].description, "A name longer than t");
  EXPECT_EQ((*row)[1].mode, "FMN");
  EXPECT_EQ((*row)[1].location, FitText("Tab here ?uro", kLocationWidth));
  EXPECT_EQ((*row)[1].other, FitText("x", kOtherWidth));
}

// 146.5200004 MHz is 146520000.4 Hz and goes down, while the half in 146.5200005 goes up.
// 99.9999999 shows the carry running through all the digits to 100 MHz, and -0.9999996 shows a
// negative value rounded to the nearest hertz. 0.0000005 is the smallest positive text that still
// gives a frequency: it becomes 1 Hz, while 0.0000004 would become 0 and is refused.
TEST(ChirpCsvImport, RoundsFrequenciesToWholeHertz) {
  const std::vector<std::pair<const char*, std::int64_t>> cases = {
      {"146.5200004", 146'520'000}, {"146.5200005", 146'520'001},
      {"0.01234567", 12'346},       {"-0.9999996", -1'000'000},
      {".9999996", 1'000'000},      {"99.9999999", 100'000'000},
      {"151.137500", 151'137'500},  {"0.0000005", 1},
      {"851.00625", 851'006'250},
  };
  for (const auto& [text, expected] : cases) {
    BankRecord header;
    auto row = std::make_unique<BankRow>();
    ImportCsv(std::string("Location,Frequency\n1,") + text + "\n", ImportOptions{}, header, *row);
    EXPECT_EQ((*row)[1].frequency, Frequency::FromHertz(expected)) << text;
  }
}

// Refused files: the message names the line and the column where there is one.
struct RefusedCase {
  // An empty first or count means that the option is not given. A line or column of 0 means that
  // the message names none, as for faults of the file as a whole; both count from 1 otherwise, and
  // blank lines count as lines.
  const char* name;
  std::string csv;
  std::optional<long> first;
  std::optional<int> count;
  std::string message;
  long line;
  long column;
};
void PrintTo(const RefusedCase& test, std::ostream* out) {
  *out << test.name;
}

std::string ManyRows(int first, int count) {
  std::string rows = "Location,Frequency\n";
  for (int i = first; i < first + count; ++i) rows += std::to_string(i) + ",146.52\n";
  return rows;
}

class ChirpCsvRefused : public ::testing::TestWithParam<RefusedCase> {};

// The header and slot 5 get marks before the import and must still carry them after the refusal.
// That holds only if the whole CSV is checked before anything is stored, since some cases fail on
// a late row after good ones.
TEST_P(ChirpCsvRefused, SaysWhyAndLeavesTheBankAlone) {
  const RefusedCase& test = GetParam();
  ImportOptions options;
  options.firstChannel = test.first;
  options.channelCount = test.count;
  BankRecord header;
  header.description = "UNTOUCHED";
  auto row = std::make_unique<BankRow>();
  (*row)[5].frequency = 1.0_MHz;
  try {
    ImportCsv(test.csv, options, header, *row);
    // Records a failure and leaves the test at once, so the checks below do not run on a bank that
    // the import has filled.
    FAIL() << "accepted";
  } catch (const CsvError& error) {
    // One side is a std::string, so the texts are compared by content and not by address.
    EXPECT_EQ(error.what(), test.message);
    EXPECT_EQ(error.line, test.line);
    EXPECT_EQ(error.column, test.column);
  }
  EXPECT_EQ(header.description, "UNTOUCHED");
  EXPECT_EQ((*row)[5].frequency, 1.0_MHz);
}

// The limits come in pairs on either side of a rule. 107 rows are too many for any bank, while 106
// rows from channel 1 are refused because only a bank with slot 0 holds that many. 10000 and -1000
// are the first whole values outside the allowed frequencies, and just the high ones add the hint
// about hertz. In the UTF-16 case the literal ends at its first zero byte, so the import sees FF
// FE and one letter, and the byte-order mark alone must be enough.
INSTANTIATE_TEST_SUITE_P(
    ChirpCsv, ChirpCsvRefused,
    ::testing::Values(
        RefusedCase{"Empty", "", {}, {}, "the file is empty: there is no header line", 0, 0},
        RefusedCase{
            "BlankLines", "\r\n\r\n", {}, {}, "the file is empty: there is no header line", 0, 0},
        RefusedCase{"NoFrequencyColumn",
                    "\nLocation,Name\n1,A\n",
                    {},
                    {},
                    "line 2: the header line names no Frequency column, and the file is in none "
                    "of the other formats the import reads (--format=chirp, radioreference, "
                    "scanner, gqrx, sdrpp, sdrsharp)",
                    2,
                    0},
        RefusedCase{"Utf16",
                    "\xFF\xFEL\0o\0",
                    {},
                    {},
                    "the file is UTF-16 text; CSV files are read as UTF-8",
                    0,
                    0},
        RefusedCase{"LocationNotANumber",
                    "Name,Location,Frequency\nA,x1,146.52\n",
                    {},
                    {},
                    "line 2, column 2 (Location): 'x1' is not a channel number",
                    2,
                    2},
        RefusedCase{"LocationNotWhole",
                    "Location,Frequency\n1.5,146.52\n",
                    {},
                    {},
                    "line 2, column 1 (Location): '1.5' is not a channel number",
                    2,
                    1},
        RefusedCase{"LocationBeyond",
                    "Location,Frequency\n40000,146.52\n",
                    {},
                    {},
                    "line 2, column 1 (Location): channel 40000 is beyond the channel numbers a "
                    "bank holds (-32768 to 32767)",
                    2,
                    1},
        RefusedCase{"FrequencyNotANumber",
                    "Location,Frequency\r\n1,146.52\r\n2,abc\r\n",
                    {},
                    {},
                    "line 3, column 2 (Frequency): 'abc' is not a frequency in MHz",
                    3,
                    2},
        RefusedCase{"FrequencyEmpty",
                    "Location,Frequency,Name\n1,,A\n",
                    {},
                    {},
                    "line 2, column 2 (Frequency): '' is not a frequency in MHz",
                    2,
                    2},
        RefusedCase{"FrequencyWithExponent",
                    "Location,Frequency\n1,1.4652E2\n",
                    {},
                    {},
                    "line 2, column 2 (Frequency): '1.4652E2' is not a frequency in MHz",
                    2,
                    2},
        // 0 MHz is an empty memory in CHIRP's files only (ChirpCsvImport.SkipsEmptyMemories).
        RefusedCase{"FrequencyZeroInRadioReferencesDownload",
                    "Frequency Output,Alpha Tag\n0.000000,Tower\n",
                    {},
                    {},
                    "line 2, column 1 (Frequency Output): a channel cannot hold the frequency "
                    "0.000000 MHz: it must not be 0, and lie above -1000 MHz and below 10000 MHz",
                    2,
                    1},
        RefusedCase{"FrequencyBelowOneHertz",
                    "Location,Frequency\n1,0.0000004\n",
                    {},
                    {},
                    "line 2, column 2 (Frequency): a channel cannot hold the frequency 0.0000004 "
                    "MHz: it must not be 0, and lie above -1000 MHz and below 10000 MHz",
                    2,
                    2},
        RefusedCase{"FrequencyTooHigh",
                    "Location,Frequency\n1,2000000000\n",
                    {},
                    {},
                    "line 2, column 2 (Frequency): a channel cannot hold the frequency "
                    "2000000000 MHz: it must not be 0, and lie above -1000 MHz and below 10000 "
                    "MHz; the value looks like hertz or kilohertz, and the column is read in MHz",
                    2,
                    2},
        // The channel screens' field holds four places before the point.
        RefusedCase{"FrequencyBeyondTheChannelScreens",
                    "Location,Frequency\n1,10000\n",
                    {},
                    {},
                    "line 2, column 2 (Frequency): a channel cannot hold the frequency 10000 MHz: "
                    "it must not be 0, and lie above -1000 MHz and below 10000 MHz; the value "
                    "looks like hertz or kilohertz, and the column is read in MHz",
                    2,
                    2},
        RefusedCase{"FrequencyBelowTheChannelScreens",
                    "Location,Frequency\n1,-1000\n",
                    {},
                    {},
                    "line 2, column 2 (Frequency): a channel cannot hold the frequency -1000 MHz: "
                    "it must not be 0, and lie above -1000 MHz and below 10000 MHz",
                    2,
                    2},
        RefusedCase{"TwoRowsForOneLocation",
                    "Location,Frequency\n5,146.52\n6,147\n5,148\n",
                    {},
                    {},
                    "line 4, column 1 (Location): channel 5 is on line 2 already",
                    4,
                    1},
        RefusedCase{"MoreChannelsThanABankHolds",
                    ManyRows(0, 107),
                    {},
                    {},
                    "line 108: more than 106 channels; a bank holds at most 105 (106 from a first "
                    "channel of 0, 100, 200, ... or 900)",
                    108,
                    0},
        RefusedCase{"SpanTooWide",
                    "Location,Frequency\n1,146.52\n200,147\n",
                    {},
                    {},
                    "channels 1 to 200 are more than one bank can number: from 1 it reaches "
                    "channel 105",
                    0,
                    0},
        RefusedCase{"106ChannelsFromChannel1",
                    ManyRows(1, 106),
                    {},
                    {},
                    "channels 1 to 106 are more than one bank can number: from 1 it reaches "
                    "channel 105",
                    0,
                    0},
        RefusedCase{"OutsideTheGivenBank", "Location,Frequency\n1,146.52\n11,147\n", 1, 10,
                    "line 3, column 1 (Location): channel 11 is not in the bank, whose channels "
                    "run from 1 to 10",
                    3, 1},
        RefusedCase{"BelowTheGivenFirstChannel",
                    "Location,Frequency\n0,146.52\n",
                    1,
                    {},
                    "line 2, column 1 (Location): channel 0 is not in the bank, whose channels "
                    "run from 1 to 1",
                    2,
                    1},
        RefusedCase{"FirstChannelTooHigh",
                    "Location,Frequency\n32700,146.52\n",
                    {},
                    {},
                    "a bank cannot begin at channel 32700: its channel numbers run past 32767",
                    0,
                    0},
        RefusedCase{"QuoteNotClosed",
                    "Location,Frequency,Name\n1,146.52,\"Open\n2,147,B\n",
                    {},
                    {},
                    "line 2: a quoted field is not closed before the end of the file",
                    2,
                    0},
        RefusedCase{"NameNotUtf8",
                    "Location,Frequency,Name\n1,146.52,Caf\xE9\n",
                    {},
                    {},
                    "line 2, column 3 (Name): the text is not UTF-8",
                    2,
                    3},
        RefusedCase{"NoChannels",
                    "Location,Frequency\n",
                    {},
                    {},
                    "the file holds no channels; --first-channel and --channels make an empty "
                    "bank",
                    0,
                    0}));

// Several banks in one CSV.
NamedBank Named(const std::string& fileName, const Bank& bank) {
  // NamedBank comes with a row already allocated, so the channels are copied into it. The result
  // shares nothing with the builder's bank, which may be a temporary.
  NamedBank named;
  named.fileName = fileName;
  named.header = bank.header;
  *named.row = *bank.row;
  return named;
}

std::string FileOf(const NamedBank& bank) {
  // Works on a copy because WriteBankFile stores channel numbers back into the row it is given.
  // The bank passed in stays as it was for later comparisons.
  BankRow copy = *bank.row;
  return WriteBankFile(bank.header, copy);
}

TEST(ChirpCsvBanks, SeveralBanksComeBackAsTheSameFiles) {
  // Banks 0, 3 and 15; slot bases 0 and 1; texts as wide as their fields.
  std::vector<NamedBank> banks;
  banks.push_back(Named("EVERY.#0", EverySlotFromChannel100()));
  banks.push_back(Named("police.#3", PoliceBank()));
  banks.push_back(Named("WIDEST.#15", WidestValues()));
  // The addresses are taken after the last push_back, since a growing vector moves its elements
  // and would leave earlier pointers dangling. The channel numbers, 100 to 205, 1 to 7 and 900 to
  // 1005, do not overlap, which one CSV for several banks requires.
  const std::string csv = ExportCsv({&banks[0], &banks[1], &banks[2]});
  EXPECT_EQ(csv.substr(0, csv.find("\r\n")), kChirpCsvBanksHeader);
  // After the three exact texts come five columns that describe the bank: number 3, description,
  // first channel 1, count 12 and file name. They are repeated in each channel row, so the import
  // can tell from any row which bank it belongs to.
  EXPECT_NE(csv.find("\r\n1,DISPATCH,154.135000,,0.000000,,88.5,88.5,023,NN,FM,5.00,,CITY | "
                     "MAIN,,,,,FM,CITY,MAIN,3,CITY POLICE,1,12,police.#3\r\n"),
            std::string::npos)
      << csv;
  std::vector<std::string> notices;
  // The bank size and the description are passed but must have no effect, because the CSV's own
  // bank columns say where each channel goes. File names keep their case and the banks keep their
  // order.
  const std::vector<NamedBank> back = ImportCsvBanks(csv, 100, "ignored", &notices);
  ASSERT_EQ(back.size(), banks.size());
  for (std::size_t i = 0; i < banks.size(); ++i) {
    EXPECT_EQ(back[i].fileName, banks[i].fileName);
    EXPECT_EQ(FileOf(back[i]), FileOf(banks[i])) << banks[i].fileName;
  }
  EXPECT_EQ(notices, std::vector<std::string>{});
}

TEST(ChirpCsvBanks, TwoBanksWithOneChannelNumberAreRefused) {
  std::vector<NamedBank> banks;
  banks.push_back(Named("A.#0", FullTexts()));  // channels 0, 5, ..., 100, 105
  banks.push_back(Named("B.#1", EverySlotFromChannel100()));
  try {
    ExportCsv({&banks[0], &banks[1]});
    FAIL() << "accepted";
  } catch (const CsvError& error) {
    // The two banks share channels 100 and 105, and the message names the first. Both sides are C
    // strings here, so EXPECT_STREQ is needed to compare text rather than addresses.
    EXPECT_STREQ(error.what(),
                 "'A.#0' and 'B.#1' both hold channel 100; a CSV holds each channel number once");
  }
}

// Without bank columns the location alone decides the bank. Counted from 1 with size 50, bank k
// begins at 50 * k + 1, so location 500 is the last channel of bank 9. If location 0 occurs, the
// banks begin at multiples of the size instead: 250 falls into bank 2, which runs from 200 to 299,
// and the count is 99 because slot 0 holds one more. Numbers keep their gaps, so 1501 goes to bank
// 15 even when the banks between are left out.
TEST(ChirpCsvBanks, AChirpCsvIsCutIntoBanksByLocation) {
  struct Case {
    std::vector<long> locations;
    int bankSize;
    // For each bank written: its file name, first channel, channel count and channels in use.
    std::vector<std::tuple<std::string, float, int, int>> banks;
  };
  std::vector<long> fiveHundred;
  for (long location = 1; location <= 500; ++location) fiveHundred.push_back(location);
  std::vector<std::tuple<std::string, float, int, int>> tenBanks;
  for (int k = 0; k < 10; ++k) {
    tenBanks.emplace_back("BANK" + std::to_string(k) + ".#" + std::to_string(k),
                          static_cast<float>(50 * k + 1), 50, 50);
  }
  const std::vector<Case> cases = {
      {fiveHundred, 50, tenBanks},
      // From Location 0 the banks begin at 0, 100, ...: slot base 0, one slot more.
      {{0, 99, 100, 250},
       100,
       {{"BANK0.#0", 0.0f, 99, 2}, {"BANK1.#1", 100.0f, 99, 1}, {"BANK2.#2", 200.0f, 99, 1}}},
      // Banks that would hold no channel are left out.
      {{3, 1501}, 100, {{"BANK0.#0", 1.0f, 100, 1}, {"BANK15.#15", 1501.0f, 100, 1}}},
      {{1, 2, 3},
       1,
       {{"BANK0.#0", 1.0f, 1, 1}, {"BANK1.#1", 2.0f, 1, 1}, {"BANK2.#2", 3.0f, 1, 1}}},
  };
  for (const Case& c : cases) {
    std::string csv = "Location,Frequency,Name\r\n";
    for (long location : c.locations) csv += std::to_string(location) + ",146.52,CH\r\n";
    const std::vector<NamedBank> banks = ImportCsvBanks(csv, c.bankSize, "railroad");
    ASSERT_EQ(banks.size(), c.banks.size()) << c.locations.size();
    for (std::size_t i = 0; i < banks.size(); ++i) {
      const auto& [fileName, first, count, used] = c.banks[i];
      EXPECT_EQ(banks[i].fileName, fileName);
      EXPECT_EQ(banks[i].header.bankNumber, BankNumberOfFileName(fileName));
      // The description given to the import is shared by all the banks, so the bank number is
      // added to tell them apart.
      EXPECT_EQ(banks[i].header.description,
                "railroad " + std::to_string(banks[i].header.bankNumber));
      EXPECT_EQ(banks[i].header.firstChannel, first) << fileName;
      EXPECT_EQ(banks[i].header.channelCount, count) << fileName;
      int inUse = 0;
      // Adds 1 for each slot that has a frequency; a slot without one is not in use.
      for (const ChannelRecord& record : *banks[i].row) inUse += !record.frequency.empty();
      EXPECT_EQ(inUse, used) << fileName;
    }
  }
}

TEST(ChirpCsvBanks, RefusesWhatNoSixteenBanksOrNoBankFileNameCanHold) {
  const std::string banksHeader = kChirpCsvBanksHeader;
  // Fills columns 1 to 21 and ends in a comma, so the text added in each case begins at column 22,
  // the bank number, and ends at column 26, the file name. This is why the messages name those
  // columns. The last case swaps the leading 1 for a 2 to make a second channel whose description
  // and file name differ from the first.
  const std::string row = "1,A,146.520000,,0.000000,,88.5,88.5,023,NN,FM,5.00,,,,,,,FM,,,";
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Location,Frequency\n1,146.52\n1601,147\n",
       "line 3, column 1 (Location): channel 1601 is in none of sixteen banks of 100 channels "
       "(channels 1 to 1600)"},
      {"Location,Frequency\n-1,146.52\n",
       "line 2, column 1 (Location): channel -1 is in none of sixteen banks of 100 channels "
       "(channels 1 to 1600)"},
      {"Location,Frequency\n", "the file holds no channels"},
      {banksHeader + "\n" + row + "3,X,1,10,../A.#3\n",
       "line 2, column 26 (KelvaroFile): '../A.#3' is no bank file name: NAME.#N, NAME of 1 to "
       "8 letters, digits, _ or -, N the bank number from 0 to 15"},
      {banksHeader + "\n" + row + "3,X,1,10,\n",
       "line 2, column 26 (KelvaroFile): '' is no bank file name: NAME.#N, NAME of 1 to 8 "
       "letters, digits, _ or -, N the bank number from 0 to 15"},
      {banksHeader + "\n" + row + "16,X,1,10,A.#3\n",
       "line 2, column 22 (KelvaroBank): '16' is not a whole number from 0 to 15"},
      {banksHeader + "\n" + row + "3,X,1,106,A.#3\n",
       "line 2, column 25 (KelvaroChannels): '106' is not a whole number from 1 to 105"},
      {banksHeader + "\n" + row + "3,X,1,10,A.#3\n2" + row.substr(1) + "3,Y,1,10,a.#3\n",
       "line 3, column 26 (KelvaroFile): the bank 'a.#3' is not the one line 2 gives"},
  };
  for (const auto& [csv, message] : cases) {
    try {
      ImportCsvBanks(csv, 100, "cut");
      ADD_FAILURE() << "accepted: " << csv;
    } catch (const CsvError& error) {
      EXPECT_EQ(error.what(), message);
    }
  }
}

// Every value the import changes is said, with its line and column; the import goes on.
TEST(ChirpCsvImport, SaysEveryValueItChanges) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Frequency\n146.5200004\n",
       "line 2, column 1 (Frequency): 146.5200004 MHz is rounded to the hertz: 146.520000"},
      {"Frequency,Name\n146.52,A name longer than twenty\n",
       "line 2, column 2 (Name): 'A name longer than twenty' is stored as 'A name longer than "
       "t': cut to 20 characters"},
      {"Frequency,Name\n146.52,\xC5\x81\xC3\xB3\x64\xC5\xBA \xE6\x9D\xB1\n",
       "line 2, column 2 (Name): '\xC5\x81\xC3\xB3\x64\xC5\xBA \xE6\x9D\xB1' is read as "
       "'?\xC3\xB3\x64? ?': characters code page 437 lacks replaced by '?'"},
      {"Frequency,Name\n146.52,\"Tab\there\"\n",
       "line 2, column 2 (Name): 'Tab\\there' is read as 'Tab here': control characters by "
       "blanks"},
      {"Frequency,Name\n146.52,\"Say \"\"hi\"\"\"\n",
       "line 2, column 2 (Name): 'Say \"hi\"' is stored as 'Say 'hi'': a double quote made an "
       "apostrophe"},
      {"Frequency,Mode\n146.52,FMNX\n",
       "line 2, column 2 (Mode): 'FMNX' is stored as 'FMN': cut to 3 characters"},
      {"Frequency,Comment\n146.52,A location past fifteen | x\n",
       "line 2, column 2 (Comment): 'A location past fifteen' is stored as 'A location past': "
       "cut to 15 characters"},
      {"Frequency\n851.0062504\n",
       "line 2, column 1 (Frequency): 851.0062504 MHz is rounded to the hertz: 851.006250"},
      {"Frequency\n851.00625\n", ""},  // a 6.25 kHz channel is kept to the hertz
      {"Frequency,Name\n146.52,Exactly twenty chars\n", ""},
  };
  for (const auto& [csv, notice] : cases) {
    std::vector<std::string> notices;
    BankRecord header;
    auto row = std::make_unique<BankRow>();
    ImportCsv(csv, ImportOptions{}, header, *row, &notices);
    // The whole list is compared, so a second notice for the same value, or one for a value that
    // was kept, fails as well.
    EXPECT_EQ(notices,
              notice.empty() ? std::vector<std::string>{} : std::vector<std::string>{notice})
        << csv;
    // A notice is not a refusal: the channel must still have been stored in slot 1 with its
    // frequency.
    EXPECT_FALSE((*row)[1].frequency.empty()) << csv;
  }
}

}  // namespace
}  // namespace kelvaro
