// gqrx's bookmarks.csv: semicolon-separated fields padded with blanks, "#" lines the header
// lines of its two tables, the tags (name and colour) and then the bookmarks. Its frequencies are
// in hertz; its rows are the channels in the file's order.
#include <array>

#include "bank/bank.h"
#include "files/import_readers.h"
#include "platform/ascii.h"

namespace kelvaro {

namespace {

// The values index both kColumnNames and the columns array of ReadGqrxBookmarks, so the order here
// and the order of the names must stay the same, with kColumnCount last.
enum Column : std::size_t { kFrequency, kName, kModulation, kTags, kColumnCount };
constexpr std::array<std::string_view, kColumnCount> kColumnNames = {"Frequency", "Name",
                                                                     "Modulation", "Tags"};
constexpr std::string_view kUntagged = "Untagged";

// gqrx's demodulators as a channel's mode; another name stays as it is (cut to three
// characters, and said).
std::string ModeOfModulation(std::string_view modulation) {
  struct Entry {
    std::string_view name;
    std::string_view mode;
  };
  // An empty mode is an answer too: "Raw I/Q" gives a channel without a mode instead of falling
  // through to its own name.
  static constexpr Entry kModes[] = {
      {"Narrow FM", "NFM"}, {"WFM (mono)", "WFM"}, {"WFM (stereo)", "WFM"}, {"WFM (oirt)", "WFM"},
      {"AM", "AM"},         {"AM-Sync", "AM"},     {"USB", "USB"},          {"LSB", "LSB"},
      {"CW-L", "CW"},       {"CW-U", "CW"},        {"Raw I/Q", ""},         {"Demod Off", ""},
  };
  for (const Entry& entry : kModes) {
    if (SameName(modulation, entry.name)) return std::string(entry.mode);
  }
  return std::string(TrimmedField(modulation));
}

// The lines of a file: LF, CR LF or a lone CR end one.
class Lines {
 public:
  explicit Lines(std::string_view bytes) : bytes_(bytes) {
    if (bytes_.substr(0, 3) == "\xEF\xBB\xBF") bytes_.remove_prefix(3);
  }
  // Hands out the next line without its end. Blank lines are returned and counted, so Number() is
  // the line's place in the file. "a\r\nb" gives "a" and then "b", the last line needing no end; a
  // line end at the very end of the file adds no empty line.
  bool Next(std::string_view& line) {
    if (position_ >= bytes_.size()) return false;
    ++number_;
    const std::size_t end = bytes_.find_first_of("\r\n", position_);
    line = bytes_.substr(position_, end == std::string_view::npos ? end : end - position_);
    position_ = end == std::string_view::npos ? bytes_.size() : end + 1;
    // The LF of a CR LF is stepped over here; left in place, it would come out as an empty line
    // and shift the line numbers.
    if (end != std::string_view::npos && bytes_[end] == '\r' && position_ < bytes_.size() &&
        bytes_[position_] == '\n') {
      ++position_;
    }
    return true;
  }
  long Number() const { return number_; }

