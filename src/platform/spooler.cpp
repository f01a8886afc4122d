#include "platform/spooler.h"

#include <cups/cups.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <utility>

#include "platform/cp437.h"
#include "platform/interface.h"

namespace kelvaro {
namespace {

constexpr FaultNumber kTimeOut = 24;
constexpr FaultNumber kDeviceFault = 25;

// cupsd reports this make and model for a queue that has no driver, and a CUPS server passes it
// on for its raw queues when they are shared. Such a queue hands the bytes to the device as they
// are, so it gets the code page 437 stream a dot-matrix printer expects.
constexpr std::string_view kRawMakeAndModel = "Local Raw Printer";

constexpr const char* kJobTitle = "KELVARO";

// 80 columns at 12 characters an inch and 66 lines at 8 lines an inch fit A4 and Letter inside
// half-inch margins, so the pages break at the stream's form feeds and nowhere else.
constexpr std::pair<const char*, const char*> kTextOptions[] = {
    {"cpi", "12"},         {"lpi", "8"},        {"page-top", "36"},
    {"page-bottom", "36"}, {"page-left", "36"}, {"page-right", "36"},
};

int timeoutMilliseconds = 3000;
// The whole printing run, however slowly a server trickles its answers.
constexpr int kJobBoundMilliseconds = 10000;

// libcups leaves some answers out (no error text for a host that does not resolve).
std::string TextOf(const char* text) {
  return text != nullptr ? std::string(text) : std::string();
}

template <typename Function>
void Resolve(void* library, const char* name, Function& function) {
  function = reinterpret_cast<Function>(::dlsym(library, name));
  if (function == nullptr) throw Fault(kDeviceFault, std::string("printer: libcups lacks ") + name);
}

// libcups is loaded by the printing process of each run (SubmitPrintJob), never by the
// program: with the libraries it brings along (TLS, Kerberos, D-Bus, service discovery) it
// would double the program's start-up time and resident memory, and most runs never print.
struct CupsLibrary {
  decltype(&::cupsAddOption) cupsAddOption = nullptr;
  decltype(&::cupsCancelJob2) cupsCancelJob2 = nullptr;
  decltype(&::cupsCreateJob) cupsCreateJob = nullptr;
  decltype(&::cupsEncryption) cupsEncryption = nullptr;
  decltype(&::cupsFinishDocument) cupsFinishDocument = nullptr;
  decltype(&::cupsFreeDests) cupsFreeDests = nullptr;
  decltype(&::cupsFreeOptions) cupsFreeOptions = nullptr;
  decltype(&::cupsGetNamedDest) cupsGetNamedDest = nullptr;
  decltype(&::cupsGetOption) cupsGetOption = nullptr;
  decltype(&::cupsLastErrorString) cupsLastErrorString = nullptr;
  decltype(&::cupsServer) cupsServer = nullptr;
  decltype(&::cupsSetPasswordCB2) cupsSetPasswordCB2 = nullptr;
  decltype(&::cupsSetServer) cupsSetServer = nullptr;
  decltype(&::cupsStartDocument) cupsStartDocument = nullptr;
  decltype(&::cupsWriteRequestData) cupsWriteRequestData = nullptr;
  decltype(&::httpClose) httpClose = nullptr;
  decltype(&::httpConnect2) httpConnect2 = nullptr;
  decltype(&::httpError) httpError = nullptr;
  decltype(&::httpSetTimeout) httpSetTimeout = nullptr;
  decltype(&::ippPort) ippPort = nullptr;

