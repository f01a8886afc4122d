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

std::string PrintoutBytes(const std::string& cp437Stream, bool raw) {
  return raw ? cp437Stream : StreamAsUtf8(cp437Stream);
}

int RunPrint(const PrintOptions& options, std::FILE* out, std::FILE* err) {
  const bool toFile = options.output && *options.output != "-";
  if (toFile && SameFile(options.bankFile, *options.output)) {
    Say(err, Quoted(*options.output) + " is the bank file " + Quoted(options.bankFile) +
                 " itself: the printout would replace it");
    std::fputs(kTryHelp, err);
    return kExitWrongCommandLine;
  }
  BankRecord bank;
  auto row = std::make_unique<BankRow>();
  if (!ReadBank(options.bankFile, bank, *row, err)) return kExitRefused;
  const std::string stream = options.printout == Printout::Cards
                                 ? CardStream(bank, *row, options.channelsPerCard)
                                 : ReportStream(bank, *row);
  if (options.output) {
    return WriteExport(toFile ? *options.output : "", PrintoutBytes(stream, options.raw), out, err);
  }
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
