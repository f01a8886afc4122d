// Files named by host paths, as the command line names them, read whole and saved whole. All
// throw HostFileFault, a Fault whose what() says what went wrong in the system's own words and
// which names the file it happened to.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/interface.h"

namespace kelvaro {

// A fault of one file, with the path it was asked for by.
struct HostFileFault : Fault {
  enum class Doing { Read, Write, MakeDirectory };
  // A file that stands where it should not after an undo that failed too: the old or the new
  // contents of one of the files, under which name.
  struct Stranded {
    std::string path;
    bool holdsNew = false;
  };
  HostFileFault(const Fault& fault, Doing doing, std::string path)
      : Fault(fault), doing(doing), path(std::move(path)) {}
  Doing doing;
  std::string path;
  // Set only when putting the old files back failed as well: why, and every file of the set as
  // it then stands. Nothing of them was removed.
  std::string undoFailure;
  std::vector<Stranded> stranded;
};

// The largest file read, far beyond any bank file or list: a larger one is refused before it
// fills the memory, with kFileTooLarge.
inline constexpr std::int64_t kLargestReadFile = 64 * 1024 * 1024;
inline constexpr const char* kFileTooLarge = "file too large";

std::string ReadHostFile(const std::string& path);

// Writing goes to a temporary file in the same directory and gives it the final name only when
// it is complete, as every save does; Existing::Keep refuses to replace a file of that name,
// even one that appears meanwhile.
enum class Existing { Replace, Keep };
// A dry run checks every file as a real run would and writes nothing, not even a temporary file.
enum class Writing { Real, DryRun };

// Files written in full, each to a private temporary file beside its target, that take their
// names together with commit(): all of them, or after any fault none, each old file as it was.
// While the names are given, the signals that end or stop the program wait; before, such a
// signal removes the temporary files (RemoveTemporaryFileNow). Dropped uncommitted, the set
// removes its temporary files and the directory it made.
class HostFileSet {
 public:
  explicit HostFileSet(Writing writing = Writing::Real);
  ~HostFileSet();
  HostFileSet(const HostFileSet&) = delete;
  HostFileSet& operator=(const HostFileSet&) = delete;

  // Makes the directory, as mkdir(path, 0777) makes it, when it does not exist; its parent
  // must. A directory made here is removed again unless the set is committed.
  void makeDirectory(const std::string& path);
  // Writes bytes to a temporary file for path: the file is closed once written and flushed.
  void add(const std::string& path, std::string_view bytes, Existing existing = Existing::Replace);
  // Once: later calls do nothing.
  void commit();

  struct Entry;
  struct MadeDirectory;

 private:
  Writing writing_;
  bool finished_ = false;
  std::vector<std::unique_ptr<Entry>> entries_;
  std::unique_ptr<MadeDirectory> madeDirectory_;
};

void WriteHostFile(const std::string& path, std::string_view bytes,
                   Existing existing = Existing::Replace);

// The output of an export: a device, FIFO or pipe (also through /dev/fd/N) is written into as it
// stands, any other name saved as a file is. A link or FIFO that another user left in a sticky
// directory everyone may write is refused (Permission denied), checked on the descriptor before
// a byte is written.
void WriteHostOutput(const std::string& path, std::string_view bytes);

// Removes the temporary files of the saves in progress and a directory a set made, if there
// are any. Async-signal-safe: for the handlers of the signals that end the program.
void RemoveTemporaryFileNow();

}  // namespace kelvaro
