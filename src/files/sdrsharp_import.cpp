// SDR#'s frequency list (Frequencies.xml): an ArrayOfMemoryEntry of MemoryEntry elements, each
// with its name, group, frequency in hertz and detector. Its entries are the channels in the
// file's order. The XML is read by pugixml, which expands no entity a DTD declares.
#include <algorithm>
#include <pugixml.hpp>

#include "bank/bank.h"
#include "files/import_readers.h"
#include "platform/ascii.h"

namespace kelvaro {

namespace {

// Recognises an XML list of frequencies by its root element and turns each entry into a row for
// the import. The recogniser and the reader parse the bytes separately, through the same loader.
// The reader throws when the text is not XML or has another root; a CsvError raised later, among
// the entries, is handed back in the result instead.
constexpr std::string_view kRoot = "ArrayOfMemoryEntry";
constexpr std::string_view kEntry = "MemoryEntry";

// The elements of an entry the import reads.
constexpr std::string_view kRead[] = {"Name", "GroupName", "Frequency", "DetectorType"};

// The result goes back through a reference because the reader needs its offset and description for
// the error message.
bool Load(std::string_view bytes, pugi::xml_document& document, pugi::xml_parse_result& result) {
  result =
      document.load_buffer(bytes.data(), bytes.size(), pugi::parse_default, pugi::encoding_auto);
  return static_cast<bool>(result);
}

}  // namespace

bool IsSdrsharpFrequencies(std::string_view bytes) {
  // Skips blanks and the bytes of a UTF-8 byte order mark. The first byte left must be '<', or FF,
  // FE or 0, with which UTF-16 or UTF-32 text can begin; anything else is turned down without a
  // parse.
  const std::size_t start = bytes.find_first_not_of(" \t\r\n\xEF\xBB\xBF");
  if (start == std::string_view::npos || (bytes[start] != '<' && bytes[start] != '\xFF' &&
                                          bytes[start] != '\xFE' && bytes[start] != '\0')) {
    return false;
  }
  pugi::xml_document document;
  pugi::xml_parse_result result;
  return Load(bytes, document, result) && document.document_element().name() == kRoot;
}

ImportRows ReadSdrsharpFrequencies(std::string_view bytes, const RowsWanted& wanted) {
  pugi::xml_document document;
  pugi::xml_parse_result result;
  if (!Load(bytes, document, result)) {
    throw CsvError("line " + std::to_string(LineOfOffset(bytes, result.offset)) +
                   ": the file is not XML: " + result.description());
  }
  const pugi::xml_node root = document.document_element();
  if (root.name() != kRoot) {
    throw CsvError("the file is no list of SDR#'s frequencies: its root element is not " +
                   std::string(kRoot));
  }
  ImportRows rows;
  FieldReader fields(wanted.sumUp);
  RowCollector collector(wanted, rows);
  std::vector<std::string> unread;
  try {
    for (const pugi::xml_node entry : root.children()) {
      // Stray text between entries is a node too and is passed over; only a foreign element is
      // refused.
      if (entry.type() != pugi::node_element) continue;
      const long line = LineOfOffset(bytes, entry.offset_debug());
      if (entry.name() != kEntry) {
        RefuseAt(Place{line, 0, {}, {}}, "an element other than MemoryEntry in the list");
      }
      for (const pugi::xml_node field : entry.children()) {
        if (field.type() != pugi::node_element) continue;
        bool read = false;
        for (std::string_view name : kRead) read = read || field.name() == name;
        // Each unread name is kept once, in the order first met, however many entries repeat it.
        if (!read && std::find(unread.begin(), unread.end(), field.name()) == unread.end()) {
          unread.emplace_back(field.name());
        }
      }
      // An element the entry lacks has no offset of its own, so its place falls back to the
      // entry's line.
      const auto at = [&](const char* name) {
        const pugi::xml_node element = entry.child(name);
        return Place{element ? LineOfOffset(bytes, element.offset_debug()) : line, 0, name, {}};
      };
      // A missing element gives empty text, not null, and of several with one name the first
      // counts. The view points into the document, which must outlive it.
      const auto text = [&](const char* name) -> std::string_view {
        return entry.child(name).text().get();
      };
      CsvRow row;
      row.line = line;
      row.channelPlace = Place{line, 0, {}, {}};
      // Tests presence only: an empty Frequency element passes and goes on to ReadFrequency as
      // empty text.
      if (!entry.child("Frequency")) RefuseAt(row.channelPlace, "the entry has no Frequency");
      row.frequency = fields.ReadFrequency(at("Frequency"), text("Frequency"), FrequencyUnit::Hertz,
                                           row.notices);
      row.channel = collector.NextChannel(row.channelPlace);
      row.description = fields.Field(at("Name"), text("Name"), kDescriptionWidth, row.notices);
      row.location = fields.Field(at("GroupName"), text("GroupName"), kLocationWidth, row.notices);
      // SDR#'s detectors (NFM, WFM, AM, DSB, LSB, USB, CW, RAW) are modes of three letters.
      row.mode = fields.Field(at("DetectorType"), UpperAscii(TrimmedField(text("DetectorType"))),
                              kModeWidth, row.notices);
      collector.Add(std::move(row));
    }
  } catch (const CsvError& error) {
    rows.fault = error;
  }
  // Stands after the catch, so the unread fields met before a fault are still reported.
  rows.notices = NotRead("fields", unread);
  rows.summaries = fields.Summaries();
  return rows;
}

}  // namespace kelvaro
