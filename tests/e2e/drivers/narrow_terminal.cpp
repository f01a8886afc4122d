// The program on the real terminal backend, but with a screen narrower than its windows, as no
// terminal can make it: its first window that does not fit is a kit fault, the one way out of
// the program that no key or file reaches. It ends as the program does after one.
#include "driver_main.h"
#include "platform/terminal.h"

namespace {

class NarrowTerminal : public kelvaro::TerminalPlatform {
 public:
  int screenWidth() const override { return 60; }
};

}  // namespace

int main() {
  return kelvaro::drivers::RunOnTerminal<NarrowTerminal>();
}
