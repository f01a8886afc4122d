// libFuzzer target of the bank file reader. Any bytes may come: the reader either refuses
// them with fault 62 or 64, leaving its arguments untouched, or gives a sound bank. A bank it
// accepts is written back and read again; what comes back is the same bank, up to what the
// file format itself keeps (7 significant digits of the first channel, channel numbers of a
// first channel of 100 or more, the slots up to the channel count, an apostrophe for a double
// quote) and with every frequency exact to the hertz, and writing
// it once more gives the same bytes. Reading into the program's own table touches no row but
// the new bank's.
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "bank/bank.h"
#include "files/bankfile.h"
#include "kit/numbers.h"

namespace kelvaro {
namespace {

using namespace frequency_literals;

[[noreturn]] void Fail(const char* what, long a = 0, long b = 0) {
  std::fprintf(stderr, "bank file fuzz: %s (%ld, %ld)\n", what, a, b);
  std::abort();
}

void Check(bool condition, const char* what, long a = 0, long b = 0) {
  if (!condition) Fail(what, a, b);
}

// A value as it comes back from a file: written with the writer's 7 significant digits and
// read again.
float AsFiled(float value) {
  return ToSingle(NumericValue(RealText(value)));
}

std::string WithoutQuotes(std::string text) {
  for (char& c : text) {
    if (c == '"') c = '\'';
  }
  return text;
}

// A bank as the reader may give it: numbers in range, texts of their exact widths.
void CheckSound(const BankRecord& bank, const BankRow& row) {
  Check(bank.bankNumber >= 0 && bank.bankNumber <= kHighestBankNumber, "bank number",
        bank.bankNumber);
  Check(bank.channelCount >= 1 && bank.channelCount <= kHighestChannelCount, "channel count",
        bank.channelCount);
  Check(std::isfinite(bank.firstChannel), "first channel not finite");
  Check(bank.slotBase == SlotBaseOf(bank.firstChannel), "slot base", bank.slotBase);
  Check(bank.description.size() <= kBankDescriptionWidth, "description width",
        static_cast<long>(bank.description.size()));
  for (const ChannelRecord& record : row) {
    Check(record.frequency.hertz() >= -kFrequencyLimitHertz &&
              record.frequency.hertz() <= kFrequencyLimitHertz,
          "frequency beyond the limit");
    Check(record.mode.size() == kModeWidth, "mode width", static_cast<long>(record.mode.size()));
    Check(record.location.size() == kLocationWidth, "location width",
          static_cast<long>(record.location.size()));
    Check(record.description.size() == kDescriptionWidth, "description width",
          static_cast<long>(record.description.size()));
    Check(record.other.size() == kOtherWidth, "other width",
          static_cast<long>(record.other.size()));
  }
}

// What reading the written file must give for a bank the reader accepted.
void ExpectedAfterSaving(const BankRecord& bank, const BankRow& row, BankRecord& expected,
                         BankRow& expectedRow) {
  expected = bank;
  expected.description = WithoutQuotes(bank.description);
  expected.firstChannel = AsFiled(bank.firstChannel);
  expected.slotBase = SlotBaseOf(expected.firstChannel);
  for (ChannelRecord& record : expectedRow) EmptySlot(record);
  const int slotBase = SlotBaseOf(bank.firstChannel);
  for (long slot = slotBase; slot <= bank.channelCount; ++slot) {
    const ChannelRecord& record = row[static_cast<std::size_t>(slot)];
    ChannelRecord& out = expectedRow[static_cast<std::size_t>(slot)];
    const double channel =
        static_cast<double>(slot) + static_cast<double>(bank.firstChannel) - slotBase;
    if (record.frequency == 0.0_MHz) {
      out.channelNumber = ToInt16(RoundHalfEven(NumericValue(RealText(ToSingle(channel)))));
      continue;
    }
    out.channelNumber =
        bank.firstChannel >= 100.0f ? ToInt16(RoundHalfEven(channel)) : record.channelNumber;
    out.frequency = record.frequency;  // exact: a bank file keeps every hertz
    out.mode = WithoutQuotes(record.mode);
    out.location = WithoutQuotes(record.location);
    out.description = WithoutQuotes(record.description);
    out.other = WithoutQuotes(record.other);
  }
}

// Rows are large (106 records of four texts); they are kept from one input to the next.
BankRow& ScratchRow(int which) {
  static std::array<BankRow, 5> rows;
  return rows[static_cast<std::size_t>(which)];
}

void CheckRoundTrip(const BankRecord& bank, const BankRow& row) {
  BankRow& writtenRow = ScratchRow(1);
  writtenRow = row;
  const std::string file = WriteBankFile(bank, writtenRow);

  BankRecord again;
  BankRow& againRow = ScratchRow(2);
  try {
    ParseBankFile(file, again, againRow);
  } catch (const Fault& fault) {
    Fail("a file the writer wrote is refused", fault.number);
  }
  CheckSound(again, againRow);

  BankRecord expected;
  BankRow& expectedRow = ScratchRow(3);
  ExpectedAfterSaving(bank, row, expected, expectedRow);
  Check(again.description == expected.description, "description changed by saving");
  Check(again.bankNumber == expected.bankNumber, "bank number changed by saving", again.bankNumber,
        expected.bankNumber);
  Check(again.channelCount == expected.channelCount, "channel count changed by saving",
        again.channelCount, expected.channelCount);
  Check(again.firstChannel == expected.firstChannel, "first channel changed by saving");
  Check(again.slotBase == expected.slotBase, "slot base changed by saving", again.slotBase,
        expected.slotBase);
  for (std::size_t slot = 0; slot < againRow.size(); ++slot) {
    const ChannelRecord& got = againRow[slot];
    const ChannelRecord& want = expectedRow[slot];
    const long s = static_cast<long>(slot);
    Check(got.channelNumber == want.channelNumber, "channel number changed by saving", s,
          got.channelNumber);
    Check(got.frequency == want.frequency, "frequency changed by saving", s);
    Check(got.mode == want.mode && got.location == want.location &&
              got.description == want.description && got.other == want.other,
          "texts changed by saving", s);
  }

  // What was read back is saved as the same bytes: a second save changes nothing.
  BankRow& secondRow = ScratchRow(4);
  secondRow = againRow;
  Check(WriteBankFile(again, secondRow) == file, "a second save writes other bytes");
}

// The reader on the program's table: the bank held so far is bank 7 with a channel in it.
// The table is left empty again for the next input.
void CheckTable(std::string_view bytes) {
  CurrentBank() = BankRecord{};
  CurrentBank().bankNumber = 7;
  CurrentBank().channelCount = 3;
  CurrentBank().firstChannel = 1.0f;
  CurrentBank().slotBase = 1;
  CurrentRow()[1].channelNumber = 1;
  CurrentRow()[1].frequency = 154.135_MHz;
  const BankRecord before = CurrentBank();
  BankRow& beforeRow = ScratchRow(1);
  beforeRow = CurrentRow();

  bool refused = false;
  try {
    ReadBankFile(bytes);
  } catch (const Fault&) {
    refused = true;
  }
  if (refused) {
    Check(CurrentBank() == before && CurrentRow() == beforeRow,
          "a refused file changed the current bank");
  }
  // Whatever the reader stores into a slot sets its numbers; those show a stray write.
  for (int bank = 0; bank < kBankCount; ++bank) {
    if (bank == CurrentBank().bankNumber) continue;
    for (const ChannelRecord& record : Banks().rows[static_cast<std::size_t>(bank)]) {
      Check(record.channelNumber == 0 && record.frequency == 0.0_MHz &&
                record.mode.size() == kModeWidth && record.other.size() == kOtherWidth,
            "a row other than the bank's holds data", bank, CurrentBank().bankNumber);
    }
  }
  ClearBankRow(CurrentBank().bankNumber);
}

}  // namespace
}  // namespace kelvaro

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kelvaro;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  // The arguments hold something of their own, so a refusal that changed them shows.
  BankRecord bank;
  bank.description = "UNTOUCHED";
  bank.bankNumber = 9;
  const BankRecord untouched = bank;
  static BankRow row;
  static const BankRow untouchedRow = [] {
    BankRow marked;
    marked[5].frequency = 1.0_MHz;
    return marked;
  }();
  row = untouchedRow;
  bool accepted = true;
  try {
    ParseBankFile(bytes, bank, row);
  } catch (const Fault& fault) {
    accepted = false;
    Check(fault.number == kDataEnded || fault.number == kBadBankFile, "an unexpected fault number",
          fault.number);
    Check(bank == untouched && row == untouchedRow, "a refused file changed the arguments");
  }
  if (accepted) {
    CheckSound(bank, row);
    CheckRoundTrip(bank, row);
  }
  CheckTable(bytes);
  return 0;
}
