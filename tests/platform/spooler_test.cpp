#include "platform/spooler.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "bank/bank.h"
#include "platform/interface.h"
#include "print/stream.h"
#include "support/cups_server.h"
#include "support/trickling_server.h"

namespace kelvaro {
namespace {

using testing::CupsServer;
using testing::ScopedEnvironment;
using testing::TemporaryDirectory;
using testing::TricklingServer;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Every byte of code page 437 between two ruled lines, with the printer's control bytes.
std::string EveryByteStream() {
  // The run of all 256 values includes NUL, so the stream must travel by length: 6 + 256 + 11 =
  // 273 bytes. It also holds a form feed of its own, in the middle, besides the one near the end.
  std::string stream = "\xC9\xCD\xCD\xBB\r\n";
  for (int byte = 0; byte < 256; ++byte) stream += static_cast<char>(byte);
  stream += "\r\n\xC8\xCD\xCD\xBC\r\n\f\r\n";
  return stream;
}

// An empty fault means SubmitPrintJob returned normally; elapsed is filled in either way.
struct Outcome {
  std::optional<FaultNumber> fault;
  std::chrono::milliseconds elapsed{0};
};

Outcome Submit(const std::string& stream, const SpoolerTimes& times = {}) {
  Outcome outcome;
  auto start = Clock::now();
  try {
    SubmitPrintJob(stream, times);
  } catch (const Fault& fault) {
    outcome.fault = fault.number;
  }
  outcome.elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
  return outcome;
}

// Keeps the user's own printer settings out of a test: no LPDEST, PRINTER or lpoptions.
class IsolatedEnvironment {
 public:
  explicit IsolatedEnvironment(const std::string& server)
      : server_("CUPS_SERVER", server),
        lpdest_("LPDEST", std::nullopt),
        printer_("PRINTER", std::nullopt),
        home_("HOME", home_directory_.path()) {}

 private:
  // Must stay the first member: members are built in declaration order, and home_ takes its path
  // from this directory. In reverse, the HOME entry goes before the directory does.
  TemporaryDirectory home_directory_;
  ScopedEnvironment server_;
  ScopedEnvironment lpdest_;
  ScopedEnvironment printer_;
  ScopedEnvironment home_;
};

// One server serves the whole suite, as starting it for each test would be wasteful; the
// environment that points at it is made and dropped per test.
class SpoolerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    server_ = std::make_unique<CupsServer>();
    // Leaves setUpFailure_ empty on purpose: SetUp asks running() itself and skips the tests
    // instead of failing them.
    if (!server_->running()) return;
    // The chain stops at the first step that fails, so the reason read below belongs to that step.
    // The queue "closed" has to exist before it can be told to reject jobs.
    bool ready = server_->addRawQueue("cards") && server_->addTextQueue("office") &&
                 server_->addRawQueue("closed") && server_->rejectJobs("closed") &&
                 server_->setDefaultQueue("cards");
    if (!ready) setUpFailure_ = server_->reason();
  }
  static void TearDownTestSuite() { server_.reset(); }

  void SetUp() override {
    if (!server_->running()) GTEST_SKIP() << "no private CUPS server: " << server_->reason();
    // A server that runs but could not be given its queues is a failure, not a skip. A fatal
    // failure here also keeps the test body from running.
    ASSERT_TRUE(setUpFailure_.empty()) << setUpFailure_ << server_->errorLog();
    environment_ = std::make_unique<IsolatedEnvironment>(server_->socketPath());
  }
  // Runs after a skipped SetUp too, when environment_ is still null and the reset does nothing.
  void TearDown() override { environment_.reset(); }

  static std::unique_ptr<CupsServer> server_;
  static std::string setUpFailure_;
  std::unique_ptr<IsolatedEnvironment> environment_;
};

// Static because GoogleTest builds a new fixture object for every test, while the server has to
// outlive them all.
std::unique_ptr<CupsServer> SpoolerTest::server_;
std::string SpoolerTest::setUpFailure_;

