// The import's formats, each from a small fixture written from the columns its program
// documents, through the import as the command line runs it (ImportCsv, ImportCsvBanks).
#include "files/import_formats.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "bank/bank.h"
#include "files/chirp_csv.h"
#include "files/chirp_rows.h"
#include "files/import_readers.h"

namespace kelvaro {
namespace {

using namespace frequency_literals;

// RadioReference's CSV download of a county's conventional frequencies: its header as the site
// writes it, every name quoted but Description and Mode.
constexpr const char* kRadioReferenceHeader =
    "\"Frequency Output\",\"Frequency Input\",\"FCC Callsign\",\"Agency/Category\",Description,"
    "\"Alpha Tag\",\"PL Output Tone\",\"PL Input Tone\",Mode,\"Class Station Code\",Tag\n";

// The CSV of scanner-programming tools: Channel, Name, Frequency (MHz), Modulation, CTCSS/DCS,
// Delay, Lockout, Priority.
constexpr const char* kScannerHeader =
    "Channel,Name,Frequency,Modulation,CTCSS/DCS,Delay,Lockout,Priority\n";

// gqrx's bookmarks.csv: the tag table, a blank line, then the bookmarks, fields padded with
// blanks and separated by semicolons, as gqrx writes them.
constexpr const char* kGqrxBookmarks =
    "# Tag name          ;  color\n"
    "Untagged            ; #c0c0c0\n"
    "Marine              ; #00ff00\n"
    "Air                 ; #ff0000\n"
    "\n"
    "# Frequency ; Name                     ; Modulation          ;  Bandwidth; Tags\n"
    "    156800000; Ch 16                    ; Narrow FM           ;      10000; Marine\n"
    "    118300001; Tower                    ; AM-Sync             ;       8000; "
    "Untagged,Air,Marine\n"
    "    100000000; Radio                    ; WFM (stereo)        ;     160000; Untagged\n"
    "      7074000; FT8                      ; USB                 ;       2800; \n"
    "     10489750; Beacon                   ; CW-U                ;        500; Air\n"
    "    145800000; Raw                      ; Raw I/Q             ;      48000; \n";

// SDR++'s frequency_manager_config.json: lists by name, each with its bookmarks by name
// (frequency in hertz as a JSON number, the demodulator's number, the bandwidth).
constexpr const char* kSdrppBookmarks = R"({
    "bookmarkDisplayMode": 1,
    "lists": {
        "Airband": {
            "bookmarks": {
                "Ground": {"bandwidth": 8000.0, "frequency": 121900000.0, "mode": 2},
                "Tower": {"bandwidth": 8000.0, "frequency": 118300000.5, "mode": 9}
            },
            "showOnWaterfall": true
        },
        "Marine": {
            "bookmarks": {
                "Ch 16": {"bandwidth": 12500.0, "frequency": 1.568e8, "mode": 0},
                "Weather": {"bandwidth": 12500.0, "frequency": 162550000, "mode": 1}
            },
            "showOnWaterfall": true
        }
    },
    "selectedList": "Airband"
})";

// SDR#'s Frequencies.xml, as its frequency manager saves it.
constexpr const char* kSdrsharpFrequencies = R"(<?xml version="1.0"?>
<ArrayOfMemoryEntry xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" xmlns:xsd="http://www.w3.org/2001/XMLSchema">
  <MemoryEntry>
    <IsFavourite>true</IsFavourite>
    <Name>Tower</Name>
    <GroupName>Airband</GroupName>
    <Frequency>118300000</Frequency>
    <DetectorType>AM</DetectorType>
    <Shift>0</Shift>
    <FilterBandwidth>8000</FilterBandwidth>
  </MemoryEntry>
  <MemoryEntry>
    <IsFavourite>false</IsFavourite>
    <Name>Ch 16 &amp; calling</Name>
    <GroupName>Marine</GroupName>
    <Frequency>156800005</Frequency>
    <DetectorType>NFM</DetectorType>
    <Shift>0</Shift>
    <FilterBandwidth>12500</FilterBandwidth>
  </MemoryEntry>
