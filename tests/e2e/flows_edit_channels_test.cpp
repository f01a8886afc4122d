// Changing a saved bank on the real program: open it, modify a channel, insert one, delete one,
// save, and the file holds exactly the bank that results.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e/flows_support.h"

namespace kelvaro::e2e::flows {
namespace {

namespace fs = std::filesystem;

// Bank 2 "Airport": five channels from 1, channel 3 empty.
const std::string kAirportFile =
    "2,\"Airport\"\r\n"
    "5,1\r\n"
    "1\r\n"
    "118.1,\"AM \",\"Tower          \"\r\n"
    "\"Approach            \",\"Runway 27                \"\r\n"
    "2\r\n"
    "121.9,\"AM \",\"Ground         \"\r\n"
    "\"Taxi                \",\"                         \"\r\n"
    "3,\"\",\"\",\"\",\"\",\"\"\r\n"
    "4\r\n"
    "119.45,\"AM \",\"ATIS           \"\r\n"
    "\"Weather             \",\"Loop                     \"\r\n"
    "5\r\n"
    "127.825,\"FM \",\"Radar          \"\r\n"
    "\"Departure           \",\"Sector 2                 \"\r\n"
    "\x1A";

// After: channel 2 modified (121.75 MHz, "Apron", other "Gate 4"); a channel inserted at
// channel 4 (123.45 MHz), which moves ATIS to 5 and drops Radar; channel 1 deleted, which moves
// everything up one channel and leaves channel 5 empty.
const std::string kChangedAirportFile =
    "2,\"Airport\"\r\n"
    "5,1\r\n"
    "1\r\n"
    "121.75,\"AM \",\"Apron          \"\r\n"
    "\"Taxi                \",\"Gate 4                   \"\r\n"
    "2,\"\",\"\",\"\",\"\",\"\"\r\n"
    "3\r\n"
    "123.45,\"FM \",\"Tower east     \"\r\n"
    "\"Link                \",\"                         \"\r\n"
    "4\r\n"
    "119.45,\"AM \",\"ATIS           \"\r\n"
    "\"Weather             \",\"Loop                     \"\r\n"
    "5,\"\",\"\",\"\",\"\",\"\"\r\n"
    "\x1A";

constexpr const char* kListHeading = " CH     FREQ          LOCATION            DESCRIPTION";

// A line of the channel list for a channel below 10 (first channel below 100): the number in
// five cells, the frequency in nine, the location cut to 13, the description; as window 15
// shows it from row 12, column 9 (the mark column), 66 cells.
std::string ListLine(int channel, const std::string& frequency, const std::string& location,
                     const std::string& description) {
  const std::string item = "   " + std::string("   ") + std::to_string(channel) + " " + " " +
                           Padded(frequency, 9) + std::string(6, ' ') + Padded(location, 13) +
                           std::string(5, ' ') + Padded(description, 20);
  return Padded(" " + item, 66);
}

// From the utility menu, the channel list of choice 2, 3 or 4 and the line picked.
void PickFromTheList(TerminalSession& session, char choice, int line) {
  session.sendKeys(std::string(1, choice) + "\r");
  ASSERT_TRUE(Shows(session, kListHeading));
  for (int i = 1; i < line; ++i) session.sendKeys(kDown);
  session.sendKeys(kEnter);
}

TEST(EditChannelsFlow, ModifyInsertDeleteAndSaveGiveTheFileOfTheResultingBank) {
  TerminalSession session;
  const fs::path directory = session.workingDirectory();
  WriteBytes(directory / "AIRPORT.#2", kAirportFile);
  ASSERT_NO_FATAL_FAILURE(ReachMainMenu(session));
  ASSERT_NO_FATAL_FAILURE(OpenFirstListedBank(session, "AIRPORT.#2"));

  // The list shows the bank as read.
  session.sendKeys("2\r");
  ASSERT_TRUE(Shows(session, kListHeading));
  EXPECT_TRUE(ShownAt(session, 10, 14, kListHeading, 30));
  EXPECT_TRUE(TextIsAt(session, 12, 9, ListLine(1, "  118.100", "Tower", "Approach")));
  EXPECT_TRUE(TextIsAt(session, 13, 9, ListLine(2, "  121.900", "Ground", "Taxi")));
  EXPECT_TRUE(TextIsAt(session, 14, 9, ListLine(3, "", "", "")));
  EXPECT_TRUE(TextIsAt(session, 15, 9, ListLine(4, "  119.450", "ATIS", "Weather")));
  EXPECT_TRUE(TextIsAt(session, 16, 9, ListLine(5, "  127.825", "Radar", "Departure")));
  // The bar (on the first line) in 113, the other lines in 31 with the hot key, the first
  // character of the line, in 17.
  EXPECT_TRUE(AttributeIsAt(session, 12, 9, 66, 113));
  EXPECT_TRUE(AttributeIsAt(session, 13, 9, 1, 31));
  EXPECT_TRUE(AttributeIsAt(session, 13, 10, 1, 17));
  EXPECT_TRUE(AttributeIsAt(session, 13, 11, 64, 31));
  SendEsc(session);
  ASSERT_TRUE(Shows(session, "UTILITY MENU"));

  // Modify channel 2: the entry screen offers what the slot holds.
  ASSERT_NO_FATAL_FAILURE(PickFromTheList(session, '2', 2));
  ASSERT_TRUE(Shows(session, "MAXIMUM NUMBER OF CHANNELS"));
  EXPECT_TRUE(ShownAt(session, 9, 28, " 2", 12));
  EXPECT_TRUE(ShownAt(session, 9, 36, "Airport", 12));
  EXPECT_TRUE(ShownAt(session, 12, 20, " 2", 31));
  EXPECT_TRUE(AttributeIsAt(session, 12, 22, 2, 30));
  EXPECT_TRUE(TextIsAt(session, 12, 53, "121.9"));
  EXPECT_TRUE(ShownAt(session, 12, 73, "AM ", 31));
  EXPECT_TRUE(ShownAt(session, 14, 43, Padded("Ground", 20), 31));
  EXPECT_TRUE(ShownAt(session, 16, 34, Padded("Taxi", 20), 31));
  EXPECT_FALSE(session.find("Press F10")) << "no pick list when changing";
  EXPECT_TRUE(CursorAt(session, 12, 53));
  // The first key typed replaces a field's value; Tab keeps it.
  session.sendKeys(std::string("121.75\t\tApron\t\tGate 4") + kPgDn);
  ASSERT_TRUE(Shows(session, "UTILITY MENU"));

  // Insert at channel 4, which holds data: the rest moves on, the last channel is dropped.
  ASSERT_NO_FATAL_FAILURE(PickFromTheList(session, '3', 4));
  ASSERT_TRUE(Shows(session, "MAXIMUM NUMBER OF CHANNELS"));
  EXPECT_TRUE(ShownAt(session, 12, 20, " 4", 31));
  EXPECT_TRUE(ShownAt(session, 14, 43, std::string(20, ' '), 31));
  session.sendKeys(std::string("123.45\tFM\tTower east\tLink") + kPgDn);
  ASSERT_TRUE(Shows(session, "UTILITY MENU"));

  // Delete channel 1, at once and without a question.
  ASSERT_NO_FATAL_FAILURE(PickFromTheList(session, '4', 1));
  ASSERT_TRUE(session.waitForTextGone(kListHeading)) << session.screenDump();
  ASSERT_TRUE(Shows(session, "UTILITY MENU"));
  EXPECT_FALSE(session.find("(Y or N)"));

  // The view shows the bank as it now stands.
  session.sendKeys("6\r");
  ASSERT_TRUE(Shows(session, "Press RETURN to continue."));
  EXPECT_EQ(session.rowText(6), ViewRow("   1", " 121.750", "AM", "Apron", "Taxi", "Gate 4"));
  EXPECT_EQ(session.rowText(7), ViewEmptyRow("   2"));
  EXPECT_EQ(session.rowText(8), ViewRow("   3", " 123.450", "FM", "Tower east", "Link", ""));
  EXPECT_EQ(session.rowText(9), ViewRow("   4", " 119.450", "AM", "ATIS", "Weather", "Loop"));
  EXPECT_EQ(session.rowText(10), ViewEmptyRow("   5"));
  EXPECT_EQ(session.rowText(11), ViewEmptyRow(""));
  session.sendKeys(kEnter);
  ASSERT_TRUE(Shows(session, "UTILITY MENU"));

  // Nothing reaches the disk before the save.
  EXPECT_EQ(ReadBytes(directory / "AIRPORT.#2"), kAirportFile);
  session.sendKeys("1\r");
  ASSERT_TRUE(Shows(session, "ENTER FILENAME TO SAVE DATABASE AS:"));
  EXPECT_TRUE(TextIsAt(session, 13, 64, ".#2"));
  session.sendKeys("airport\r");
  ASSERT_TRUE(Shows(session, "UTILITY MENU"));
  EXPECT_EQ(DirectoryNames(directory), std::vector<std::string>{"AIRPORT.#2"});
  EXPECT_EQ(ReadBytes(directory / "AIRPORT.#2"), kChangedAirportFile);
}

TEST(EditChannelsFlow, EscInTheListChangesNothing) {
  TerminalSession session;
  const fs::path directory = session.workingDirectory();
  WriteBytes(directory / "AIRPORT.#2", kAirportFile);
  ASSERT_NO_FATAL_FAILURE(ReachMainMenu(session));
  ASSERT_NO_FATAL_FAILURE(OpenFirstListedBank(session, "AIRPORT.#2"));
  for (char choice : {'2', '3', '4'}) {
    session.sendKeys(std::string(1, choice) + "\r");
    ASSERT_TRUE(Shows(session, kListHeading)) << choice;
    SendEsc(session);
    ASSERT_TRUE(Shows(session, "UTILITY MENU")) << choice;
  }
  // Saved under the name it came from, the bank is the same file again.
  session.sendKeys("1\r");
  ASSERT_TRUE(Shows(session, "ENTER FILENAME TO SAVE DATABASE AS:"));
  session.sendKeys("airport\r");
  ASSERT_TRUE(Shows(session, "UTILITY MENU"));
  EXPECT_EQ(ReadBytes(directory / "AIRPORT.#2"), kAirportFile);
}

}  // namespace
}  // namespace kelvaro::e2e::flows
