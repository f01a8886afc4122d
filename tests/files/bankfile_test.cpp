/*
 * Checks that bank files are written byte for byte, read back item by item, and refused without
 * harm when they are damaged. Most tests fill the shared current bank through MakeBank and Store,
 * turn it into bytes with WriteCurrent, and feed bytes to ReadBankFile, then look at CurrentBank,
 * Slot and Banks. Because that bank state is global, the fixture resets it around each test, and
 * loops over cases reset it again themselves. Expected bytes come from a fixture file on disk or
 * from Lines, which builds a file with its line ends and closing byte. The last test goes through
 * a Platform held in memory, so it needs no disk for the bank file it writes.
 */
#include "files/bankfile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bank/bank.h"
#include "kit/numbers.h"

namespace kelvaro {
namespace {

using namespace frequency_literals;

// Finds the fixture next to this source file through __FILE__, and opens it in binary mode so that
// no platform translates CR LF or stops at byte 26. A file that cannot be opened is reported with
// its path, but the helper still returns, so the comparison that follows fails as well.
std::string Fixture(const std::string& name) {
  const auto path = std::filesystem::path(__FILE__).parent_path() / "fixtures" / name;
  std::ifstream file(path, std::ios::binary);
  EXPECT_TRUE(file) << path;
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

// Shows CR, LF and the end-of-file byte, so a failing comparison can be read.
std::string Visible(const std::string& bytes) {
  // The real line feed after <LF> keeps the shown text broken into lines, so a failure message
  // lines up with the lines of the bank file.
  std::string shown;
  for (char c : bytes) {
    if (c == '\r') {
      shown += "<CR>";
    } else if (c == '\n') {
      shown += "<LF>\n";
    } else if (c == kEndOfFileByte) {
      shown += "<EOF>";
    } else {
      shown += c;
    }
  }
  return shown;
}

// Builds a whole bank file: each line gets CR LF, and one end-of-file byte follows the last. Tests
// that need a file without that byte build their bytes by hand.
std::string Lines(std::initializer_list<const char*> lines) {
  std::string bytes;
  for (const char* line : lines) bytes += std::string(line) + "\r\n";
  return bytes + std::string(1, kEndOfFileByte);
}

// Holds no data of its own; it resets the global bank state before and after each test, so neither
// an earlier test nor this one can leave channels behind. Cases inside one test are not separated
// by this and must call ResetBankState themselves.
class BankFile : public ::testing::Test {
 protected:
  void SetUp() override { ResetBankState(); }
  void TearDown() override { ResetBankState(); }

  static void MakeBank(int bankNumber, int channelCount, float firstChannel,
                       const std::string& description = "TEST") {
    // The header is passed as texts in the order description, bank number, channel count, first
    // channel. The file has another order: bank number and description on its first line, then
    // count and first channel.
    AcceptBankHeader({description, std::to_string(bankNumber), std::to_string(channelCount),
                      RealText(firstChannel)});
  }
  static void Store(long slot, long channel, const std::string& frequency,
                    const std::string& mode = "", const std::string& location = "",
                    const std::string& description = "", const std::string& other = "") {
    // Slot and channel number are given separately, so a test can store a number that does not
    // belong to its slot, such as number 7 in slot 2 of a bank from 150. The five texts go in the
    // order frequency, mode, location, description, other.
    StoreChannelInSlot(slot, channel, {frequency, mode, location, description, other});
  }
  static std::string WriteCurrent() { return WriteBankFile(CurrentBank(), CurrentRow()); }
};

// The small bank of the fixture: first channel 1, two channels, the first filled.
void MakeSmallBank() {
  AcceptBankHeader({"SCANNER TEST", "3", "2", "1"});
  StoreChannel("1", {"154.135", "FM", "DOWNTOWN", "POLICE DISPATCH", "REPEATER INPUT"});
}

TEST_F(BankFile, WritesTheSmallBankByteForByte) {
  MakeSmallBank();
  const std::string expected = Fixture("small.#3");
  // The readable form is compared first so that a failure shows where the line ends differ. The
  // raw comparison after it is the binding one, since a text that held the characters <CR> would
  // look the same as a real CR in the readable form. Writing twice also shows that the first write
  // did not change what the second gives.
  EXPECT_EQ(Visible(WriteCurrent()), Visible(expected));
  EXPECT_EQ(WriteCurrent(), expected);
}

TEST_F(BankFile, ReadsTheSmallBank) {
  ReadBankFile(Fixture("small.#3"));
  const BankRecord& bank = CurrentBank();
  EXPECT_EQ(bank.bankNumber, 3);
  EXPECT_EQ(bank.description, "SCANNER TEST");
  EXPECT_EQ(bank.channelCount, 2);
  EXPECT_EQ(bank.firstChannel, 1.0f);
  EXPECT_EQ(bank.slotBase, 1);
  // Reads the row of bank 3 directly rather than through Slot, which proves that the bank number
  // in the file chose the row. Texts come back padded with blanks to their widths: 3 for the mode,
  // 15 for the location, 20 for the description, 25 for the other text. Slots 0 and 3 lie outside
  // the two records and must stay as constructed.
  const ChannelRecord& one = Banks().rows[3][1];
  EXPECT_EQ(one.channelNumber, 1);
  EXPECT_EQ(one.frequency, 154.135_MHz);
  EXPECT_EQ(one.mode, "FM ");
  EXPECT_EQ(one.location, "DOWNTOWN       ");
  EXPECT_EQ(one.description, "POLICE DISPATCH     ");
  EXPECT_EQ(one.other, "REPEATER INPUT           ");
  const ChannelRecord& two = Banks().rows[3][2];
  EXPECT_EQ(two.channelNumber, 2);
  EXPECT_EQ(two.frequency, Frequency());
  EXPECT_EQ(two.mode, "   ");
  EXPECT_EQ(Banks().rows[3][0], ChannelRecord{});
  EXPECT_EQ(Banks().rows[3][3], ChannelRecord{});
}

// A first channel of 100 gives slot base 0, so a count of 2 writes slots 0, 1 and 2 as channels
// 100, 101 and 102. An empty slot takes one line with five empty texts, while a filled one takes
// three: its number, then frequency, mode and location, then description and other.
TEST_F(BankFile, FirstChannelOfAHundredWritesCountPlusOneRecords) {
  MakeBank(0, 2, 100, "HUNDREDS");
  Store(1, 0, "851.0125", "FM", "A", "B", "C");  // stored channel 0: written as 101
  EXPECT_EQ(WriteCurrent(), Lines({"0,\"HUNDREDS\"", "2,100", "100,\"\",\"\",\"\",\"\",\"\"", "101",
                                   "851.0125,\"FM \",\"A              \"",
                                   "\"B                   \",\"C                        \"",
                                   "102,\"\",\"\",\"\",\"\",\"\""}));
  EXPECT_EQ(Slot(1).channelNumber, 101);  // stored back
}

TEST_F(BankFile, ChannelNumbersOfFilledSlots) {
  const struct {
    float firstChannel;
    long storedNumber;
    const char* written;
    long storedAfter;
  } cases[] = {
      {150, 0, "151", 151},  // slot 2 of a bank from 150: 150 + 2 - 1, stored back
      {150, 7, "151", 151},
      {50, 7, "7", 7},  // below 100 the stored number is written unchanged
      {50, 0, "0", 0},
  };
  for (const auto& c : cases) {
    ResetBankState();
    MakeBank(1, 3, c.firstChannel);
    Store(2, c.storedNumber, "1");
    const std::string bytes = WriteCurrent();
    // The line end in front of the number and the whole frequency line after it pin the match to
    // one record. Without them a search for 7 or 0 could be met by another number in the file. The
    // frequency 1 and a mode of three blanks are what Store put into slot 2.
    const std::string record = "\r\n" + std::string(c.written) + "\r\n1,\"   \",";
    EXPECT_NE(bytes.find(record), std::string::npos) << c.firstChannel << "\n" << Visible(bytes);
    EXPECT_EQ(Slot(2).channelNumber, c.storedAfter) << c.firstChannel;
  }
}

TEST_F(BankFile, RealsAndTextsAsWritten) {
  const struct {
    const char* frequency;
    const char* written;
  } cases[] = {
      {"154.135", "154.135"},
      {"1234.568", "1234.568"},
      {"150", "150"},
      {".5", ".5"},
      {"-2.25", "-2.25"},
      {"150000000", "1.5E+08"},
      {"0.005", "5E-03"},
      // A frequency that seven digits cannot hold is written exactly.
      {"151.1375", "151.1375"},
      {"1240.0125", "1240.0125"},
      {"1296.0375", "1296.0375"},
      {"1234.5678", "1234.5678"},
      {"2048.0375", "2048.0375"},
      {"851.00625", "851.00625"},
      {"12345678.5", "12345678.5"},
      {"30.000", "30"},
  };
  for (const auto& c : cases) {
    ResetBankState();
    MakeBank(0, 1, 1);
    Store(1, 1, c.frequency, "FM");
    const std::string bytes = WriteCurrent();
    // The CR LF in front makes the match start at the beginning of a line, so .5 cannot be found
    // inside a longer number. The location was left empty and is therefore written as 15 blanks.
    const std::string line =
        "\r\n" + std::string(c.written) + ",\"FM \",\"" + std::string(15, ' ') + "\"\r\n";
    EXPECT_NE(bytes.find(line), std::string::npos) << c.frequency << "\n" << Visible(bytes);
    // The reader takes back what the writer wrote.
    ReadBankFile(bytes);
    // Compares bytes rather than values: the frequency read back must again choose the same
    // notation, so 150000000 has to come out as 1.5E+08 a second time.
    EXPECT_EQ(WriteCurrent(), bytes);
  }
}

// Items are megahertz, and the expected values are whole hertz. 154.1350004 is 154135000.4 Hz and
// goes down to 154135000, while 154.1350005 lies on the half and goes up to 154135001. 1.5E+08 MHz
// is 150 million MHz, hence 150000000000000 Hz, which needs a 64-bit integer. An empty text stands
// for no frequency and gives 0.
TEST_F(BankFile, FrequenciesAreReadToTheHertz) {
  const struct {
    const char* item;
    std::int64_t hertz;
  } cases[] = {
      {"154.135", 154'135'000},
      {"2048.0375", 2'048'037'500},
      {"1240.012", 1'240'012'000},
      {"769.40625", 769'406'250},
      {"  851.00625 ", 851'006'250},
      {"154.1350004", 154'135'000},  // more than six decimals: to the hertz
      {"154.1350005", 154'135'001},
      {"1.5E+08", 150'000'000'000'000},  // as files before held such values
      {"5E-03", 5'000},
      {"1.234568E+08", 123'456'800'000'000},
      {"\"\"", 0},
  };
  for (const auto& c : cases) {
    ResetBankState();
    const std::string record = std::string(c.item) + ",\"FM \",\"\"";
    // The item under test begins the second line of the record, followed by mode and location; the
    // last line supplies the two texts that complete it. A record short of those would be refused
    // as cut off.
    ReadBankFile(Lines({"3,\"X\"", "2,1", "1", record.c_str(), "\"\",\"\""}));
    EXPECT_EQ(Slot(1).frequency, Frequency::FromHertz(c.hertz)) << c.item;
  }
}

// The fixture and the fuzzers' seed files, all written before frequencies were held to the
// hertz, are read and saved again byte for byte.
TEST_F(BankFile, FilesOfEarlierVersionsAreSavedByteForByte) {
  const auto here = std::filesystem::path(__FILE__).parent_path();
  std::vector<std::filesystem::path> files = {here / "fixtures" / "small.#3"};
  for (const auto& entry : std::filesystem::directory_iterator(here / ".." / "fuzz" / "corpus")) {
    files.push_back(entry.path());
  }
  // Guards the loop below: if the corpus directory held too few files, the test would pass having
  // compared little. Nine means the fixture and at least eight seed files.
  ASSERT_GE(files.size(), 9u);
  for (const auto& file : files) {
    std::ifstream in(file, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    BankRecord bank;
    auto row = std::make_unique<BankRow>();
    ParseBankFile(bytes, bank, *row);
    EXPECT_EQ(WriteBankFile(bank, *row), bytes) << file;
  }
}

// The first channels cover both slot bases: 0 and 100 begin at slot 0, 1 and 150 at slot 1. The
// last slot equals the channel count in either case. Filling every third slot leaves empty ones in
// between, so both record forms are in the same file. The comma in the description must not split
// the item, because it stands inside quotes.
TEST_F(BankFile, RoundTripKeepsHeaderAndSlots) {
  const struct {
    float firstChannel;
    int channelCount;
  } banks[] = {{1, 105}, {0, 105}, {100, 50}, {150, 10}, {1, 1}};
  for (const auto& b : banks) {
    ResetBankState();
    MakeBank(9, b.channelCount, b.firstChannel, "ROUND \"TRIP\" BANK");
    const int last = b.channelCount;
    for (int slot = CurrentBank().slotBase; slot <= last; slot += 3) {
      Store(slot, ChannelOfSlot(slot), std::to_string(100 + slot) + ".0125", "NFM",
            "LOC " + std::to_string(slot), "DESC, WITH COMMA", "OTHER");
    }
    const std::string first = WriteCurrent();
    // Header and row are copied after the write, not before, because writing stores computed
    // channel numbers and the slot base back into them. Copies taken earlier could differ from
    // what is read for that reason alone.
    const BankRecord headerWritten = CurrentBank();
    const BankRow rowWritten = CurrentRow();

    ResetBankState();
    ReadBankFile(first);
    SCOPED_TRACE(testing::Message() << "first " << b.firstChannel);
    EXPECT_EQ(CurrentBank().bankNumber, 9);
    EXPECT_EQ(CurrentBank().description, "ROUND 'TRIP' BANK");
    EXPECT_EQ(CurrentBank(), headerWritten);
    for (int slot = CurrentBank().slotBase; slot <= last; ++slot) {
      EXPECT_EQ(CurrentRow()[static_cast<std::size_t>(slot)],
                rowWritten[static_cast<std::size_t>(slot)])
          << slot;
    }
    EXPECT_EQ(WriteCurrent(), first);
  }
}

// Byte 26 ends the file when it stands between items, but inside a quoted text it is an ordinary
// character. The refused case with that byte in the middle of a record checks the other half of
// this rule.
TEST_F(BankFile, ByteTwentySixInsideATextReadsBack) {
  // Code page 437 shows byte 26 as an arrow, which can be typed into a text.
  MakeBank(0, 1, 1);
  Store(1, 1, "1", "", std::string("A") + kEndOfFileByte + "B");
  const std::string bytes = WriteCurrent();
  ResetBankState();
  ReadBankFile(bytes);
  EXPECT_EQ(Slot(1).location.substr(0, 3), std::string("A") + kEndOfFileByte + "B");
}

// Each variant holds the same items as the fixture and must give an equal header and row. Commas
// and line ends both separate items, so the number of lines does not matter, and an omitted item
// such as those in 2,,,,, counts as an empty text. Blank lines at the end must not begin a new
// record.
TEST_F(BankFile, ReadsItemsRegardlessOfLines) {
  const std::string canonical = Fixture("small.#3");
  ReadBankFile(canonical);
  const BankRow expectedRow = CurrentRow();
  const BankRecord expectedHeader = CurrentBank();

  std::string lineFeedsOnly;
  for (char c : canonical) {
    if (c != '\r') lineFeedsOnly += c;
  }
  std::string returnsOnly;
  for (char c : canonical) {
    if (c != '\n') returnsOnly += c;
  }
  const std::string cases[] = {
      lineFeedsOnly,
      returnsOnly,
      canonical.substr(0, canonical.size() - 1),  // no end-of-file byte
      canonical + "TRAILING JUNK AFTER THE END",  // nothing after byte 26 is read
      "\xEF\xBB\xBF" + canonical,                 // a UTF-8 byte-order mark in front
      "\xEF\xBB\xBF" + lineFeedsOnly,
      canonical.substr(0, canonical.size() - 1) + "\r\n\r\n  \r\n",
      // everything on one line, blanks around the items
      "3, \"SCANNER TEST\",2 , 1,1,154.135,\"FM \",\"DOWNTOWN       \",\"POLICE DISPATCH     \","
      "\"REPEATER INPUT           \",2,\"\",\"\",\"\",\"\",\"\"",
      // short texts are fitted to their widths
      "3,\"SCANNER TEST\"\n2,1\n1\n154.135,\"FM\",\"DOWNTOWN\"\n\"POLICE DISPATCH\",\"REPEATER "
      "INPUT\"\n2,,,,,\n",
  };
  for (const std::string& bytes : cases) {
    ResetBankState();
    ReadBankFile(bytes);
    EXPECT_EQ(CurrentBank(), expectedHeader) << Visible(bytes);
    EXPECT_EQ(CurrentRow(), expectedRow) << Visible(bytes);
  }
}

// The header counts one channel, yet three records follow, and they go into slots 1, 2 and 3. The
// count in the header stays 1; it does not limit the reading. The row's last slot does, as the
// cases with too many records show.
TEST_F(BankFile, RecordsPastTheCountFillTheFollowingSlots) {
  ReadBankFile(Lines({"2,\"X\"", "1,1", "1", "5,\"AM \",\"A\"", "\"B\",\"C\"", "2", "6,\"AM\",\"\"",
                      "\"\",\"\"", "3,\"\",\"\",\"\",\"\",\"\""}));
  EXPECT_EQ(CurrentBank().channelCount, 1);
  EXPECT_EQ(Slot(1).frequency, 5.0_MHz);
  EXPECT_EQ(Slot(2).frequency, 6.0_MHz);
  EXPECT_EQ(Slot(2).channelNumber, 2);
  EXPECT_EQ(Slot(3).channelNumber, 3);
  EXPECT_EQ(Slot(4), ChannelRecord{});
}

TEST_F(BankFile, HeaderOnlyGivesEmptySlots) {
  ReadBankFile(Lines({"4,\"EMPTY\"", "10,100"}));
  EXPECT_EQ(CurrentBank().bankNumber, 4);
  EXPECT_EQ(CurrentBank().channelCount, 10);
  EXPECT_EQ(CurrentBank().slotBase, 0);
  for (const ChannelRecord& slot : CurrentRow()) EXPECT_EQ(slot, ChannelRecord{});
}

TEST_F(BankFile, ReadingReplacesTheBankHeldSoFar) {
  MakeBank(5, 10, 1, "OLD");
  Store(1, 1, "100");
  Store(10, 10, "200");
  ReadBankFile(Fixture("small.#3"));
  EXPECT_EQ(CurrentBank().bankNumber, 3);
  // Reading bank 3 must also empty row 5, the row of the bank that was current before; clearing
  // just the row being filled would leave channels 1 and 10 there.
  for (const ChannelRecord& slot : Banks().rows[5]) EXPECT_EQ(slot, ChannelRecord{});

  // The same bank number again: the old row does not leak into the new one.
  MakeBank(3, 10, 1, "OLD");
  Store(9, 9, "100");
  ReadBankFile(Fixture("small.#3"));
  EXPECT_EQ(Banks().rows[3][9], ChannelRecord{});
}

// Builds a file from first channel 1, so record n lands in slot n and the row is full after slot
// 105. The header count stays at its largest legal value, 105, whatever number of records is asked
// for. There is no end-of-file byte.
std::string ManyRecords(int records) {
  std::string bytes = "1,\"MANY\"\r\n105,1\r\n";
  for (int i = 1; i <= records; ++i) bytes += std::to_string(i) + ",\"\",\"\",\"\",\"\",\"\"\r\n";
  return bytes;
}

// Two faults are told apart: kDataEnded when the items run out inside the header or a record,
// kBadBankFile when an item is there but cannot be used. Binary junk without a comma is one item
// where the header needs four, so it ends early; the junk with commas has enough items and fails
// on their values. First channel 32700 is refused even with a count of 2, so the count does not
// decide that limit.
TEST_F(BankFile, RefusedFilesLeaveTheCurrentBankAlone) {
  const std::string small = Fixture("small.#3");
  const struct {
    const char* what;
    std::string bytes;
    FaultNumber fault;
  } cases[] = {
      {"empty file", "", kDataEnded},
      {"only the end-of-file byte", std::string(1, kEndOfFileByte), kDataEnded},
      {"header cut short", "3,\"SCANNER TEST\"\r\n2", kDataEnded},
      {"record cut after its channel number", small.substr(0, small.find("154.135")), kDataEnded},
      {"record cut after the frequency line", small.substr(0, small.find("\"POLICE")), kDataEnded},
      {"end-of-file byte inside a record",
       small.substr(0, small.find("\"POLICE")) + std::string(1, kEndOfFileByte) + "\"X\",\"Y\"",
       kDataEnded},
      {"text never closed", "3,\"SCANNER TEST\r\n2,1\r\n", kDataEnded},
      {"bank number 99", Lines({"99,\"X\"", "2,1"}), kBadBankFile},
      {"bank number 16", Lines({"16,\"X\"", "2,1"}), kBadBankFile},
      {"bank number -1", Lines({"-1,\"X\"", "2,1"}), kBadBankFile},
      {"channel count 0", Lines({"3,\"X\"", "0,1"}), kBadBankFile},
      {"channel count 106", Lines({"3,\"X\"", "106,1"}), kBadBankFile},
      {"channel count 500", Lines({"3,\"X\"", "500,1"}), kBadBankFile},
      {"first channel beyond 16 bits", Lines({"3,\"X\"", "2,1E9"}), kBadBankFile},
      {"first channel too close to the top", Lines({"3,\"X\"", "2,32700"}), kBadBankFile},
      {"channel number beyond 16 bits",
       Lines({"3,\"X\"", "2,1", "40000", "1,\"\",\"\"", "\"\",\"\""}), kBadBankFile},
      {"frequency beyond a single", Lines({"3,\"X\"", "2,1", "1", "1E39,\"\",\"\"", "\"\",\"\""}),
       kBadBankFile},
      {"106 records from slot 1", ManyRecords(106), kBadBankFile},
      {"200 records", ManyRecords(200), kBadBankFile},
      {"binary junk", std::string("\x01\x02\xff\xfe junk \x7f\x80"), kDataEnded},
      {"separated junk", "\x01,\x02,\x03,\x04\r\n\x05", kBadBankFile},
      {"text where numbers belong", Lines({"\"A\",\"B\"", "\"C\",\"D\""}), kBadBankFile},
  };
  for (const auto& c : cases) {
    ResetBankState();
    // Bank 7 is made current with one filled slot, so a reader that cleared or filled anything
    // before it had checked the whole file would be caught here.
    MakeBank(7, 3, 1, "KEPT");
    Store(2, 2, "446.5", "FM", "KEPT TOO");
    const BankRecord header = CurrentBank();
    const BankRow row = Banks().rows[7];
    try {
      ReadBankFile(c.bytes);
      ADD_FAILURE() << c.what << ": read without a fault";
    } catch (const Fault& fault) {
      EXPECT_EQ(fault.number, c.fault) << c.what;
    }
    EXPECT_EQ(CurrentBank(), header) << c.what;
    EXPECT_EQ(Banks().rows[7], row) << c.what;
    for (int other = 0; other < kBankCount; ++other) {
      if (other == 7) continue;
      for (const ChannelRecord& slot : Banks().rows[static_cast<std::size_t>(other)]) {
        // An assertion that stops the test is used here because one stray write could otherwise be
        // reported for every slot of fifteen other banks.
        ASSERT_EQ(slot, ChannelRecord{}) << c.what << " wrote into bank " << other;
      }
    }
  }
}

TEST_F(BankFile, TheFullestFilesAreRead) {
  // 105 records from slot 1, and 106 from slot 0, fill the row to its last slot.
  ReadBankFile(ManyRecords(105));
  EXPECT_EQ(Slot(105).channelNumber, 105);
  std::string fromZero = "1,\"MANY\"\r\n105,0\r\n";
  for (int i = 0; i <= 105; ++i) fromZero += std::to_string(i) + ",\"\",\"\",\"\",\"\",\"\"\r\n";
  ReadBankFile(fromZero);
  EXPECT_EQ(Slot(0).channelNumber, 0);
  EXPECT_EQ(Slot(105).channelNumber, 105);
}

TEST_F(BankFile, LongDescriptionIsCut) {
  const std::string description(300, 'D');
  ReadBankFile(Lines({("3,\"" + description + "\"").c_str(), "2,1"}));
  EXPECT_EQ(CurrentBank().description, std::string(27, 'D'));
  // The first 32 characters are the three of 3," then 27 letters, the closing quote and the CR.
  // This shows that the cut text is also what gets written.
  EXPECT_EQ(WriteCurrent().substr(0, 32), "3,\"" + std::string(27, 'D') + "\"\r");
}

// The path is put in front as it stands, with no separator added, so callers must pass it with its
// closing backslash.
TEST(BankFileName, PathNameAndBankNumber) {
  EXPECT_EQ(BankFileName("", "BANK1", 3), "BANK1.#3");
  EXPECT_EQ(BankFileName("C:\\SCANNER\\", "BANK1", 12), "C:\\SCANNER\\BANK1.#12");
  EXPECT_EQ(BankFileName("Z:\\", "A", 0), "Z:\\A.#0");
}

// Files in memory, for the two operations that go through the platform.
class MemoryFiles : public Platform {
 public:
  void present() override {}
  InputEvent nextInput() override { return InputEvent::Key(key::kEscape); }
  void beep() override {}
  void pause(int) override {}
  std::string currentPath() override { return "C:\\"; }
  std::vector<DirectoryEntry> listDirectory(const std::string&, int) override { return {}; }
  std::vector<std::string> listNames(const std::string&, int) override { return {}; }
  std::string readFile(const std::string& dosPath) override {
    const auto found = files.find(dosPath);
    if (found == files.end()) throw Fault(53);
    return found->second;
  }
  void writeFile(const std::string& dosPath, const std::string& bytes) override {
    files[dosPath] = bytes;
  }
  void print(const std::string&) override {}

  std::map<std::string, std::string> files;
};

TEST_F(BankFile, WritesAndReadsThroughThePlatform) {
  MemoryFiles platform;
  MakeSmallBank();
  CurrentBank().slotBase = 0;  // stale; writing recomputes it
  const std::string name = BankFileName("C:\\", "SMALL", CurrentBank().bankNumber);
  WriteBankFile(platform, name);
  EXPECT_EQ(platform.files.at("C:\\SMALL.#3"), Fixture("small.#3"));

  ResetBankState();
  ReadBankFile(platform, name);
  EXPECT_EQ(CurrentBank().description, "SCANNER TEST");
  EXPECT_EQ(Slot(1).frequency, 154.135_MHz);

  try {
    ReadBankFile(platform, "C:\\MISSING.#1");
    ADD_FAILURE() << "a missing file was read";
  } catch (const Fault& fault) {
    EXPECT_EQ(fault.number, 53);
  }
  // The fault came before any bytes were available, and the bank read just before must still be
  // current.
  EXPECT_EQ(CurrentBank().description, "SCANNER TEST");
}

}  // namespace
}  // namespace kelvaro