</ArrayOfMemoryEntry>
)";

// What one import gives back. The slots are held through a pointer, so moving an Imported hands
// over the pointer and leaves the slots where they are.
struct Imported {
  BankRecord header;
  std::unique_ptr<BankRow> row = std::make_unique<BankRow>();
  std::vector<std::string> notices;
};

// Runs one import the way the command line does. Without a format the content decides which reader
// is used, and without a first channel the numbering is left to the import. A refusal leaves as a
// CsvError, so no Imported comes back and the tests that expect one catch it around this call.
Imported Import(const std::string& bytes, std::optional<ImportFormat> format = std::nullopt,
                std::optional<long> firstChannel = std::nullopt) {
  Imported imported;
  ImportOptions options;
  options.format = format;
  options.firstChannel = firstChannel;
  ImportCsv(bytes, options, imported.header, *imported.row, &imported.notices);
  return imported;
}

// A channel as the bank holds it, its texts without their padding.
struct Channel {
  long channel;
  Frequency frequency;
  std::string mode, location, description, other;
  bool operator==(const Channel&) const = default;
};
// GoogleTest prints both sides of a failed comparison through this operator. The quotes around the
// texts make an empty text or a stray blank visible.
std::ostream& operator<<(std::ostream& out, const Channel& c) {
  return out << c.channel << " " << c.frequency << " '" << c.mode << "' '" << c.location << "' '"
             << c.description << "' '" << c.other << "'";
}

std::string Unpadded(const std::string& text) {
  return std::string(WithoutTrailingBlanks(text));
}

// Turns the filled slots into a list in slot order, which the tests compare whole. A missing,
// extra or misplaced channel therefore fails the comparison as surely as a wrong text does.
std::vector<Channel> ChannelsOf(const Imported& imported) {
  std::vector<Channel> channels;
  for (const ChannelRecord& record : *imported.row) {
    // Every slot holds its texts at their fields' widths, as channel entry stores them.
    EXPECT_EQ(record.mode.size(), kModeWidth);
    EXPECT_EQ(record.location.size(), kLocationWidth);
    EXPECT_EQ(record.description.size(), kDescriptionWidth);
    EXPECT_EQ(record.other.size(), kOtherWidth);
    // A slot without a frequency is left out of the list, but only after the width checks above,
    // so unused slots must hold padded texts too.
    if (record.frequency.empty()) continue;
    channels.push_back(Channel{record.channelNumber, record.frequency, Unpadded(record.mode),
                               Unpadded(record.location), Unpadded(record.description),
                               Unpadded(record.other)});
  }
  return channels;
}

TEST(ImportFormats, RadioReferencesCountyDownload) {
  // The agency becomes the location and the alpha tag the description; the site's Description
  // follows the tone in the other information. Row 1 gives "PL 103.5 Dispatch North". When a text
  // is missing the next one moves up: row 3 has no alpha tag, so "County Roads" becomes the
  // description and is not repeated, and row 4 has neither, so the tag "Law Tac" is used.
  const Imported imported = Import(
      std::string(kRadioReferenceHeader) +
      "\"155.47500\",\"\",\"KA1234\",\"Sheriff\",\"Dispatch North\",\"SO Disp N\",\"103.5 PL\","
      "\"103.5 PL\",\"FMN\",\"FB2\",\"Law Dispatch\"\n"
      "\"453.25000\",\"458.25000\",\"\",\"Fire\",\"Fire Ground\",\"FD Ground\",\"293 NAC\",\"\","
      "\"P25\",\"FB\",\"Fire-Tac\"\n"
      "\"460.02500\",\"\",\"\",\"Public Works\",\"County Roads\",\"\",\"CSQ\",\"\",\"NXDN\",\"FB\","
      "\"Public Works\"\n"
      "\"851.00625\",\"\",\"\",\"Sheriff\",\"\",\"\",\"D023N\",\"\",\"DE\",\"FB\",\"Law Tac\"\n");
  EXPECT_EQ(ChannelsOf(imported),
            (std::vector<Channel>{
                {1, 155.475_MHz, "NFM", "Sheriff", "SO Disp N", "PL 103.5 Dispatch North"},
                {2, 453.25_MHz, "P25", "Fire", "FD Ground", "NAC 293 Fire Ground"},
                {3, 460.025_MHz, "NXD", "Public Works", "County Roads", ""},
                {4, 851.00625_MHz, "DE", "Sheriff", "Law Tac", "DPL 023"},
            }));
  EXPECT_EQ(
      imported.notices,
      (std::vector<std::string>{
          "columns not read: Frequency Input, FCC Callsign, PL Input Tone, Class Station Code",
          "line 4, column 9 (Mode): 'NXDN' is stored as 'NXD': cut to 3 characters"}));
}

