/*
 * Feeds CSV bytes to CsvReader and compares fields, record lines and error text with what is
 * expected. Records drives the reader to its end, and the tests read through it, the writer's test
 * included, so text from AppendCsvField is checked both as bytes and by reading it back.
 */
#include "files/csv.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kelvaro {
namespace {

// Every record of a file, as fields, with the line each began on.
struct Record {
  long line;
  std::vector<std::string> fields;
  bool operator==(const Record&) const = default;
};

std::vector<Record> Records(std::string_view bytes) {
  CsvReader reader(bytes);
  std::vector<Record> records;
  while (!reader.AtEnd()) {
    Record record{0, {}};
    reader.ReadRecord([&](long column, std::string_view text) {
      EXPECT_EQ(column, static_cast<long>(record.fields.size()));
      record.fields.emplace_back(text);
    });
    record.line = reader.RecordLine();
    records.push_back(record);
  }
  return records;
}

TEST(CsvReader, ReadsQuotesLineEndsAndAByteOrderMark) {
  const std::vector<Record> records = Records(
      "\xEF\xBB\xBF"
      "a,\"b,c\",\"say \"\"hi\"\"\"\r\n"
      "\"two\r\nlines\",x\"y\n"
      "\n"
      "last\r"
      ",");
  const std::vector<Record> expected = {
      {1, {"a", "b,c", "say \"hi\""}},
      {2, {"two\r\nlines", "x\"y"}},
      {4, {""}},
      {5, {"last"}},
      {6, {"", ""}},
  };
  EXPECT_EQ(records, expected);
}

TEST(CsvReader, AQuotedFieldLeftOpenNamesTheLineItOpenedOn) {
  try {
    Records("a\n\"open\nmore\n");
    FAIL() << "accepted";
  } catch (const CsvError& error) {
    EXPECT_STREQ(error.what(), "line 2: a quoted field is not closed before the end of the file");
    EXPECT_EQ(error.line, 2);
  }
}

TEST(CsvWriter, QuotesOnlyWhatNeedsItAndReadsBackAsItself) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"plain text", "plain text"},
      {"", ""},
      {"a,b", "\"a,b\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"two\nlines", "\"two\nlines\""},
      {"cr\r", "\"cr\r\""},
  };
  for (const auto& [text, written] : cases) {
    std::string out;
    AppendCsvField(out, text);
    EXPECT_EQ(out, written);
    // Two copies around a comma show that the quoting stops where the field does; the empty text
    // becomes a lone comma, read as two empty fields.
    const std::vector<Record> back = Records(out + "," + out);
    ASSERT_EQ(back.size(), 1u) << written;
    EXPECT_EQ(back[0].fields, (std::vector<std::string>{text, text}));
  }
}

}  // namespace
}  // namespace kelvaro
