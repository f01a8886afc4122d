// SDR++'s frequency manager (frequency_manager_config.json): lists of bookmarks, each with its
// frequency in hertz and a mode number. Its bookmarks are the channels in the file's order (SDR++
// writes each list's names sorted), the lists one after another.
#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <nlohmann/json.hpp>

#include "bank/bank.h"
#include "files/import_readers.h"
#include "files/quoting.h"

namespace kelvaro {

namespace {

using Json = nlohmann::ordered_json;

// Stops at the first key of the outermost object: whether it is an object with "lists".
class ListsKey {
 public:
  bool null() { return Value(); }
  bool boolean(bool) { return Value(); }
  bool number_integer(Json::number_integer_t) { return Value(); }
  bool number_unsigned(Json::number_unsigned_t) { return Value(); }
  bool number_float(Json::number_float_t, const std::string&) { return Value(); }
  bool string(std::string&) { return Value(); }
  bool binary(Json::binary_t&) { return Value(); }
  bool start_object(std::size_t) {
    if (depth_ == 0) object_ = true;
    ++depth_;
    return true;
  }
  bool key(std::string& name) {
    if (depth_ == 1 && name == "lists") found = true;
    return !found;
  }
  bool end_object() { return --depth_ > 0; }
  bool start_array(std::size_t) {
    ++depth_;
    return object_;
  }
  bool end_array() { return --depth_ > 0; }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) {
    return false;
  }

  bool found = false;

 private:
  bool Value() { return object_; }
  int depth_ = 0;
  bool object_ = false;
};

// SDR++'s demodulators by their numbers.
constexpr std::string_view kModes[] = {"NFM", "WFM", "AM", "DSB", "USB", "CW", "LSB", "RAW"};

// A JSON number's digits: a whole number as it is, a double (SDR++ writes its frequencies so)
// as the shortest decimal that reads back as the same double, which gives back the digits the
// file holds wherever they are fewer than 16.
std::string HertzDigits(const Json& number) {
  if (!number.is_number_float()) return number.dump();
  std::array<char, 400> digits;
  const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), number.get<double>(),
                                 std::chars_format::fixed);
  return std::string(digits.data(), end.ptr);
}

}  // namespace

bool IsSdrppBookmarks(std::string_view bytes) {
  ListsKey handler;
  Json::sax_parse(bytes.data(), bytes.data() + bytes.size(), &handler);
  return handler.found;
}

ImportRows ReadSdrppBookmarks(std::string_view bytes, const RowsWanted& wanted) {
  Json root;
  try {
    root = Json::parse(bytes.begin(), bytes.end());
  } catch (const Json::parse_error& error) {
    throw CsvError("line " +
                   std::to_string(LineOfOffset(bytes, static_cast<std::ptrdiff_t>(error.byte))) +
                   ": the file is not JSON as SDR++ writes it");
  } catch (const Json::exception&) {
    // A number beyond a double's range.
    throw CsvError("the file is not JSON as SDR++ writes it: it holds a number too large");
  }
  if (!root.is_object() || !root.contains("lists") || !root["lists"].is_object()) {
    throw CsvError("the file is no list of SDR++'s bookmarks: it holds no object \"lists\"");
  }
  ImportRows rows;
  FieldReader fields(wanted.sumUp);
  RowCollector collector(wanted, rows);
  std::vector<std::string> unread;
  try {
    for (const auto& [listName, list] : root["lists"].items()) {
      const std::string listText = "list " + QuotedValue(listName);
      if (!list.is_object() || !list.contains("bookmarks") || !list["bookmarks"].is_object()) {
        RefuseAt(Place{0, 0, {}, listText}, "the list holds no object \"bookmarks\"");
      }
      for (const auto& [name, bookmark] : list["bookmarks"].items()) {
        CsvRow row;
        const std::string within = listText + ", bookmark " + QuotedValue(name);
        const auto at = [&](const char* field) { return Place{0, 0, field, within}; };
        row.channelPlace = Place{0, 0, {}, within};
        if (!bookmark.is_object() || !bookmark.contains("frequency")) {
          RefuseAt(row.channelPlace, "the bookmark has no frequency");
        }
        for (const auto& [field, value] : bookmark.items()) {
          if (field != "frequency" && field != "mode" &&
              std::find(unread.begin(), unread.end(), field) == unread.end()) {
            unread.push_back(field);
          }
        }
        const Json& frequency = bookmark["frequency"];
        if (!frequency.is_number()) RefuseAt(at("frequency"), "the frequency is not a number");
        const std::string digits = HertzDigits(frequency);
        row.frequency = fields.ReadFrequency(at("frequency"), digits, FrequencyUnit::Hertz,
                                             row.notices, Zero::Refused, true);
        row.channel = collector.NextChannel(row.channelPlace);
        row.description = fields.Field(at("name"), name, kDescriptionWidth, row.notices);
        row.location = fields.Field(at("list"), listName, kLocationWidth, row.notices);
        if (bookmark.contains("mode")) {
          const Json& mode = bookmark["mode"];
          const bool known =
              mode.is_number_unsigned() && mode.get<std::uint64_t>() < std::size(kModes);
          if (known) {
            row.mode = StoredText(kModes[mode.get<std::uint64_t>()], kModeWidth);
          } else {
            const std::string shown = mode.dump();
            fields.Notice(at("mode"), NoticeKind::Mode,
                          "mode " + QuotedValue(shown) +
                              " is none of SDR++'s (0 to 7): the mode is left blank",
                          row.notices);
          }
        }
        collector.Add(std::move(row));
      }
    }
  } catch (const CsvError& error) {
    rows.fault = error;
  }
  rows.notices = NotRead("fields", unread);
  rows.summaries = fields.Summaries();
  return rows;
}

}  // namespace kelvaro
