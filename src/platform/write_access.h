// Whether this process may write a directory entry, the answer access(2) gives for W_OK,
// taken from the entry's status wherever the status settles it. A listing asks it for every
// entry, and asking the kernel once more per entry costs as much as the status itself.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace kelvaro {

// What access(2) checks the request against: the real user and group (it ignores the
// effective ones), the supplementary groups, and whether the process overrides file
// permissions (CAP_DAC_OVERRIDE as access(2) lets it count).
struct AccessCredentials {
  uid_t user = 0;
  gid_t group = 0;
  std::vector<gid_t> groups;
  bool overridesPermissions = false;
  // A security module in force that can refuse a write the mode allows, or withhold the
  // override: where it could, the kernel is asked.
  bool filePolicy = true;
  bool capabilityPolicy = true;
  // A security module in force that can withhold the status of one entry of a directory the
  // process may search, and not of another.
  bool statusPolicy = true;
  // The owner the kernel shows for an id this namespace cannot name; such a file is asked.
  uid_t unmappedUser = 65534;
  gid_t unmappedGroup = 65534;

  static AccessCredentials OfProcess();
  bool inGroup(gid_t id) const;
};

// The directory's mount, as far as it bears on writing its entries.
struct DirectoryMount {
  std::uint64_t mountId = 0;
  bool readOnly = false;
  // A file system whose permissions are the mode bits, ACLs and the immutable flag alone (no
  // permission rule of its own, no server to ask).
  bool plainPermissions = false;

  // Nothing when the directory's mount cannot be told.
  static std::optional<DirectoryMount> Of(int directoryFd);
};

// The status fields a listing asks for, with what the write rule needs.
inline constexpr unsigned kListingStatusMask =
    STATX_TYPE | STATX_MODE | STATX_UID | STATX_GID | STATX_SIZE | STATX_MTIME | STATX_MNT_ID;

// access(2)'s W_OK answer for an entry of this status (taken following symbolic links), or
// nothing where the status cannot settle it: an ACL that may apply, a device, another mount,
// a file system with rules of its own, a security policy, an id without a name here.
std::optional<bool> WritableFromStatus(const struct statx& status,
                                       const AccessCredentials& credentials,
                                       const DirectoryMount& mount);

// The rule for the entries of one open directory.
class WriteAccess {
 public:
  explicit WriteAccess(int directoryFd);
  // status is the entry's, from statx with kListingStatusMask, following links.
  bool writable(const char* name, const struct statx& status) const;
  const AccessCredentials& credentials() const { return credentials_; }

 private:
  int directoryFd_;
  AccessCredentials credentials_;
  std::optional<DirectoryMount> mount_;
};

}  // namespace kelvaro
