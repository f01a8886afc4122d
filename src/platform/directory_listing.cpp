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
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/ascii.h"
#include "platform/descriptors.h"
#include "platform/dos_names.h"
#include "platform/host_faults.h"
#include "platform/write_access.h"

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

using Listed = DirectoryListing::Listed;

// The listing's order: by name without regard to case, names that differ only in case in
// byte order.
bool ListedBefore(const Listed& a, const Listed& b) {
  const std::string& first = a.entry.name;
  const std::string& second = b.entry.name;
  auto upperLess = [](char x, char y) { return UpperAscii(x) < UpperAscii(y); };
  if (std::lexicographical_compare(first.begin(), first.end(), second.begin(), second.end(),
                                   upperLess)) {
    return true;
  }
  if (std::lexicographical_compare(second.begin(), second.end(), first.begin(), first.end(),
                                   upperLess)) {
    return false;
  }
  return first < second;
}

// Sorts in the order of ListedBefore, folding each name once into a key that compares as its
// folded characters do: in the order of char, eight at a time, and the shorter of two names
// that agree as far as it goes first.
void SortByName(std::vector<Listed>& entries) {
  constexpr unsigned kCharOrder = std::is_signed_v<char> ? 0x80 : 0x00;
  constexpr std::size_t kKeyLength = 16;
  struct Key {
    std::uint64_t high = 0;
    std::uint64_t low = 0;
    std::uint32_t length = 0;
    std::uint32_t index = 0;
  };
  std::vector<Key> keys(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const std::string& name = entries[i].entry.name;
    if (name.size() > kKeyLength) {  // never for a DOS name; compared in full all the same
      std::sort(entries.begin(), entries.end(), ListedBefore);
      return;
    }
    Key& key = keys[i];
    for (std::size_t at = 0; at < kKeyLength; ++at) {
      const std::uint64_t folded =
          at < name.size() ? (static_cast<unsigned char>(UpperAscii(name[at])) ^ kCharOrder) : 0;
      std::uint64_t& word = at < 8 ? key.high : key.low;
      word = (word << 8) | folded;
    }
    key.length = static_cast<std::uint32_t>(name.size());
    key.index = static_cast<std::uint32_t>(i);
  }
  std::sort(keys.begin(), keys.end(), [&entries](const Key& a, const Key& b) {
    if (a.high != b.high) return a.high < b.high;
    if (a.low != b.low) return a.low < b.low;
    if (a.length != b.length) return a.length < b.length;
    return entries[a.index].entry.name < entries[b.index].entry.name;
  });
  std::vector<Listed> sorted;
  sorted.reserve(entries.size());
  for (const Key& key : keys) sorted.push_back(std::move(entries[key.index]));
  entries = std::move(sorted);
}

