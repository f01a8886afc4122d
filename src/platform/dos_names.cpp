/*
 * Tests names for the 8.3 form and matches wildcard patterns by spreading pattern and name over
 * the same fixed positions. DosFieldsOf upper-cases, pads and expands "*", so DosFieldsMatch needs
 * to know only "?" and equal bytes. DosFieldsOf cuts overlong parts instead of refusing them, so
 * callers that want only true 8.3 names ask FitsDos as well.
 */
#include "platform/dos_names.h"

#include "platform/ascii.h"

namespace kelvaro {
namespace {

constexpr std::string_view kForbiddenInDosNames = "\"*+,/:;<=>?[\\]|";
// Blanks, control characters and the characters above, by byte.
constexpr std::array<bool, 256> kRefusedInDosNames = [] {
  std::array<bool, 256> refused{};
  for (int c = 0; c <= ' '; ++c) refused[static_cast<std::size_t>(c)] = true;
  refused[0x7F] = true;
  for (char c : kForbiddenInDosNames) refused[static_cast<unsigned char>(c)] = true;
  return refused;
}();
constexpr std::size_t kDosFieldsLength = kDosNameLength + kDosExtensionLength;

}  // namespace

bool FitsDos(const std::string& name) {
  // The leading period also rules out the directory entries "." and "..".
  if (name.empty() || name.front() == '.') return false;
  std::size_t dot = name.find('.');
  std::size_t baseLength = dot == std::string::npos ? name.size() : dot;
  if (baseLength < 1 || baseLength > kDosNameLength) return false;
  if (dot != std::string::npos) {
    std::size_t extensionLength = name.size() - dot - 1;
    if (extensionLength < 1 || extensionLength > kDosExtensionLength) return false;
    if (name.find('.', dot + 1) != std::string::npos) return false;
  }
  for (std::size_t i = 0; i < name.size(); ++i) {
    // Where char is signed, a byte from 0x80 up would be a negative index without the cast.
    if (i != dot && kRefusedInDosNames[static_cast<unsigned char>(name[i])]) return false;
  }
  return true;
}

bool MatchesDosPattern(const std::string& pattern, const std::string& name) {
  return DosFieldsMatch(DosFieldsOf(pattern, true), DosFieldsOf(name, false));
}

DosFields DosFieldsOf(std::string_view text, bool wildcards) {
  DosFields fields;
  fields.fill(' ');
  std::size_t position = 0;
  // Both calls share position: the first stops at the period or the end, where the second takes
  // over.
  auto fill = [&](std::size_t fieldStart, std::size_t fieldLength) {
    std::size_t used = 0;
    while (position < text.size() && text[position] != '.') {
      char c = text[position++];
      if (wildcards && c == '*') {
        while (used < fieldLength) fields[fieldStart + used++] = '?';
        while (position < text.size() && text[position] != '.') ++position;
        break;
      }
      if (used < fieldLength) fields[fieldStart + used++] = UpperAscii(c);
    }
  };
  fill(0, kDosNameLength);
  if (position < text.size() && text[position] == '.') {
    ++position;
    fill(kDosNameLength, kDosExtensionLength);
  }
  return fields;
}

bool DosFieldsMatch(const DosFields& pattern, const DosFields& name) {
  for (std::size_t i = 0; i < kDosFieldsLength; ++i) {
    // "?" accepts the padding blank, so "A?" matches "A"; "*" alone leaves the extension blank and
    // does not match "A.TXT".
    if (pattern[i] != '?' && pattern[i] != name[i]) return false;
  }
  return true;
}

}  // namespace kelvaro