  // Throws Fault 25 when the library or one of its functions is missing.
  CupsLibrary() {
    // Loaded for good: its functions are called until the printing process ends.
    void* library = ::dlopen("libcups.so.2", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) throw Fault(kDeviceFault, "printer: " + TextOf(::dlerror()));
#define KELVARO_RESOLVE(name) Resolve(library, #name, name)
    KELVARO_RESOLVE(cupsAddOption);
    KELVARO_RESOLVE(cupsCancelJob2);
    KELVARO_RESOLVE(cupsCreateJob);
    KELVARO_RESOLVE(cupsEncryption);
    KELVARO_RESOLVE(cupsFinishDocument);
    KELVARO_RESOLVE(cupsFreeDests);
    KELVARO_RESOLVE(cupsFreeOptions);
    KELVARO_RESOLVE(cupsGetNamedDest);
    KELVARO_RESOLVE(cupsGetOption);
    KELVARO_RESOLVE(cupsLastErrorString);
    KELVARO_RESOLVE(cupsServer);
    KELVARO_RESOLVE(cupsSetPasswordCB2);
    KELVARO_RESOLVE(cupsSetServer);
    KELVARO_RESOLVE(cupsStartDocument);
    KELVARO_RESOLVE(cupsWriteRequestData);
    KELVARO_RESOLVE(httpClose);
    KELVARO_RESOLVE(httpConnect2);
    KELVARO_RESOLVE(httpError);
    KELVARO_RESOLVE(httpSetTimeout);
    KELVARO_RESOLVE(ippPort);
#undef KELVARO_RESOLVE
  }
};

// Loaded once in a printing process; the next run's process tries again.
const CupsLibrary& Cups() {
  static const CupsLibrary library;
  return library;
}

// libcups calls this when a wait runs out; 0 ends the wait instead of waiting again.
struct TimeoutWatch {
  bool expired = false;
  static int GiveUp(http_t*, void* data) {
    static_cast<TimeoutWatch*>(data)->expired = true;
    return 0;
  }
};

// A server that asks for a password must not prompt on the terminal: the job is refused.
const char* NoPassword(const char*, http_t*, const char*, const char*, void*) {
  return nullptr;
}

// A server that drops the connection while the job is written must not end the program.
class SigpipeIgnored {
 public:
  SigpipeIgnored() {
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, &previous_);
  }
  ~SigpipeIgnored() { sigaction(SIGPIPE, &previous_, nullptr); }
  SigpipeIgnored(const SigpipeIgnored&) = delete;
  SigpipeIgnored& operator=(const SigpipeIgnored&) = delete;

 private:
  struct sigaction previous_ = {};
};

class Connection {
 public:
  explicit Connection(http_t* http) : http_(http) {}
  ~Connection() {
    if (http_ != nullptr) Cups().httpClose(http_);
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  http_t* get() const { return http_; }

 private:
  http_t* http_;
};

class Destination {
 public:
  explicit Destination(cups_dest_t* dest) : dest_(dest) {}
  ~Destination() {
    if (dest_ != nullptr) Cups().cupsFreeDests(1, dest_);
  }
  Destination(const Destination&) = delete;
  Destination& operator=(const Destination&) = delete;
  cups_dest_t* get() const { return dest_; }

 private:
  cups_dest_t* dest_;
};

class Options {
 public:
  ~Options() { Cups().cupsFreeOptions(count_, options_); }
  Options() = default;
  Options(const Options&) = delete;
  Options& operator=(const Options&) = delete;
  // Keeps a value already set: the first one given wins.
  void add(const char* name, const char* value) {
    if (name == nullptr || value == nullptr) return;
    if (Cups().cupsGetOption(name, count_, options_) == nullptr) {
      count_ = Cups().cupsAddOption(name, value, count_, &options_);
    }
  }
  int count() const { return count_; }
  cups_option_t* options() const { return options_; }

 private:
  int count_ = 0;
  cups_option_t* options_ = nullptr;
};

// The addresses of the spooler's host, in the list form httpConnect2 takes.
class AddressList {
 public:
  AddressList() = default;
  ~AddressList() {
    while (head_ != nullptr) {
      http_addrlist_t* next = head_->next;
      std::free(head_);
      head_ = next;
    }
  }
  AddressList(const AddressList&) = delete;
  AddressList& operator=(const AddressList&) = delete;

  void append(const sockaddr* address, socklen_t length) {
    if (length > sizeof(http_addr_t)) return;
    auto* node = static_cast<http_addrlist_t*>(std::calloc(1, sizeof(http_addrlist_t)));
    if (node == nullptr) return;
    std::memcpy(&node->addr, address, length);
    (tail_ == nullptr ? head_ : tail_->next) = node;
    tail_ = node;
  }
  http_addrlist_t* get() const { return head_; }

