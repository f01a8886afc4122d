// The bank file named on the command line, opened after the title screen as the open dialog
// opens a picked file.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "files/dialog_fixture.h"

namespace kelvaro {
namespace {

class StartFileTest : public ::testing::Test {
 protected:
  // The directory must exist before the program starts, since the tests write their bank files
  // into it.
  void SetUp() override { std::filesystem::create_directories(directory.file("banks")); }
  std::string Dump() const { return testing::Dump(platform.video()); }

  ::kelvaro::testing::TempDir directory;
  // Declared after the directory because it is constructed from its path; members are initialised
  // in the order of their declaration.
  testing::RecordingPlatform platform{directory.path()};
};

TEST_F(StartFileTest, TheBankIsOpenInTheUtilityMenuAfterTheTitleScreen) {
  testing::WriteBankFixture(directory.file("banks/Police.#3"), testing::PoliceBank(),
                            testing::PoliceRow());
  // One key passes the title screen. No menu key follows, so the utility menu can only come from
  // the file named at the start.
  platform.type(" ");
  RunProgram(platform, "C:\\banks\\Police.#3");
  EXPECT_NE(platform.FirstScreenShowing("Press RETURN to continue"), nullptr);
  EXPECT_NE(Dump().find("UTILITY MENU"), std::string::npos) << Dump();
  EXPECT_EQ(Dump().find("(5) - EXIT"), std::string::npos) << Dump();
  EXPECT_EQ(CurrentBank(), testing::PoliceBank());
  EXPECT_TRUE(CurrentRow() == testing::PoliceRow());
  // The path keeps the case it was given in, whereas a path typed into the open dialog is turned
  // into capitals.
  EXPECT_EQ(Flags().currentPath, "C:\\banks\\");
}

TEST_F(StartFileTest, ASaveGoesIntoTheDirectoryOfThatFile) {
  testing::WriteBankFixture(directory.file("banks/Police.#3"), testing::PoliceBank(),
                            testing::PoliceRow());
  // The blank passes the title screen, Enter takes the save choice of the utility menu, and the
  // rest is the name.
  platform.type(" ").press(key::kEnter).type("copy").press(key::kEnter);
  RunProgram(platform, "C:\\banks\\Police.#3");
  EXPECT_EQ(testing::ReadBytes(directory.file("banks/COPY.#3")), testing::kPoliceBytes);
}

TEST_F(StartFileTest, AFileThatCannotBeReadGetsItsMessageThenTheMainMenu) {
  struct Case {
    const char* path;
    const char* message;
  };
  // This file exists but breaks off after three short lines, so the failure comes from reading it
  // and not from finding it.
  testing::WriteBytes(directory.file("banks/CUT.#1"), "1,\"CUT\"\r\n10,1\r\n1\r\n");
  const Case cases[] = {
      {"C:\\banks\\NONE.#3", "DISK ERROR:  UN-IDENTIFIED DISK ERROR Press any key.."},
      {"C:\\banks\\CUT.#1", "DISK ERROR:  UN-IDENTIFIED DISK ERROR Press any key.."},
      {"C:\\none\\POLICE.#3", "DISK ERROR:  PATH NOT FOUND Press any key.."},
  };
  for (const Case& c : cases) {
    // Each case gets its own platform, so a box or menu recorded in an earlier case cannot satisfy
    // the searches below.
    testing::RecordingPlatform session(directory.path());
    // The blank passes the title screen and the "x" closes the fault box.
    session.type(" x");
    RunProgram(session, c.path);
    const VideoMemory* box = session.FirstScreenShowing(c.message);
    ASSERT_NE(box, nullptr) << c.path << "\n" << testing::Dump(session.video());
    testing::ExpectCentredBoxOn(*box, c.message);
    EXPECT_NE(testing::Dump(session.video()).find("MAIN MENU"), std::string::npos)
        << c.path << "\n"
        << testing::Dump(session.video());
    // The menu must not appear even briefly, which would mean that the program had gone on with a
    // bank it failed to read.
    EXPECT_EQ(session.ScreensShowing("UTILITY MENU"), 0) << c.path;
  }
}

}  // namespace
}  // namespace kelvaro
