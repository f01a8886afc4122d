#include "platform/drives.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/directory_listing.h"
#include "platform/dos_names.h"
#include "platform/dos_paths.h"
#include "platform/host_faults.h"
#include "platform/host_files.h"
#include "platform/host_paths.h"

namespace kelvaro {
namespace {

// A DOS pattern's directory ("C:\\BANKS\\", "C:", or "" for the current one) and the pattern
// of the names in it ("*.*" when none is given).
struct PatternParts {
  std::string directory;
  std::string names;
};

PatternParts PartsOf(const std::string& pattern) {
  std::size_t cut = 0;
  const std::size_t lastSeparator = pattern.find_last_of("\\/");
  if (lastSeparator != std::string::npos) {
    cut = lastSeparator + 1;
  } else if (pattern.size() >= 2 && pattern[1] == ':') {
    cut = 2;
  }
  PatternParts parts{pattern.substr(0, cut), pattern.substr(cut)};
  if (parts.names.empty()) parts.names = "*.*";
  return parts;
}

}  // namespace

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
  return CurrentDosPath(home_, workingDirectory_);
}

std::string Drives::hostPath(const std::string& dosPath) const {
  return ResolveDosPath(dosPath, home_, workingDirectory_);
}

std::string Drives::dosPathOf(const std::string& path) const {
  return DosPathOfHost(path, home_, workingDirectory_);
}

std::vector<DirectoryEntry> Drives::listDirectory(const std::string& pattern,
                                                  int attributeMask) const {
  const PatternParts parts = PartsOf(pattern);
  return ListHostDirectory(hostPath(parts.directory), parts.names, attributeMask);
}

std::vector<std::string> Drives::listNames(const std::string& pattern, int attributeMask) const {
  const PatternParts parts = PartsOf(pattern);
  return ListHostNames(hostPath(parts.directory), parts.names, attributeMask);
}

std::string Drives::readFile(const std::string& dosPath) const {
  return ReadHostFile(hostPath(dosPath));
}

void Drives::writeFile(const std::string& dosPath, const std::string& bytes) const {
  // A name ending in a separator, or one with nothing before its extension, would make a file
  // the directory reader never lists.
  if (!FitsDos(LastDosComponent(dosPath))) throw Fault(kUnidentified, "unusable file name");
  WriteHostFile(hostPath(dosPath), bytes);
}

}  // namespace kelvaro