TEST_F(SpoolerTest, RawDefaultQueueReceivesTheStreamByteForByte) {
  std::string stream = EveryByteStream();
  Outcome outcome = Submit(stream);
  // The fault is dereferenced only when the assertion fails, which is exactly when it holds a
  // value.
  ASSERT_FALSE(outcome.fault) << "fault " << *outcome.fault << "\n" << server_->errorLog();

  auto job = server_->waitForJob("cards", 10000);
  ASSERT_TRUE(job) << server_->errorLog();
  EXPECT_EQ(job->bytes, stream);
  // Page sizing options belong to queues with a driver; a raw queue must not be sent any.
  EXPECT_EQ(job->options.find("cpi="), std::string::npos) << job->options;
}

// Both jobs are submitted before either is collected, so two runs merged into one job would leave
// the second wait empty-handed.
TEST_F(SpoolerTest, EachRunIsOneJobOfItsOwn) {
  ASSERT_FALSE(Submit("\xDA\xC4\xBF\r\n\f\r\n").fault) << server_->errorLog();
  ASSERT_FALSE(Submit("\xC0\xC4\xD9\r\n\f\r\n").fault) << server_->errorLog();

  auto first = server_->waitForJob("cards", 10000);
  auto second = server_->waitForJob("cards", 10000);
  ASSERT_TRUE(first && second) << server_->errorLog();
  EXPECT_EQ(first->bytes, "\xDA\xC4\xBF\r\n\f\r\n");
  EXPECT_EQ(second->bytes, "\xC0\xC4\xD9\r\n\f\r\n");
}

TEST_F(SpoolerTest, QueueWithADriverReceivesUtf8TextSizedForThePage) {
  // Overrides the LPDEST that the fixture removed. It is a local, so it is gone before TearDown
  // drops the fixture's environment.
  ScopedEnvironment lpdest("LPDEST", "office");
  ASSERT_FALSE(Submit("\xC9\xCD\xBB \x9C\x01 x\r\n\xC8\xCD\xBC\r\n\f\r\n").fault)
      << server_->errorLog();

  auto job = server_->waitForJob("office", 10000);
  ASSERT_TRUE(job) << server_->errorLog();
  // Box characters, the pound sign and the smiley as UTF-8; CR, LF and form feed kept, but
  // nothing after the last form feed, where a page printer would start a blank page.
  EXPECT_EQ(job->bytes, "╔═╗ £☺ x\r\n╚═╝\r\n\f");
  // The spaces put around both strings make this a whole-word search: "cpi=12" does not match
  // inside "cpi=120", yet is found as the first or last option.
  for (const char* option : {"cpi=12", "lpi=8"}) {
    EXPECT_NE((" " + job->options + " ").find(std::string(" ") + option + " "), std::string::npos)
        << option << " missing from: " << job->options;
  }
}

TEST_F(SpoolerTest, OnlyLineEndsAfterTheLastFormFeedAreLeftOutOfText) {
  ScopedEnvironment lpdest("LPDEST", "office");
  struct Case {
    std::string stream;
    std::string sent;
  };
  // In the first case only CR and LF follow the form feed, so that tail is dropped. In the second
  // the tail holds a B and is kept whole, line ends included. The third has no form feed, so its
  // line end stays.
  const Case cases[] = {
      {"A\r\n\f\r\n\r\n", "A\r\n\f"},
      {"A\r\n\f\r\nB\r\n", "A\r\n\f\r\nB\r\n"},  // a last page without a form feed
      {"A\r\n", "A\r\n"},
  };
  for (const Case& c : cases) {
    ASSERT_FALSE(Submit(c.stream).fault) << server_->errorLog();
    auto job = server_->waitForJob("office", 10000);
    ASSERT_TRUE(job) << server_->errorLog();
    EXPECT_EQ(job->bytes, c.sent);
  }
}

