// The print command: a bank file's cards or report, the stream a printing run sends, to the
// default print queue or into a file, without the printing screens.
#pragma once

#include <cstdio>
#include <optional>
#include <string>

namespace kelvaro {

// kelvaro print --help.
extern const char* const kPrintUsage;

enum class Printout { Cards, Report };

struct PrintOptions {
  std::string bankFile;
  Printout printout = Printout::Report;
  int channelsPerCard = 0;            // cards: 1 to 99
  std::optional<std::string> output;  // a file, or "-" for standard output; none: the queue
  bool raw = false;                   // into the file: the code page 437 bytes, not UTF-8
};

// The bytes the run writes into its output file: the code page 437 stream as a raw queue
// receives it, or the UTF-8 text another queue receives.
std::string PrintoutBytes(const std::string& cp437Stream, bool raw);

// Gives the exit status: 0, 1 for a bank file that cannot be read, an output file that cannot
// be written or a printer fault, 2 for an output file that is the bank file itself.
int RunPrint(const PrintOptions& options, std::FILE* out, std::FILE* err);

}  // namespace kelvaro
