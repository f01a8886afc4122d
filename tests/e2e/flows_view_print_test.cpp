// Viewing and printing on the real program: the view of a bank of two pages cell for cell,
// print-only runs from the main menu through a private print server, and printing without a
// spooler followed by a disk fault.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bank/bank.h"
#include "e2e/flows_support.h"
#include "print/stream.h"
#include "support/cups_server.h"

namespace kelvaro::e2e::flows {
namespace {

using namespace frequency_literals;

namespace fs = std::filesystem;

// Bank 7 "Harbour and coast guard": 16 channels from 1, two pages in the view.
struct Channel {
  int number;
  const char* frequency;  // as the file holds it; empty for an empty slot
  const char* mode;
  const char* location;
  const char* description;
  const char* other;
  const char* shownFrequency;  // as the view and the cards show it
};

constexpr Channel kHarbour[] = {
    {1, "156.8", "FM", "Harbour entranc", "Distress calling", "International channel 16",
     " 156.800"},
    {2, "156.3", "FM", "Harbour", "Ship to ship", "", " 156.300"},
    {3, "", "", "", "", "", ""},
    {4, "156.65", "FM", "Bridge", "Navigation", "Low power", " 156.650"},
    {5, "157.1", "FM", "Coast guard stn", "Liaison", "", " 157.100"},
    {6, "161.975", "NFM", "Offshore", "AIS 1", "Data only", " 161.975"},
    {7, "", "", "", "", "", ""},
    {8, "121.5", "AM", "Air sea rescue", "Guard", "Emergency", " 121.500"},
    {9, "", "", "", "", "", ""},
    {10, "", "", "", "", "", ""},
    {11, "156.6", "FM", "Marina", "Harbour master", "", " 156.600"},
    {12, "", "", "", "", "", ""},
    {13, "", "", "", "", "", ""},
    {14, "156.45", "FM", "Lock", "Lock keeper", "Summer only", " 156.450"},
    {15, "156.45", "FM", "Port control", "Traffic", "", " 156.450"},
    {16, "156.525", "FM", "All stations", "DSC", "Digital selective call", " 156.525"},
};
constexpr const char* kHarbourName = "Harbour and coast guard";
constexpr const char* kHarbourFileName = "HARBOUR.#7";

std::string HarbourFile() {
  std::string file = HeaderLines(7, kHarbourName, 16, "1");
  for (const Channel& channel : kHarbour) {
    file += *channel.frequency == '\0'
                ? EmptyRecord(std::to_string(channel.number))
                : ChannelRecordLines(channel.number, channel.frequency, channel.mode,
                                     channel.location, channel.description, channel.other);
  }
  return file + kEndOfFile;
}

// The same bank as the program holds it after reading the file.
struct BankInMemory {
  BankRecord header;
  BankRow row;
};

BankInMemory HarbourInMemory() {
  BankInMemory bank;
  bank.header.description = kHarbourName;
  bank.header.bankNumber = 7;
  bank.header.channelCount = 16;
  bank.header.firstChannel = 1.0f;
  bank.header.slotBase = 1;
  for (const Channel& channel : kHarbour) {
    ChannelRecord& slot = bank.row[static_cast<std::size_t>(channel.number)];
    slot.channelNumber = static_cast<std::int16_t>(channel.number);
    if (*channel.frequency == '\0') continue;
    slot.frequency = ReadFrequency(channel.frequency).frequency;
    slot.mode = Padded(channel.mode, 3);
    slot.location = Padded(channel.location, 15);
    slot.description = Padded(channel.description, 20);
    slot.other = Padded(channel.other, 25);
  }
  return bank;
}

std::string ShownRow(const Channel& channel) {
  const std::string number =
      Padded("", 4 - std::to_string(channel.number).size()) + std::to_string(channel.number);
  if (*channel.frequency == '\0') return ViewEmptyRow(number);
  return ViewRow(number, channel.shownFrequency, channel.mode, channel.location,
                 channel.description, channel.other);
}

// The whole view screen with the channels of one page.
std::vector<std::string> ViewScreen(const Channel* first, int count) {
  std::vector<std::string> rows(26);
  rows[1] = "╔═══╤══════════════════════════════════════════════════════════════════════════╗";
  rows[2] =
      "║   │" + Padded(std::string("    BANK # 7      DESCRIPTION: ") + kHarbourName, 74) + "║";
  rows[3] = "║   ├─────┬─────────┬────┬─────────────┬────────────────────┬──────────────────╢";
  rows[4] = "║   │ CHN │FREQUENCY│MODE│  LOCATION   │    DESCRIPTION     │     OTHER        ║";
  rows[5] = "║   ├─────┼─────────┼────┼─────────────┼────────────────────┼──────────────────╢";
  for (int row = 6; row <= 22; ++row) rows[row] = ViewEmptyRow("");
  for (int i = 0; i < count; ++i) rows[6 + i] = ShownRow(first[i]);
  rows[23] = "╚═══╧═════╧═════════╧════╧═════════════╧════════════════════╧══════════════════╝";
  rows[24] = std::string(29, ' ') + "Press RETURN to continue." + std::string(26, ' ');
  rows[25] = std::string(80, ' ');
  return rows;
}

void ExpectScreen(TerminalSession& session, const std::vector<std::string>& rows) {
  for (int row = 1; row <= 25; ++row) {
    EXPECT_EQ(session.rowText(row), rows[static_cast<std::size_t>(row)]) << "row " << row;
  }
}

constexpr const char* kPrinterFault = "PRINTER NOT RESPONDING Press any key..";
constexpr const char* kQuestion = "Do you wish to print CARDS or REPORTS? (C or R)";
constexpr const char* kChannelsPerCard = "Number of channels per card:";

class ViewPrintFlow : public ::testing::Test {
 protected:
  // Starts the program with the harbour bank in its directory and reaches the main menu.
  void start(std::vector<std::string> environment = {}) {
    SessionOptions options;
    options.environment = std::move(environment);
    session_ = std::make_unique<TerminalSession>(options);
    WriteBytes(fs::path(session_->workingDirectory()) / kHarbourFileName, HarbourFile());
    ASSERT_NO_FATAL_FAILURE(ReachMainMenu(*session_));
  }
  // From the main menu, choice 3 and the bank's file: the printing options.
  void openForPrinting() {
    session_->sendKeys("3\r");
    ASSERT_TRUE(Shows(*session_, kHarbourFileName));
    session_->sendKeys(kEnter);
    ASSERT_TRUE(Shows(*session_, kQuestion));
  }
  void expectPrintingOptions() {
    TerminalSession& session = *session_;
    EXPECT_TRUE(ShownAt(session, 10, 33, "PRINTING OPTIONS", 1));
    EXPECT_TRUE(ShownAt(session, 12, 35, "BANK #", 14));
    EXPECT_TRUE(ShownAt(session, 12, 41, " 7", 15));
    EXPECT_TRUE(ShownAt(session, 13, 25, "DESCRIPTION:", 14));
    EXPECT_TRUE(ShownAt(session, 13, 38, kHarbourName, 15));
    EXPECT_TRUE(ShownAt(session, 16, 18, kQuestion, 12));
    EXPECT_FALSE(session.find("UTILITY MENU"));
  }