TEST_F(SpoolerTest, QueueThatCannotTakeTheJobIsFault25) {
  struct Case {
    const char* queue;
    const char* why;
  };
  for (const Case& c :
       {Case{"nosuchqueue", "no such default queue"}, Case{"closed", "queue rejects jobs"}}) {
    ScopedEnvironment lpdest("LPDEST", c.queue);
    Outcome outcome = Submit("X\r\n");
    // An empty optional never equals 25, so a job that is wrongly accepted fails here as well.
    EXPECT_EQ(outcome.fault, 25) << c.why;
    // The limit equals the spooler's default timeout of 3000 ms, so the refusal has to come from
    // the server's answer and not from waiting.
    EXPECT_LT(outcome.elapsed.count(), 3000) << c.why;
  }
}

// Needs a server of its own, since SpoolerTest makes "cards" the default queue.
TEST(SpoolerNoDefaultTest, ServerWithoutADefaultQueueIsFault25) {
  CupsServer server;
  if (!server.running()) GTEST_SKIP() << "no private CUPS server: " << server.reason();
  ASSERT_TRUE(server.addRawQueue("cards")) << server.reason();
  IsolatedEnvironment environment(server.socketPath());
  Outcome outcome = Submit("X\r\n");
  EXPECT_EQ(outcome.fault, 25);
  EXPECT_LT(outcome.elapsed.count(), 3000);
  // The job must not fall through to the only queue there is. The wait is short because nothing is
  // expected.
  EXPECT_FALSE(server.waitForJob("cards", 200));
}

// A bank of the given size with a channel in every slot, numbered from the first channel, on
// 12.5 kHz steps.
struct FullBank {
  BankRecord header;
  BankRow row{};

  FullBank(int channelCount, float firstChannel) {
    header.description = "HARBOUR AND COAST";
    header.bankNumber = 2;
    header.channelCount = static_cast<std::int16_t>(channelCount);
    header.firstChannel = firstChannel;
    header.slotBase = SlotBaseOf(firstChannel);
    for (int i = 0; i < channelCount; ++i) {
      ChannelRecord& slot = row[static_cast<std::size_t>(header.slotBase + i)];
      slot.channelNumber = static_cast<std::int16_t>(firstChannel + static_cast<float>(i));
      slot.frequency = Frequency::FromHertz(156'012'500 + 12'500 * static_cast<std::int64_t>(i));
      slot.mode = FitText("FM", kModeWidth);
      slot.location = FitText("NORTH PIER", kLocationWidth);
      slot.description = FitText("PORT OPERATIONS", kDescriptionWidth);
      slot.other = FitText("", kOtherWidth);
    }
  }
};

// One printing run and the number of sheets it should fill; channelsPerCard also chooses between
// cards and the report.
struct PageCase {
  const char* run;
  int channels;
  float firstChannel;
  int channelsPerCard;  // 0 for the report
  int sheets;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// PageCase. Failures then show the run's name instead of raw bytes.
void PrintTo(const PageCase& c, std::ostream* out) {
  *out << c.run;
}

std::string RunStream(const PageCase& c) {
  const FullBank bank(c.channels, c.firstChannel);
  return c.channelsPerCard > 0 ? CardStream(bank.header, bank.row, c.channelsPerCard)
                               : ReportStream(bank.header, bank.row);
}

// The page count pdfinfo reads from a PDF; -1 when it cannot read one.
int PdfPageCount(const std::string& pdf, const std::string& directory) {
  const std::string path = directory + "/job.pdf";
  // The stream is a temporary, destroyed at the end of this statement, so the file is flushed and
  // closed before pdfinfo opens it.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << pdf;
  FILE* output = popen(("pdfinfo " + path + " 2>/dev/null").c_str(), "r");
  if (output == nullptr) return -1;
  int pages = -1;
  char line[512];
  while (std::fgets(line, sizeof line, output) != nullptr) {
    // Lines that do not start with "Pages:" leave the count untouched, so it stays -1 if pdfinfo
    // prints no such line.
    std::sscanf(line, "Pages: %d", &pages);
  }
  pclose(output);
  return pages;
}

// Whole printing runs through a queue that renders pages: the server's own filters make PDF
// of the text, and the document has one page for every sheet of the run, none blank.
class PageQueueTest : public ::testing::TestWithParam<PageCase> {
 protected:
  static void SetUpTestSuite() {
    server_ = std::make_unique<CupsServer>();
    if (!server_->running()) return;
    if (!server_->addPdfQueue("pages") || !server_->addRawQueue("cards") ||
        !server_->setDefaultQueue("pages")) {
      setUpFailure_ = server_->reason();
    }
  }
  static void TearDownTestSuite() { server_.reset(); }

