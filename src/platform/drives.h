// Drives C: (home) and Z: (root) over the Linux file system, with DOS names and faults.
#pragma once

#include <sys/types.h>

#include <memory>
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
  // The entries the groups want, in listing order. The status of an entry is read with its
  // name only where the entry's kind in the directory leaves its group open (a regular file
  // is ordinary or read-only, a directory a directory with or without R, a device, pipe or
  // socket a system entry with or without R; a link or an entry of a kind the directory does
  // not tell can be anything); the others are read when first asked for.
  std::shared_ptr<DirectoryListing> listDirectory(const std::string& pattern,
                                                  const AttributeGroups& groups) const;
  // Every entry, each with its whole status read with its name.
  std::vector<DirectoryEntry> listDirectory(const std::string& pattern) const;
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

// Removes the temporary file of a save in progress, if there is one. Async-signal-safe: for the
// handlers of the signals that end the program.
void RemoveTemporaryFileNow();

// Files named by host paths, as the command line names them. Both throw Fault, whose what()
// then says what went wrong in the system's own words. Writing goes to a temporary file in the
// same directory and gives it the final name only when it is complete, as every save does;
// Existing::Keep refuses to replace a file of that name, even one that appears meanwhile.
enum class Existing { Replace, Keep };
std::string ReadHostFile(const std::string& path);
void WriteHostFile(const std::string& path, const std::string& bytes,
                   Existing existing = Existing::Replace);

// The fault number of an operating-system error (errno).
FaultNumber FaultFromErrno(int error);

// True when a directory entry's name is one DOS could hold: 1 to 8 characters, an optional
// extension of 1 to 3, no blank, control character or any of "*+,/:;<=>?[\]|.
bool FitsDos(const std::string& name);
// DOS wildcard matching on 8.3 names: the pattern's name and extension are matched field by
// field, "*" fills the rest of its field with "?", and "?" also matches the end of a field.
bool MatchesDosPattern(const std::string& pattern, const std::string& name);
// The DOS attribute of an entry of this mode: D, S and R, or ordinary (64) with none of them.
int AttributeFromMode(mode_t mode, bool writable);

}  // namespace kelvaro
