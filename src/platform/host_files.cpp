#include "platform/host_files.h"

#include <acl/libacl.h>
#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <signal.h>
#include <sys/acl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <utility>

#include "platform/descriptors.h"
#include "platform/host_faults.h"
#include "platform/host_paths.h"

namespace kelvaro {
namespace {

// Far beyond any bank file; a larger file is refused before it fills the memory.
constexpr std::int64_t kLargestFile = 64 * 1024 * 1024;
// Links followed from a save's name to the file it writes, as the kernel follows them.
constexpr int kMostLinks = 40;
constexpr mode_t kPrivateMode = 0600;
constexpr mode_t kNewFileMode = 0666;

// The temporary files of the saves in progress, for the handlers of the signals that end the
// program: they may only make async-signal-safe calls, so the names wait in fixed buffers. An
// import holds up to sixteen bank files at once.
constexpr std::size_t kMostPending = 32;
enum SlotState : int { kFree, kClaimed, kNamed };
struct TemporaryName {
  std::atomic<int> state{kFree};
  char name[PATH_MAX]{};
};
static_assert(std::atomic<int>::is_always_lock_free, "read by signal handlers");
// Zero from the start, with no code run for it: the table's pages stay untouched until a save
// takes a slot, instead of 128 KB made resident at every start.
constinit std::array<TemporaryName, kMostPending> gTemporaryNames;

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
        if (!name()) {
          path_.clear();
          throw Fault(kUnidentified, "too many files saved at once");
        }
        fd_ = open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kPrivateMode);
        error = errno;
        if (fd_ < 0) unname();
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
  // Claims a free slot of the table for the name; false when every slot is taken.
  bool name() {
    if (path_.size() >= PATH_MAX) return true;  // longer than any path open() takes
    for (std::size_t i = 0; i < gTemporaryNames.size(); ++i) {
      int expected = kFree;
      if (!gTemporaryNames[i].state.compare_exchange_strong(expected, kClaimed)) continue;
      path_.copy(gTemporaryNames[i].name, path_.size());
      gTemporaryNames[i].name[path_.size()] = '\0';
      gTemporaryNames[i].state.store(kNamed);
      slot_ = static_cast<int>(i);
      return true;
    }
    return false;
  }
  // After the file is gone or renamed: a signal in between removes a name that is no longer
  // there.
  void unname() {
    if (slot_ < 0) return;
    gTemporaryNames[static_cast<std::size_t>(slot_)].state.store(kFree);
    slot_ = -1;
  }

  std::string path_;
  int fd_ = -1;
  int slot_ = -1;
};

// The kernel's rule for links in sticky world-writable directories (fs.protected_symlinks),
// kept whatever the kernel is set to, since a save follows its links itself: a link there is
// followed only when it belongs to the user who follows it or to the directory's owner, so
// that no other user's link sends a save to a file of theirs.
bool MayFollow(const std::string& link, const struct stat& linkStatus) {
  if (linkStatus.st_uid == geteuid()) return true;
  struct stat directory;
  if (stat(ParentOf(link).c_str(), &directory) != 0) return false;
  constexpr mode_t kShared = S_ISVTX | S_IWOTH;
  return (directory.st_mode & kShared) != kShared || directory.st_uid == linkStatus.st_uid;
}

