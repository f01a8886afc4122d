/*
 * Reads and blanks the video cells, and serves directory entries whose status is read at most once
 * after it succeeds.
 */
#include "platform/interface.h"

namespace kelvaro {

// Trailing blanks stay, so the text is always 80 bytes long.
std::string VideoMemory::rowText(int row) const {
  std::string text;
  text.reserve(kScreenColumns);
  for (int column = 1; column <= kScreenColumns; ++column) {
    text += static_cast<char>(at(row, column).character);
  }
  return text;
}

// Leaves the cursor's position and shape as they were.
void VideoMemory::clear(Attribute attribute) {
  for (auto& cell : cells) cell = Cell{' ', attribute};
}

const DirectoryEntry& DirectoryListing::entry(std::size_t index) {
  Listed& listed = entries_[index];
  if (!listed.read) {
    readStatus(listed.entry);
    // Set only after readStatus returns, so a read that throws is tried again on the next call.
    listed.read = true;
  }
  return listed.entry;
}

std::shared_ptr<DirectoryListing> ListingOf(const std::vector<DirectoryEntry>& entries,
                                            const AttributeGroups& groups) {
  std::vector<DirectoryListing::Listed> wanted;
  for (const DirectoryEntry& entry : entries) {
    if (const int group = groups(entry.attribute); group != 0) {
      // Marked as read, so entry() hands it back without calling readStatus.
      wanted.push_back(DirectoryListing::Listed{entry, group, true});
    }
  }
  return std::make_shared<DirectoryListing>(std::move(wanted));
}

}  // namespace kelvaro
