// What every driver's main does: the program on the driver's terminal backend, started as the
// binary starts its screens, the terminal given back, and a kit fault's line on standard error.
#pragma once

#include <clocale>
#include <cstdio>
#include <exception>
#include <optional>

#include "app/program.h"
#include "platform/cp437.h"

namespace kelvaro::drivers {

template <typename Terminal>
int RunOnTerminal() {
  std::setlocale(LC_ALL, "");
  std::optional<Terminal> terminal;
  try {
    terminal.emplace();
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "cannot start: %s\n", failure.what());
    return 1;
  }
  const ProgramEnd end = RunProgram(*terminal);
  terminal->restore();
  if (!end.faultLine.empty()) std::fprintf(stderr, "%s\n", Cp437ToUtf8(end.faultLine).c_str());
  return end.status;
}

}  // namespace kelvaro::drivers
