// The channel entry screen: a new bank's channels typed one per pass, with a pick list of the
// bank's channel numbers on F10, and the channel screen layout the editing screens share.
#include "bank/channel_entry.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "bank/bank.h"
#include "kit/inptwind.h"
#include "kit/numbers.h"
#include "kit/scroll.h"
#include "kit/state.h"
#include "kit/wind_rez.h"
#include "vocabulary/messages.h"
#include "vocabulary/window_text.h"
#include "vocabulary/windows.h"

namespace kelvaro {
namespace {

constexpr int kInputScreen = 2;
constexpr int kChoicesAttribute = 113;

// Every field is a trigger field, so each move between fields comes back here and the hint
// line can follow the cursor.
// clang-format off
constexpr std::array<int, 6 * kit::kDefinitionSize + 1> kFields = {
    10000, 12, 20, 4,  31, 99,  // channel number
    10004, 12, 53, 9,  31, 99,  // frequency in MHz
    10007, 12, 73, 3,  31, 99,  // mode
    10007, 14, 43, 20, 31, 99,  // location or coverage area
    10007, 16, 34, 20, 31, 99,  // description
    10007, 18, 28, 20, 31, 99,  // additional information
    kit::kEndOfFields,
};
// clang-format on

// The fields' values, in the order of the table.
enum Field : std::size_t {
  kChannelNumberField,
  kFrequencyField,
  kModeField,
  kLocationField,
  kDescriptionField,
  kOtherField,
  kFieldCount
};
using EntryTexts = std::array<std::string, kFieldCount>;

// The pick-list entry of a channel that already holds data.
constexpr const char* kTakenChoice = " --";
constexpr std::size_t kHintWidth = 45;

constexpr std::array<WindowText, 8> kFieldLabels = {{
    {1, 22, 14, "BANK"},
    {1, 32, 14, ":"},
    {2, 12, 14, "MAXIMUM NUMBER OF CHANNELS AVAILABLE IN THIS BANK:  "},
    {4, 3, 2, "CHANNEL NUMBER:"},
    {4, 25, 2, "FREQUENCY OF THIS CHANNEL:"},
    {4, 60, 31, "MHz"},
    {4, 66, 2, "MODE:"},
    {6, 3, 2, "FREQUENCIES LOCATION OR COVERAGE AREA:"},
}};

constexpr std::array<WindowText, 2> kLowerLabels = {{
    {8, 3, 2, "DESCRIPTION FOR THIS CHANNEL:"},
    {10, 3, 2, "ADDITIONAL INFORMATION:"},
}};

// The window's interior is 76 columns wide; a description read from a file may be longer
// than the 27 characters the description screen lets through.
constexpr std::size_t kDescriptionRoom = 76 - 34 + 1;

void PrintHint(int field) {
  std::string hint = field == 1 ? "Press F10 for available channel choices." : "";
  hint.resize(kHintWidth, ' ');
  kit::COLRWIND(5);
  kit::PRINTW(hint, 5, 3);
}

void ShowRangeError() {
  kit::COLRWIND(140);
  kit::PRINTW(std::string(43, ' '), 12, 25);
  kit::Host().beep();
  kit::PRINTW("--- ERROR ---", 12, 32);
  kit::COLRWIND(14);
  kit::PRINTW("You have entered data for a channel # that is not in this bank.", 13, 8);
  kit::Host().pause(kMessagePause);
  kit::COLRWIND(12);
  kit::PRINTW(std::string(74, ' '), 12, 2);
  kit::PRINTW(std::string(74, ' '), 13, 2);
  kit::COLRWIND(14);
  kit::PRINTW("Press F1 or PAGE DOWN to continue", 12, 25);
}

// The pick list over the channel-number field. A pick of a channel that holds data keeps the
// list open on that entry; Esc leaves the channel number empty.
void RunChannelChoices(EntryTexts& entryTexts, int& field) {
  const BankRecord& bank = CurrentBank();
  const int count = std::min<int>(bank.channelCount, kHighestChannelCount);
  if (count < 1) return;  // the scroll menu needs at least one entry
  kit::MAKEWIND(window::kChannelChoices, "", 12, 20, 9, 8, kChoicesAttribute, 1);
  auto& choices = ChannelChoices();
  for (int entry = 1; entry <= count; ++entry) {
    choices[entry] = RealText(ToSingle(static_cast<double>(bank.firstChannel) + entry - 1));
    if (!SlotIsEmpty(bank.slotBase + entry - 1)) choices[entry] = kTakenChoice;
  }
  const std::vector<std::string> items(choices.begin(), choices.begin() + count + 1);
  int choice = 0;
  for (;;) {
    std::string type;
    kit::SCRLWIND(kit::TextItems(items), count, type, choice, kChoicesAttribute);
    entryTexts[kChannelNumberField] = choice >= 1 ? items[choice] : std::string();
    if (entryTexts[kChannelNumberField] != kTakenChoice) break;
    field = 1;
  }
  field = 2;
  kit::CLOSWIND(window::kChannelChoices, 1);
  kit::ACTVWIND(window::kChannel);
}

}  // namespace

void DrawChannelScreenLabels() {
  const BankRecord& bank = CurrentBank();
  for (const WindowText& label : kFieldLabels) PrintText(label);
  for (const WindowText& label : kLowerLabels) PrintText(label);
  kit::COLRWIND(12);
  kit::PRINTW(IntegerText(bank.bankNumber), 1, 26);
  kit::PRINTW(bank.description.substr(0, std::min(kDescriptionRoom, bank.description.size())), 1,
              34);
  kit::PRINTW(IntegerText(bank.channelCount), 2, 62);
  ShowContinuePrompt();
}

void ShowContinuePrompt() {
  kit::COLRWIND(14);
  kit::PRINTW("Press", 12, 28);
  kit::COLRWIND(4);
  kit::PRINTW("PAGE DOWN", 12, 34);
  kit::COLRWIND(14);
  kit::PRINTW("to continue", 12, 44);
}

void FlashMissingDataMessage() {
  FlashMessage("YOU MUST ENTER ALL DATA REQUSTED       ", 12, 25, 43);
  ShowContinuePrompt();
}

void BlackOutPromptLine() {
  kit::COLRWIND(0);
  kit::PRINTW(std::string(50, static_cast<char>(219)), 12, 8);
  kit::COLRWIND(12);
}

Screen RunChannelEntry() {
  static const std::array<std::string, kFieldCount> kRestricts{};
  RecomputeSlotBase();
  EntryTexts entryTexts{};
  kit::SETINPT(kInputScreen, kScreenColumns, "1D0", kFields, kRestricts, 31);
  int field = 1;
  int triggerField = 0;
  int leavingKey = 0;
  std::string exitText = "0";

  kit::ACTVWIND(window::kChannel);
  DrawChannelScreenLabels();
  bool refreshHint = true;
  for (;;) {
    if (refreshHint) PrintHint(field);
    refreshHint = true;
    kit::MULTINPT(kInputScreen, field, exitText, triggerField, leavingKey, entryTexts);
    if (exitText == "AUTO") continue;
    if (exitText != "PGDN" && field == 1 && leavingKey == 0) {
      RunChannelChoices(entryTexts, field);
      continue;
    }
    // F1 and F10 outside the channel number take the answers like PgDn.
    refreshHint = false;
    if (entryTexts[kChannelNumberField].empty() || entryTexts[kFrequencyField].empty()) {
      FlashMissingDataMessage();
      continue;
    }
    if (!ChannelInBank(NumericValue(entryTexts[kChannelNumberField]))) {
      ShowRangeError();
      field = 1;
      continue;
    }
    break;
  }

  StoreChannel(entryTexts[kChannelNumberField],
               {entryTexts[kFrequencyField], entryTexts[kModeField], entryTexts[kLocationField],
                entryTexts[kDescriptionField], entryTexts[kOtherField]});
  BlackOutPromptLine();
  const std::string answer =
      kit::GETANS("Do you wish to add another channel to this bank? (Y or N)", "YN", 19, 11, 12, 1);
  if (answer == "Y") return Screen::ChannelEntry;
  kit::CLOSWIND(window::kChannel, 0);
  kit::CLOSWIND(window::kDescription, 0);
  kit::CLOSWIND(window::kMainMenu, 0);
  return Screen::UtilityMenu;
}

}  // namespace kelvaro
