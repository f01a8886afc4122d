// A private CUPS server for the spooler's tests: cupsd in the foreground on a Unix socket of
// its own, with every directory, log and queue under a temporary directory, and a capture
// backend that copies each job it prints to a file. Nothing of the system's spooler is touched.
#pragma once

#include <sys/types.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace kelvaro::testing {

// Sets an environment variable (or removes it, for nullopt) and puts the old value back.
class ScopedEnvironment {
 public:
  ScopedEnvironment(std::string name, const std::optional<std::string>& value);
  ~ScopedEnvironment();
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  std::string name_;
  std::optional<std::string> previous_;
};

// A fresh directory under /tmp, removed with everything in it.
class TemporaryDirectory {
 public:
  TemporaryDirectory();
  ~TemporaryDirectory();
  TemporaryDirectory(const TemporaryDirectory&) = delete;
  TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

class CupsServer {
 public:
  struct CapturedJob {
    std::string bytes;    // what the queue's device received
    std::string options;  // the job options the backend was given
  };

  // Starts cupsd and waits for its socket; when that fails, running() is false and reason()
  // says why.
  CupsServer();
  // Stops cupsd by its process id on every path.
  ~CupsServer();
  CupsServer(const CupsServer&) = delete;
  CupsServer& operator=(const CupsServer&) = delete;

  bool running() const { return pid_ > 0; }
  const std::string& reason() const { return reason_; }
  const std::string& socketPath() const { return socketPath_; }

  // Queue set-up through lpadmin and cupsreject; each returns false (with reason()) on failure.
  // A raw queue has no driver; a text queue has a driver that passes plain text on unchanged;
  // a PDF queue renders text into PDF pages through the server's filters (cups-filters).
  bool addRawQueue(const std::string& name);
  bool addTextQueue(const std::string& name);
  bool addPdfQueue(const std::string& name);
  bool setDefaultQueue(const std::string& name);
  bool rejectJobs(const std::string& name);

  // The next job the queue's device received, waiting up to the time-out for it.
  std::optional<CapturedJob> waitForJob(const std::string& queue, int timeoutMilliseconds);
  // The server's error log, for failure messages.
  std::string errorLog() const;

 private:
  bool addQueue(const std::string& name, const std::vector<std::string>& driverArguments);
  bool runAdminCommand(const std::string& program, std::vector<std::string> arguments);
  void stop();

  TemporaryDirectory root_;
  std::string socketPath_;
  std::string reason_;
  pid_t pid_ = -1;
  std::set<std::string> jobsTaken_;
};

}  // namespace kelvaro::testing
