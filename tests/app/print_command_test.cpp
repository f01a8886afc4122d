/*
 * Runs the print command in-process and checks its exit status, its messages and the exact bytes
 * it produces. A printout goes to a file, to the output stream or, when no output is named, to a
 * print queue. The file form is the yardstick for the queue form: a run is sent to a private CUPS
 * server, repeated into a file, and the two byte strings must match. The queue tests share one
 * server, while the environment is set up again around each test.
 */
#include "app/print_command.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "app/scanner_banks.h"
#include "print/stream.h"
#include "support/cups_server.h"
#include "support/memory_stream.h"
#include "support/temp_dir.h"

namespace kelvaro {
namespace {

using testing::CupsServer;
using testing::Outcome;
using ScannerDirectory = testing::scanner::Directory;
using testing::ScopedEnvironment;
using testing::TemporaryDirectory;

Outcome Print(const PrintOptions& options) {
  return testing::Captured(
      [&](std::FILE* out, std::FILE* err) { return RunPrint(options, out, err); });
}

using testing::FileBytes;

// Leaves the output and raw options at their defaults, so a caller that sets neither gets a job
// for the print queue.
PrintOptions Cards(const std::string& bankFile, int channelsPerCard) {
  PrintOptions options;
  options.bankFile = bankFile;
  options.printout = Printout::Cards;
  options.channelsPerCard = channelsPerCard;
  return options;
}
PrintOptions Report(const std::string& bankFile) {
  PrintOptions options;
  options.bankFile = bankFile;
  options.printout = Printout::Report;
  return options;
}

TEST(Print, WritesTheCardsAsUtf8TextOrAsTheRawBytesWithoutAPrintServer) {
  ScannerDirectory scanner;
  // No server at all: a file needs none.
  ScopedEnvironment server("CUPS_SERVER", "/nonexistent/kelvaro-no-cups.sock");
  PrintOptions options = Cards(scanner.file("POLICE.#3"), 10);
  options.output = scanner.file("cards.txt");
  const Outcome text = Print(options);
  ASSERT_EQ(text.status, 0) << text.err;
  // Joining the two streams checks both at once: a successful run into a file says nothing.
  EXPECT_EQ(text.out + text.err, "");
  const std::string cards = FileBytes(scanner.file("cards.txt"));
  EXPECT_EQ(cards.rfind("╔═══╤═════", 0), 0u) << cards;
  EXPECT_NE(cards.find("║   │     BANK # 3      DESCRIPTION: City police"), std::string::npos);
  // The card's columns are narrower than the bank's texts: "CITY HALL ANNEX" is cut to 13
  // characters, while the 20 of the description fit and "PRIMARY DISPATCH" is padded to 18.
  EXPECT_NE(cards.find("║   │   1 │ 460.025 │NFM │CITY HALL ANN│POLICE DISPATCH NORT│PRIMARY "
                       "DISPATCH  ║\r\n"),
            std::string::npos)
      << cards;
  // Twelve channels, ten a card: two cards on one sheet, which ends with its form feed.
  EXPECT_EQ(std::count(cards.begin(), cards.end(), '\f'), 1);
  EXPECT_EQ(cards.back(), '\f');

  // The same options go on with another encoding and another file, so the two results differ in
  // nothing but their form.
  options.raw = true;
  options.output = scanner.file("cards.prn");
  ASSERT_EQ(Print(options).status, 0);
  const testing::Bank police = testing::scanner::Police();
  EXPECT_EQ(FileBytes(scanner.file("cards.prn")), CardStream(police.header, *police.row, 10));
  // Converting the raw bytes with the raw flag off must give the text file again, which ties both
  // forms to one card stream.
  EXPECT_EQ(PrintoutBytes(FileBytes(scanner.file("cards.prn")), false), cards);

  // "-" names the output stream. The raw flag is still set from above, hence the comparison with
  // the .prn file.
  options.output = "-";
  const Outcome toOutput = Print(options);
  EXPECT_EQ(toOutput.status, 0);
  EXPECT_EQ(toOutput.out, FileBytes(scanner.file("cards.prn")));
}

TEST(Print, NeverWritesOverItsBankFileNorWithoutABankFile) {
  ScannerDirectory scanner;
  const std::string before = FileBytes(scanner.file("POLICE.#3"));
  PrintOptions options = Report(scanner.file("POLICE.#3"));
  // The extra "/./" spells the same file differently, so comparing the two path strings would not
  // notice that the printout is about to replace its own source.
  options.output = scanner.path() + "/./POLICE.#3";
  const Outcome same = Print(options);
  EXPECT_EQ(same.status, 2);
  EXPECT_EQ(same.err, "kelvaro: '" + scanner.path() + "/./POLICE.#3' is the bank file '" +
                          scanner.file("POLICE.#3") +
                          "' itself: the printout would replace it\nTry 'kelvaro --help'.\n");
  EXPECT_EQ(FileBytes(scanner.file("POLICE.#3")), before);

  options = Report(scanner.file("NONE.#3"));
  options.output = scanner.file("report.txt");
  const Outcome missing = Print(options);
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err,
            "kelvaro: cannot read '" + scanner.file("NONE.#3") + "': No such file or directory\n");
  // A bank file that can't be read must not leave an empty report behind.
  EXPECT_FALSE(std::ifstream(scanner.file("report.txt")).good());