  void SetUp() override {
    if (!server_->running()) GTEST_SKIP() << "no private CUPS server: " << server_->reason();
    // Unlike in SpoolerTest, a queue that cannot be set up skips the tests.
    if (!setUpFailure_.empty()) GTEST_SKIP() << "no PDF queue: " << setUpFailure_;
    if (std::system("pdfinfo -v >/dev/null 2>&1") != 0) {
      GTEST_SKIP() << "pdfinfo is not installed (package poppler-utils)";
    }
    environment_ = std::make_unique<IsolatedEnvironment>(server_->socketPath());
  }
  void TearDown() override { environment_.reset(); }

  static std::unique_ptr<CupsServer> server_;
  static std::string setUpFailure_;
  std::unique_ptr<IsolatedEnvironment> environment_;
  // Not static, so each test writes its job.pdf into a directory of its own.
  TemporaryDirectory directory_;
};

std::unique_ptr<CupsServer> PageQueueTest::server_;
std::string PageQueueTest::setUpFailure_;

TEST_P(PageQueueTest, DocumentHasOnePagePerSheet) {
  const PageCase& c = GetParam();
  const std::string stream = RunStream(c);
  ASSERT_FALSE(Submit(stream).fault) << server_->errorLog();
  auto job = server_->waitForJob("pages", 30000);
  ASSERT_TRUE(job) << server_->errorLog();
  // Checked before counting, so that a job which is not a PDF is reported with its first bytes and
  // not just as a page count of -1.
  ASSERT_EQ(job->bytes.compare(0, 5, "%PDF-"), 0)
      << "not a PDF: " << job->bytes.substr(0, 80) << "\n"
      << server_->errorLog();
  EXPECT_EQ(PdfPageCount(job->bytes, directory_.path()), c.sheets);
}

// Sends the same runs past the page filters: LPDEST takes precedence over the default queue
// "pages".
TEST_P(PageQueueTest, RawQueueReceivesTheRunByteForByte) {
  ScopedEnvironment lpdest("LPDEST", "cards");
  const std::string stream = RunStream(GetParam());
  ASSERT_FALSE(Submit(stream).fault) << server_->errorLog();
  auto job = server_->waitForJob("cards", 10000);
  ASSERT_TRUE(job) << server_->errorLog();
  EXPECT_EQ(job->bytes, stream);
}

// The card cases expect two cards to a sheet up to 26 channels and one at 27: 12 channels at 5
// make 3 cards on 2 sheets, 105 at 27 make 4 cards on 4. The reports expect 50 channels to a page,
// so 105 need 3 and 51 need 2.
INSTANTIATE_TEST_SUITE_P(Runs, PageQueueTest,
                         ::testing::Values(PageCase{"cards of 5 of 1 channel", 1, 1, 5, 1},
                                           PageCase{"cards of 5 of 12 channels", 12, 1, 5, 2},
                                           PageCase{"cards of 26 of 52 channels", 52, 1, 26, 1},
                                           PageCase{"cards of 27 of 105 channels", 105, 1, 27, 4},
                                           PageCase{"report of 1 channel", 1, 1, 0, 1},
                                           PageCase{"report of 50 channels", 50, 1, 0, 1},
                                           PageCase{"report of 105 channels", 105, 1, 0, 3},
                                           PageCase{"report of 51 channels from 100", 51, 100, 0,
                                                    2}));

// A server that takes connections and either hangs up at once or never says a word, on a Unix
// socket or on a TCP port of the loopback interface.
class FakeServer {
 public:
  enum class Behaviour { Silent, HangUp };
  enum class Transport { UnixSocket, Tcp };

