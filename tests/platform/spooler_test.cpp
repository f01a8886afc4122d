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
#include <cstring>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "platform/interface.h"
#include "support/cups_server.h"
#include "support/trickling_server.h"

namespace kelvaro {
namespace {

using testing::CupsServer;
using testing::ScopedEnvironment;
using testing::TemporaryDirectory;
using testing::TricklingServer;
using Clock = std::chrono::steady_clock;

// Every byte of code page 437 between two ruled lines, with the printer's control bytes.
std::string EveryByteStream() {
  std::string stream = "\xC9\xCD\xCD\xBB\r\n";
  for (int byte = 0; byte < 256; ++byte) stream += static_cast<char>(byte);
  stream += "\r\n\xC8\xCD\xCD\xBC\r\n\f\r\n";
  return stream;
}

struct Outcome {
  std::optional<FaultNumber> fault;
  std::chrono::milliseconds elapsed{0};
};

Outcome Submit(const std::string& stream) {
  Outcome outcome;
  auto start = Clock::now();
  try {
    SubmitPrintJob(stream);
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
  TemporaryDirectory home_directory_;
  ScopedEnvironment server_;
  ScopedEnvironment lpdest_;
  ScopedEnvironment printer_;
  ScopedEnvironment home_;
};

class SpoolerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    server_ = std::make_unique<CupsServer>();
    if (!server_->running()) return;
    bool ready = server_->addRawQueue("cards") && server_->addTextQueue("office") &&
                 server_->addRawQueue("closed") && server_->rejectJobs("closed") &&
                 server_->setDefaultQueue("cards");
    if (!ready) setUpFailure_ = server_->reason();
  }
  static void TearDownTestSuite() { server_.reset(); }

  void SetUp() override {
    if (!server_->running()) GTEST_SKIP() << "no private CUPS server: " << server_->reason();
    ASSERT_TRUE(setUpFailure_.empty()) << setUpFailure_ << server_->errorLog();
    environment_ = std::make_unique<IsolatedEnvironment>(server_->socketPath());
  }
  void TearDown() override { environment_.reset(); }

  static std::unique_ptr<CupsServer> server_;
  static std::string setUpFailure_;
  std::unique_ptr<IsolatedEnvironment> environment_;
};

std::unique_ptr<CupsServer> SpoolerTest::server_;
std::string SpoolerTest::setUpFailure_;

TEST_F(SpoolerTest, RawDefaultQueueReceivesTheStreamByteForByte) {
  std::string stream = EveryByteStream();
  Outcome outcome = Submit(stream);
  ASSERT_FALSE(outcome.fault) << "fault " << *outcome.fault << "\n" << server_->errorLog();

  auto job = server_->waitForJob("cards", 10000);
  ASSERT_TRUE(job) << server_->errorLog();
  EXPECT_EQ(job->bytes, stream);
  EXPECT_EQ(job->options.find("cpi="), std::string::npos) << job->options;
}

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
  ScopedEnvironment lpdest("LPDEST", "office");
  ASSERT_FALSE(Submit("\xC9\xCD\xBB \x9C\x01 x\r\n\xC8\xCD\xBC\r\n\f\r\n").fault)
      << server_->errorLog();

  auto job = server_->waitForJob("office", 10000);
  ASSERT_TRUE(job) << server_->errorLog();
  // Box characters, the pound sign and the smiley as UTF-8; CR, LF and form feed kept.
  EXPECT_EQ(job->bytes, "╔═╗ £☺ x\r\n╚═╝\r\n\f\r\n");
  for (const char* option : {"cpi=12", "lpi=8"}) {
    EXPECT_NE((" " + job->options + " ").find(std::string(" ") + option + " "), std::string::npos)
        << option << " missing from: " << job->options;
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
    EXPECT_EQ(outcome.fault, 25) << c.why;
    EXPECT_LT(outcome.elapsed.count(), 3000) << c.why;
  }
}

