/*
 * Gives the format readers their common tools: finding CSV columns, numbering and gathering rows,
 * and normalising tones. A CsvTable matches the wanted names against the header once, in its
 * constructor; each call of Next then replaces the cells with those of the next record, so a cell
 * must be used before Next is called again. A RowCollector supplies the channel, counted or parsed
 * from a cell, and takes the finished row through Add, which enforces the limit on rows.
 */
#include "files/import_readers.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>

#include "bank/bank.h"
#include "files/quoting.h"
#include "platform/ascii.h"

namespace kelvaro {

namespace {

// Takes digits with at most one point and no sign: "103.5", ".5" and "5." pass, while "", "." and
// "1.2.3" do not.
bool IsNumber(std::string_view text) {
  bool digit = false;
  bool point = false;
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      digit = true;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  return digit;
}

}  // namespace

long RowCollector::NextChannel(const Place& row) {
  // The count is raised only once the number has passed the check: with a first row of 100, the
  // calls give 100, 101, 102 and so on.
  const long channel = wanted_.firstRow + counted_;
  if (channel > kHighestChannelNumber) {
    RefuseAt(row, "channel " + std::to_string(channel) + " is beyond the channel numbers");
  }
  ++counted_;
  return channel;
}

long RowCollector::ChannelOf(const Place& cell, std::string_view text) {
  const std::string_view digits = TrimmedField(text);
  std::string_view number = digits;
  // from_chars accepts a minus sign but no plus sign, so a leading plus is dropped first.
  if (!number.empty() && number.front() == '+') number.remove_prefix(1);
  long value = 0;
  const auto result = std::from_chars(number.data(), number.data() + number.size(), value);
  // Text that is no number is told apart from a number out of range. For "12a" the parse stops at
  // the "a" and is refused here; a number too big for a long is still consumed to its last digit,
  // so it passes on to the range check below.
  if (number.empty() || result.ptr != number.data() + number.size()) {
    RefuseAt(cell, QuotedValue(text) + " is not a channel number");
  }
  if (result.ec != std::errc() || value < kLowestChannelNumber || value > kHighestChannelNumber) {
    RefuseAt(cell, "channel " + ShortenedText(digits) +
                       " is beyond the channel numbers a bank holds (" +
                       std::to_string(kLowestChannelNumber) + " to " +
                       std::to_string(kHighestChannelNumber) + ")");
  }
  // emplace leaves an existing entry alone, so for a repeated channel the iterator gives the line
  // where it was first read.
  const auto [earlier, added] = lineOfChannel_.emplace(value, cell.line);
  if (!added) {
    RefuseAt(cell, "channel " + std::to_string(value) + " is on line " +
                       std::to_string(earlier->second) + " already");
  }
  return value;
}

void RowCollector::Add(CsvRow row) {
  if (rows_.rows.size() == wanted_.mostRows) {
    // The refusal concerns the whole row, so the place keeps its line but loses its column and
    // name.
    Place where = row.channelPlace;
    where.column = 0;
    where.name.clear();
    RefuseAt(where, "more than " + std::to_string(kSlotCount) +
                        " channels; a bank holds at most 105 (106 from a first channel of 0, "
                        "100, 200, ... or 900)");
  }
  rows_.rows.push_back(std::move(row));
}

CsvTable::CsvTable(std::string_view bytes, std::vector<std::string_view> names)
    : reader_(bytes), names_(std::move(names)), columns_(names_.size(), 0), cells_(names_.size()) {
  // Either byte order of the UTF-16 mark is refused before any record is read.
  if (bytes.substr(0, 2) == "\xFF\xFE" || bytes.substr(0, 2) == "\xFE\xFF") {
    throw CsvError("the file is UTF-16 text; CSV files are read as UTF-8");
  }
  bool anything = false;
  while (!anything && !reader_.AtEnd()) {
    // Emptied on each pass, so that a blank record before the header leaves no names behind.
    header_.clear();
    anything = reader_.ReadRecord([&](long column, std::string_view name) {
      header_.emplace_back(TrimmedField(name));
      for (std::size_t which = 0; which < names_.size(); ++which) {
        // Columns are stored from 1, which leaves 0 to mean "not found"; testing for 0 also keeps
        // the first of two equal names. In "Name,Frequency,Frequency" the column for Frequency is
        // 2.
        if (columns_[which] == 0 && SameName(name, names_[which])) columns_[which] = column + 1;
      }
    });
  }
  if (!anything) throw CsvError("the file is empty: there is no header line");
  headerLine_ = reader_.RecordLine();
}

void CsvTable::Require(std::size_t which) const {
  if (Has(which)) return;
  throw CsvError("line " + std::to_string(headerLine_) + ": the header line names no " +
                     std::string(names_[which]) + " column",
                 headerLine_);
}

std::vector<std::string> CsvTable::Unread(const std::vector<std::string_view>& quiet) const {
  std::vector<std::string> unread;
  for (std::size_t column = 0; column < header_.size(); ++column) {
    const std::string& name = header_[column];
    if (name.empty()) continue;
    bool read = false;
    // Compared by position, not by name, so the second of two columns with the same name counts as
    // unread unless quiet lists it.
    for (long at : columns_) read = read || at == static_cast<long>(column) + 1;
    for (std::string_view known : quiet) read = read || SameName(name, known);
    if (!read) unread.push_back(name);
  }
  return unread;
}

bool CsvTable::Next() {
  while (!reader_.AtEnd()) {
    // A record shorter than the header sets only the cells it has; without this the others would
    // still hold the previous row's text.
    for (std::string& cell : cells_) cell.clear();
    bool anything = false;
    try {
      anything = reader_.ReadRecord([&](long column, std::string_view text) {
        for (std::size_t which = 0; which < names_.size(); ++which) {
          if (columns_[which] == column + 1) cells_[which] = text;
        }
      });
    } catch (const CsvError& error) {
      // A field too long: named by its column where the column is read.
      for (std::size_t which = 0; which < names_.size() && error.column > 0; ++which) {
        if (columns_[which] == error.column) {
          RefuseAt(Place{error.line, error.column, std::string(names_[which]), {}},
                   LongerThanACell());
        }
      }
      throw;
    }
    if (anything) return true;  // otherwise a blank line, or one of empty fields
  }
  return false;
}

long LineOfOffset(std::string_view bytes, std::ptrdiff_t offset) {
  const std::size_t end = offset > 0 ? std::min(static_cast<std::size_t>(offset), bytes.size()) : 0;
  return 1 + static_cast<long>(std::count(bytes.begin(), bytes.begin() + end, '\n'));
}

std::string ToneText(std::string_view tone) {
  // The tone and its kind in either order ("103.5 PL", "PL 103.5", "D023N"); a bare number is a
  // CTCSS tone, "D" and three digits a DCS code.
  std::string_view text = TrimmedField(tone);
  if (text.empty() || EqualsIgnoringAsciiCase(text, "CSQ") ||
      EqualsIgnoringAsciiCase(text, "OFF") || EqualsIgnoringAsciiCase(text, "NONE") ||
      text == "0" || text == "0.0") {
    return {};
  }
  if (IsNumber(text)) return "PL " + std::string(text);
  // IsNumber lets a point through, so the three characters are also searched for one: "D023" and
  // "D023N" become "DPL 023", "D023I" becomes "DPL 023 I", and "D2.3" is not taken as a code.
  if (text.size() >= 4 && (text[0] == 'D' || text[0] == 'd') && IsNumber(text.substr(1, 3)) &&
      text.substr(1, 3).find('.') == std::string_view::npos &&
      (text.size() == 4 || (text.size() == 5 && (text[4] == 'N' || text[4] == 'I' ||
                                                 text[4] == 'n' || text[4] == 'i')))) {
    return "DPL " + std::string(text.substr(1, 3)) +
           (text.size() == 5 && (text[4] == 'I' || text[4] == 'i') ? " I" : "");
  }
  const std::size_t blank = text.find(' ');
  if (blank != std::string_view::npos) {
    const std::string_view first = TrimmedField(text.substr(0, blank));
    const std::string_view second = TrimmedField(text.substr(blank + 1));
    // Only a number followed by something else is turned round: "103.5 pl" becomes "PL 103.5".
    // Text with the kind in front falls through and is returned trimmed but otherwise unchanged.
    if (IsNumber(first) && !second.empty() && !IsNumber(second)) {
      return UpperAscii(std::string(second)) + " " + std::string(first);
    }
  }
  return std::string(text);
}

}  // namespace kelvaro
