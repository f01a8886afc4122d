/*
 * Turns the cells of an import into the text and frequencies a channel stores, and words what is
 * said about them. A cell's text goes through Text, which converts it, and then Fitted, which
 * makes it fit its field; numbers go through ReadFrequency. A value that can be kept with a change
 * is reported through Notice, and one that cannot be kept ends in RefuseAt, which throws. The
 * counts behind Notice last as long as the FieldReader, so one reader serves a whole file and
 * Summaries is asked after the last cell.
 */
#include "files/import_fields.h"

#include "bank/bank.h"
#include "files/chirp_rows.h"
#include "files/csv.h"
#include "files/quoting.h"
#include "platform/ascii.h"
#include "platform/cp437.h"

namespace kelvaro {

namespace {

constexpr long kNoticesOfAKind = 10;

// From here up a value in a MHz column is taken for hertz or kilohertz.
constexpr Frequency kLikelyHertz = Frequency::FromHertz(10'000'000'000);

// The words complete the line built by Summaries, "... and 3 more cuts in Name", and so are
// plural.
const char* NoticesNamed(NoticeKind kind) {
  switch (kind) {
    case NoticeKind::Cut:
      return "cuts";
    case NoticeKind::Replaced:
      return "texts with characters replaced";
    case NoticeKind::Rounded:
      return "frequencies rounded";
    case NoticeKind::Mode:
      return "unknown modes";
    case NoticeKind::Skipped:
      return "empty memories skipped";
  }
  return "notices";
}

bool Blank(char c) {
  return c == ' ' || c == '\t';
}

}  // namespace

// The column is shown only along with a line. A place with nothing set gives an empty text,
// without the colon, so a message can stand alone.
std::string Place::Text() const {
  std::string text;
  if (line > 0) {
    text = "line " + std::to_string(line);
    if (column > 0) text += ", column " + std::to_string(column);
  } else {
    text = within;
  }
  if (!name.empty()) text += (text.empty() ? "(" : " (") + name + ")";
  return text.empty() ? text : text + ": ";
}

void RefuseAt(const Place& place, const std::string& what) {
  throw CsvError(place.Text() + what, place.line, place.line > 0 ? place.column : 0);
}

// The length is checked on the raw bytes, before any conversion. Without notices the replacements
// are made silently, which suits a caller that has already reported them for the same cell.
std::string FieldReader::Text(const Place& place, std::string_view cell,
                              std::vector<std::string>* notices) {
  if (cell.size() > kLongestCell) {
    RefuseAt(place, LongerThanACell());
  }
  bool valid = true;
  int replaced = 0;
  int blanked = 0;
  std::string text = Cp437FromUtf8(cell, &valid, &replaced, &blanked);
  if (!valid) RefuseAt(place, "the text is not UTF-8");
  if (notices != nullptr && (replaced > 0 || blanked > 0)) {
    std::string why;
    if (replaced > 0) why = "characters code page 437 lacks replaced by '?'";
    if (blanked > 0) why += std::string(why.empty() ? "" : ", ") + "control characters by blanks";
    Notice(place, NoticeKind::Replaced,
           QuotedValue(cell) + " is read as " + ShownText(text) + ": " + why, *notices);
  }
  return text;
}

std::string FieldReader::Fitted(const Place& place, const std::string& text, std::size_t width,
                                std::vector<std::string>& notices) {
  std::string stored = StoredText(text, width);
  // Losing the blanks on the right is no cut worth a notice, so the width is compared without
  // them. A double quote beyond the width is not mentioned either, as the cut removes it.
  const std::string_view kept = WithoutTrailingBlanks(text);
  std::string why;
  if (kept.size() > width) why = "cut to " + std::to_string(width) + " characters";
  if (kept.substr(0, width).find('"') != std::string_view::npos) {
    why += std::string(why.empty() ? "" : ", ") + "a double quote made an apostrophe";
  }
  if (!why.empty()) {
    Notice(place, NoticeKind::Cut,
           ShownText(text) + " is stored as " + ShownText(stored) + ": " + why, notices);
  }
  return stored;
}

std::string FieldReader::Field(const Place& place, std::string_view cell, std::size_t width,
                               std::vector<std::string>& notices) {
  // The conversion comes first because the width counts characters of code page 437, one byte
  // each, where UTF-8 may take several.
  return Fitted(place, Text(place, cell, &notices), width, notices);
}

Frequency FieldReader::ReadFrequency(const Place& place, std::string_view cell, FrequencyUnit unit,
                                     std::vector<std::string>& notices, Zero zero, bool exponent) {
  const bool megahertz = unit == FrequencyUnit::Megahertz;
  const char* const unitName = megahertz ? " MHz" : " Hz";
  const std::string_view number = TrimmedField(cell);
  // The namespace is needed: inside the class the plain name means this method, not the free
  // function.
  const FrequencyReading reading = kelvaro::ReadFrequency(number, unit, exponent);
  if (reading.fault == FrequencyReading::Fault::NotANumber) {
    RefuseAt(place, QuotedValue(cell) + " is not a frequency in " + (megahertz ? "MHz" : "hertz"));
  }
  const Frequency frequency = reading.frequency;
  // Only an exact 0 stands for an empty channel. A tiny value that rounds to 0 has its rounded
  // mark set and goes on to the refusal below.
  if (reading.read() && frequency.empty() && !reading.rounded && zero == Zero::Empty) {
    return frequency;
  }
  if (!reading.read() || frequency.empty() || frequency > kHighestChannelFrequency ||
      frequency < kLowestChannelFrequency) {
    std::string why = "a channel cannot hold the frequency " + ShortenedText(number) + unitName +
                      ": it must not be 0, and lie above -1000 MHz and below 10000 MHz";
    // 145500000 in a MHz column is far above the 10000 MHz limit and gets this hint; a value
    // refused for being 0 or too low does not.
    if (megahertz && (!reading.read() || frequency >= kLikelyHertz)) {
      why += "; the value looks like hertz or kilohertz, and the column is read in MHz";
    }
    RefuseAt(place, why);
  }
  if (reading.rounded) {
    Notice(place, NoticeKind::Rounded,
           ShortenedText(number) + unitName + " is rounded to the hertz: " +
               (megahertz ? CsvFrequency(frequency) : MessageFrequency(frequency) + " MHz"),
           notices);
  }
  return frequency;
}

void FieldReader::Notice(const Place& place, NoticeKind kind, const std::string& text,
                         std::vector<std::string>& notices) {
  if (!sumUp_) {
    notices.push_back(place.Text() + text);
    return;
  }
  // Kind and column together make a group, so cuts in Name do not use up the ten of cuts in Tags.
  // With twelve cuts in Name, ten are kept as notices and Summaries reports "... and 2 more cuts
  // in Name".
  Count* count = nullptr;
  for (Count& each : counts_) {
    if (each.kind == kind && each.column == place.name) count = &each;
  }
  if (count == nullptr) count = &counts_.emplace_back(Count{place.name, kind});
  if (count->said == kNoticesOfAKind) {
    ++count->more;
    return;
  }
  ++count->said;
  notices.push_back(place.Text() + text);
}

std::vector<std::string> FieldReader::Summaries() const {
  std::vector<std::string> lines;
  for (const Count& count : counts_) {
    if (count.more == 0) continue;
    std::string line =
        "... and " + std::to_string(count.more) + " more " + NoticesNamed(count.kind);
    if (!count.column.empty()) line += " in " + count.column;
    lines.push_back(line);
  }
  return lines;
}

// Blanks are skipped wherever they stand, so "Tag name" equals "tagname". Both texts must run out
// together: "AM" is not "AM-Sync". Case is ignored for ASCII letters alone.
bool SameName(std::string_view a, std::string_view b) {
  std::size_t i = 0;
  std::size_t j = 0;
  for (;;) {
    while (i < a.size() && Blank(a[i])) ++i;
    while (j < b.size() && Blank(b[j])) ++j;
    if (i == a.size() || j == b.size()) return i == a.size() && j == b.size();
    if (!EqualsIgnoringAsciiCase(a.substr(i, 1), b.substr(j, 1))) return false;
    ++i;
    ++j;
  }
}

// All the names go into a single notice, however many there are.
std::vector<std::string> NotRead(const std::string& what, const std::vector<std::string>& names) {
  if (names.empty()) return {};
  std::string line = what + " not read: ";
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) line += ", ";
    line += ListedName(names[i]);
  }
  return {line};
}

}  // namespace kelvaro
