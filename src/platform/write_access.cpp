#include "platform/write_access.h"

#include <fcntl.h>
#include <linux/capability.h>
#include <linux/magic.h>
#include <sys/prctl.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

namespace kelvaro {
namespace {

constexpr mode_t kOwnerWrite = S_IWUSR;
constexpr mode_t kGroupWrite = S_IWGRP;
constexpr mode_t kOtherWrite = S_IWOTH;
constexpr unsigned kSecureNoSetuidFixup = 1U << 2;  // SECBIT_NO_SETUID_FIXUP

// The security modules in force, by the kernel's numbers (lsm_list_modules) and names
// (/sys/kernel/security/lsm): whether each can refuse a write the mode allows, whether it can
// withhold the override of file permissions, and whether it can withhold an entry's status
// from a process that may search the directory. A module not known here is taken to do all.
struct SecurityModule {
  std::uint64_t id;
  std::string_view name;
  bool filePolicy;
  bool capabilityPolicy;
  bool statusPolicy;
};
constexpr std::array<SecurityModule, 15> kSecurityModules = {{
    {100, "capability", false, false, false},
    {101, "selinux", true, true, true},
    {102, "smack", true, true, true},
    {103, "tomoyo", false, false, true},
    {104, "apparmor", false, true, true},
    {105, "yama", false, false, false},
    {106, "loadpin", false, false, false},
    {107, "safesetid", false, false, false},
    {108, "lockdown", false, false, false},
    {109, "bpf", false, false, false},
    {110, "landlock", false, false, false},
    {111, "ima", false, false, false},
    {112, "evm", false, false, false},
    {113, "ipe", false, false, false},
    {0, "integrity", false, false, false},
}};
constexpr SecurityModule kUnknownModule{0, "", true, true, true};
constexpr std::uint64_t kAppArmor = 104;

#if defined(__x86_64__) || defined(__aarch64__)
constexpr long kListSecurityModules = 461;  // lsm_list_modules, Linux 6.8
#else
constexpr long kListSecurityModules = -1;
#endif

const SecurityModule& ModuleNumbered(std::uint64_t id) {
  for (const SecurityModule& module : kSecurityModules) {
    if (module.id == id && id != 0) return module;
  }
  return kUnknownModule;
}

const SecurityModule& ModuleNamed(std::string_view name) {
  for (const SecurityModule& module : kSecurityModules) {
    if (module.name == name) return module;
  }
  return kUnknownModule;
}

struct SecurityPolicies {
  bool files = true;
  bool capabilities = true;
  bool statuses = true;
  void add(const SecurityModule& module) {
    files = files || module.filePolicy;
    capabilities = capabilities || module.capabilityPolicy;
    // AppArmor decides nothing for a process it does not confine.
    if (module.statusPolicy && !(module.id == kAppArmor && NotConfinedByAppArmor())) {
      statuses = true;
    }
  }
  static bool NotConfinedByAppArmor();
};

// The first line of a small file of the kernel's, without its line end; nothing when it
// cannot be read.
std::optional<std::string> FirstLine(const char* path) {
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string text;
  char buffer[512];
  for (;;) {
    const ssize_t count = ::read(fd, buffer, sizeof buffer);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) break;
    text.append(buffer, static_cast<std::size_t>(count));
    if (text.find('\n') != std::string::npos || text.size() > 65536) break;
  }
  ::close(fd);
  if (text.empty()) return std::nullopt;
  text.erase(std::min(text.find('\n'), text.size()));
  return text;
}

bool SecurityPolicies::NotConfinedByAppArmor() {
  std::optional<std::string> label = FirstLine("/proc/self/attr/apparmor/current");
  if (!label) label = FirstLine("/proc/self/attr/current");
  return label && *label == "unconfined";
}

// What the modules in force may decide; everything when they cannot be told.
SecurityPolicies PoliciesInForce() {
  SecurityPolicies none{false, false, false};
  if (kListSecurityModules > 0) {
    std::array<std::uint64_t, 32> ids{};
    std::uint32_t size = sizeof ids;
    const long count = ::syscall(kListSecurityModules, ids.data(), &size, 0U);
    if (count >= 0 && static_cast<std::size_t>(count) <= ids.size()) {
      for (long i = 0; i < count; ++i) none.add(ModuleNumbered(ids[static_cast<std::size_t>(i)]));
      return none;
    }
  }
  const std::optional<std::string> names = FirstLine("/sys/kernel/security/lsm");
  if (!names || names->empty()) return SecurityPolicies{};
  std::string_view rest = *names;
  for (;;) {
    const std::size_t comma = rest.find(',');
    none.add(ModuleNamed(rest.substr(0, comma)));
    // A comma at the end names no module after it.
    if (comma == std::string_view::npos || comma + 1 == rest.size()) break;
    rest.remove_prefix(comma + 1);
  }
  return none;
}

long ReadNumber(const char* path, long otherwise) {
  const std::optional<std::string> text = FirstLine(path);
  if (!text) return otherwise;
  const char* start = text->c_str();
  char* end = nullptr;
  errno = 0;
  const long value = std::strtol(start, &end, 10);
  if (end == start || errno == ERANGE) return otherwise;
  return value;
}

// What access(2) lets count: the permitted set for a real root, none for anyone else, unless
// the process keeps its capabilities across changes of user.
bool OverridesPermissions(uid_t realUser) {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  std::array<__user_cap_data_struct, _LINUX_CAPABILITY_U32S_3> data{};
  if (::syscall(SYS_capget, &header, data.data()) != 0) return true;  // unknown: ask
  const int securebits = ::prctl(PR_GET_SECUREBITS, 0, 0, 0, 0);
  if (securebits < 0) return true;
  const unsigned bit = 1U << CAP_DAC_OVERRIDE;
  if ((static_cast<unsigned>(securebits) & kSecureNoSetuidFixup) != 0) {
    return (data[0].effective & bit) != 0;
  }
  return realUser == 0 && (data[0].permitted & bit) != 0;
}

bool PlainPermissionFileSystem(int directoryFd) {
  struct statfs system {};
  if (::fstatfs(directoryFd, &system) != 0) return false;
  switch (static_cast<unsigned long>(system.f_type)) {
    case EXT4_SUPER_MAGIC:  // also ext2 and ext3
    case TMPFS_MAGIC:
    case XFS_SUPER_MAGIC:
      return true;
    default:
      return false;
  }
}

}  // namespace

