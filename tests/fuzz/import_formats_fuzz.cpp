// libFuzzer target of the JSON and XML imports (SDR++'s bookmarks, SDR#'s frequency list). The
// libraries parse the bytes; what is checked is the import's mapping of what they give: a file
// is refused with a CsvError and the bank untouched, or it gives a sound bank whose channels are
// numbered in the file's order, each frequency one a channel holds and each text its field's
// width; the same bytes cut into banks give banks that a bank file holds.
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

void Check(bool condition, const char* what, long a = 0) {
  if (condition) return;
  std::fprintf(stderr, "import formats fuzz: %s (%ld)\n", what, a);
  std::abort();
}

void CheckChannels(const BankRecord& bank, const BankRow& row, bool numberedInOrder) {
  Check(bank.channelCount >= 1 && bank.channelCount <= kHighestChannelCount, "channel count",
        bank.channelCount);
  long expected = static_cast<long>(bank.firstChannel);
  for (long slot = 0; slot < kSlotCount; ++slot) {
    const ChannelRecord& record = row[static_cast<std::size_t>(slot)];
    Check(record.mode.size() == kModeWidth && record.location.size() == kLocationWidth &&
              record.description.size() == kDescriptionWidth && record.other.size() == kOtherWidth,
          "text widths", slot);
    if (record.frequency.empty()) continue;
    Check(
        record.frequency >= kLowestChannelFrequency && record.frequency <= kHighestChannelFrequency,
        "a frequency no channel holds", slot);
    Check(record.description.find('"') == std::string::npos, "a double quote in a text", slot);
    if (numberedInOrder) {
      Check(record.channelNumber == expected, "channels not in the file's order", slot);
      ++expected;
    }
  }
}

void Import(std::string_view bytes, ImportFormat format) {
  ImportOptions options;
  options.format = format;
  options.bankNumber = 4;
  options.description = "FUZZ";
  BankRecord bank;
  bank.description = "UNTOUCHED";
  const BankRecord untouched = bank;
  static BankRow row;
  row = BankRow{};
  row[7].frequency = 1.0_MHz;
  const BankRow untouchedRow = row;
  std::vector<std::string> notices;
  try {
    ImportCsv(bytes, options, bank, row, &notices);
  } catch (const CsvError&) {
    Check(bank == untouched && row == untouchedRow, "a refused file changed the bank");
    return;
  }
  Check(bank.firstChannel == 1.0f, "the first channel of a list numbered in order");
  CheckChannels(bank, row, true);
  for (const std::string& notice : notices) {
    Check(notice.find('\n') == std::string::npos && notice.size() < 1000, "a notice's line",
          static_cast<long>(notice.size()));
  }
  BankRecord read;
  auto readRow = std::make_unique<BankRow>();
  try {
    ParseBankFile(WriteBankFile(bank, row), read, *readRow);
  } catch (const Fault& fault) {
    Check(false, "the bank file of an import is refused", fault.number);
  }
  for (long slot = 0; slot < kSlotCount; ++slot) {
    Check((*readRow)[static_cast<std::size_t>(slot)].frequency ==
              row[static_cast<std::size_t>(slot)].frequency,
          "the bank file changed a frequency", slot);
  }
}

void ImportBanks(std::string_view bytes, ImportFormat format, int bankSize) {
  std::vector<NamedBank> banks;
  try {
    banks = ImportCsvBanks(bytes, bankSize, "FUZZ", nullptr, format);
  } catch (const CsvError&) {
    return;
  }
  Check(!banks.empty() && banks.size() <= static_cast<std::size_t>(kBankCount), "bank count",
        static_cast<long>(banks.size()));
  for (const NamedBank& bank : banks) {
    Check(BankNumberOfFileName(bank.fileName) == bank.header.bankNumber, "a bank file's name");
    CheckChannels(bank.header, *bank.row, false);
  }
}

}  // namespace
}  // namespace kelvaro

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kelvaro;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  for (ImportFormat format : {ImportFormat::Sdrpp, ImportFormat::Sdrsharp}) {
    Import(bytes, format);
    ImportBanks(bytes, format, size > 0 ? 1 + data[0] % kHighestChannelCount : 100);
  }
  return 0;
}