TEST(ImportFormats, RadioReferencesStateDownloadTakesTheCountyForAnEmptyAgency) {
  // The first row has an empty agency and takes "Lake" from County; the second has both and keeps
  // "State Police". The second also has no tone, so its other information is the Description
  // alone, without a leading blank.
  const Imported imported = Import(
      "\"Frequency Output\",\"Frequency Input\",\"FCC Callsign\",\"Agency/Category\",\"County\","
      "Description,\"Alpha Tag\",\"PL Output Tone\",\"PL Input Tone\",Mode,"
      "\"Class Station Code\",Tag\n"
      "154.2800,,,\"\",\"Lake\",\"Mutual Aid\",\"MA 1\",\"156.7 PL\",,FM,,\"Interop\"\n"
      "154.3100,,,\"State Police\",\"Lake\",\"Troop C\",\"SP C\",,,FM,,\"Law Dispatch\"\n");
  EXPECT_EQ(ChannelsOf(imported),
            (std::vector<Channel>{{1, 154.28_MHz, "FM", "Lake", "MA 1", "PL 156.7 Mutual Aid"},
                                  {2, 154.31_MHz, "FM", "State Police", "SP C", "Troop C"}}));
}

TEST(ImportFormats, AScannerProgrammingCsvKeepsItsChannelsAndModes) {
  // The channel numbers come from the file, gaps included, and are not counted up from the first
  // row. AUTO names no fixed mode and leaves the mode blank. Tone, lockout and priority are joined
  // with blanks in the other information: 100.0, Yes and Yes give "PL 100.0 L/O PRI", while No and
  // Off add nothing.
  const Imported imported = Import(std::string(kScannerHeader) +
                                   "5,Tower,118.300,AM,,2,No,No\n"
                                   "9,Ground,121.9000,AUTO,100.0,2,Yes,Yes\n"
                                   "12,Fire,154.2800,NFM,D023,0,Off,On\n");
  EXPECT_EQ(ChannelsOf(imported),
            (std::vector<Channel>{{5, 118.3_MHz, "AM", "", "Tower", ""},
                                  {9, 121.9_MHz, "", "", "Ground", "PL 100.0 L/O PRI"},
                                  {12, 154.28_MHz, "NFM", "", "Fire", "DPL 023 PRI"}}));
  // The bank starts at the file's channel 5 although no first channel was asked for.
  EXPECT_EQ(imported.header.firstChannel, 5.0f);
  EXPECT_EQ(imported.notices, std::vector<std::string>{"columns not read: Delay"});
}

