#include "platform/dos_paths.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/ascii.h"
#include "platform/descriptors.h"
#include "platform/host_faults.h"
#include "platform/host_paths.h"

namespace kelvaro {
namespace {

constexpr char kHomeDrive = 'C';
constexpr char kRootDrive = 'Z';

// The name a typed component stands for in directory: the exact name when it exists, else the
// first name in byte order that differs only in case, else the name as typed. The directory
// is read, once, only when the exact name is missing.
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
    if (EqualsIgnoringAsciiCase(name, typed) && (!found || name < best)) {
      best = name;
      found = true;
    }
  }
  return found ? best : typed;
}

}  // namespace

std::string CurrentDosPath(const std::string& home, const std::string& workingDirectory) {
  std::vector<std::string> below;
  char drive = kHomeDrive;
  if (!ComponentsBelow(workingDirectory, home, below)) {
    drive = kRootDrive;
    below = SplitComponents(workingDirectory);
  }
  std::string path{drive, ':', '\\'};
  for (const std::string& component : below) path += UpperAscii(component) + "\\";
  return path;
}

std::string ResolveDosPath(const std::string& dosPath, const std::string& home,
                           const std::string& workingDirectory) {
  if (dosPath.find('\0') != std::string::npos) throw Fault(kUnidentified, "unusable name");

  // The current drive holds the working directory; the other drive's current directory is its
  // root, as a drive not yet visited on DOS.
  std::vector<std::string> workingBelowHome;
  char currentDrive =
      ComponentsBelow(workingDirectory, home, workingBelowHome) ? kHomeDrive : kRootDrive;

  std::size_t position = 0;
  char drive = currentDrive;
  if (dosPath.size() >= 2 && dosPath[1] == ':') {
    drive = UpperAscii(dosPath[0]);
    if (drive != kHomeDrive && drive != kRootDrive) {
      throw Fault(kDriveNotAvailable, "no such drive");
    }
    position = 2;
  }
  const std::string root = drive == kHomeDrive ? home : std::string("/");

  std::vector<std::string> components;
  bool absolute = position < dosPath.size() && IsSeparator(dosPath[position]);
  if (!absolute && drive == currentDrive) {
    components = drive == kHomeDrive ? workingBelowHome : SplitComponents(workingDirectory);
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

std::string DosPathOfHost(const std::string& path, const std::string& home,
                          const std::string& workingDirectory) {
  const std::string absolute = NormalizeHostPath(
      !path.empty() && path.front() == '/' ? path : workingDirectory + "/" + path);
  std::vector<std::string> below;
  char drive = kHomeDrive;
  if (!ComponentsBelow(absolute, home, below)) {
    drive = kRootDrive;
    below = SplitComponents(absolute);
  }
  std::string dosPath{drive, ':'};
  for (const std::string& component : below) dosPath += "\\" + component;
  if (below.empty()) dosPath += '\\';
  return dosPath;
}

std::string LastDosComponent(const std::string& path) {
  std::size_t separator = path.find_last_of("\\/");
  std::size_t start = separator == std::string::npos ? 0 : separator + 1;
  if (start == 0 && path.size() >= 2 && path[1] == ':') start = 2;
  return path.substr(start);
}

}  // namespace kelvaro