 private:
  http_addrlist_t* head_ = nullptr;
  http_addrlist_t* tail_ = nullptr;
};

// One name lookup in flight. The resolver writes into it until the lookup ends, so a lookup
// that runs past the time-out and cannot be cancelled keeps it for good (a few bytes).
struct NameLookup {
  std::string name;
  std::string service;
  addrinfo hints = {};
  gaicb request = {};
};

enum class LookupResult { Found, Unknown, TimedOut };

// The system resolver has no time-out of its own that the program controls (a resolver that
// does not answer keeps it waiting for many seconds), so the host is looked up here, within
// the time-out, and libcups is given the addresses.
LookupResult LookUpHost(const std::string& host, int port, AddressList& addresses) {
  auto* lookup = new NameLookup;
  // An IPv6 address is written in brackets ("[::1]:631").
  bool bracketed = host.size() >= 2 && host.front() == '[' && host.back() == ']';
  lookup->name = bracketed ? host.substr(1, host.size() - 2) : host;
  lookup->service = std::to_string(port);
  lookup->hints.ai_family = AF_UNSPEC;
  lookup->hints.ai_socktype = SOCK_STREAM;
  lookup->request.ar_name = lookup->name.c_str();
  lookup->request.ar_service = lookup->service.c_str();
  lookup->request.ar_request = &lookup->hints;
  gaicb* requests[] = {&lookup->request};
  if (getaddrinfo_a(GAI_NOWAIT, requests, 1, nullptr) != 0) {
    delete lookup;
    return LookupResult::Unknown;
  }

  const gaicb* waiting[] = {&lookup->request};
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMilliseconds);
  while (gai_error(&lookup->request) == EAI_INPROGRESS) {
    auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    timespec wait = {static_cast<time_t>(left.count() / 1000000000),
                     static_cast<long>(left.count() % 1000000000)};
    gai_suspend(waiting, 1, &wait);
  }

  int status = gai_error(&lookup->request);
  if (status == EAI_INPROGRESS) {
    int cancelled = gai_cancel(&lookup->request);
    if (cancelled == EAI_ALLDONE && lookup->request.ar_result != nullptr) {
      freeaddrinfo(lookup->request.ar_result);
    }
    if (cancelled == EAI_CANCELED || cancelled == EAI_ALLDONE) delete lookup;
    return LookupResult::TimedOut;
  }
  if (status != 0) {
    delete lookup;
    return LookupResult::Unknown;
  }
  for (addrinfo* found = lookup->request.ar_result; found != nullptr; found = found->ai_next) {
    addresses.append(found->ai_addr, found->ai_addrlen);
  }
  freeaddrinfo(lookup->request.ar_result);
  delete lookup;
  return addresses.get() != nullptr ? LookupResult::Found : LookupResult::Unknown;
}

[[noreturn]] void Fail(const TimeoutWatch& watch, http_t* http, const std::string& what) {
  if (watch.expired || (http != nullptr && Cups().httpError(http) == ETIMEDOUT)) {
    throw Fault(kTimeOut, "printer: the spooler did not answer in time (" + what + ")");
  }
  throw Fault(kDeviceFault, "printer: " + what + ": " + TextOf(Cups().cupsLastErrorString()));
}

bool IsRawQueue(const cups_dest_t* dest) {
  const char* makeAndModel =
      Cups().cupsGetOption("printer-make-and-model", dest->num_options, dest->options);
  return makeAndModel != nullptr && kRawMakeAndModel == makeAndModel;
}

bool IsKeptControl(char byte) {
  return byte == '\r' || byte == '\n' || byte == '\f';
}

}  // namespace

