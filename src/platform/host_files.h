// Files named by host paths, as the command line names them, read whole and saved whole. All
// throw Fault, whose what() then says what went wrong in the system's own words.
#pragma once

#include <memory>
#include <string>

namespace kelvaro {

std::string ReadHostFile(const std::string& path);

// Writing goes to a temporary file in the same directory and gives it the final name only when
// it is complete, as every save does; Existing::Keep refuses to replace a file of that name,
// even one that appears meanwhile.
enum class Existing { Replace, Keep };

// A file written in full to a private temporary file beside its target; it takes the target's
// name only with commit(). Dropped uncommitted, the temporary file is removed.
class PendingHostFile {
 public:
  PendingHostFile(const std::string& path, const std::string& bytes,
                  Existing existing = Existing::Replace);
  // Once: later calls do nothing.
  void commit();
  ~PendingHostFile();
  PendingHostFile(const PendingHostFile&) = delete;
  PendingHostFile& operator=(const PendingHostFile&) = delete;
  PendingHostFile(PendingHostFile&&) noexcept;
  PendingHostFile& operator=(PendingHostFile&&) noexcept;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

void WriteHostFile(const std::string& path, const std::string& bytes,
                   Existing existing = Existing::Replace);

// Removes the temporary files of the saves in progress, if there are any. Async-signal-safe:
// for the handlers of the signals that end the program.
void RemoveTemporaryFileNow();

}  // namespace kelvaro
