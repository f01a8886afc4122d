// Bank files on the real program: saving a bank and opening it again, the save name left with
// Esc, a path that does not exist, a save the file system refuses and a directory without bank
// files.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e/flows_support.h"

namespace kelvaro::e2e::flows {
namespace {

namespace fs = std::filesystem;

constexpr const char* kPathNotFound = "DISK ERROR:  PATH NOT FOUND Press any key..";
constexpr const char* kUnidentified = "DISK ERROR:  UN-IDENTIFIED DISK ERROR Press any key..";
constexpr const char* kNoFiles = "   NO FILES FOUND IN THE SPECIFIED PATH   ";
constexpr int kBlinkingWhiteOnRed = 207;

// The line of the open dialog that shows the current path (window 9, row 14).
constexpr int kPathRow = 21;
constexpr int kPathColumn = 35;

// The view's rows of the two channels CreatePoliceBank types.
const std::string kChannel1Row =
    ViewRow("   1", " 154.135", "FM", "Downtown", "Dispatch", "Channel A");
const std::string kChannel5Row = ViewRow("   5", " 460.500", "NFM", "County", "Fire", "");

// A prompt box GETANS centres on the screen: three rows from row 12, the text at row 13 two
// columns inside the frame. The frame blinks; the text stands still in the same colours.
void ExpectCentredBox(TerminalSession& session, const std::string& text) {
  const int width = static_cast<int>(text.size()) + 4;
  const int left = (80 - width) / 2 + 1;
  EXPECT_TRUE(ShownAt(session, 13, left + 2, text, kBlinkingWhiteOnRed & 127));
  EXPECT_TRUE(ShownAt(session, 13, left, "│", kBlinkingWhiteOnRed));
  EXPECT_TRUE(ShownAt(session, 13, left + width - 1, "│", kBlinkingWhiteOnRed));
  EXPECT_TRUE(ShownAt(session, 12, left, "┌─", kBlinkingWhiteOnRed));
  EXPECT_TRUE(ShownAt(session, 14, left + width - 2, "─┘", kBlinkingWhiteOnRed));
}

bool RangTheBellSince(const TerminalSession& session, std::size_t outputBefore) {
  return session.output().find('\a', outputBefore) != std::string::npos;
}

// From the utility menu: the view's first page, checked for the two channels, and back.
void ExpectPoliceChannelsInTheView(TerminalSession& session) {
  session.sendKeys("6\r");
  ASSERT_TRUE(Shows(session, "Press RETURN to continue."));
  EXPECT_TRUE(TextIsAt(session, 2, 10, "BANK # 3      DESCRIPTION: Police and fire"));
  EXPECT_EQ(session.rowText(6), kChannel1Row);
  for (int row : {7, 8, 9})
    EXPECT_EQ(session.rowText(row), ViewEmptyRow("   " + std::to_string(row - 5)));
  EXPECT_EQ(session.rowText(10), kChannel5Row);
  EXPECT_EQ(session.rowText(15), ViewEmptyRow("  10"));
  session.sendKeys(kEnter);
  ASSERT_TRUE(Shows(session, "UTILITY MENU"));
}

TEST(BankFilesFlow, SavedAsBank1ItIsListedOpenedAndHoldsEveryChannel) {
  TerminalSession session;
  ASSERT_NO_FATAL_FAILURE(ReachMainMenu(session));
  ASSERT_NO_FATAL_FAILURE(CreatePoliceBank(session));

  // The save dialog: the name field on its bar, in front of the extension of bank 3.
  session.sendKeys("1\r");
  ASSERT_TRUE(Shows(session, "ENTER FILENAME TO SAVE DATABASE AS:"));
  EXPECT_TRUE(ShownAt(session, 13, 20, "ENTER FILENAME TO SAVE DATABASE AS:", 14));
  EXPECT_TRUE(ShownAt(session, 13, 56, std::string(8, ' '), 31));
  EXPECT_TRUE(ShownAt(session, 13, 64, ".#3", 31));
  EXPECT_TRUE(ShownAt(session, 13, 67, "█", 17));
  EXPECT_TRUE(CursorAt(session, 13, 56));
  EXPECT_FALSE(session.find("UTILITY MENU")) << "the save dialog replaces the utility menu";

  // Typed in lower case, the name is taken in capitals.
  session.sendKeys("bank1");
  ASSERT_TRUE(Shows(session, "AS: BANK1"));
  EXPECT_TRUE(ShownAt(session, 13, 56, "BANK1   ", 31));
  session.sendKeys(kEnter);
  ASSERT_TRUE(Shows(session, "UTILITY MENU"));

  const fs::path directory = session.workingDirectory();
  EXPECT_EQ(DirectoryNames(directory), std::vector<std::string>{"BANK1.#3"});
  EXPECT_EQ(ReadBytes(directory / "BANK1.#3"), PoliceBankFile());

  // Back to the main menu (the bank leaves memory), then the open dialog lists the file.
  session.sendKeys("7\r");
  ASSERT_TRUE(Shows(session, "(5) - EXIT"));
  session.sendKeys("2\r");
  ASSERT_TRUE(Shows(session, "SELECT THE FILE TO OPEN"));
  ASSERT_TRUE(Shows(session, "BANK1.#3"));
  EXPECT_TRUE(TextIsAt(session, 11, 33, Padded(" BANK1.#3", 18)));
  EXPECT_TRUE(AttributeIsAt(session, 11, 33, 18, 113)) << "the bar is on the only file";
  EXPECT_TRUE(ShownAt(session, kPathRow, 20, "Current Path: ", 14));
  EXPECT_TRUE(ShownAt(session, kPathRow, kPathColumn, "C:\\SCANNER\\", 15));
  session.sendKeys(kEnter);
  ASSERT_TRUE(Shows(session, "UTILITY MENU"));
  ASSERT_NO_FATAL_FAILURE(ExpectPoliceChannelsInTheView(session));

  // Opening changed nothing on disk.
  EXPECT_EQ(ReadBytes(directory / "BANK1.#3"), PoliceBankFile());
}

TEST(BankFilesFlow, EscInTheSaveNameWritesNothing) {
  TerminalSession session;
  ASSERT_NO_FATAL_FAILURE(ReachMainMenu(session));
  ASSERT_NO_FATAL_FAILURE(CreatePoliceBank(session));
  session.sendKeys("1\r");
  ASSERT_TRUE(Shows(session, "ENTER FILENAME TO SAVE DATABASE AS:"));
  session.sendKeys("bank1");
  ASSERT_TRUE(Shows(session, "AS: BANK1"));
  SendEsc(session);
  ASSERT_TRUE(Shows(session, "UTILITY MENU"));
  EXPECT_FALSE(session.find("ENTER FILENAME")) << session.screenDump();
  EXPECT_TRUE(DirectoryNames(session.workingDirectory()).empty());
  // The bank is still there and the menu still works.
  ASSERT_NO_FATAL_FAILURE(ExpectPoliceChannelsInTheView(session));
  EXPECT_TRUE(DirectoryNames(session.workingDirectory()).empty());
}

TEST(BankFilesFlow, PathThatDoesNotExistRestartsTheDialogOnTheCurrentDirectory) {
  TerminalSession session;
  WriteBytes(fs::path(session.workingDirectory()) / "BANK1.#3", PoliceBankFile());
  ASSERT_NO_FATAL_FAILURE(ReachMainMenu(session));
  session.sendKeys("2\r");
  ASSERT_TRUE(Shows(session, "BANK1.#3"));

  // Esc in the list: the path field, on the path line, offering the current path.
  SendEsc(session);
  EXPECT_TRUE(CursorAt(session, kPathRow, kPathColumn));
  EXPECT_TRUE(ShownAt(session, kPathRow, kPathColumn, Padded("C:\\SCANNER\\", 20), 15));

  // The first key typed replaces the offered path.
  const std::size_t before = session.output().size();
  session.sendKeys("c:\\nosuch\r");
  ASSERT_TRUE(Shows(session, kPathNotFound));
  ExpectCentredBox(session, kPathNotFound);
  EXPECT_TRUE(RangTheBellSince(session, before));

  // Any key: the dialog again, on the current directory, with its file.
  session.sendKeys("x");
  ASSERT_TRUE(session.waitForTextGone(kPathNotFound)) << session.screenDump();
  ASSERT_TRUE(Shows(session, "BANK1.#3"));
  EXPECT_TRUE(session.find("SELECT THE FILE TO OPEN"));
  EXPECT_TRUE(ShownAt(session, kPathRow, kPathColumn, "C:\\SCANNER\\", 15));
  EXPECT_FALSE(session.find("NOSUCH"));
  session.sendKeys(kEnter);
  ASSERT_TRUE(Shows(session, "UTILITY MENU"));
  ASSERT_NO_FATAL_FAILURE(ExpectPoliceChannelsInTheView(session));
}

TEST(BankFilesFlow, DirectoryWithoutBankFilesShowsTheMessageThenThePathField) {
  TerminalSession session;
  // Files that are no bank files are not listed.
  WriteBytes(fs::path(session.workingDirectory()) / "NOTES.TXT", "not a bank\r\n");
  ASSERT_NO_FATAL_FAILURE(ReachMainMenu(session));
  const std::size_t before = session.output().size();
  session.sendKeys("2\r");
  ASSERT_TRUE(Shows(session, kNoFiles));
  ExpectCentredBox(session, kNoFiles);
  EXPECT_TRUE(RangTheBellSince(session, before));
  EXPECT_TRUE(session.find("SELECT THE FILE TO OPEN")) << "the dialog stands behind the box";

  session.sendKeys(" ");
  ASSERT_TRUE(session.waitForTextGone("NO FILES FOUND")) << session.screenDump();
  EXPECT_TRUE(CursorAt(session, kPathRow, kPathColumn));
  EXPECT_TRUE(ShownAt(session, kPathRow, kPathColumn, Padded("C:\\SCANNER\\", 20), 15));

  // Enter keeps the path: the same directory is searched again and still holds no bank file.
  session.sendKeys(kEnter);
  ASSERT_TRUE(Shows(session, kNoFiles));
  EXPECT_TRUE(session.running());
}

TEST(BankFilesFlow, BankOpenedFromATypedPathIsSavedIntoThatPath) {
  TerminalSession session;
  const fs::path banks = fs::path(session.workingDirectory()) / "banks";
  fs::create_directories(banks);
  const std::string file = HeaderLines(4, "Lake", 2, "1") +
                           ChannelRecordLines(1, "462.55", "FM", "Jetty", "Rangers", "") +
                           EmptyRecord("2") + kEndOfFile;
  WriteBytes(banks / "LAKE.#4", file);
  ASSERT_NO_FATAL_FAILURE(ReachMainMenu(session));
  session.sendKeys("2\r");
  ASSERT_TRUE(Shows(session, kNoFiles)) << "a directory is no bank file";
  session.sendKeys(" ");
  ASSERT_TRUE(session.waitForTextGone("NO FILES FOUND")) << session.screenDump();
  session.settle();

  // Without the closing backslash; the dialog adds it.
  session.sendKeys("c:\\scanner\\banks\r");
  ASSERT_TRUE(Shows(session, "LAKE.#4"));
  EXPECT_TRUE(ShownAt(session, kPathRow, kPathColumn, "C:\\SCANNER\\BANKS\\ ", 15));
  session.sendKeys(kEnter);
  ASSERT_TRUE(Shows(session, "UTILITY MENU"));
  session.sendKeys("1\r");
  ASSERT_TRUE(Shows(session, "ENTER FILENAME TO SAVE DATABASE AS:"));
  EXPECT_TRUE(TextIsAt(session, 13, 64, ".#4"));
  session.sendKeys("copy\r");
  ASSERT_TRUE(Shows(session, "UTILITY MENU"));

  EXPECT_EQ(DirectoryNames(session.workingDirectory()), std::vector<std::string>{"banks"});
  EXPECT_EQ(DirectoryNames(banks), (std::vector<std::string>{"COPY.#4", "LAKE.#4"}));
  EXPECT_EQ(ReadBytes(banks / "COPY.#4"), file);
}

// A directory under HOME on a file system of its own that turns read-only once the test has
// put its files there. Mounting needs privileges (CI runs as root); without them the test is
// skipped.
class ReadOnlyScannerDirectory {
 public:
  ReadOnlyScannerDirectory() {
    char pattern[] = "/tmp/kelvaro-flows-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) {
      reason_ = "no temporary directory";
      return;
    }
    root_ = pattern;
    home_ = root_ + "/home";
    directory_ = home_ + "/scanner";
    fs::create_directories(directory_);
    if (::mount("tmpfs", directory_.c_str(), "tmpfs", 0, "size=1m") != 0) {
      reason_ = std::string("cannot mount a file system here: ") + std::strerror(errno);
      return;
    }
    mounted_ = true;
  }
  ~ReadOnlyScannerDirectory() {
    if (mounted_) ::umount2(directory_.c_str(), MNT_DETACH);
    std::error_code ignored;
    if (!root_.empty()) fs::remove_all(root_, ignored);
  }
  ReadOnlyScannerDirectory(const ReadOnlyScannerDirectory&) = delete;
  ReadOnlyScannerDirectory& operator=(const ReadOnlyScannerDirectory&) = delete;

