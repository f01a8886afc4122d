// The formats the import reads, each known by its content: CHIRP's CSV, RadioReference's CSV
// download, the CSV of scanner-programming tools, gqrx's bookmarks, SDR++'s frequency manager
// (JSON) and SDR#'s frequency list (XML).
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "files/chirp_rows.h"

namespace kelvaro {

enum class ImportFormat { Chirp, RadioReference, Scanner, Gqrx, Sdrpp, Sdrsharp };

// The names --format takes, in the order a file is recognised: "chirp", "radioreference", ...
std::string_view ImportFormatName(ImportFormat format);
std::optional<ImportFormat> ImportFormatNamed(std::string_view name);
// "chirp, radioreference, scanner, gqrx, sdrpp, sdrsharp"
std::string ImportFormatNames();

// The format of a file by its content: a header with Frequency Output is RadioReference's; one
// with Channel and Modulation and no Location the scanner-programming CSV; a file whose first
// line begins "# Tag name" or "# Frequency ;" gqrx's; a JSON object with "lists" SDR++'s; an XML
// document whose root is ArrayOfMemoryEntry SDR#'s; any other file CHIRP's.
ImportFormat RecognisedFormat(std::string_view bytes);

// What the imports ask of the rows: the number of the first row for the formats that number
// their rows by their order, at most how many rows, and whether notices are summed up.
struct RowsWanted {
  long firstRow = 1;
  std::size_t mostRows = static_cast<std::size_t>(-1);
  bool sumUp = true;
};

// The rows of a file in a format, or in the format it is recognised as. Throws CsvError for a
// file that fits no format or whose header is refused; a refused row is kept in fault.
ImportRows ReadImportRows(std::string_view bytes, std::optional<ImportFormat> format,
                          const RowsWanted& wanted);

}  // namespace kelvaro
