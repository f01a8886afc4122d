// The directory reader: DIRLIST collects the entries of a directory that match a file mask and
// a set of attribute letters, GETPATH gives the current drive and directory as a path.
#pragma once

#include <cstdint>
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

// Both tables run from 1 to the entry count; element 0 exists and holds nothing.
using NameTable = std::vector<std::string>;
using DetailTable = std::vector<DirectoryDetail>;

// The attribute letters, in the order of their bits (R = 1 ... L = 128).
inline constexpr char kAttributeLetters[] = "RHSVDAOL";

// mask: drive, path and file pattern ("*" and "?"); a bare drive or directory means all its
// entries. attributes: the letters of the kinds of entry wanted, upper-cased in place.
// count: the number of entries found. names is made anew for them; details too when the letter
// mask is above 64 (with "L", or "O" together with another letter), and is left alone otherwise.
// The old tables are given up before the directory is read. A fault of the search is thrown as
// kelvaro::Fault.
void DIRLIST(const std::string& mask, std::string& attributes, int& count, NameTable& names,
             DetailTable& details);
// The name table alone, whatever the letters: no entry's details are read, and its status only
// where its type in the directory leaves open whether the letters take it. Names are as the
// platform lists them (it has no volume labels to join).
void DIRLIST(const std::string& mask, std::string& attributes, int& count, NameTable& names);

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
