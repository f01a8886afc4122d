// RadioReference's CSV download of a county's or an agency's frequencies. Its rows hold no
// channel numbers: they are the channels in the file's order.
#include "bank/bank.h"
#include "files/import_readers.h"
#include "platform/ascii.h"

namespace kelvaro {

namespace {

enum Column : std::size_t {
  kFrequency,
  kAgency,
  kCounty,
  kDescription,
  kAlphaTag,
  kTone,
  kMode,
  kTag,
  kColumnCount
};
const std::vector<std::string_view> kColumnNames = {
    "Frequency Output", "Agency/Category", "County", "Description",
    "Alpha Tag",        "PL Output Tone",  "Mode",   "Tag"};

// RadioReference's modes: FMN is narrow FM; FM, AM, P25, DMR, DE, TE and the others stay as they
// are (a longer one is cut to the mode's three characters, and said).
std::string ModeOfRadioReference(std::string_view mode) {
  const std::string upper = UpperAscii(TrimmedField(mode));
  return upper == "FMN" ? "NFM" : upper;
}

std::string Joined(const std::string& first, const std::string& second) {
  if (first.empty()) return second;
  if (second.empty()) return first;
  return first + " " + second;
}

}  // namespace

ImportRows ReadRadioReferenceCsv(std::string_view bytes, const RowsWanted& wanted) {
  CsvTable table(bytes, kColumnNames);
  table.Require(kFrequency);
  ImportRows rows;
  rows.notices = NotRead("columns", table.Unread());
  FieldReader fields(wanted.sumUp);
  RowCollector collector(wanted, rows);
  const auto text = [&](Column column, CsvRow& row) {
    return std::string(WithoutTrailingBlanks(
        TrimmedField(fields.Text(table.At(column), table.Cell(column), &row.notices))));
  };
  try {
    while (table.Next()) {
      CsvRow row;
      row.line = table.Line();
      row.channelPlace = Place{row.line, 0, {}, {}};
      row.frequency = fields.ReadFrequency(table.At(kFrequency), table.Cell(kFrequency),
                                           FrequencyUnit::Megahertz, row.notices);
      row.channel = collector.NextChannel(row.channelPlace);

      // The Alpha Tag is the name a scanner shows; without one the Description, or the Tag.
      const std::string alphaTag = text(kAlphaTag, row);
      const std::string description = text(kDescription, row);
      const std::string tag = text(kTag, row);
      Column named = kAlphaTag;
      if (alphaTag.empty()) named = description.empty() ? kTag : kDescription;
      const std::string& name =
          named == kAlphaTag ? alphaTag : (named == kDescription ? description : tag);
      row.description = fields.Fitted(table.At(named), name, kDescriptionWidth, row.notices);

      // A state-wide download's County stands in for an empty Agency/Category.
      const std::string agency = text(kAgency, row);
      const Column where = agency.empty() ? kCounty : kAgency;
      row.location = fields.Fitted(table.At(where), agency.empty() ? text(kCounty, row) : agency,
                                   kLocationWidth, row.notices);

      // The tone first, so that a cut takes the end of the description.
      const std::string tone = ToneText(table.Cell(kTone));
      const std::string other =
          Joined(fields.Text(table.At(kTone), tone), named == kAlphaTag ? description : "");
      row.other =
          fields.Fitted(table.At(named == kAlphaTag && !description.empty() ? kDescription : kTone),
                        other, kOtherWidth, row.notices);

      const std::string mode = fields.Text(table.At(kMode), table.Cell(kMode), &row.notices);
      row.mode =
          fields.Fitted(table.At(kMode), ModeOfRadioReference(mode), kModeWidth, row.notices);
      collector.Add(std::move(row));
    }
  } catch (const CsvError& error) {
    rows.fault = error;
  }
  rows.summaries = fields.Summaries();
  return rows;
}

}  // namespace kelvaro