  FakeServer(Behaviour behaviour, Transport transport = Transport::UnixSocket) {
    if (transport == Transport::UnixSocket) {
      address_ = directory_.path() + "/fake.sock";
      listener_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
      sockaddr_un local = {};
      local.sun_family = AF_UNIX;
      // Copies one byte less than the array holds; the zeroed structure supplies the terminator.
      std::strncpy(local.sun_path, address_.c_str(), sizeof(local.sun_path) - 1);
      ready_ = listener_ >= 0 &&
               bind(listener_, reinterpret_cast<sockaddr*>(&local), sizeof(local)) == 0;
    } else {
      listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
      sockaddr_in local = {};
      local.sin_family = AF_INET;
      // The port is left at zero, so the kernel picks a free one at bind; getsockname then reads
      // it back for the address.
      local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      socklen_t length = sizeof(local);
      ready_ = listener_ >= 0 &&
               bind(listener_, reinterpret_cast<sockaddr*>(&local), sizeof(local)) == 0 &&
               getsockname(listener_, reinterpret_cast<sockaddr*>(&local), &length) == 0;
      address_ = "127.0.0.1:" + std::to_string(ntohs(local.sin_port));
    }
    ready_ = ready_ && listen(listener_, 16) == 0;
    // A silent server never accepts: the connection still succeeds, as the backlog takes it.
    // One that hangs up runs in a process of its own, not a thread: the spooler forks, and a
    // child forked while another thread holds a lock of the sanitizers' allocator would hang.
    if (ready_ && behaviour == Behaviour::HangUp) {
      // Noted before the fork so the child can tell whether its parent is still there. A parent
      // that died before prctl took effect would send no signal, but getppid would then differ.
      const pid_t test = getpid();
      server_ = fork();
      if (server_ == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() == test) hangUpLoop();
        // Leaves without running destructors or exit handlers, which belong to the test process;
        // the temporary directory is still in use there.
        _exit(0);
      }
      ready_ = server_ > 0;
    }
  }
  ~FakeServer() {
    // The test matters: server_ is -1 when nothing was forked, and kill(-1) would signal every
    // process the user may signal. The wait afterwards reaps the child.
    if (server_ > 0) {
      kill(server_, SIGKILL);
      waitpid(server_, nullptr, 0);
    }
    if (listener_ >= 0) close(listener_);
  }
  bool ready() const { return ready_; }
  // What CUPS_SERVER names it by.
  const std::string& address() const { return address_; }

 private:
  [[noreturn]] void hangUpLoop() {
    for (;;) {
      int connection = accept(listener_, nullptr, nullptr);
      if (connection >= 0) close(connection);
    }
  }

