#include "platform/directory_listing.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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

// Whether the process may search the directory, so that the status of every entry can be
// had. In a directory it may only read, no entry has a status, and none is listed.
bool Searchable(int directoryFd) {
  struct stat self;
  return fstatat(directoryFd, ".", &self, AT_SYMLINK_NOFOLLOW) == 0;
}

// The mode of an entry of a type the directory names; nothing for a link or an entry of no
// type the directory tells.
std::optional<mode_t> ModeOfType(unsigned char type) {
  switch (type) {
    case DT_REG:
      return S_IFREG;
    case DT_DIR:
      return S_IFDIR;
    case DT_FIFO:
      return S_IFIFO;
    case DT_SOCK:
      return S_IFSOCK;
    case DT_CHR:
      return S_IFCHR;
    case DT_BLK:
      return S_IFBLK;
    default:
      return std::nullopt;
  }
}

// Whether the mask takes an entry of this mode. Whether the process may write it is asked of
// the kernel only where the answer decides it.
bool Taken(mode_t mode, int attributeMask, int directoryFd, const char* name) {
  const bool writableTaken = (AttributeFromMode(mode, true) & attributeMask) != 0;
  const bool lockedTaken = (AttributeFromMode(mode, false) & attributeMask) != 0;
  if (writableTaken == lockedTaken) return writableTaken;
  return Writable(directoryFd, name) ? writableTaken : lockedTaken;
}

// The directory opened for reading its entries; throws Fault.
DIR* OpenDirectory(const std::string& directory) {
  const int directoryFd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (directoryFd < 0) ThrowDirectoryErrno(errno);
  DIR* stream = fdopendir(directoryFd);
  if (stream == nullptr) {
    const int error = errno;
    close(directoryFd);
    ThrowDirectoryErrno(error);
  }
  return stream;
}

// The next entry whose name fits DOS and matches the pattern; nullptr at the end. Throws Fault.
const dirent* NextDosEntry(DIR* stream, const DosFields& wanted) {
  for (;;) {
    errno = 0;
    const dirent* found = readdir(stream);
    if (found == nullptr) {
      if (errno != 0) ThrowDirectoryErrno(errno);
      return nullptr;
    }
    const std::string name(found->d_name);
    if (FitsDos(name) && DosFieldsMatch(wanted, DosFieldsOf(name, false))) return found;
  }
}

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

std::vector<DirectoryEntry> ListHostDirectory(const std::string& directory,
                                              const std::string& namePattern, int attributeMask) {
  const DosFields wanted = DosFieldsOf(namePattern, true);
  DirectoryStream stream(OpenDirectory(directory));
  const int directoryFd = dirfd(stream.get());
  std::vector<DirectoryEntry> entries;
  LocalTimes localTimes;
  while (const dirent* found = NextDosEntry(stream.get(), wanted)) {
    struct stat status;
    if (!EntryStatus(directoryFd, found->d_name, status)) continue;  // gone since it was read
    DirectoryEntry entry;
    entry.attribute = AttributeFromMode(status.st_mode, Writable(directoryFd, found->d_name));
    if ((entry.attribute & attributeMask) == 0) continue;
    entry.name = found->d_name;
    entry.size = S_ISREG(status.st_mode) ? static_cast<std::int64_t>(status.st_size) : 0;
    SetModificationTime(entry, localTimes.of(status.st_mtime));
    entries.push_back(std::move(entry));
  }
  std::ranges::sort(entries, NameBefore, &DirectoryEntry::name);
  return entries;
}

std::vector<std::string> ListHostNames(const std::string& directory, const std::string& namePattern,
                                       int attributeMask) {
  const DosFields wanted = DosFieldsOf(namePattern, true);
  DirectoryStream stream(OpenDirectory(directory));
  const int directoryFd = dirfd(stream.get());
  const bool typesSettle = Searchable(directoryFd);
  std::vector<std::string> names;
  while (const dirent* found = NextDosEntry(stream.get(), wanted)) {
    std::optional<mode_t> mode = typesSettle ? ModeOfType(found->d_type) : std::nullopt;
    if (!mode) {
      struct stat status;
      if (!EntryStatus(directoryFd, found->d_name, status)) continue;  // gone since it was read
      mode = status.st_mode;
    }
    if (Taken(*mode, attributeMask, directoryFd, found->d_name)) names.emplace_back(found->d_name);
  }
  std::ranges::sort(names, NameBefore);
  return names;
}

}  // namespace kelvaro
