// Measures of the real program, and of dialog, on a pseudo-terminal: the bytes each writes for
// a screen change beside the least they could be.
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
// dialog's equivalents: a message box at start-up, a bar move in a menu of the same items,
// a page of a text box of the same channels, one character typed in an input box.
std::vector<OutputMeasure> MeasureDialogOutput();

inline constexpr const char* kDialogBinary = "/usr/bin/dialog";

}  // namespace kelvaro::bench
