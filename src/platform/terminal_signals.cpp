#include "platform/terminal_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>

#include "platform/host_files.h"

namespace kelvaro {
namespace {

// Signals that end the program: the terminal is restored and the status is 128 + signal.
constexpr std::array kEndSignals = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
// Signals of a crash: the terminal is restored and the signal raised again, so the crash
// is reported (and dumped) as usual.
constexpr std::array kCrashSignals = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
// Signals the waiting program answers: a resize, a stop and the continuation after one.
constexpr std::array kWaitSignals = {SIGWINCH, SIGTSTP, SIGCONT};

// Two buffers, so a handler never sees one half-built.
struct RestoreBytes {
  std::array<char, 1024> bytes{};
  std::size_t length = 0;
};
RestoreBytes gRestoreBytes[2];
volatile std::sig_atomic_t gRestoreIndex = 0;
volatile std::sig_atomic_t gTerminalTaken = 0;
constexpr int kTerminal = STDOUT_FILENO;
termios gShellModes{};
bool gHaveShellModes = false;
struct sigaction gPreviousEndActions[kEndSignals.size()];
struct sigaction gPreviousCrashActions[kCrashSignals.size()];
struct sigaction gPreviousWaitActions[kWaitSignals.size()];

// What the signal handlers leave for the waiting program, which a byte in the wake-up pipe
// calls out of its wait.
volatile std::sig_atomic_t gResized = 0;
volatile std::sig_atomic_t gContinued = 0;
int gWakePipe[2] = {-1, -1};

extern "C" void OnEndSignal(int signalNumber) {
  RemoveTemporaryFileNow();
  RestoreTerminalNow();
  ::_exit(128 + signalNumber);
}

extern "C" void OnCrashSignal(int signalNumber) {
  RestoreTerminalNow();
  std::signal(signalNumber, SIG_DFL);
  std::raise(signalNumber);
}

void WakeUp() {
  if (gWakePipe[1] >= 0 && ::write(gWakePipe[1], "", 1) < 0) {
    // The pipe is full: a wake-up is already waiting.
  }
}

// A stop (kill -TSTP, or a shell's suspend): the terminal goes back to the shell while the
// program is stopped, and the program takes it back once it goes on. Where no shell could
// continue a stopped program the stop does not happen, and the terminal is taken back at once.
void StopNow(int signalNumber) {
  RestoreTerminalNow();
  struct sigaction stop {};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  struct sigaction ours {};
  ::sigaction(signalNumber, &stop, &ours);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signalNumber);
  ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
  ::raise(signalNumber);
  ::sigprocmask(SIG_BLOCK, &only, nullptr);
  ::sigaction(signalNumber, &ours, nullptr);
}

extern "C" void OnWaitSignal(int signalNumber) {
  const int savedErrno = errno;
  if (signalNumber == SIGWINCH) {
    gResized = 1;
  } else {
    if (signalNumber == SIGTSTP) StopNow(signalNumber);
    // Whatever the terminal showed while the program was stopped, it is drawn anew.
    gContinued = 1;
  }
  WakeUp();
  errno = savedErrno;
}

void CloseWakePipe() {
  for (int& end : gWakePipe) {
    if (end >= 0) ::close(end);
    end = -1;
  }
}

}  // namespace

void WriteAll(int descriptor, const char* data, std::size_t length) {
  while (length > 0) {
    ssize_t written = ::write(descriptor, data, length);
    if (written < 0) {
      if (errno == EINTR) continue;
      return;
    }
    data += written;
    length -= static_cast<std::size_t>(written);
  }
}

bool InstallTerminalSignals() {
  if (::pipe2(gWakePipe, O_NONBLOCK | O_CLOEXEC) != 0) return false;
  gResized = 0;
  gContinued = 0;
  struct sigaction action {};
  sigfillset(&action.sa_mask);
  action.sa_handler = OnEndSignal;
  for (std::size_t i = 0; i < kEndSignals.size(); ++i) {
    ::sigaction(kEndSignals[i], &action, &gPreviousEndActions[i]);
  }
  action.sa_handler = OnWaitSignal;
  action.sa_flags = SA_RESTART;
  for (std::size_t i = 0; i < kWaitSignals.size(); ++i) {
    ::sigaction(kWaitSignals[i], &action, &gPreviousWaitActions[i]);
  }
  action.sa_handler = OnCrashSignal;
  action.sa_flags = SA_RESETHAND | SA_NODEFER;
  for (std::size_t i = 0; i < kCrashSignals.size(); ++i) {
    ::sigaction(kCrashSignals[i], &action, &gPreviousCrashActions[i]);
  }
  return true;
}

void RemoveTerminalSignals() {
  for (std::size_t i = 0; i < kEndSignals.size(); ++i) {
    ::sigaction(kEndSignals[i], &gPreviousEndActions[i], nullptr);
  }
  for (std::size_t i = 0; i < kWaitSignals.size(); ++i) {
    ::sigaction(kWaitSignals[i], &gPreviousWaitActions[i], nullptr);
  }
  for (std::size_t i = 0; i < kCrashSignals.size(); ++i) {
    ::sigaction(kCrashSignals[i], &gPreviousCrashActions[i], nullptr);
  }
  CloseWakePipe();
}

void SetShellModes(const termios& modes) {
  gShellModes = modes;
  gHaveShellModes = true;
}

void SetRestoreBytes(const std::string& bytes) {
  const int next = 1 - gRestoreIndex;
  RestoreBytes& target = gRestoreBytes[next];
  target.length = std::min(bytes.size(), target.bytes.size());
  std::memcpy(target.bytes.data(), bytes.data(), target.length);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  gRestoreIndex = next;
}

void MarkTerminalTaken() {
  gTerminalTaken = 1;
}

void RestoreTerminalNow() {
  if (!gTerminalTaken) return;
  gTerminalTaken = 0;
  const RestoreBytes& restore = gRestoreBytes[gRestoreIndex];
  WriteAll(kTerminal, restore.bytes.data(), restore.length);
  if (gHaveShellModes) ::tcsetattr(kTerminal, TCSANOW, &gShellModes);
}

void EndWithoutTerminal() {
  RestoreTerminalNow();
  ::_exit(128 + SIGHUP);
}

int WakeUpDescriptor() {
  return gWakePipe[0];
}

void DrainWakeUps() {
  char drained[64];
  while (gWakePipe[0] >= 0 && ::read(gWakePipe[0], drained, sizeof drained) > 0) {
  }
}

SignalsSeen TakeSignalsSeen() {
  SignalsSeen seen;
  seen.continued = gContinued != 0;
  gContinued = 0;
  seen.resized = gResized != 0;
  gResized = 0;
  return seen;
}

}  // namespace kelvaro
