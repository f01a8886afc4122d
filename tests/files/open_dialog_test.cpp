#include "files/open_dialog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "app/program.h"
#include "files/dialog_fixture.h"

namespace kelvaro {
namespace {

using testing::DialogTest;
using testing::ExpectCentredBoxOn;
using testing::FireBank;
using testing::FireRow;
using testing::PoliceBank;
using testing::PoliceRow;
using testing::RecordingPlatform;
using testing::WriteBankFixture;
using testing::WriteBytes;

constexpr const char* kNoFiles = "   NO FILES FOUND IN THE SPECIFIED PATH   ";

// Screen places of the dialog: window 9's path line, the file list's first item line and the
// path field.
constexpr int kPathRow = 21;
constexpr int kPathColumn = 35;
constexpr int kFirstItemRow = 11;
constexpr int kItemColumn = 34;

class OpenDialogTest : public DialogTest {
 protected:
  // The title screen, then main-menu choice 2.
  RecordingPlatform& FromMainMenu(RecordingPlatform& session) {
    session.press(key::kEnter).type("2").press(key::kEnter);
    return session;
  }
  RecordingPlatform& FromMainMenu() { return FromMainMenu(platform); }

  std::string Item(int index) const { return Text(kFirstItemRow + index - 1, kItemColumn, 12); }
  std::string PathLine() const { return Text(kPathRow, kPathColumn, 36); }

