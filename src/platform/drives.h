// Drives C: (home) and Z: (root) over the Linux file system, with DOS names and faults.
#pragma once

#include <string>
#include <vector>

#include "platform/interface.h"

namespace kelvaro {

class Drives {
 public:
  // home is what C: stands for; workingDirectory is the current directory (host paths).
  Drives(std::string home, std::string workingDirectory);
  // C: from $HOME (or the user's entry when HOME is unset or relative), the current directory
  // from the process; both as the kernel names them, without symbolic links.
  static Drives FromProcess();

  std::string currentPath() const;  // GETPATH form: "C:\\SCANNER\\"
  // The entries of the directory a DOS pattern names whose attribute shares a bit with the
  // mask, in listing order, each with its whole status (ListHostDirectory).
  std::vector<DirectoryEntry> listDirectory(const std::string& pattern,
                                            int attributeMask = attr::kEveryKind) const;
  // Their names alone, a status read only where an entry's type leaves it open (ListHostNames).
  std::vector<std::string> listNames(const std::string& pattern, int attributeMask) const;
  std::string readFile(const std::string& dosPath) const;
  void writeFile(const std::string& dosPath, const std::string& bytes) const;

  // The host path a DOS path names, matched without regard to case; throws Fault.
  std::string hostPath(const std::string& dosPath) const;
  // The DOS path of a host path (relative ones from the working directory), its names in
  // their own case so that they name exactly that file: /home/ann/banks/Police.#3 gives
  // C:\banks\Police.#3 when C: is /home/ann.
  std::string dosPathOf(const std::string& hostPath) const;

  const std::string& home() const { return home_; }
  const std::string& workingDirectory() const { return workingDirectory_; }

 private:
  std::string home_;
  std::string workingDirectory_;
};

}  // namespace kelvaro
