#include "platform/host_files.h"

#include <acl/libacl.h>
#include <fcntl.h>
#include <limits.h>
#include <linux/magic.h>
#include <signal.h>
#include <stdio.h>
#include <sys/acl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <utility>

#include "platform/descriptors.h"
#include "platform/host_faults.h"
#include "platform/host_paths.h"

namespace kelvaro {
namespace {

// Links followed from a save's name to the file it writes, as the kernel follows them.
constexpr int kMostLinks = 40;
constexpr mode_t kPrivateMode = 0600;
constexpr mode_t kNewFileMode = 0666;
constexpr mode_t kNewDirectoryMode = 0777;

// What the handlers of the signals that end the program remove: the temporary files of the
// saves in progress, and a directory made for them, each by its name in a directory held open.
// They may only make async-signal-safe calls, so the names wait in nodes of a list that changes
// only while every signal is held; a directory is entered first and so removed last.
struct Removable {
  int directory = -1;
  std::array<char, NAME_MAX + 1> name{};
  bool isDirectory = false;
  Removable* previous = nullptr;
  Removable* next = nullptr;
};
std::atomic<Removable*> gRemovables{nullptr};
static_assert(std::atomic<Removable*>::is_always_lock_free, "read by signal handlers");

// Holds every signal for a moment, so that no handler finds a file there and its name not yet
// entered, or the list half changed.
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

// The signals that end or stop the program wait while the files take their names, so that the
// names are given all or none; they arrive once this ends.
class EndAndStopSignalsWait {
 public:
  EndAndStopSignalsWait() {
    sigset_t waiting;
    sigemptyset(&waiting);
    for (int signalNumber : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP}) {
      sigaddset(&waiting, signalNumber);
    }
    pthread_sigmask(SIG_BLOCK, &waiting, &previous_);
  }
  ~EndAndStopSignalsWait() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
  EndAndStopSignalsWait(const EndAndStopSignalsWait&) = delete;
  EndAndStopSignalsWait& operator=(const EndAndStopSignalsWait&) = delete;

 private:
  sigset_t previous_;
};

// A name in the list of what the handlers remove, from enter() to leave() (or the end). enter()
// is called with every signal held, as the file it names is made; leave() holds them itself.
class Registration {
 public:
  Registration() = default;
  ~Registration() { leave(); }
  Registration(const Registration&) = delete;
  Registration& operator=(const Registration&) = delete;

  void enter(int directory, const std::string& name, bool isDirectory) {
    node_ = std::make_unique<Removable>();
    node_->directory = directory;
    name.copy(node_->name.data(), node_->name.size() - 1);
    node_->isDirectory = isDirectory;
    node_->next = gRemovables.load();
    if (node_->next != nullptr) node_->next->previous = node_.get();
    gRemovables.store(node_.get());
  }
  void leave() {
    if (!node_) return;
    SignalsHeld held;
    if (node_->previous != nullptr) {
      node_->previous->next = node_->next;
    } else {
      gRemovables.store(node_->next);
    }
    if (node_->next != nullptr) node_->next->previous = node_->previous;
    node_.reset();
  }
  bool active() const { return node_ != nullptr; }

 private:
  std::unique_ptr<Removable> node_;
};

// Six letters or digits from the system's random source; a counter where it has none, since
// an exclusive create makes the name unique anyway.
std::string RandomLetters() {
  static constexpr std::string_view kLetters =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::array<unsigned char, 6> bytes{};
  if (getrandom(bytes.data(), bytes.size(), GRND_NONBLOCK) != static_cast<ssize_t>(bytes.size())) {
    static std::uint32_t counter = 0;
    const std::uint64_t number = (static_cast<std::uint64_t>(getpid()) << 24) + ++counter;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      bytes[i] = static_cast<unsigned char>(number >> (8 * i));
    }
  }
  std::string letters;
  for (unsigned char byte : bytes) letters += kLetters[byte % kLetters.size()];
  return letters;
}

