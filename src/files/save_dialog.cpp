/*
 * Draws a small window, takes a name from INPTWIND and writes the current bank under currentPath,
 * that name and an extension derived from the bank number. CurrentBank and Flags supply that
 * shared state. An empty name closes the window again with nothing written.
 */
#include "files/save_dialog.h"

#include <string>

#include "bank/bank.h"
#include "files/bankfile.h"
#include "files/faults.h"
#include "kit/inptwind.h"
#include "kit/state.h"
#include "kit/wind_rez.h"
#include "vocabulary/windows.h"

namespace kelvaro {
namespace {

constexpr int kPromptAttribute = 14;
constexpr int kBarAttribute = 17;
constexpr int kNameAttribute = 31;
constexpr int kTextRow = 2;
constexpr int kPromptColumn = 3;
constexpr int kNameColumn = 39;
// The extension follows the eight name cells, 39 + 8 = 47, which leaves it four of the bar's
// twelve.
constexpr int kExtensionColumn = 47;
constexpr int kBarLength = 12;
constexpr unsigned char kFullBlock = 219;

// The name field lies on the bar, directly in front of the extension.
constexpr int kNameFieldRow = 13;
// INPTWIND gets a screen position while PRINTW counts inside the window. With the window made at
// 11, 17, its row 2 and column 39 become 13 and 56, so these numbers have to move together.
constexpr int kNameFieldColumn = 56;
constexpr int kNameLength = 8;
constexpr const char* kNameCharacters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234567890_-/";

}  // namespace

Screen RunSaveDialog() {
  kit::CLOSWIND(window::kSave, 1);
  kit::CLOSWIND(window::kUtilityMenu, 1);
  kit::MAKEWIND(window::kSave, "", 11, 17, 55, 5, 13, 11);
  const int bankNumber = CurrentBank().bankNumber;
  kit::COLRWIND(kPromptAttribute);
  kit::PRINTW("ENTER FILENAME TO SAVE DATABASE AS:", kTextRow, kPromptColumn);
  kit::COLRWIND(kBarAttribute);
  kit::PRINTW(std::string(kBarLength, static_cast<char>(kFullBlock)), kTextRow, kNameColumn);
  kit::COLRWIND(kNameAttribute);
  // The file name's own form of the number, without the blank of a number text.
  const std::string extension = BankFileName("", "", bankNumber);
  kit::PRINTW(extension, kTextRow, kExtensionColumn);

  std::string name;
  int row = kNameFieldRow;
  int column = kNameFieldColumn;
  int accepted = 0;
  kit::INPTWIND("", "U", row, column, kNameLength, kNameAttribute, kNameCharacters, name, accepted,
                0);
  if (!name.empty()) {
    kit::ACTVWIND(window::kSave);
    kit::COLRWIND(kNameAttribute);
    kit::PRINTW(name, kTextRow, kNameColumn);
    try {
      WriteBankFile(kit::Host(), BankFileName(Flags().currentPath, name, bankNumber));
    } catch (const Fault& fault) {
      throw SaveFault(fault.number);
    }
  }
  kit::CLOSWIND(window::kSave, 1);
  return Screen::UtilityMenu;
}

}  // namespace kelvaro