TEST(ImportFormats, GqrxBookmarksComeToTheHertz) {
  // The bookmarks carry no channel numbers, so they are numbered upwards from the first channel
  // given, 20 to 25. The tag table above them must not turn into channels.
  const Imported imported = Import(kGqrxBookmarks, std::nullopt, 20);
  // Expected values are built from whole hertz, so the last digit of 118300001 counts. "Untagged"
  // is dropped from the tags, the first one left becomes the location and the rest go to the other
  // information: "Untagged,Air,Marine" gives Air and Marine. Variants fold into the bank's modes,
  // AM-Sync to AM and CW-U to CW, and Raw I/Q leaves the mode blank without a notice.
  EXPECT_EQ(ChannelsOf(imported),
            (std::vector<Channel>{
                {20, Frequency::FromHertz(156'800'000), "NFM", "Marine", "Ch 16", ""},
                {21, Frequency::FromHertz(118'300'001), "AM", "Air", "Tower", "Marine"},
                {22, Frequency::FromHertz(100'000'000), "WFM", "", "Radio", ""},
                {23, Frequency::FromHertz(7'074'000), "USB", "", "FT8", ""},
                {24, Frequency::FromHertz(10'489'750), "CW", "Air", "Beacon", ""},
                {25, Frequency::FromHertz(145'800'000), "", "", "Raw", ""},
            }));
  EXPECT_EQ(imported.notices, std::vector<std::string>{"columns not read: Bandwidth"});
}

TEST(ImportFormats, SdrppBookmarksComeInTheFilesOrderToTheHertz) {
  const Imported imported = Import(kSdrppBookmarks);
  // The list's name becomes the location and the bookmark's name the description. A frequency may
  // be written as a whole number, with a fraction or with an exponent: 1.568e8 is 156800000 Hz,
  // and 118300000.5 is rounded up to 118300001. The demodulator numbers 0, 1 and 2 come out as
  // NFM, WFM and AM.
  EXPECT_EQ(ChannelsOf(imported),
            (std::vector<Channel>{
                {1, Frequency::FromHertz(121'900'000), "AM", "Airband", "Ground", ""},
                {2, Frequency::FromHertz(118'300'001), "", "Airband", "Tower", ""},
                {3, Frequency::FromHertz(156'800'000), "NFM", "Marine", "Ch 16", ""},
                {4, Frequency::FromHertz(162'550'000), "WFM", "Marine", "Weather", ""},
            }));
  // Notices on these bookmarks give the list and the bookmark in place of a line and column. A
  // rounded frequency and an unknown mode are reported and the channel is kept, so Tower gets two
  // notices. Settings outside the bookmarks, such as showOnWaterfall, are not mentioned.
  EXPECT_EQ(imported.notices,
            (std::vector<std::string>{
                "fields not read: bandwidth",
                "list 'Airband', bookmark 'Tower' (frequency): 118300000.5 Hz is rounded to the "
                "hertz: 118.300001 MHz",
                "list 'Airband', bookmark 'Tower' (mode): mode '9' is none of SDR++'s (0 to 7): "
                "the mode is left blank"}));
}

TEST(ImportFormats, SdrsharpFrequenciesComeToTheHertz) {
  const Imported imported = Import(kSdrsharpFrequencies);
  // The group becomes the location, and the entity &amp; in the name is read as a plain "&". The
  // frequency 156800005 keeps its last 5 hertz.
  EXPECT_EQ(ChannelsOf(imported),
            (std::vector<Channel>{
                {1, Frequency::FromHertz(118'300'000), "AM", "Airband", "Tower", ""},
                {2, Frequency::FromHertz(156'800'005), "NFM", "Marine", "Ch 16 & calling", ""},
            }));
  // Fields that are not read are named once for the file, although both entries hold them.
  EXPECT_EQ(imported.notices,
            std::vector<std::string>{"fields not read: IsFavourite, Shift, FilterBandwidth"});
}

