// What every import reads a file's values with, whatever the format: the place of a value in
// messages, its text in code page 437 fitted to its field, its frequency, and the notices of
// what had to change, summed up past ten of a kind in one column.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bank/frequency.h"
#include "files/csv.h"

namespace kelvaro {

// The frequencies a channel holds: what the channel screens' frequency field shows, four places
// before the point at most (three after a minus sign), and not 0.
inline constexpr Frequency kHighestChannelFrequency = Frequency::FromHertz(9'999'999'999);
inline constexpr Frequency kLowestChannelFrequency = Frequency::FromHertz(-999'999'999);

// Where a value is in its file: a CSV cell (line and column), an XML element (line), or a JSON
// value (within its bookmark), with the name of its column or field.
struct Place {
  long line = 0;
  long column = 0;     // from 1; 0 where the file has no columns
  std::string name;    // of the column or field; empty for the row as a whole
  std::string within;  // where there is no line: "list 'General', bookmark 'Tower'"
  // "line 7, column 3 (Frequency): ", "line 7 (Frequency): ", "line 7: ",
  // "list 'General', bookmark 'Tower' (frequency): "
  std::string Text() const;
};

// A refusal of the file at a place: CsvError with the place's line and column.
[[noreturn]] void RefuseAt(const Place& place, const std::string& what);

// What a notice says, for the sums of notices.
enum class NoticeKind { Cut, Replaced, Rounded, Mode, Skipped };

// Whether a frequency of 0 is refused or stands for an empty channel.
enum class Zero { Refused, Empty };

class FieldReader {
 public:
  // With sumUp, notices of one kind in one column past the tenth are counted only, and said
  // by Summaries(); without it every notice is kept.
  explicit FieldReader(bool sumUp) : sumUp_(sumUp) {}

  // A cell's text in code page 437; refused when it is not UTF-8 or longer than kLongestCell.
  // What had to be replaced is said in notices, when given.
  std::string Text(const Place& place, std::string_view cell,
                   std::vector<std::string>* notices = nullptr);
  // A code page 437 text fitted to its field; a cut or a double quote made an apostrophe is
  // said in notices.
  std::string Fitted(const Place& place, const std::string& text, std::size_t width,
                     std::vector<std::string>& notices);
  // Text, then Fitted.
  std::string Field(const Place& place, std::string_view cell, std::size_t width,
                    std::vector<std::string>& notices);

  // The frequency of a cell in its unit; refused when it is no number or a frequency the
  // channels cannot hold (0 too, unless zero is Empty: then 0 gives an empty frequency).
  // A value rounded to the hertz is said in notices.
  Frequency ReadFrequency(const Place& place, std::string_view cell, FrequencyUnit unit,
                          std::vector<std::string>& notices, Zero zero = Zero::Refused,
                          bool exponent = false);

  // Adds a notice at a place: "line 7, column 3 (Name): " and the text.
  void Notice(const Place& place, NoticeKind kind, const std::string& text,
              std::vector<std::string>& notices);

  // One line for each kind and column whose notices were more than ten:
  // "... and 214 more cuts in Agency/Category".
  std::vector<std::string> Summaries() const;

 private:
  struct Count {
    std::string column;
    NoticeKind kind;
    long said = 0;
    long more = 0;
  };
  bool sumUp_;
  std::vector<Count> counts_;  // in the order of their first notice
};

// A header's or a field's name compared as the imports compare them: case and blanks aside.
bool SameName(std::string_view a, std::string_view b);

// "columns not read: FCC Callsign, Class Station Code" (what is "columns" or "fields"), or
// nothing for no names.
std::vector<std::string> NotRead(const std::string& what, const std::vector<std::string>& names);

}  // namespace kelvaro
