// The whole program on the test platform, run as a coroutine of the caller: each key handed
// to it runs the program until it has presented the screen and waits for the next key. So a
// benchmark times exactly "key in, screen presented", with nothing of the harness in between
// but one context switch each way.
#pragma once

#include <ucontext.h>

#include <memory>
#include <string>

#include "app/program.h"
#include "platform/scripted.h"

namespace kelvaro::bench {

class ProgramSession {
 public:
  // Files live in directory (C: and the current directory). The program starts at once
  // and stops at the title screen.
  explicit ProgramSession(const std::string& directory);
  // Ends the program as a script that runs out would.
  ~ProgramSession();
  ProgramSession(const ProgramSession&) = delete;
  ProgramSession& operator=(const ProgramSession&) = delete;

  // One key, or several typed one after another; returns once the program waits again.
  void press(KeyCode code, int times = 1);
  void type(const std::string& text);

  ScriptedPlatform& platform() { return platform_; }
  bool ended() const { return ended_; }

 private:
  // The test platform that hands control back to the caller whenever its script is empty.
  class YieldingPlatform : public ScriptedPlatform {
   public:
    YieldingPlatform(const std::string& directory, ProgramSession& session)
        : ScriptedPlatform(directory), session_(session) {}
    InputEvent nextInput() override;

   private:
    ProgramSession& session_;
  };

  static void Entry();
  void resume();

  YieldingPlatform platform_;
  std::unique_ptr<char[]> stack_;
  ucontext_t caller_{};
  ucontext_t program_{};
  bool stopping_ = false;
  bool ended_ = false;
};

}  // namespace kelvaro::bench