// The line ends and form feeds stay control characters, where the screen's conversion would
// show them as glyphs. A page printer starts a new page for anything after a form feed, so the
// line ends that follow the last one are left out: a run that ends with a form feed ends with its
// last printed page.
std::string StreamAsUtf8(const std::string& cp437Stream) {
  std::size_t end = cp437Stream.size();
  const std::size_t lastSent = cp437Stream.find_last_not_of("\r\n");
  if (lastSent != std::string::npos && cp437Stream[lastSent] == '\f') end = lastSent + 1;
  std::string text;
  text.reserve(end * 2);
  std::size_t runStart = 0;
  for (std::size_t i = 0; i <= end; ++i) {
    if (i < end && !IsKeptControl(cp437Stream[i])) continue;
    text += Cp437ToUtf8(cp437Stream.substr(runStart, i - runStart));
    if (i < end) text += cp437Stream[i];
    runStart = i + 1;
  }
  return text;
}

namespace {

void WriteDocument(const TimeoutWatch& watch, http_t* http, const std::string& bytes) {
  constexpr std::size_t kChunk = 8192;
  for (std::size_t offset = 0; offset < bytes.size(); offset += kChunk) {
    std::size_t length = std::min(kChunk, bytes.size() - offset);
    if (Cups().cupsWriteRequestData(http, bytes.data() + offset, length) != HTTP_STATUS_CONTINUE) {
      Fail(watch, http, "writing the job");
    }
  }
}

// One job, start to end, in this process; throws Fault.
void SendJob(const std::string& cp437Stream) {
  SigpipeIgnored sigpipeIgnored;
  Cups().cupsSetPasswordCB2(NoPassword, nullptr);
  // Forget the server chosen last time, so the environment of this run decides.
  Cups().cupsSetServer(nullptr);

  TimeoutWatch watch;
  const std::string server = TextOf(Cups().cupsServer());
  if (server.empty()) Fail(watch, nullptr, "no spooler named");
  AddressList addresses;
  // A server named by a path is the local spooler's own socket: nothing to look up.
  if (server.front() != '/') {
    LookupResult lookup = LookUpHost(server, Cups().ippPort(), addresses);
    watch.expired = lookup == LookupResult::TimedOut;
    if (lookup != LookupResult::Found) Fail(watch, nullptr, "no spooler host " + server);
  }
  errno = 0;
  Connection connection(Cups().httpConnect2(server.c_str(), Cups().ippPort(), addresses.get(),
                                            AF_UNSPEC, Cups().cupsEncryption(), 1,
                                            timeoutMilliseconds, nullptr));
  http_t* http = connection.get();
  if (http == nullptr) {
    watch.expired = errno == ETIMEDOUT;
    Fail(watch, nullptr, "no spooler at " + server);
  }
  Cups().httpSetTimeout(http, timeoutMilliseconds / 1000.0, TimeoutWatch::GiveUp, &watch);

  Destination destination(Cups().cupsGetNamedDest(http, nullptr, nullptr));
  cups_dest_t* dest = destination.get();
  if (dest == nullptr || dest->name == nullptr || dest->name[0] == '\0') {
    Fail(watch, http, "no default queue");
  }

  bool raw = IsRawQueue(dest);
  Options options;
  if (!raw) {
    for (const auto& [name, value] : kTextOptions) options.add(name, value);
  }
  // The queue's own defaults and the user's lpoptions, as the lp command sends them.
  for (int i = 0; dest->options != nullptr && i < dest->num_options; ++i) {
    options.add(dest->options[i].name, dest->options[i].value);
  }

  int jobId = Cups().cupsCreateJob(http, dest->name, kJobTitle, options.count(), options.options());
  if (jobId <= 0) Fail(watch, http, std::string("queue ") + dest->name + " refused the job");

  try {
    const char* format = raw ? CUPS_FORMAT_RAW : CUPS_FORMAT_TEXT;
    if (Cups().cupsStartDocument(http, dest->name, jobId, kJobTitle, format, 1) !=
        HTTP_STATUS_CONTINUE) {
      Fail(watch, http, "starting the job");
    }
    WriteDocument(watch, http, raw ? cp437Stream : StreamAsUtf8(cp437Stream));
    if (Cups().cupsFinishDocument(http, dest->name) >= IPP_STATUS_REDIRECTION_OTHER_SITE) {
      Fail(watch, http, "finishing the job");
    }
  } catch (const Fault& fault) {
    // A half-sent job must not print; a server that stopped answering gets no further call.
    if (fault.number != kTimeOut) Cups().cupsCancelJob2(http, dest->name, jobId, 0);
    throw;
  }
}

// What the printing process tells the program: 0 for a job the spooler took, else the fault.
struct JobAnswer {
  FaultNumber fault = 0;
  std::array<char, 256> what{};
};

// The printing process: the job is sent from a process of its own, so that the program can end
// it at the job's time bound wherever libcups waits, and a fault inside libcups cannot take the
// program and its unsaved bank with it. It never touches the terminal, and ends with _exit so
// nothing of the program's own clean-up runs twice.
[[noreturn]] void RunPrintingProcess(int answerFd, pid_t program, const std::string& stream) {
  for (int signalNumber = 1; signalNumber < NSIG; ++signalNumber) {
    ::signal(signalNumber, SIG_DFL);
  }
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (::getppid() != program) ::_exit(0);
  int nowhere = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (nowhere >= 0 && ::isatty(fd) != 0) ::dup2(nowhere, fd);
  }

