#include "app/command_line.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "bank/bank.h"
#include "files/bankfile.h"
#include "files/chirp_csv.h"
#include "files/quoting.h"
#include "platform/ascii.h"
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

// The disk error of a fault the command line meets itself, as the drives number theirs.
constexpr FaultNumber kUnidentified = 51;

constexpr const char* kTryHelp = "Try 'kelvaro --help'.\n";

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
constexpr long kLowestFirstChannel = -32768;
constexpr long kHighestFirstChannel = 32767 - kHighestChannelCount;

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

// The name of a CSV file in messages: before a colon, and as the file read.
std::string CsvName(const std::string& path) {
  return path == "-" ? "standard input" : QuotedIfNeeded(path);
}
std::string CsvFileRead(const std::string& path) {
  return path == "-" ? "standard input" : Quoted(path);
}

// The CSV file's name without its directory and extension, as a bank description.
std::string DescriptionOfName(std::string_view path) {
  if (path == "-") return "standard input";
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

// Writes the bytes to a stream and flushes it; says a failure as GNU tools do.
bool WriteStream(std::FILE* out, std::FILE* err, std::string_view bytes) {
  errno = 0;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size() &&
                       std::fflush(out) == 0 && std::ferror(out) == 0;
  if (written) return true;
  const int error = errno;
  Say(err, error != 0 ? std::string("write error: ") + std::strerror(error) : "write error");
  return false;
}

// Reads the CSV of a file or, for "-", of standard input.
std::string ReadCsv(const std::string& path, std::FILE* in) {
  if (path != "-") return ReadHostFile(path);
  constexpr std::size_t kLargestCsv = 64 * 1024 * 1024;
  std::string bytes;
  std::array<char, 65536> buffer;
  for (;;) {
    const std::size_t got = std::fread(buffer.data(), 1, buffer.size(), in);
    bytes.append(buffer.data(), got);
    if (bytes.size() > kLargestCsv) throw Fault(kUnidentified, "file too large");
    if (got < buffer.size()) break;
  }
  if (std::ferror(in) != 0) throw Fault(kUnidentified, std::strerror(errno != 0 ? errno : EIO));
  return bytes;
}

bool SameFile(const std::string& a, const std::string& b) {
  struct stat first;
  struct stat second;
  return stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0 &&
         first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

// Writes an export: to standard output for an empty name or /dev/stdout, straight into a pipe,
// terminal or other device, and into a file as a save writes it.
int WriteExport(const std::string& path, const std::string& csv, std::FILE* out, std::FILE* err) {
  if (path.empty() || path == "/dev/stdout") {
    return WriteStream(out, err, csv) ? kFine : kRefused;
  }
  struct stat status;
  if (stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode) && !S_ISDIR(status.st_mode)) {
    const int fd = open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    std::size_t written = 0;
    int error = fd < 0 ? errno : 0;
    while (error == 0 && written < csv.size()) {
      const ssize_t result = write(fd, csv.data() + written, csv.size() - written);
      if (result < 0 && errno != EINTR) error = errno;
      if (result > 0) written += static_cast<std::size_t>(result);
    }
    if (fd >= 0 && close(fd) != 0 && error == 0) error = errno;
    if (error == 0) return kFine;
    Say(err, "cannot write " + Quoted(path) + ": " + std::strerror(error));
    return kRefused;
  }
  try {
    WriteHostFile(path, csv);
  } catch (const Fault& fault) {
    Say(err, "cannot write " + Quoted(path) + ": " + fault.what());
    return kRefused;
  }
  return kFine;
}

// Reads and parses a bank file; says why not.
bool ReadBank(const std::string& path, BankRecord& bank, BankRow& row, std::FILE* err) {
  std::string bytes;
  try {
    bytes = ReadHostFile(path);
  } catch (const Fault& fault) {
    Say(err, "cannot read " + Quoted(path) + ": " + fault.what());
    return false;
  }
  try {
    ParseBankFile(bytes, bank, row);
  } catch (const Fault& fault) {
    Say(err, Quoted(path) + " is not a bank file: " + fault.what());
    return false;
  }
  return true;
}

int RunExport(const CommandLine& command, std::FILE* out, std::FILE* err) {
  for (const std::string& bankFile : command.bankFiles) {
    if (!command.csvFile.empty() && command.csvFile != "/dev/stdout" &&
        SameFile(bankFile, command.csvFile)) {
      Say(err, Quoted(command.csvFile) + " is the bank file " + Quoted(bankFile) +
                   " itself: the export would replace it");
      std::fputs(kTryHelp, err);
      return kWrongCommandLine;
    }
  }
  std::string csv;
  if (!command.severalBanks) {
    BankRecord bank;
    auto row = std::make_unique<BankRow>();
    if (!ReadBank(command.bankFile, bank, *row, err)) return kRefused;
    csv = ExportCsv(bank, *row);
  } else {
    std::vector<NamedBank> banks(command.bankFiles.size());
    std::vector<const NamedBank*> list;
    for (std::size_t i = 0; i < banks.size(); ++i) {
      const std::string& path = command.bankFiles[i];
      banks[i].fileName = path.substr(path.find_last_of('/') + 1);
      // The CSV names each bank by its file's name, and names match without regard to case.
      for (std::size_t earlier = 0; earlier < i; ++earlier) {
        if (EqualsIgnoringAsciiCase(banks[earlier].fileName, banks[i].fileName)) {
          Say(err, Quoted(command.bankFiles[earlier]) + " and " + Quoted(path) +
                       " have one name: a CSV of several banks names each by its file's name");
          return kRefused;
        }
      }
      if (!ReadBank(path, banks[i].header, *banks[i].row, err)) return kRefused;
      list.push_back(&banks[i]);
    }
    try {
      csv = ExportCsv(list);
    } catch (const CsvError& error) {
      Say(err, error.what());
      return kRefused;
    }
    for (const NamedBank& bank : banks) {
      bool any = false;
      for (const ChannelRecord& record : *bank.row) any = any || !record.frequency.empty();
      if (!any) {
        Say(err, Quoted(bank.fileName) +
                     " holds no channel with a frequency: the CSV has no row "
                     "of it");
      }
    }
  }
  return WriteExport(command.csvFile, csv, out, err);
}

// Reads the CSV of an import; says why not.
bool ReadImportCsv(const CommandLine& command, std::FILE* in, std::FILE* err, std::string& bytes) {
  try {
    bytes = ReadCsv(command.csvFile, in);
  } catch (const Fault& fault) {
    Say(err, "cannot read " + CsvFileRead(command.csvFile) + ": " + fault.what());
    return false;
  }
  return true;
}

void SayNotices(const CommandLine& command, const std::vector<std::string>& notices,
                std::FILE* err) {
  for (const std::string& notice : notices) Say(err, CsvName(command.csvFile) + ": " + notice);
}

int RunMerge(const CommandLine& command, std::FILE* in, std::FILE* err) {
  BankRecord bank;
  auto row = std::make_unique<BankRow>();
  if (!ReadBank(command.bankFile, bank, *row, err)) return kRefused;
  std::string bytes;
  if (!ReadImportCsv(command, in, err, bytes)) return kRefused;
  std::vector<std::string> changes;
  std::vector<std::string> notices;
  try {
    MergeCsv(bytes, bank, *row, changes, &notices);
  } catch (const CsvError& error) {
    Say(err, CsvName(command.csvFile) + ": " + error.what());
    return kRefused;
  }
  SayNotices(command, notices, err);
  for (const std::string& change : changes)
    Say(err, QuotedIfNeeded(command.bankFile) + ": " + change);
  if (changes.empty()) return kFine;
  try {
    WriteHostFile(command.bankFile, WriteBankFile(bank, *row));
  } catch (const Fault& fault) {
    Say(err, "cannot write " + Quoted(command.bankFile) + ": " + fault.what());
    return kRefused;
  }
  return kFine;
}

int RunImportInto(const CommandLine& command, std::FILE* in, std::FILE* err) {
  struct stat status;
  const int found = stat(command.into.c_str(), &status) == 0 ? 0 : errno;
  if (found != 0 || !S_ISDIR(status.st_mode)) {
    Say(err, "cannot write into " + Quoted(command.into) + ": " +
                 (found != 0 ? std::strerror(found) : "not a directory"));
    return kRefused;
  }
  std::string bytes;
  if (!ReadImportCsv(command, in, err, bytes)) return kRefused;
  std::vector<NamedBank> banks;
  std::vector<std::string> notices;
  try {
    banks = ImportCsvBanks(bytes, command.bankSize, DescriptionOfName(command.csvFile), &notices);
  } catch (const CsvError& error) {
    Say(err, CsvName(command.csvFile) + ": " + error.what());
    return kRefused;
  }
  SayNotices(command, notices, err);
  std::string directory = command.into;
  while (directory.size() > 1 && directory.back() == '/') directory.pop_back();
  // All or none: every bank file is written in full beside its target before any takes its
  // name.
  std::vector<PendingHostFile> files;
  std::string where;
  try {
    for (const NamedBank& bank : banks) {
      where = directory + "/" + bank.fileName;
      struct stat existing;
      if (!command.force && lstat(where.c_str(), &existing) == 0) {
        throw Fault(kUnidentified, "exists already; --force replaces it");
      }
      files.emplace_back(where, WriteBankFile(bank.header, *bank.row),
                         command.force ? Existing::Replace : Existing::Keep);
    }
    for (std::size_t i = 0; i < files.size(); ++i) {
      where = directory + "/" + banks[i].fileName;
      files[i].commit();
    }
  } catch (const Fault& fault) {
    Say(err, "cannot write " + Quoted(where) + ": " + fault.what());
    return kRefused;
  }
  return kFine;
}

int RunImport(const CommandLine& command, std::FILE* in, std::FILE* err) {
  if (!command.into.empty()) return RunImportInto(command, in, err);
  if (command.merge) return RunMerge(command, in, err);
  struct stat status;
  if (!command.force && lstat(command.bankFile.c_str(), &status) == 0) {
    Say(err, Quoted(command.bankFile) + " exists already; --force replaces it");
    return kRefused;
  }
  std::string bytes;
  if (!ReadImportCsv(command, in, err, bytes)) return kRefused;
  ImportOptions options;
  options.bankNumber = command.bankNumber;
  options.description = command.description ? Cp437FromUtf8(*command.description)
                                            : DescriptionOfName(command.csvFile);
  options.firstChannel = command.firstChannel;
  options.channelCount = command.channelCount;
  BankRecord bank;
  auto row = std::make_unique<BankRow>();
  std::vector<std::string> notices;
  try {
    ImportCsv(bytes, options, bank, *row, &notices);
  } catch (const CsvError& error) {
    Say(err, CsvName(command.csvFile) + ": " + error.what());
    return kRefused;
  }
  SayNotices(command, notices, err);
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
      return WriteStream(out, err, kUsage) ? kFine : kRefused;
    case CommandLine::Action::Version:
      return WriteStream(out, err, "kelvaro " KELVARO_VERSION "\n") ? kFine : kRefused;
    case CommandLine::Action::Export:
      return RunExport(command, out, err);
    case CommandLine::Action::Import:
      return RunImport(command, in, err);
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
