// The find command: the channels of bank files that hold a frequency or a text, one line each as
// grep writes its matches, or as the rows of an export of several banks.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bank/frequency.h"

namespace kelvaro {

// The exit statuses of find, as grep has them: a channel matched; none did; a wrong command
// line, or a bank file that could not be read (the others are still searched).
inline constexpr int kFindMatched = 0;
inline constexpr int kFindNothing = 1;
inline constexpr int kFindTrouble = 2;

// kelvaro find --help.
extern const char* const kFindUsage;

enum class TextField { Description, Location, Other, Mode };
enum class FindFormat { Lines, Csv };

struct FindOptions {
  std::string query;              // UTF-8, as typed
  bool text = false;              // a text query, also where it reads as a frequency
  std::vector<TextField> fields;  // where a text query looks; empty: all four texts
  std::int64_t withinHertz = 0;   // how far a frequency may lie from the query's
  FindFormat format = FindFormat::Lines;
  std::vector<std::string> bankFiles;  // empty: the current directory's
};

// The field of a --field word: description, location, other or mode.
std::optional<TextField> TextFieldNamed(std::string_view name);
// The hertz of a --within value in kilohertz, read exactly as a decimal ("12.5" gives 12500);
// nullopt for a text that is no such number, is negative or is finer than a hertz.
std::optional<std::int64_t> KilohertzAsHertz(std::string_view kilohertz);
// The frequency a query looks for; nullopt for a text query.
std::optional<Frequency> QueriedFrequency(const FindOptions& options);

// Writes the matches to out and the bank files that cannot be read to err; gives the exit
// status.
int RunFind(const FindOptions& options, std::FILE* out, std::FILE* err);

}  // namespace kelvaro
