#include "files/open_dialog.h"

#include <array>
#include <cstddef>
#include <string>

#include "bank/bank.h"
#include "files/bankfile.h"
#include "files/faults.h"
#include "kit/dirwind.h"
#include "kit/inptwind.h"
#include "kit/scroll.h"
#include "kit/state.h"
#include "kit/wind_rez.h"
#include "vocabulary/background.h"
#include "vocabulary/window_text.h"
#include "vocabulary/windows.h"

namespace kelvaro {
namespace {

struct WindowPlace {
  int window, row, column, width, rows, attribute, borderCode;
};
constexpr WindowPlace kDialogPlace{window::kOpenDialog, 7, 10, 62, 16, 5, 1};
constexpr WindowPlace kListFramePlace{window::kFileListFrame, 10, 32, 20, 10, 31, 1};
constexpr WindowPlace kListPlace{window::kFileList, 10, 32, 20, 10, 31, 1};
constexpr WindowPlace kBackgroundPlace{window::kBackgroundMiddle, 7, 1, 80, 16, 30, 1};

void Open(const WindowPlace& place) {
  kit::MAKEWIND(place.window, "", place.row, place.column, place.width, place.rows, place.attribute,
                place.borderCode);
}

constexpr std::array<WindowText, 8> kDialogTexts = {{
    {1, 15, 2, " ---- SELECT THE FILE TO OPEN ----"},
    {6, 9, 3, "Press"},
    {7, 9, 4, "ENTER"},
    {8, 6, 3, "to continue"},
    {6, 48, 3, "Press"},
    {7, 48, 4, "ESCAPE"},
    {8, 45, 3, "to edit path"},
    {14, 10, 14, "Current Path: "},
}};

constexpr int kPathRow = 14;
constexpr int kPathColumn = 25;
constexpr int kPathAttribute = 15;

constexpr const char* kNoFilesPrompt = "   NO FILES FOUND IN THE SPECIFIED PATH   ";
constexpr int kCentred = 100;
constexpr int kBlinkingWhiteOnRed = 207;
// The list's interior less the mark column and one blank.
constexpr std::size_t kListItemWidth = static_cast<std::size_t>(kListPlace.width) - 4;

constexpr int kPathFieldRow = 21;
constexpr int kPathFieldColumn = 35;
constexpr int kPathFieldWidth = 20;
constexpr const char* kPathCharacters = "1234567890QWERTYUIOPLKJHGFDSAZXCVBNM\\:?*_.-";

constexpr unsigned char kShade = 176;
constexpr int kBackgroundShadeRows = 14;
constexpr int kBackgroundShadeWidth = 78;

std::string& CurrentPath() {
  return Flags().currentPath;
}

void ShowPath() {
  kit::ACTVWIND(window::kOpenDialog);
  kit::COLRWIND(kPathAttribute);
  // The whole line is blanked, so nothing of a longer path shown before is left over.
  kit::PRINTW(std::string(kPathLineWidth, ' '), kPathRow, kPathColumn);
  kit::PRINTW(PathForDisplay(CurrentPath()), kPathRow, kPathColumn);
}

void DrawDialog() {
  Open(kDialogPlace);
  for (const WindowText& text : kDialogTexts) PrintText(text);
  kit::GETPATH(CurrentPath());
  ShowPath();
}

// The bank files of the current path; 0 when there are none.
int ListBankFiles(kit::NameTable& names) {
  std::string kinds = kBankFileKinds;
  kit::DetailTable details;
  int count = 0;
  kit::DIRLIST(CurrentPath() + kBankFileMask, kinds, count, names, details);
  return count;
}

// The user's pick from the list, 0 after Esc.
int PickFile(const kit::NameTable& names, int count) {
  kit::CLOSWIND(window::kFileList, 1);
  Open(kListPlace);
  std::string type = "A";
  int choice = 1;
  // The platform lists only 8.3 names; anything longer is cut for the list, never the file.
  // The names are read from the table as they are drawn: a large directory's names are many.
  const kit::ScrollItems items{names.size(), [&names](std::size_t index) {
                                 std::string name = names[index];
                                 if (name.size() > kListItemWidth) name.resize(kListItemWidth);
                                 return name;
                               }};
  kit::SCRLWIND(items, count, type, choice, 0);
  return choice;
}

void EditPath() {
  const std::string shown = CurrentPath().substr(0, kPathFieldWidth);
  std::string typed = shown;
  int row = kPathFieldRow;
  int column = kPathFieldColumn;
  int accepted = 0;
  kit::INPTWIND("", "U", row, column, kPathFieldWidth, kPathAttribute, kPathCharacters, typed,
                accepted, 0);
  // A path too long for the field is shown cut; left as it was, it stays the whole path.
  if (typed != shown) {
    if (typed.empty() || typed.back() != '\\') typed += '\\';
    CurrentPath() = typed;
  }
  ShowPath();
  kit::CLOSWIND(window::kFileListFrame, 1);
}

Screen OpenPickedFile(const std::string& name) {
  ReadBankFile(kit::Host(), CurrentPath() + name);
  for (int window : {window::kOpenDialog, window::kSave, window::kUtilityMenu, window::kChannel,
                     window::kDescription, window::kMainMenu}) {
    kit::CLOSWIND(window, 1);
  }
  Open(kBackgroundPlace);
  kit::COLRWIND(kBackgroundPlace.attribute);
  const std::string shade(kBackgroundShadeWidth, static_cast<char>(kShade));
  for (int row = 1; row <= kBackgroundShadeRows; ++row) kit::PRINTW(shade, row, 1);
  // The list windows stay open; the utility menu removes them when it ends.
  return Flags().printOnly == "YES" ? Screen::PrintBank : Screen::UtilityMenu;
}

}  // namespace

std::string PathForDisplay(const std::string& path, std::size_t width) {
  if (path.size() <= width) return path;
  const bool hasDrive = path.size() >= 3 && path[1] == ':' && path[2] == '\\';
  const std::string head = hasDrive ? path.substr(0, 3) + "..." : "...";
  if (width <= head.size()) return path.substr(path.size() - width);
  std::string tail = path.substr(path.size() - (width - head.size()));
  // Whole directories where they fit: the tail starts at a backslash that has a name after it.
  const std::size_t boundary = tail.find('\\');
  if (boundary != std::string::npos && boundary + 1 < tail.size()) tail.erase(0, boundary);
  return head + tail;
}

Screen RunOpenBankFile(const std::string& dosPath) {
  DrawBackground();
  try {
    ReadBankFile(kit::Host(), dosPath);
  } catch (const Fault& fault) {
    throw StartFileFault(fault.number);
  }
  CurrentPath() = dosPath.substr(0, dosPath.find_last_of('\\') + 1);
  return Screen::UtilityMenu;
}

Screen RunOpenDialog() {
  kit::CLOSWIND(window::kBackgroundMiddle, 1);
  DrawDialog();
  const std::string startPath = CurrentPath();
  for (;;) {
    Open(kListFramePlace);
    kit::ACTVWIND(window::kOpenDialog);
    kit::NameTable names;
    int count = 0;
    try {
      count = ListBankFiles(names);
    } catch (const Fault& fault) {
      // Starting again would list the same directory and fail the same way, with no way
      // out; after the message the user can type another path instead.
      if (CurrentPath() != startPath) throw;
      ShowFaultMessage(fault.number);
      EditPath();
      continue;
    }
    if (count == 0) {
      kit::Host().beep();
      kit::GETANS(kNoFilesPrompt, "", kCentred, kCentred, kBlinkingWhiteOnRed, 1);
    } else if (const int choice = PickFile(names, count); choice > 0) {
      return OpenPickedFile(names[static_cast<std::size_t>(choice)]);
    }
    EditPath();
  }
}

}  // namespace kelvaro
