/*
 * Turns the argument list into a CommandLine and carries out the commands that need no screens.
 * ParseCommandLine picks a row of kCommands, runs getopt_long over that row's option table, hands
 * each option to the row's take function and finally lets its finish function check operands and
 * combinations. A Parsed travels through these steps, and a non-empty string from take or finish
 * is a problem that ends the parse as Action::Wrong. RunCommand then dispatches on the action and
 * gives the exit status. Parsing uses getopt's globals and swaps the process's stderr for a while,
 * so two parses must not run at once.
 */
#include "app/command_line.h"

#include <getopt.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string_view>
#include <vector>

#include "app/exchange.h"
#include "bank/bank.h"
#include "files/chirp_csv.h"
#include "files/quoting.h"
#include "platform/cp437.h"
#include "platform/drives.h"
#include "print/stream.h"

namespace kelvaro {
namespace {

// Help of the program itself and of the commands without a usage of their own, export and import.
// The limits in it are plain text, while the checks use constants such as kHighestChannelCount, so
// a change to a constant has to be repeated here by hand.
constexpr const char* kUsage =
    "Usage: kelvaro [--no-mouse] [FILE]\n"
    "  or:  kelvaro export BANKFILE [CSVFILE]\n"
    "  or:  kelvaro export BANKFILE... [--output=CSVFILE]\n"
    "  or:  kelvaro import CSVFILE BANKFILE [OPTION]...\n"
    "  or:  kelvaro import CSVFILE BANKFILE --merge [--dry-run]\n"
    "  or:  kelvaro import CSVFILE --into=DIR [--bank-size=N] [--force] [--dry-run]\n"
    "  or:  kelvaro find [OPTION]... QUERY [BANKFILE]...\n"
    "  or:  kelvaro list [OPTION]... [BANKFILE]...\n"
    "  or:  kelvaro print BANKFILE --cards=N|--report [--output=FILE [--raw]]\n"
    "Keep the channel listings of a radio scanner, one bank at a time, on full-screen\n"
    "text screens; with FILE, start with that bank file open in the utility menu.\n"
    "\n"
    "Exchange banks with CHIRP and other radio-programming tools as CHIRP CSV files,\n"
    "and import the lists of RadioReference, scanner-programming tools, gqrx, SDR++\n"
    "and SDR#:\n"
    "  export    write the bank of BANKFILE as CSV to CSVFILE, or to standard output\n"
    "            when CSVFILE is - or missing; several bank files (NAME.#N), or\n"
    "            --output, write one CSV of all their channels, with each row's bank\n"
    "  import    read the list of CSVFILE (standard input when it is -) and write\n"
    "            it as the bank file BANKFILE, whose name is NAME.#N, N being the\n"
    "            bank number from 0 to 15; or merge it into BANKFILE; or write its\n"
    "            banks into DIR\n"
    "\n"
    "Search, list and print bank files; without BANKFILE, find and list take the\n"
    "current directory's bank files (NAME.#N):\n"
    "  find      the channels that hold QUERY: a frequency in MHz, or a text\n"
    "  list      each bank as plain text, one line for each channel\n"
    "  print     a bank's cards or report, to the default print queue or into a file\n"
    "Their options: kelvaro find --help, kelvaro list --help, kelvaro print --help.\n"
    "\n"
    "Options of the screens:\n"
    "      --no-mouse           leave the mouse to the terminal, for selecting text\n"
    "\n"
    "Options of export:\n"
    "      --output=CSVFILE     write the CSV of the bank files to CSVFILE\n"
    "\n"
    "Options of import:\n"
    "      --description=TEXT   the bank's description (default: the CSV file's name)\n"
    "      --first-channel=N    the bank's first channel (default: the lowest Location,\n"
    "                             or 1 for a list without channel numbers)\n"
    "      --channels=COUNT     the number of channels, 1 to 105 (default: enough for\n"
    "                             the highest Location)\n"
    "      --force              replace BANKFILE, or the bank files in DIR, when they\n"
    "                             exist\n"
    "      --merge              take the frequencies, modes and changed texts of the\n"
    "                             CSV's channels into the bank file BANKFILE\n"
    "      --into=DIR           write one bank file per bank into DIR (made when\n"
    "                             missing): the banks the CSV names, or its channels\n"
    "                             cut into banks\n"
    "      --bank-size=N        with --into, the channels of a bank cut from a CSV\n"
    "                             without banks, 1 to 105 (default: 100)\n"
    "      --format=NAME        read CSVFILE as chirp, radioreference, scanner, gqrx,\n"
    "                             sdrpp or sdrsharp (default: as its content shows)\n"
    "      --dry-run            read and check everything and say what the import\n"
    "                             would say, but write nothing\n"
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
    "  kelvaro find 460.025 ~/banks/*.#*\n"
    "  kelvaro list POLICE.#3 --sort=frequency\n"
    "  kelvaro print POLICE.#3 --cards=10 --output=cards.txt\n"
    "\n"
    "Exit status: 0 when all went well, 1 when a file could not be read or written or\n"
    "its data was refused (nothing is written then) or the printer failed, 2 for a\n"
    "wrong command line. find follows grep(1) instead: 0 when a channel matched, 1\n"
    "when none did, 2 for a wrong command line or a bank file that could not be read.\n"
    "The manual page kelvaro(1) tells more.\n";

// The options of every command: getopt_long gives an option's val back. Help is also -h.
enum OptionId : int {
  // The value is the short option's letter, so -h and --help arrive in TakeOptions as the same id.
  kHelp = 'h',
  // Counting on from 256 keeps the long-only options clear of every character getopt_long can
  // return, among them 'h' and the '?' of an error.
  kVersion = 256,
  kDescription,
  kFirstChannel,
  kChannels,
  kForce,
  kMerge,
  kInto,
  kBankSize,
  kDryRun,
  kOutput,
  kFormat,
  kFindText,
  kFindField,
  kFindWithin,
  kFindFormat,
  kListSort,
  kListAll,
  kPrintCards,
  kPrintReport,
  kPrintRaw,
  kNoMouse,
};

// The null flag makes getopt_long return val instead of storing it through a pointer; TakeOptions
// depends on that for every entry.
constexpr option kHelpOption = {"help", no_argument, nullptr, kHelp};
constexpr option kVersionOption = {"version", no_argument, nullptr, kVersion};
// getopt_long takes no table length and stops at a null name, so each table has to end with this
// entry.
constexpr option kEndOfOptions = {nullptr, 0, nullptr, 0};

// One table for each command, so that an abbreviation stands only for an option of the command
// it is given to. getopt_long lists an ambiguous abbreviation's options in this order.
constexpr option kStartOptions[] = {
    kHelpOption,
    kVersionOption,
    {"no-mouse", no_argument, nullptr, kNoMouse},
    kEndOfOptions,
};
// --output shares its id with print's option of that name, and both end in TakeOutput.
constexpr option kExportOptions[] = {
    kHelpOption,
    kVersionOption,
    {"output", required_argument, nullptr, kOutput},
    kEndOfOptions,
};
// An abbreviation needs enough letters to be unique here: --m is --merge, but --fo could be
// --force or --format and is refused as ambiguous. A new option can therefore break abbreviations
// that worked before.
constexpr option kImportOptions[] = {
    kHelpOption,
    kVersionOption,
    {"description", required_argument, nullptr, kDescription},
    {"first-channel", required_argument, nullptr, kFirstChannel},
    {"channels", required_argument, nullptr, kChannels},
    {"force", no_argument, nullptr, kForce},
    {"merge", no_argument, nullptr, kMerge},
    {"into", required_argument, nullptr, kInto},
    {"bank-size", required_argument, nullptr, kBankSize},
    {"format", required_argument, nullptr, kFormat},
    {"dry-run", no_argument, nullptr, kDryRun},
    kEndOfOptions,
};
constexpr option kFindOptions[] = {
    kHelpOption,
    kVersionOption,
    {"text", no_argument, nullptr, kFindText},
    {"field", required_argument, nullptr, kFindField},
    {"within", required_argument, nullptr, kFindWithin},
    {"format", required_argument, nullptr, kFindFormat},
    kEndOfOptions,
};
constexpr option kListOptions[] = {
    kHelpOption,
    kVersionOption,
    {"sort", required_argument, nullptr, kListSort},
    {"all", no_argument, nullptr, kListAll},
    kEndOfOptions,
};
constexpr option kPrintOptions[] = {
    kHelpOption,
    kVersionOption,
    {"cards", required_argument, nullptr, kPrintCards},
    {"report", no_argument, nullptr, kPrintReport},
    {"output", required_argument, nullptr, kOutput},
    {"raw", no_argument, nullptr, kPrintRaw},
    kEndOfOptions,
};

// The command line as its options are taken, before its operands are checked.
struct Parsed {
  // Filled in place by the take and finish functions; ParseCommandLine returns it only when none
  // of them reports a problem.
  CommandLine command;
  std::vector<std::string> operands;  // the command word left out
  // Serves as a flag and as the name to show in the message: --into and --merge refuse these three
  // options, and FinishImport can only tell once all options are taken.
  std::string bankOption;  // the first of --description, --first-channel and --channels given
  // Recorded apart from the number itself, so that --bank-size without --into is refused whatever
  // its value.
  bool bankSizeGiven = false;
  // Without a value --output was not given, which differs from a given "-": for export, even "-"
  // selects the form for several banks.
  std::optional<std::string> output;
  bool withinGiven = false;
  bool cardsGiven = false;
  bool reportGiven = false;
};

// A command: the word that names it, its options, what takes each option's value (the
// problem with it, or nothing), and what checks its operands and options together (the
// problem in one line, or nothing).
struct Command {
  std::string_view word;  // empty for the start, which has none
  CommandLine::Action action;
  const char* shortOptions;
  const option* longOptions;
  // Called once for each option, in command-line order, except for help and version, which
  // TakeOptions settles itself. The value is "" for an option that takes none.
  std::string (*take)(int id, const std::string& value, Parsed& parsed);
  // Called once, after the last option, so it can judge combinations in whatever order they were
  // given.
  std::string (*finish)(Parsed& parsed);
};

// Starts from a fresh CommandLine, so nothing taken before the problem survives. It adds the
// program's name and the line end; getopt_long's own messages already have both and do not pass
// through here.
CommandLine Wrong(const std::string& problem) {
  CommandLine command;
  command.action = CommandLine::Action::Wrong;
  command.problem = "kelvaro: " + problem + "\n";
  return command;
}

// The whole text has to be the number: "12x" fails because parsing stops before the end, and " 12"
// and "+12" fail because from_chars skips neither blanks nor a plus sign. "-5" is accepted and
// left to the caller's range check, and a number too large for long is refused through ec.
bool WholeNumber(std::string_view text, long& value) {
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  return !text.empty() && result.ec == std::errc() && result.ptr == text.data() + text.size();
}

// An option's whole number from lowest to highest, or the problem with it, which names the
// option's value as what.
std::string NumberIn(const std::string& value, long lowest, long highest, const char* what,
                     long& number) {
  // WholeNumber comes first, so the range is tested only on a number that was really read. After a
  // problem, number may hold a value out of range, so callers return before using it.
  if (WholeNumber(value, number) && number >= lowest && number <= highest) return "";
  return std::string("invalid ") + what + " " + Quoted(value) + ": a whole number from " +
         std::to_string(lowest) + " to " + std::to_string(highest);
}

// For names from which BankNumberOfFileName gets no number, which it shows by a negative result.
std::string NoBankFileName(const std::string& name) {
  return Quoted(name) + kNoBankFileName;
}

// Help and version do not get this far, which leaves --no-mouse as the one option to take.
std::string TakeStartOption(int id, const std::string&, Parsed& parsed) {
  if (id == kNoMouse) parsed.command.noMouse = true;
  return "";
}

// --output, of export and print.
std::string TakeOutput(const std::string& value, Parsed& parsed) {
  // Reached by "--output=" with nothing after it. A "-" passes, and FinishExport reads it as
  // standard output.
  if (value.empty()) return "a file name cannot be empty";
  parsed.output = value;
  return "";
}

// A repeated --output replaces the earlier one.
std::string TakeExportOption(int id, const std::string& value, Parsed& parsed) {
  return id == kOutput ? TakeOutput(value, parsed) : "";
}

// Stores each value as soon as it is checked on its own; rules between options wait for
// FinishImport, because the other options may still follow.
std::string TakeImportOption(int id, const std::string& value, Parsed& parsed) {
  CommandLine& command = parsed.command;
  long number = 0;
  std::string problem;
  switch (id) {
    case kDescription: {
      bool valid = true;
      // Only the validity is wanted here: the converted text is dropped and the description is
      // kept as the UTF-8 that was given.
      Cp437FromUtf8(value, &valid);
      if (!valid) return "the description " + Quoted(value) + " is not UTF-8 text";
      command.description = value;
      // Only the first of the three is remembered: after --channels=5 --description=X the message
      // names --channels.
      if (parsed.bankOption.empty()) parsed.bankOption = "--description";
      return "";
    }
    case kFirstChannel:
      problem =
          NumberIn(value, kLowestChannelNumber, kHighestFirstChannel, "first channel", number);
      if (!problem.empty()) return problem;
      command.firstChannel = number;
      if (parsed.bankOption.empty()) parsed.bankOption = "--first-channel";
      return "";
    case kChannels:
      problem = NumberIn(value, 1, kHighestChannelCount, "number of channels", number);
      if (!problem.empty()) return problem;
      // The cast cannot lose anything, as NumberIn has already held the number between 1 and
      // kHighestChannelCount.
      command.channelCount = static_cast<int>(number);
      if (parsed.bankOption.empty()) parsed.bankOption = "--channels";
      return "";
    case kForce:
      command.force = true;
      return "";
    case kMerge:
      command.merge = true;
      return "";
    case kDryRun:
      command.dryRun = true;
      return "";
    case kInto:
      // FinishImport reads an empty into as "not given", so an empty directory let through here
      // would silently switch the import to its one-bank form.
      if (value.empty()) return "option '--into' needs a directory";
      command.into = value;
      return "";
    case kBankSize:
      problem = NumberIn(value, 1, kHighestChannelCount, "bank size", number);
      if (!problem.empty()) return problem;
      command.bankSize = static_cast<int>(number);
      parsed.bankSizeGiven = true;
      return "";
    case kFormat:
      // An unknown name leaves format empty, which otherwise means that no format was given, so it
      // has to be reported here.
      command.format = ImportFormatNamed(value);
      if (!command.format) {
        return "invalid format " + Quoted(value) + ": one of " + ImportFormatNames();
      }
      return "";
    default:
      return "";
  }
}

// Whether --within suits the query cannot be decided yet, since operands are known only after all
// options; FinishFind does it.
std::string TakeFindOption(int id, const std::string& value, Parsed& parsed) {
  FindOptions& find = parsed.command.find;
  switch (id) {
    case kFindText:
      find.text = true;
      return "";
    case kFindField: {
      const std::optional<TextField> field = TextFieldNamed(value);
      if (!field) {
        return "invalid field " + Quoted(value) + ": description, location, other or mode";
      }
      // Repeated --field options add up, while the other options of find overwrite their earlier
      // value.
      find.fields.push_back(*field);
      return "";
    }
    case kFindWithin: {
      // Kilohertz with at most three decimals are whole hertz, so the distance is kept as an
      // integer: 12.5 stands for 12500.
      const std::optional<std::int64_t> hertz = KilohertzAsHertz(value);
      if (!hertz) {
        return "invalid distance " + Quoted(value) +
               ": kilohertz, a decimal number to the hertz (at most three decimals)";
      }
      find.withinHertz = *hertz;
      parsed.withinGiven = true;
      return "";
    }
    case kFindFormat:
      if (value != "csv") return "invalid format " + Quoted(value) + ": the format is csv";
      find.format = FindFormat::Csv;
      return "";
    default:
      return "";
  }
}

// The last --sort given decides the order.
std::string TakeListOption(int id, const std::string& value, Parsed& parsed) {
  ListOptions& list = parsed.command.list;
  if (id == kListSort) {
    const std::optional<ListOrder> order = ListOrderNamed(value);
    if (!order) return "invalid order " + Quoted(value) + ": channel, frequency or description";
    list.order = *order;
  } else if (id == kListAll) {
    list.all = true;
  }
  return "";
}

// --cards and --report both set printout, so the later one would win. The two flags beside it let
// FinishPrint refuse the pair, and also a command line with neither.
std::string TakePrintOption(int id, const std::string& value, Parsed& parsed) {
  PrintOptions& print = parsed.command.print;
  long number = 0;
  switch (id) {
    case kPrintCards: {
      const std::string problem =
          NumberIn(value, 1, kMostChannelsPerCard, "number of channels per card", number);
      if (!problem.empty()) return problem;
      print.printout = Printout::Cards;
      print.channelsPerCard = static_cast<int>(number);
      parsed.cardsGiven = true;
      return "";
    }
    case kPrintReport:
      print.printout = Printout::Report;
      parsed.reportGiven = true;
      return "";
    case kOutput:
      return TakeOutput(value, parsed);
    case kPrintRaw:
      print.raw = true;
      return "";
    default:
      return "";
  }
}

// glibc's getopt_long writes its messages to stderr. While it runs, stderr is a stream in
// memory, so that its message becomes the command line's problem and is written where
// RunCommand writes.
class GetoptMessages {
 public:
  // Relies on the order of the members: bytes_ and size_ must be initialized before open_memstream
  // receives their addresses. If memory_ were declared ahead of them, their initializers would
  // wipe what the stream had stored.
  GetoptMessages() : saved_(stderr), memory_(open_memstream(&bytes_, &size_)) {
    // glibc's stderr is a variable that can be assigned. When the memory stream could not be
    // opened it stays as it is: messages then go straight to the real stderr and Said gives an
    // empty string.
    if (memory_ != nullptr) stderr = memory_;
  }
  // A copy would restore stderr and free the same buffer a second time.
  GetoptMessages(const GetoptMessages&) = delete;
  GetoptMessages& operator=(const GetoptMessages&) = delete;
  ~GetoptMessages() {
    // The stream has to be closed before its buffer is freed, because closing still writes to it.
    // The buffer comes from malloc and belongs to the caller of open_memstream, hence free.
    Close();
    std::free(bytes_);
  }
  // What getopt_long has said; stderr is the process's own again.
  std::string Said() {
    // bytes_ and size_ are only sure to be up to date after a flush or close, so the text is read
    // after closing.
    Close();
    return bytes_ == nullptr ? std::string() : std::string(bytes_, size_);
  }

