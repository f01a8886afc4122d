// A directory on a file system of its own (a tmpfs), owned by the user the tests' work runs as:
// an ordinary user, also when the tests run as root. Saves there cross no file system by
// accident, and a file made in the wrong directory shows.
#pragma once

#include <linux/magic.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "support/as_user.h"

namespace kelvaro::testing {

class UserTmpfs {
 public:
  UserTmpfs() {
    if (::geteuid() == 0) {
      std::string pattern =
          (std::filesystem::temp_directory_path() / "kelvaro-tmpfs-XXXXXX").string();
      if (::mkdtemp(pattern.data()) == nullptr) {
        reason_ = "no temporary directory";
        return;
      }
      mountPoint_ = pattern;
      if (::mount("kelvaro", mountPoint_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=16m") != 0) {
        reason_ = "cannot mount a tmpfs here";
        return;
      }
      mounted_ = true;
      path_ = mountPoint_ + "/user";
      if (::mkdir(path_.c_str(), 0755) != 0 || ::chown(path_.c_str(), kUser, kGroup) != 0) {
        reason_ = "cannot make the user's directory";
        path_.clear();
      }
      return;
    }
    // An ordinary user: a directory of theirs on the tmpfs the system provides.
    struct statfs shm;
    if (::statfs("/dev/shm", &shm) != 0 || shm.f_type != TMPFS_MAGIC) {
      reason_ = "not root, and /dev/shm is no tmpfs";
      return;
    }
    std::string pattern = "/dev/shm/kelvaro-user-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
      reason_ = "cannot make a directory in /dev/shm";
      return;
    }
    path_ = pattern;
  }
  ~UserTmpfs() {
    std::error_code ignored;
    if (mounted_) {
      ::umount2(mountPoint_.c_str(), MNT_DETACH);
    } else if (!path_.empty()) {
      std::filesystem::remove_all(path_, ignored);
    }
    if (!mountPoint_.empty()) std::filesystem::remove(mountPoint_, ignored);
  }
  UserTmpfs(const UserTmpfs&) = delete;
  UserTmpfs& operator=(const UserTmpfs&) = delete;

  // Empty when the directory is there; else why not, for the test's skip.
  const std::string& reason() const { return reason_; }
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }
  // The root of the tmpfs, owned by root, where the tests run as root; else the directory.
  std::string root() const { return mounted_ ? mountPoint_ : path_; }
  bool asRoot() const { return mounted_; }

  static uid_t User() { return ::geteuid() == 0 ? kUser : ::geteuid(); }
  static gid_t Group() { return ::geteuid() == 0 ? kGroup : ::getegid(); }

  // What the work reports run as the user (see ReportAs); as the test's own user when it is
  // not root.
  static std::string As(const std::function<std::string()>& work) {
    if (::geteuid() != 0) return work();
    return ReportAs(kUser, kGroup, {kGroup}, work);
  }

 private:
  std::string mountPoint_;
  std::string path_;
  std::string reason_;
  bool mounted_ = false;
};

}  // namespace kelvaro::testing