// An entry's status as stat(2) takes it, following a link, or the link's own when its
// target is gone; false when neither can be had.
bool EntryStatus(int directoryFd, const char* name, struct statx& status) {
  constexpr unsigned kShown = STATX_TYPE | STATX_MODE | STATX_SIZE | STATX_MTIME;
  for (int flags : {AT_NO_AUTOMOUNT, AT_NO_AUTOMOUNT | AT_SYMLINK_NOFOLLOW}) {
    if (statx(directoryFd, name, flags, kListingStatusMask, &status) == 0) {
      if ((status.stx_mask & kShown) == kShown) return true;
      break;  // a file system that leaves fields out: stat(2) fills them in
    }
  }
  struct stat full;
  if (fstatat(directoryFd, name, &full, 0) != 0 &&
      fstatat(directoryFd, name, &full, AT_SYMLINK_NOFOLLOW) != 0) {
    return false;
  }
  status = {};
  status.stx_mask = kShown;  // nothing the write rule could go by: the kernel is asked
  status.stx_mode = static_cast<std::uint16_t>(full.st_mode);
  status.stx_size = static_cast<std::uint64_t>(full.st_size);
  status.stx_mtime.tv_sec = full.st_mtime;
  return true;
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

// The statuses of the entries of one open directory, as a listing shows them.
class EntryStatuses {
 public:
  // Takes the directory's descriptor over.
  explicit EntryStatuses(int directoryFd) : directory_(directoryFd), access_(directoryFd) {}

  int directoryFd() const { return directory_.get(); }

  // One status per entry, relative to the directory, with only the fields the entry shows;
  // whether it may be written comes from the same status where that settles it. False when
  // the entry has none: it is gone.
  bool read(DirectoryEntry& entry) {
    struct statx status;
    if (!EntryStatus(directory_.get(), entry.name.c_str(), status)) return false;
    entry.attribute =
        AttributeFromMode(status.stx_mode, access_.writable(entry.name.c_str(), status));
    entry.size = S_ISREG(status.stx_mode) ? static_cast<std::int64_t>(status.stx_size) : 0;
    SetModificationTime(entry, localTimes_.of(static_cast<time_t>(status.stx_mtime.tv_sec)));
    return true;
  }

  // True when an entry's kind may stand for its status until the status is read: the status
  // of any entry can then be had, so leaving it unread lists what reading it would list. Not
  // so in a directory the process may not search (no entry has a status to read), or under a
  // security module that can withhold the status of one entry and not of another.
  bool kindsStandForStatus() const {
    struct statx self;
    if (::statx(directory_.get(), ".", AT_SYMLINK_NOFOLLOW, STATX_TYPE, &self) != 0) return false;
    return !access_.credentials().statusPolicy;
  }

 private:
  FileDescriptor directory_;
  WriteAccess access_;
  LocalTimes localTimes_;
};

// A directory's listing whose entries are read when first asked for.
class HostListing final : public DirectoryListing {
 public:
  HostListing(std::vector<Listed> entries, std::unique_ptr<EntryStatuses> statuses)
      : DirectoryListing(std::move(entries)), statuses_(std::move(statuses)) {}

 protected:
  // An entry gone since it was listed keeps what its kind gave it.
  void readStatus(DirectoryEntry& entry) override { statuses_->read(entry); }

 private:
  std::unique_ptr<EntryStatuses> statuses_;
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
  auto statuses = std::make_unique<EntryStatuses>(directoryFd);
  // The stream reads the names through a descriptor of its own; the statuses keep theirs.
  const int streamFd = fcntl(directoryFd, F_DUPFD_CLOEXEC, 0);
  if (streamFd < 0) ThrowDirectoryErrno(errno);
  DIR* raw = fdopendir(streamFd);
  if (raw == nullptr) {
    int error = errno;
    close(streamFd);
    ThrowDirectoryErrno(error);
  }
  DirectoryStream stream(raw);
  const bool kindsStand = statuses->kindsStandForStatus();
  // The groups of the two attributes of each kind, asked once a listing.
  std::array<std::optional<std::array<int, 2>>, 256> groupsOfKind{};

  std::vector<Listed> entries;
  for (;;) {
    errno = 0;
    const dirent* found = readdir(stream.get());
    if (found == nullptr) {
      if (errno != 0) ThrowDirectoryErrno(errno);
      break;
    }
    std::string name(found->d_name);
    if (!FitsDos(name) || !DosFieldsMatch(wanted, DosFieldsOf(name, false))) continue;
    Listed listed;
    listed.entry.name = std::move(name);
    const std::optional<std::array<int, 2>> kind =
        kindsStand ? AttributesOfKind(found->d_type) : std::nullopt;
    if (kind) {
      std::optional<std::array<int, 2>>& known = groupsOfKind[found->d_type];
      if (!known) known = std::array<int, 2>{groups((*kind)[0]), groups((*kind)[1])};
      // Whether it may be written does not matter to the caller: the kind settles the group.
      if ((*known)[0] == (*known)[1]) {
        if ((*known)[0] == 0) continue;
        listed.entry.attribute = (*kind)[0];
        listed.group = (*known)[0];
        entries.push_back(std::move(listed));
        continue;
      }
    }
    if (!statuses->read(listed.entry)) continue;  // gone since it was read
    listed.group = groups(listed.entry.attribute);
    if (listed.group == 0) continue;
    listed.read = true;
    entries.push_back(std::move(listed));
  }
  SortByName(entries);
  return std::make_shared<HostListing>(std::move(entries), std::move(statuses));
}

}  // namespace kelvaro
