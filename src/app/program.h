// The program as a whole: start-up, the dispatch loop of the screens, and the one exit path.
#pragma once

#include <string>

#include "platform/interface.h"

namespace kelvaro {

struct ProgramEnd {
  int status = 0;            // process exit status
  std::string shellMessage;  // written to the normal screen after the terminal is restored
  std::string faultLine;     // a kit fault's message line, for standard error
};

// Runs KELVARO on a platform until the user exits or a kit fault ends it. On the test
// platform a script that runs out also ends the run (status 0, no message). With a bank file
// (a DOS path), that bank is open in the utility menu after the title screen.
ProgramEnd RunProgram(Platform& platform, const std::string& bankFile = "");

}  // namespace kelvaro
