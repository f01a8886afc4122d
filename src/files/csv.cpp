/*
 * Splits CSV bytes into fields and writes single fields back with the quoting the reader undoes.
 * ReadField takes one field per call, handing a quoted start to ReadQuoted, and both store bytes
 * through Keep, which enforces the length limit. The calls share position_, line_ and field_;
 * ReadField appends to field_ without clearing it, so it must be empty before each field.
 */
#include "files/csv.h"

namespace kelvaro {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

std::string LongerThanACell() {
  return "the value is longer than " + std::to_string(kLongestCell) + " bytes";
}

std::string_view TrimmedField(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

std::string_view WithoutTrailingBlanks(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

void AppendCsvField(std::string& out, std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
    out.append(text);
    return;
  }
  out.push_back('"');
  for (char c : text) {
    if (c == '"') out.push_back('"');
    out.push_back(c);
  }
  out.push_back('"');
}

CsvReader::CsvReader(std::string_view bytes) : bytes_(bytes) {
  // Left in, the mark would join the first field and hide a quote that opens it.
  if (bytes_.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
    position_ = kByteOrderMark.size();
  }
}

// True means a comma ended the field and another follows, even an empty one: "a," gives true, then
// false.
bool CsvReader::ReadField() {
  if (!AtEnd() && bytes_[position_] == '"') {
    ++position_;
    ReadQuoted();
  }
  while (!AtEnd()) {
    const char c = bytes_[position_++];
    if (c == ',') return true;
    if (c == '\n') {
      ++line_;
      return false;
    }
    if (c == '\r') {
      if (!AtEnd() && bytes_[position_] == '\n') ++position_;
      ++line_;
      return false;
    }
    // A quote after the closing one, or inside an unquoted field, is taken as it stands.
    Keep(c);
  }
  return false;
}

void CsvReader::Keep(char c) {
  // A field is never held beyond the longest a file may have: a huge one costs no memory.
  if (field_.size() == kLongestCell) {
    throw CsvError("line " + std::to_string(recordLine_) + ", column " +
                       std::to_string(column_ + 1) + ": " + LongerThanACell(),
                   recordLine_, column_ + 1);
  }
  field_.push_back(c);
}

void CsvReader::ReadQuoted() {
  const long opened = line_;
  for (;;) {
    if (AtEnd()) {
      throw CsvError("line " + std::to_string(opened) +
                         ": a quoted field is not closed before the end of the file",
                     opened);
    }
    const char c = bytes_[position_++];
    if (c == '"') {
      if (AtEnd() || bytes_[position_] != '"') return;
      ++position_;
    } else if (c == '\n') {
      ++line_;
    } else if (c == '\r') {
      // In a CR LF pair the LF does the counting, so the pair adds one line.
      if (AtEnd() || bytes_[position_] != '\n') ++line_;
    }
    Keep(c);
  }
}

}  // namespace kelvaro
