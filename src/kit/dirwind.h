// The directory reader: DIRLIST collects the entries of a directory that match a file mask and
// a set of attribute letters, GETPATH gives the current drive and directory as a path.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <iosfwd>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/interface.h"

namespace kelvaro::kit {

// One row of the detail table.
struct DirectoryDetail {
  std::int64_t size = 0;  // bytes
  std::string date;       // MM-DD-YYYY
  std::string time;       // HH:MM and "a" or "p", on a 12-hour clock
  int attribute = 0;      // the entry's attribute value
  bool operator==(const DirectoryDetail&) const = default;
};

// Both tables run from 1 to the entry count; element 0 exists and holds nothing. Filled by
// DIRLIST, they read from the listing itself, so a large directory's names are held once and
// its details only where a row is read.

class DetailTable;

// The name table.
class NameTable {
 public:
  NameTable() = default;
  // A table of these names, element 0 among them.
  NameTable(std::initializer_list<std::string> names) : names_(names) {}

  std::size_t size() const;
  std::string operator[](std::size_t index) const;
  bool operator==(const NameTable& other) const;
  friend void PrintTo(const NameTable& table, std::ostream* out);

 private:
  friend void DIRLIST(const std::string&, std::string&, int&, NameTable&, DetailTable&);
  void fillFrom(std::shared_ptr<const DirectoryListing> listing);

  std::vector<std::string> names_;
  std::shared_ptr<const DirectoryListing> listing_;
};

// The detail table, each row filled from a stat of its entry when it is first read: a caller
// that never reads the table does not wait for a stat of every entry, nor hold a row for each,
// and one that reads it finds what the stat said then.
class DetailTable {
 public:
  DetailTable() = default;
  DetailTable(std::initializer_list<DirectoryDetail> rows);

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const DirectoryDetail& operator[](std::size_t index) const;
  DirectoryDetail& operator[](std::size_t index);
  // Row by row, every row filled.
  bool operator==(const DetailTable& other) const;

 private:
  friend void DIRLIST(const std::string&, std::string&, int&, NameTable&, DetailTable&);
  // Rows 1 to the listing's size, from its entries.
  void fillFrom(std::shared_ptr<const DirectoryListing> listing);

  std::size_t size_ = 0;
  mutable std::map<std::size_t, DirectoryDetail> rows_;  // the rows read so far
  std::shared_ptr<const DirectoryListing> listing_;
};

// The attribute letters, in the order of their bits (R = 1 ... L = 128).
inline constexpr char kAttributeLetters[] = "RHSVDAOL";

// mask: drive, path and file pattern ("*" and "?"); a bare drive or directory means all its
// entries. attributes: the letters of the kinds of entry wanted, upper-cased in place.
// count: the number of entries found. names is made anew for them; details too when the letter
// mask is above 64 (with "L", or "O" together with another letter), and is left alone otherwise.
// A fault of the search is thrown as kelvaro::Fault.
void DIRLIST(const std::string& mask, std::string& attributes, int& count, NameTable& names,
             DetailTable& details);

// path: the current drive letter, ":\" and the current directory with a "\" after it.
void GETPATH(std::string& path);

// The sum of the bits of the letters given, each letter counted once.
int LetterMask(const std::string& letters);
// An attribute byte as the reader counts it: bits 1 to 32 kept, none of them 64, a volume
// label that is also archived just a volume label.
int AttributeValue(int attributeByte);
std::string DirectoryDate(int year, int month, int day);
std::string DirectoryTime(int hour, int minute);

}  // namespace kelvaro::kit
