#include "platform/command_signals.h"

#include <signal.h>

#include <array>

#include "platform/host_files.h"

namespace kelvaro {
namespace {

constexpr std::array kEndSignals = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

extern "C" void OnCommandEndSignal(int signalNumber) {
  RemoveTemporaryFileNow();
  // The handler is gone (SA_RESETHAND) and the signal held until it returns: then it ends the
  // program as it would have, and the shell sees it so.
  raise(signalNumber);
}

}  // namespace

void InstallCommandSignals() {
  struct sigaction action {};
  action.sa_handler = OnCommandEndSignal;
  action.sa_flags = SA_RESETHAND;
  sigemptyset(&action.sa_mask);
  for (int signalNumber : kEndSignals) sigaddset(&action.sa_mask, signalNumber);
  for (int signalNumber : kEndSignals) {
    // A signal ignored from the start (nohup) stays ignored.
    struct sigaction previous {};
    if (sigaction(signalNumber, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) {
      continue;
    }
    sigaction(signalNumber, &action, nullptr);
  }
  signal(SIGPIPE, SIG_IGN);
  signal(SIGXFSZ, SIG_IGN);
}

}  // namespace kelvaro