  std::unique_ptr<TerminalSession> session_;
};

TEST_F(ViewPrintFlow, ViewOfSixteenChannelsIsTwoPagesCellForCell) {
  ASSERT_NO_FATAL_FAILURE(start());
  ASSERT_NO_FATAL_FAILURE(OpenFirstListedBank(*session_, kHarbourFileName));
  TerminalSession& session = *session_;

  session.sendKeys("6\r");
  ASSERT_TRUE(Shows(session, "Press RETURN to continue."));
  ExpectScreen(session, ViewScreen(kHarbour, 15));
  // Colours: the frame blue on light grey, the bank number red, the headings magenta, the
  // channels black, the prompt red on light grey.
  EXPECT_TRUE(AttributeIsAt(session, 1, 1, 80, 0x71));
  EXPECT_TRUE(AttributeIsAt(session, 2, 10, 6, 0x71));
  EXPECT_TRUE(AttributeIsAt(session, 2, 16, 8, 0x74));
  EXPECT_TRUE(AttributeIsAt(session, 2, 24, 13, 0x71));
  EXPECT_TRUE(AttributeIsAt(session, 2, 37, 23, 0x74));
  EXPECT_TRUE(AttributeIsAt(session, 4, 7, 3, 0x75));
  EXPECT_TRUE(AttributeIsAt(session, 4, 67, 5, 0x75));
  EXPECT_TRUE(AttributeIsAt(session, 6, 6, 4, 0x70));
  EXPECT_TRUE(AttributeIsAt(session, 6, 62, 18, 0x70));
  EXPECT_TRUE(AttributeIsAt(session, 6, 5, 1, 0x71));
  EXPECT_TRUE(AttributeIsAt(session, 24, 30, 25, 116));
  EXPECT_FALSE(session.cursor().visible);

  // Any key: the second page holds channel 16 alone, the rows below it blank.
  session.sendKeys(kEnter);
  ASSERT_TRUE(session.waitForTextGone("Harbour entra")) << session.screenDump();
  ASSERT_TRUE(Shows(session, "Press RETURN to continue."));
  ExpectScreen(session, ViewScreen(kHarbour + 15, 1));

  // Esc also just goes on: after the last page the utility menu on a fresh background.
  SendEsc(session);
  ASSERT_TRUE(Shows(session, "UTILITY MENU"));
  EXPECT_FALSE(session.find("DESCRIPTION:"));
  EXPECT_TRUE(TextIsAt(session, 3, 36, "KELVARO"));
  EXPECT_TRUE(TextIsAt(session, 12, 12, "»    (1) - SAVE THE CURRENT BANK"));
}

TEST_F(ViewPrintFlow, PrintingWithoutASpoolerShowsThePrinterBoxThenADiskFaultTheOpenDialog) {
  // A server address where nothing listens.
  ASSERT_NO_FATAL_FAILURE(start({"CUPS_SERVER=/tmp/kelvaro-no-such-dir/cups.sock"}));
  ASSERT_NO_FATAL_FAILURE(OpenFirstListedBank(*session_, kHarbourFileName));
  TerminalSession& session = *session_;

  session.sendKeys("5\r");
  ASSERT_TRUE(Shows(session, kQuestion));
  expectPrintingOptions();
  session.sendKeys("c");
  ASSERT_TRUE(Shows(session, kChannelsPerCard));
  session.sendKeys("5\r");
  ASSERT_TRUE(Shows(session, kPrinterFault));
  // Centred: a box 42 wide from column 20, the text at row 13, column 22; the frame blinks.
  EXPECT_TRUE(ShownAt(session, 13, 22, kPrinterFault, 207 & 127));
  EXPECT_TRUE(ShownAt(session, 12, 20, "┌─", 207));
  EXPECT_TRUE(ShownAt(session, 14, 60, "─┘", 207));

  // Any key: the printing options again.
  session.sendKeys(" ");
  ASSERT_TRUE(session.waitForTextGone(kPrinterFault)) << session.screenDump();
  ASSERT_TRUE(Shows(session, kQuestion));
  expectPrintingOptions();
  EXPECT_FALSE(session.find("PRINTING DATA TO PRINTER")) << "the notice is taken down";

  // Esc: the utility menu (no print-only run); then a disk fault in the open dialog.
  SendEsc(session);
  ASSERT_TRUE(Shows(session, "UTILITY MENU"));
  session.sendKeys("7\r");
  ASSERT_TRUE(Shows(session, "(5) - EXIT"));
  session.sendKeys("2\r");
  ASSERT_TRUE(Shows(session, kHarbourFileName));
  SendEsc(session);
  session.sendKeys("c:\\nosuch\r");
  ASSERT_TRUE(Shows(session, "DISK ERROR:  PATH NOT FOUND Press any key.."));
  session.sendKeys(" ");
  ASSERT_TRUE(session.waitForTextGone("DISK ERROR")) << session.screenDump();
  ASSERT_TRUE(Shows(session, kHarbourFileName));
  EXPECT_TRUE(session.find("SELECT THE FILE TO OPEN"));
  EXPECT_FALSE(session.find("PRINTING OPTIONS"));
  session.sendKeys(kEnter);
  ASSERT_TRUE(Shows(session, "UTILITY MENU"));
}

TEST_F(ViewPrintFlow, PrintOnlyRunLeftWithEscAfterAPrinterFaultEndsInTheMainMenu) {
  ASSERT_NO_FATAL_FAILURE(start({"CUPS_SERVER=/tmp/kelvaro-no-such-dir/cups.sock"}));
  ASSERT_NO_FATAL_FAILURE(openForPrinting());
  expectPrintingOptions();
  session_->sendKeys("r");
  ASSERT_TRUE(Shows(*session_, kPrinterFault));
  session_->sendKeys(" ");
  ASSERT_TRUE(session_->waitForTextGone(kPrinterFault)) << session_->screenDump();
  ASSERT_TRUE(Shows(*session_, kQuestion));
  SendEsc(*session_);
  ASSERT_TRUE(Shows(*session_, "(5) - EXIT"));
  EXPECT_TRUE(session_->find("MAIN MENU"));
  // The flag is cleared: choice 2 opens the bank for editing, not for printing.
  ASSERT_NO_FATAL_FAILURE(OpenFirstListedBank(*session_, kHarbourFileName));
  EXPECT_FALSE(session_->find("PRINTING OPTIONS"));
}

// Print-only runs through a private CUPS server with a raw default queue: the jobs arrive as
// the card and report streams of the bank.
class PrintedFlow : public ViewPrintFlow {
 protected:
  static void SetUpTestSuite() {
    server_ = std::make_unique<kelvaro::testing::CupsServer>();
    if (!server_->running()) return;
    if (!server_->addRawQueue("cards") || !server_->setDefaultQueue("cards")) {
      setUpFailure_ = server_->reason();
    }
  }
  static void TearDownTestSuite() { server_.reset(); }