  options = Report(scanner.file("POLICE.#3"));
  options.output = scanner.file("no/such/directory/report.txt");
  const Outcome unwritable = Print(options);
  EXPECT_EQ(unwritable.status, 1);
  EXPECT_EQ(unwritable.err, "kelvaro: cannot write '" +
                                scanner.file("no/such/directory/report.txt") +
                                "': No such file or directory\n");
}

// The private print server of the spooler's tests: a raw queue (the default), a text queue and
// one that refuses jobs; no setting of the user's own.
class PrintToQueue : public ::testing::Test {
 protected:
  // Runs once for the suite. The || chain stops at the first step that fails, so the recorded
  // reason belongs to that step; SetUp then reports it in each test.
  static void SetUpTestSuite() {
    server_ = std::make_unique<CupsServer>();
    if (!server_->running()) return;
    if (!server_->addRawQueue("cards") || !server_->addTextQueue("office") ||
        !server_->addRawQueue("closed") || !server_->rejectJobs("closed") ||
        !server_->setDefaultQueue("cards")) {
      setUpFailure_ = server_->reason();
    }
  }
  static void TearDownTestSuite() { server_.reset(); }

  void SetUp() override {
    // A machine without a usable CUPS server skips these tests, but a server that runs and could
    // not be given its queues makes them fail.
    if (!server_->running()) GTEST_SKIP() << "no private CUPS server: " << server_->reason();
    ASSERT_TRUE(setUpFailure_.empty()) << setUpFailure_ << server_->errorLog();
    environment_.push_back(
        std::make_unique<ScopedEnvironment>("CUPS_SERVER", server_->socketPath()));
    // CUPS takes a default destination from LPDEST or PRINTER and from files under HOME. With
    // these out of the way, the server's own default queue, "cards", decides.
    environment_.push_back(std::make_unique<ScopedEnvironment>("LPDEST", std::nullopt));
    environment_.push_back(std::make_unique<ScopedEnvironment>("PRINTER", std::nullopt));
    environment_.push_back(std::make_unique<ScopedEnvironment>("HOME", home_.path()));
  }
  void TearDown() override { environment_.clear(); }

  // The bytes a queue received of the run, and the bytes --output writes of it.
  void Compare(PrintOptions options, const std::string& queue, bool raw) {
    // The first run names no output and so goes to the queue. An ASSERT that fails here leaves
    // just this helper, so a second Compare in the same test still runs.
    const Outcome printed = Print(options);
    ASSERT_EQ(printed.status, 0) << printed.err << server_->errorLog();
    EXPECT_EQ(printed.out + printed.err, "");
    const std::optional<CupsServer::CapturedJob> job = server_->waitForJob(queue, 10000);
    ASSERT_TRUE(job) << server_->errorLog();
    options.output = scanner_.file("printout");
    // Must fit the kind of queue: true for a raw queue, false for a text queue, or the yardstick
    // is in the wrong form.
    options.raw = raw;
    ASSERT_EQ(Print(options).status, 0);
    EXPECT_EQ(FileBytes(scanner_.file("printout")), job->bytes);
  }

  static std::unique_ptr<CupsServer> server_;
  static std::string setUpFailure_;
  TemporaryDirectory home_;
  ScannerDirectory scanner_;
  std::vector<std::unique_ptr<ScopedEnvironment>> environment_;
};

std::unique_ptr<CupsServer> PrintToQueue::server_;
std::string PrintToQueue::setUpFailure_;

TEST_F(PrintToQueue, TheRawBytesAreWhatTheDefaultRawQueueReceives) {
  Compare(Cards(scanner_.file("POLICE.#3"), 5), "cards", true);
  Compare(Report(scanner_.file("FIRE.#0")), "cards", true);
}

TEST_F(PrintToQueue, TheTextIsWhatAQueueWithADriverReceives) {
  // Overrides the fixture's LPDEST for this body. As a local it is gone before TearDown clears the
  // fixture's own, so the two are undone in reverse order.
  ScopedEnvironment lpdest("LPDEST", "office");
  Compare(Cards(scanner_.file("POLICE.#3"), 26), "office", false);
  Compare(Report(scanner_.file("AIR.#15")), "office", false);
}

TEST_F(PrintToQueue, APrinterFaultIsSaidAndExits1) {
  // One queue exists but rejects jobs, the other was never created; both must end in the same form
  // of message.
  for (const char* queue : {"closed", "nosuchqueue"}) {
    ScopedEnvironment lpdest("LPDEST", queue);
    const Outcome refused = Print(Report(scanner_.file("POLICE.#3")));
    EXPECT_EQ(refused.status, 1) << queue;
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(refused.err.rfind(
                  "kelvaro: cannot print '" + scanner_.file("POLICE.#3") + "': printer: ", 0),
              0u)
        << refused.err;
  }
  EXPECT_FALSE(server_->waitForJob("closed", 200));
}

// Stands outside the fixture, so it also runs where the queue tests are skipped.
TEST(PrintWithoutAServer, IsAPrinterFault) {
  ScannerDirectory scanner;
  TemporaryDirectory home;
  ScopedEnvironment server("CUPS_SERVER", "/nonexistent/kelvaro-no-cups.sock");
  ScopedEnvironment homeDirectory("HOME", home.path());
  const Outcome refused = Print(Cards(scanner.file("POLICE.#3"), 10));
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(
      refused.err.rfind("kelvaro: cannot print '" + scanner.file("POLICE.#3") + "': printer: ", 0),
      0u)
      << refused.err;
  EXPECT_EQ(std::count(refused.err.begin(), refused.err.end(), '\n'), 1) << refused.err;
}

}  // namespace
}  // namespace kelvaro
