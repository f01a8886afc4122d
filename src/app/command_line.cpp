#include "app/command_line.h"

#include <sys/stat.h>

#include <array>
#include <charconv>
#include <memory>
#include <string_view>

#include "bank/bank.h"
#include "files/bankfile.h"
#include "files/chirp_csv.h"
#include "platform/cp437.h"
#include "platform/drives.h"
#include "platform/host_files.h"

namespace kelvaro {
namespace {

constexpr int kFine = 0;
constexpr int kRefused = 1;
constexpr int kWrongCommandLine = 2;

constexpr const char* kUsage =
    "Usage: kelvaro [FILE]\n"
    "  or:  kelvaro export BANKFILE [CSVFILE]\n"
    "  or:  kelvaro import CSVFILE BANKFILE [OPTION]...\n"
    "Keep the channel listings of a radio scanner, one bank at a time, on full-screen\n"
    "text screens; with FILE, start with that bank file open in the utility menu.\n"
    "\n"
    "Exchange banks with CHIRP and other radio-programming tools as CHIRP CSV files:\n"
    "  export    write the bank of BANKFILE as CSV to CSVFILE, or to standard output\n"
    "            when CSVFILE is - or missing\n"
    "  import    read the CSV of CSVFILE and write it as the bank file BANKFILE, whose\n"
    "            name is NAME.#N, N being the bank number from 0 to 15\n"
    "\n"
    "Options of import:\n"
    "      --description=TEXT   the bank's description (default: the CSV file's name)\n"
    "      --first-channel=N    the bank's first channel (default: the lowest Location)\n"
    "      --channels=COUNT     the number of channels, 1 to 105 (default: enough for\n"
    "                             the highest Location)\n"
    "      --force              replace BANKFILE when it exists\n"
    "\n"
    "  -h, --help     display this help and exit\n"
    "      --version  output version information and exit\n"
    "\n"
    "Examples:\n"
    "  kelvaro ~/banks/POLICE.#3\n"
    "  kelvaro export POLICE.#3 police.csv\n"
    "  kelvaro import police.csv POLICE.#3 --description='Police and fire'\n"
    "\n"
    "Exit status: 0 when all went well, 1 when a file could not be read or written or\n"
    "its data was refused (nothing is written then), 2 for a wrong command line.\n"
    "The manual page kelvaro(1) tells more.\n";

constexpr const char* kTryHelp = "Try 'kelvaro --help'.\n";

enum class OptionName { Help, Version, Description, FirstChannel, Channels, Force };
struct LongOption {
  std::string_view name;
  OptionName option;
  bool takesArgument;
};
constexpr std::array<LongOption, 6> kLongOptions = {{
    {"help", OptionName::Help, false},
    {"version", OptionName::Version, false},
    {"description", OptionName::Description, true},
    {"first-channel", OptionName::FirstChannel, true},
    {"channels", OptionName::Channels, true},
    {"force", OptionName::Force, false},
}};

// The first channel's range: every channel number of the bank must fit 16 bits.
constexpr long kLowestFirstChannel = -32768;
constexpr long kHighestFirstChannel = 32767 - kHighestChannelCount;

CommandLine Wrong(std::string problem) {
  CommandLine command;
  command.action = CommandLine::Action::Wrong;
  command.problem = std::move(problem);
  return command;
}

std::string Quoted(std::string_view text) {
  return "'" + std::string(text) + "'";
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

// A bank file's name: NAME.#N, NAME of 1 to 8 letters, digits, "_" and "-" (the names the save
// dialog gives), N the bank number 0 to 15 as the program writes it. Gives the bank number, or
// -1 for any other name.
int BankNumberOfName(std::string_view path) {
  const std::size_t slash = path.find_last_of('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const std::size_t mark = name.find(".#");
  if (mark == std::string_view::npos || mark < 1 || mark > 8) return -1;
  for (char c : name.substr(0, mark)) {
    const bool fits = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                      c == '_' || c == '-';
    if (!fits) return -1;
  }
  const std::string_view number = name.substr(mark + 2);
  long bankNumber = 0;
  if (!WholeNumber(number, bankNumber) || number.front() == '+' || number.front() == '-') return -1;
  if (number.size() > 1 && number.front() == '0') return -1;
  if (bankNumber > kHighestBankNumber) return -1;
  return static_cast<int>(bankNumber);
}

// The CSV file's name without its directory and extension, as a bank description.
std::string DescriptionOfName(std::string_view path) {
  std::string_view name = path;
  while (name.size() > 1 && name.back() == '/') name.remove_suffix(1);
  if (const std::size_t slash = name.find_last_of('/'); slash != std::string_view::npos) {
    name.remove_prefix(slash + 1);
  }
  if (const std::size_t dot = name.find_last_of('.'); dot != std::string_view::npos && dot > 0) {
    name = name.substr(0, dot);
  }
  return Cp437FromUtf8(name).substr(0, kBankDescriptionWidth);
}

void Say(std::FILE* err, const std::string& line) {
  std::fprintf(err, "kelvaro: %s\n", line.c_str());
}

int RunExport(const CommandLine& command, std::FILE* out, std::FILE* err) {
  std::string bytes;
  try {
    bytes = ReadHostFile(command.bankFile);
  } catch (const Fault& fault) {
    Say(err, "cannot read " + Quoted(command.bankFile) + ": " + fault.what());
    return kRefused;
  }
  BankRecord bank;
  auto row = std::make_unique<BankRow>();
  try {
    ParseBankFile(bytes, bank, *row);
  } catch (const Fault& fault) {
    Say(err, Quoted(command.bankFile) + " is not a bank file: " + fault.what());
    return kRefused;
  }
  const std::string csv = ExportCsv(bank, *row);
  struct stat bankStatus;
  struct stat csvStatus;
  if (!command.csvFile.empty() && stat(command.bankFile.c_str(), &bankStatus) == 0 &&
      stat(command.csvFile.c_str(), &csvStatus) == 0 && bankStatus.st_dev == csvStatus.st_dev &&
      bankStatus.st_ino == csvStatus.st_ino) {
    Say(err, Quoted(command.csvFile) + " is the bank file itself: the export would replace it");
    std::fputs(kTryHelp, err);
    return kWrongCommandLine;
  }
  if (command.csvFile.empty()) {
    if (std::fwrite(csv.data(), 1, csv.size(), out) != csv.size() || std::fflush(out) != 0) {
      Say(err, "cannot write to standard output");
      return kRefused;
    }
    return kFine;
  }
  try {
    WriteHostFile(command.csvFile, csv);
  } catch (const Fault& fault) {
    Say(err, "cannot write " + Quoted(command.csvFile) + ": " + fault.what());
    return kRefused;
  }
  return kFine;
}

int RunImport(const CommandLine& command, std::FILE* err) {
  struct stat status;
  if (!command.force && lstat(command.bankFile.c_str(), &status) == 0) {
    Say(err, Quoted(command.bankFile) + " exists already; --force replaces it");
    return kRefused;
  }
  std::string bytes;
  try {
    bytes = ReadHostFile(command.csvFile);
  } catch (const Fault& fault) {
    Say(err, "cannot read " + Quoted(command.csvFile) + ": " + fault.what());
    return kRefused;
  }
  ImportOptions options;
  options.bankNumber = command.bankNumber;
  options.description = command.description ? Cp437FromUtf8(*command.description)
                                            : DescriptionOfName(command.csvFile);
  options.firstChannel = command.firstChannel;
  options.channelCount = command.channelCount;
  BankRecord bank;
  auto row = std::make_unique<BankRow>();
  try {
    ImportCsv(bytes, options, bank, *row);
  } catch (const CsvError& error) {
    Say(err, command.csvFile + ": " + error.what());
    return kRefused;
  }
  try {
    WriteHostFile(command.bankFile, WriteBankFile(bank, *row),
                  command.force ? Existing::Replace : Existing::Keep);
  } catch (const Fault& fault) {
    Say(err, "cannot write " + Quoted(command.bankFile) + ": " + fault.what());
    return kRefused;
  }
  return kFine;
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
  CommandLine command;
  std::vector<std::string> operands;
  std::string importOption;  // the first option only import takes, as typed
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
    }
    if (importOption.empty()) importOption = shown;
  }

  for (const std::string& operand : operands) {
    if (operand.empty()) return Wrong("a file name cannot be empty");
  }
  const std::string commandWord = operands.empty() ? "" : operands.front();
  if (commandWord == "export") {
    command.action = CommandLine::Action::Export;
    if (operands.size() < 2) return Wrong("export needs a bank file: kelvaro export BANKFILE");
    if (operands.size() > 3) return Wrong("extra operand " + Quoted(operands[3]));
    command.bankFile = operands[1];
    if (operands.size() == 3 && operands[2] != "-") command.csvFile = operands[2];
  } else if (commandWord == "import") {
    command.action = CommandLine::Action::Import;
    if (operands.size() < 3) {
      return Wrong("import needs a CSV file and a bank file: kelvaro import CSVFILE BANKFILE");
    }
    if (operands.size() > 3) return Wrong("extra operand " + Quoted(operands[3]));
    command.csvFile = operands[1];
    command.bankFile = operands[2];
    command.bankNumber = BankNumberOfName(command.bankFile);
    if (command.bankNumber < 0) {
      return Wrong(Quoted(command.bankFile) +
                   " is no bank file name: NAME.#N, NAME of 1 to 8 letters, digits, _ or -, "
                   "N the bank number from 0 to 15");
    }
  } else {
    if (operands.size() > 1) return Wrong("extra operand " + Quoted(operands[1]));
    if (!operands.empty()) command.bankFile = operands.front();
  }
  if (command.action != CommandLine::Action::Import && !importOption.empty()) {
    return Wrong("option " + Quoted(importOption) + " belongs to import");
  }
  return command;
}

int RunCommand(const CommandLine& command, std::FILE* out, std::FILE* err) {
  switch (command.action) {
    case CommandLine::Action::Help:
      std::fputs(kUsage, out);
      return std::fflush(out) == 0 ? kFine : kRefused;
    case CommandLine::Action::Version:
      std::fputs("kelvaro " KELVARO_VERSION "\n", out);
      return std::fflush(out) == 0 ? kFine : kRefused;
    case CommandLine::Action::Export:
      return RunExport(command, out, err);
    case CommandLine::Action::Import:
      return RunImport(command, err);
    case CommandLine::Action::Wrong:
      Say(err, command.problem);
      std::fputs(kTryHelp, err);
      return kWrongCommandLine;
    case CommandLine::Action::Start:
      break;
  }
  return kFine;
}

std::string BankFileToOpen(const CommandLine& command) {
  if (command.action != CommandLine::Action::Start || command.bankFile.empty()) return "";
  return Drives::FromProcess().dosPathOf(command.bankFile);
}

}  // namespace kelvaro
