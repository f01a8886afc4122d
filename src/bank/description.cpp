// The bank description screen: the four header values of a new bank, checked, made the
// current bank and handed on to the channel entry.
#include "bank/description.h"

#include <array>
#include <string>

#include "bank/bank.h"
#include "kit/inptwind.h"
#include "kit/numbers.h"
#include "kit/state.h"
#include "kit/wind_rez.h"
#include "vocabulary/messages.h"
#include "vocabulary/window_text.h"
#include "vocabulary/windows.h"

namespace kelvaro {
namespace {

constexpr int kInputScreen = 1;

// Code, row, column, width, attribute, check value per field; 9999 ends the table.
// clang-format off
constexpr std::array<int, 4 * kit::kDefinitionSize + 1> kFields = {
    7, 11, 42, 27, 31, 99,  // bank description
    0, 13, 37, 2,  31, 99,  // bank number
    0, 15, 57, 3,  31, 99,  // number of channels
    0, 17, 66, 3,  31, 99,  // number of the first channel
    kit::kEndOfFields,
};
// clang-format on

// The fields' values, in the order of the table.
enum Field : std::size_t {
  kDescriptionField,
  kBankNumberField,
  kChannelCountField,
  kFirstChannelField,
  kFieldCount
};
using EntryTexts = std::array<std::string, kFieldCount>;

constexpr std::array<WindowText, 8> kLabels = {{
    {1, 15, 12, "< BANK DESCRIPTION INFORMATION >"},
    {2, 3, 2, "ENTER THE BANK DESCRIPTION:"},
    {4, 3, 2, "ENTER THE BANK NUMBER:"},
    {6, 3, 2, "ENTER THE NUMBER OF CHANNELS IN THIS BANK:"},
    {8, 3, 2, "ENTER THE NUMBER OF THE FIRST CHANNEL IN THIS BANK:"},
    {10, 18, 14, "Press"},
    {10, 24, 4, "PAGE DOWN"},
    {10, 34, 14, "to continue"},
}};

constexpr int kLowestChannelCount = 1;

void DrawDescriptionScreen() {
  kit::MAKEWIND(window::kDescription, "", 9, 12, 60, 12, 14, 1);
  for (const WindowText& label : kLabels) PrintText(label);
}

void FlashIncompleteMessage() {
  FlashMessage("YOU MUST ENTER ALL DATA REQUESTED", 9, 15, 33);
}

// A bank number outside the table's rows or a channel count that leaves no channel to list
// is refused like one above the limits, so no typed value reaches a row that does not exist.
bool WithinLimits(const EntryTexts& entryTexts) {
  const double bankNumber = NumericValue(entryTexts[kBankNumberField]);
  const double channelCount = NumericValue(entryTexts[kChannelCountField]);
  return bankNumber >= 0 && bankNumber <= kHighestBankNumber &&
         channelCount >= kLowestChannelCount && channelCount <= kHighestChannelCount;
}

void ShowLimitBox() {
  kit::Host().beep();
  // The printing notice uses window 16 too, and a report printed from the main menu leaves it
  // registered. It is not on the screen here, so it is forgotten without its old picture.
  kit::FREEWIND(window::kLimitBox);
  kit::MAKEWIND(window::kLimitBox, "", 12, 15, 54, 6, 79, 1);
  kit::COLRWIND(79);
  kit::PRINTW("BANK NUMBER CANNOT EXCEED ", 1, 14);
  kit::COLRWIND(78);
  kit::PRINTW("15", 1, 40);
  kit::COLRWIND(79);
  kit::PRINTW("NUMBER OF CHANNELS CANNOT EXCEED ", 2, 11);
  kit::COLRWIND(78);
  kit::PRINTW("105", 2, 44);
  kit::GETANS("Press RETURN to continue.", "", 16, 31, 71, 0);
  kit::CLOSWIND(window::kLimitBox, 1);
  // Later messages are written into the description window again.
  kit::ACTVWIND(window::kDescription);
}

}  // namespace

Screen RunBankDescription() {
  static const std::array<std::string, kFieldCount> kRestricts{};
  EntryTexts entryTexts{};
  kit::SETINPT(kInputScreen, kScreenColumns, "ED", kFields, kRestricts, 31);
  int field = 1;
  DrawDescriptionScreen();

  for (;;) {
    std::string exitText;
    int only = 0;
    int leavingKey = 0;
    kit::MULTINPT(kInputScreen, field, exitText, only, leavingKey, entryTexts);
    if (exitText == "ESC") {
      kit::CLOSWIND(window::kDescription, 1);
      kit::CLOSWIND(window::kMainMenu, 1);
      return Screen::MainMenu;
    }
    bool complete = true;
    for (const std::string& text : entryTexts) {
      // The input screen trims the texts, so a value of blanks alone arrives empty.
      if (text.find_first_not_of(' ') == std::string::npos) complete = false;
    }
    if (!complete) {
      FlashIncompleteMessage();
      continue;
    }
    if (!WithinLimits(entryTexts)) {
      ShowLimitBox();
      continue;
    }
    break;
  }

  AcceptBankHeader({entryTexts[kDescriptionField], entryTexts[kBankNumberField],
                    entryTexts[kChannelCountField], entryTexts[kFirstChannelField]});
  kit::MAKEWIND(window::kChannel, "", 8, 2, 78, 14, 14, 0);
  return Screen::ChannelEntry;
}

}  // namespace kelvaro