TEST(SpoolerNoDefaultTest, ServerWithoutADefaultQueueIsFault25) {
  CupsServer server;
  if (!server.running()) GTEST_SKIP() << "no private CUPS server: " << server.reason();
  ASSERT_TRUE(server.addRawQueue("cards")) << server.reason();
  IsolatedEnvironment environment(server.socketPath());
  Outcome outcome = Submit("X\r\n");
  EXPECT_EQ(outcome.fault, 25);
  EXPECT_LT(outcome.elapsed.count(), 3000);
  EXPECT_FALSE(server.waitForJob("cards", 200));
}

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
      std::strncpy(local.sun_path, address_.c_str(), sizeof(local.sun_path) - 1);
      ready_ = listener_ >= 0 &&
               bind(listener_, reinterpret_cast<sockaddr*>(&local), sizeof(local)) == 0;
    } else {
      listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
      sockaddr_in local = {};
      local.sin_family = AF_INET;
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
      const pid_t test = getpid();
      server_ = fork();
      if (server_ == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() == test) hangUpLoop();
        _exit(0);
      }
      ready_ = server_ > 0;
    }
  }
  ~FakeServer() {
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

class ScopedSpoolerTimeout {
 public:
  explicit ScopedSpoolerTimeout(int milliseconds) : previous_(SpoolerTimeoutMilliseconds()) {
    SetSpoolerTimeoutMilliseconds(milliseconds);
  }
  ~ScopedSpoolerTimeout() { SetSpoolerTimeoutMilliseconds(previous_); }

 private:
  int previous_;
};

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
  ASSERT_EQ(SpoolerTimeoutMilliseconds(), 3000);
  Outcome outcome = Submit("X\r\n");
  EXPECT_EQ(outcome.fault, 24);
  EXPECT_GE(outcome.elapsed.count(), 2500);
  EXPECT_LT(outcome.elapsed.count(), 7000);
}

TEST(SpoolerFaultTest, SilentServerOnATcpPortIsFault24) {
  FakeServer server(FakeServer::Behaviour::Silent, FakeServer::Transport::Tcp);
  ASSERT_TRUE(server.ready());
  IsolatedEnvironment environment(server.address());
  ScopedSpoolerTimeout timeout(500);
  Outcome outcome = Submit("X\r\n");
  EXPECT_EQ(outcome.fault, 24);
  EXPECT_LT(outcome.elapsed.count(), 3000);
}

// libcups has no error text for a host name that does not resolve; the run still ends in a
// printer fault.
TEST(SpoolerFaultTest, ServerNameThatDoesNotResolveIsAPrinterFault) {
  IsolatedEnvironment environment("no-such-host.invalid");
  Outcome outcome = Submit("X\r\n");
  ASSERT_TRUE(outcome.fault.has_value());
  EXPECT_TRUE(*outcome.fault == 24 || *outcome.fault == 25) << "fault " << *outcome.fault;
  EXPECT_LT(outcome.elapsed.count(), 20000);
}

// However a server spreads its answer out, slowly or in a stream that never ends, the whole
// job is given up after about ten seconds.
struct TrickleCase {
  const char* name;
  std::chrono::milliseconds pause;
};

void PrintTo(const TrickleCase& c, std::ostream* out) {
  *out << c.name << " (a byte every " << c.pause.count() << " ms)";
}

class SpoolerTrickleTest : public ::testing::TestWithParam<TrickleCase> {};

TEST_P(SpoolerTrickleTest, ServerThatNeverFinishesItsAnswerIsFault24WithinTheJobsBound) {
  TricklingServer server(GetParam().pause);
  ASSERT_TRUE(server.ready());
  IsolatedEnvironment environment(server.address());
  Outcome outcome = Submit("X\r\n");
  EXPECT_EQ(outcome.fault, 24);
  EXPECT_GE(server.connections(), 1);
  // About ten seconds; far from the minutes such a server could otherwise hold the program.
  EXPECT_LT(outcome.elapsed.count(), 30000);
}

INSTANTIATE_TEST_SUITE_P(Pauses, SpoolerTrickleTest,
                         ::testing::Values(TrickleCase{"Slow", std::chrono::milliseconds(1500)},
                                           TrickleCase{"Endless", std::chrono::milliseconds(50)}),
                         [](const ::testing::TestParamInfo<TrickleCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace kelvaro