// Each format by its content; a header that differs in quoting, case, blanks or order is the
// same format.
TEST(ImportFormats, AreRecognisedByTheirContent) {
  struct Case {
    std::string bytes;
    ImportFormat format;
  };
  // A scanner's header is known by Channel, Modulation and Frequency together, but a Location
  // beside them makes it CHIRP's. A gqrx file may lack its tag table and begin with a blank line.
  // CHIRP is also the answer for content that matches nothing else: JSON without "lists", XML with
  // another root element, or a bare Frequency column.
  const Case cases[] = {
      {kRadioReferenceHeader, ImportFormat::RadioReference},
      {"alpha tag,FREQUENCY OUTPUT,mode\n", ImportFormat::RadioReference},
      {kScannerHeader, ImportFormat::Scanner},
      {"\"modulation\",\"Frequency\",\" channel \"\n", ImportFormat::Scanner},
      {"Channel,Modulation,Location,Frequency\n", ImportFormat::Chirp},
      {kGqrxBookmarks, ImportFormat::Gqrx},
      {"\n# Frequency ; Name ; Modulation ; Bandwidth; Tags\n", ImportFormat::Gqrx},
      {kSdrppBookmarks, ImportFormat::Sdrpp},
      {"{\"selectedList\": \"A\", \"lists\": {}}", ImportFormat::Sdrpp},
      {"{\"bookmarks\": {}}", ImportFormat::Chirp},
      {kSdrsharpFrequencies, ImportFormat::Sdrsharp},
      {"<ArrayOfMemoryEntry/>", ImportFormat::Sdrsharp},
      {"<Other/>", ImportFormat::Chirp},
      {"Location,Name,Frequency\n", ImportFormat::Chirp},
      {"Frequency\n", ImportFormat::Chirp},
  };
  for (const Case& c : cases) {
    // Names are compared in place of the enum values so that a failure prints which format was
    // taken for which.
    EXPECT_EQ(ImportFormatName(RecognisedFormat(c.bytes)), ImportFormatName(c.format)) << c.bytes;
  }
}

TEST(ImportFormats, AFormatGivenIsReadAsThatFormat) {
  // Channel and Modulation, and a Location: CHIRP's by its content, the scanner's when asked.
  const std::string csv = "Channel,Modulation,Location,Frequency,Name\n7,NFM,3,146.52,Simplex\n";
  // Read as CHIRP's, the channel is 3 from Location and the mode stays blank, since Modulation is
  // not CHIRP's name for it. Read as the scanner's, the same row is channel 7 with mode NFM.
  EXPECT_EQ(ChannelsOf(Import(csv)),
            (std::vector<Channel>{{3, 146.52_MHz, "", "", "Simplex", ""}}));
  EXPECT_EQ(ChannelsOf(Import(csv, ImportFormat::Scanner)),
            (std::vector<Channel>{{7, 146.52_MHz, "NFM", "", "Simplex", ""}}));
  // Each name must lead to a format and back to the same name. The lookup is by exact case, so
  // "CHIRP" finds nothing.
  for (const char* name : {"chirp", "radioreference", "scanner", "gqrx", "sdrpp", "sdrsharp"}) {
    ASSERT_TRUE(ImportFormatNamed(name)) << name;
    EXPECT_EQ(ImportFormatName(*ImportFormatNamed(name)), name);
  }
  EXPECT_FALSE(ImportFormatNamed("CHIRP"));
  // A format that was asked for is binding: when the content does not fit it the import is
  // refused, and does not fall back on the format it would have recognised.
  EXPECT_THROW(Import(kSdrppBookmarks, ImportFormat::Sdrsharp), CsvError);
  EXPECT_THROW(Import(kRadioReferenceHeader, ImportFormat::Gqrx), CsvError);
}

