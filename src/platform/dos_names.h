// The 8.3 names of DOS: which names fit, and wildcard patterns over them.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace kelvaro {

inline constexpr std::size_t kDosNameLength = 8;
inline constexpr std::size_t kDosExtensionLength = 3;

// True when a directory entry's name is one DOS could hold: 1 to 8 characters, an optional
// extension of 1 to 3, no blank, control character or any of "*+,/:;<=>?[\]|.
bool FitsDos(const std::string& name);
// DOS wildcard matching on 8.3 names: the pattern's name and extension are matched field by
// field, "*" fills the rest of its field with "?", and "?" also matches the end of a field.
bool MatchesDosPattern(const std::string& pattern, const std::string& name);

// The eleven blank-padded name and extension positions DOS compares, upper-cased; a pattern's
// once for a whole directory.
using DosFields = std::array<char, kDosNameLength + kDosExtensionLength>;
DosFields DosFieldsOf(std::string_view text, bool wildcards);
bool DosFieldsMatch(const DosFields& pattern, const DosFields& name);

}  // namespace kelvaro
