// Directory listings of a test's own entries, as a platform gives them: the entries whose
// attribute, counted as the directory reader counts it, shares a bit with the mask.
#pragma once

#include <string>
#include <vector>

#include "kit/dirwind.h"
#include "platform/interface.h"

namespace kelvaro::testing {

inline std::vector<DirectoryEntry> EntriesTaken(const std::vector<DirectoryEntry>& entries,
                                                int attributeMask) {
  std::vector<DirectoryEntry> taken;
  for (const DirectoryEntry& entry : entries) {
    if ((kit::AttributeValue(entry.attribute) & attributeMask) != 0) taken.push_back(entry);
  }
  return taken;
}

inline std::vector<std::string> NamesOf(const std::vector<DirectoryEntry>& entries) {
  std::vector<std::string> names;
  for (const DirectoryEntry& entry : entries) names.push_back(entry.name);
  return names;
}

}  // namespace kelvaro::testing
