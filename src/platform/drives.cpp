#include "platform/drives.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>

#include "platform/ascii.h"
#include "platform/write_access.h"

namespace kelvaro {
namespace {

constexpr char kHomeDrive = 'C';
constexpr char kRootDrive = 'Z';
constexpr std::string_view kForbiddenInDosNames = "\"*+,/:;<=>?[\\]|";
// Blanks, control characters and the characters above, by byte.
constexpr std::array<bool, 256> kRefusedInDosNames = [] {
  std::array<bool, 256> refused{};
  for (int c = 0; c <= ' '; ++c) refused[static_cast<std::size_t>(c)] = true;
  refused[0x7F] = true;
  for (char c : kForbiddenInDosNames) refused[static_cast<unsigned char>(c)] = true;
  return refused;
}();
constexpr std::size_t kDosNameLength = 8;
constexpr std::size_t kDosExtensionLength = 3;
constexpr std::size_t kDosFieldsLength = kDosNameLength + kDosExtensionLength;

// Faults of the operations that name a directory: a missing one is "path not found".
constexpr FaultNumber kPathNotFound = 76;
constexpr FaultNumber kDriveNotAvailable = 68;
constexpr FaultNumber kUnidentified = 51;
// Far beyond any bank file; a larger file is refused before it fills the memory.
constexpr std::int64_t kLargestFile = 64 * 1024 * 1024;
// Links followed from a save's name to the file it writes, as the kernel follows them.
constexpr int kMostLinks = 40;
constexpr mode_t kPrivateMode = 0600;
constexpr mode_t kNewFileMode = 0666;

// The fault carries the system's own words for the error, for the command line's messages.
[[noreturn]] void ThrowErrno(int error) {
  throw Fault(FaultFromErrno(error), std::strerror(error));
}

[[noreturn]] void ThrowDirectoryErrno(int error) {
  throw Fault(error == ENOENT ? kPathNotFound : FaultFromErrno(error), std::strerror(error));
}

bool IsSeparator(char c) {
  return c == '\\' || c == '/';
}

std::vector<std::string> SplitComponents(std::string_view path) {
  std::vector<std::string> components;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = start;
    while (end < path.size() && !IsSeparator(path[end])) ++end;
    if (end > start) components.emplace_back(path.substr(start, end - start));
    start = end + 1;
  }
  return components;
}

std::string JoinHost(const std::string& root, const std::vector<std::string>& components) {
  std::string path = root;
  for (const std::string& component : components) {
    if (path.empty() || path.back() != '/') path += '/';
    path += component;
  }
  return path;
}

// An absolute host path with ".", ".." and repeated slashes taken out; "/" for the root.
std::string NormalizeHostPath(const std::string& path) {
  std::string absolute = path;
  if (absolute.empty() || absolute.front() != '/') {
    std::unique_ptr<char, decltype(&std::free)> cwd(getcwd(nullptr, 0), &std::free);
    absolute = std::string(cwd ? cwd.get() : "/") + "/" + absolute;
  }
  std::vector<std::string> kept;
  for (std::string& component : SplitComponents(absolute)) {
    if (component == ".") continue;
    if (component == "..") {
      if (!kept.empty()) kept.pop_back();
      continue;
    }
    kept.push_back(std::move(component));
  }
  return JoinHost("/", kept);
}

// The components of path below base, when path is base or lies inside it.
bool ComponentsBelow(const std::string& path, const std::string& base,
                     std::vector<std::string>& below) {
  if (base.empty()) return false;
  if (base == "/") {
    below = SplitComponents(path);
    return true;
  }
  if (path.compare(0, base.size(), base) != 0) return false;
  if (path.size() != base.size() && path[base.size()] != '/') return false;
  below = SplitComponents(std::string_view(path).substr(base.size()));
  return true;
}

std::string RealPathOf(const std::string& path) {
  std::unique_ptr<char, decltype(&std::free)> real(realpath(path.c_str(), nullptr), &std::free);
  return real ? std::string(real.get()) : std::string();
}

class DirectoryStream {
 public:
  explicit DirectoryStream(DIR* stream) : stream_(stream) {}
  ~DirectoryStream() {
    if (stream_ != nullptr) closedir(stream_);
  }
  DirectoryStream(const DirectoryStream&) = delete;
  DirectoryStream& operator=(const DirectoryStream&) = delete;
  DIR* get() const { return stream_; }