// Refusals: the message names the line and the column where there is one.
TEST(ImportFormats, RefusesWhatTheChannelsCannotHold) {
  // The line and column are checked apart from the message, as the error carries them too. 0 means
  // that the place is not known: an XML element has a line but no column, and a bookmark in JSON
  // has neither.
  struct Case {
    std::string bytes;
    std::string message;
    long line;
    long column;
  };
  // The hint about hertz or kilohertz belongs to columns read in MHz. The gqrx value 10489500000
  // is already in hertz and simply too high, 10489.5 MHz against a limit of 10000, so its message
  // has no hint. The number 1e499999 is well-formed JSON but beyond what a double can hold, and
  // has a refusal of its own.
  const Case cases[] = {
      {"Name,Frequency,Mode\nTower,118300000,AM\n",
       "line 2, column 2 (Frequency): a channel cannot hold the frequency 118300000 MHz: it must "
       "not be 0, and lie above -1000 MHz and below 10000 MHz; the value looks like hertz or "
       "kilohertz, and the column is read in MHz",
       2, 2},
      {std::string(kScannerHeader) + "1,Tower,118300,AM,,,,\n",
       "line 2, column 3 (Frequency): a channel cannot hold the frequency 118300 MHz: it must not "
       "be 0, and lie above -1000 MHz and below 10000 MHz; the value looks like hertz or "
       "kilohertz, and the column is read in MHz",
       2, 3},
      {"# Frequency ; Name\n10489500000 ; QO-100\n",
       "line 2, column 1 (Frequency): a channel cannot hold the frequency 10489500000 Hz: it "
       "must not be 0, and lie above -1000 MHz and below 10000 MHz",
       2, 1},
      {"# Frequency ; Name\n144.8 MHz ; APRS\n",
       "line 2, column 1 (Frequency): '144.8 MHz' is not a frequency in hertz", 2, 1},
      {"<ArrayOfMemoryEntry>\n<MemoryEntry>\n<Name>A</Name>\n<Frequency>0</Frequency>\n"
       "</MemoryEntry>\n</ArrayOfMemoryEntry>",
       "line 4 (Frequency): a channel cannot hold the frequency 0 Hz: it must not be 0, and lie "
       "above -1000 MHz and below 10000 MHz",
       4, 0},
      {"{\"lists\": {\"A\": {\"bookmarks\": {\"B\": {\"frequency\": \"144800000\"}}}}}",
       "list 'A', bookmark 'B' (frequency): the frequency is not a number", 0, 0},
      {"{\"lists\": [1, 2]}",
       "the file is no list of SDR++'s bookmarks: it holds no object \"lists\"", 0, 0},
      {"{\"lists\": {\n\"A\": }}", "line 2: the file is not JSON as SDR++ writes it", 0, 0},
      {"{\"lists\": {\"A\": {\"bookmarks\": {\"B\": {\"frequency\": 1e499999}}}}}",
       "the file is not JSON as SDR++ writes it: it holds a number too large", 0, 0},
      {"Name,Tone\nA,1\n",
       "line 1: the header line names no Frequency column, and the file is in none of the other "
       "formats the import reads (--format=chirp, radioreference, scanner, gqrx, sdrpp, sdrsharp)",
       1, 0},
  };
  for (const Case& c : cases) {
    try {
      Import(c.bytes);
      // ADD_FAILURE records the failure and lets the loop go on to the remaining cases, where FAIL
      // would end the test here.
      ADD_FAILURE() << "accepted: " << c.bytes;
    } catch (const CsvError& error) {
      EXPECT_EQ(error.what(), c.message) << c.bytes;
      EXPECT_EQ(error.line, c.line) << c.bytes;
      EXPECT_EQ(error.column, c.column) << c.bytes;
    }
  }
}

// An empty memory that CHIRP pasted is saved at 0 MHz: the import and the merge pass it over.
TEST(ImportFormats, ChirpsEmptyMemoriesAreSkippedAndSaid) {
  // Location 2 is the empty memory. Its row is passed over with a notice, unlike the 0 Hz entry of
  // an SDR# file, which is refused, and channel 3 keeps its number instead of moving up.
  const std::string csv = "Location,Name,Frequency\n1,Tower,118.3\n2,,0.000000\n3,Ground,121.9\n";
  const Imported imported = Import(csv);
  EXPECT_EQ(ChannelsOf(imported), (std::vector<Channel>{{1, 118.3_MHz, "", "", "Tower", ""},
                                                        {3, 121.9_MHz, "", "", "Ground", ""}}));
  EXPECT_EQ(imported.notices,
            std::vector<std::string>{
                "line 3, column 3 (Frequency): 0 MHz, an empty memory: the row is skipped"});
  // The same bytes go through ReadChirpRows directly, which must skip the same row and word its
  // notice exactly as the whole import does.
  std::vector<std::string> skipped;
  const std::vector<CsvRow> rows = ReadChirpRows(csv, 1, &skipped);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1].channel, 3);
  EXPECT_EQ(skipped, imported.notices);
}

