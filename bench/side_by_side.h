// KELVARO and dialog(1) timed side by side on pseudo-terminals of 80x25 (xterm-256color,
// UTF-8): the runs of the two alternate, one pair after another, so a machine that is busy
// with other work slows both alike, and each figure is the median of its runs, each ratio the
// median of the pairs' ratios.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace kelvaro::bench {

struct PairedMeasure {
  std::string name;
  std::string ours;    // what KELVARO does
  std::string theirs;  // what dialog does, or the other case of KELVARO's own
  double oursMedian = 0;
  double theirsMedian = 0;
  double ratioMedian = 0;  // of ours / theirs, pair by pair
  int pairs = 0;
  std::string unit;  // "ms" or "MB"
  std::string error;
};

// The resident memory of one kind of mapping at the first full screen (smaps Rss), the
// medians of the start-up runs: where the pages of each program go.
struct MemoryShare {
  std::string mapping;  // "the program's own file", a library, "heap", "stack", ...
  double oursKilobytes = 0;
  double theirsKilobytes = 0;
};

// Start-up to the first full screen and the peak resident memory there; a key answered (a bar
// move); the open dialog's listing from Enter at 10,000 and 100,000 entries beside
// dialog --fselect from its start, and the peak resident memory with the list of 100,000
// shown; and a save into a directory of 10,000 entries beside one into an empty directory.
// With memory, also the resident memory there by mapping.
std::vector<PairedMeasure> MeasureSideBySide(const std::string& binary,
                                             std::vector<MemoryShare>* memory = nullptr);

// The resident memory by mapping, and why the kinds that are larger than dialog's stay so.
void PrintMemoryShares(std::FILE* out, const std::vector<MemoryShare>& memory);

}  // namespace kelvaro::bench
