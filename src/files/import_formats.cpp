/*
 * Chooses the reader for an import file and runs it. One table ties each format to its name and
 * its reader function, and the name lookups, the list of names and the dispatch all go through it.
 * When the caller gives no format the content decides: the CSV header first, then the gqrx, SDR++
 * and SDR# checks, with CHIRP as what is left over. That leftover must still show a Frequency
 * column before its reader is called.
 */
#include "files/import_formats.h"

#include <array>

#include "files/import_readers.h"

namespace kelvaro {

namespace {

struct FormatEntry {
  ImportFormat format;
  std::string_view name;
  ImportRows (*read)(std::string_view, const RowsWanted&);
};
constexpr std::array<FormatEntry, 6> kFormats = {{
    {ImportFormat::Chirp, "chirp", ReadChirpCsv},
    {ImportFormat::RadioReference, "radioreference", ReadRadioReferenceCsv},
    {ImportFormat::Scanner, "scanner", ReadScannerCsv},
    {ImportFormat::Gqrx, "gqrx", ReadGqrxBookmarks},
    {ImportFormat::Sdrpp, "sdrpp", ReadSdrppBookmarks},
    {ImportFormat::Sdrsharp, "sdrsharp", ReadSdrsharpFrequencies},
}};

// A value that matches no entry gets the first one, CHIRP's, so the reference returned is valid
// for any argument.
const FormatEntry& EntryOf(ImportFormat format) {
  for (const FormatEntry& entry : kFormats) {
    if (entry.format == format) return entry;
  }
  return kFormats[0];
}

// The names of a CSV's header line; none where the file has no CSV header.
bool HeaderNames(std::string_view bytes, bool& frequencyOutput, bool& scanner) {
  // The CsvTable constructor throws for a file without a header line or in UTF-16. Catching that
  // here lets RecognisedFormat go on to its other checks, with both flags still false.
  try {
    const CsvTable table(bytes, {"Frequency Output", "Channel", "Modulation", "Location"});
    frequencyOutput = table.Has(0);
    // The indexes follow the order of the names given to the table, so 3 is Location, which rules
    // the scanner format out.
    scanner = table.Has(1) && table.Has(2) && !table.Has(3);
    return true;
  } catch (const CsvError&) {
    return false;
  }
}

}  // namespace

std::string_view ImportFormatName(ImportFormat format) {
  return EntryOf(format).name;
}

std::optional<ImportFormat> ImportFormatNamed(std::string_view name) {
  for (const FormatEntry& entry : kFormats) {
    if (entry.name == name) return entry.format;
  }
  return std::nullopt;
}

std::string ImportFormatNames() {
  std::string names;
  for (const FormatEntry& entry : kFormats) {
    names += std::string(names.empty() ? "" : ", ") + std::string(entry.name);
  }
  return names;
}

ImportFormat RecognisedFormat(std::string_view bytes) {
  bool frequencyOutput = false;
  bool scanner = false;
  if (HeaderNames(bytes, frequencyOutput, scanner)) {
    if (frequencyOutput) return ImportFormat::RadioReference;
    if (scanner) return ImportFormat::Scanner;
  }
  if (IsGqrxBookmarks(bytes)) return ImportFormat::Gqrx;
  if (IsSdrppBookmarks(bytes)) return ImportFormat::Sdrpp;
  if (IsSdrsharpFrequencies(bytes)) return ImportFormat::Sdrsharp;
  return ImportFormat::Chirp;
}

ImportRows ReadImportRows(std::string_view bytes, std::optional<ImportFormat> format,
                          const RowsWanted& wanted) {
  // A format named by the caller is taken as given: neither the recognition nor the Frequency
  // check runs, and the header is left to that format's reader.
  if (!format) {
    format = RecognisedFormat(bytes);
    // Any CSV with a Frequency column is CHIRP's; a file without one fits no format.
    const std::optional<CsvTable> table =
        *format == ImportFormat::Chirp
            ? std::optional<CsvTable>(std::in_place, bytes,
                                      std::vector<std::string_view>{"Frequency"})
            : std::nullopt;
    if (table && !table->Has(0)) {
      throw CsvError("line " + std::to_string(table->HeaderLine()) +
                         ": the header line names no Frequency column, and the file is in none "
                         "of the other formats the import reads (--format=" +
                         ImportFormatNames() + ")",
                     table->HeaderLine());
    }
  }
  return EntryOf(*format).read(bytes, wanted);
}

}  // namespace kelvaro
