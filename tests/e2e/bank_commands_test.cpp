// find, list and print as users run them: the real binary with no terminal, by an ordinary
// user in a directory of banks on a file system of its own, with and without a print server.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/scanner_banks.h"
#include "e2e/binary_as_user.h"
#include "print/stream.h"
#include "support/child_output.h"
#include "support/cups_server.h"
#include "support/temp_dir.h"
#include "support/user_tmpfs.h"

namespace kelvaro {
namespace {

using testing::FileBytes;
using testing::Outcome;
using testing::UserTmpfs;

// Nothing listens at this path, so a command that needs a print server fails, whatever printing
// the host has set up. Run uses it by default.
constexpr const char* kNoServer = "/nonexistent/kelvaro-no-cups.sock";

// Each test gets a new fixture object, and with it a new tmpfs holding three banks numbered 3, 0
// and 15. Files that one test adds are therefore not seen by another.
class BankCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    // A non-empty reason means the file system could not be provided. Skipping in SetUp also keeps
    // the test body from running.
    if (!tmpfs.reason().empty()) GTEST_SKIP() << tmpfs.reason();
    Write("POLICE.#3", testing::scanner::Police().File());
    Write("FIRE.#0", testing::scanner::Fire().File());
    Write("air.#15", testing::scanner::Air().File());
  }
  Outcome Run(const std::vector<std::string>& arguments, const std::string& server = kNoServer) {
    return e2e::RunAsTmpfsUser(tmpfs.path(), arguments, {"CUPS_SERVER=" + server});
  }
  // A file of the user's, made by the user.
  void Write(const std::string& name, const std::string& bytes, mode_t mode = 0644) {
    const std::string path = tmpfs.file(name);
    // The function returns an empty text on success and the complaint otherwise, so a failure
    // shows its cause. The temporary stream is closed at the end of its statement, before chmod;
    // mode 0 would otherwise be set on a file still to be written. chmod also makes the mode
    // independent of the umask.
    ASSERT_EQ(UserTmpfs::As([&] {
                std::ofstream(path, std::ios::binary) << bytes;
                return chmod(path.c_str(), mode) == 0 ? std::string() : "cannot write " + path;
              }),
              "");
  }

  UserTmpfs tmpfs;
};

TEST_F(BankCommands, FindTellsWhichBankHoldsAFrequencyOrAText) {
  // The frequency is compared as a number: 460.025 finds the channel that is printed as 460.0250.
  // Each hit is file, channel and frequency joined by colons, then the texts separated by tabs,
  // with an empty last text still leaving its tab.
  const Outcome found = Run({"find", "460.025", "FIRE.#0", "POLICE.#3", "air.#15"});
  EXPECT_EQ(found.status, 0) << found.err;
  EXPECT_EQ(found.out,
            "POLICE.#3:1:460.0250\tNFM\tCITY HALL ANNEX\tPOLICE DISPATCH NORT\tPRIMARY DISPATCH\n");
  EXPECT_EQ(found.err, "");

  const Outcome none = Run({"find", "999.9", "FIRE.#0", "POLICE.#3", "air.#15"});
  // No match is status 1 with nothing on either stream, which a script can tell from the status 2
  // of an unreadable file.
  EXPECT_EQ(none.status, 1);
  EXPECT_EQ(none.out + none.err, "");

  // Letter case does not matter: "fire" matches "Fire ground" and "Fire station 2". Hits come in
  // the order the files were named.
  const Outcome fire = Run({"find", "fire", "FIRE.#0", "POLICE.#3", "air.#15"});
  EXPECT_EQ(fire.status, 0);
  EXPECT_EQ(fire.out,
            "FIRE.#0:100:154.4300\tFM\tCounty\tFire ground\t\n"
            "POLICE.#3:5:453.5000\tFM\tFire station 2\tMutual aid\tCall 911 line\n");
}

TEST_F(BankCommands, WithoutBankFilesTheDirectorysAreTakenAsTheOpenDialogListsThem) {
  // Names the open dialog does not list: no 8.3 name, no bank file's mask, a directory.
  Write("LONGNAME1.#3", testing::scanner::Police().File());
  Write("notes.txt", "notes");
  ASSERT_EQ(UserTmpfs::As([&] {
              return mkdir(tmpfs.file("SUB.#2").c_str(), 0755) == 0 ? "" : "no directory";
            }),
            "");
  const Outcome listed = Run({"list"});
  EXPECT_EQ(listed.status, 0) << listed.err;
  std::vector<std::string> headers;
  std::istringstream lines(listed.out);
  // Keeps only the heading line of each bank, so the test checks which files were taken and in
  // what order, not their channels. The order ignores case; plain byte order would put air.#15
  // last.
  for (std::string line; std::getline(lines, line);) {
    if (line.find(": bank ") != std::string::npos) headers.push_back(line);
  }
  EXPECT_EQ(headers, (std::vector<std::string>{
                         "air.#15: bank 15, \"Airport\", channels 50 to 52",
                         "FIRE.#0: bank 0, \"County fire\", channels 100 to 104",
                         "POLICE.#3: bank 3, \"City police\", channels 1 to 12",
                     }))
      << listed.out;

  // The tolerance is in kilohertz and includes its limit: 460.0375 lies exactly 12.5 kHz above
  // 460.025 and is found.
  const Outcome found = Run({"find", "--within=12.5", "460.025"});
  EXPECT_EQ(found.status, 0) << found.err;
  EXPECT_EQ(found.out,
            "POLICE.#3:1:460.0250\tNFM\tCITY HALL ANNEX\tPOLICE DISPATCH NORT\tPRIMARY DISPATCH\n"
            "POLICE.#3:2:460.0375\tNFM\tCity hall\tPolice tac 2\t\n");
}