  void WriteBanks() {
    WriteBankFixture(FileIn("BANK1.#3"), PoliceBank(), PoliceRow());
    WriteBankFixture(FileIn("FIRE.#12"), FireBank(), FireRow());
  }
};

TEST_F(OpenDialogTest, ListsTheBankFilesOfTheCurrentDirectory) {
  WriteBanks();
  WriteBankFixture(FileIn("lower.#5"), PoliceBank(), PoliceRow());
  WriteBytes(FileIn("NOTES.TXT"), "not a bank");
  WriteBytes(FileIn("toolongname.#1"), "not an 8.3 name");
  std::filesystem::create_directory(FileIn("OLD.#1"));  // a plain directory
  FromMainMenu();
  RunProgram(platform);
  EXPECT_EQ(Text(8, 25, 34), " ---- SELECT THE FILE TO OPEN ----") << Dump();
  EXPECT_EQ(At(8, 25).attribute, 2);
  EXPECT_EQ(Text(13, 19, 5), "Press");
  EXPECT_EQ(Text(14, 19, 5), "ENTER");
  EXPECT_EQ(At(14, 19).attribute, 4);
  EXPECT_EQ(Text(15, 16, 11), "to continue");
  EXPECT_EQ(Text(14, 58, 6), "ESCAPE");
  EXPECT_EQ(Text(15, 55, 12), "to edit path");
  EXPECT_EQ(At(15, 55).attribute, 3);
  EXPECT_EQ(Text(21, 20, 14), "Current Path: ");
  EXPECT_EQ(At(21, 20).attribute, 14);
  EXPECT_EQ(PathLine(), "C:\\" + std::string(33, ' '));
  EXPECT_EQ(At(kPathRow, kPathColumn).attribute, 15);

  EXPECT_EQ(Item(1), "BANK1.#3    ");
  EXPECT_EQ(Item(2), "FIRE.#12    ");
  EXPECT_EQ(Item(3), "lower.#5    ");
  EXPECT_EQ(Item(4), std::string(12, ' '));
  EXPECT_EQ(At(kFirstItemRow, kItemColumn).attribute, 0x1F / 16 + (0x1F & 7) * 16);  // the bar
  EXPECT_EQ(At(kFirstItemRow + 1, kItemColumn).attribute, 31);
  const std::string screen = Dump();
  for (const char* absent : {"NOTES", "OLD", "toolong"}) {
    EXPECT_EQ(screen.find(absent), std::string::npos) << absent;
  }
}

TEST_F(OpenDialogTest, OpeningReplacesTheCurrentBankAndLeadsOn) {
  struct Case {
    const char* keys;  // in the file list: BANK1.#3, FIRE.#12
    bool printOnly;
    BankRecord bank;
    BankRow row;
    Screen next;
  };
  const Case cases[] = {
      {"\r", false, PoliceBank(), PoliceRow(), Screen::UtilityMenu},
      {"f", false, FireBank(), FireRow(), Screen::UtilityMenu},  // a hot key picks at once
      {"\r", true, PoliceBank(), PoliceRow(), Screen::PrintBank},
  };
  WriteBanks();
  for (const Case& open : cases) {
    SCOPED_TRACE(open.keys + std::string(open.printOnly ? " print-only" : ""));
    SetUp();
    BankRecord held = PoliceBank();
    held.bankNumber = 7;
    testing::MakeCurrent(held, PoliceRow());
    Flags().printOnly = open.printOnly;
    platform.type(open.keys);
    EXPECT_EQ(Step(RunOpenDialog), open.next);
    EXPECT_EQ(CurrentBank(), open.bank);
    EXPECT_TRUE(CurrentRow() == open.row);
    EXPECT_TRUE(Row(7) == BankRow{}) << "the row of the bank held before is emptied";
    for (int window : {9, 8, 7, 6, 5, 4}) EXPECT_FALSE(WindowOpen(window)) << window;
    EXPECT_TRUE(WindowOpen(10));
    EXPECT_TRUE(WindowOpen(11));
    EXPECT_EQ(At(8, 2).character, 176) << Dump();  // the background's middle window again
    EXPECT_EQ(At(8, 2).attribute, 30);
  }
}

TEST_F(OpenDialogTest, OpeningFromTheMainMenuReadsTheFile) {
  WriteBanks();
  FromMainMenu().press(key::kDown).press(key::kEnter);
  RunProgram(platform);
  EXPECT_EQ(CurrentBank(), FireBank()) << Dump();
}

// Main-menu choice 3: the picked file goes straight to the printing options.
TEST_F(OpenDialogTest, APrintOnlyOpenLeadsToThePrintingOptions) {
  WriteBanks();
  platform.press(key::kEnter).type("3").press(key::kEnter).press(key::kEnter);
  RunProgram(platform);
  EXPECT_NE(Dump().find("PRINTING OPTIONS"), std::string::npos) << Dump();
  EXPECT_NE(Dump().find("Do you wish to print CARDS or REPORTS? (C or R)"), std::string::npos);
  EXPECT_EQ(CurrentBank(), PoliceBank());
  EXPECT_TRUE(Flags().printOnly);
}

TEST_F(OpenDialogTest, ADirectoryWithoutBankFilesSaysSoAndOffersThePathField) {
  WriteBytes(FileIn("NOTES.TXT"), "not a bank");
  FromMainMenu().type("x");
  RunProgram(platform);
  const VideoMemory* box = platform.FirstScreenShowing(kNoFiles);
  ASSERT_NE(box, nullptr) << Dump();
  ExpectCentredBoxOn(*box, kNoFiles);
  EXPECT_EQ(platform.beeps, 1);
  // After a key: the path field with the current path, the cursor in it.
  EXPECT_EQ(Text(kPathRow, kPathColumn, 20), "C:\\" + std::string(17, ' ')) << Dump();
  EXPECT_EQ(At(kPathRow, kPathColumn).attribute, 15);
  EXPECT_EQ(platform.video().cursorRow, kPathRow);
  EXPECT_EQ(platform.video().cursorColumn, kPathColumn);
  EXPECT_NE(platform.video().cursorShape, CursorShape::Hidden);
}

TEST_F(OpenDialogTest, AnEditedPathListsThatDirectoryAndOpensFromIt) {
  WriteBanks();
  std::filesystem::create_directory(FileIn("banks"));
  WriteBankFixture(FileIn("banks/OTHER.#3"), FireBank(), FireRow());
  // Esc in the list leads to the path field; the typed path gets its "\".
  FromMainMenu().press(key::kEscape).type("c:\\banks").press(key::kEnter);
  RunProgram(platform);
  EXPECT_EQ(PathLine(), "C:\\BANKS\\" + std::string(27, ' ')) << Dump();
  EXPECT_EQ(Item(1), "OTHER.#3    ");
  EXPECT_EQ(Item(2), std::string(12, ' '));
  EXPECT_EQ(Flags().currentPath, "C:\\BANKS\\");
}

TEST_F(OpenDialogTest, EnterInThePathFieldWithoutAChangeListsTheSameDirectory) {
  WriteBanks();
  FromMainMenu().press(key::kEscape).press(key::kEnter).press(key::kEscape).press(key::kEscape);
  RunProgram(platform);
  EXPECT_EQ(platform.ScreensShowing("BANK1.#3"), 4) << Dump();
  EXPECT_EQ(Item(1), "BANK1.#3    ");  // listed again, the bar on it
  EXPECT_EQ(At(kFirstItemRow, kItemColumn).attribute, 113);
  EXPECT_EQ(PathLine(), "C:\\" + std::string(33, ' '));
  EXPECT_EQ(platform.beeps, 0);
}

struct BadPath {
  const char* typed;
  const char* message;
};

// A path that cannot be listed shows the fault; the dialog then starts again on the current
// directory.
TEST_F(OpenDialogTest, APathThatCannotBeListedShowsTheFaultAndStartsAgain) {
  const BadPath cases[] = {
      {"Q:", "DISK ERROR:  DISK NOT AVAILABLE"},
      {"C:\\NOPE", "DISK ERROR:  PATH NOT FOUND"},
      {"C:\\NOTES.TXT", "DISK ERROR:  PATH NOT FOUND"},  // a file is no directory
  };
  WriteBanks();
  WriteBytes(FileIn("NOTES.TXT"), "not a bank");
  for (const BadPath& bad : cases) {
    SCOPED_TRACE(bad.typed);
    testing::TempDir again;
    RecordingPlatform session(directory.path());
    FromMainMenu(session).press(key::kEscape).type(bad.typed).press(key::kEnter).type("x");
    RunProgram(session);
    const std::string prompt = std::string(bad.message) + " Press any key..";
    const VideoMemory* box = session.FirstScreenShowing(prompt);
    ASSERT_NE(box, nullptr) << session.screenDump();
    ExpectCentredBoxOn(*box, prompt);
    EXPECT_EQ(session.beeps, 1);
    // Started again: the current directory on the path line and in the list.
    EXPECT_EQ(session.text(kPathRow, kPathColumn, 4), "C:\\ ") << session.screenDump();
    EXPECT_EQ(session.text(kFirstItemRow, kItemColumn, 8), "BANK1.#3");
    EXPECT_EQ(Flags().currentPath, "C:\\");
  }
}

// A file that refuses to be read leaves the bank in memory as it was, and the dialog starts
// again, so the same file can be tried once more.
TEST_F(OpenDialogTest, AFileThatIsRefusedLeavesTheBankAsItWas) {
  WriteBytes(FileIn("BAD.#1"), "99,\"NO SUCH BANK\"\r\n1,1\r\n\x1a");
  testing::MakeCurrent(PoliceBank(), PoliceRow());
  platform.press(key::kEnter).type("x").press(key::kEnter).type("x");
  for (int attempt = 1; attempt <= 2; ++attempt) {
    SCOPED_TRACE(attempt);
    EXPECT_EQ(Step(RunOpenDialog), Screen::OpenDialog);
    ExpectCentredBoxOn(platform.seen.back(),
                       "DISK ERROR:  UN-IDENTIFIED DISK ERROR Press any key..");
    EXPECT_EQ(CurrentBank(), PoliceBank());
    EXPECT_TRUE(CurrentRow() == PoliceRow());
    for (int window : {9, 10, 11}) EXPECT_FALSE(WindowOpen(window)) << window;
  }
}

// Files that no bank of this program could have left behind: each is refused as a disk fault
// or read within the rules, and the program goes on.
TEST_F(OpenDialogTest, MalformedFilesAreRefusedOrReadWithinTheRules) {
  std::string twoHundredRecords = "1,\"MANY\"\r\n105,1\r\n";
  for (int channel = 1; channel <= 200; ++channel) {
    twoHundredRecords += std::to_string(channel) + ",\"\",\"\",\"\",\"\",\"\"\r\n";
  }
  std::string junk;
  for (int i = 0; i < 600; ++i) junk.push_back(static_cast<char>((i * 73 + 11) % 256));
  struct Case {
    const char* what;
    std::string bytes;
    bool refused;
  };
  const Case cases[] = {
      {"bank 99", "99,\"X\"\r\n1,1\r\n\x1a", true},
      {"count 0", "1,\"X\"\r\n0,1\r\n\x1a", true},
      {"count 500", "1,\"X\"\r\n500,1\r\n\x1a", true},
      {"200 records", twoHundredRecords, true},
      {"missing closing quote", "1,\"X\r\n1,1\r\n\x1a", true},
      {"empty file", "", true},
      {"record cut short", "1,\"X\"\r\n2,1\r\n1\r\n154.1,\"FM \"", true},
      {"300-character description", "1,\"" + std::string(300, 'D') + "\"\r\n1,1\r\n\x1a", false},
      {"only the header", "4,\"EMPTY\"\r\n3,1\r\n\x1a", false},
  };
  for (const Case& file : cases) {
    SCOPED_TRACE(file.what);
    SetUp();
    WriteBytes(FileIn("CASE.#1"), file.bytes);
    testing::MakeCurrent(PoliceBank(), PoliceRow());
    platform.press(key::kEnter).type("x");
    const std::optional<Screen> next = Step(RunOpenDialog);
    if (file.refused) {
      EXPECT_EQ(next, Screen::OpenDialog);
      EXPECT_EQ(CurrentBank(), PoliceBank());
      EXPECT_TRUE(CurrentRow() == PoliceRow());
    } else {
      EXPECT_EQ(next, Screen::UtilityMenu);
      EXPECT_LE(CurrentBank().description.size(), kBankDescriptionWidth);
      for (const ChannelRecord& slot : CurrentRow()) EXPECT_EQ(slot.frequency, Frequency());
    }
  }
  // Junk of any kind: refused, or read into a bank that stays within the table.
  SetUp();
  WriteBytes(FileIn("CASE.#1"), junk);
  platform.press(key::kEnter).type("x");
  const std::optional<Screen> next = Step(RunOpenDialog);
  ASSERT_TRUE(next == Screen::OpenDialog || next == Screen::UtilityMenu);
  EXPECT_GE(CurrentBank().bankNumber, 0);
  EXPECT_LE(CurrentBank().bankNumber, kHighestBankNumber);
}

// A file deleted after the list was read: the read fails, the dialog starts again and lists
// what is there now.
class VanishingPlatform : public RecordingPlatform {
 public:
  using RecordingPlatform::RecordingPlatform;
  std::string readFile(const std::string& dosPath) override {
    std::filesystem::remove(victim);
    return RecordingPlatform::readFile(dosPath);
  }
  std::string victim;
};

TEST_F(OpenDialogTest, AFileThatVanishedBeforeItWasOpenedIsADiskFault) {
  WriteBanks();
  VanishingPlatform session(directory.path());
  session.victim = FileIn("BANK1.#3");
  session.press(key::kEnter).type("2").press(key::kEnter).press(key::kEnter).type("x");
  RunProgram(session);
  const std::string prompt = "DISK ERROR:  UN-IDENTIFIED DISK ERROR Press any key..";
  const VideoMemory* box = session.FirstScreenShowing(prompt);
  ASSERT_NE(box, nullptr) << session.screenDump();
  ExpectCentredBoxOn(*box, prompt);
  EXPECT_EQ(session.text(kFirstItemRow, kItemColumn, 8), "FIRE.#12") << session.screenDump();
  EXPECT_EQ(CurrentBank(), BankRecord{});
}

// A deep current directory: the path line shows it shortened inside the frame, the path field
// shows its first twenty characters, and Enter there keeps the whole path.
TEST_F(OpenDialogTest, ALongCurrentPathIsShownShortenedAndStaysUsable) {
  const std::string deep = FileIn("aaaaaaaaaa/bbbbbbbbbb/cccccccccc/dddddddddd");
  std::filesystem::create_directories(deep);
  WriteBankFixture(deep + "/BANK1.#3", PoliceBank(), PoliceRow());
  RecordingPlatform session(directory.path(), deep);
  FromMainMenu(session).press(key::kEscape).press(key::kEnter).press(key::kEnter);
  RunProgram(session);
  const std::string fullPath = "C:\\AAAAAAAAAA\\BBBBBBBBBB\\CCCCCCCCCC\\DDDDDDDDDD\\";
  const VideoMemory* list = session.FirstScreenShowing("BANK1.#3");
  ASSERT_NE(list, nullptr) << session.screenDump();
  const std::string shown = "C:\\...\\CCCCCCCCCC\\DDDDDDDDDD\\";
  EXPECT_EQ(list->rowText(kPathRow).substr(kPathColumn - 1, 36),
            shown + std::string(36 - shown.size(), ' '))
      << testing::Dump(*list);
  EXPECT_EQ(list->at(kPathRow, 71).character, 179);  // the frame is untouched
  EXPECT_EQ(list->at(kPathRow, 71).attribute, 5);
  const VideoMemory* field = session.FirstScreenShowing("C:\\AAAAAAAAAA\\BBBBBB");
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(session.beeps, 0);
  EXPECT_EQ(CurrentBank(), PoliceBank());
  EXPECT_EQ(Flags().currentPath, fullPath);
}

// When the current directory itself cannot be listed, starting again would fail the same way:
// after the message the path field is offered instead.
TEST_F(OpenDialogTest, ACurrentDirectoryThatCannotBeListedLeadsToThePathField) {
  WriteBanks();
  RecordingPlatform session(directory.path(), FileIn("gone"));
  FromMainMenu(session).type("x").type("c:\\").press(key::kEnter);
  RunProgram(session);
  const std::string prompt = "DISK ERROR:  PATH NOT FOUND Press any key..";
  EXPECT_EQ(session.ScreensShowing(prompt), 1) << session.screenDump();
  EXPECT_EQ(session.beeps, 1);
  EXPECT_EQ(session.text(kFirstItemRow, kItemColumn, 8), "BANK1.#3") << session.screenDump();
  EXPECT_EQ(session.text(kPathRow, kPathColumn, 4), "C:\\ ");
}

TEST(PathForDisplayTest, APathLongerThanTheLineKeepsItsDriveAndItsLastDirectories) {
  struct Case {
    std::string path;
    std::string shown;
  };
  const std::string exactly36 = "C:\\" + std::string(32, 'A') + "\\";
  const Case cases[] = {
      {"", ""},
      {"C:\\", "C:\\"},
      {"C:\\BANKS\\", "C:\\BANKS\\"},
      {exactly36, exactly36},
      {"C:\\AAAAAAAAAA\\BBBBBBBBBB\\CCCCCCCCCC\\DDDDDDDDDD\\", "C:\\...\\CCCCCCCCCC\\DDDDDDDDDD\\"},
      {"C:\\" + std::string(40, 'X') + "\\", "C:\\..." + std::string(29, 'X') + "\\"},
      {"\\" + std::string(40, 'Y') + "\\", "..." + std::string(32, 'Y') + "\\"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const std::string shown = PathForDisplay(c.path);
    EXPECT_EQ(shown, c.shown);
    EXPECT_LE(shown.size(), kPathLineWidth);
  }
}

}  // namespace
}  // namespace kelvaro