TEST(ImportFormats, NoticesOfOneColumnAreSummedUpPastTen) {
  std::string csv = kRadioReferenceHeader;
  // The agency is too long for the location in every one of the 105 rows, while the alpha tags
  // fit, so the cuts all fall in one column.
  for (int i = 0; i < 105; ++i) {
    csv += "155.475,,,\"Sheriff's Department of the County\",,\"Alpha " + std::to_string(i) +
           "\",,,FM,,\n";
  }
  const Imported imported = Import(csv);
  // One notice for the unread columns, ten cuts in full and one line for the rest make 12. The 95
  // in that last line is 105 cuts less the ten shown.
  ASSERT_EQ(imported.notices.size(), 12u);
  EXPECT_EQ(imported.notices[1],
            "line 2, column 4 (Agency/Category): 'Sheriff's Department of the County' is stored "
            "as 'Sheriff's Depar': cut to 15 characters");
  EXPECT_EQ(imported.notices.back(), "... and 95 more cuts in Agency/Category");
}

// A refusal names the first line at fault, whether the rows or the banks find it.
TEST(ImportFormats, TheFirstFaultIsNamedFirst) {
  std::string csv = "Location,Frequency\n";
  for (int location = 1; location <= 100'000; ++location) {
    csv += std::to_string(location) + ",146.52\n";
  }
  try {
    ImportCsvBanks(csv, 105, "radio");
    FAIL() << "accepted";
  } catch (const CsvError& error) {
    EXPECT_STREQ(error.what(),
                 "line 1682, column 1 (Location): channel 1681 is in none of sixteen banks of 105 "
                 "channels (channels 1 to 1680)");
  }
  // The banks a file names: a row outside its bank is named before a later bad row.
  const std::string banks =
      "Location,Frequency,KelvaroBank,KelvaroDescription,KelvaroFirstChannel,KelvaroChannels,"
      "KelvaroFile\n"
      "1,146.52,1,A,1,10,A.#1\n"
      "30,146.52,2,B,21,5,B.#2\n"
      "2,146.52,1,A,1,10,A.#1\n"
      "x,146.52,1,A,1,10,A.#1\n";
  try {
    ImportCsvBanks(banks, 100, "radio");
    FAIL() << "accepted";
  } catch (const CsvError& error) {
    EXPECT_STREQ(error.what(),
                 "line 3, column 1 (Location): channel 30 is not in the bank, whose channels run "
                 "from 21 to 25");
  }
}

TEST(ImportFormats, AFileNameNamesTheBankItHolds) {
  const std::string csv =
      "Location,Frequency,KelvaroBank,KelvaroDescription,KelvaroFirstChannel,KelvaroChannels,"
      "KelvaroFile\n"
      "1,146.52,3,POLICE,1,10,POLICE.#5\n";
  // The number after ".#" in the file name has to agree with the KelvaroBank of the same row. Here
  // they are 5 and 3, and the error points at the file name in column 7, not at the bank number in
  // column 3.
  try {
    ImportCsvBanks(csv, 100, "radio");
    FAIL() << "accepted";
  } catch (const CsvError& error) {
    EXPECT_STREQ(error.what(),
                 "line 2, column 7 (KelvaroFile): 'POLICE.#5' is the name of a file of bank 5, "
                 "and the row's KelvaroBank is 3");
    EXPECT_EQ(error.line, 2);
    EXPECT_EQ(error.column, 7);
  }
}