 private:
  DIR* stream_;
};

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

bool IsLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Asking for each name that differs from a typed one only in case beats reading a large
// directory, up to this many letters (256 names).
constexpr std::size_t kMostProbedLetters = 8;
// Reading a directory costs about as much as asking for one name for every this many bytes
// of its size.
constexpr std::int64_t kDirectoryBytesPerProbe = 64;

// The first name in byte order that differs from typed only in case and exists, typed when
// none does; found by asking for each such name in that order (upper case comes before lower)
// instead of reading the directory. Nothing when reading it costs less, or an answer is not
// plain.
std::optional<std::string> MatchByAsking(int directoryFd, const std::string& typed) {
  std::vector<std::size_t> letters;
  for (std::size_t i = 0; i < typed.size(); ++i) {
    if (IsLetter(typed[i])) letters.push_back(i);
  }
  if (letters.size() > kMostProbedLetters) return std::nullopt;
  const std::uint64_t variants = std::uint64_t{1} << letters.size();
  struct stat directory;
  if (fstat(directoryFd, &directory) != 0 ||
      directory.st_size <= static_cast<std::int64_t>(variants) * kDirectoryBytesPerProbe) {
    return std::nullopt;
  }
  std::string name = typed;
  for (std::uint64_t variant = 0; variant < variants; ++variant) {
    for (std::size_t i = 0; i < letters.size(); ++i) {
      const bool lower = ((variant >> (letters.size() - 1 - i)) & 1) != 0;
      const char letter = typed[letters[i]];
      name[letters[i]] = lower ? LowerAscii(letter) : UpperAscii(letter);
    }
    struct stat status;
    if (fstatat(directoryFd, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0) return name;
    if (errno != ENOENT) return std::nullopt;
  }
  return typed;
}

// The name a typed component stands for in directory: the exact name when it exists, else the
// first name in byte order that differs only in case, else the name as typed.
std::string MatchComponent(const std::string& directory, const std::string& typed) {
  struct stat status;
  if (lstat(JoinHost(directory, {typed}).c_str(), &status) == 0) return typed;
  if (errno != ENOENT) return typed;
  const int directoryFd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (directoryFd < 0) return typed;
  DIR* raw = fdopendir(directoryFd);
  if (raw == nullptr) {
    close(directoryFd);
    return typed;
  }
  DirectoryStream stream(raw);
  // A save into a directory of many files looks up its own name, not all of theirs.
  if (std::optional<std::string> asked = MatchByAsking(directoryFd, typed)) return *asked;
  std::string best;
  bool found = false;
  while (const dirent* entry = readdir(stream.get())) {
    std::string_view name(entry->d_name);
    if (EqualsIgnoringAsciiCase(name, typed) && (!found || name < best)) {
      best = name;
      found = true;
    }
  }
  return found ? best : typed;
}

// The eleven blank-padded name and extension positions DOS compares, upper-cased.
using DosFields = std::array<char, kDosFieldsLength>;

DosFields FieldsOf(std::string_view text, bool wildcards) {
  DosFields fields;
  fields.fill(' ');
  std::size_t position = 0;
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

bool FieldsMatch(const DosFields& pattern, const DosFields& name) {
  for (std::size_t i = 0; i < kDosFieldsLength; ++i) {
    if (pattern[i] != '?' && pattern[i] != name[i]) return false;
  }
  return true;
}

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

std::string ParentOf(const std::string& hostPath) {
  std::size_t slash = hostPath.find_last_of('/');
  if (slash == std::string::npos || slash == 0) return "/";
  return hostPath.substr(0, slash);
}

bool IsDirectory(const std::string& hostPath) {
  struct stat status;
  return stat(hostPath.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// The temporary file of the save in progress, for the handlers of the signals that end the
// program: they may only make async-signal-safe calls, so its name waits in a fixed buffer.
char gTemporaryName[PATH_MAX];
volatile std::sig_atomic_t gTemporaryNamed = 0;

// Holds every signal while a temporary file is created and named, so that no signal finds the
// file there and its name not yet given.
class SignalsHeld {
 public:
  SignalsHeld() {
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &previous_);
  }
  ~SignalsHeld() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t previous_;
};

// The temporary file a save goes to first: private to the user from the start, and removed
// unless the save completed, also when a signal ends the program meanwhile.
class TemporaryFile {
 public:
  explicit TemporaryFile(const std::string& directory) {
    static std::atomic<unsigned> counter{0};
    int error = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
      path_ = JoinHost(directory, {".kelvaro-" + std::to_string(getpid()) + "-" +
                                   std::to_string(counter++) + ".tmp"});
      {
        SignalsHeld held;
        fd_ = open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kPrivateMode);
        error = errno;
        if (fd_ >= 0) name();
      }
      if (fd_ >= 0) return;
      if (error != EEXIST) break;
    }
    path_.clear();
    ThrowDirectoryErrno(error);
  }
  ~TemporaryFile() {
    if (fd_ >= 0) close(fd_);
    if (!path_.empty()) unlink(path_.c_str());
    unname();
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  int fd() const { return fd_; }
  const std::string& path() const { return path_; }
  int closeNow() {
    int result = close(fd_);
    fd_ = -1;
    return result == 0 ? 0 : errno;
  }
  // The file now stands under its final name: nothing is left to remove.
  void release() {
    path_.clear();
    unname();
  }

 private:
  void name() {
    if (path_.size() >= sizeof gTemporaryName) return;  // longer than any path open() takes
    path_.copy(gTemporaryName, path_.size());
    gTemporaryName[path_.size()] = '\0';
    std::atomic_signal_fence(std::memory_order_seq_cst);
    gTemporaryNamed = 1;
  }
  // After the file is gone or renamed: a signal in between removes a name that is no longer
  // there.
  static void unname() { gTemporaryNamed = 0; }

  std::string path_;
  int fd_ = -1;
};

// The file a save writes: symbolic links are followed to their target, also to a target that
// does not exist yet, so that the link stays. A chain that never ends (a loop) is refused.
std::string SaveTarget(std::string path) {
  for (int hop = 0; hop < kMostLinks; ++hop) {
    struct stat status;
    if (lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return path;
    std::array<char, PATH_MAX> target;
    ssize_t length = readlink(path.c_str(), target.data(), target.size());
    if (length < 0) ThrowErrno(errno);
    if (static_cast<std::size_t>(length) >= target.size()) ThrowErrno(ENAMETOOLONG);
    std::string next(target.data(), static_cast<std::size_t>(length));
    path = !next.empty() && next.front() == '/' ? next : JoinHost(ParentOf(path), {next});
  }
  ThrowErrno(ELOOP);
}

mode_t CurrentUmask() {
  mode_t mask = umask(0);
  umask(mask);
  return mask;
}

// The mode, owner and group the saved file ends with: a new file's as any new file's; the old
// file's where the process may set them (root keeps both, a user the group it belongs to).
// What the old file gave its group is not handed to another group, nor set-id bits to a file
// that changed hands.
void GiveFinalMode(int fd, const struct stat* old) {
  if (old == nullptr) {
    fchmod(fd, kNewFileMode & ~CurrentUmask());
    return;
  }
  mode_t mode = old->st_mode & 07777;
  if (fchown(fd, old->st_uid, old->st_gid) != 0) fchown(fd, static_cast<uid_t>(-1), old->st_gid);
  struct stat now;
  if (fstat(fd, &now) == 0 && (now.st_uid != old->st_uid || now.st_gid != old->st_gid)) {
    mode &= 0777;
    if (now.st_gid != old->st_gid) mode = (mode & 0707) | ((mode & 07) << 3);
  }
  // A file system without modes keeps its own; the data is saved either way.
  fchmod(fd, mode);
}

std::string LastComponent(const std::string& path) {
  std::size_t separator = path.find_last_of("\\/");
  std::size_t start = separator == std::string::npos ? 0 : separator + 1;
  if (start == 0 && path.size() >= 2 && path[1] == ':') start = 2;
  return path.substr(start);
}

// Gives the complete temporary file its final name unless a file of that name has appeared
// meanwhile. File systems without an exclusive rename get a hard link instead.
void PlaceWithoutReplacing(const std::string& temporary, const std::string& path) {
  if (renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0) {
    return;
  }
  if (errno != EINVAL && errno != ENOSYS) ThrowErrno(errno);
  if (::link(temporary.c_str(), path.c_str()) != 0) ThrowErrno(errno);
  unlink(temporary.c_str());
}

}  // namespace

FaultNumber FaultFromErrno(int error) {
  switch (error) {
    case ENOENT:
      return 53;
    case ENOTDIR:
      return kPathNotFound;
    case ENOMEDIUM:
      return 71;
    case ENOSPC:
    case EDQUOT:
      return 61;
    case EACCES:
    case EPERM:
    case EROFS:
      return 70;
    case EIO:
      return 57;
    default:
      return kUnidentified;
  }
}

bool FitsDos(const std::string& name) {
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
    if (i != dot && kRefusedInDosNames[static_cast<unsigned char>(name[i])]) return false;
  }
  return true;
}

bool MatchesDosPattern(const std::string& pattern, const std::string& name) {
  return FieldsMatch(FieldsOf(pattern, true), FieldsOf(name, false));
}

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

Drives::Drives(std::string home, std::string workingDirectory)
    : home_(NormalizeHostPath(home.empty() ? "/" : home)),
      workingDirectory_(NormalizeHostPath(workingDirectory)) {}

Drives Drives::FromProcess() {
  std::string home;
  if (const char* fromEnvironment = std::getenv("HOME");
      fromEnvironment != nullptr && fromEnvironment[0] == '/') {
    home = fromEnvironment;
  } else if (const passwd* user = getpwuid(getuid());
             user != nullptr && user->pw_dir != nullptr && user->pw_dir[0] == '/') {
    home = user->pw_dir;
  } else {
    home = "/";
  }
  // The working directory comes as the kernel names it, without symbolic links; so does the
  // home here, however HOME spells it (through a link, with "." or a trailing "/").
  if (std::string realHome = RealPathOf(home); !realHome.empty()) home = realHome;
  std::unique_ptr<char, decltype(&std::free)> cwd(getcwd(nullptr, 0), &std::free);
  // A working directory that was removed is no place to start: the home is.
  std::string working = cwd != nullptr && cwd.get()[0] == '/' ? std::string(cwd.get()) : home;
  return Drives(home, working);
}

std::string Drives::currentPath() const {
  std::vector<std::string> below;
  char drive = kHomeDrive;
  if (!ComponentsBelow(workingDirectory_, home_, below)) {
    drive = kRootDrive;
    below = SplitComponents(workingDirectory_);
  }
  std::string path{drive, ':', '\\'};
  for (const std::string& component : below) path += UpperAscii(component) + "\\";
  return path;
}

std::string Drives::hostPath(const std::string& dosPath) const {
  if (dosPath.find('\0') != std::string::npos) throw Fault(kUnidentified, "unusable name");

  // The current drive holds the working directory; the other drive's current directory is its
  // root, as a drive not yet visited on DOS.
  std::vector<std::string> workingBelowHome;
  char currentDrive =
      ComponentsBelow(workingDirectory_, home_, workingBelowHome) ? kHomeDrive : kRootDrive;

  std::size_t position = 0;
  char drive = currentDrive;
  if (dosPath.size() >= 2 && dosPath[1] == ':') {
    drive = UpperAscii(dosPath[0]);
    if (drive != kHomeDrive && drive != kRootDrive) {
      throw Fault(kDriveNotAvailable, "no such drive");
    }
    position = 2;
  }
  const std::string root = drive == kHomeDrive ? home_ : std::string("/");

  std::vector<std::string> components;
  bool absolute = position < dosPath.size() && IsSeparator(dosPath[position]);
  if (!absolute && drive == currentDrive) {
    components = drive == kHomeDrive ? workingBelowHome : SplitComponents(workingDirectory_);
  }

  // Below the first component that does not exist nothing can be looked up.
  std::size_t missingFrom = std::string::npos;
  for (const std::string& typed : SplitComponents(std::string_view(dosPath).substr(position))) {
    if (typed == ".") continue;
    if (typed == "..") {
      if (!components.empty()) components.pop_back();
      if (components.size() <= missingFrom) missingFrom = std::string::npos;
      continue;
    }
    if (missingFrom != std::string::npos) {
      components.push_back(typed);
      continue;
    }
    std::string directory = JoinHost(root, components);
    std::string matched = MatchComponent(directory, typed);
    struct stat status;
    if (lstat(JoinHost(directory, {matched}).c_str(), &status) != 0) {
      missingFrom = components.size();
    }
    components.push_back(std::move(matched));
  }
  return JoinHost(root, components);
}

std::shared_ptr<DirectoryListing> Drives::listDirectory(const std::string& pattern,
                                                        const AttributeGroups& groups) const {
  std::size_t cut = 0;
  std::size_t lastSeparator = pattern.find_last_of("\\/");
  if (lastSeparator != std::string::npos) {
    cut = lastSeparator + 1;
  } else if (pattern.size() >= 2 && pattern[1] == ':') {
    cut = 2;
  }
  std::string namePattern = pattern.substr(cut);
  if (namePattern.empty()) namePattern = "*.*";
  const DosFields wanted = FieldsOf(namePattern, true);

  std::string directory = hostPath(pattern.substr(0, cut));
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
    if (!FitsDos(name) || !FieldsMatch(wanted, FieldsOf(name, false))) continue;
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

std::vector<DirectoryEntry> Drives::listDirectory(const std::string& pattern) const {
  // Every attribute a group of its own: no kind settles a group, so every status is read.
  const std::shared_ptr<DirectoryListing> listing =
      listDirectory(pattern, [](int attribute) { return attribute + 1; });
  std::vector<DirectoryEntry> entries;
  entries.reserve(listing->size());
  for (std::size_t i = 0; i < listing->size(); ++i) entries.push_back(listing->entry(i));
  return entries;
}

std::string Drives::readFile(const std::string& dosPath) const {
  return ReadHostFile(hostPath(dosPath));
}

void Drives::writeFile(const std::string& dosPath, const std::string& bytes) const {
  // A name ending in a separator, or one with nothing before its extension, would make a file
  // the directory reader never lists.
  if (!FitsDos(LastComponent(dosPath))) throw Fault(kUnidentified, "unusable file name");
  WriteHostFile(hostPath(dosPath), bytes);
}

std::string Drives::dosPathOf(const std::string& path) const {
  const std::string absolute = NormalizeHostPath(
      !path.empty() && path.front() == '/' ? path : workingDirectory_ + "/" + path);
  std::vector<std::string> below;
  char drive = kHomeDrive;
  if (!ComponentsBelow(absolute, home_, below)) {
    drive = kRootDrive;
    below = SplitComponents(absolute);
  }
  std::string dosPath{drive, ':'};
  for (const std::string& component : below) dosPath += "\\" + component;
  if (below.empty()) dosPath += '\\';
  return dosPath;
}

std::string ReadHostFile(const std::string& path) {
  // Not blocking: a pipe with a bank file's name must not hang the program.
  FileDescriptor file(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (file.get() < 0) {
    int error = errno;
    if (error == ENOENT && !IsDirectory(ParentOf(path))) {
      throw Fault(kPathNotFound, "no such directory");
    }
    ThrowErrno(error);
  }
  struct stat status;
  if (fstat(file.get(), &status) != 0) ThrowErrno(errno);
  if (!S_ISREG(status.st_mode)) throw Fault(kUnidentified, "not a regular file");
  if (status.st_size > kLargestFile) throw Fault(kUnidentified, "file too large");
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(status.st_size));
  std::array<char, 65536> buffer;
  for (;;) {
    ssize_t got = read(file.get(), buffer.data(), buffer.size());
    if (got < 0) {
      if (errno == EINTR) continue;
      ThrowErrno(errno);
    }
    if (got == 0) break;
    if (static_cast<std::int64_t>(bytes.size()) + got > kLargestFile) {
      throw Fault(kUnidentified, "file too large");
    }
    bytes.append(buffer.data(), static_cast<std::size_t>(got));
  }
  return bytes;
}

void WriteHostFile(const std::string& hostPath, const std::string& bytes, Existing existing) {
  struct stat link;
  if (existing == Existing::Keep && lstat(hostPath.c_str(), &link) == 0) {
    throw Fault(kUnidentified, std::strerror(EEXIST));
  }
  // Saving through a symbolic link replaces the file it points to and keeps the link.
  std::string path = SaveTarget(hostPath);
  std::string directory = ParentOf(path);

  // A file the user may not write stays as it is, as a read-only file does on DOS; a directory,
  // device or pipe of that name is never replaced by a file.
  struct stat old;
  bool replacing = stat(path.c_str(), &old) == 0;
  if (replacing && !S_ISREG(old.st_mode)) throw Fault(kUnidentified, "not a regular file");
  if (replacing && access(path.c_str(), W_OK) != 0) ThrowErrno(errno);

  TemporaryFile temporary(directory);
  std::size_t written = 0;
  while (written < bytes.size()) {
    ssize_t result = write(temporary.fd(), bytes.data() + written, bytes.size() - written);
    if (result < 0) {
      if (errno == EINTR) continue;
      ThrowErrno(errno);
    }
    written += static_cast<std::size_t>(result);
  }
  if (fsync(temporary.fd()) != 0) ThrowErrno(errno);
  GiveFinalMode(temporary.fd(), replacing ? &old : nullptr);
  if (int error = temporary.closeNow(); error != 0) ThrowErrno(error);
  if (existing == Existing::Keep) {
    PlaceWithoutReplacing(temporary.path(), path);
  } else if (rename(temporary.path().c_str(), path.c_str()) != 0) {
    ThrowErrno(errno);
  }
  temporary.release();

  // The rename itself reaches the disk with the directory; the file is saved either way.
  FileDescriptor directoryFd(open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (directoryFd.get() >= 0) fsync(directoryFd.get());
}

void RemoveTemporaryFileNow() {
  if (gTemporaryNamed == 0) return;
  gTemporaryNamed = 0;
  const int savedErrno = errno;
  unlink(gTemporaryName);
  errno = savedErrno;
}

}  // namespace kelvaro
