// The CSV that scanner-programming tools write: numbered channels, a name, the frequency in MHz,
// the modulation, a tone and the scan flags.
#include "bank/bank.h"
#include "files/import_readers.h"
#include "platform/ascii.h"

namespace kelvaro {

namespace {

enum Column : std::size_t {
  kChannel,
  kName,
  kFrequency,
  kModulation,
  kTone,
  kLockout,
  kPriority,
  kColumnCount
};
const std::vector<std::string_view> kColumnNames = {
    "Channel", "Name", "Frequency", "Modulation", "CTCSS/DCS", "Lockout", "Priority"};

// AUTO lets the scanner choose: a blank mode. AM, FM, NFM and the others stay as they are.
std::string ModeOfModulation(std::string_view modulation) {
  const std::string upper = UpperAscii(TrimmedField(modulation));
  return upper == "AUTO" ? std::string() : upper;
}

// A flag column set: "Yes", "On", "1", "True", "X" or the flag's own short name.
bool IsSet(std::string_view cell, std::string_view shortName) {
  const std::string_view text = TrimmedField(cell);
  for (std::string_view yes : {"YES", "Y", "ON", "1", "TRUE", "X"}) {
    if (EqualsIgnoringAsciiCase(text, yes)) return true;
  }
  return EqualsIgnoringAsciiCase(text, shortName);
}

}  // namespace

ImportRows ReadScannerCsv(std::string_view bytes, const RowsWanted& wanted) {
  CsvTable table(bytes, kColumnNames);
  table.Require(kFrequency);
  ImportRows rows;
  rows.notices = NotRead("columns", table.Unread());
  FieldReader fields(wanted.sumUp);
  RowCollector collector(wanted, rows);
  try {
    while (table.Next()) {
      CsvRow row;
      row.line = table.Line();
      const bool numbered = table.Has(kChannel);
      row.channelPlace = numbered ? table.At(kChannel) : Place{row.line, 0, {}, {}};
      if (numbered) row.channel = collector.ChannelOf(table.At(kChannel), table.Cell(kChannel));
      row.frequency = fields.ReadFrequency(table.At(kFrequency), table.Cell(kFrequency),
                                           FrequencyUnit::Megahertz, row.notices);
      if (!numbered) row.channel = collector.NextChannel(row.channelPlace);
      row.description =
          fields.Field(table.At(kName), table.Cell(kName), kDescriptionWidth, row.notices);
      const std::string modulation =
          fields.Text(table.At(kModulation), table.Cell(kModulation), &row.notices);
      row.mode = fields.Fitted(table.At(kModulation), ModeOfModulation(modulation), kModeWidth,
                               row.notices);

      // The tone, then L/O for a locked-out channel and PRI for a priority one.
      std::string other = fields.Text(table.At(kTone), ToneText(table.Cell(kTone)), &row.notices);
      for (const auto& [column, flag] : {std::pair{kLockout, "L/O"}, std::pair{kPriority, "PRI"}}) {
        if (IsSet(table.Cell(column), flag)) other += std::string(other.empty() ? "" : " ") + flag;
      }
      row.other = fields.Fitted(table.At(kTone), other, kOtherWidth, row.notices);
      collector.Add(std::move(row));
    }
  } catch (const CsvError& error) {
    rows.fault = error;
  }
  rows.summaries = fields.Summaries();
  return rows;
}

}  // namespace kelvaro
