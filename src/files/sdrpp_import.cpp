// SDR++'s frequency manager (frequency_manager_config.json): lists of bookmarks, each with its
// frequency in hertz and a mode number. Its bookmarks are the channels in the file's order (SDR++
// writes each list's names sorted), the lists one after another.
#include <algorithm>
#include <cstdint>
#include <nlohmann/json.hpp>

#include "bank/bank.h"
#include "files/import_readers.h"
#include "files/quoting.h"

namespace kelvaro {

namespace {

using Json = nlohmann::ordered_json;

// The subtype of the binary values that stand for a number's text.
constexpr std::uint8_t kNumberText = 1;

// Builds the document as the library's own parser builds it, in the file's order, except that a
// number with a fraction or an exponent is kept as its text, so that a frequency is read from
// its digits exactly and never through a double.
class ExactNumbers {
 public:
  explicit ExactNumbers(Json& root) : dom_(root, false) {}

  bool null() { return dom_.null(); }
  bool boolean(bool value) { return dom_.boolean(value); }
  bool number_integer(Json::number_integer_t value) { return dom_.number_integer(value); }
  bool number_unsigned(Json::number_unsigned_t value) { return dom_.number_unsigned(value); }
  bool number_float(Json::number_float_t, const std::string& text) {
    Json::binary_t digits(std::vector<std::uint8_t>(text.begin(), text.end()), kNumberText);
    return dom_.binary(digits);
  }
  bool string(std::string& value) { return dom_.string(value); }
  bool binary(Json::binary_t& value) { return dom_.binary(value); }
  bool start_object(std::size_t elements) { return dom_.start_object(elements); }
  bool key(std::string& name) { return dom_.key(name); }
  bool end_object() { return dom_.end_object(); }
  bool start_array(std::size_t elements) { return dom_.start_array(elements); }
  bool end_array() { return dom_.end_array(); }
  bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception&) {
    failedAt = position;
    return false;
  }

  std::size_t failedAt = 0;

 private:
  nlohmann::detail::json_sax_dom_parser<Json> dom_;
};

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

long LineOf(std::string_view bytes, std::size_t position) {
  long line = 1;
  for (std::size_t i = 0; i < position && i < bytes.size(); ++i) line += bytes[i] == '\n';
  return line;
}

}  // namespace

bool IsSdrppBookmarks(std::string_view bytes) {
  ListsKey handler;
  Json::sax_parse(bytes.data(), bytes.data() + bytes.size(), &handler);
  return handler.found;
}

ImportRows ReadSdrppBookmarks(std::string_view bytes, const RowsWanted& wanted) {
  Json root;
  ExactNumbers builder(root);
  if (!Json::sax_parse(bytes.data(), bytes.data() + bytes.size(), &builder)) {
    throw CsvError("line " + std::to_string(LineOf(bytes, builder.failedAt)) +
                   ": the file is not JSON as SDR++ writes it");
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
        std::string digits;
        if (frequency.is_binary() && frequency.get_binary().subtype() == kNumberText) {
          digits.assign(frequency.get_binary().begin(), frequency.get_binary().end());
        } else if (frequency.is_number_integer()) {
          digits = frequency.dump();
        } else {
          RefuseAt(at("frequency"), "the frequency is not a number");
        }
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
            std::string shown =
                mode.is_binary() ? std::string(mode.get_binary().begin(), mode.get_binary().end())
                                 : mode.dump();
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