  void SetUp() override {
    if (!server_->running()) GTEST_SKIP() << "no private CUPS server: " << server_->reason();
    ASSERT_TRUE(setUpFailure_.empty()) << setUpFailure_ << server_->errorLog();
    ASSERT_NO_FATAL_FAILURE(start({"CUPS_SERVER=" + server_->socketPath()}));
  }

  std::string nextJob() {
    auto job = server_->waitForJob("cards", 10000);
    EXPECT_TRUE(job) << server_->errorLog();
    return job ? job->bytes : std::string();
  }

  static std::unique_ptr<kelvaro::testing::CupsServer> server_;
  static std::string setUpFailure_;
};

std::unique_ptr<kelvaro::testing::CupsServer> PrintedFlow::server_;
std::string PrintedFlow::setUpFailure_;

TEST_F(PrintedFlow, PrintOnlyCardRunSendsTheCardsAndClearsTheFlag) {
  TerminalSession& session = *session_;
  ASSERT_NO_FATAL_FAILURE(openForPrinting());
  expectPrintingOptions();
  session.sendKeys("c");
  ASSERT_TRUE(Shows(session, kChannelsPerCard));
  session.sendKeys("5\r");
  // The end of a card run shows the utility menu.
  ASSERT_TRUE(Shows(session, "UTILITY MENU"));
  const BankInMemory bank = HarbourInMemory();
  const std::string expected = CardStream(bank.header, bank.row, 5);
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(nextJob(), expected);

  // The print-only flag is cleared: Esc in the printing options now leads to the utility menu.
  session.sendKeys("5\r");
  ASSERT_TRUE(Shows(session, kQuestion));
  SendEsc(session);
  ASSERT_TRUE(Shows(session, "UTILITY MENU"));
  EXPECT_FALSE(session.find("(5) - EXIT"));
}

TEST_F(PrintedFlow, PrintOnlyReportSendsTheReportAndEndsInTheMainMenu) {
  TerminalSession& session = *session_;
  ASSERT_NO_FATAL_FAILURE(openForPrinting());
  session.sendKeys("r");
  ASSERT_TRUE(Shows(session, "(5) - EXIT"));
  EXPECT_TRUE(session.find("MAIN MENU"));
  const BankInMemory bank = HarbourInMemory();
  EXPECT_EQ(nextJob(), ReportStream(bank.header, bank.row));
}

TEST_F(PrintedFlow, CardsFromTheUtilityMenuOfAnEditedBankReturnToIt) {
  TerminalSession& session = *session_;
  ASSERT_NO_FATAL_FAILURE(OpenFirstListedBank(session, kHarbourFileName));
  // Channel 3 filled in first: the cards print the bank in memory.
  session.sendKeys("3\r");
  ASSERT_TRUE(Shows(session, " CH     FREQ"));
  session.sendKeys(std::string(kDown) + kDown + kEnter);
  ASSERT_TRUE(Shows(session, "MAXIMUM NUMBER OF CHANNELS"));
  session.sendKeys(std::string("156.375\tFM\tAnchorage\tPilots") + kPgDn);
  ASSERT_TRUE(Shows(session, "UTILITY MENU"));

  session.sendKeys("5\r");
  ASSERT_TRUE(Shows(session, kQuestion));
  session.sendKeys("c");
  ASSERT_TRUE(Shows(session, kChannelsPerCard));
  session.sendKeys("27\r");
  ASSERT_TRUE(Shows(session, "UTILITY MENU"));

  BankInMemory bank = HarbourInMemory();
  ChannelRecord& slot = bank.row[3];
  slot.frequency = 156.375_MHz;
  slot.mode = "FM ";
  slot.location = Padded("Anchorage", 15);
  slot.description = Padded("Pilots", 20);
  EXPECT_EQ(nextJob(), CardStream(bank.header, bank.row, 27));
}

}  // namespace
}  // namespace kelvaro::e2e::flows