// The file a save writes: symbolic links are followed to their target, also to a target that
// does not exist yet, so that the link stays; a relative target lies beside its link. A chain
// that never ends (a loop) is refused, and so is a link the rule above does not follow.
std::string SaveTarget(std::string path) {
  for (int hop = 0; hop < kMostLinks; ++hop) {
    struct stat status;
    if (lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return path;
    if (!MayFollow(path, status)) ThrowErrno(EACCES);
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

class AccessList {
 public:
  explicit AccessList(acl_t acl) : acl_(acl) {}
  ~AccessList() {
    if (acl_ != nullptr) acl_free(acl_);
  }
  AccessList(const AccessList&) = delete;
  AccessList& operator=(const AccessList&) = delete;
  acl_t get() const { return acl_; }

 private:
  acl_t acl_;
};

// The entry of a tag an access ACL holds once (the owner, the owning group, the mask, others).
acl_entry_t EntryOf(acl_t acl, acl_tag_t wanted) {
  acl_entry_t entry;
  for (int which = ACL_FIRST_ENTRY; acl_get_entry(acl, which, &entry) == 1;
       which = ACL_NEXT_ENTRY) {
    acl_tag_t tag;
    if (acl_get_tag_type(entry, &tag) == 0 && tag == wanted) return entry;
  }
  return nullptr;
}

// An entry's rights as the three bits of a mode's class.
mode_t RightsOf(acl_entry_t entry) {
  acl_permset_t rights;
  if (entry == nullptr || acl_get_permset(entry, &rights) != 0) return 0;
  return (acl_get_perm(rights, ACL_READ) == 1 ? 4 : 0) |
         (acl_get_perm(rights, ACL_WRITE) == 1 ? 2 : 0) |
         (acl_get_perm(rights, ACL_EXECUTE) == 1 ? 1 : 0);
}

void SetRights(acl_entry_t entry, mode_t bits) {
  acl_permset_t rights;
  if (entry == nullptr || acl_get_permset(entry, &rights) != 0) return;
  acl_clear_perms(rights);
  if ((bits & 4) != 0) acl_add_perm(rights, ACL_READ);
  if ((bits & 2) != 0) acl_add_perm(rights, ACL_WRITE);
  if ((bits & 1) != 0) acl_add_perm(rights, ACL_EXECUTE);
  acl_set_permset(entry, rights);
}

// The old file's access ACL on the new one, entry for entry (a file without one gets none,
// also where the directory's default ACL gave the temporary file entries). On a file that
// changed group the owning group's entry gives only what everyone may, as its mode bits do.
// Where the ACL cannot be set, the group bits give no more than the old group entry did.
void KeepAccessList(int fd, const std::string& oldPath, bool groupChanged, mode_t mode) {
  AccessList acl(acl_get_file(oldPath.c_str(), ACL_TYPE_ACCESS));
  if (acl.get() == nullptr) return;  // a file system without ACLs: the mode is all there is
  acl_entry_t group = EntryOf(acl.get(), ACL_GROUP_OBJ);
  if (groupChanged) SetRights(group, RightsOf(EntryOf(acl.get(), ACL_OTHER)));
  if (acl_set_fd(fd, acl.get()) == 0 || acl_equiv_mode(acl.get(), nullptr) == 0) return;
  mode_t groupRights = RightsOf(group);
  if (acl_entry_t mask = EntryOf(acl.get(), ACL_MASK)) groupRights &= RightsOf(mask);
  fchmod(fd, (mode & ~S_IRWXG) | (groupRights << 3));
}

// The mode, owner, group and ACL the saved file ends with: a new file's as any new file's; the
// old file's where the process may set them (root keeps both, a user the group it belongs to).
// What the old file gave its group is not handed to another group, nor set-id bits to a file
// that changed hands.
void GiveFinalMode(int fd, const std::string& oldPath, const struct stat* old) {
  if (old == nullptr) {
    fchmod(fd, kNewFileMode & ~CurrentUmask());
    return;
  }
  mode_t mode = old->st_mode & 07777;
  if (fchown(fd, old->st_uid, old->st_gid) != 0 &&
      fchown(fd, static_cast<uid_t>(-1), old->st_gid) != 0) {
    // Neither could be kept: the file stays the saving user's, as the status below shows.
  }
  struct stat now;
  bool groupChanged = false;
  if (fstat(fd, &now) == 0 && (now.st_uid != old->st_uid || now.st_gid != old->st_gid)) {
    mode &= 0777;
    groupChanged = now.st_gid != old->st_gid;
    if (groupChanged) mode = (mode & 0707) | ((mode & 07) << 3);
  }
  // A file system without modes keeps its own; the data is saved either way.
  fchmod(fd, mode);
  KeepAccessList(fd, oldPath, groupChanged, mode);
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

struct PendingHostFile::State {
  State(std::string path, std::string directory, Existing existing)
      : path(std::move(path)),
        directory(std::move(directory)),
        existing(existing),
        temporary(this->directory) {}
  std::string path;
  std::string directory;
  Existing existing;
  TemporaryFile temporary;
};

PendingHostFile::PendingHostFile(const std::string& hostPath, const std::string& bytes,
                                 Existing existing) {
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

  auto state = std::make_unique<State>(std::move(path), std::move(directory), existing);
  TemporaryFile& temporary = state->temporary;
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
  GiveFinalMode(temporary.fd(), state->path, replacing ? &old : nullptr);
  if (int error = temporary.closeNow(); error != 0) ThrowErrno(error);
  state_ = std::move(state);
}

void PendingHostFile::commit() {
  if (!state_) return;
  TemporaryFile& temporary = state_->temporary;
  if (state_->existing == Existing::Keep) {
    PlaceWithoutReplacing(temporary.path(), state_->path);
  } else if (rename(temporary.path().c_str(), state_->path.c_str()) != 0) {
    ThrowErrno(errno);
  }
  temporary.release();
  const std::string directory = state_->directory;
  state_.reset();

  // The rename itself reaches the disk with the directory; the file is saved either way.
  FileDescriptor directoryFd(open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (directoryFd.get() >= 0) fsync(directoryFd.get());
}

PendingHostFile::~PendingHostFile() = default;
PendingHostFile::PendingHostFile(PendingHostFile&&) noexcept = default;
PendingHostFile& PendingHostFile::operator=(PendingHostFile&&) noexcept = default;

void WriteHostFile(const std::string& path, const std::string& bytes, Existing existing) {
  PendingHostFile(path, bytes, existing).commit();
}

void RemoveTemporaryFileNow() {
  const int savedErrno = errno;
  for (TemporaryName& slot : gTemporaryNames) {
    if (slot.state.load() == kNamed) {
      slot.state.store(kFree);
      unlink(slot.name);
    }
  }
  errno = savedErrno;
}

}  // namespace kelvaro