// As root every file could be read; the user cannot read the one of mode 000.
TEST_F(BankCommands, AFileTheUserCannotReadIsSaidAndTheOthersAreStillSearchedAndListed) {
  Write("LOCKED.#4", testing::scanner::Police().File(), 0);
  const Outcome found = Run({"find", "fire"});
  // An unreadable file outranks the hits in the status of find: the matches are still printed, but
  // the result is 2, not 0. For list the same trouble gives 1.
  EXPECT_EQ(found.status, 2);
  EXPECT_EQ(found.out,
            "FIRE.#0:100:154.4300\tFM\tCounty\tFire ground\t\n"
            "POLICE.#3:5:453.5000\tFM\tFire station 2\tMutual aid\tCall 911 line\n");
  EXPECT_EQ(found.err, "kelvaro: cannot read 'LOCKED.#4': Permission denied\n");

  const Outcome listed = Run({"list", "LOCKED.#4", "air.#15"});
  EXPECT_EQ(listed.status, 1);
  // Searching backwards from position 0 can match only at the start, so this checks the prefix and
  // leaves the channel lines after it open.
  EXPECT_EQ(listed.out.rfind("air.#15: bank 15, \"Airport\", channels 50 to 52\n", 0), 0u)
      << listed.out;
  EXPECT_EQ(listed.err, "kelvaro: cannot read 'LOCKED.#4': Permission denied\n");
}

TEST_F(BankCommands, ListShowsTheTextsWholeInAtMost84ColumnsWithoutAnEscape) {
  // Sorting reorders the channels to 5, 1, 2, 12. The fourth decimal appears only where it is not
  // 0, and 851.0063 is a rounded display.
  const Outcome listed = Run({"list", "POLICE.#3", "--sort=frequency"});
  EXPECT_EQ(listed.status, 0) << listed.err;
  EXPECT_EQ(listed.out,
            "POLICE.#3: bank 3, \"City police\", channels 1 to 12\n"
            " 5 453.500  FM  Fire station 2  Mutual aid           Call 911 line\n"
            " 1 460.025  NFM CITY HALL ANNEX POLICE DISPATCH NORT PRIMARY DISPATCH\n"
            " 2 460.0375 NFM City hall       Police tac 2\n"
            "12 851.0063 P25 Downtown        Trunk control\n");
  EXPECT_EQ(listed.out.find('\033'), std::string::npos);
}

TEST_F(BankCommands, PrintWritesTheCardsWithoutAnyPrintServer) {
  const Outcome text = Run({"print", "POLICE.#3", "--cards=10", "--output=cards.txt"});
  EXPECT_EQ(text.status, 0) << text.err;
  EXPECT_EQ(text.out + text.err, "");
  const testing::Bank police = testing::scanner::Police();
  // Built directly from the same bank and card count as the commands, this is the reference for
  // the raw file below. The plain output is different: it is UTF-8 text, recognised by its box
  // drawing.
  const std::string stream = CardStream(police.header, *police.row, 10);
  const std::string cards = FileBytes(tmpfs.file("cards.txt"));
  EXPECT_EQ(cards.rfind("╔═══╤", 0), 0u) << cards;
  // The text ends with a form feed, which ejects the last page on a printer.
  EXPECT_EQ(cards.back(), '\f');

  const Outcome raw = Run({"print", "POLICE.#3", "--cards=10", "--output=cards.prn", "--raw"});
  EXPECT_EQ(raw.status, 0) << raw.err;
  EXPECT_EQ(FileBytes(tmpfs.file("cards.prn")), stream);

  const Outcome toOutput = Run({"print", "POLICE.#3", "--report", "--output=-"});
  EXPECT_EQ(toOutput.status, 0) << toOutput.err;
  EXPECT_NE(toOutput.out.find("KELVARO"), std::string::npos);

  // Without --output the job has to go to a print server, so the same command now fails. Only the
  // start of the message is compared, as the rest depends on the printing system.
  const Outcome noServer = Run({"print", "POLICE.#3", "--cards=10"});
  EXPECT_EQ(noServer.status, 1);
  EXPECT_EQ(noServer.out, "");
  EXPECT_EQ(noServer.err.rfind("kelvaro: cannot print 'POLICE.#3': printer: ", 0), 0u)
      << noServer.err;
}

TEST_F(BankCommands, PrintSendsTheCardsToTheDefaultQueueAsTheProgramSendsThem) {
  testing::CupsServer server;
  if (!server.running()) GTEST_SKIP() << "no private CUPS server: " << server.reason();
  // The command line names no queue, so the default must be set first. A raw queue passes the data
  // on unfiltered, which allows the byte comparison.
  ASSERT_TRUE(server.addRawQueue("cards") && server.setDefaultQueue("cards")) << server.reason();
  const Outcome printed = Run({"print", "POLICE.#3", "--cards=5"}, server.socketPath());
  ASSERT_EQ(printed.status, 0) << printed.err << server.errorLog();
  EXPECT_EQ(printed.out + printed.err, "");
  // The command can return before the server has processed the job, so the test waits for it with
  // a limit.
  const std::optional<testing::CupsServer::CapturedJob> job = server.waitForJob("cards", 10000);
  ASSERT_TRUE(job) << server.errorLog();
  const testing::Bank police = testing::scanner::Police();
  EXPECT_EQ(job->bytes, CardStream(police.header, *police.row, 5));
  // Run without the private server, this shows that the raw file holds the same bytes the queue
  // received.
  ASSERT_EQ(Run({"print", "POLICE.#3", "--cards=5", "--raw", "--output=cards.prn"}).status, 0);
  EXPECT_EQ(FileBytes(tmpfs.file("cards.prn")), job->bytes);
}

}  // namespace
}  // namespace kelvaro
