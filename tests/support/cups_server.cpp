/*
 * Runs a private cupsd below a temporary directory and gives tests back the bytes its queues
 * printed. The constructor lays out the directories, writes the configuration, starts the daemon
 * and returns once its Unix socket accepts a connection, or earlier with the cause in reason_.
 * Queues are then added through the command-line tools, which are pointed at that same socket.
 * Each queue prints to a shell backend that drops finished jobs into a directory of its own, and
 * waitForJob polls that directory. Programs are started by Spawn and waited for by WaitUntil, so a
 * hung one costs a bounded time.
 */
#include "support/cups_server.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace kelvaro::testing {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// These are upper limits, not delays: the waiting loops go on as soon as the awaited thing
// happens. The stop limit counts per signal, so a server that ignores SIGTERM can take it twice.
constexpr int kStartMilliseconds = 10000;
constexpr int kCommandMilliseconds = 10000;
constexpr int kStopMilliseconds = 5000;

// Copies each job to <dir>/job-<id> (and its options to <dir>/options-<id>), where <dir> is the
// path of the device URI capture:<dir>. The job appears under its name only when complete.
constexpr const char* kCaptureBackend = R"SH(#!/bin/sh
if [ $# -eq 0 ]; then
  echo 'direct capture "Unknown" "Capture backend"'
  exit 0
fi
dir=${DEVICE_URI#capture:}
if [ -n "$6" ]; then cat "$6" > "$dir/.job-$1"; else cat > "$dir/.job-$1"; fi || exit 1
printf '%s' "$5" > "$dir/options-$1"
mv "$dir/.job-$1" "$dir/job-$1"
)SH";

// A driver that takes plain text and hands it to the device unchanged.
constexpr const char* kTextDriver = R"PPD(*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "CAPTEXT.PPD"
*Manufacturer: "Test"
*Product: "(Capture Text)"
*ModelName: "Capture Text Printer"
*ShortNickName: "Capture Text Printer"
*NickName: "Capture Text Printer"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: False
*DefaultColorSpace: Gray
*FileSystem: False
*Throughput: "1"
*TTRasterizer: Type42
*cupsVersion: 2.4
*cupsFilter: "text/plain 0 -"
*OpenUI *PageSize/Page Size: PickOne
*DefaultPageSize: A4
*PageSize A4/A4: "<</PageSize[595 842]>>setpagedevice"
*CloseUI: *PageSize
*DefaultPageRegion: A4
*PageRegion A4/A4: "<</PageSize[595 842]>>setpagedevice"
*DefaultImageableArea: A4
*ImageableArea A4/A4: "18 36 577 806"
*DefaultPaperDimension: A4
*PaperDimension A4/A4: "595 842"
)PPD";

// A page printer that takes PDF: the server's own filters turn a text job into PDF
// (texttopdf, from cups-filters), which reaches the device as it is, one PDF page a page.
constexpr const char* kPdfDriver = R"PPD(*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "CAPPDF.PPD"
*Manufacturer: "Test"
*Product: "(Capture PDF)"
*ModelName: "Capture PDF Printer"
*ShortNickName: "Capture PDF Printer"
*NickName: "Capture PDF Printer"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: False
*DefaultColorSpace: Gray
*FileSystem: False
*Throughput: "1"
*TTRasterizer: Type42
*cupsVersion: 2.4
*cupsFilter: "application/pdf 0 -"
*OpenUI *PageSize/Page Size: PickOne
*DefaultPageSize: A4
*PageSize A4/A4: "<</PageSize[595 842]>>setpagedevice"
*CloseUI: *PageSize
*DefaultPageRegion: A4
*PageRegion A4/A4: "<</PageSize[595 842]>>setpagedevice"
*DefaultImageableArea: A4
*ImageableArea A4/A4: "18 36 577 806"
*DefaultPaperDimension: A4
*PaperDimension A4/A4: "595 842"
)PPD";

// The system directories come before PATH, so daemons are found even when PATH lacks the sbin
// directories, and a program of the same name elsewhere in PATH does not win. The result is empty
// when nothing executable is found.
std::string FindProgram(const std::string& name) {
  std::vector<std::string> directories = {"/usr/sbin", "/sbin", "/usr/bin", "/bin"};
  if (const char* path = getenv("PATH")) {
    std::stringstream parts(path);
    for (std::string part; std::getline(parts, part, ':');) {
      // An empty PATH entry would turn into a candidate directly under the root directory.
      if (!part.empty()) directories.push_back(part);
    }
  }
  for (const auto& directory : directories) {
    std::string candidate = directory + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return {};
}

// The stream is a temporary that closes at the end of its statement, so the text is on file before
// the mode changes. The chmod is needed because creation gives no execute bit and is subject to
// the umask.
void WriteFile(const std::string& path, const std::string& text, mode_t mode) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
  chmod(path.c_str(), mode);
}

