#include "kit/dirwind.h"

#include <algorithm>
#include <string_view>

#include "kit/state.h"
#include "platform/ascii.h"

namespace kelvaro::kit {
namespace {

constexpr int kDetailMaskAbove = attr::kOrdinary;
constexpr int kKeptBits = attr::kReadOnly | attr::kHidden | attr::kSystem | attr::kVolume |
                          attr::kDirectory | attr::kArchive;
// The file system puts a full stop after the eighth character of a volume label.
constexpr std::size_t kVolumeStopPosition = 8;

// A bare drive or directory lists all its entries.
std::string SearchPattern(const std::string& mask) {
  if (mask.empty()) return "*.*";
  char last = mask.back();
  if (last == ':' || last == '\\' || last == '/') return mask + "*.*";
  return mask;
}

std::string EntryName(const std::string& listed, bool volumeLabel) {
  std::string name = listed;
  if (volumeLabel && name.size() > kVolumeStopPosition + 1) {
    name.erase(kVolumeStopPosition, 1);
  }
  return name;
}

}  // namespace

int LetterMask(const std::string& letters) {
  constexpr std::string_view known(kAttributeLetters);
  int mask = 0;
  for (char letter : letters) {
    std::size_t bit = known.find(UpperAscii(letter));
    if (bit != std::string_view::npos) mask |= 1 << bit;
  }
  return mask;
}

int AttributeValue(int attributeByte) {
  int value = attributeByte & kKeptBits;
  if (value == 0) return attr::kOrdinary;
  if (value == (attr::kVolume | attr::kArchive)) return attr::kVolume;
  return value;
}

namespace {

// value (0 to 10^width - 1) in width digits with leading zeros; a listing formats two numbers
// of every entry, so this stays clear of the formatted-output machinery.
void PutDigits(char* out, int value, int width) {
  for (int i = width - 1; i >= 0; --i) {
    out[i] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
}

}  // namespace

std::string DirectoryDate(int year, int month, int day) {
  char text[10];
  PutDigits(text, std::clamp(month, 0, 99), 2);
  text[2] = '-';
  PutDigits(text + 3, std::clamp(day, 0, 99), 2);
  text[5] = '-';
  PutDigits(text + 6, std::clamp(year, 0, 9999), 4);
  return std::string(text, sizeof text);
}

std::string DirectoryTime(int hour, int minute) {
  hour = std::clamp(hour, 0, 23);
  const char half = hour < 12 ? 'a' : 'p';
  const int shown = hour % 12 == 0 ? 12 : hour % 12;
  char text[6];
  PutDigits(text, shown, 2);
  text[2] = ':';
  PutDigits(text + 3, std::clamp(minute, 0, 59), 2);
  text[5] = half;
  return std::string(text, sizeof text);
}

namespace {

// The letters upper-cased in place, and their mask.
int UpperCasedMask(std::string& attributes) {
  for (char& letter : attributes) letter = UpperAscii(letter);
  return LetterMask(attributes);
}

}  // namespace

void DIRLIST(const std::string& mask, std::string& attributes, int& count, NameTable& names,
             DetailTable& details) {
  count = 0;
  const int letterMask = UpperCasedMask(attributes);
  const bool withDetails = letterMask > kDetailMaskAbove;
  // A large directory's old tables are not held beside its new ones.
  names = NameTable();
  if (withDetails) details = DetailTable();

  // One search gives both the count and the entries: a second one would double the time a
  // large directory takes, and could find the directory changed since the first.
  const std::vector<DirectoryEntry> entries = Host().listDirectory(SearchPattern(mask), letterMask);
  names.reserve(entries.size() + 1);
  names.emplace_back();
  if (withDetails) {
    details.reserve(entries.size() + 1);
    details.emplace_back();
  }
  for (const DirectoryEntry& entry : entries) {
    const int value = AttributeValue(entry.attribute);
    names.push_back(EntryName(entry.name, (value & attr::kVolume) != 0));
    if (withDetails) {
      details.push_back(DirectoryDetail{entry.size,
                                        DirectoryDate(entry.year, entry.month, entry.day),
                                        DirectoryTime(entry.hour, entry.minute), value});
    }
  }
  count = static_cast<int>(entries.size());
}

void DIRLIST(const std::string& mask, std::string& attributes, int& count, NameTable& names) {
  count = 0;
  const int letterMask = UpperCasedMask(attributes);
  names = NameTable();
  names = Host().listNames(SearchPattern(mask), letterMask);
  names.insert(names.begin(), std::string());
  count = static_cast<int>(names.size()) - 1;
}

void GETPATH(std::string& path) {
  path = Host().currentPath();
  if (!path.empty() && path.back() != '\\') path += '\\';
}

}  // namespace kelvaro::kit
