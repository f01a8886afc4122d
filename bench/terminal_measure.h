// Measures of the real program on a pseudo-terminal: the bytes it writes for a screen change
// beside the least they could be, the time from exec to the title screen, and its peak
// resident memory.
#pragma once

#include <string>
#include <vector>

namespace kelvaro::bench {

struct OutputMeasure {
  std::string name;
  double bytes = 0;   // what the program wrote, per occurrence
  double least = 0;   // the changed cells' glyphs plus one cursor move per run of them
  std::string error;  // empty when the measure was taken
};

// Start-up to the title screen, one bar move in the main menu, one page of the on-screen
// view and one character typed in a field, in that order.
std::vector<OutputMeasure> MeasureTerminalOutput(const std::string& binary);

struct StartupMeasure {
  double medianMilliseconds = 0;
  double fastestMilliseconds = 0;
  double slowestMilliseconds = 0;
  int runs = 0;
  double peakResidentKilobytes = 0;  // the largest of the runs (VmHWM at the main menu)
  std::string error;
};

// Starts the program runs times on a fresh pseudo-terminal each, times exec to the complete
// title screen, and ends each run through the main menu's exit.
StartupMeasure MeasureStartup(const std::string& binary, int runs);

}  // namespace kelvaro::bench