// A file that is missing or cannot be opened reads as an empty string.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Starts a program with its output going to outputPath; the child dies with the test.
pid_t Spawn(const std::string& program, const std::vector<std::string>& arguments,
            const std::string& outputPath) {
  // The argument list is complete before any pointer into it is taken, since a growing vector
  // would move its strings. The program path itself becomes argument zero.
  std::vector<std::string> argv = {program};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  std::vector<char*> pointers;
  for (auto& argument : argv) pointers.push_back(argument.data());
  pointers.push_back(nullptr);

  pid_t pid = fork();
  // The parent leaves here with the child's id, and so does a failed fork with -1, which callers
  // must check.
  if (pid != 0) return pid;
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  // Appending keeps what an earlier run wrote to the same path; a caller that wants only the new
  // output removes the file first.
  int output = open(outputPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  int input = open("/dev/null", O_RDONLY);
  if (output >= 0) {
    dup2(output, STDOUT_FILENO);
    dup2(output, STDERR_FILENO);
  }
  if (input >= 0) dup2(input, STDIN_FILENO);
  execv(program.c_str(), pointers.data());
  // Reached only when execv fails. The status 127 then shows up in WaitUntil like that of a
  // program that ran and failed, and _exit skips the exit handlers copied from the test process.
  _exit(127);
}

// Waits for the child until the deadline; returns its wait status, or nullopt if it still runs.
std::optional<int> WaitUntil(pid_t pid, Clock::time_point deadline) {
  for (;;) {
    int status = 0;
    pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) return status;
    // A child that can no longer be waited for counts as ended with status 0. An interrupted call
    // falls through to the deadline check and is tried again.
    if (done < 0 && errno != EINTR) return 0;
    if (Clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// A successful connect proves that the server is listening, which the mere existence of the socket
// file would not.
bool SocketAnswers(const std::string& path) {
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_un address = {};
  address.sun_family = AF_UNIX;
  // The structure starts zeroed and one byte is held back, so the path stays terminated. A longer
  // path would be cut and name another socket, which is why the root directory has a short name.
  std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
  bool connected = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
  close(fd);
  return connected;
}

}  // namespace

ScopedEnvironment::ScopedEnvironment(std::string name, const std::optional<std::string>& value)
    : name_(std::move(name)) {
  // The old value is copied before the variable changes, since setenv may invalidate the pointer.
  // An unset previous_ means the variable did not exist, which differs from an empty value and is
  // restored by unsetenv. Scopes over the same name must end in reverse order.
  if (const char* old = getenv(name_.c_str())) previous_ = old;
  if (value) {
    setenv(name_.c_str(), value->c_str(), 1);
  } else {
    unsetenv(name_.c_str());
  }
}

ScopedEnvironment::~ScopedEnvironment() {
  if (previous_) {
    setenv(name_.c_str(), previous_->c_str(), 1);
  } else {
    unsetenv(name_.c_str());
  }
}

TemporaryDirectory::TemporaryDirectory() {
  // Directly under /tmp: a Unix socket's path must stay short.
  char pattern[] = "/tmp/kelvaro-spool-XXXXXX";
  // mkdtemp replaces the X characters in place. On failure path_ stays empty, which the destructor
  // and CupsServer both test for.
  if (mkdtemp(pattern) != nullptr) path_ = pattern;
}

TemporaryDirectory::~TemporaryDirectory() {
  if (path_.empty()) return;
  std::error_code ignored;
  // The error code overload keeps a failed removal from throwing out of the destructor.
  fs::remove_all(path_, ignored);
}

CupsServer::CupsServer() {
  const std::string& root = root_.path();
  if (root.empty()) {
    reason_ = "no temporary directory";
    return;
  }
  std::string cupsd = FindProgram("cupsd");
  if (cupsd.empty()) {
    reason_ = "cupsd is not installed (package cups-daemon)";
    return;
  }
  if (FindProgram("lpadmin").empty()) {
    reason_ = "lpadmin is not installed (package cups-client)";
    return;
  }

  // cupsd runs its filters as an unprivileged user, which must reach the job files and the
  // helpers below the private root.
  chmod(root.c_str(), 0755);
  // Parents stand before their children in the list, so each level gets its own chmod and the
  // umask cannot close one of them to the filter user.
  for (const char* directory :
       {"etc", "spool", "spool/tmp", "cache", "state", "log", "bin", "bin/backend", "capture"}) {
    fs::create_directories(root + "/" + directory);
    chmod((root + "/" + directory).c_str(), 0755);
  }
  // The server runs the system's helpers (cups-exec above all) beside the test's own backend.
  for (const char* folder : {"cgi-bin", "daemon", "filter", "notifier"}) {
    // The backend folder is not linked: it is a real directory here, so that the capture script
    // can be placed in it.
    std::string system = std::string("/usr/lib/cups/") + folder;
    std::error_code ignored;
    if (fs::is_directory(system))
      fs::create_directory_symlink(system, root + "/bin/" + folder, ignored);
  }
  // Mode 0700: cupsd running as root runs such a backend as root, so it may write here.
  WriteFile(root + "/bin/backend/capture", kCaptureBackend, 0700);

  socketPath_ = root + "/cups.sock";
  // Spool, cache, state, logs and helpers all point below the root, which keeps this server apart
  // from the system's own.
  WriteFile(root + "/etc/cups-files.conf",
            "ServerRoot " + root + "/etc\n" + "RequestRoot " + root + "/spool\n" + "TempDir " +
                root + "/spool/tmp\n" + "CacheDir " + root + "/cache\n" + "StateDir " + root +
                "/state\n" + "ServerBin " + root + "/bin\n" + "AccessLog " + root +
                "/log/access_log\n" + "ErrorLog " + root + "/log/error_log\n" + "PageLog " + root +
                "/log/page_log\n" + "Printcap " + root + "/printcap\n" + "FileDevice No\n",
            0644);
  // The Unix socket is the only listener, and the open policy lets the admin commands work without
  // a password. Debug logging gives errorLog() enough detail to explain a failure.
  WriteFile(root + "/etc/cupsd.conf",
            "LogLevel debug\n"
            "Listen " +
                socketPath_ + "\n" +
                "Browsing No\n"
                "BrowseLocalProtocols none\n"
                "WebInterface No\n"
                "DefaultAuthType None\n"
                "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                "<Policy default>\n  <Limit All>\n    Order deny,allow\n    Allow all\n"
                "  </Limit>\n</Policy>\n",
            0644);

  // With -f cupsd stays in the foreground, so this id is the server itself and its early end can
  // be noticed below.
  pid_t pid =
      Spawn(cupsd, {"-f", "-c", root + "/etc/cupsd.conf", "-s", root + "/etc/cups-files.conf"},
            root + "/log/cupsd.out");
  if (pid < 0) {
    reason_ = "cannot start cupsd";
    return;
  }
  auto deadline = Clock::now() + std::chrono::milliseconds(kStartMilliseconds);
  for (;;) {
    if (SocketAnswers(socketPath_)) break;
    // A deadline of now makes WaitUntil poll once without sleeping. A server that has ended is
    // also reaped by this call.
    if (WaitUntil(pid, Clock::now())) {
      reason_ = "cupsd stopped at start-up: " + ReadFile(root + "/log/cupsd.out") + errorLog();
      return;
    }
    if (Clock::now() >= deadline) {
      kill(pid, SIGKILL);
      WaitUntil(pid, Clock::now() + std::chrono::milliseconds(kStopMilliseconds));
      reason_ = "cupsd did not open its socket: " + errorLog();
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // Set only once the socket answers. The failure paths above have already reaped their child, so
  // stop() has nothing left to do for them.
  pid_ = pid;
}

// Members are destroyed after this body, so the server has been stopped before root_ goes.
CupsServer::~CupsServer() {
  stop();
}

void CupsServer::stop() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  if (!WaitUntil(pid_, Clock::now() + std::chrono::milliseconds(kStopMilliseconds))) {
    kill(pid_, SIGKILL);
    // The second wait reaps the killed process, which would otherwise remain a zombie.
    WaitUntil(pid_, Clock::now() + std::chrono::milliseconds(kStopMilliseconds));
  }
  // Makes another stop() do nothing, such as the destructor's after an explicit call, so no signal
  // goes to a reused process id.
  pid_ = -1;
}

bool CupsServer::runAdminCommand(const std::string& program, std::vector<std::string> arguments) {
  std::string path = FindProgram(program);
  if (path.empty()) {
    reason_ = program + " is not installed";
    return false;
  }
  // The socket goes in front of the caller's arguments so that the command talks to this server
  // and not to the system's.
  arguments.insert(arguments.begin(), {"-h", socketPath_});
  std::string outputPath = root_.path() + "/log/" + program + ".out";
  // Spawn appends, so without this a failure would also quote the output of earlier commands.
  unlink(outputPath.c_str());
  pid_t pid = Spawn(path, arguments, outputPath);
  if (pid < 0) {
    reason_ = "cannot start " + program;
    return false;
  }
  auto status = WaitUntil(pid, Clock::now() + std::chrono::milliseconds(kCommandMilliseconds));
  if (!status) {
    kill(pid, SIGKILL);
    WaitUntil(pid, Clock::now() + std::chrono::milliseconds(kStopMilliseconds));
    reason_ = program + " did not finish";
    return false;
  }
  // Death by a signal counts as failure too, as does the 127 of a program that could not be
  // executed.
  if (!WIFEXITED(*status) || WEXITSTATUS(*status) != 0) {
    reason_ = program + " failed: " + ReadFile(outputPath);
    return false;
  }
  return true;
}

bool CupsServer::addQueue(const std::string& name,
                          const std::vector<std::string>& driverArguments) {
  // The queue name doubles as the directory name: queue lab prints to capture:<root>/capture/lab,
  // and its job 7 arrives there as job-7. The directory must exist before the first job, because
  // the backend does not create it.
  std::string captureDirectory = root_.path() + "/capture/" + name;
  fs::create_directories(captureDirectory);
  chmod(captureDirectory.c_str(), 0755);
  // The place of -E matters: after -p it enables the queue and lets it accept jobs, while before
  // it lpadmin would take it as a request for encryption.
  std::vector<std::string> arguments = {"-p", name, "-E", "-v", "capture:" + captureDirectory};
  arguments.insert(arguments.end(), driverArguments.begin(), driverArguments.end());
  return runAdminCommand("lpadmin", arguments);
}

// A raw queue has no driver, so the job's bytes reach the backend unfiltered.
bool CupsServer::addRawQueue(const std::string& name) {
  return addQueue(name, {"-m", "raw"});
}

bool CupsServer::addTextQueue(const std::string& name) {
  std::string driver = root_.path() + "/capture-text.ppd";
  WriteFile(driver, kTextDriver, 0644);
  return addQueue(name, {"-P", driver});
}

bool CupsServer::addPdfQueue(const std::string& name) {
  // Checked first because the queue itself could be added without the filter, and a text job would
  // only fail later. This is the filter folder that the constructor links into the server's
  // helpers.
  if (access("/usr/lib/cups/filter/texttopdf", X_OK) != 0) {
    reason_ = "texttopdf is not installed (package cups-filters)";
    return false;
  }
  std::string driver = root_.path() + "/capture-pdf.ppd";
  WriteFile(driver, kPdfDriver, 0644);
  return addQueue(name, {"-P", driver});
}

bool CupsServer::setDefaultQueue(const std::string& name) {
  return runAdminCommand("lpadmin", {"-d", name});
}

// The queue stays in place and refuses new jobs.
bool CupsServer::rejectJobs(const std::string& name) {
  return runAdminCommand("cupsreject", {name});
}

// Gives out each job of a queue once, lowest number first among those complete at the time of the
// scan. The directory is scanned before the deadline is checked, so a timeout of 0 still finds a
// job that is already there.
std::optional<CupsServer::CapturedJob> CupsServer::waitForJob(const std::string& queue,
                                                              int timeoutMilliseconds) {
  std::string directory = root_.path() + "/capture/" + queue;
  auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMilliseconds);
  for (;;) {
    std::optional<int> first;
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(directory, ignored)) {
      std::string name = entry.path().filename().string();
      // Unfinished copies start with a dot and fail the prefix test, as do the options files.
      // Taken jobs are remembered by full path, so queues do not affect each other.
      if (name.rfind("job-", 0) != 0 || jobsTaken_.count(directory + "/" + name)) continue;
      // Numbers are compared instead of names, since as text job-10 would sort before job-9.
      int id = std::atoi(name.c_str() + 4);
      if (!first || id < *first) first = id;
    }
    if (first) {
      std::string id = std::to_string(*first);
      jobsTaken_.insert(directory + "/job-" + id);
      // The backend writes the options before it renames the job into place, so both files are
      // complete here.
      return CapturedJob{ReadFile(directory + "/job-" + id),
                         ReadFile(directory + "/options-" + id)};
    }
    if (Clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// The result is empty as long as the server has not written a log.
std::string CupsServer::errorLog() const {
  return ReadFile(root_.path() + "/log/error_log");
}

}  // namespace kelvaro::testing
