#include "app/command_line.h"

#include <array>
#include <charconv>
#include <string_view>
#include <vector>

#include "app/exchange.h"
#include "bank/bank.h"
#include "files/chirp_csv.h"
#include "files/quoting.h"
#include "platform/cp437.h"
#include "platform/drives.h"

namespace kelvaro {
namespace {

constexpr const char* kUsage =
    "Usage: kelvaro [FILE]\n"
    "  or:  kelvaro export BANKFILE [CSVFILE]\n"
    "  or:  kelvaro export BANKFILE... [--output=CSVFILE]\n"
    "  or:  kelvaro import CSVFILE BANKFILE [OPTION]...\n"
    "  or:  kelvaro import CSVFILE BANKFILE --merge\n"
    "  or:  kelvaro import CSVFILE --into=DIR [--bank-size=N] [--force]\n"
    "Keep the channel listings of a radio scanner, one bank at a time, on full-screen\n"
    "text screens; with FILE, start with that bank file open in the utility menu.\n"
    "\n"
    "Exchange banks with CHIRP and other radio-programming tools as CHIRP CSV files:\n"
    "  export    write the bank of BANKFILE as CSV to CSVFILE, or to standard output\n"
    "            when CSVFILE is - or missing; several bank files (NAME.#N), or\n"
    "            --output, write one CSV of all their channels, with each row's bank\n"
    "  import    read the CSV of CSVFILE (standard input when it is -) and write\n"
    "            it as the bank file BANKFILE, whose name is NAME.#N, N being the\n"
    "            bank number from 0 to 15; or merge it into BANKFILE; or write its\n"
    "            banks into DIR\n"
    "\n"
    "Options of export:\n"
    "      --output=CSVFILE     write the CSV of the bank files to CSVFILE\n"
    "\n"
    "Options of import:\n"
    "      --description=TEXT   the bank's description (default: the CSV file's name)\n"
    "      --first-channel=N    the bank's first channel (default: the lowest Location)\n"
    "      --channels=COUNT     the number of channels, 1 to 105 (default: enough for\n"
    "                             the highest Location)\n"
    "      --force              replace BANKFILE, or the bank files in DIR, when they\n"
    "                             exist\n"
    "      --merge              take the frequencies, modes and changed texts of the\n"
    "                             CSV's channels into the bank file BANKFILE\n"
    "      --into=DIR           write one bank file per bank into DIR: the banks the\n"
    "                             CSV names, or its channels cut into banks\n"
    "      --bank-size=N        with --into, the channels of a bank cut from a CSV\n"
    "                             without banks, 1 to 105 (default: 100)\n"
    "\n"
    "  -h, --help     display this help and exit\n"
    "      --version  output version information and exit\n"
    "\n"
    "Examples:\n"
    "  kelvaro ~/banks/POLICE.#3\n"
    "  kelvaro export POLICE.#3 police.csv\n"
    "  kelvaro import police.csv POLICE.#3 --description='Police and fire'\n"
    "  kelvaro export ~/banks/*.#* --output=scanner.csv\n"
    "  kelvaro import radio.csv --into=banks --force\n"
    "  kelvaro import radio.csv POLICE.#3 --merge\n"
    "\n"
    "Exit status: 0 when all went well, 1 when a file could not be read or written or\n"
    "its data was refused (nothing is written then), 2 for a wrong command line.\n"
    "The manual page kelvaro(1) tells more.\n";

enum class OptionName {
  Help,
  Version,
  Description,
  FirstChannel,
  Channels,
  Force,
  Merge,
  Into,
  BankSize,
  Output
};
enum class Belongs { Any, Import, Export };
struct LongOption {
  std::string_view name;
  OptionName option;
  bool takesArgument;
  Belongs belongs;
};
constexpr std::array<LongOption, 10> kLongOptions = {{
    {"help", OptionName::Help, false, Belongs::Any},
    {"version", OptionName::Version, false, Belongs::Any},
    {"description", OptionName::Description, true, Belongs::Import},
    {"first-channel", OptionName::FirstChannel, true, Belongs::Import},
    {"channels", OptionName::Channels, true, Belongs::Import},
    {"force", OptionName::Force, false, Belongs::Import},
    {"merge", OptionName::Merge, false, Belongs::Import},
    {"into", OptionName::Into, true, Belongs::Import},
    {"bank-size", OptionName::BankSize, true, Belongs::Import},
    {"output", OptionName::Output, true, Belongs::Export},
}};

// The first channel's range: every channel number of the bank must fit 16 bits.
constexpr long kLowestFirstChannel = kLowestChannelNumber;
constexpr long kHighestFirstChannel = kHighestChannelNumber - kHighestChannelCount;

CommandLine Wrong(std::string problem) {
  CommandLine command;
  command.action = CommandLine::Action::Wrong;
  command.problem = std::move(problem);
  return command;
}

// The option a name stands for: the exact name, or an abbreviation of only one.
const LongOption* FindLongOption(std::string_view name, std::string& problem) {
  const LongOption* found = nullptr;
  int matches = 0;
  for (const LongOption& option : kLongOptions) {
    if (option.name == name) return &option;
    if (option.name.substr(0, name.size()) == name) {
      found = &option;
      ++matches;
    }
  }
  if (matches == 1) return found;
  if (matches == 0) {
    problem = "unrecognized option " + Quoted("--" + std::string(name));
  } else {
    problem = "option " + Quoted("--" + std::string(name)) + " is ambiguous; possibilities:";
    for (const LongOption& option : kLongOptions) {
      if (option.name.substr(0, name.size()) == name) {
        problem += " " + Quoted("--" + std::string(option.name));
      }
    }
  }
  return nullptr;
}

bool WholeNumber(std::string_view text, long& value) {
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  return !text.empty() && result.ec == std::errc() && result.ptr == text.data() + text.size();
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
  CommandLine command;
  std::vector<std::string> operands;
  std::string importOption;  // the first option only import takes, as typed
  std::string exportOption;  // the first option only export takes
  std::string bankOption;    // the first of --description, --first-channel and --channels
  std::string bankSizeOption;
  std::optional<std::string> output;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (optionsEnded || argument.size() < 2 || argument.front() != '-') {
      operands.push_back(argument);
      continue;
    }
    if (argument == "--") {
      optionsEnded = true;
      continue;
    }
    if (argument[1] != '-') {
      // Short options: only -h.
      for (std::size_t k = 1; k < argument.size(); ++k) {
        if (argument[k] != 'h') return Wrong("invalid option -- " + Quoted(argument.substr(k, 1)));
      }
      command.action = CommandLine::Action::Help;
      return command;
    }
    const std::size_t equals = argument.find('=');
    const std::string name =
        argument.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
    std::string problem;
    const LongOption* option = FindLongOption(name, problem);
    if (option == nullptr) return Wrong(problem);
    const std::string shown = "--" + std::string(option->name);
    std::string value;
    if (option->takesArgument) {
      if (equals != std::string::npos) {
        value = argument.substr(equals + 1);
      } else if (i + 1 < arguments.size()) {
        value = arguments[++i];
      } else {
        return Wrong("option " + Quoted(shown) + " requires an argument");
      }
    } else if (equals != std::string::npos) {
      return Wrong("option " + Quoted(shown) + " doesn't allow an argument");
    }
    switch (option->option) {
      case OptionName::Help:
        command.action = CommandLine::Action::Help;
        return command;
      case OptionName::Version:
        command.action = CommandLine::Action::Version;
        return command;
      case OptionName::Description: {
        bool valid = true;
        Cp437FromUtf8(value, &valid);
        if (!valid) return Wrong("the description " + Quoted(value) + " is not UTF-8 text");
        command.description = value;
        break;
      }
      case OptionName::FirstChannel: {
        long first = 0;
        if (!WholeNumber(value, first) || first < kLowestFirstChannel ||
            first > kHighestFirstChannel) {
          return Wrong("invalid first channel " + Quoted(value) + ": a whole number from " +
                       std::to_string(kLowestFirstChannel) + " to " +
                       std::to_string(kHighestFirstChannel));
        }
        command.firstChannel = first;
        break;
      }
      case OptionName::Channels: {
        long count = 0;
        if (!WholeNumber(value, count) || count < 1 || count > kHighestChannelCount) {
          return Wrong("invalid number of channels " + Quoted(value) +
                       ": a whole number from 1 to " + std::to_string(kHighestChannelCount));
        }
        command.channelCount = static_cast<int>(count);
        break;
      }
      case OptionName::Force:
        command.force = true;
        break;
      case OptionName::Merge:
        command.merge = true;
        break;
      case OptionName::Into:
        if (value.empty()) return Wrong("option '--into' needs a directory");
        command.into = value;
        break;
      case OptionName::BankSize: {
        long size = 0;
        if (!WholeNumber(value, size) || size < 1 || size > kHighestChannelCount) {
          return Wrong("invalid bank size " + Quoted(value) + ": a whole number from 1 to " +
                       std::to_string(kHighestChannelCount));
        }
        command.bankSize = static_cast<int>(size);
        bankSizeOption = shown;
        break;
      }
      case OptionName::Output:
        if (value.empty()) return Wrong("a file name cannot be empty");
        output = value;
        break;
    }
    const bool shapesTheBank = option->option == OptionName::Description ||
                               option->option == OptionName::FirstChannel ||
                               option->option == OptionName::Channels;
    if (shapesTheBank && bankOption.empty()) bankOption = shown;
    std::string& owned = option->belongs == Belongs::Export ? exportOption : importOption;
    if (owned.empty()) owned = shown;
  }

