// Changing, inserting and deleting one channel of the bank in memory, picked from a list of
// all its channels.
#include "bank/edit_channels.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "bank/channel_entry.h"
#include "bank/frequency.h"
#include "kit/inptwind.h"
#include "kit/numbers.h"
#include "kit/scroll.h"
#include "kit/wind_rez.h"
#include "vocabulary/windows.h"

namespace kelvaro {
namespace {

constexpr int kInputScreen = 2;

// clang-format off
constexpr std::array<int, 5 * kit::kDefinitionSize + 1> kFields = {
    4, 12, 53, 9,  31, 99,  // frequency in MHz
    7, 12, 73, 3,  31, 99,  // mode
    7, 14, 43, 20, 31, 99,  // location or coverage area
    7, 16, 34, 20, 31, 99,  // description
    7, 18, 28, 20, 31, 99,  // other information
    kit::kEndOfFields,
};
// clang-format on

// The visible text a line of the list window (68 columns, no border) can hold.
constexpr std::size_t kListLineRoom = 68 - 4;

// A frequency in the list: 9 characters, then six blanks.
constexpr std::size_t kListFrequencyWidth = 9;
constexpr std::size_t kListFrequencyGap = 6;

// The fields' values, in the order of the table.
enum Field : std::size_t {
  kFrequencyField,
  kModeField,
  kLocationField,
  kDescriptionField,
  kOtherField,
  kFieldCount
};

// The texts of a slot, as a change offers them.
ChannelTexts TextsOfSlot(const ChannelRecord& slot) {
  return {FieldFrequency(slot.frequency), slot.mode, slot.location, slot.description, slot.other};
}

// The channel screen for one channel whose number is fixed, starting from the texts given. It
// cannot be cancelled: it ends with the typed answers once the frequency field holds
// something.
void RunEntryScreen(long channelNumber, ChannelTexts& texts) {
  static const std::array<std::string, kFieldCount> kRestricts{};
  std::array<std::string, kFieldCount> fields = {texts.frequency, texts.mode, texts.location,
                                                 texts.description, texts.other};
  kit::CLOSWIND(window::kChannel, 1);
  kit::MAKEWIND(window::kChannel, "", 8, 2, 78, 14, 14, 0);
  kit::SETINPT(kInputScreen, kScreenColumns, "1D", kFields, kRestricts, 31);
  DrawChannelScreenLabels();
  kit::COLRWIND(30);
  kit::PRINTW("    ", 4, 18);
  kit::COLRWIND(31);
  kit::PRINTW(IntegerText(channelNumber), 4, 18);
  for (;;) {
    int field = 1;
    int only = 0;
    int leavingKey = 0;
    std::string exitText;
    kit::MULTINPT(kInputScreen, field, exitText, only, leavingKey, fields);
    if (!fields[kFrequencyField].empty()) break;
    FlashMissingDataMessage();
  }
  BlackOutPromptLine();
  texts = {fields[kFrequencyField], fields[kModeField], fields[kLocationField],
           fields[kDescriptionField], fields[kOtherField]};
}

void CopyChannelData(ChannelRecord& target, const ChannelRecord& source) {
  target.frequency = source.frequency;
  target.mode = source.mode;
  target.location = source.location;
  target.description = source.description;
  target.other = source.other;
}

// Every channel from the slot on moves one slot down and takes the next number; what the
// last slot held is dropped.
void MakeRoom(long slot, long lastSlot) {
  for (long target = lastSlot; target > slot; --target) {
    const ChannelRecord& source = Slot(target - 1);
    CopyChannelData(Slot(target), source);
    Slot(target).channelNumber = ToInt16(source.channelNumber + 1L);
  }
}

// Every channel behind the slot moves one slot up and takes the number before; the last slot
// is emptied and numbered after the one before it.
void CloseGap(long slot, long lastSlot) {
  for (long target = slot; target < lastSlot; ++target) {
    const ChannelRecord& source = Slot(target + 1);
    CopyChannelData(Slot(target), source);
    Slot(target).channelNumber = ToInt16(source.channelNumber - 1L);
  }
  ChannelRecord& last = Slot(lastSlot);
  // A bank of one channel with slot base 1 has no slot before its last one to count from.
  const long number = lastSlot - 1 >= CurrentBank().slotBase ? Slot(lastSlot - 1).channelNumber + 1L
                                                             : ChannelOfSlot(lastSlot);
  EmptySlot(last);
  last.channelNumber = ToInt16(number);
}

Screen Finish() {
  for (int window : {window::kChannel, window::kChannelList, window::kChannelListHeading,
                     window::kChannelListFrame, window::kPrintingOptions, window::kFileListFrame,
                     window::kFileList, window::kOpenDialog, window::kSave, window::kUtilityMenu}) {
    kit::CLOSWIND(window, 1);
  }
  return Screen::UtilityMenu;
}

}  // namespace

std::string ChannelListItem(const ChannelRecord& slot, int slotBase) {
  const int number = slot.channelNumber;
  std::string item = "   ";
  if (number < 10) {
    item += "  " + IntegerText(number) + " ";
  } else if (number < 100) {
    item += " " + IntegerText(number) + " ";
  } else {
    item += IntegerText(number) + (slotBase == 0 ? "  " : " ");
  }
  item += " ";
  if (!slot.frequency.empty()) {
    // A fourth decimal takes the first blank behind the frequency, so the columns stay put; a
    // frequency wider still keeps one blank before the location.
    const std::string frequency = ListFrequency(slot.frequency);
    item += frequency;
    const std::size_t room = kListFrequencyWidth + kListFrequencyGap;
    item += std::string(frequency.size() < room ? room - frequency.size() : 1, ' ');
  } else {
    item += std::string(slotBase == 0 ? 8 : 9, ' ');
    item += std::string(kListFrequencyGap, ' ');
  }
  item += FitText(slot.location, 13);
  item += std::string(5, ' ');
  item += FitText(slot.description, kDescriptionWidth);
  return item;
}

std::string ChannelListHeading(float firstChannel) {
  return firstChannel < 100 ? " CH     FREQ          LOCATION            DESCRIPTION"
                            : " CH      FREQ          LOCATION            DESCRIPTION";
}

Screen RunEditChannels(ChannelEdit edit) {
  kit::CLOSWIND(window::kUtilityMenu, 1);
  const BankRecord& bank = CurrentBank();
  const int lastSlot = std::min<int>(bank.channelCount, kHighestChannelCount);
  // A bank without channels has nothing to pick; the scroll menu refuses an empty list.
  if (lastSlot < 1) return Finish();
  const int slotBase = bank.slotBase;

  kit::MAKEWIND(window::kChannelListFrame, "", 7, 1, 80, 16, 2, 1);
  kit::MAKEWIND(window::kChannelListHeading, "", 9, 7, 70, 12, 16, 1);
  kit::COLRWIND(30);
  kit::PRINTW(ChannelListHeading(bank.firstChannel), 1, 7);

  std::vector<std::string> items(static_cast<std::size_t>(lastSlot) + 1);
  for (int line = 1; line <= lastSlot; ++line) {
    items[line] = ChannelListItem(Slot(slotBase + line - 1), slotBase);
    // Numbers from a file can be wider than any the screens let through.
    if (items[line].size() > kListLineRoom) items[line].resize(kListLineRoom);
  }
  kit::MAKEWIND(window::kChannelList, "", 11, 8, 68, 9, 31, 0);
  std::string type;
  int choice = 0;
  kit::SCRLWIND(kit::TextItems(items), lastSlot, type, choice, 17);
  if (choice < 1) {
    for (int window :
         {window::kChannelList, window::kChannelListHeading, window::kChannelListFrame}) {
      kit::CLOSWIND(window, 1);
    }
    return Screen::UtilityMenu;
  }

  const long slot = slotBase + choice - 1;
  const long channelNumber = Slot(slot).channelNumber;
  switch (edit) {
    case ChannelEdit::Modify: {
      ChannelTexts texts = TextsOfSlot(Slot(slot));
      const std::optional<Frequency> offered = FrequencyValue(texts.frequency);
      const Frequency stored = Slot(slot).frequency;
      RunEntryScreen(channelNumber, texts);
      StoreChannelInSlot(slot, channelNumber, texts);
      // The field holds four decimals at most: a frequency left as the field offered it keeps
      // every hertz it had (851.00625 is offered as 851.0063).
      if (FrequencyValue(texts.frequency) == offered) Slot(slot).frequency = stored;
      break;
    }
    case ChannelEdit::Insert: {
      if (!SlotIsEmpty(slot)) MakeRoom(slot, lastSlot);
      ChannelTexts texts;
      RunEntryScreen(channelNumber, texts);
      StoreChannelInSlot(slot, channelNumber, texts);
      break;
    }
    case ChannelEdit::Delete:
      CloseGap(slot, lastSlot);
      break;
  }
  return Finish();
}

}  // namespace kelvaro
