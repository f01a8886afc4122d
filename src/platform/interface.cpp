#include "platform/interface.h"

#include <utility>

namespace kelvaro {

std::string VideoMemory::rowText(int row) const {
  std::string text;
  text.reserve(kScreenColumns);
  for (int column = 1; column <= kScreenColumns; ++column) {
    text += static_cast<char>(at(row, column).character);
  }
  return text;
}

void VideoMemory::clear(Attribute attribute) {
  for (auto& cell : cells) cell = Cell{' ', attribute};
}

namespace {

// Entries read in full, each with its group.
class ReadListing final : public DirectoryListing {
 public:
  explicit ReadListing(std::vector<std::pair<DirectoryEntry, int>> entries)
      : entries_(std::move(entries)) {}
  std::size_t size() const override { return entries_.size(); }
  std::string_view name(std::size_t index) const override { return entries_[index].first.name; }
  int group(std::size_t index) const override { return entries_[index].second; }
  DirectoryEntry entry(std::size_t index) const override { return entries_[index].first; }

 private:
  std::vector<std::pair<DirectoryEntry, int>> entries_;
};

}  // namespace

std::shared_ptr<DirectoryListing> ListingOf(const std::vector<DirectoryEntry>& entries,
                                            const AttributeGroups& groups) {
  std::vector<std::pair<DirectoryEntry, int>> wanted;
  for (const DirectoryEntry& entry : entries) {
    if (const int group = groups(entry.attribute); group != 0) wanted.emplace_back(entry, group);
  }
  return std::make_shared<ReadListing>(std::move(wanted));
}

}  // namespace kelvaro