  for (const std::string& operand : operands) {
    if (operand.empty()) return Wrong("a file name cannot be empty");
  }
  const std::string commandWord = operands.empty() ? "" : operands.front();
  if (commandWord == "export") {
    command.action = CommandLine::Action::Export;
    if (operands.size() < 2) return Wrong("export needs a bank file: kelvaro export BANKFILE");
    command.bankFile = operands[1];
    // Two names of which the second is no bank file's: the bank and its CSV file.
    const bool oneBank =
        !output &&
        (operands.size() == 2 ||
         (operands.size() == 3 && (operands[2] == "-" || BankNumberOfFileName(operands[2]) < 0)));
    if (oneBank) {
      command.bankFiles = {operands[1]};
      if (operands.size() == 3 && operands[2] != "-") command.csvFile = operands[2];
    } else {
      command.severalBanks = true;
      command.bankFiles.assign(operands.begin() + 1, operands.end());
      for (const std::string& bankFile : command.bankFiles) {
        if (BankNumberOfFileName(bankFile) < 0) {
          return Wrong(Quoted(bankFile) +
                       " is no bank file name: NAME.#N, NAME of 1 to 8 letters, digits, _ or "
                       "-, N the bank number from 0 to 15");
        }
      }
      if (output && *output != "-") command.csvFile = *output;
    }
  } else if (commandWord == "import") {
    command.action = CommandLine::Action::Import;
    if (!command.into.empty()) {
      if (operands.size() < 2) {
        return Wrong("import needs a CSV file: kelvaro import CSVFILE --into=DIR");
      }
      if (operands.size() > 2) return Wrong("extra operand " + Quoted(operands[2]));
      if (command.merge) return Wrong("options '--into' and '--merge' do not go together");
      if (!bankOption.empty()) {
        return Wrong("option " + Quoted(bankOption) +
                     " is for one bank: --into takes the banks the CSV gives");
      }
      command.csvFile = operands[1];
      return command;
    }
    if (!bankSizeOption.empty()) return Wrong("option '--bank-size' belongs to --into");
    if (operands.size() < 3) {
      return Wrong("import needs a CSV file and a bank file: kelvaro import CSVFILE BANKFILE");
    }
    if (operands.size() > 3) return Wrong("extra operand " + Quoted(operands[3]));
    command.csvFile = operands[1];
    command.bankFile = operands[2];
    command.bankNumber = BankNumberOfFileName(command.bankFile);
    if (command.bankNumber < 0) {
      return Wrong(Quoted(command.bankFile) +
                   " is no bank file name: NAME.#N, NAME of 1 to 8 letters, digits, _ or -, "
                   "N the bank number from 0 to 15");
    }
    if (command.merge && !bankOption.empty()) {
      return Wrong("option " + Quoted(bankOption) +
                   " does not go with --merge: the bank file keeps its own");
    }
  } else {
    if (operands.size() > 1) return Wrong("extra operand " + Quoted(operands[1]));
    if (!operands.empty()) command.bankFile = operands.front();
  }
  if (command.action != CommandLine::Action::Import && !importOption.empty()) {
    return Wrong("option " + Quoted(importOption) + " belongs to import");
  }
  if (command.action != CommandLine::Action::Export && !exportOption.empty()) {
    return Wrong("option " + Quoted(exportOption) + " belongs to export");
  }
  return command;
}

int RunCommand(const CommandLine& command, std::FILE* out, std::FILE* err, std::FILE* in) {
  switch (command.action) {
    case CommandLine::Action::Help:
      return WriteStream(out, err, kUsage) ? kExitFine : kExitRefused;
    case CommandLine::Action::Version:
      return WriteStream(out, err, "kelvaro " KELVARO_VERSION "\n") ? kExitFine : kExitRefused;
    case CommandLine::Action::Export:
      return RunExport(command, out, err);
    case CommandLine::Action::Import:
      return RunImport(command, in, err);
    case CommandLine::Action::Wrong:
      Say(err, command.problem);
      std::fputs(kTryHelp, err);
      return kExitWrongCommandLine;
    case CommandLine::Action::Start:
      break;
  }
  return kExitFine;
}

std::string BankFileToOpen(const CommandLine& command) {
  if (command.action != CommandLine::Action::Start || command.bankFile.empty()) return "";
  return Drives::FromProcess().dosPathOf(command.bankFile);
}

}  // namespace kelvaro