// A temporary name beside a file, carrying the file's name so that a user who finds one knows
// which file it belongs to: .kelvaro-POLICE.#3-Xy12Ab.tmp. A long name is cut to fit, never
// inside a UTF-8 sequence.
std::string TemporaryNameFor(std::string_view name) {
  constexpr std::string_view kPrefix = ".kelvaro-";
  constexpr std::string_view kSuffix = ".tmp";
  constexpr std::size_t kRoom = NAME_MAX - kPrefix.size() - 1 - 6 - kSuffix.size();
  std::size_t kept = std::min(name.size(), kRoom);
  while (kept > 0 && kept < name.size() &&
         (static_cast<unsigned char>(name[kept]) & 0xC0) == 0x80) {
    --kept;
  }
  return std::string(kPrefix) + std::string(name.substr(0, kept)) + "-" + RandomLetters() +
         std::string(kSuffix);
}

// Creates a new private file under a fresh temporary name for the file name in directory, and
// enters it for the handlers when registration is given; gives its descriptor.
int CreateTemporary(int directory, const std::string& name, std::string& temporary,
                    Registration* registration) {
  int error = EEXIST;
  for (int attempt = 0; attempt < 100 && error == EEXIST; ++attempt) {
    temporary = TemporaryNameFor(name);
    SignalsHeld held;
    const int fd =
        openat(directory, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kPrivateMode);
    if (fd >= 0) {
      if (registration != nullptr) registration->enter(directory, temporary, false);
      return fd;
    }
    error = errno;
  }
  temporary.clear();
  ThrowDirectoryErrno(error);
}

// Every byte, or the system's error.
void WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      ThrowErrno(errno);
    }
    if (written == 0) ThrowErrno(EIO);
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

std::string NameIn(const std::string& directory, const std::string& name) {
  if (directory == ".") return name;
  return directory == "/" ? "/" + name : directory + "/" + name;
}

std::string BaseNameOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The kernel's rule for links and FIFOs in sticky world-writable directories
// (fs.protected_symlinks, fs.protected_fifos), kept whatever the kernel is set to, since the
// program follows its links itself: such an entry is used only when it belongs to the user or
// to the directory's owner, so that no other user's entry leads a save or an export to a file
// or a reader of theirs.
bool MayUse(const std::string& directory, uid_t owner) {
  if (owner == geteuid()) return true;
  struct stat status;
  if (stat(directory.c_str(), &status) != 0) return false;
  constexpr mode_t kShared = S_ISVTX | S_IWOTH;
  return (status.st_mode & kShared) != kShared || status.st_uid == owner;
}

// A link of /proc (/dev/fd/N and /dev/stdout lead there) stands for an open file rather than a
// path: only the kernel follows it.
bool OnProc(const std::string& directory) {
  struct statfs status;
  return statfs(directory.c_str(), &status) == 0 && status.f_type == PROC_SUPER_MAGIC;
}

