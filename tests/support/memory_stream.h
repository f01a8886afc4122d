// Streams in memory for the commands that run in the test's own process: what they write to
// their output and error streams, and their exit status.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/child_output.h"

namespace kelvaro::testing {

// A stream that writes into memory (open_memstream), and the bytes written to it so far.
class MemoryStream {
 public:
  MemoryStream() : file_(open_memstream(&bytes_, &size_)) {}
  ~MemoryStream() {
    if (file_ != nullptr) std::fclose(file_);
    std::free(bytes_);
  }
  MemoryStream(const MemoryStream&) = delete;
  MemoryStream& operator=(const MemoryStream&) = delete;

  std::FILE* get() const { return file_; }
  std::string text() {
    std::fflush(file_);
    return std::string(bytes_, size_);
  }

 private:
  char* bytes_ = nullptr;
  std::size_t size_ = 0;
  std::FILE* file_;
};

// Runs run(out, err), which gives the exit status, with both streams in memory.
template <typename Run>
Outcome Captured(Run run) {
  MemoryStream out;
  MemoryStream err;
  Outcome outcome;
  outcome.status = run(out.get(), err.get());
  outcome.out = out.text();
  outcome.err = err.text();
  return outcome;
}

}  // namespace kelvaro::testing
