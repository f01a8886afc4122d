/*
 * Drives the save dialog with scripted keys and checks what it leaves on disk, on the screen and
 * in memory. The keys are queued on the recording platform before the code runs, so each test lays
 * out its whole input first and looks at the results afterwards. The first group makes a bank
 * current and steps through RunSaveDialog directly, while the sessions at the end run the program
 * through its menus to the same dialog. The current bank and the current path are program-wide
 * state, which is how a bank or directory chosen in the open dialog reaches a later save.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <set>
#include <string>

#include "files/dialog_fixture.h"

namespace kelvaro {
namespace {

using testing::DialogTest;
using testing::ExpectCentredBoxOn;
using testing::PoliceBank;
using testing::PoliceRow;
using testing::ReadBytes;
using testing::WriteBytes;

class SaveDialogTest : public DialogTest {
 protected:
  // Gives bare names, without descending into subdirectories; a subdirectory is listed by its own
  // name. The set makes comparisons independent of the order in which the file system returns
  // entries.
  std::set<std::string> FilesInDirectory(const std::string& path) const {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path)) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }
  std::set<std::string> Files() const { return FilesInDirectory(directory.path()); }
};

TEST_F(SaveDialogTest, TheNameTypedInLowerCaseSavesTheExactBytesUnderItsCapitals) {
  testing::MakeCurrent(PoliceBank(), PoliceRow());
  platform.type("bank1").press(key::kEnter);
  // The dialog returns the next screen once a key has settled it. If the keys run out first, Step
  // gives nullopt instead.
  EXPECT_EQ(Step(RunSaveDialog), Screen::UtilityMenu);
  EXPECT_EQ(Files(), std::set<std::string>{"BANK1.#3"});
  EXPECT_EQ(ReadBytes(FileIn("BANK1.#3")), testing::kPoliceBytes);
  EXPECT_FALSE(WindowOpen(8));
  EXPECT_FALSE(WindowOpen(7));
  EXPECT_EQ(CurrentBank(), PoliceBank());
}

TEST_F(SaveDialogTest, TheDialogShowsThePromptTheBarAndTheExtension) {
  testing::MakeCurrent(PoliceBank(), PoliceRow());
  platform.type("bank1");
  EXPECT_EQ(Step(RunSaveDialog), std::nullopt);  // still typing
  EXPECT_EQ(Text(13, 20, 35), "ENTER FILENAME TO SAVE DATABASE AS:") << Dump();
  EXPECT_EQ(At(13, 20).attribute, 14);
  // The name field is eight columns wide, 56 to 63, so the five letters come back with three
  // blanks and the extension starts at column 64 however short the name is.
  EXPECT_EQ(Text(13, 56, 8), "BANK1   ");  // the field, on the bar
  EXPECT_EQ(At(13, 56).attribute, 31);
  EXPECT_EQ(Text(13, 64, 3), ".#3");
  EXPECT_EQ(At(13, 64).attribute, 31);
  EXPECT_EQ(At(13, 67).character, 219);  // the end of the bar behind the extension
  EXPECT_EQ(At(13, 67).attribute, 17);
  EXPECT_EQ(At(11, 17).character, 218);  // window 8's frame
  EXPECT_EQ(At(11, 17).attribute, 13);
  EXPECT_EQ(At(16, 73).attribute, 0);  // its shadow
  EXPECT_EQ(platform.video().cursorRow, 13);
  // Five letters typed from column 56 on put the cursor at 56 + 5 = 61.
  EXPECT_EQ(platform.video().cursorColumn, 61);
}

TEST_F(SaveDialogTest, OnlyTheNameCharactersAreTakenAndAtMostEight) {
  testing::MakeCurrent(PoliceBank(), PoliceRow());
  // The dot, the blank and the star are dropped without ending the input. That leaves a, b, c, -,
  // d, _, e and f as the eight characters of the name, and g to j no longer fit.
  platform.type("a.b *c-d_efghij").press(key::kEnter);
  EXPECT_EQ(Step(RunSaveDialog), Screen::UtilityMenu);
  EXPECT_EQ(Files(), std::set<std::string>{"ABC-D_EF.#3"});
}

TEST_F(SaveDialogTest, EscapeOrAnEmptyNameWritesNothing) {
  testing::MakeCurrent(PoliceBank(), PoliceRow());
  // Three runs are queued at once: Escape on an empty field, Escape after a name, and Enter on an
  // empty field. The last would save BANK1 if the name abandoned in the second run were still in
  // the field.
  platform.press(key::kEscape);
  platform.type("bank1").press(key::kEscape);
  platform.press(key::kEnter);
  for (int run = 0; run < 3; ++run) {
    SCOPED_TRACE(run);
    EXPECT_EQ(Step(RunSaveDialog), Screen::UtilityMenu);
    EXPECT_TRUE(Files().empty());
    EXPECT_FALSE(WindowOpen(8));
  }
}

TEST_F(SaveDialogTest, TheExtensionIsTheBankNumber) {
  testing::MakeCurrent(testing::FireBank(), testing::FireRow());
  platform.type("fire");
  EXPECT_EQ(Step(RunSaveDialog), std::nullopt);
  EXPECT_EQ(Text(13, 64, 4), ".#12") << Dump();
  // The first run ended with the dialog still waiting for keys, so the fixture is set up again and
  // the bank made current once more before a complete save.
  SetUp();
  testing::MakeCurrent(testing::FireBank(), testing::FireRow());
  platform.type("fire").press(key::kEnter);
  EXPECT_EQ(Step(RunSaveDialog), Screen::UtilityMenu);
  EXPECT_EQ(Files(), std::set<std::string>{"FIRE.#12"});
}

TEST_F(SaveDialogTest, AnExistingFileIsReplacedWithoutAQuestion) {
  WriteBytes(FileIn("BANK1.#3"), "old contents");
  testing::MakeCurrent(PoliceBank(), PoliceRow());
  // No key follows Enter. If the dialog asked before overwriting, the input would run out and Step
  // would not give the utility menu.
  platform.type("bank1").press(key::kEnter);
  EXPECT_EQ(Step(RunSaveDialog), Screen::UtilityMenu);
  EXPECT_EQ(ReadBytes(FileIn("BANK1.#3")), testing::kPoliceBytes);
  EXPECT_EQ(Files(), std::set<std::string>{"BANK1.#3"});
}

// After a bank was opened from another directory, saving writes into that directory.
TEST_F(SaveDialogTest, SavingGoesToThePathOfTheOpenDialog) {
  std::filesystem::create_directory(FileIn("banks"));
  testing::WriteBankFixture(FileIn("banks/FIRE.#12"), testing::FireBank(), testing::FireRow());
  // Escape leaves the file list for the path field, the first Enter confirms the path and the
  // second picks the first file listed. The directory is found although its name on disk is in
  // lower case and the path is kept in capitals.
  platform.press(key::kEscape).type("c:\\banks").press(key::kEnter).press(key::kEnter);
  EXPECT_EQ(Step(RunOpenDialog), Screen::UtilityMenu);
  EXPECT_EQ(Flags().currentPath, "C:\\BANKS\\");
  platform.type("copy").press(key::kEnter);
  EXPECT_EQ(Step(RunSaveDialog), Screen::UtilityMenu);
  EXPECT_EQ(FilesInDirectory(FileIn("banks")), (std::set<std::string>{"COPY.#12", "FIRE.#12"}));
  EXPECT_EQ(ReadBytes(FileIn("banks/COPY.#12")), ReadBytes(FileIn("banks/FIRE.#12")));
  EXPECT_FALSE(std::filesystem::exists(FileIn("COPY.#12")));
}

// A refused save shows the fault, keeps the bank in memory and the old file as it was, and
// leads back to the utility menu. Runs as root cannot make a directory unwritable, so there
// the fault comes from the platform.
TEST_F(SaveDialogTest, ARefusedSaveKeepsTheOldFileAndTheBank) {
  // A case is refused either by a directory without write permission or by a fault number handed
  // to the platform.
  struct Case {
    const char* why;
    bool readOnlyDirectory;
    std::optional<FaultNumber> injected;
  };
  const bool root = geteuid() == 0;
  const Case cases[] = {
      {"disk full", false, 61},
      {"write-protected", !root, root ? std::optional<FaultNumber>(70) : std::nullopt},
  };
  for (const Case& refused : cases) {
    SCOPED_TRACE(refused.why);
    SetUp();
    WriteBytes(FileIn("BANK1.#3"), "old contents");
    // Read and search permission stay, so the old file can still be reached, but no new entry can
    // be created in the directory.
    if (refused.readOnlyDirectory) {
      std::filesystem::permissions(directory.path(), std::filesystem::perms::owner_read |
                                                         std::filesystem::perms::owner_exec);
    }
    // Empty for the write-protected case when not running as root; there the directory's
    // permissions alone must cause the refusal.
    platform.writeFault = refused.injected;
    testing::MakeCurrent(PoliceBank(), PoliceRow());
    // The "x" is the key that the fault box waits for. Without it the step would not get as far as
    // the utility menu.
    platform.type("bank1").press(key::kEnter).type("x");
    EXPECT_EQ(Step(RunSaveDialog), Screen::UtilityMenu);
    ExpectCentredBoxOn(platform.seen.back(),
                       "DISK ERROR:  UN-IDENTIFIED DISK ERROR Press any key..");
    // Write permission is given back because the entries of a directory cannot be removed without
    // it. The checks before this line do not end the test when they fail, so it is still reached.
    std::filesystem::permissions(directory.path(), std::filesystem::perms::owner_all);
    EXPECT_EQ(ReadBytes(FileIn("BANK1.#3")), "old contents");
    EXPECT_EQ(Files(), std::set<std::string>{"BANK1.#3"}) << "no temporary file is left";
    EXPECT_EQ(CurrentBank(), PoliceBank());
    EXPECT_TRUE(CurrentRow() == PoliceRow());
    EXPECT_FALSE(WindowOpen(8));
  }
}

// A "/" makes the part before it a directory; when there is none, that is the fault.
TEST_F(SaveDialogTest, ANameThroughAMissingDirectoryIsAPathNotFound) {
  testing::MakeCurrent(PoliceBank(), PoliceRow());
  // The slash is accepted in the name field, unlike the dot, and splits the name into directory
  // "NO" and file "BANK".
  platform.type("no/bank").press(key::kEnter).type("x");
  EXPECT_EQ(Step(RunSaveDialog), Screen::UtilityMenu);
  ExpectCentredBoxOn(platform.seen.back(), "DISK ERROR:  PATH NOT FOUND Press any key..");
  EXPECT_TRUE(Files().empty());
}

// A name whose last part is empty would write a file with nothing before its extension, which
// no listing shows: it is refused as a name the file system does not take, and nothing is
// written.
TEST_F(SaveDialogTest, ANameEndingInASeparatorIsRefusedAndWritesNothing) {
  // In capitals, because the typed "a/" is looked up as "A/".
  std::filesystem::create_directory(FileIn("A"));
  for (const char* name : {"/", "a/", "a//"}) {
    SCOPED_TRACE(name);
    // Setting up again keeps the files on disk: directory "A", made once before the loop, is still
    // expected in each pass.
    SetUp();
    testing::MakeCurrent(PoliceBank(), PoliceRow());
    platform.type(name).press(key::kEnter).type("x");
    EXPECT_EQ(Step(RunSaveDialog), Screen::UtilityMenu);
    ExpectCentredBoxOn(platform.seen.back(),
                       "DISK ERROR:  UN-IDENTIFIED DISK ERROR Press any key..");
    // The listing includes directories, so "A" alone means that nothing was written beside it; the
    // next check looks inside it.
    EXPECT_EQ(Files(), std::set<std::string>{"A"});
    EXPECT_TRUE(FilesInDirectory(FileIn("A")).empty());
    EXPECT_EQ(CurrentBank(), PoliceBank());
  }
  // A name after the separator still goes into that directory.
  SetUp();
  testing::MakeCurrent(PoliceBank(), PoliceRow());
  platform.type("a/b").press(key::kEnter);
  EXPECT_EQ(Step(RunSaveDialog), Screen::UtilityMenu);
  EXPECT_EQ(FilesInDirectory(FileIn("A")), std::set<std::string>{"B.#3"});
}

}  // namespace
}  // namespace kelvaro

namespace kelvaro {
namespace {

// Whole sessions of the program: a bank typed in, saved, and found again.
class SaveSessionTest : public SaveDialogTest {};

// The bank typed in is still in memory when the file is opened, so comparing the bank alone would
// not prove that the file was read. The listing and the menu on the last screen complete the
// evidence.
TEST_F(SaveSessionTest, ABankTypedInIsSavedListedAndOpenedAgain) {
  TypePoliceBank(platform);
  platform.press(key::kEnter).type("bank1").press(key::kEnter);  // choice 1, the name
  platform.type("7").press(key::kEnter);                         // back to the main menu
  platform.type("2").press(key::kEnter);                         // the open dialog
  platform.press(key::kEnter);                                   // the first file
  RunProgram(platform);
  EXPECT_EQ(Files(), std::set<std::string>{"BANK1.#3"});
  EXPECT_EQ(ReadBytes(FileIn("BANK1.#3")), testing::kPoliceBytes);
  // The list is gone from the screen by the end of the session, so it is looked up among the
  // recorded screens. The result is null when no screen showed the text, hence the ASSERT before
  // it is used.
  const VideoMemory* list = platform.FirstScreenShowing("SELECT THE FILE TO OPEN");
  ASSERT_NE(list, nullptr) << Dump();
  EXPECT_EQ(list->rowText(11).substr(33, 8), "BANK1.#3") << testing::Dump(*list);
  EXPECT_EQ(CurrentBank(), PoliceBank()) << Dump();
  EXPECT_TRUE(CurrentRow() == PoliceRow());
  // Key 7 had left this menu for the main menu, so finding it on the last screen shows that the
  // open went through.
  EXPECT_NE(Dump().find("UTILITY MENU"), std::string::npos) << Dump();
}

// The Enter before the name takes the save choice of the utility menu; Escape then has to discard
// a name that is already typed.
TEST_F(SaveSessionTest, EscapeInTheNameWritesNothingAndShowsTheUtilityMenuAgain) {
  TypePoliceBank(platform);
  platform.press(key::kEnter).type("bank1").press(key::kEscape);
  RunProgram(platform);
  EXPECT_TRUE(Files().empty());
  EXPECT_NE(Dump().find("UTILITY MENU"), std::string::npos) << Dump();
  EXPECT_FALSE(WindowOpen(8));
}

// The bank stays in memory after a refused save and can be saved again at once.
TEST_F(SaveSessionTest, ARefusedSaveReturnsToTheUtilityMenuWithTheBankKept) {
  WriteBytes(FileIn("BANK1.#3"), "old contents");
  // Set once, yet the second save is expected to succeed: the fault applies to the first write and
  // is then used up.
  platform.writeFault = 70;
  TypePoliceBank(platform);
  platform.press(key::kEnter).type("bank1").press(key::kEnter).type("x");
  // The "x" has closed the fault box, so this Enter falls on the utility menu and takes the save
  // choice again, without the bank being typed in a second time.
  platform.press(key::kEnter).type("bank2").press(key::kEnter);
  RunProgram(platform);
  const std::string prompt = "DISK ERROR:  UN-IDENTIFIED DISK ERROR Press any key..";
  // The session goes on after the refusal, so the box is searched for among the recorded screens
  // instead of being taken from the last one.
  const VideoMemory* box = platform.FirstScreenShowing(prompt);
  ASSERT_NE(box, nullptr) << Dump();
  ExpectCentredBoxOn(*box, prompt);
  EXPECT_EQ(ReadBytes(FileIn("BANK1.#3")), "old contents");
  EXPECT_EQ(ReadBytes(FileIn("BANK2.#3")), testing::kPoliceBytes);
  EXPECT_EQ(Files(), (std::set<std::string>{"BANK1.#3", "BANK2.#3"}));
  EXPECT_NE(Dump().find("UTILITY MENU"), std::string::npos) << Dump();
}

// Here the path has to survive the way from the open dialog through the utility menu to the save
// dialog. The extension of the copy, 12, comes from the opened bank and not from the typed name.
TEST_F(SaveSessionTest, ABankOpenedFromATypedPathIsSavedIntoThatPath) {
  std::filesystem::create_directory(FileIn("banks"));
  testing::WriteBankFixture(FileIn("banks/FIRE.#12"), testing::FireBank(), testing::FireRow());
  ToOpenDialog(platform).press(key::kEscape).type("c:\\banks").press(key::kEnter);
  platform.press(key::kEnter);                                  // open FIRE.#12
  platform.press(key::kEnter).type("copy").press(key::kEnter);  // save it as COPY
  RunProgram(platform);
  EXPECT_EQ(FilesInDirectory(FileIn("banks")), (std::set<std::string>{"COPY.#12", "FIRE.#12"}))
      << Dump();
  EXPECT_EQ(ReadBytes(FileIn("banks/COPY.#12")), ReadBytes(FileIn("banks/FIRE.#12")));
}

}  // namespace
}  // namespace kelvaro