// Where a name leads: symbolic links are followed to their target, also to a target that does
// not exist yet, so that the link stays; a relative target lies beside its link. A chain that
// never ends (a loop) is refused, and so is a link the rule above does not follow. With
// stopAtProc, the walk ends at a link of /proc, which the kernel then follows.
struct Followed {
  std::string path;
  bool throughProc = false;
};
Followed FollowLinks(std::string path, bool stopAtProc) {
  for (int hop = 0; hop < kMostLinks; ++hop) {
    struct stat status;
    if (lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return {path};
    if (!MayUse(ParentOf(path), status.st_uid)) ThrowErrno(EACCES);
    if (stopAtProc && OnProc(ParentOf(path))) return {path, true};
    std::array<char, PATH_MAX> target;
    const ssize_t length = readlink(path.c_str(), target.data(), target.size());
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

// What open(O_CREAT) with a new file's mode (0666) would have given the file in its directory:
// the directory's default ACL with that mode applied to the owner's, the group class's (the
// mask, or the owning group without one) and others' entries, or the mode less the umask where
// the directory has no default ACL. The temporary file was created private, so it is given now.
void GiveNewFileMode(int fd, const std::string& directory) {
  AccessList inherited(acl_get_file(directory.c_str(), ACL_TYPE_DEFAULT));
  if (inherited.get() != nullptr && acl_entries(inherited.get()) > 0) {
    acl_entry_t groupClass = EntryOf(inherited.get(), ACL_MASK);
    if (groupClass == nullptr) groupClass = EntryOf(inherited.get(), ACL_GROUP_OBJ);
    const std::array<std::pair<acl_entry_t, mode_t>, 3> classes = {{
        {EntryOf(inherited.get(), ACL_USER_OBJ), (kNewFileMode >> 6) & 7},
        {groupClass, (kNewFileMode >> 3) & 7},
        {EntryOf(inherited.get(), ACL_OTHER), kNewFileMode & 7},
    }};
    for (const auto& [entry, allowed] : classes) SetRights(entry, RightsOf(entry) & allowed);
    if (acl_set_fd(fd, inherited.get()) == 0) return;
  }
  fchmod(fd, kNewFileMode & ~CurrentUmask());
}

// The mode, owner, group and ACL the saved file ends with: a new file's as any new file's; the
// old file's where the process may set them (root keeps both, a user the group it belongs to).
// What the old file gave its group is not handed to another group, nor set-id bits to a file
// that changed hands.
void GiveFinalMode(int fd, const std::string& directory, const std::string& oldPath,
                   const struct stat* old) {
  if (old == nullptr) {
    GiveNewFileMode(fd, directory);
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

// File systems that take no flags for a rename (NFS, some FUSE file systems) refuse them so.
bool RefusesFlags(int error) {
  return error == EINVAL || error == ENOSYS;
}

std::string ReadWhole(const std::string& path) {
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
  if (status.st_size > kLargestReadFile) throw Fault(kUnidentified, kFileTooLarge);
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
    if (static_cast<std::int64_t>(bytes.size()) + got > kLargestReadFile) {
      throw Fault(kUnidentified, kFileTooLarge);
    }
    bytes.append(buffer.data(), static_cast<std::size_t>(got));
  }
  return bytes;
}

}  // namespace

// One file of a set, from its temporary file to its place.
struct HostFileSet::Entry {
  enum class Stage {
    Written,     // the new file waits under its temporary name, the old one as it was
    Exchanged,   // the new file has the name; the old one waits under the temporary name
    PlacedNew,   // the new file has the name, which no file had
    MovedAside,  // without flags: the old file waits under its backup name, the name is free
    Replaced,    // without flags: the new file has the name; the old one waits as the backup
    Undone,      // the name is as it was and the new file is gone
  };

  ~Entry() {
    if (registration.active()) unlinkat(directory->get(), temporary.c_str(), 0);
  }
  std::string shown(const std::string& entryName) const { return NameIn(directoryPath, entryName); }

  std::string path;  // as asked for, for the messages
  std::shared_ptr<const FileDescriptor> directory;
  std::string directoryPath;  // the directory of the file written, links followed
  std::string name;           // the file's name there
  Existing existing = Existing::Replace;
  bool replacing = false;  // a file of that name was there when it was checked
  std::string temporary;   // the temporary file's name there, while it exists
  std::string backup;      // without flags, where the old file waits
  // The temporary file while it holds the new file and is the set's to remove.
  Registration registration;
  Stage stage = Stage::Written;
};

struct HostFileSet::MadeDirectory {
  ~MadeDirectory() {
    if (registration.active()) unlinkat(parent->get(), name.c_str(), AT_REMOVEDIR);
  }
  std::string path;
  std::shared_ptr<const FileDescriptor> parent;
  std::string name;
  Registration registration;
};

namespace {

using Entry = HostFileSet::Entry;
using Stage = Entry::Stage;

// Opens a directory for the *at calls: a descriptor that reads nothing, so that a directory the
// user may search and write but not list still takes files.
std::shared_ptr<const FileDescriptor> OpenDirectory(const std::string& path) {
  auto directory =
      std::make_shared<const FileDescriptor>(open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (directory->get() < 0) ThrowDirectoryErrno(errno);
  return directory;
}

void RemoveName(Entry& entry, std::string& name) {
  if (name.empty()) return;
  unlinkat(entry.directory->get(), name.c_str(), 0);
  name.clear();
}

// Without flags for a rename: the old file first moves to a temporary name of its own beside
// it, which an empty file of ours holds until then, so that no other file is replaced and the
// old one stays reachable until every file is in place.
void PlaceWithoutFlags(Entry& entry) {
  const int directory = entry.directory->get();
  struct stat status;
  const bool old = fstatat(directory, entry.name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0;
  if (old && entry.existing == Existing::Keep) ThrowErrno(EEXIST);
  if (old) {
    FileDescriptor reserved(CreateTemporary(directory, entry.name, entry.backup, nullptr));
    if (renameat(directory, entry.name.c_str(), directory, entry.backup.c_str()) != 0) {
      const int error = errno;
      RemoveName(entry, entry.backup);
      ThrowErrno(error);
    }
    entry.stage = Stage::MovedAside;
    if (renameat(directory, entry.temporary.c_str(), directory, entry.name.c_str()) != 0) {
      ThrowErrno(errno);
    }
    entry.stage = Stage::Replaced;
  } else if (entry.existing == Existing::Keep) {
    // A hard link fails where a file of the name has appeared meanwhile, as no rename does.
    if (linkat(directory, entry.temporary.c_str(), directory, entry.name.c_str(), 0) != 0) {
      ThrowErrno(errno);
    }
    unlinkat(directory, entry.temporary.c_str(), 0);
    entry.stage = Stage::PlacedNew;
  } else {
    if (renameat(directory, entry.temporary.c_str(), directory, entry.name.c_str()) != 0) {
      ThrowErrno(errno);
    }
    entry.stage = Stage::PlacedNew;
  }
  entry.registration.leave();
  entry.temporary.clear();
}

// Gives the new file its name: exchanged with the old file, which then waits under the
// temporary name, or into a name no file has. Where the old file went or another appeared since
// it was checked, the other way is tried.
void Place(Entry& entry) {
  const int directory = entry.directory->get();
  bool exchange = entry.existing == Existing::Replace && entry.replacing;
  int error = 0;
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (renameat2(directory, entry.temporary.c_str(), directory, entry.name.c_str(),
                  exchange ? RENAME_EXCHANGE : RENAME_NOREPLACE) == 0) {
      entry.registration.leave();
      if (!exchange) entry.temporary.clear();
      entry.stage = exchange ? Stage::Exchanged : Stage::PlacedNew;
      return;
    }
    error = errno;
    if (RefusesFlags(error)) return PlaceWithoutFlags(entry);
    const bool changed =
        exchange ? error == ENOENT : error == EEXIST && entry.existing == Existing::Replace;
    if (!changed) break;
    exchange = !exchange;
  }
  ThrowErrno(error);
}

// Puts the old file back under its name; false (errno set) when that fails.
bool Undo(Entry& entry) {
  const int directory = entry.directory->get();
  switch (entry.stage) {
    case Stage::Written:
    case Stage::Undone:
      return true;
    case Stage::Exchanged:
      if (renameat2(directory, entry.temporary.c_str(), directory, entry.name.c_str(),
                    RENAME_EXCHANGE) != 0) {
        return false;
      }
      entry.stage = Stage::Written;
      return true;
    case Stage::PlacedNew:
      if (unlinkat(directory, entry.name.c_str(), 0) != 0) return false;
      entry.stage = Stage::Undone;
      return true;
    case Stage::MovedAside:
    case Stage::Replaced:
      if (renameat(directory, entry.backup.c_str(), directory, entry.name.c_str()) != 0) {
        return false;
      }
      entry.backup.clear();
      entry.stage = entry.stage == Stage::MovedAside ? Stage::Written : Stage::Undone;
      return true;
  }
  return true;
}

// Every name of an entry as it stands, and what it holds.
void AddStranded(const Entry& entry, std::vector<HostFileFault::Stranded>& stranded) {
  const auto add = [&](const std::string& name, bool holdsNew) {
    stranded.push_back({entry.shown(name), holdsNew});
  };
  switch (entry.stage) {
    case Stage::Written:
      if (entry.replacing) add(entry.name, false);
      if (!entry.temporary.empty()) add(entry.temporary, true);
      break;
    case Stage::Exchanged:
      add(entry.name, true);
      add(entry.temporary, false);
      break;
    case Stage::PlacedNew:
      add(entry.name, true);
      break;
    case Stage::MovedAside:
      add(entry.backup, false);
      add(entry.temporary, true);
      break;
    case Stage::Replaced:
      add(entry.name, true);
      add(entry.backup, false);
      break;
    case Stage::Undone:
      if (entry.replacing) add(entry.name, false);
      break;
  }
}

void SyncDirectory(const FileDescriptor& directory) {
  // The renames reach the disk with the directory; the files are saved either way.
  FileDescriptor readable(openat(directory.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (readable.get() >= 0) fsync(readable.get());
}

}  // namespace

HostFileSet::HostFileSet(Writing writing) : writing_(writing) {}

HostFileSet::~HostFileSet() {
  // The files before the directory that holds them.
  entries_.clear();
  madeDirectory_.reset();
}

void HostFileSet::makeDirectory(const std::string& path) {
  try {
    struct stat status;
    if (stat(path.c_str(), &status) == 0) {
      if (!S_ISDIR(status.st_mode)) throw Fault(kPathNotFound, "not a directory");
      return;
    }
    if (errno != ENOENT) ThrowDirectoryErrno(errno);
    auto made = std::make_unique<MadeDirectory>();
    made->path = path;
    made->name = BaseNameOf(path);
    made->parent = OpenDirectory(ParentOf(path));
    if (writing_ == Writing::DryRun) {
      if (faccessat(made->parent->get(), ".", W_OK | X_OK, 0) != 0) ThrowErrno(errno);
    } else {
      SignalsHeld held;
      if (mkdirat(made->parent->get(), made->name.c_str(), kNewDirectoryMode) != 0) {
        ThrowErrno(errno);
      }
      made->registration.enter(made->parent->get(), made->name, true);
    }
    madeDirectory_ = std::move(made);
  } catch (const Fault& fault) {
    throw HostFileFault(fault, HostFileFault::Doing::MakeDirectory, path);
  }
}

void HostFileSet::add(const std::string& path, std::string_view bytes, Existing existing) {
  try {
    struct stat status;
    if (existing == Existing::Keep && lstat(path.c_str(), &status) == 0) {
      throw Fault(kUnidentified, std::strerror(EEXIST));
    }
    auto entry = std::make_unique<Entry>();
    entry->path = path;
    entry->existing = existing;
    // A dry run into a directory that it would make finds nothing there to check.
    if (writing_ == Writing::DryRun && madeDirectory_ && ParentOf(path) == madeDirectory_->path) {
      entries_.push_back(std::move(entry));
      return;
    }
    // Saving through a symbolic link replaces the file it points to and keeps the link.
    const std::string target = FollowLinks(path, false).path;
    entry->directoryPath = ParentOf(target);
    entry->name = BaseNameOf(target);
    if (entry->name.empty()) ThrowErrno(EISDIR);
    if (!entries_.empty() && entries_.back()->directoryPath == entry->directoryPath) {
      entry->directory = entries_.back()->directory;
    } else {
      entry->directory = OpenDirectory(entry->directoryPath);
    }
    const int directory = entry->directory->get();

    // A file the user may not write stays as it is, as a read-only file does on DOS; a
    // directory, device or pipe of that name is never replaced by a file.
    struct stat old;
    entry->replacing = fstatat(directory, entry->name.c_str(), &old, 0) == 0;
    if (entry->replacing && !S_ISREG(old.st_mode)) throw Fault(kUnidentified, "not a regular file");
    if (entry->replacing && faccessat(directory, entry->name.c_str(), W_OK, 0) != 0) {
      ThrowErrno(errno);
    }
    if (writing_ == Writing::DryRun) {
      if (faccessat(directory, ".", W_OK | X_OK, 0) != 0) ThrowErrno(errno);
      entries_.push_back(std::move(entry));
      return;
    }

    FileDescriptor file(
        CreateTemporary(directory, entry->name, entry->temporary, &entry->registration));
    WriteAll(file.get(), bytes);
    if (fsync(file.get()) != 0) ThrowErrno(errno);
    GiveFinalMode(file.get(), entry->directoryPath, target, entry->replacing ? &old : nullptr);
    // Closed now, so that any number of files may wait for their names.
    if (close(file.release()) != 0) ThrowErrno(errno);
    entries_.push_back(std::move(entry));
  } catch (const Fault& fault) {
    throw HostFileFault(fault, HostFileFault::Doing::Write, path);
  }
}

void HostFileSet::commit() {
  if (finished_) return;
  finished_ = true;
  if (writing_ == Writing::DryRun) return;
  EndAndStopSignalsWait waiting;
  std::size_t at = 0;
  try {
    for (; at < entries_.size(); ++at) Place(*entries_[at]);
  } catch (const Fault& fault) {
    HostFileFault failure(fault, HostFileFault::Doing::Write, entries_[at]->path);
    for (std::size_t undone = at + 1; undone-- > 0;) {
      if (Undo(*entries_[undone])) continue;
      // Nothing more is removed: every file stays where it is, and the fault says where.
      failure.undoFailure = std::strerror(errno);
      for (const std::unique_ptr<Entry>& entry : entries_) {
        entry->registration.leave();
        AddStranded(*entry, failure.stranded);
      }
      if (madeDirectory_) madeDirectory_->registration.leave();
      throw failure;
    }
    for (const std::unique_ptr<Entry>& entry : entries_) {
      entry->registration.leave();
      RemoveName(*entry, entry->temporary);
    }
    madeDirectory_.reset();
    throw failure;
  }
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    if (i == 0 || entries_[i]->directory != entries_[i - 1]->directory) {
      SyncDirectory(*entries_[i]->directory);
    }
  }
  // Every file has its name: the old ones go.
  for (const std::unique_ptr<Entry>& entry : entries_) {
    RemoveName(*entry, entry->temporary);
    RemoveName(*entry, entry->backup);
  }
  if (madeDirectory_) madeDirectory_->registration.leave();
}

std::string ReadHostFile(const std::string& path) {
  try {
    return ReadWhole(path);
  } catch (const Fault& fault) {
    throw HostFileFault(fault, HostFileFault::Doing::Read, path);
  }
}

void WriteHostFile(const std::string& path, std::string_view bytes, Existing existing) {
  HostFileSet set;
  set.add(path, bytes, existing);
  set.commit();
}

void WriteHostOutput(const std::string& path, std::string_view bytes) {
  struct stat status;
  if (stat(path.c_str(), &status) != 0 || S_ISREG(status.st_mode) || S_ISDIR(status.st_mode)) {
    WriteHostFile(path, bytes);
    return;
  }
  try {
    // The device's own name, each link on the way checked by the rule; the kernel follows a
    // link of /proc, which names no directory entry another user could have left.
    const Followed device = FollowLinks(path, true);
    const int noFollow = device.throughProc ? 0 : O_NOFOLLOW;
    const auto mayUse = [&](int fd) {
      struct stat opened;
      if (fstat(fd, &opened) != 0) ThrowErrno(errno);
      if (!device.throughProc && !MayUse(ParentOf(device.path), opened.st_uid)) {
        ThrowErrno(EACCES);
      }
    };
    // Not blocking, so that another user's FIFO is refused without waiting for its reader.
    FileDescriptor output(
        open(device.path.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC | noFollow));
    if (output.get() < 0 && errno == ENXIO) {
      // A FIFO with no reader yet: the user's own is waited for, as a shell waits.
      FileDescriptor probe(open(device.path.c_str(), O_PATH | O_CLOEXEC | noFollow));
      if (probe.get() < 0) ThrowErrno(errno);
      mayUse(probe.get());
      output =
          FileDescriptor(open(device.path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | noFollow));
    }
    if (output.get() < 0) ThrowErrno(errno);
    mayUse(output.get());
    const int flags = fcntl(output.get(), F_GETFL);
    if (flags >= 0) fcntl(output.get(), F_SETFL, flags & ~O_NONBLOCK);
    WriteAll(output.get(), bytes);
    if (close(output.release()) != 0) ThrowErrno(errno);
  } catch (const Fault& fault) {
    throw HostFileFault(fault, HostFileFault::Doing::Write, path);
  }
}

void RemoveTemporaryFileNow() {
  const int savedErrno = errno;
  for (Removable* node = gRemovables.load(); node != nullptr; node = node->next) {
    unlinkat(node->directory, node->name.data(), node->isDirectory ? AT_REMOVEDIR : 0);
  }
  errno = savedErrno;
}

}  // namespace kelvaro