AccessCredentials AccessCredentials::OfProcess() {
  AccessCredentials credentials;
  credentials.user = ::getuid();
  credentials.group = ::getgid();
  const int count = ::getgroups(0, nullptr);
  if (count > 0) {
    credentials.groups.resize(static_cast<std::size_t>(count));
    const int got = ::getgroups(count, credentials.groups.data());
    credentials.groups.resize(static_cast<std::size_t>(std::max(got, 0)));
  }
  credentials.overridesPermissions = OverridesPermissions(credentials.user);
  // None of these changes while the system runs.
  static const SecurityPolicies policies = PoliciesInForce();
  static const uid_t unmappedUser =
      static_cast<uid_t>(ReadNumber("/proc/sys/fs/overflowuid", 65534));
  static const gid_t unmappedGroup =
      static_cast<gid_t>(ReadNumber("/proc/sys/fs/overflowgid", 65534));
  credentials.filePolicy = policies.files;
  credentials.capabilityPolicy = policies.capabilities;
  credentials.statusPolicy = policies.statuses;
  credentials.unmappedUser = unmappedUser;
  credentials.unmappedGroup = unmappedGroup;
  return credentials;
}

bool AccessCredentials::inGroup(gid_t id) const {
  return id == group || std::find(groups.begin(), groups.end(), id) != groups.end();
}

std::optional<DirectoryMount> DirectoryMount::Of(int directoryFd) {
  struct statx status {};
  if (::statx(directoryFd, "", AT_EMPTY_PATH, STATX_MNT_ID, &status) != 0 ||
      (status.stx_mask & STATX_MNT_ID) == 0) {
    return std::nullopt;
  }
  struct statvfs system {};
  if (::fstatvfs(directoryFd, &system) != 0) return std::nullopt;
  DirectoryMount mount;
  mount.mountId = status.stx_mnt_id;
  mount.readOnly = (system.f_flag & ST_RDONLY) != 0;
  mount.plainPermissions = PlainPermissionFileSystem(directoryFd);
  return mount;
}

std::optional<bool> WritableFromStatus(const struct statx& status,
                                       const AccessCredentials& credentials,
                                       const DirectoryMount& mount) {
  constexpr unsigned kNeeded = STATX_TYPE | STATX_MODE | STATX_UID | STATX_GID | STATX_MNT_ID;
  if ((status.stx_mask & kNeeded) != kNeeded) return std::nullopt;
  if (credentials.filePolicy || !mount.plainPermissions) return std::nullopt;
  // Another mount (a mount point, a link out of this one) has flags of its own.
  if (status.stx_mnt_id != mount.mountId) return std::nullopt;
  const mode_t mode = status.stx_mode;
  // Devices, pipes and sockets: a device's access is also the device controller's, and a
  // read-only mount does not stop writing them.
  if (!S_ISREG(mode) && !S_ISDIR(mode)) return std::nullopt;
  if (mount.readOnly) return false;
  if ((status.stx_attributes_mask & STATX_ATTR_IMMUTABLE) == 0) return std::nullopt;
  if ((status.stx_attributes & STATX_ATTR_IMMUTABLE) != 0) return false;
  if (status.stx_uid == credentials.unmappedUser || status.stx_gid == credentials.unmappedGroup) {
    return std::nullopt;
  }

  const bool owner = status.stx_uid == credentials.user;
  // An ACL is consulted for everyone but the owner while the group bits (its mask) allow
  // anything, and whether the file has one is not in its status. Without a write bit in the
  // group bits or the other bits no ACL entry grants writing.
  if (!owner && (mode & S_IRWXG) != 0) {
    if ((mode & (kGroupWrite | kOtherWrite)) != 0 || credentials.overridesPermissions) {
      return std::nullopt;
    }
    return false;
  }
  bool allowed = false;
  if (owner) {
    allowed = (mode & kOwnerWrite) != 0;
  } else if (credentials.inGroup(status.stx_gid)) {
    allowed = (mode & kGroupWrite) != 0;
  } else {
    allowed = (mode & kOtherWrite) != 0;
  }
  if (allowed) return true;
  if (!credentials.overridesPermissions) return false;
  if (credentials.capabilityPolicy) return std::nullopt;
  return true;
}

WriteAccess::WriteAccess(int directoryFd)
    : directoryFd_(directoryFd),
      credentials_(AccessCredentials::OfProcess()),
      mount_(DirectoryMount::Of(directoryFd)) {}

bool WriteAccess::writable(const char* name, const struct statx& status) const {
  if (mount_) {
    if (std::optional<bool> settled = WritableFromStatus(status, credentials_, *mount_)) {
      return *settled;
    }
  }
  return ::faccessat(directoryFd_, name, W_OK, 0) == 0;
}

}  // namespace kelvaro
