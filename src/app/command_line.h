// The command line, in the ways of GNU programs: --help and --version, a bank file to open at
// start-up, the export and import of CHIRP CSV files, and the find, list and print of bank
// files. Only starting the screens needs a terminal; everything else runs without one.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "app/find.h"
#include "app/list.h"
#include "app/print_command.h"
#include "files/import_formats.h"

namespace kelvaro {

struct CommandLine {
  enum class Action { Start, Help, Version, Export, Import, Find, List, Print, Wrong };
  Action action = Action::Start;
  Action helpOf = Action::Start;           // Help: the command whose usage it is
  std::string bankFile;                    // host paths, as typed
  std::vector<std::string> bankFiles;      // an export of several banks: every bank file
  std::string csvFile;                     // an export to standard output leaves it empty;
                                           // an import from standard input is "-"
  std::optional<std::string> description;  // UTF-8, as typed
  std::optional<long> firstChannel;
  std::optional<int> channelCount;
  bool force = false;
  bool merge = false;                  // an import merged into the existing bank file
  bool dryRun = false;                 // an import that reads, checks and says all, writes nothing
  bool severalBanks = false;           // an export with the bank columns
  std::string into;                    // an import into a directory of bank files
  int bankSize = 100;                  // the channels of a bank cut from a CSV without bank columns
  int bankNumber = 0;                  // an import's, from the bank file's name
  std::optional<ImportFormat> format;  // an import's, when --format names one
  std::string problem;  // Wrong: the message as it is written, "kelvaro: ..." and a newline
  FindOptions find;
  ListOptions list;
  PrintOptions print;
};

// The arguments after the program's name, taken by getopt_long with the options of the command
// they give. getopt_long's own messages become the problem: while it runs, stderr is a stream
// in memory (nothing else may write to stderr meanwhile).
CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// Carries out every action but Start, writing to out and err; gives the exit status: 0, 1 for
// a file that cannot be read or written or holds data that is refused, 2 for a wrong command
// line; find's as grep gives them (1 when nothing matched).
// An import from "-" reads in.
int RunCommand(const CommandLine& command, std::FILE* out, std::FILE* err, std::FILE* in = stdin);

// The bank file to open at start-up as a DOS path for the program's drives; empty for none.
std::string BankFileToOpen(const CommandLine& command);

}  // namespace kelvaro
