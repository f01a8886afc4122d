/*
 * Turns import rows into banks, a header and its slots of channels. CutBanks sorts pointers to the
 * rows into sixteen groups by channel number and passes the groups that hold something to
 * MakeBank, which settles the bounds, checks the rows with CheckInBank and fills the slots. A
 * channel's slot is its number less the first channel plus the slot base, and the bounds, the
 * checks and the filling all rely on that sum. The rows are pointed to, not owned, so they must
 * outlive the call.
 */
#include "files/import_banks.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <memory>

namespace kelvaro {

namespace {

// No rows give the highest channel number. MakeBank refuses an empty import without a given first
// channel, so that value does not become a bank's first channel.
long LowestChannel(const std::vector<const CsvRow*>& rows) {
  long lowest = kHighestChannelNumber;
  for (const CsvRow* row : rows) lowest = std::min(lowest, row->channel);
  return lowest;
}

long HighestChannel(const std::vector<const CsvRow*>& rows) {
  long highest = kLowestChannelNumber;
  for (const CsvRow* row : rows) highest = std::max(highest, row->channel);
  return highest;
}

void Store(const CsvRow& csv, ChannelRecord& record) {
  record.channelNumber = static_cast<std::int16_t>(csv.channel);
  record.frequency = csv.frequency;
  record.mode = csv.mode;
  record.location = csv.location;
  record.description = csv.description;
  record.other = csv.other;
}

}  // namespace

// From channel 1, 50 channels run to 1 + 50 - 1 = 50; from channel 100, whose slot base is 0, they
// run to 150.
void CheckInBank(const CsvRow& row, long firstChannel, int channelCount) {
  const long last = firstChannel + channelCount - SlotBaseOf(static_cast<float>(firstChannel));
  if (row.channel < firstChannel || row.channel > last) {
    RefuseAt(row.channelPlace, "channel " + std::to_string(row.channel) +
                                   " is not in the bank, whose channels run from " +
                                   std::to_string(firstChannel) + " to " + std::to_string(last));
  }
}

// Header and slots are built aside and handed over at the end, after the last check, so a refusal
// leaves bank, row and notices as they were. Of two rows with the same channel number the later
// one stays.
void MakeBank(const ImportOptions& options, const std::vector<const CsvRow*>& rows,
              BankRecord& bank, BankRow& row, std::vector<std::string>* notices) {
  if (rows.empty() && (!options.firstChannel || !options.channelCount)) {
    throw CsvError("the file holds no channels; --first-channel and --channels make an empty bank");
  }
  const long firstChannel = options.firstChannel.value_or(LowestChannel(rows));
  if (firstChannel > kHighestFirstChannel) {
    throw CsvError("a bank cannot begin at channel " + std::to_string(firstChannel) +
                   ": its channel numbers run past " + std::to_string(kHighestChannelNumber));
  }
  const int slotBase = SlotBaseOf(static_cast<float>(firstChannel));
  int channelCount = 0;
  if (options.channelCount) {
    channelCount = *options.channelCount;
  } else {
    const long highest = HighestChannel(rows);
    // The lower bound matters when a given first channel lies above the rows: the count becomes 1
    // and CheckInBank then refuses the row by name. The upper bound matters from slot base 0,
    // where a full bank holds one channel more than its count.
    channelCount =
        static_cast<int>(std::clamp<long>(highest - firstChannel + 1, 1, kHighestChannelCount));
    // The left side is the slot the highest channel would need, which may not pass the highest
    // channel count.
    if (highest >= firstChannel && highest - firstChannel + slotBase > kHighestChannelCount) {
      throw CsvError("channels " + std::to_string(firstChannel) + " to " + std::to_string(highest) +
                     " are more than one bank can number: from " + std::to_string(firstChannel) +
                     " it reaches channel " +
                     std::to_string(firstChannel + kHighestChannelCount - slotBase));
    }
  }
  BankRecord header;
  header.description = options.description.substr(0, kBankDescriptionWidth);
  std::replace(header.description.begin(), header.description.end(), '"', '\'');
  header.bankNumber = static_cast<std::int16_t>(options.bankNumber);
  header.channelCount = static_cast<std::int16_t>(channelCount);
  header.firstChannel = static_cast<float>(firstChannel);
  header.slotBase = slotBase;

  auto channels = std::make_unique<BankRow>();
  // Slots without a row of their own get their channel number here too. From channel 100 with a
  // count of 50, slot 0 is channel 100 and slot 50 is channel 150.
  for (long slot = slotBase; slot <= channelCount; ++slot) {
    (*channels)[static_cast<std::size_t>(slot)].channelNumber =
        static_cast<std::int16_t>(slot + firstChannel - slotBase);
  }
  for (const CsvRow* csv : rows) {
    // Must come before the store: it keeps the slot index between the slot base and the channel
    // count.
    CheckInBank(*csv, firstChannel, channelCount);
    Store(*csv, (*channels)[static_cast<std::size_t>(csv->channel - firstChannel + slotBase)]);
  }
  if (notices != nullptr) {
    for (const CsvRow* csv : rows) {
      notices->insert(notices->end(), csv->notices.begin(), csv->notices.end());
    }
  }
  bank = std::move(header);
  row = *channels;
}

std::vector<NamedBank> CutBanks(const std::vector<CsvRow>& rows, int bankSize,
                                const std::string& name, std::vector<std::string>* notices) {
  // A single channel 0 anywhere moves the bounds of all sixteen banks down by one. With banks of
  // 50, channel 50 belongs to bank 0 without it and to bank 1 with it.
  long base = 1;
  for (const CsvRow& row : rows) {
    if (row.channel == 0) base = 0;
  }
  std::array<std::vector<const CsvRow*>, kBankCount> rowsOfBank;
  const long highest = base + static_cast<long>(kBankCount) * bankSize - 1;
  for (const CsvRow& row : rows) {
    if (row.channel < base || row.channel > highest) {
      RefuseAt(row.channelPlace, "channel " + std::to_string(row.channel) +
                                     " is in none of sixteen banks of " + std::to_string(bankSize) +
                                     " channels (channels " + std::to_string(base) + " to " +
                                     std::to_string(highest) + ")");
    }
    rowsOfBank[static_cast<std::size_t>((row.channel - base) / bankSize)].push_back(&row);
  }
  std::vector<NamedBank> banks;
  for (int k = 0; k < kBankCount; ++k) {
    const std::vector<const CsvRow*>& bankRows = rowsOfBank[static_cast<std::size_t>(k)];
    if (bankRows.empty()) continue;
    const std::string number = " " + std::to_string(k);
    ImportOptions options;
    options.bankNumber = k;
    // The name is shortened to leave room for the number, so the number survives a long name.
    options.description = name.substr(0, kBankDescriptionWidth - number.size()) + number;
    options.firstChannel = static_cast<long>(k) * bankSize + base;
    // From a first channel of 0, 100, ... the bank's slots start at 0 and hold one more.
    const bool slotZero = SlotBaseOf(static_cast<float>(*options.firstChannel)) == 0;
    // Banks of 50 counted from 0 put bank 2 at channel 100 with a count of 49, which reaches
    // channel 149 and leaves 150 to bank 3.
    options.channelCount = slotZero ? std::max(1, bankSize - 1) : bankSize;
    NamedBank& bank = banks.emplace_back();
    bank.fileName = "BANK" + std::to_string(k) + ".#" + std::to_string(k);
    MakeBank(options, bankRows, bank.header, *bank.row, notices);
  }
  return banks;
}

}  // namespace kelvaro