  JobAnswer answer;
  try {
    SendJob(stream);
  } catch (const Fault& fault) {
    answer.fault = fault.number;
    std::string what = fault.what();
    what.copy(answer.what.data(), answer.what.size() - 1);
  } catch (...) {
    answer.fault = kDeviceFault;
  }
  const char* bytes = reinterpret_cast<const char*>(&answer);
  std::size_t left = sizeof answer;
  while (left > 0) {
    ssize_t written = ::write(answerFd, bytes, left);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) break;
    bytes += written;
    left -= static_cast<std::size_t>(written);
  }
  ::_exit(0);
}

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// Reads the printing process's answer until the deadline; false when the time ran out.
bool ReadAnswer(int fd, std::chrono::steady_clock::time_point deadline, JobAnswer& answer,
                std::size_t& got) {
  auto* bytes = reinterpret_cast<char*>(&answer);
  while (got < sizeof answer) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd waiting = {fd, POLLIN, 0};
    int ready = ::poll(&waiting, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready == 0) return false;
    ssize_t read = ::read(fd, bytes + got, sizeof answer - got);
    if (read < 0 && errno == EINTR) continue;
    if (read <= 0) return true;  // the process ended
    got += static_cast<std::size_t>(read);
  }
  return true;
}

void WaitFor(pid_t process) {
  while (::waitpid(process, nullptr, 0) < 0 && errno == EINTR) {
  }
}

}  // namespace

void SetSpoolerTimeoutMilliseconds(int milliseconds) {
  timeoutMilliseconds = milliseconds > 0 ? milliseconds : 1;
}

int SpoolerTimeoutMilliseconds() {
  return timeoutMilliseconds;
}

void SubmitPrintJob(const std::string& cp437Stream) {
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(kJobBoundMilliseconds);
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) throw Fault(kDeviceFault, "printer: no pipe to the job");
  Descriptor answerEnd(ends[0]);
  const pid_t program = ::getpid();
  const pid_t printing = ::fork();
  if (printing == 0) {
    ::close(ends[0]);
    RunPrintingProcess(ends[1], program, cp437Stream);
  }
  ::close(ends[1]);
  if (printing < 0) throw Fault(kDeviceFault, "printer: no process for the job");

  JobAnswer answer;
  std::size_t got = 0;
  const bool ended = ReadAnswer(answerEnd.get(), deadline, answer, got);
  if (!ended) ::kill(printing, SIGKILL);
  WaitFor(printing);
  if (!ended) throw Fault(kTimeOut, "printer: the job did not end in time");
  if (got < sizeof answer) throw Fault(kDeviceFault, "printer: the job ended without an answer");
  if (answer.fault != 0) {
    answer.what.back() = '\0';
    throw Fault(answer.fault, answer.what.data());
  }
}

}  // namespace kelvaro
