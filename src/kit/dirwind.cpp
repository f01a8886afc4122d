#include "kit/dirwind.h"

#include <algorithm>
#include <ostream>
#include <string_view>
#include <utility>

#include "kit/state.h"
#include "platform/ascii.h"

namespace kelvaro::kit {
namespace {

constexpr int kDetailMaskAbove = attr::kOrdinary;
constexpr int kKeptBits = attr::kReadOnly | attr::kHidden | attr::kSystem | attr::kVolume |
                          attr::kDirectory | attr::kArchive;
// The file system puts a full stop after the eighth character of a volume label.
constexpr std::size_t kVolumeStopPosition = 8;
// The groups DIRLIST sorts the entries of a search into.
constexpr int kLeftOut = 0;
constexpr int kTaken = 1;
constexpr int kVolumeLabel = 2;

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

std::size_t NameTable::size() const {
  return listing_ ? listing_->size() + 1 : names_.size();
}

std::string NameTable::operator[](std::size_t index) const {
  if (!listing_) return names_[index];
  if (index == 0) return std::string();
  const std::size_t entry = index - 1;
  return EntryName(std::string(listing_->name(entry)), listing_->group(entry) == kVolumeLabel);
}

bool NameTable::operator==(const NameTable& other) const {
  if (size() != other.size()) return false;
  for (std::size_t i = 0; i < size(); ++i) {
    if ((*this)[i] != other[i]) return false;
  }
  return true;
}

void PrintTo(const NameTable& table, std::ostream* out) {
  *out << "{";
  for (std::size_t i = 0; i < table.size(); ++i)
    *out << (i == 0 ? "\"" : ", \"") << table[i] << '"';
  *out << "}";
}

void NameTable::fillFrom(std::shared_ptr<const DirectoryListing> listing) {
  names_.clear();
  listing_ = std::move(listing);
}

DetailTable::DetailTable(std::initializer_list<DirectoryDetail> rows) : size_(rows.size()) {
  std::size_t index = 0;
  for (const DirectoryDetail& row : rows) rows_.emplace(index++, row);
}

const DirectoryDetail& DetailTable::operator[](std::size_t index) const {
  auto found = rows_.find(index);
  if (found == rows_.end()) {
    DirectoryDetail detail;  // row 0 holds nothing
    if (index > 0 && index < size_ && listing_) {
      const DirectoryEntry entry = listing_->entry(index - 1);
      detail =
          DirectoryDetail{entry.size, DirectoryDate(entry.year, entry.month, entry.day),
                          DirectoryTime(entry.hour, entry.minute), AttributeValue(entry.attribute)};
    }
    found = rows_.emplace(index, std::move(detail)).first;
  }
  return found->second;
}

DirectoryDetail& DetailTable::operator[](std::size_t index) {
  return const_cast<DirectoryDetail&>(std::as_const(*this)[index]);
}

bool DetailTable::operator==(const DetailTable& other) const {
  if (size() != other.size()) return false;
  for (std::size_t i = 0; i < size(); ++i) {
    if (!((*this)[i] == other[i])) return false;
  }
  return true;
}

void DetailTable::fillFrom(std::shared_ptr<const DirectoryListing> listing) {
  size_ = listing->size() + 1;
  rows_.clear();
  listing_ = std::move(listing);
}

void DIRLIST(const std::string& mask, std::string& attributes, int& count, NameTable& names,
             DetailTable& details) {
  count = 0;
  for (char& letter : attributes) letter = UpperAscii(letter);
  const int letterMask = LetterMask(attributes);
  const std::string pattern = SearchPattern(mask);

  // One search gives both the count and the entries: a second one would double the time a
  // large directory takes, and could find the directory changed since the first. The search
  // tells the entries taken from the others, and volume labels, whose names are shown apart,
  // from the rest; their details wait until they are read.
  const std::shared_ptr<DirectoryListing> listing =
      Host().listDirectory(pattern, [letterMask](int attributeByte) {
        const int value = AttributeValue(attributeByte);
        if ((value & letterMask) == 0) return kLeftOut;
        return (value & attr::kVolume) != 0 ? kVolumeLabel : kTaken;
      });

  count = static_cast<int>(listing->size());
  names.fillFrom(listing);
  if (letterMask > kDetailMaskAbove) details.fillFrom(listing);
}

void GETPATH(std::string& path) {
  path = Host().currentPath();
  if (!path.empty() && path.back() != '\\') path += '\\';
}

}  // namespace kelvaro::kit
