// The program on the real terminal backend, but with a screen narrower than its windows, as no
// terminal can make it: its first window that does not fit is a kit fault, the one way out of
// the program that no key or file reaches. It ends as the program does after one.
#include <clocale>
#include <cstdio>
#include <exception>
#include <optional>

#include "app/program.h"
#include "platform/cp437.h"
#include "platform/terminal.h"

namespace {

class NarrowTerminal : public kelvaro::TerminalPlatform {
 public:
  int screenWidth() const override { return 60; }
};

}  // namespace

int main() {
  std::setlocale(LC_ALL, "");
  std::optional<NarrowTerminal> terminal;
  try {
    terminal.emplace();
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "cannot start: %s\n", failure.what());
    return 1;
  }
  const kelvaro::ProgramEnd end = kelvaro::RunProgram(*terminal);
  terminal->restore();
  if (!end.faultLine.empty()) {
    std::fprintf(stderr, "%s\n", kelvaro::Cp437ToUtf8(end.faultLine).c_str());
  }
  return end.status;
}
