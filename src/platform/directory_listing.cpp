#include "platform/directory_listing.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/ascii.h"
#include "platform/descriptors.h"
#include "platform/dos_names.h"
#include "platform/host_faults.h"

namespace kelvaro {
namespace {

// Modification times in local time, one second converted once: the files of a directory
// often share their second, and the conversion costs more than the rest of an entry.
class LocalTimes {
 public:
  const std::tm* of(time_t time) {
    if (!known_ || time != time_) {
      known_ = localtime_r(&time, &local_) != nullptr;
      time_ = time;
    }
    return known_ ? &local_ : nullptr;
  }

 private:
  time_t time_ = 0;
  std::tm local_{};
  bool known_ = false;
};

// DOS dates run from 1980 to 2107; a modification time outside is shown at the nearest end.
void SetModificationTime(DirectoryEntry& entry, const std::tm* converted) {
  if (converted == nullptr) return;
  const std::tm& local = *converted;
  int year = local.tm_year + 1900;
  if (year < 1980) return;  // the entry's defaults are 1 January 1980, 0:00
  if (year > 2107) {
    entry.year = 2107;
    entry.month = 12;
    entry.day = 31;
    entry.hour = 23;
    entry.minute = 59;
    entry.second = 58;
    return;
  }
  entry.year = year;
  entry.month = local.tm_mon + 1;
  entry.day = local.tm_mday;
  entry.hour = local.tm_hour;
  entry.minute = local.tm_min;
  entry.second = local.tm_sec;
}

// At most 8 characters, a full stop and 3.
constexpr std::size_t kLongestDosName = kDosNameLength + 1 + kDosExtensionLength;

// One entry of a host listing: what the directory gives at once, nothing more, so that a large
// directory's listing needs little more than its names.
struct HostEntry {
  std::array<char, kLongestDosName> characters{};
  std::uint8_t length = 0;
  std::uint8_t attribute = 0;  // from the entry's d_type, or from its stat where that was read
  std::uint8_t group = 0;

  std::string_view name() const { return {characters.data(), length}; }
};

// The listing's order: by name without regard to case, in byte order; names that differ only
// in case in byte order too.
bool NameBefore(std::string_view a, std::string_view b) {
  const auto folded = [](char c) { return static_cast<unsigned char>(UpperAscii(c)); };
  const auto byFolded = [&folded](char x, char y) { return folded(x) < folded(y); };
  if (std::ranges::lexicographical_compare(a, b, byFolded)) return true;
  if (std::ranges::lexicographical_compare(b, a, byFolded)) return false;
  return a < b;
}

// An entry's status as stat(2) takes it, following a link, or the link's own when its target
// is gone; false when neither can be had.
bool EntryStatus(int directoryFd, const char* name, struct stat& status) {
  return fstatat(directoryFd, name, &status, 0) == 0 ||
         fstatat(directoryFd, name, &status, AT_SYMLINK_NOFOLLOW) == 0;
}

// Whether this process may write the entry, as the kernel answers for the process's effective
// user and groups (the ones a save writes with), following a link to its target (the file a
// save writes through the link); a link whose target is gone is not writable.
bool Writable(int directoryFd, const char* name) {
  return faccessat(directoryFd, name, W_OK, AT_EACCESS) == 0;
}

// The attributes an entry of a kind the directory names can have, without R and with it;
// nothing for a kind the directory does not tell (a link, or no kind at all).
std::optional<std::array<int, 2>> AttributesOfKind(unsigned char type) {
  mode_t mode = 0;
  switch (type) {
    case DT_REG:
      mode = S_IFREG;
      break;
    case DT_DIR:
      mode = S_IFDIR;
      break;
    case DT_FIFO:
      mode = S_IFIFO;
      break;
    case DT_SOCK:
      mode = S_IFSOCK;
      break;
    case DT_CHR:
      mode = S_IFCHR;
      break;
    case DT_BLK:
      mode = S_IFBLK;
      break;
    default:
      return std::nullopt;
  }
  return std::array<int, 2>{AttributeFromMode(mode, true), AttributeFromMode(mode, false)};
}

// The listing of one open directory, each entry's details read from a stat when asked for.
class HostListing final : public DirectoryListing {
 public:
  // Takes the directory's descriptor over.
  explicit HostListing(int directoryFd) : directory_(directoryFd) {}

  std::size_t size() const override { return entries_.size(); }
  std::string_view name(std::size_t index) const override { return entries_[index].name(); }
  int group(std::size_t index) const override { return entries_[index].group; }

