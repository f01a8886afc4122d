// CSV records, read and written: fields, quoting and lines. Line numbers count LF, CR LF and a
// lone CR alike.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace kelvaro {

// A CSV file that is refused. The message names the line and the column where it applies
// ("line 7, column 3 (Frequency): 'abc' is not a number"); line and column are 0 where not.
struct CsvError : std::runtime_error {
  CsvError(const std::string& message, long lineNumber = 0, long columnNumber = 0)
      : std::runtime_error(message), line(lineNumber), column(columnNumber) {}
  long line;
  long column;
};

// The longest value one field (a cell) of a file may hold; no format needs more.
inline constexpr std::size_t kLongestCell = 4096;
// What the refusal of a longer one says: "the value is longer than 4096 bytes".
std::string LongerThanACell();

// A field without the blanks and tabs around it.
std::string_view TrimmedField(std::string_view text);
// A text without the blanks that pad it on the right.
std::string_view WithoutTrailingBlanks(std::string_view text);

// Appends a field as CSV writes it: quoted when it holds a comma, a quote or a line end.
void AppendCsvField(std::string& out, std::string_view text);

// Reads CSV records one field at a time; fields are handed to a visitor, so a record of a
// great many fields costs no memory. A byte-order mark at the start is passed over.
class CsvReader {
 public:
  explicit CsvReader(std::string_view bytes);

  bool AtEnd() const { return position_ >= bytes_.size(); }
  // The line the record read last began on.
  long RecordLine() const { return recordLine_; }

  // Reads one record, calling visit(column, text) for each field, columns from 0. Returns
  // whether any field held something. Throws CsvError for a quoted field left open, and for a
  // field longer than kLongestCell (its column from 1 in the error).
  template <typename Visit>
  bool ReadRecord(Visit&& visit) {
    recordLine_ = line_;
    bool anything = false;
    long column = 0;
    for (;;) {
      field_.clear();
      column_ = column;
      const bool more = ReadField();
      anything = anything || !field_.empty();
      visit(column, std::string_view(field_));
      ++column;
      if (!more) return anything;
    }
  }

 private:
  // Reads one field into field_; true when another field of the record follows.
  bool ReadField();
  void ReadQuoted();
  void Keep(char c);

  std::string_view bytes_;
  std::size_t position_ = 0;
  long line_ = 1;
  long recordLine_ = 1;
  long column_ = 0;
  std::string field_;
};

}  // namespace kelvaro
