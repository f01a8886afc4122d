// What the readers of the import's formats share, and the readers themselves, one unit each
// (chirp_import.cpp, radioreference_import.cpp, scanner_import.cpp, gqrx_import.cpp,
// sdrpp_import.cpp, sdrsharp_import.cpp).
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "files/chirp_rows.h"
#include "files/csv.h"
#include "files/import_fields.h"
#include "files/import_formats.h"

namespace kelvaro {

// Numbers the rows and gathers them: a channel from a column or from the row's order, each
// channel once, at most the rows wanted.
class RowCollector {
 public:
  RowCollector(const RowsWanted& wanted, ImportRows& rows) : wanted_(wanted), rows_(rows) {}

  // The channel of the next row in the file's order, from the first row wanted.
  long NextChannel(const Place& row);
  // The channel number of a cell; refused when it is none or a channel already read.
  long ChannelOf(const Place& cell, std::string_view text);
  // Adds a row; refused past the rows wanted.
  void Add(CsvRow row);

 private:
  const RowsWanted& wanted_;
  ImportRows& rows_;
  long counted_ = 0;
  std::map<long, long> lineOfChannel_;
};

// A CSV of a header line and rows, its columns found by their names (case and blanks aside, in
// any order); a column named twice is read where it comes first.
class CsvTable {
 public:
  // Reads the header line; blank lines before it are passed over. Throws CsvError for a file
  // without one, or one in UTF-16.
  CsvTable(std::string_view bytes, std::vector<std::string_view> names);

  long HeaderLine() const { return headerLine_; }
  bool Has(std::size_t which) const { return columns_[which] > 0; }
  // Throws CsvError where the header names no such column: "line 1: the header line names no
  // Frequency column".
  void Require(std::size_t which) const;
  // The header's names that no column read has and that are none of quiet (names the format
  // knows and leaves aside), in the header's order; empty names are left out.
  std::vector<std::string> Unread(const std::vector<std::string_view>& quiet = {}) const;

  // Reads the next record that holds anything; false at the end. Throws CsvError.
  bool Next();
  long Line() const { return reader_.RecordLine(); }
  const std::string& Cell(std::size_t which) const { return cells_[which]; }
  Place At(std::size_t which) const {
    return Place{Line(), columns_[which], std::string(names_[which]), {}};
  }
  long ColumnOf(std::size_t which) const { return columns_[which]; }

 private:
  CsvReader reader_;
  std::vector<std::string_view> names_;
  std::vector<long> columns_;  // from 1; 0 for a column the header lacks
  std::vector<std::string> header_;
  std::vector<std::string> cells_;
  long headerLine_ = 0;
};

// The formats' readers. Each throws CsvError for a file it cannot read at all, and keeps a
// refused row in the rows' fault, with the rows before it.
ImportRows ReadChirpCsv(std::string_view bytes, const RowsWanted& wanted);
ImportRows ReadRadioReferenceCsv(std::string_view bytes, const RowsWanted& wanted);
ImportRows ReadScannerCsv(std::string_view bytes, const RowsWanted& wanted);
ImportRows ReadGqrxBookmarks(std::string_view bytes, const RowsWanted& wanted);
ImportRows ReadSdrppBookmarks(std::string_view bytes, const RowsWanted& wanted);
ImportRows ReadSdrsharpFrequencies(std::string_view bytes, const RowsWanted& wanted);

// Whether a file is of a format by its first lines, its JSON object or its XML root.
bool IsGqrxBookmarks(std::string_view bytes);
bool IsSdrppBookmarks(std::string_view bytes);
bool IsSdrsharpFrequencies(std::string_view bytes);

// The line, from 1, of the byte at an offset into a file: the line ends before it counted (an
// offset the parser does not know, below 0, is on line 1).
long LineOfOffset(std::string_view bytes, std::ptrdiff_t offset);

// The tone of a channel as its other information shows it: "PL 103.5", "DPL 023", "NAC 293";
// empty for none (carrier squelch).
std::string ToneText(std::string_view tone);

}  // namespace kelvaro