 private:
  std::string_view bytes_;
  std::size_t position_ = 0;
  long number_ = 0;
};

// Holds at least one field even for an empty line, which is why callers may take front(). "a;b;"
// gives three, the last one empty. The fields are views into the line's bytes and must not outlive
// them.
std::vector<std::string_view> Fields(std::string_view line) {
  std::vector<std::string_view> fields;
  for (;;) {
    const std::size_t semicolon = line.find(';');
    fields.push_back(TrimmedField(line.substr(0, semicolon)));
    if (semicolon == std::string_view::npos) return fields;
    line.remove_prefix(semicolon + 1);
  }
}

// The first line that holds anything.
std::string_view FirstLine(std::string_view bytes) {
  Lines lines(bytes);
  std::string_view line;
  while (lines.Next(line)) {
    if (!TrimmedField(line).empty()) return TrimmedField(line);
  }
  return {};
}

// Expects a line already trimmed, since '#' must be its first character; blanks between '#' and
// the name do not matter.
bool IsHeader(std::string_view line, std::string_view first) {
  if (line.empty() || line.front() != '#') return false;
  return SameName(Fields(line.substr(1)).front(), first);
}

}  // namespace

// Judges by the first line that is not blank. "Frequency" alone is too common a word to decide on,
// so that header must also have a semicolon.
bool IsGqrxBookmarks(std::string_view bytes) {
  const std::string_view line = FirstLine(bytes);
  return IsHeader(line, "Tag name") ||
         (IsHeader(line, "Frequency") && line.find(';') != std::string_view::npos);
}

// A refusal met while reading lines ends the reading and is returned in rows.fault, along with
// what rows holds by then. UTF-16 text and a file without a bookmark header are thrown instead.
ImportRows ReadGqrxBookmarks(std::string_view bytes, const RowsWanted& wanted) {
  if (bytes.substr(0, 2) == "\xFF\xFE" || bytes.substr(0, 2) == "\xFE\xFF") {
    throw CsvError("the file is UTF-16 text; gqrx's bookmarks are read as UTF-8");
  }
  ImportRows rows;
  FieldReader fields(wanted.sumUp);
  RowCollector collector(wanted, rows);
  enum class Table { None, Tags, Bookmarks } table = Table::None;
  // 0 means that the header has no such column; cell() then gives an empty text, as it does for a
  // row too short to reach the column.
  std::array<long, kColumnCount> columns{};  // from 1
  Lines lines(bytes);
  std::string_view line;
  const auto at = [&](Column column) {
    return Place{lines.Number(), columns[column], std::string(kColumnNames[column]), {}};
  };
  const auto cell = [&](const std::vector<std::string_view>& cells, Column column) {
    const auto index = static_cast<std::size_t>(columns[column]);
    return index > 0 && index <= cells.size() ? cells[index - 1] : std::string_view();
  };
  try {
    while (lines.Next(line)) {
      if (TrimmedField(line).empty()) continue;
      if (TrimmedField(line).front() == '#') {
        const std::vector<std::string_view> names = Fields(TrimmedField(line).substr(1));
        if (SameName(names.front(), "Tag name")) {
          table = Table::Tags;
          continue;
        }
        // Other "#" lines are comments, and so is a header repeated inside the bookmark table: the
        // columns found first stay in force.
        if (!SameName(names.front(), "Frequency") || table == Table::Bookmarks) continue;
        table = Table::Bookmarks;
        std::vector<std::string> unread;
        for (std::size_t i = 0; i < names.size(); ++i) {
          bool read = false;
          for (std::size_t which = 0; which < kColumnCount; ++which) {
            // The first column of a name wins, and a second one of the same name is listed as not
            // read. "# Frequency ; Name ; Modulation ; Bandwidth ; Tags" gives columns 1, 2, 3 and
            // 5, with Bandwidth not read.
            if (columns[which] == 0 && SameName(names[i], kColumnNames[which])) {
              columns[which] = static_cast<long>(i) + 1;
              read = true;
            }
          }
          if (!read && !names[i].empty()) unread.emplace_back(names[i]);
        }
        rows.notices = NotRead("columns", unread);
        continue;
      }
      if (table == Table::Tags) continue;  // a tag and its colour: no channel
      if (table == Table::None) {
        RefuseAt(Place{lines.Number(), 0, {}, {}},
                 "a bookmark before the header line \"# Frequency ; Name ; ...\"");
      }
      const std::vector<std::string_view> cells = Fields(line);
      CsvRow row;
      row.line = lines.Number();
      // The format has no channel column, so a refusal of the channel number points at the line
      // alone.
      row.channelPlace = Place{row.line, 0, {}, {}};
      row.frequency = fields.ReadFrequency(at(kFrequency), cell(cells, kFrequency),
                                           FrequencyUnit::Hertz, row.notices);
      row.channel = collector.NextChannel(row.channelPlace);
      row.description = fields.Field(at(kName), cell(cells, kName), kDescriptionWidth, row.notices);
      // This call is made for its notices and its refusals, which quote the cell as the file has
      // it. The call inside Fitted converts the mode and passes no notices, or a replaced
      // character would be reported twice.
      fields.Text(at(kModulation), cell(cells, kModulation), &row.notices);
      row.mode = fields.Fitted(
          at(kModulation), fields.Text(at(kModulation), ModeOfModulation(cell(cells, kModulation))),
          kModeWidth, row.notices);
      // The first tag other than Untagged is the location, the others the other information.
      std::string location;
      std::string others;
      std::string_view tags = cell(cells, kTags);
      // "Untagged, Air, Tower,Local" gives the location "Air" and the others "Tower, Local". Empty
      // tags between commas are dropped.
      for (;;) {
        const std::size_t comma = tags.find(',');
        const std::string_view tag = TrimmedField(tags.substr(0, comma));
        if (!tag.empty() && !SameName(tag, kUntagged)) {
          if (location.empty()) {
            location = tag;
          } else {
            others += std::string(others.empty() ? "" : ", ") + std::string(tag);
          }
        }
        if (comma == std::string_view::npos) break;
        tags.remove_prefix(comma + 1);
      }
      row.location = fields.Field(at(kTags), location, kLocationWidth, row.notices);
      row.other = fields.Field(at(kTags), others, kOtherWidth, row.notices);
      collector.Add(std::move(row));
    }
  } catch (const CsvError& error) {
    rows.fault = error;
  }
  // With a fault already recorded, such as a bookmark before the header, that more exact message
  // stands and this one is not thrown.
  if (table != Table::Bookmarks && !rows.fault) {
    throw CsvError("the file has no header line of bookmarks (\"# Frequency ; Name ; ...\")");
  }
  rows.summaries = fields.Summaries();
  return rows;
}

}  // namespace kelvaro
