/*
 * Holds the one current bank for all screens and maps channel numbers to slots of its row. Slot
 * access goes through the header's bank number to a table row, and the channel arithmetic uses the
 * header's first channel and slot base, so the header must be set before slots are numbered or
 * filled. AcceptBankHeader does this in the required order. Numbers out of range lead to spare
 * records instead of the table.
 */
#include "bank/bank.h"

#include <algorithm>

#include "kit/numbers.h"

namespace kelvaro {

namespace {

struct BankState {
  BankTable table;
  BankRow spareRow;         // the row of a bank number the table does not have
  ChannelRecord spareSlot;  // the slot outside the row
  BankRecord header;
  ProgramFlags flags;
  std::array<std::string, kSlotCount> channelChoices;
};

// Built on the first call and kept until the process ends, so references handed out stay valid
// while their contents change.
BankState& State() {
  static BankState state;
  return state;
}

bool InRow(long slot) {
  return slot >= 0 && slot < kSlotCount;
}

}  // namespace

std::string FitText(std::string_view text, std::size_t width) {
  std::string fitted(text.substr(0, std::min(width, text.size())));
  fitted.resize(width, ' ');
  return fitted;
}

// The replacement swaps one character for one, so the fitted width still holds.
std::string StoredText(std::string_view text, std::size_t width) {
  std::string stored = FitText(text, width);
  // A bank file has no way to quote a double quote, so texts keep an apostrophe instead.
  std::replace(stored.begin(), stored.end(), '"', '\'');
  return stored;
}

// Clamped before the cast, which alone would wrap: 40000 becomes 32767, not -25536.
std::int16_t ToInt16(long value) {
  return static_cast<std::int16_t>(std::clamp(value, kLowestChannelNumber, kHighestChannelNumber));
}

void EmptySlot(ChannelRecord& slot) {
  slot.channelNumber = 0;
  slot.frequency = Frequency();
  // assign() keeps each text's storage, so clearing a row allocates nothing.
  slot.mode.assign(kModeWidth, ' ');
  slot.location.assign(kLocationWidth, ' ');
  slot.description.assign(kDescriptionWidth, ' ');
  slot.other.assign(kOtherWidth, ' ');
}

BankTable& Banks() {
  return State().table;
}
BankRecord& CurrentBank() {
  return State().header;
}
ProgramFlags& Flags() {
  return State().flags;
}
std::array<std::string, kSlotCount>& ChannelChoices() {
  return State().channelChoices;
}

BankRow& Row(int bankNumber) {
  if (bankNumber < 0 || bankNumber >= kBankCount) return State().spareRow;
  return State().table.rows[static_cast<std::size_t>(bankNumber)];
}

BankRow& CurrentRow() {
  return Row(CurrentBank().bankNumber);
}

// The spare slot is shared: another call outside the row empties it again, also for a caller still
// holding the earlier reference.
ChannelRecord& Slot(long slot) {
  if (!InRow(slot)) {
    EmptySlot(State().spareSlot);
    return State().spareSlot;
  }
  return CurrentRow()[static_cast<std::size_t>(slot)];
}

void ResetBankState() {
  BankState& state = State();
  for (BankRow& row : state.table.rows) {
    for (ChannelRecord& slot : row) EmptySlot(slot);
  }
  for (ChannelRecord& slot : state.spareRow) EmptySlot(slot);
  EmptySlot(state.spareSlot);
  state.header = BankRecord{};
  state.flags = ProgramFlags{};
  for (std::string& choice : state.channelChoices) choice.clear();
}

// The real text of a positive number starts with a blank, so two characters hold one digit. For
// 300, d is 3 and nothing remains: base 0. For 301, 1 remains: base 1. For 1000, d is 1 and 900
// remains: base 1.
int SlotBaseOf(float firstChannel) {
  const std::string text = RealText(firstChannel);
  const double leadingDigit = NumericValue(std::string_view(text).substr(0, 2));
  return static_cast<double>(firstChannel) - 100.0 * leadingDigit == 0.0 ? 0 : 1;
}

void RecomputeSlotBase() {
  CurrentBank().slotBase = SlotBaseOf(CurrentBank().firstChannel);
}

// With first channel 301 and base 1, channel 305 is in slot 5; with 300 and base 0, it is also in
// slot 5. ChannelOfSlot is the inverse and must change with it.
long SlotOfChannel(double channel) {
  const BankRecord& bank = CurrentBank();
  return RoundHalfEven(channel - static_cast<double>(bank.firstChannel) + bank.slotBase);
}

long ChannelOfSlot(long slot) {
  const BankRecord& bank = CurrentBank();
  return RoundHalfEven(static_cast<double>(slot) + static_cast<double>(bank.firstChannel) -
                       bank.slotBase);
}

void NumberTheBank() {
  const BankRecord& bank = CurrentBank();
  // The cap keeps the loop inside the row whatever count the header holds. With base 1, slot 0 is
  // left as it was.
  const long last = std::min<long>(bank.channelCount, kHighestChannelCount);
  for (long slot = std::max(bank.slotBase, 0); slot <= last; ++slot) {
    Slot(slot).channelNumber = ToInt16(ChannelOfSlot(slot));
  }
}

bool ChannelInBank(double channel) {
  const BankRecord& bank = CurrentBank();
  const double first = bank.firstChannel;
  // Written as a negation so that a NaN is refused as well.
  if (!(channel >= first)) return false;
  // With a count of 50, first channel 101 (base 1) admits 101 to 150, and first channel 100 (base
  // 0) admits 100 to 150.
  if (channel - first + bank.slotBase > bank.channelCount) return false;
  return InRow(SlotOfChannel(channel));
}

void StoreChannel(std::string_view channelNumber, const ChannelTexts& texts) {
  // Rounded once, so that the slot and the stored channel number come from the same value.
  const long number = RoundHalfEven(NumericValue(channelNumber));
  StoreChannelInSlot(SlotOfChannel(static_cast<double>(number)), number, texts);
}

void StoreChannelInSlot(long slot, long channelNumber, const ChannelTexts& texts) {
  if (!InRow(slot)) return;
  ChannelRecord& record = Slot(slot);
  record.channelNumber = ToInt16(channelNumber);
  // A text that gives no frequency is stored as 0, so SlotIsEmpty then reports the slot empty
  // although its other texts are kept.
  record.frequency = FrequencyValue(texts.frequency).value_or(Frequency());
  record.mode = StoredText(texts.mode, kModeWidth);
  record.location = StoredText(texts.location, kLocationWidth);
  record.description = StoredText(texts.description, kDescriptionWidth);
  record.other = StoredText(texts.other, kOtherWidth);
}

bool SlotIsEmpty(long slot) {
  return !InRow(slot) || Slot(slot).frequency.empty();
}

void AcceptBankHeader(const BankHeaderTexts& texts) {
  BankRecord& bank = CurrentBank();
  // Cut to the width but not padded, unlike the channel texts.
  std::string description =
      texts.description.substr(0, std::min(kBankDescriptionWidth, texts.description.size()));
  std::replace(description.begin(), description.end(), '"', '\'');
  bank.description = description;
  bank.bankNumber = ToInt16(RoundHalfEven(NumericValue(texts.bankNumber)));
  bank.channelCount = ToInt16(RoundHalfEven(NumericValue(texts.channelCount)));
  bank.firstChannel = ToSingle(NumericValue(texts.firstChannel));
  // The base depends on the first channel, and the numbering on the base, the count and the bank
  // number, so these two calls come last and in this order.
  RecomputeSlotBase();
  NumberTheBank();
}

// A bank number without a table row empties the spare row instead.
void ClearBankRow(int bankNumber) {
  for (ChannelRecord& slot : Row(bankNumber)) EmptySlot(slot);
}

}  // namespace kelvaro
