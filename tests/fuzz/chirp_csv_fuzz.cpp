// libFuzzer target of the CSV import, of every CSV format it reads. Any bytes may come: the import
// either refuses them with a CsvError, leaving its arguments untouched, or gives a sound bank. A
// bank it accepts is written as a bank file that reads back, and its export imported with the
// bank's own description, first channel and channel count writes the same bank file again.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "bank/bank.h"
#include "files/bankfile.h"
#include "files/chirp_csv.h"
#include "files/import_fields.h"

namespace kelvaro {
namespace {

using namespace frequency_literals;

// Ends the process with abort, which libFuzzer reports as a crash, keeping the input that caused
// it.
[[noreturn]] void Fail(const char* what, long a = 0) {
  std::fprintf(stderr, "chirp csv fuzz: %s (%ld)\n", what, a);
  std::abort();
}

void Check(bool condition, const char* what, long a = 0) {
  if (!condition) Fail(what, a);
}

void CheckSound(const BankRecord& bank, const BankRow& row, const ImportOptions& options) {
  Check(bank.bankNumber == options.bankNumber, "bank number", bank.bankNumber);
  Check(bank.channelCount >= 1 && bank.channelCount <= kHighestChannelCount, "channel count",
        bank.channelCount);
  Check(bank.slotBase == SlotBaseOf(bank.firstChannel), "slot base", bank.slotBase);
  Check(bank.firstChannel + kHighestChannelCount <= 32767.0f, "first channel too high");
  Check(bank.description.size() <= kBankDescriptionWidth, "description width",
        static_cast<long>(bank.description.size()));
  Check(bank.description.find('"') == std::string::npos, "a quote in the description");
  if (options.firstChannel) Check(bank.firstChannel == *options.firstChannel, "first channel");
  if (options.channelCount) Check(bank.channelCount == *options.channelCount, "channel count");
  for (long slot = 0; slot < kSlotCount; ++slot) {
    const ChannelRecord& record = row[static_cast<std::size_t>(slot)];
    const bool inBank = slot >= bank.slotBase && slot <= bank.channelCount;
    Check(inBank || record.frequency == 0.0_MHz, "a channel outside the bank", slot);
    // The frequencies the channel screens' field holds.
    Check(record.frequency.empty() || (record.frequency >= kLowestChannelFrequency &&
                                       record.frequency <= kHighestChannelFrequency),
          "frequency beyond the field", slot);
    Check(record.mode.size() == kModeWidth && record.location.size() == kLocationWidth &&
              record.description.size() == kDescriptionWidth && record.other.size() == kOtherWidth,
          "text widths", slot);
    if (record.frequency != 0.0_MHz) {
      Check(record.channelNumber == slot + static_cast<long>(bank.firstChannel) - bank.slotBase,
            "channel number of its slot", slot);
    }
  }
}

void CheckRoundTrip(const BankRecord& bank, BankRow& row) {
  const std::string file = WriteBankFile(bank, row);
  BankRecord read;
  auto readRow = std::make_unique<BankRow>();
  try {
    ParseBankFile(file, read, *readRow);
  } catch (const Fault& fault) {
    Fail("the bank file of an import is refused", fault.number);
  }
  for (long slot = 0; slot < kSlotCount; ++slot) {
    const auto at = static_cast<std::size_t>(slot);
    if (slot <= bank.channelCount) {
      Check((*readRow)[at].frequency == row[at].frequency, "the bank file changed a frequency",
            slot);
    }
  }
  const ImportOptions own = ImportOptionsOf(read);
  const std::string csv = ExportCsv(read, *readRow);
  BankRecord again;
  auto againRow = std::make_unique<BankRow>();
  try {
    ImportCsv(csv, own, again, *againRow);
  } catch (const CsvError& error) {
    std::fprintf(stderr, "%s\n", error.what());
    Fail("an export is refused");
  }
  Check(WriteBankFile(again, *againRow) == file, "export and import give another bank file");
}

void Import(std::string_view bytes, const ImportOptions& options) {
  BankRecord bank;
  bank.description = "UNTOUCHED";
  const BankRecord untouched = bank;
  static BankRow row;
  static const BankRow untouchedRow = [] {
    BankRow marked;
    marked[5].frequency = 1.0_MHz;
    return marked;
  }();
  row = untouchedRow;
  try {
    ImportCsv(bytes, options, bank, row);
  } catch (const CsvError&) {
    Check(bank == untouched && row == untouchedRow, "a refused file changed the arguments");
    return;
  }
  CheckSound(bank, row, options);
  CheckRoundTrip(bank, row);
}

// The import of several banks: refused, or banks each sound, with a bank file's name, their
// channels in their own bank; their export comes back as the same bank files.
void ImportBanks(std::string_view bytes, int bankSize) {
  std::vector<NamedBank> banks;
  try {
    banks = ImportCsvBanks(bytes, bankSize, "FUZZ");
  } catch (const CsvError&) {
    return;
  }
  Check(!banks.empty() && banks.size() <= static_cast<std::size_t>(kBankCount), "bank count",
        static_cast<long>(banks.size()));
  std::vector<const NamedBank*> list;
  for (const NamedBank& bank : banks) {
    Check(BankNumberOfFileName(bank.fileName) >= 0 && bank.fileName.find('/') == std::string::npos,
          "a bank file's name");
    CheckSound(bank.header, *bank.row, ImportOptionsOf(bank.header));
    list.push_back(&bank);
  }
  std::string csv;
  try {
    csv = ExportCsv(list);
  } catch (const CsvError&) {
    return;  // two banks named by the file hold one channel number
  }
  try {
    const std::vector<NamedBank> again = ImportCsvBanks(csv, bankSize, "FUZZ");
    Check(again.size() == banks.size(), "banks of an export");
    for (std::size_t i = 0; i < banks.size(); ++i) {
      Check(again[i].fileName == banks[i].fileName, "a bank's file name", static_cast<long>(i));
      Check(WriteBankFile(again[i].header, *again[i].row) ==
                WriteBankFile(banks[i].header, *banks[i].row),
            "export and import give another bank file", static_cast<long>(i));
    }
  } catch (const CsvError& error) {
    std::fprintf(stderr, "%s\n", error.what());
    Fail("an export of several banks is refused");
  }
}

// A merge into a bank of channels 1 to 105, the first ten of them in use: refused with the bank
// untouched, or a sound bank.
void Merge(std::string_view bytes) {
  BankRecord bank;
  bank.description = "MERGED";
  bank.channelCount = kHighestChannelCount;
  bank.firstChannel = 1.0f;
  bank.slotBase = 1;
  static BankRow row;
  row = BankRow{};
  for (long slot = 1; slot <= kHighestChannelCount; ++slot) {
    ChannelRecord& channel = row[static_cast<std::size_t>(slot)];
    channel.channelNumber = static_cast<std::int16_t>(slot);
    if (slot <= 10) {
      channel.frequency = Frequency::FromHertz(146'520'000 + 12'500 * slot);
      channel.description = StoredText("CHANNEL " + std::to_string(slot), kDescriptionWidth);
    }
  }
  const BankRow before = row;
  MergeReport report;
  try {
    report = MergeCsv(bytes, bank, row, MergeNames{"MERGED.#0", "fuzz.csv"});
  } catch (const CsvError&) {
    Check(row == before, "a merge of an unreadable CSV changed the bank");
    return;
  }
  if (report.refused) {
    Check(row == before && report.changed == 0, "a refused merge changed the bank");
    return;
  }
  Check((report.changed == 0) == (row == before), "changes said");
  CheckSound(bank, row, ImportOptionsOf(bank));
}

}  // namespace
}  // namespace kelvaro

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kelvaro;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  ImportOptions defaults;
  defaults.bankNumber = 7;
  defaults.description = "FUZZ \"QUOTED\" DESCRIPTION, LONGER THAN 27";
  Import(bytes, defaults);
  ImportOptions given = defaults;
  given.firstChannel = 100;
  given.channelCount = 105;
  Import(bytes, given);
  ImportBanks(bytes, size > 0 ? 1 + data[0] % kHighestChannelCount : 100);
  Merge(bytes);
  return 0;
}
