// The export and import commands: banks to CHIRP CSV files and back, one bank or many, a
// radio's CSV merged into a bank. They write their messages to err and give the exit status.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "app/command_line.h"

namespace kelvaro {

// The exit statuses: all went well; a file that cannot be read or written, or data refused; a
// wrong command line.
inline constexpr int kExitFine = 0;
inline constexpr int kExitRefused = 1;
inline constexpr int kExitWrongCommandLine = 2;

inline constexpr const char* kTryHelp = "Try 'kelvaro --help'.\n";

// One line of a message: "kelvaro: " and the line.
void Say(std::FILE* err, const std::string& line);
// Writes the bytes to a stream and flushes it; a failure is said as GNU tools say it
// ("kelvaro: write error: No space left on device").
bool WriteStream(std::FILE* out, std::FILE* err, std::string_view bytes);

// An output file that is the command's bank file itself, which writing it would replace, is a
// wrong command line: said on err ("... itself: the export would replace it"), and true.
bool WouldReplaceBankFile(const std::string& output, const std::string& bankFile,
                          const char* writing, std::FILE* err);
// Writes a command's output (an export's CSV, a printout): to standard output for an empty name
// or /dev/stdout, straight into a pipe, terminal or other device, and into a file as a save
// writes it. Gives the exit status, 0 or 1, and says why not.
int WriteExport(const std::string& path, const std::string& bytes, std::FILE* out, std::FILE* err);

int RunExport(const CommandLine& command, std::FILE* out, std::FILE* err);
// An import from "-" reads in.
int RunImport(const CommandLine& command, std::FILE* in, std::FILE* err);

}  // namespace kelvaro
