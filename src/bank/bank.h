// The current bank: its header, the table of channel slots its row lives in, the print-only
// flag and the open dialog's path that travel with it between the screens, and the few
// operations every screen shares.
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "bank/frequency.h"

namespace kelvaro {

constexpr int kBankCount = 16;   // bank numbers 0 to 15, one table row each
constexpr int kSlotCount = 106;  // slots 0 to 105 of a row
constexpr int kHighestBankNumber = kBankCount - 1;
constexpr int kHighestChannelCount = kSlotCount - 1;
// A channel number's range: 16 bits, as the bank file and the scanner hold it.
constexpr long kLowestChannelNumber = std::numeric_limits<std::int16_t>::min();
constexpr long kHighestChannelNumber = std::numeric_limits<std::int16_t>::max();
// The highest first channel: every channel number of the bank fits 16 bits.
constexpr long kHighestFirstChannel = kHighestChannelNumber - kHighestChannelCount;
constexpr std::size_t kModeWidth = 3;
constexpr std::size_t kLocationWidth = 15;
constexpr std::size_t kDescriptionWidth = 20;
constexpr std::size_t kOtherWidth = 25;
constexpr std::size_t kBankDescriptionWidth = 27;  // the entry field's width

// The text cut to the width or padded on the right with blanks.
std::string FitText(std::string_view text, std::size_t width);
// A channel's text as it is stored: fitted to its width, an apostrophe for a double quote.
std::string StoredText(std::string_view text, std::size_t width);

// The nearest 16-bit integer (channel numbers, header numbers); values beyond the range
// give its nearest end.
std::int16_t ToInt16(long value);

// One channel slot. The four texts always hold exactly their widths; store them through
// FitText (StoreChannel and the bank file reader do).
struct ChannelRecord {
  std::int16_t channelNumber = 0;
  Frequency frequency;  // exact to the hertz; 0 means the slot holds no channel data
  std::string mode = std::string(kModeWidth, ' ');
  std::string location = std::string(kLocationWidth, ' ');
  std::string description = std::string(kDescriptionWidth, ' ');
  std::string other = std::string(kOtherWidth, ' ');

  bool operator==(const ChannelRecord&) const = default;
};

// Channel number 0, frequency 0, texts blank.
void EmptySlot(ChannelRecord& slot);

struct BankRecord {
  std::string description;
  std::int16_t bankNumber = 0;    // 0 to 15: the row of the table
  std::int16_t channelCount = 0;  // 1 to 105 once a bank is current
  float firstChannel = 0.0f;
  int slotBase = 0;  // 0 or 1: the slot of the first channel

  bool operator==(const BankRecord&) const = default;
};

using BankRow = std::array<ChannelRecord, kSlotCount>;

// The sixteen rows of the table, made at once.
using BankRows = std::array<BankRow, kBankCount>;

struct BankTable {
  BankRows rows;
};

struct ProgramFlags {
  // Main-menu choice 3: the open dialog leads on to the printing options, whose ways out clear
  // it. It outlasts a restart of either after a fault, so it is kept here, not handed on.
  bool printOnly = false;
  // The open dialog's current path, C:\BANKS\ for instance; empty until the dialog first
  // runs, so a save before it goes to the current directory. Reset with the flags.
  std::string currentPath;
};

// The process-wide state, allocated once.
BankTable& Banks();
BankRecord& CurrentBank();
ProgramFlags& Flags();
// Entries 1 to channel count are the pick list of channel numbers; entry 0 stays empty.
std::array<std::string, kSlotCount>& ChannelChoices();

// The row of a bank number. A number outside 0 to 15 has no row in the table: it gets a
// spare row outside it, so nothing indexes out of bounds and no real bank is touched.
BankRow& Row(int bankNumber);
// The current bank's row.
BankRow& CurrentRow();
// A slot of the current row. A slot outside 0 to 105 gets a spare record that is emptied
// on every such call: it reads as empty and whatever is written to it goes nowhere.
ChannelRecord& Slot(long slot);

// Empties the whole table, sets the header to bank 0 with nothing in it, the flags to
// their start-up values and the channel choices to empty texts (start-up and tests).
void ResetBankState();

// 0 or 1. The first channel is written as a real text, its first two characters are read
// as a number d, and the base is 0 exactly when first channel - 100 * d is 0: 0 for 0,
// 100, ..., 900 and 1 for every other first channel.
int SlotBaseOf(float firstChannel);
// Sets the current bank's slot base from its first channel.
void RecomputeSlotBase();

// Slot of a channel of the current bank: channel - first channel + slot base, rounded.
long SlotOfChannel(double channel);
// Channel of a slot of the current bank: slot + first channel - slot base, rounded.
long ChannelOfSlot(long slot);

// Gives slots slot base to channel count (at most 105) their channel numbers; nothing
// else in the row changes.
void NumberTheBank();

// True when the channel is at least the first channel and its slot is at most the
// channel count (and within the row).
bool ChannelInBank(double channel);

// A channel's texts as the entry and editing screens take them.
struct ChannelTexts {
  std::string frequency;
  std::string mode;
  std::string location;
  std::string description;
  std::string other;
};

// The channel entry screen's channel: the slot comes from the channel number typed; a slot
// outside the row is ignored. A bank file cannot hold a double quote inside a text, so texts
// are stored with an apostrophe in its place and read back from a file exactly as they were
// typed.
void StoreChannel(std::string_view channelNumber, const ChannelTexts& texts);
// The channel editing screen's texts stored into a given slot with a given channel number.
void StoreChannelInSlot(long slot, long channelNumber, const ChannelTexts& texts);

// Frequency 0 (a slot outside the row counts as empty).
bool SlotIsEmpty(long slot);

// The four texts of the bank description screen.
struct BankHeaderTexts {
  std::string description;
  std::string bankNumber;
  std::string channelCount;
  std::string firstChannel;
};

// The texts made the current bank's header: numbers rounded, the slot base set, the row
// numbered. The caller has checked the ranges.
void AcceptBankHeader(const BankHeaderTexts& texts);

// Empties all 106 slots of that bank's row.
void ClearBankRow(int bankNumber);

}  // namespace kelvaro
