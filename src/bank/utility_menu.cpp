/*
 * Shows the menu of operations on the bank in memory and turns the choice into the next Screen,
 * which the caller runs; no operation is carried out here. Choices 1 to 6 only return their
 * screen, while leaving for the main menu also closes the windows of this part of the program.
 */
#include "bank/utility_menu.h"

#include <array>

#include "bank/bank.h"
#include "kit/wind_rez.h"
#include "vocabulary/background.h"
#include "vocabulary/menu.h"
#include "vocabulary/windows.h"

namespace kelvaro {
namespace {

// The position of a text, counted from 1, is the number that the switch in RunUtilityMenu tests,
// so moving a text means moving its case as well.
constexpr std::array<const char*, 7> kMenuItems = {
    "    (1@) - SAVE THE CURRENT BANK",
    "    (2@) - MODIFY AN EXISTING CHANNEL IN CURRENT BANK",
    "    (3@) - INSERT A CHANNEL INTO THE CURRENT BANK",
    "    (4@) - DELETE A CHANNEL FROM THE CURRENT BANK",
    "    (5@) - PRINT THE CURRENT BANK TO THE PRINTER",
    "    (6@) - VIEW THE CURRENT BANK ON THE SCREEN",
    "    (7@) - RETURN TO THE MAIN MENU",
};

Screen LeaveToMainMenu() {
  for (int window : {window::kFileListFrame, window::kFileList, window::kUtilityMenu}) {
    kit::CLOSWIND(window, 1);
  }
  // The background goes after the file list and the menu, and with 0 as the second argument where
  // those take 1.
  for (int window :
       {window::kBackgroundBottom, window::kBackgroundMiddle, window::kBackgroundTop}) {
    kit::CLOSWIND(window, 0);
  }
  return Screen::ReturnToMainMenu;
}

}  // namespace

Screen RunUtilityMenu() {
  // Every way here closes the menu first; a window left open would refuse to open again.
  kit::CLOSWIND(window::kUtilityMenu, 1);
  DrawBackground();
  switch (RunMenu(window::kUtilityMenu, "@UTILITY MENU", 9, 11, 60, 11, kMenuItems)) {
    case 1:
      return Screen::SaveDialog;
    case 2:
      return Screen::ModifyChannel;
    case 3:
      return Screen::InsertChannel;
    case 4:
      return Screen::DeleteChannel;
    case 5:
      return Screen::PrintBank;
    case 6:
      return Screen::ViewBank;
    default:  // 7, or Esc
      return LeaveToMainMenu();
  }
}

}  // namespace kelvaro
