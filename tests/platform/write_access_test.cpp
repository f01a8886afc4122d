/*
 * Checks the read-only attribute that a directory listing gives its entries, in two ways. The rule
 * tests hand WritableFromStatus made-up statuses and pin down both its answers and the cases where
 * it must give none. The listing tests create real entries as root, list them through Drives in
 * child processes under three identities, and compare each attribute with what access(2) tells the
 * same process. Only names that disagree come back, so an empty report is a pass. These tests skip
 * without root, and some of them also where ACLs, file flags or mounts are refused.
 */
#include "platform/write_access.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/drives.h"
#include "support/as_user.h"
#include "support/temp_dir.h"

namespace kelvaro {
namespace {

using testing::kGroup;
using testing::kOtherGroupOfUser;
using testing::kStranger;
using testing::kStrangersGroup;
using testing::kUser;
// The mount that the listed directory is on in the rule cases. A status with another id, such as
// 8, belongs to a different mount, whose state is not known from the directory's.
constexpr std::uint64_t kMount = 7;

// The rule alone, on made-up statuses: what it settles and what it leaves to the kernel.
struct RuleCase {
  const char* what;
  mode_t mode;
  uid_t owner;
  gid_t group;
  bool overrides = false;  // the process may override file permissions
  bool readOnly = false;
  bool immutable = false;
  std::uint64_t mountId = kMount;
  bool plainPermissions = true;
  bool capabilityPolicy = false;
  // Empty means the status does not settle the question and the kernel has to be asked. It is the
  // default, so a case that stops short of this field expects no answer.
  std::optional<bool> expected = std::nullopt;
};

void PrintTo(const RuleCase& c, std::ostream* out) {
  *out << c.what;
}

class WriteRule : public ::testing::TestWithParam<RuleCase> {};

// The process is always kUser in kGroup with one further group, kOtherGroupOfUser; a case varies
// the file, the mount and the powers of the process.
TEST_P(WriteRule, SettlesOnlyWhatTheStatusDecides) {
  const RuleCase& c = GetParam();
  struct statx status {};
  // The mask says which fields are filled in. Without the owner and mount bits the rule settles
  // nothing, whatever the fields hold.
  status.stx_mask = kListingStatusMask;
  status.stx_mode = static_cast<std::uint16_t>(c.mode);
  status.stx_uid = c.owner;
  status.stx_gid = c.group;
  status.stx_mnt_id = c.mountId;
  // The file system must declare that it reports the immutable flag; only then does a clear bit
  // below mean that the file is not immutable.
  status.stx_attributes_mask = STATX_ATTR_IMMUTABLE;
  status.stx_attributes = c.immutable ? STATX_ATTR_IMMUTABLE : 0;
  AccessCredentials credentials;
  credentials.user = kUser;
  credentials.group = kGroup;
  credentials.groups = {kOtherGroupOfUser};
  credentials.overridesPermissions = c.overrides;
  // Kept false because a file policy leaves every question open, as
  // WithoutTheFieldsNothingIsSettled shows.
  credentials.filePolicy = false;
  credentials.capabilityPolicy = c.capabilityPolicy;
  DirectoryMount mount;
  mount.mountId = kMount;
  mount.readOnly = c.readOnly;
  mount.plainPermissions = c.plainPermissions;
  EXPECT_EQ(WritableFromStatus(status, credentials, mount), c.expected);
}

constexpr mode_t kFile = S_IFREG;
constexpr mode_t kDirectory = S_IFDIR;

// Only one digit of the mode counts: with 0464 the owner's 4 refuses, though the group has 6, and
// with 0606 a group member gets the 0, not the 6 of others. Linux consults an ACL only when the
// group digit is not 0, and that digit is then the ACL's mask. So 0606 is settled for a stranger,
// while 0646 and 0664 stay open.
INSTANTIATE_TEST_SUITE_P(
    Cases, WriteRule,
    ::testing::Values(
        RuleCase{"own file 0644", kFile | 0644, kUser, kGroup, false, false, false, kMount, true,
                 false, true},
        RuleCase{"own file 0444", kFile | 0444, kUser, kGroup, false, false, false, kMount, true,
                 false, false},
        RuleCase{"own file 0464 (owner bits decide, ACL or not)", kFile | 0464, kUser,
                 kStrangersGroup, false, false, false, kMount, true, false, false},
        RuleCase{"own directory 0755", kDirectory | 0755, kUser, kGroup, false, false, false,
                 kMount, true, false, true},
        RuleCase{"stranger's file 0606, not in its group", kFile | 0606, kStranger, kStrangersGroup,
                 false, false, false, kMount, true, false, true},
        RuleCase{"stranger's file 0606 in a group of the user", kFile | 0606, kStranger,
                 kOtherGroupOfUser, false, false, false, kMount, true, false, false},
        RuleCase{"stranger's file 0644: no write bit an ACL could pass on", kFile | 0644, kStranger,
                 kStrangersGroup, false, false, false, kMount, true, false, false},
        RuleCase{"stranger's file 0664: an ACL may decide", kFile | 0664, kStranger,
                 kOtherGroupOfUser},
        RuleCase{"stranger's file 0646: an ACL may decide", kFile | 0646, kStranger,
                 kStrangersGroup},
        RuleCase{"stranger's file 0644, overriding: an ACL's own faults", kFile | 0644, kStranger,
                 kStrangersGroup, true},
        RuleCase{"stranger's file 0600, overriding", kFile | 0600, kStranger, kStrangersGroup, true,
                 false, false, kMount, true, false, true},
        RuleCase{"stranger's file 0600, overriding under a capability policy", kFile | 0600,
                 kStranger, kStrangersGroup, true, false, false, kMount, true, true},
        RuleCase{"own file 0444, overriding", kFile | 0444, kUser, kGroup, true, false, false,
                 kMount, true, false, true},
        RuleCase{"read-only mount", kFile | 0666, kUser, kGroup, true, true, false, kMount, true,
                 false, false},
        RuleCase{"immutable file", kFile | 0666, kUser, kGroup, true, false, true, kMount, true,
                 false, false},
        RuleCase{"another mount", kDirectory | 0755, kUser, kGroup, false, false, false, 8},
        RuleCase{"a file system with rules of its own", kFile | 0644, kUser, kGroup, false, false,
                 false, kMount, false},
        RuleCase{"a pipe", S_IFIFO | 0666, kUser, kGroup, false},
        RuleCase{"a device", S_IFCHR | 0666, kUser, kGroup, false},
        RuleCase{"an id without a name here", kFile | 0606, 65534, kStrangersGroup, false}));

TEST(WriteRuleStatus, WithoutTheFieldsNothingIsSettled) {
  struct statx status {};
  status.stx_mask = STATX_TYPE | STATX_MODE;  // no owner, no mount
  status.stx_mode = S_IFREG | 0644;
  AccessCredentials credentials;
  credentials.filePolicy = false;
  credentials.capabilityPolicy = false;
  // The mount id 0 equals the one in the zeroed status, so a difference of mounts is not what
  // leaves the answer open.
  EXPECT_EQ(WritableFromStatus(status, credentials, DirectoryMount{0, false, true}), std::nullopt);
  status.stx_mask = kListingStatusMask;
  // The mask is now complete, so the policy alone has to keep the rule from answering.
  credentials.filePolicy = true;
  EXPECT_EQ(WritableFromStatus(status, credentials, DirectoryMount{0, false, true}), std::nullopt);
}

// The real thing: entries of many modes and owners, listed by processes of several users, and
// every R compared with what access(2) answers the same process.
struct Entry {
  std::string name;
  mode_t mode;
  uid_t owner;
  gid_t group;
  enum Kind { File, Directory, Link, DanglingLink, Pipe } kind = File;
};

// Five owners times 18 modes, each as a file and as a directory, make 180 entries; two links and a
// pipe bring them to 183.
std::vector<Entry> EntryTable() {
  std::vector<Entry> entries;
  const mode_t modes[] = {0000, 0200, 0400, 0444, 0600, 0604, 0606, 0620, 0640,
                          0644, 0660, 0664, 0666, 0700, 0755, 0775, 0777, 0022};
  const struct {
    uid_t uid;
    gid_t gid;
  } owners[] = {{0, 0},
                {kUser, kGroup},
                {kStranger, kOtherGroupOfUser},
                {kStranger, kStrangersGroup},
                {kUser, kStrangersGroup}};
  int number = 0;
  for (const auto& owner : owners) {
    for (mode_t mode : modes) {
      // One number serves a file and a directory of the same mode and owner, told apart by F and
      // D. F1.#1, which the link points to, is root's file of mode 0200, so the order of these
      // tables matters to the link.
      const std::string stem = std::to_string(number++);
      entries.push_back({"F" + stem + ".#1", mode, owner.uid, owner.gid, Entry::File});
      // Adds the owner's search bit, 0000 becoming 0100, which leaves the write bits as the table
      // has them.
      entries.push_back({"D" + stem + ".#1", mode | 0100, owner.uid, owner.gid, Entry::Directory});
    }
  }
  // The modes and owners given for the two links are not applied, since Make returns before it
  // sets them.
  entries.push_back({"LINK.#1", 0644, kStranger, kStrangersGroup, Entry::Link});
  entries.push_back({"GONE.#1", 0644, 0, 0, Entry::DanglingLink});
  entries.push_back({"PIPE.#1", 0666, kStranger, kStrangersGroup, Entry::Pipe});
  return entries;
}

// Creates the entry with a narrow mode and then sets owner and mode explicitly, because the umask
// would cut bits out of a mode passed at creation.
void Make(const std::string& directory, const Entry& entry) {
  const std::string path = directory + "/" + entry.name;
  switch (entry.kind) {
    case Entry::File:
      ::close(::open(path.c_str(), O_WRONLY | O_CREAT, 0600));
      break;
    case Entry::Directory:
      ::mkdir(path.c_str(), 0700);
      break;
    case Entry::Link:
      ::symlink("F1.#1", path.c_str());
      // chown and chmod follow links, so going on would change the owner and mode of F1.#1
      // instead.
      return;
    case Entry::DanglingLink:
      ::symlink("nothing-here", path.c_str());
      // Following this link would end in an error, as its target does not exist.
      return;
    case Entry::Pipe:
      ::mkfifo(path.c_str(), 0600);
      break;
  }
  // A failure here ends only this call; the caller goes on with the next entry.
  ASSERT_EQ(::chown(path.c_str(), entry.owner, entry.group), 0) << path;
  ASSERT_EQ(::chmod(path.c_str(), entry.mode), 0) << path;
}

// In a child with the user, group and groups given (root when user is 0): the names whose R
// differs from access(2)'s answer, one a line.
std::string MismatchesAs(const std::string& directory, uid_t user, gid_t group,
                         const std::vector<gid_t>& groups) {
  return testing::ReportAs(user, group, groups, [&directory] {
    std::string report;
    try {
      for (const DirectoryEntry& entry : Drives(directory, directory).listDirectory("*.*")) {
        const bool readOnly = (entry.attribute & attr::kReadOnly) != 0;
        // access(2) judges by the real user and group ids, so the child must run with those given
        // as its real ones. It follows links: LINK.#1 is answered for its target, and GONE.#1
        // counts as not writable.
        const bool writable = ::access((directory + "/" + entry.name).c_str(), W_OK) == 0;
        // The two flags are opposites, so being equal is the mismatch: read-only yet writable, or
        // neither.
        if (readOnly == writable) report += entry.name + "\n";
      }
    } catch (const Fault& fault) {
      // A fault replaces the names gathered so far. The text is not empty, so the comparison still
      // fails, and it shows the fault's number.
      report = "fault " + std::to_string(fault.number);
    }
    return report;
  });
}

class ListingWriteAccess : public ::testing::Test {
 protected:
  void SetUp() override {
    // Skipping in SetUp keeps the test body from running. Only root can give files to other users
    // and start children under their ids.
    if (::geteuid() != 0) GTEST_SKIP() << "owners and users are set as root";
    ::chmod(directory_.path().c_str(), 0755);
  }
  void fill(const std::string& directory) {
    for (const Entry& entry : EntryTable()) Make(directory, entry);
  }
  // Root overrides permission bits, the user reaches some entries through a second group, and the
  // stranger owns entries itself, so each takes a different way through the rule. The checks do
  // not end the test, so callers can still clean up afterwards.
  void expectAgreement(const std::string& directory) {
    EXPECT_EQ(MismatchesAs(directory, 0, 0, {}), "") << "as root";
    EXPECT_EQ(MismatchesAs(directory, kUser, kGroup, {kOtherGroupOfUser}), "") << "as the user";
    EXPECT_EQ(MismatchesAs(directory, kStranger, kStrangersGroup, {}), "") << "as the stranger";
  }
  testing::TempDir directory_;
};

TEST_F(ListingWriteAccess, ReadOnlyLetterAgreesWithAccessForEveryModeOwnerAndUser) {
  fill(directory_.path());
  expectAgreement(directory_.path());
}

// By its mode the file is 0666 and looks writable to all, yet the entry for kUser grants nothing.
// The listing as that user is right only if the ACL is consulted.
TEST_F(ListingWriteAccess, AnAclThatRefusesAUserIsHonoured) {
  const std::string path = directory_.file("ACL.#1");
  ::close(::open(path.c_str(), O_WRONLY | O_CREAT, 0666));
  ::chown(path.c_str(), kStranger, kStrangersGroup);
  // user::rw- user:4242:--- group::rw- mask::rw- other::rw-
  struct AclEntry {
    // Two 16-bit fields and a 32-bit one fill 8 bytes without padding. After the 4-byte version,
    // five entries make the 44 bytes that the kernel expects in this attribute.
    std::uint16_t tag, permissions;
    std::uint32_t id;
  };
  struct {
    std::uint32_t version = 2;
    // The entries must stay in this order, as the kernel refuses an ACL whose tags are out of
    // order. The id matters only in the entry for kUser; the rest carry the undefined id.
    AclEntry entries[5] = {{0x01, 6, 0xFFFFFFFF},
                           {0x02, 0, kUser},
                           {0x04, 6, 0xFFFFFFFF},
                           {0x10, 6, 0xFFFFFFFF},
                           {0x20, 6, 0xFFFFFFFF}};
  } acl;
  if (::setxattr(path.c_str(), "system.posix_acl_access", &acl, sizeof acl, 0) != 0) {
    GTEST_SKIP() << "no POSIX ACLs here: " << std::strerror(errno);
  }
  expectAgreement(directory_.path());
}

TEST_F(ListingWriteAccess, ImmutableFilesAreReadOnlyEvenForRoot) {
  const std::string path = directory_.file("FIXED.#1");
  ::close(::open(path.c_str(), O_WRONLY | O_CREAT, 0666));
  // Opened before the flag is set and kept open, so that the same descriptor can clear it again.
  // Reading is enough for these calls.
  const int fd = ::open(path.c_str(), O_RDONLY);
  int flags = 0;
  if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0) {
    ::close(fd);
    GTEST_SKIP() << "no file flags here";
  }
  // Adds the flag to those already there and leaves the first value in flags, which is written
  // back below. Until then not even root can delete the file, so the directory could not be
  // removed.
  int immutable = flags | FS_IMMUTABLE_FL;
  const bool set = ::ioctl(fd, FS_IOC_SETFLAGS, &immutable) == 0;
  if (set) expectAgreement(directory_.path());
  ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
  ::close(fd);
  // Skipping returns from the test, so it waits until the flags are restored and the descriptor is
  // closed.
  if (!set) GTEST_SKIP() << "the immutable flag cannot be set here";
}

TEST_F(ListingWriteAccess, ReadOnlyMountsAndMountPointsAgree) {
  const std::string mountPoint = directory_.file("mounted");
  ::mkdir(mountPoint.c_str(), 0755);
  // The mode lets other users search the new root directory; without that the children could not
  // reach the entries in it.
  if (::mount("kelvaro-test", mountPoint.c_str(), "tmpfs", 0, "mode=0755") != 0) {
    GTEST_SKIP() << "cannot mount here: " << std::strerror(errno);
  }
  fill(mountPoint);
  const std::string inner = mountPoint + "/INNER.#1";
  ::mkdir(inner.c_str(), 0755);
  // This first pass, with the mount still writable, shows that the second differs only through the
  // remount.
  expectAgreement(mountPoint);
  // A file system mounted read-only; in the directory above it, its root is a mount point.
  const bool remounted =
      ::mount(nullptr, mountPoint.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
  if (remounted) {
    expectAgreement(mountPoint);
    ::symlink("mounted", directory_.file("ROOT.#1").c_str());
    // ROOT.#1 leads from a writable directory to the root of the read-only mount. Its mode 0755
    // would let root write, but the mount refuses, so the answer cannot come from the listed
    // directory's own mount.
    expectAgreement(directory_.path());
  }
  ::umount(mountPoint.c_str());
  // Comes after the unmount, because skipping returns at once and would leave the file system
  // mounted inside the temporary directory.
  if (!remounted) GTEST_SKIP() << "cannot mount read-only here";
}

}  // namespace
}  // namespace kelvaro