  DirectoryEntry entry(std::size_t index) const override {
    const HostEntry& listed = entries_[index];
    DirectoryEntry entry;
    entry.name = listed.name();
    entry.attribute = listed.attribute;
    read(entry);
    return entry;
  }

  // True when an entry's kind may stand for its status until the status is read: the process
  // may search the directory, so the status of every entry can be had. In a directory it may
  // only read, no entry has a status, and none is listed.
  bool kindsStandForStatus() const {
    struct stat self;
    return fstatat(directory_.get(), ".", &self, AT_SYMLINK_NOFOLLOW) == 0;
  }

  // The attribute, size and modification time from a stat of the entry, relative to the
  // directory; false, and the entry as it was, when it has none: it is gone.
  bool read(DirectoryEntry& entry) const {
    struct stat status;
    if (!EntryStatus(directory_.get(), entry.name.c_str(), status)) return false;
    entry.attribute =
        AttributeFromMode(status.st_mode, Writable(directory_.get(), entry.name.c_str()));
    entry.size = S_ISREG(status.st_mode) ? static_cast<std::int64_t>(status.st_size) : 0;
    SetModificationTime(entry, localTimes_.of(status.st_mtime));
    return true;
  }

  void add(const HostEntry& entry) { entries_.push_back(entry); }
  void sort() { std::ranges::sort(entries_, NameBefore, &HostEntry::name); }
  int directoryFd() const { return directory_.get(); }

 private:
  FileDescriptor directory_;
  std::vector<HostEntry> entries_;
  mutable LocalTimes localTimes_;
};

}  // namespace

int AttributeFromMode(mode_t mode, bool writable) {
  int attribute = 0;
  if (S_ISDIR(mode)) {
    attribute |= attr::kDirectory;
  } else if (!S_ISREG(mode)) {
    attribute |= attr::kSystem;
  }
  if (!writable) attribute |= attr::kReadOnly;
  return attribute == 0 ? attr::kOrdinary : attribute;
}

std::shared_ptr<DirectoryListing> ListHostDirectory(const std::string& directory,
                                                    const std::string& namePattern,
                                                    const AttributeGroups& groups) {
  const DosFields wanted = DosFieldsOf(namePattern, true);
  const int directoryFd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (directoryFd < 0) ThrowDirectoryErrno(errno);
  auto listing = std::make_shared<HostListing>(directoryFd);
  // The stream reads the names through a descriptor of its own; the listing keeps its own for
  // the stats it makes later.
  const int streamFd = fcntl(directoryFd, F_DUPFD_CLOEXEC, 0);
  if (streamFd < 0) ThrowDirectoryErrno(errno);
  DIR* raw = fdopendir(streamFd);
  if (raw == nullptr) {
    int error = errno;
    close(streamFd);
    ThrowDirectoryErrno(error);
  }
  DirectoryStream stream(raw);
  const bool kindsStand = listing->kindsStandForStatus();
  // The groups of the two attributes of each kind, asked once a listing.
  std::array<std::optional<std::array<int, 2>>, 256> groupsOfKind{};

  for (;;) {
    errno = 0;
    const dirent* found = readdir(stream.get());
    if (found == nullptr) {
      if (errno != 0) ThrowDirectoryErrno(errno);
      break;
    }
    const std::string name(found->d_name);
    if (!FitsDos(name) || !DosFieldsMatch(wanted, DosFieldsOf(name, false))) continue;
    HostEntry listed;
    std::copy(name.begin(), name.end(), listed.characters.begin());
    listed.length = static_cast<std::uint8_t>(name.size());
    const std::optional<std::array<int, 2>> kind =
        kindsStand ? AttributesOfKind(found->d_type) : std::nullopt;
    if (kind) {
      std::optional<std::array<int, 2>>& known = groupsOfKind[found->d_type];
      if (!known) known = std::array<int, 2>{groups((*kind)[0]), groups((*kind)[1])};
      // Whether it may be written does not matter to the caller: the kind settles the group.
      if ((*known)[0] == (*known)[1]) {
        if ((*known)[0] == 0) continue;
        listed.attribute = static_cast<std::uint8_t>((*kind)[0]);
        listed.group = static_cast<std::uint8_t>((*known)[0]);
        listing->add(listed);
        continue;
      }
    }
    DirectoryEntry entry;
    entry.name = name;
    if (!listing->read(entry)) continue;  // gone since it was read
    const int group = groups(entry.attribute);
    if (group == 0) continue;
    listed.attribute = static_cast<std::uint8_t>(entry.attribute);
    listed.group = static_cast<std::uint8_t>(group);
    listing->add(listed);
  }
  listing->sort();
  return listing;
}

}  // namespace kelvaro
