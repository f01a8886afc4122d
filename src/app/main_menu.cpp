// The main menu and the way back to it.
#include "app/main_menu.h"

#include <array>

#include "bank/bank.h"
#include "kit/wind_rez.h"
#include "vocabulary/background.h"
#include "vocabulary/menu.h"
#include "vocabulary/windows.h"

namespace kelvaro {
namespace {

// The position in this list is the choice number that RunMainMenu switches on, so a new or moved
// item needs its case changed too.
constexpr std::array<const char*, 5> kMainMenuItems = {
    "(1@) - CREATE A NEW BANK LISTING",
    "(2@) - MODIFY AN EXISTING BANK LISTING",
    "(3@) - PRINT A BANK LISTING",
    "(4@) - INTRODUCTION",
    "(5@) - EXIT",
};

}  // namespace

Screen RunReturnToMainMenu() {
  kit::Video().clear(1);
  for (int window = window::kBackgroundTop; window <= window::kFileList; ++window) {
    kit::CLOSWIND(window, 1);
  }
  // Only the row is emptied. The header keeps its bank number, channel count and first channel
  // until a later screen replaces them.
  ClearBankRow(CurrentBank().bankNumber);
  DrawBackground();
  return Screen::MainMenu;
}

Screen RunMainMenu() {
  switch (RunMenu(window::kMainMenu, "@MAIN MENU", 10, 21, 41, 9, kMainMenuItems)) {
    case 1:
      return Screen::BankDescription;
    case 2:
      return Screen::OpenDialog;
    case 3:
      // Choices 2 and 3 both lead to the open dialog, and this flag is what tells them apart.
      Flags().printOnly = true;
      return Screen::OpenDialog;
    case 4:
      return Screen::Introduction;
    case 5:
      return Screen::Exit;
    default:
      // Esc never leaves the program: the menu is drawn again.
      kit::CLOSWIND(window::kMainMenu, 1);
      return Screen::MainMenu;
  }
}

}  // namespace kelvaro