  TemporaryDirectory directory_;
  std::string address_;
  int listener_ = -1;
  bool ready_ = false;
  pid_t server_ = -1;
};

// The directory exists but the socket does not, so connecting fails at once and no timeout is
// involved.
TEST(SpoolerFaultTest, NoServerIsFault25AtOnce) {
  TemporaryDirectory directory;
  IsolatedEnvironment environment(directory.path() + "/no-server.sock");
  Outcome outcome = Submit("X\r\n");
  EXPECT_EQ(outcome.fault, 25);
  EXPECT_LT(outcome.elapsed.count(), 1000);
}

TEST(SpoolerFaultTest, ServerThatHangsUpIsFault25) {
  FakeServer server(FakeServer::Behaviour::HangUp);
  ASSERT_TRUE(server.ready());
  IsolatedEnvironment environment(server.address());
  Outcome outcome = Submit("X\r\n");
  EXPECT_EQ(outcome.fault, 25);
  EXPECT_LT(outcome.elapsed.count(), 3000);
}

TEST(SpoolerFaultTest, SilentServerIsFault24WithinAFewSeconds) {
  FakeServer server(FakeServer::Behaviour::Silent);
  ASSERT_TRUE(server.ready());
  IsolatedEnvironment environment(server.address());
  ASSERT_EQ(SpoolerTimes{}.wait, milliseconds(3000));
  Outcome outcome = Submit("X\r\n");
  EXPECT_EQ(outcome.fault, 24);
  EXPECT_GE(outcome.elapsed.count(), 2500);
  EXPECT_LT(outcome.elapsed.count(), 7000);
}

TEST(SpoolerFaultTest, SilentServerOnATcpPortIsFault24) {
  FakeServer server(FakeServer::Behaviour::Silent, FakeServer::Transport::Tcp);
  ASSERT_TRUE(server.ready());
  IsolatedEnvironment environment(server.address());
  Outcome outcome = Submit("X\r\n", {.wait = milliseconds(500)});
  EXPECT_EQ(outcome.fault, 24);
  EXPECT_LT(outcome.elapsed.count(), 3000);
}

// libcups has no error text for a host name that does not resolve; the run still ends in a
// printer fault.
TEST(SpoolerFaultTest, ServerNameThatDoesNotResolveIsAPrinterFault) {
  // The top-level domain "invalid" is reserved and never resolves. The wide time limit below
  // leaves room for a slow name lookup.
  IsolatedEnvironment environment("no-such-host.invalid");
  Outcome outcome = Submit("X\r\n");
  ASSERT_TRUE(outcome.fault.has_value());
  EXPECT_TRUE(*outcome.fault == 24 || *outcome.fault == 25) << "fault " << *outcome.fault;
  EXPECT_LT(outcome.elapsed.count(), 20000);
}

// However a server spreads its answer out, slowly or in a stream that never ends, the whole
// job is given up at its bound (ten seconds for the program; two here, with waits of a second,
// each of which the slow server's bytes keep from running out).
struct TrickleCase {
  const char* name;
  std::chrono::milliseconds pause;
};

void PrintTo(const TrickleCase& c, std::ostream* out) {
  *out << c.name << " (a byte every " << c.pause.count() << " ms)";
}

// Both pauses, 1500 and 50 ms, are shorter than the 3000 ms timeout, so no single silence is long
// enough to trip it; a limit on the job as a whole has to end it.
class SpoolerTrickleTest : public ::testing::TestWithParam<TrickleCase> {};

TEST_P(SpoolerTrickleTest, ServerThatNeverFinishesItsAnswerIsFault24WithinTheJobsBound) {
  TricklingServer server(GetParam().pause);
  ASSERT_TRUE(server.ready());
  IsolatedEnvironment environment(server.address());
  Outcome outcome = Submit("X\r\n", {.wait = milliseconds(1000), .job = milliseconds(2000)});
  EXPECT_EQ(outcome.fault, 24);
  EXPECT_GE(server.connections(), 1);
  // About the bound; far from the minutes such a server could otherwise hold the program.
  EXPECT_LT(outcome.elapsed.count(), 30000);
}

INSTANTIATE_TEST_SUITE_P(Pauses, SpoolerTrickleTest,
                         ::testing::Values(TrickleCase{"Slow", std::chrono::milliseconds(500)},
                                           TrickleCase{"Endless", std::chrono::milliseconds(50)}),
                         [](const ::testing::TestParamInfo<TrickleCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace kelvaro
