// The program printing to a print server that is no help: one whose name does not resolve, and
// one that trickles its answer for ever.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

#include "e2e/flows_support.h"
#include "e2e/terminal_session.h"
#include "support/trickling_server.h"

namespace kelvaro::e2e {
namespace {

using flows::CreatePoliceBank;
using flows::Eventually;
using flows::ReachMainMenu;
using flows::ReadBytes;
using flows::SendEsc;
using flows::Shows;
using std::chrono::milliseconds;

constexpr const char* kPrinterFault = "PRINTER NOT RESPONDING Press any key..";

// Printing ends in the printer message within the spooler's bound, and the program goes on
// with the bank it holds. The trickling server keeps the spooler busy until the whole job's
// bound, which the program on a quicker spooler meets in two seconds instead of ten.
struct ServerCase {
  const char* name;
  bool trickling;  // else a server name that does not resolve, for the real binary
};

void PrintTo(const ServerCase& c, std::ostream* out) {
  *out << c.name;
}

class PrintServerEndToEnd : public ::testing::TestWithParam<ServerCase> {};

TEST_P(PrintServerEndToEnd, ShowsThePrinterMessageAndGoesOn) {
  std::unique_ptr<kelvaro::testing::TricklingServer> server;
  std::string address = "no-such-host.invalid";
  if (GetParam().trickling) {
    // A byte every half second, before any one wait of the spooler runs out.
    server = std::make_unique<kelvaro::testing::TricklingServer>(milliseconds(500));
    ASSERT_TRUE(server->ready());
    address = server->address();
  }
  SessionOptions options;
  if (GetParam().trickling) options.binary = KELVARO_QUICK_SPOOLER;
  options.environment = {"CUPS_SERVER=" + address};
  TerminalSession session(options);
  ASSERT_NO_FATAL_FAILURE(ReachMainMenu(session));
  ASSERT_NO_FATAL_FAILURE(CreatePoliceBank(session));
  session.sendKeys("5\r");
  ASSERT_TRUE(Shows(session, "PRINTING OPTIONS"));
  session.sendKeys("r");
  // A few seconds; a generous bound that still tells it from minutes.
  ASSERT_TRUE(session.waitForText(kPrinterFault, milliseconds(30000))) << session.screenDump();
  EXPECT_TRUE(session.running());

  session.sendKeys(" ");
  ASSERT_TRUE(session.waitForTextGone(kPrinterFault)) << session.screenDump();
  ASSERT_TRUE(Shows(session, "PRINTING OPTIONS"));
  SendEsc(session);
  ASSERT_TRUE(Shows(session, "UTILITY MENU"));
  session.sendKeys("1\r");
  ASSERT_TRUE(Shows(session, "ENTER FILENAME TO SAVE DATABASE AS:"));
  session.sendKeys("police\r");
  ASSERT_TRUE(Shows(session, "UTILITY MENU"));
  EXPECT_TRUE(Eventually(session, [&] {
    return ReadBytes(session.workingDirectory() + "/POLICE.#3") == flows::PoliceBankFile();
  })) << "the bank in memory is saved after the printer fault";
}

INSTANTIATE_TEST_SUITE_P(Servers, PrintServerEndToEnd,
                         ::testing::Values(ServerCase{"UnresolvableName", false},
                                           ServerCase{"Trickling", true}),
                         [](const ::testing::TestParamInfo<ServerCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace kelvaro::e2e