  bool mounted() const { return mounted_; }
  const std::string& reason() const { return reason_; }
  const std::string& home() const { return home_; }
  const std::string& directory() const { return directory_; }

  bool makeReadOnly() {
    if (::mount("tmpfs", directory_.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, "size=1m") == 0) {
      return true;
    }
    reason_ = std::string("cannot make the file system read-only: ") + std::strerror(errno);
    return false;
  }

 private:
  std::string root_;
  std::string home_;
  std::string directory_;
  std::string reason_;
  bool mounted_ = false;
};

TEST(BankFilesFlow, SaveTheFileSystemRefusesKeepsTheBankAndTheOldFile) {
  ReadOnlyScannerDirectory readOnly;
  if (!readOnly.mounted()) GTEST_SKIP() << readOnly.reason();
  const std::string oldFile = HeaderLines(3, "Old bank", 1, "1") + EmptyRecord("1") + kEndOfFile;
  WriteBytes(fs::path(readOnly.directory()) / "BANK1.#3", oldFile);
  ASSERT_TRUE(readOnly.makeReadOnly()) << readOnly.reason();

  SessionOptions options;
  options.home = readOnly.home();
  options.workingDirectory = readOnly.directory();
  TerminalSession session(options);
  ASSERT_NO_FATAL_FAILURE(ReachMainMenu(session));
  ASSERT_NO_FATAL_FAILURE(CreatePoliceBank(session));
  session.sendKeys("1\r");
  ASSERT_TRUE(Shows(session, "ENTER FILENAME TO SAVE DATABASE AS:"));
  session.sendKeys("bank1\r");
  ASSERT_TRUE(Shows(session, kUnidentified));
  ExpectCentredBox(session, kUnidentified);

  // Any key: back in the utility menu with the bank still in memory.
  session.sendKeys(" ");
  ASSERT_TRUE(session.waitForTextGone(kUnidentified)) << session.screenDump();
  ASSERT_TRUE(Shows(session, "UTILITY MENU"));
  EXPECT_FALSE(session.find("SELECT THE FILE TO OPEN"));
  ASSERT_NO_FATAL_FAILURE(ExpectPoliceChannelsInTheView(session));

  EXPECT_EQ(DirectoryNames(readOnly.directory()), std::vector<std::string>{"BANK1.#3"});
  EXPECT_EQ(ReadBytes(fs::path(readOnly.directory()) / "BANK1.#3"), oldFile);
  session.sendKeys("7\r");
  ASSERT_TRUE(Shows(session, "(5) - EXIT"));
  session.sendKeys("5\r");
  EXPECT_EQ(session.waitExit(), 0);
}

}  // namespace
}  // namespace kelvaro::e2e::flows
