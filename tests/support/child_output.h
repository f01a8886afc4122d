// What a child process writes and how it ends, for tests that run a program of their own.
#pragma once

#include <poll.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <memory>
#include <string>

namespace kelvaro::testing {

struct Outcome {
  int status = -1;  // the exit status; -1 when the child did not start or end normally
  std::string out;
  std::string err;
};

// Reads the child's standard output and error from the read ends of their pipes until both
// close, then waits for it. A child of -1 (it did not start) gives status -1.
inline Outcome CollectOutput(pid_t child, int outFd, int errFd) {
  Outcome outcome;
  std::array<pollfd, 2> fds = {{{outFd, POLLIN, 0}, {errFd, POLLIN, 0}}};
  std::array<std::string*, 2> into = {&outcome.out, &outcome.err};
  int open = 2;
  while (open > 0 && ::poll(fds.data(), fds.size(), 10000) > 0) {
    for (std::size_t i = 0; i < fds.size(); ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[4096];
      const ssize_t got = ::read(fds[i].fd, buffer, sizeof buffer);
      if (got <= 0) {
        ::close(fds[i].fd);
        fds[i].fd = -1;
        --open;
      } else {
        into[i]->append(buffer, static_cast<std::size_t>(got));
      }
    }
  }
  for (const pollfd& fd : fds) {
    if (fd.fd >= 0) ::close(fd.fd);
  }
  int status = 0;
  if (child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status)) {
    outcome.status = WEXITSTATUS(status);
  }
  return outcome;
}

// The output of a shell command (standard error with it), and whether it ended with 0.
inline bool Capture(const std::string& command, std::string& output) {
  std::unique_ptr<FILE, decltype(&pclose)> pipe(popen((command + " 2>&1").c_str(), "r"), &pclose);
  if (!pipe) return false;
  output.clear();
  char buffer[4096];
  for (std::size_t got; (got = fread(buffer, 1, sizeof buffer, pipe.get())) > 0;) {
    output.append(buffer, got);
  }
  return pclose(pipe.release()) == 0;
}

}  // namespace kelvaro::testing