 private:
  void Close() {
    // Makes a second call do nothing, as happens when the destructor follows Said.
    if (memory_ == nullptr) return;
    // Restored before the close, so that stderr at no moment points to a closed stream.
    stderr = saved_;
    std::fclose(memory_);
    memory_ = nullptr;
  }

  std::FILE* saved_;
  char* bytes_ = nullptr;
  std::size_t size_ = 0;
  std::FILE* memory_;
};

// Takes the command's options with getopt_long and leaves the operands in parsed. Gives false
// when the command line is settled already: help, version, or wrong.
bool TakeOptions(const Command& command, std::vector<std::string> arguments, Parsed& parsed) {
  // The messages begin with argv[0], whatever name the program was started by.
  arguments.insert(arguments.begin(), "kelvaro");
  // Holds pointers into the strings of arguments, so that vector must not change from here on.
  // getopt_long may reorder these pointers, moving operands behind the options, and the final
  // optind marks where the operands start.
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  // The closing null pointer that argv has by convention; argc does not count it.
  argv.push_back(nullptr);
  const int argc = static_cast<int>(arguments.size());
  optind = 0;  // a full reset, which reads POSIXLY_CORRECT again
  opterr = 1;
  // Lives until the function returns, so whatever a take function wrote to stderr would land in
  // its memory too.
  GetoptMessages messages;
  int id = 0;
  while ((id = getopt_long(argc, argv.data(), command.shortOptions, command.longOptions,
                           nullptr)) != -1) {
    // Returned for an unknown or ambiguous option and for a missing or unwanted value. The first
    // such error ends the parse, so the problem holds one message.
    if (id == '?') {
      parsed.command.action = CommandLine::Action::Wrong;
      parsed.command.problem = messages.Said();
      return false;
    }
    // Settles the line at once, without looking further: "export --help --bogus" shows the help,
    // while "export --bogus --help" is wrong. Operands are not checked either.
    if (id == kHelp || id == kVersion) {
      parsed.command.action =
          id == kHelp ? CommandLine::Action::Help : CommandLine::Action::Version;
      // Action is now Help or Version, so the command's own action is kept here for UsageOf.
      parsed.command.helpOf = command.action;
      return false;
    }
    // optarg is null for an option without a value, and a std::string must not be built from null.
    const std::string problem = command.take(id, optarg != nullptr ? optarg : "", parsed);
    if (!problem.empty()) {
      parsed.command = Wrong(problem);
      return false;
    }
  }
  // The end leaves out the null pointer. For --force a.csv B.#3, argv has the program's name,
  // three arguments and the null; optind ends at 2, which leaves a.csv and B.#3.
  parsed.operands.assign(argv.begin() + optind, argv.end() - 1);
  return true;
}

// No operand is fine here: bankFile then stays empty and BankFileToOpen gives "".
std::string FinishStart(Parsed& parsed) {
  const std::vector<std::string>& operands = parsed.operands;
  if (operands.size() > 1) return "extra operand " + Quoted(operands[1]);
  if (!operands.empty()) parsed.command.bankFile = operands.front();
  return "";
}

std::string FinishExport(Parsed& parsed) {
  const std::vector<std::string>& operands = parsed.operands;
  CommandLine& command = parsed.command;
  if (operands.empty()) return "export needs a bank file: kelvaro export BANKFILE";
  command.bankFile = operands[0];
  // Two names of which the second is no bank file's: the bank and its CSV file.
  const bool oneBank =
      !parsed.output &&
      (operands.size() == 1 ||
       (operands.size() == 2 && (operands[1] == "-" || BankNumberOfFileName(operands[1]) < 0)));
  // "A.#1 out.csv" is one bank and its CSV, and "A.#1 B.#2" is two banks. With --output even a
  // single name takes the path for several banks below.
  if (oneBank) {
    command.bankFiles = {operands[0]};
    // For "-", csvFile stays unset, just as when no second name is given.
    if (operands.size() == 2 && operands[1] != "-") command.csvFile = operands[1];
    return "";
  }
  command.severalBanks = true;
  command.bankFiles = operands;
  // Here every name must carry a bank number, whereas the one-bank form above accepts its bank
  // file under any name.
  for (const std::string& bankFile : command.bankFiles) {
    if (BankNumberOfFileName(bankFile) < 0) return NoBankFileName(bankFile);
  }
  if (parsed.output && *parsed.output != "-") command.csvFile = *parsed.output;
  return "";
}

// Has two forms, decided by --into: with it one operand, the CSV, and without it exactly two. The
// checks run in order and only the first problem is reported.
std::string FinishImport(Parsed& parsed) {
  const std::vector<std::string>& operands = parsed.operands;
  CommandLine& command = parsed.command;
  if (!command.into.empty()) {
    if (operands.empty()) return "import needs a CSV file: kelvaro import CSVFILE --into=DIR";
    if (operands.size() > 1) return "extra operand " + Quoted(operands[1]);
    if (command.merge) return "options '--into' and '--merge' do not go together";
    if (!parsed.bankOption.empty()) {
      return "option " + Quoted(parsed.bankOption) +
             " is for one bank: --into takes the banks the CSV gives";
    }
    command.csvFile = operands[0];
    return "";
  }
  // Past this point the import is for one bank, whose size comes from --channels or the CSV.
  if (parsed.bankSizeGiven) return "option '--bank-size' belongs to --into";
  if (operands.size() < 2) {
    return "import needs a CSV file and a bank file: kelvaro import CSVFILE BANKFILE";
  }
  if (operands.size() > 2) return "extra operand " + Quoted(operands[2]);
  command.csvFile = operands[0];
  command.bankFile = operands[1];
  // The number comes from the name alone, so POLICE.#3 gives 3; a name without one is refused
  // before anything is read.
  command.bankNumber = BankNumberOfFileName(command.bankFile);
  if (command.bankNumber < 0) return NoBankFileName(command.bankFile);
  // A merge without --format passes, and so does an explicit --format=chirp.
  if (command.merge && command.format && *command.format != ImportFormat::Chirp) {
    return "option '--format' does not go with --merge: a radio's CSV is CHIRP's";
  }
  if (command.merge && !parsed.bankOption.empty()) {
    return "option " + Quoted(parsed.bankOption) +
           " does not go with --merge: the bank file keeps its own";
  }
  return "";
}

std::string FinishFind(Parsed& parsed) {
  const std::vector<std::string>& operands = parsed.operands;
  FindOptions& find = parsed.command.find;
  if (operands.empty()) return "find needs a query: kelvaro find QUERY [BANKFILE]...";
  // Must be set before QueriedFrequency is asked below, since that reads the query from these
  // options.
  find.query = operands[0];
  bool valid = true;
  Cp437FromUtf8(find.query, &valid);
  if (!valid) return "the query " + Quoted(find.query) + " is not UTF-8 text";
  if (parsed.withinGiven && !QueriedFrequency(find)) {
    return "option '--within' needs a frequency in MHz to look for, not the text " +
           Quoted(find.query);
  }
  // An empty list is allowed and stands for the bank files of the current directory.
  find.bankFiles.assign(operands.begin() + 1, operands.end());
  return "";
}

std::string FinishList(Parsed& parsed) {
  // As with find, no operand is needed: an empty list means the current directory's bank files.
  parsed.command.list.bankFiles = parsed.operands;
  return "";
}

std::string FinishPrint(Parsed& parsed) {
  const std::vector<std::string>& operands = parsed.operands;
  PrintOptions& print = parsed.command.print;
  if (operands.empty()) return "print needs a bank file: kelvaro print BANKFILE --cards=N|--report";
  if (operands.size() > 1) return "extra operand " + Quoted(operands[1]);
  if (parsed.cardsGiven && parsed.reportGiven) {
    return "options '--cards' and '--report' do not go together";
  }
  // Once this check is passed exactly one of the two was given, so printout holds a choice the
  // user made.
  if (!parsed.cardsGiven && !parsed.reportGiven) return "print needs --cards=N or --report";
  if (print.raw && !parsed.output) return "option '--raw' belongs to --output";
  print.bankFile = operands[0];
  print.output = parsed.output;
  return "";
}

// The commands; the start, without a command word, comes last.
constexpr Command kCommands[] = {
    {"export", CommandLine::Action::Export, "h", kExportOptions, TakeExportOption, FinishExport},
    {"import", CommandLine::Action::Import, "h", kImportOptions, TakeImportOption, FinishImport},
    {"find", CommandLine::Action::Find, "h", kFindOptions, TakeFindOption, FinishFind},
    {"list", CommandLine::Action::List, "h", kListOptions, TakeListOption, FinishList},
    {"print", CommandLine::Action::Print, "h", kPrintOptions, TakePrintOption, FinishPrint},
    {"", CommandLine::Action::Start, "h", kStartOptions, TakeStartOption, FinishStart},
};

// The command word is the first argument that is no option (an option begins with - and is
// not - alone), or the one after the first --; when it names no command, the arguments are
// the start's. Gives the command and the arguments left for its options and operands.
const Command& FindCommand(std::vector<std::string>& arguments) {
  // Only the look of an argument counts here, as no option table is chosen yet. The separate value
  // of an option is thus taken for the word: in "--output x.csv export" that is x.csv, which names
  // no command, so the start gets all three arguments.
  std::size_t at = 0;
  while (at < arguments.size() && arguments[at] != "--" && arguments[at].size() >= 2 &&
         arguments[at].front() == '-') {
    ++at;
  }
  if (at < arguments.size() && arguments[at] == "--") ++at;
  // Depends on the start being the last row of kCommands.
  const Command& start = kCommands[std::size(kCommands) - 1];
  if (at >= arguments.size()) return start;
  for (const Command& command : kCommands) {
    // Without the test for an empty word, an empty first argument would match the start's row and
    // be erased; as it is, it stays an operand and ParseCommandLine refuses it.
    if (!command.word.empty() && command.word == arguments[at]) {
      // Only the word goes. Options before it stay for the command's own table, so "--force import
      // a.csv B.#3" works, and a "--" before it stays too and makes all that follows operands.
      arguments.erase(arguments.begin() + static_cast<std::ptrdiff_t>(at));
      return command;
    }
  }
  return start;
}

// The usage --help prints: a command's own, or the program's with every command.
const char* UsageOf(CommandLine::Action command) {
  // Commands without a usage of their own, and the start, fall to the program's.
  switch (command) {
    case CommandLine::Action::Find:
      return kFindUsage;
    case CommandLine::Action::List:
      return kListUsage;
    case CommandLine::Action::Print:
      return kPrintUsage;
    default:
      return kUsage;
  }
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
  // A copy, because FindCommand takes the command word out of it.
  std::vector<std::string> rest = arguments;
  // Refers into the constant table, so it stays valid after rest is moved away below.
  const Command& command = FindCommand(rest);
  Parsed parsed;
  parsed.command.action = command.action;
  if (!TakeOptions(command, std::move(rest), parsed)) return parsed.command;
  // find's query may be empty, as grep's pattern may.
  const bool query = command.action == CommandLine::Action::Find;
  // Starts at 1 for find to pass over the query; the bank files after it are checked like other
  // names. This runs before finish, so the finish functions see no empty file name.
  for (std::size_t i = query ? 1 : 0; i < parsed.operands.size(); ++i) {
    if (parsed.operands[i].empty()) return Wrong("a file name cannot be empty");
  }
  const std::string problem = command.finish(parsed);
  if (!problem.empty()) return Wrong(problem);
  return parsed.command;
}

// Help and version count a failed write as a failure, so their status is not simply kExitFine.
int RunCommand(const CommandLine& command, std::FILE* out, std::FILE* err, std::FILE* in) {
  switch (command.action) {
    case CommandLine::Action::Help:
      return WriteStream(out, err, UsageOf(command.helpOf)) ? kExitFine : kExitRefused;
    case CommandLine::Action::Version:
      return WriteStream(out, err, "kelvaro " KELVARO_VERSION "\n") ? kExitFine : kExitRefused;
    case CommandLine::Action::Export:
      return RunExport(command, out, err);
    case CommandLine::Action::Import:
      return RunImport(command, in, err);
    case CommandLine::Action::Find:
      return RunFind(command.find, out, err);
    case CommandLine::Action::List:
      return RunList(command.list, out, err);
    case CommandLine::Action::Print:
      return RunPrint(command.print, out, err);
    case CommandLine::Action::Wrong:
      // The problem already ends its line, whether it comes from Wrong or from getopt_long, so the
      // hint starts on a line of its own.
      std::fputs(command.problem.c_str(), err);
      std::fputs(kTryHelp, err);
      return kExitWrongCommandLine;
    // Nothing is run or written for the start; its bank file is asked for through BankFileToOpen.
    case CommandLine::Action::Start:
      break;
  }
  return kExitFine;
}

// An empty result means there is no file to open, either because a command was given or because
// the start had no operand. Otherwise the host path is turned into its DOS form through the
// process's drives.
std::string BankFileToOpen(const CommandLine& command) {
  if (command.action != CommandLine::Action::Start || command.bankFile.empty()) return "";
  return Drives::FromProcess().dosPathOf(command.bankFile);
}

}  // namespace kelvaro
