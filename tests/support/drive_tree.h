// A private directory tree and the drives over it, for the tests of the drives' units.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/drives.h"

namespace kelvaro::testing {

// A private directory tree, removed with everything in it at the end of the test.
class TemporaryTree {
 public:
  TemporaryTree() {
    // mkdtemp overwrites the six X's with the name it picks, so this has to be a writable array
    // rather than a pointer to a literal.
    char name[] = "/tmp/kelvaro-drives-XXXXXX";
    if (mkdtemp(name) == nullptr) throw std::runtime_error("mkdtemp failed");
    root_ = name;
  }
  ~TemporaryTree() {
    std::error_code ignored;
    // The iterator yields a directory before descending into it, so adding the owner's rights here
    // lets the walk enter one a test had locked, and lets remove_all empty it afterwards.
    for (auto& entry : std::filesystem::recursive_directory_iterator(root_, ignored)) {
      std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, ignored);
    }
    std::filesystem::remove_all(root_, ignored);
  }
  const std::string& root() const { return root_; }
  std::string path(const std::string& relative) const { return root_ + "/" + relative; }

  // The parent directory must already exist; a file already there is replaced.
  void file(const std::string& relative, const std::string& contents = "") const {
    std::ofstream(path(relative), std::ios::binary) << contents;
  }
  void directory(const std::string& relative) const { mkdir(path(relative).c_str(), 0755); }
  // A file that cannot be opened reads as an empty string, just like an empty one.
  std::string contents(const std::string& relative) const {
    std::ifstream in(path(relative), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Every name in a directory, hidden ones included.
  std::set<std::string> names(const std::string& relative) const {
    std::set<std::string> found;
    for (auto& entry : std::filesystem::directory_iterator(path(relative))) {
      found.insert(entry.path().filename().string());
    }
    return found;
  }

 private:
  std::string root_;
};

// The drive letter and path a host directory has on Z:, upper-cased.
inline std::string RootDrivePath(const std::string& hostDirectory) {
  std::string path = "Z:";
  for (char c : hostDirectory) path += c == '/' ? '\\' : static_cast<char>(std::toupper(c));
  return path + "\\";
}

// Gives 0 when the call returns normally; exceptions other than Fault pass through to the test.
inline FaultNumber FaultOf(const std::function<void()>& call) {
  try {
    call();
  } catch (const Fault& fault) {
    return fault.number;
  }
  return 0;
}

// Keeps the order of the entries, so a test can check sorting as well as content.
inline std::vector<std::string> NamesOf(const std::vector<DirectoryEntry>& entries) {
  std::vector<std::string> names;
  for (const DirectoryEntry& entry : entries) names.push_back(entry.name);
  return names;
}

inline void SetModified(const std::string& hostPath, int year, int month, int day, int hour,
                        int minute) {
  std::tm local{};
  // std::tm counts years from 1900 and months from 0, so March 2024 is stored as 124 and 2.
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = hour;
  local.tm_min = minute;
  // A negative value makes mktime work out whether daylight saving applies on that date, so the
  // hour given is the local wall-clock hour.
  local.tm_isdst = -1;
  timespec times[2] = {{mktime(&local), 0}, {mktime(&local), 0}};
  // Sets both access and modification time; on a symbolic link it changes the link itself, not its
  // target.
  utimensat(AT_FDCWD, hostPath.c_str(), times, AT_SYMLINK_NOFOLLOW);
}

inline bool RunningAsRoot() {
  return geteuid() == 0;
}

class DrivesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tree.directory("home");
    tree.directory("home/Scanner");
    tree.directory("home/Scanner/Sub");
    // This name and the next differ only in case, so they are two files on a case-sensitive host,
    // and the contents tell which one was reached.
    tree.file("home/Scanner/Bank1.#3", "upper");
    tree.file("home/Scanner/bank1.#3", "lower");
    tree.file("home/Scanner/notes.txt", "0123456789");
  }
  std::string home() const { return tree.path("home"); }
  std::string scanner() const { return tree.path("home/Scanner"); }
  // Each call builds a new object over the same two directories.
  Drives drives() const { return Drives(home(), scanner()); }

  TemporaryTree tree;
};

}  // namespace kelvaro::testing
