#include "program_session.h"

#include <stdexcept>

namespace kelvaro::bench {
namespace {

// Never touched beyond what the program uses, so it costs no memory of its own.
constexpr std::size_t kStackSize = 8 * 1024 * 1024;

// makecontext passes only ints; the session being started is handed over here instead.
ProgramSession* gStarting = nullptr;

}  // namespace

InputEvent ProgramSession::YieldingPlatform::nextInput() {
  if (keysLeft() == 0) {
    present();
    swapcontext(&session_.program_, &session_.caller_);
  }
  if (session_.stopping_) throw InputEnded{};
  return ScriptedPlatform::nextInput();
}

ProgramSession::ProgramSession(const std::string& directory)
    : platform_(directory, *this), stack_(std::make_unique_for_overwrite<char[]>(kStackSize)) {
  if (getcontext(&program_) != 0) throw std::runtime_error("getcontext failed");
  program_.uc_stack.ss_sp = stack_.get();
  program_.uc_stack.ss_size = kStackSize;
  program_.uc_link = &caller_;
  makecontext(&program_, &ProgramSession::Entry, 0);
  gStarting = this;
  resume();
}

ProgramSession::~ProgramSession() {
  stopping_ = true;
  if (!ended_) resume();
}

void ProgramSession::Entry() {
  ProgramSession* session = gStarting;
  // Everything the program throws ends inside RunProgram; nothing may leave this stack.
  try {
    RunProgram(session->platform_);
  } catch (...) {
  }
  session->ended_ = true;
}

void ProgramSession::resume() {
  if (ended_) throw std::logic_error("the program has ended");
  swapcontext(&caller_, &program_);
}

void ProgramSession::press(KeyCode code, int times) {
  for (int i = 0; i < times; ++i) {
    platform_.press(code);
    resume();
  }
}

void ProgramSession::type(const std::string& text) {
  for (char c : text) press(static_cast<unsigned char>(c));
}

}  // namespace kelvaro::bench
