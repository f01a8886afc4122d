/*
 * Turns one bank file into a printout without any screens. The bank is read into local records,
 * not the program's current bank, then laid out as one code page 437 stream of cards or report
 * pages. That stream goes either to the output the options name, converted to UTF-8 unless raw is
 * set, or unconverted to the spooler. A refused output name ends the run before the bank is read.
 */
#include "app/print_command.h"

#include <memory>

#include "app/command_banks.h"
#include "app/exchange.h"
#include "bank/bank.h"
#include "files/quoting.h"
#include "platform/interface.h"
#include "platform/spooler.h"
#include "print/stream.h"

namespace kelvaro {

const char* const kPrintUsage =
    "Usage: kelvaro print BANKFILE --cards=N [--output=FILE [--raw]]\n"
    "  or:  kelvaro print BANKFILE --report [--output=FILE [--raw]]\n"
    "Print the bank of BANKFILE as pocket cards of N channels or as the report of\n"
    "fifty channels a page: the job the printing options send, to the default print\n"
    "queue (LPDEST or PRINTER choose another, as for lp), or into a file.\n"
    "\n"
    "      --cards=N      cards of N channels each, 1 to 99 (up to 26 two to a sheet)\n"
    "      --report       the report\n"
    "      --output=FILE  write the pages into FILE (to standard output for -), as\n"
    "                       the UTF-8 text with form feeds that a queue with a\n"
    "                       driver receives\n"
    "      --raw          with --output, the code page 437 bytes a raw queue\n"
    "                       receives\n"
    "  -h, --help         display this help and exit\n"
    "      --version      output version information and exit\n"
    "\n"
    "Examples:\n"
    "  kelvaro print POLICE.#3 --cards=10\n"
    "  kelvaro print POLICE.#3 --report --output=- | less\n"
    "  kelvaro print POLICE.#3 --cards=10 --raw --output=/dev/usb/lp0\n"
    "\n"
    "Exit status: 0 when all went well, 1 when the bank file could not be read, the\n"
    "file could not be written or the printer failed, 2 for a wrong command line.\n";

// The conversion works on the finished stream, so the raw and UTF-8 forms come from the same page
// layout.
std::string PrintoutBytes(const std::string& cp437Stream, bool raw) {
  return raw ? cp437Stream : StreamAsUtf8(cp437Stream);
}

int RunPrint(const PrintOptions& options, std::FILE* out, std::FILE* err) {
  // False both for "-" and for no output at all; the test of options.output further down tells
  // those two apart.
  const bool toFile = options.output && *options.output != "-";
  // Checked before anything is read or written, because writing the printout over its own source
  // would destroy the bank.
  if (toFile && WouldReplaceBankFile(*options.output, options.bankFile, "printout", err)) {
    return kExitWrongCommandLine;
  }
  BankRecord bank;
  // The 106 records of a row are kept on the heap rather than the stack.
  auto row = std::make_unique<BankRow>();
  if (!ReadBank(options.bankFile, bank, *row, err)) return kExitRefused;
  const std::string stream = options.printout == Printout::Cards
                                 ? CardStream(bank, *row, options.channelsPerCard)
                                 : ReportStream(bank, *row);
  if (options.output) {
    // For "-" the name passed on is empty, and out is there to receive the bytes.
    return WriteExport(toFile ? *options.output : "", PrintoutBytes(stream, options.raw), out, err);
  }
  // Only the submission is covered here: a Fault thrown while reading or laying out the bank would
  // pass to the caller.
  try {
    SubmitPrintJob(stream);
  } catch (const Fault& fault) {
    // The spooler's own words may carry the server's: quoted, they stay plain text.
    Say(err, "cannot print " + Quoted(options.bankFile) + ": " + EscapedText(fault.what()));
    return kExitRefused;
  }
  return kExitFine;
}

}  // namespace kelvaro
