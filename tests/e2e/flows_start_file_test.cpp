// The real program started with a bank file on its command line: after the title screen that
// bank is open in the utility menu, as if the open dialog had opened it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "e2e/flows_support.h"
#include "support/temp_dir.h"

namespace kelvaro::e2e::flows {
namespace {

namespace fs = std::filesystem;

// A home directory of the test's with ~/banks/POLICE.#3 in it; the program starts in
// ~/scanner.
class StartFileFlow : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(Banks());
    fs::create_directories(Home() + "/scanner");
    WriteBytes(Banks() + "/POLICE.#3", PoliceBankFile());
  }
  std::string Home() const { return directory.file("home"); }
  std::string Banks() const { return Home() + "/banks"; }
  SessionOptions StartedWith(const std::string& argument) const {
    SessionOptions options;
    options.home = Home();
    options.workingDirectory = Home() + "/scanner";
    options.arguments = {argument};
    return options;
  }

  kelvaro::testing::TempDir directory;
};

void ExpectPoliceChannelsInTheView(TerminalSession& session) {
  session.sendKeys("6\r");
  ASSERT_TRUE(Shows(session, "Press RETURN to continue."));
  EXPECT_TRUE(TextIsAt(session, 2, 10, "BANK # 3      DESCRIPTION: Police and fire"));
  EXPECT_EQ(session.rowText(6),
            ViewRow("   1", " 154.135", "FM", "Downtown", "Dispatch", "Channel A"));
  EXPECT_EQ(session.rowText(7), ViewEmptyRow("   2"));
  EXPECT_EQ(session.rowText(10), ViewRow("   5", " 460.500", "NFM", "County", "Fire", ""));
  session.sendKeys(kEnter);
  ASSERT_TRUE(Shows(session, "UTILITY MENU"));
}

TEST_F(StartFileFlow, TheBankIsOpenInTheUtilityMenuAfterTheTitleScreen) {
  // The path as the shell hands over ~/banks/POLICE.#3.
  TerminalSession session(StartedWith(Banks() + "/POLICE.#3"));
  ASSERT_TRUE(Shows(session, "Press RETURN to continue"));
  session.sendKeys(" ");
  ASSERT_TRUE(Shows(session, "UTILITY MENU"));
  EXPECT_FALSE(session.find("(5) - EXIT")) << "no main menu on the way";
  EXPECT_TRUE(session.find("(1) - SAVE THE CURRENT BANK"));
  ASSERT_NO_FATAL_FAILURE(ExpectPoliceChannelsInTheView(session));

  // Saved under another name, it goes into the directory it came from.
  session.sendKeys("1\r");
  ASSERT_TRUE(Shows(session, "ENTER FILENAME TO SAVE DATABASE AS:"));
  session.sendKeys("copy\r");
  ASSERT_TRUE(Shows(session, "UTILITY MENU"));
  EXPECT_EQ(ReadBytes(Banks() + "/COPY.#3"), PoliceBankFile());
  EXPECT_TRUE(DirectoryNames(Home() + "/scanner").empty());
}

TEST_F(StartFileFlow, ARelativePathIsTakenFromTheWorkingDirectory) {
  TerminalSession session(StartedWith("../banks/POLICE.#3"));
  ASSERT_TRUE(Shows(session, "Press RETURN to continue"));
  session.sendKeys("\r");
  ASSERT_TRUE(Shows(session, "UTILITY MENU"));
  ASSERT_NO_FATAL_FAILURE(ExpectPoliceChannelsInTheView(session));
}

TEST_F(StartFileFlow, AFileThatCannotBeReadGetsItsMessageThenTheMainMenu) {
  constexpr const char* kUnidentified = "DISK ERROR:  UN-IDENTIFIED DISK ERROR Press any key..";
  TerminalSession session(StartedWith("./NONE.#3"));
  ASSERT_TRUE(Shows(session, "Press RETURN to continue"));
  session.sendKeys(" ");
  ASSERT_TRUE(Shows(session, kUnidentified));
  EXPECT_TRUE(session.find("KELVARO")) << "the box stands on the background";
  session.sendKeys("x");
  ASSERT_TRUE(Shows(session, "(5) - EXIT"));
  EXPECT_FALSE(session.find(kUnidentified));
  EXPECT_FALSE(session.find("UTILITY MENU"));
  // The main menu works as ever: the open dialog lists the working directory.
  session.sendKeys("2\r");
  ASSERT_TRUE(Shows(session, "NO FILES FOUND IN THE SPECIFIED PATH"));
}

}  // namespace
}  // namespace kelvaro::e2e::flows