// A huge cell is refused where it is, and a message quotes at most 60 characters of a value.
TEST(ImportFormats, HugeCellsAreRefusedAndQuotedShort) {
  const std::string huge(1'000'000, '7');
  struct Case {
    std::string bytes;
    std::string message;
  };
  // The limit of 4096 bytes holds for a column the import does not read as well; Extra is then
  // given by number, without a name. Values of 4000 and 100 bytes pass that limit and are refused
  // for what they hold, with 60 characters quoted. A lone \xC3 is not valid UTF-8, so it is shown
  // escaped, and the 60 counts the bytes of the value, not the four characters each one takes in
  // the message.
  const Case cases[] = {
      {"Location,Frequency\n1," + huge + "\n",
       "line 2, column 2 (Frequency): the value is longer than 4096 bytes"},
      {"Location,Frequency,Name\n1,146.52,\"" + huge + "\"\n",
       "line 2, column 3 (Name): the value is longer than 4096 bytes"},
      {"Location,Frequency,Extra\n1,146.52," + huge + "\n",
       "line 2, column 3: the value is longer than 4096 bytes"},
      {"Location,Frequency\n1," + std::string(4000, 'x') + "\n",
       "line 2, column 2 (Frequency): '" + std::string(60, 'x') + "'... is not a frequency in MHz"},
      {"Location,Frequency\n1," + std::string(70, '\xC3') + "\n",
       "line 2, column 2 (Frequency): '" +
           [] {
             std::string escaped;
             for (int i = 0; i < 60; ++i) escaped += "\\xc3";
             return escaped;
           }() +
           "'... is not a frequency in MHz"},
      {"Location,Frequency\n1," + std::string(100, '1') + "\n",
       "line 2, column 2 (Frequency): a channel cannot hold the frequency " + std::string(60, '1') +
           "... MHz: it must not be 0, and lie above -1000 MHz and below 10000 MHz; the value "
           "looks like hertz or kilohertz, and the column is read in MHz"},
  };
  for (const Case& c : cases) {
    try {
      Import(c.bytes);
      ADD_FAILURE() << "accepted";
    } catch (const CsvError& error) {
      EXPECT_EQ(error.what(), c.message);
    }
  }
  // A name of 61 characters of two bytes each is cut after the sixtieth, never inside one.
  std::string name;
  // 61 characters are one more than a message quotes. Each takes two bytes in UTF-8, so the 60
  // quoted are the first 120 bytes and the 20 stored are the first 40. Counting bytes instead
  // would give shorter texts and, at an odd limit, split a character.
  for (int i = 0; i < 61; ++i) name += "\xC3\xA9";
  const Imported imported = Import("Frequency,Name\n146.52," + name + "\n");
  ASSERT_EQ(imported.notices.size(), 1u);
  EXPECT_EQ(imported.notices[0], "line 2, column 2 (Name): '" + name.substr(0, 120) +
                                     "'... is stored as '" + name.substr(0, 40) +
                                     "': cut to 20 characters");
}

TEST(ImportFormats, TonesAsTheOtherInformationShowsThem) {
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"103.5 PL", "PL 103.5"},
      {"PL 103.5", "PL 103.5"},
      {"103.5", "PL 103.5"},
      {"293 NAC", "NAC 293"},
      {"NAC 293", "NAC 293"},
      {"023 DPL", "DPL 023"},
      {"D023N", "DPL 023"},
      {"D754I", "DPL 754 I"},
      {"CSQ", ""},
      {"", ""},
      {"OFF", ""},
      {"1 CC", "CC 1"},
      {"RAN 2", "RAN 2"},
      {"odd", "odd"},
  };
  for (const auto& [tone, shown] : cases) EXPECT_EQ(ToneText(tone), shown) << tone;
}

}  // namespace
}  // namespace kelvaro
