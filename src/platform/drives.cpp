#include "platform/drives.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string_view>
#include <utility>

namespace kelvaro {
namespace {

constexpr char kHomeDrive = 'C';
constexpr char kRootDrive = 'Z';
constexpr std::string_view kForbiddenInDosNames = "\"*+,/:;<=>?[\\]|";
constexpr std::size_t kDosNameLength = 8;
constexpr std::size_t kDosExtensionLength = 3;
constexpr std::size_t kDosFieldsLength = kDosNameLength + kDosExtensionLength;

// Faults of the operations that name a directory: a missing one is "path not found".
constexpr FaultNumber kPathNotFound = 76;
constexpr FaultNumber kDriveNotAvailable = 68;
constexpr FaultNumber kUnidentified = 51;
// Far beyond any bank file; a larger file is refused before it fills the memory.
constexpr std::int64_t kLargestFile = 64 * 1024 * 1024;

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

char Upper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string UpperCase(std::string_view text) {
  std::string result(text);
  for (char& c : result) c = Upper(c);
  return result;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [](char x, char y) { return Upper(x) == Upper(y); });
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

// The name a typed component stands for in directory: the exact name when it exists, else the
// first name in byte order that differs only in case, else the name as typed.
std::string MatchComponent(const std::string& directory, const std::string& typed) {
  struct stat status;
  if (lstat(JoinHost(directory, {typed}).c_str(), &status) == 0) return typed;
  if (errno != ENOENT) return typed;
  DirectoryStream stream(opendir(directory.c_str()));
  if (stream.get() == nullptr) return typed;
  std::string best;
  bool found = false;
  while (const dirent* entry = readdir(stream.get())) {
    std::string_view name(entry->d_name);
    if (EqualsIgnoringCase(name, typed) && (!found || name < best)) {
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
      if (used < fieldLength) fields[fieldStart + used++] = Upper(c);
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

// DOS dates run from 1980 to 2107; a modification time outside is shown at the nearest end.
void SetModificationTime(DirectoryEntry& entry, time_t modified) {
  std::tm local{};
  if (localtime_r(&modified, &local) == nullptr) return;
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

bool ListedBefore(const DirectoryEntry& a, const DirectoryEntry& b) {
  auto upperLess = [](char x, char y) { return Upper(x) < Upper(y); };
  if (std::lexicographical_compare(a.name.begin(), a.name.end(), b.name.begin(), b.name.end(),
                                   upperLess)) {
    return true;
  }
  if (std::lexicographical_compare(b.name.begin(), b.name.end(), a.name.begin(), a.name.end(),
                                   upperLess)) {
    return false;
  }
  return a.name < b.name;
}

std::string ParentOf(const std::string& hostPath) {
  std::size_t slash = hostPath.find_last_of('/');
  if (slash == std::string::npos || slash == 0) return "/";
  return hostPath.substr(0, slash);
}

bool IsDirectory(const std::string& hostPath) {
  struct stat status;
  return stat(hostPath.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// The temporary file a save goes to first; removed unless the save completed.
class TemporaryFile {
 public:
  explicit TemporaryFile(const std::string& directory) {
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
      path_ = JoinHost(directory, {".kelvaro-" + std::to_string(getpid()) + "-" +
                                   std::to_string(counter++) + ".tmp"});
      fd_ = open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      if (fd_ >= 0) return;
      if (errno != EEXIST) break;
    }
    int error = errno;
    path_.clear();
    ThrowDirectoryErrno(error);
  }
  ~TemporaryFile() {
    if (fd_ >= 0) close(fd_);
    if (!path_.empty()) unlink(path_.c_str());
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
  void release() { path_.clear(); }

 private:
  std::string path_;
  int fd_ = -1;
};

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
    if (i == dot) continue;
    auto c = static_cast<unsigned char>(name[i]);
    if (c <= ' ' || c == 0x7F ||
        kForbiddenInDosNames.find(static_cast<char>(c)) != std::string_view::npos) {
      return false;
    }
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
  if (const char* fromEnvironment = std::getenv("HOME")) home = fromEnvironment;
  if (home.empty()) {
    if (const passwd* user = getpwuid(getuid()); user != nullptr && user->pw_dir != nullptr) {
      home = user->pw_dir;
    }
  }
  std::unique_ptr<char, decltype(&std::free)> cwd(getcwd(nullptr, 0), &std::free);
  std::string working = cwd ? std::string(cwd.get()) : (home.empty() ? "/" : home);
  // A home reached through a symbolic link still holds the working directory on C:.
  std::vector<std::string> below;
  if (!home.empty() &&
      !ComponentsBelow(NormalizeHostPath(working), NormalizeHostPath(home), below)) {
    std::string realHome = RealPathOf(home);
    if (!realHome.empty() && ComponentsBelow(working, realHome, below)) home = realHome;
  }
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
  for (const std::string& component : below) path += UpperCase(component) + "\\";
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
    drive = Upper(dosPath[0]);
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

std::vector<DirectoryEntry> Drives::listDirectory(const std::string& pattern) const {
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
  int directoryFd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (directoryFd < 0) ThrowDirectoryErrno(errno);
  DIR* raw = fdopendir(directoryFd);
  if (raw == nullptr) {
    int error = errno;
    close(directoryFd);
    ThrowDirectoryErrno(error);
  }
  DirectoryStream stream(raw);

  std::vector<DirectoryEntry> entries;
  for (;;) {
    errno = 0;
    const dirent* found = readdir(stream.get());
    if (found == nullptr) {
      if (errno != 0) ThrowDirectoryErrno(errno);
      break;
    }
    std::string name(found->d_name);
    if (!FitsDos(name) || !FieldsMatch(wanted, FieldsOf(name, false))) continue;
    struct stat status;
    if (fstatat(directoryFd, name.c_str(), &status, 0) != 0 &&
        fstatat(directoryFd, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
      continue;  // gone since it was read
    }
    bool writable = faccessat(directoryFd, name.c_str(), W_OK, 0) == 0;
    DirectoryEntry entry;
    entry.name = std::move(name);
    entry.attribute = AttributeFromMode(status.st_mode, writable);
    entry.size = S_ISREG(status.st_mode) ? static_cast<std::int64_t>(status.st_size) : 0;
    SetModificationTime(entry, status.st_mtime);
    entries.push_back(std::move(entry));
  }
  std::sort(entries.begin(), entries.end(), ListedBefore);
  return entries;
}

std::string Drives::readFile(const std::string& dosPath) const {
  return ReadHostFile(hostPath(dosPath));
}

void Drives::writeFile(const std::string& dosPath, const std::string& bytes) const {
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
  std::string path = hostPath;
  // Saving through a symbolic link replaces the file it points to and keeps the link.
  struct stat link;
  const bool present = lstat(path.c_str(), &link) == 0;
  if (present && existing == Existing::Keep) throw Fault(kUnidentified, std::strerror(EEXIST));
  if (present && S_ISLNK(link.st_mode)) {
    if (std::string target = RealPathOf(path); !target.empty()) path = target;
  }
  std::string directory = ParentOf(path);

  // A file the user may not write stays as it is, as a read-only file does on DOS; a directory,
  // device or pipe of that name is never replaced by a file.
  struct stat old;
  bool replacing = stat(path.c_str(), &old) == 0;
  if (replacing && !S_ISREG(old.st_mode)) throw Fault(kUnidentified, "not a regular file");
  if (replacing && access(path.c_str(), W_OK) != 0) ThrowErrno(errno);

  TemporaryFile temporary(directory);
  if (replacing) fchmod(temporary.fd(), old.st_mode & 07777);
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

}  // namespace kelvaro
