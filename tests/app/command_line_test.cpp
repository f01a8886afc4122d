/*
 * Checks a command line in two stages: ParseCommandLine turns arguments into a command with an
 * action, options and a problem text, and RunCommand carries it out. Tables of argument lists
 * cover the first stage; the later tests run both inside the test process and compare the exit
 * status, the output streams and the files left in a temporary directory. Literal bank files serve
 * as input and as expected output, so a round trip through CSV has to match byte for byte.
 * Process-wide state such as the environment, stderr, the umask and the file-size limit is changed
 * for a few calls and then put back.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "app/command_line_cases.h"
#include "support/as_user.h"
#include "support/memory_stream.h"
#include "support/temp_dir.h"

namespace kelvaro {
namespace {

using Action = CommandLine::Action;

// One argument list with the action it must give. The program's own name is not among the
// arguments, so an empty list is a plain start without a file.
struct ParseCase {
  std::vector<std::string> arguments;
  Action action;
  // The bare message, without the "kelvaro: " before it and the newline after it, which the test
  // adds. Left empty, it means that the parse must report no problem at all.
  std::string problem;  // for Action::Wrong
};
// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of ParseCase. Without it a failing case would be shown as the raw bytes of the struct instead of
// its arguments.
void PrintTo(const ParseCase& test, std::ostream* out) {
  testing::PrintArguments(test.arguments, out);
}

// Plain TEST cases further down use the same suite name. They do not collide, because the
// instantiation puts its prefix before this one: CommandLine/CommandLineParse.
class CommandLineParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(CommandLineParse, TakesTheArgumentsTheGnuWay) {
  const CommandLine command = ParseCommandLine(GetParam().arguments);
  EXPECT_EQ(command.action, GetParam().action);
  // The parse delivers a finished line: "extra operand 'B.#2'" in the table must arrive as
  // "kelvaro: extra operand 'B.#2'" and a newline. The hint to try --help is not part of it; that
  // appears when the command is run.
  EXPECT_EQ(command.problem,
            GetParam().problem.empty() ? "" : "kelvaro: " + GetParam().problem + "\n");
}

// The rows sit on both sides of the limits: a bank size of 50 passes, while 0 and 106 fall outside
// 1 to 105. The largest first channel, 32662, plus the 105 channels of the largest bank comes to
// 32767. A lone - is an operand, and --help wins even after a complete export command.
INSTANTIATE_TEST_SUITE_P(
    CommandLine, CommandLineParse,
    ::testing::Values(
        ParseCase{{}, Action::Start, ""}, ParseCase{{"POLICE.#3"}, Action::Start, ""},
        ParseCase{{"--", "--help"}, Action::Start, ""}, ParseCase{{"-"}, Action::Start, ""},
        ParseCase{{"--help"}, Action::Help, ""}, ParseCase{{"-h"}, Action::Help, ""},
        ParseCase{{"--he"}, Action::Help, ""},
        ParseCase{{"export", "A.#1", "--help"}, Action::Help, ""},
        ParseCase{{"--version"}, Action::Version, ""},
        ParseCase{{"export", "A.#1"}, Action::Export, ""},
        ParseCase{{"export", "A.#1", "-"}, Action::Export, ""},
        ParseCase{{"import", "a.csv", "A.#1", "--force", "--channels=10", "--first-channel", "-5",
                   "--description", "Fire, rescue"},
                  Action::Import,
                  ""},
        ParseCase{{"--forc", "import", "a.csv", "police.#15"}, Action::Import, ""},
        ParseCase{{"export", "A.#1", "B.#2", "C.#15"}, Action::Export, ""},
        ParseCase{{"export", "A.#1", "--output=all.csv"}, Action::Export, ""},
        ParseCase{{"import", "-", "A.#1", "--merge"}, Action::Import, ""},
        ParseCase{{"import", "-", "A.#1", "--merge", "--dry"}, Action::Import, ""},
        ParseCase{{"import", "a.csv", "--into=d", "--dry-run"}, Action::Import, ""},
        ParseCase{
            {"export", "A.#1", "--dry-run"}, Action::Wrong, "unrecognized option '--dry-run'"},
        ParseCase{{"import", "radio.csv", "--into", "banks", "--bank-size=50", "--force"},
                  Action::Import,
                  ""},
        ParseCase{{"export", "A.#1", "notes.txt", "C.#15"},
                  Action::Wrong,
                  "'notes.txt' is no bank file name: NAME.#N, NAME of 1 to 8 letters, digits, _ "
                  "or -, N the bank number from 0 to 15"},
        ParseCase{{"import", "a.csv", "--output=b.csv", "A.#1"},
                  Action::Wrong,
                  "unrecognized option '--output=b.csv'"},
        ParseCase{{"import", "a.csv", "A.#1", "--merge", "--channels=5"},
                  Action::Wrong,
                  "option '--channels' does not go with --merge: the bank file keeps its own"},
        ParseCase{{"import", "a.csv", "--into=d", "--merge"},
                  Action::Wrong,
                  "options '--into' and '--merge' do not go together"},
        ParseCase{{"import", "a.csv", "--into=d", "--description=x"},
                  Action::Wrong,
                  "option '--description' is for one bank: --into takes the banks the CSV gives"},
        ParseCase{{"import", "a.csv", "A.#1", "--into=d"}, Action::Wrong, "extra operand 'A.#1'"},
        ParseCase{{"import", "a.csv", "A.#1", "--bank-size=5"},
                  Action::Wrong,
                  "option '--bank-size' belongs to --into"},
        ParseCase{{"import", "a.csv", "--into=d", "--bank-size=106"},
                  Action::Wrong,
                  "invalid bank size '106': a whole number from 1 to 105"},
        ParseCase{{"import", "a.csv", "--into=d", "--bank-size=0"},
                  Action::Wrong,
                  "invalid bank size '0': a whole number from 1 to 105"},
        ParseCase{{"--bogus"}, Action::Wrong, "unrecognized option '--bogus'"},
        ParseCase{{"-x"}, Action::Wrong, "invalid option -- 'x'"},
        ParseCase{{"--f", "import", "a.csv", "A.#1"},
                  Action::Wrong,
                  "option '--f' is ambiguous; possibilities: '--first-channel' '--force' "
                  "'--format'"},
        ParseCase{{"import", "a.csv", "A.#1", "--format=csv"},
                  Action::Wrong,
                  "invalid format 'csv': one of chirp, radioreference, scanner, gqrx, sdrpp, "
                  "sdrsharp"},
        ParseCase{{"import", "a.csv", "A.#1", "--merge", "--format=gqrx"},
                  Action::Wrong,
                  "option '--format' does not go with --merge: a radio's CSV is CHIRP's"},
        ParseCase{{"--help=yes"}, Action::Wrong, "option '--help' doesn't allow an argument"},
        ParseCase{{"import", "a.csv", "A.#1", "--channels"},
                  Action::Wrong,
                  "option '--channels' requires an argument"},
        ParseCase{{"import", "a.csv", "A.#1", "--channels=106"},
                  Action::Wrong,
                  "invalid number of channels '106': a whole number from 1 to 105"},
        ParseCase{{"import", "a.csv", "A.#1", "--first-channel=1.5"},
                  Action::Wrong,
                  "invalid first channel '1.5': a whole number from -32768 to 32662"},
        ParseCase{{"import", "a.csv", "A.#1", "--description=\xFF"},
                  Action::Wrong,
                  "the description '\\xff' is not UTF-8 text"},
        ParseCase{{"A.#1", "B.#2"}, Action::Wrong, "extra operand 'B.#2'"},
        ParseCase{{""}, Action::Wrong, "a file name cannot be empty"},
        ParseCase{{"export"}, Action::Wrong, "export needs a bank file: kelvaro export BANKFILE"},
        ParseCase{{"export", "A.#1", "a.csv", "b.csv"},
                  Action::Wrong,
                  "'a.csv' is no bank file name: NAME.#N, NAME of 1 to 8 letters, digits, _ or "
                  "-, N the bank number from 0 to 15"},
        ParseCase{{"import", "a.csv"},
                  Action::Wrong,
                  "import needs a CSV file and a bank file: kelvaro import CSVFILE BANKFILE"},
        ParseCase{{"--force", "A.#1"}, Action::Wrong, "unrecognized option '--force'"},
        ParseCase{{"export", "A.#1", "--channels=5"},
                  Action::Wrong,
                  "unrecognized option '--channels=5'"},
        ParseCase{{"import", "a.csv", "a.csv"},
                  Action::Wrong,
                  "'a.csv' is no bank file name: NAME.#N, NAME of 1 to 8 letters, digits, _ or "
                  "-, N the bank number from 0 to 15"},
        ParseCase{{"import", "a.csv", "A.#16"},
                  Action::Wrong,
                  "'A.#16' is no bank file name: NAME.#N, NAME of 1 to 8 letters, digits, _ or "
                  "-, N the bank number from 0 to 15"},
        ParseCase{{"import", "a.csv", "dir/NINECHARS.#1"},
                  Action::Wrong,
                  "'dir/NINECHARS.#1' is no bank file name: NAME.#N, NAME of 1 to 8 letters, "
                  "digits, _ or -, N the bank number from 0 to 15"}));

// Mixes both spellings of an option's value, the next argument and the one after =, in one
// command, and checks that each value lands in its own field.
TEST(CommandLineParse, KeepsWhatImportIsTold) {
  const CommandLine command =
      ParseCommandLine({"import", "~/in.csv", "banks/fire-2.#12", "--description", "Fire",
                        "--first-channel=-5", "--channels", "20", "--force"});
  // The tilde comes through as typed: the parse stores the operand and does not expand it.
  EXPECT_EQ(command.csvFile, "~/in.csv");
  EXPECT_EQ(command.bankFile, "banks/fire-2.#12");
  // The number is taken from the digits after .#, so the 2 in the name fire-2 plays no part in it.
  EXPECT_EQ(command.bankNumber, 12);
  EXPECT_EQ(command.description, "Fire");
  // The minus sign belongs to the value. The table above covers the harder spelling, where -5 is
  // an argument of its own and must not be read as a short option.
  EXPECT_EQ(command.firstChannel, -5);
  EXPECT_EQ(command.channelCount, 20);
  EXPECT_TRUE(command.force);
}

using testing::ExpectTold;
using testing::Told;
using testing::ToldCase;

// A ToldCase holds the arguments, the action and one string. For Action::Wrong the string is the
// bare message; otherwise it lists what the command was told, in a fixed order that does not
// follow the arguments: "a.csv --forc" and "--forc a.csv" both give "force csv=a.csv". An export
// to - lists no csv, while an import from - lists csv=-.
class CommandLineTold : public ::testing::TestWithParam<ToldCase> {};

TEST_P(CommandLineTold, TakesTheOptionsOfItsOwnCommand) {
  ExpectTold(GetParam());
}

// An abbreviation is matched only among the options of the command it is given to; the
// options may stand anywhere, before the command word too, and -- ends them.
INSTANTIATE_TEST_SUITE_P(
    CommandLine, CommandLineTold,
    ::testing::Values(
        ToldCase{
            {"import", "a.csv", "A.#1", "--forc"}, Action::Import, "force csv=a.csv bank=A.#1"},
        // Import has --format too: --fo is no longer enough there, as it is for the others.
        ToldCase{{"import", "a.csv", "A.#1", "--fo"},
                 Action::Wrong,
                 "option '--fo' is ambiguous; possibilities: '--force' '--format'"},
        ToldCase{{"import", "a.gqrx", "--form=gqrx", "--into=d"},
                 Action::Import,
                 "format=gqrx into=d csv=a.gqrx"},
        ToldCase{{"import", "a.csv", "A.#1", "--merge", "--format=chirp"},
                 Action::Import,
                 "merge format=chirp csv=a.csv bank=A.#1"},
        ToldCase{{"import", "--desc", "Fire", "a.csv", "--fi=-5", "A.#1", "--ch", "7"},
                 Action::Import,
                 "description=Fire first-channel=-5 channels=7 csv=a.csv bank=A.#1"},
        ToldCase{{"import", "a.csv", "--in", "d", "--b=5"},
                 Action::Import,
                 "into=d bank-size=5 csv=a.csv"},
        ToldCase{{"import", "-", "A.#1", "--m"}, Action::Import, "merge csv=- bank=A.#1"},
        ToldCase{{"export", "A.#1", "--o=all.csv"}, Action::Export, "csv=all.csv bank=A.#1"},
        ToldCase{{"export", "A.#1", "--o", "-"}, Action::Export, "bank=A.#1"},
        ToldCase{{"--v"}, Action::Version, ""}, ToldCase{{"export", "--ver"}, Action::Version, ""},
        ToldCase{{"import", "--h"}, Action::Help, ""},
        ToldCase{{"export", "A.#1", "--fo"}, Action::Wrong, "unrecognized option '--fo'"},
        ToldCase{{"export", "A.#1", "--in=d"}, Action::Wrong, "unrecognized option '--in=d'"},
        ToldCase{{"export", "A.#1", "--f"}, Action::Wrong, "unrecognized option '--f'"},
        ToldCase{{"import", "a.csv", "A.#1", "--o=x.csv"},
                 Action::Wrong,
                 "unrecognized option '--o=x.csv'"},
        ToldCase{{"A.#1", "--fo"}, Action::Wrong, "unrecognized option '--fo'"},
        ToldCase{{"A.#1", "--o=x.csv"}, Action::Wrong, "unrecognized option '--o=x.csv'"},
        ToldCase{{"import", "a.csv", "A.#1", "--force=yes"},
                 Action::Wrong,
                 "option '--force' doesn't allow an argument"},
        ToldCase{{"import", "a.csv", "A.#1", "--forc=yes"},
                 Action::Wrong,
                 "option '--force' doesn't allow an argument"},
        ToldCase{
            {"export", "A.#1", "--out"}, Action::Wrong, "option '--output' requires an argument"},
        // Permutation: the options before, between and after the operands.
        ToldCase{
            {"--forc", "import", "a.csv", "A.#1"}, Action::Import, "force csv=a.csv bank=A.#1"},
        ToldCase{{"--description=Fire", "import", "a.csv", "A.#1"},
                 Action::Import,
                 "description=Fire csv=a.csv bank=A.#1"},
        ToldCase{{"-h", "export"}, Action::Help, ""},
        // The command word is the first argument that is no option: before it, an option's
        // value follows its =.
        ToldCase{{"--into", "d", "import", "a.csv"}, Action::Wrong, "unrecognized option '--into'"},
        // --: what follows is operands, and the first of them may be the command word.
        ToldCase{{"import", "a.csv", "--", "-X.#1"}, Action::Import, "csv=a.csv bank=-X.#1"},
        ToldCase{{"export", "--", "-X.#1", "--output=x.csv"},
                 Action::Export,
                 "csv=--output=x.csv bank=-X.#1"},
        ToldCase{{"--", "export", "A.#1"}, Action::Export, "bank=A.#1"},
        ToldCase{{"--", "-h"}, Action::Start, "bank=-h"},
        ToldCase{{"./export"}, Action::Start, "bank=./export"},
        // --no-mouse belongs to the start alone.
        ToldCase{{"--no-mouse", "POLICE.#3"}, Action::Start, "no-mouse bank=POLICE.#3"},
        ToldCase{{"POLICE.#3", "--no-m"}, Action::Start, "no-mouse bank=POLICE.#3"},
        ToldCase{
            {"export", "A.#1", "--no-mouse"}, Action::Wrong, "unrecognized option '--no-mouse'"},
        ToldCase{
            {"import", "a.csv", "A.#1", "--", "--force"}, Action::Wrong, "extra operand '--force'"},
        // Short options are single letters, and a cluster is taken letter by letter.
        ToldCase{{"-hx"}, Action::Help, ""},
        ToldCase{{"-xh"}, Action::Wrong, "invalid option -- 'x'"},
        ToldCase{{"import", "a.csv", "A.#1", "-f"}, Action::Wrong, "invalid option -- 'f'"}));

// Sets an environment variable for the test's time.
class ScopedEnvironment {
 public:
  // The old value has to be read before setenv overwrites it, since the destructor has no other
  // source for it.
  ScopedEnvironment(const char* name, const char* value) : name_(name) {
    // Copied into a string at once: the pointer from getenv may stop being valid when the variable
    // is set. A null result leaves old_ empty, which records that the variable did not exist.
    if (const char* old = std::getenv(name)) old_ = old;
    ::setenv(name, value, 1);
  }
  // A copy would restore the variable a second time, possibly after other code had set it again,
  // so copying is ruled out.
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;
  // Restores at the end of the enclosing block, also when a failed ASSERT leaves the test early.
  ~ScopedEnvironment() {
    // Unset and set to an empty text are different states: getopt looks at whether POSIXLY_CORRECT
    // exists, not at its value. A variable that did not exist before is therefore removed and not
    // set to "".
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }

 private:
  // The pointer is kept, not the text, so the name must outlive the object. A string literal does.
  const char* name_;
  // Empty when the variable was not set before.
  std::optional<std::string> old_;
};

// With POSIXLY_CORRECT set, an option after the first operand is an operand itself: in "import
// a.csv A.#1 --force" the last word becomes a third operand and is refused, and in "export A.#1
// --output=x.csv" it becomes the name of the CSV file. The command word does not count as that
// first operand, so "import --force a.csv A.#1" still works.
TEST(CommandLineParse, WithPosixlyCorrectOptionsEndAtTheFirstOperand) {
  const std::vector<ToldCase> cases = {
      {{"import", "a.csv", "A.#1", "--force"}, Action::Wrong, "extra operand '--force'"},
      {{"import", "--force", "a.csv", "A.#1"}, Action::Import, "force csv=a.csv bank=A.#1"},
      {{"--forc", "import", "a.csv", "A.#1"}, Action::Import, "force csv=a.csv bank=A.#1"},
      {{"export", "A.#1", "--output=x.csv"}, Action::Export, "csv=--output=x.csv bank=A.#1"},
      {{"POLICE.#3", "--help"}, Action::Wrong, "extra operand '--help'"},
  };
  {
    // Lives to the end of this block, so the parse after the block sees the environment as it was
    // before.
    const ScopedEnvironment posix("POSIXLY_CORRECT", "1");
    for (const ToldCase& test : cases) {
      // Names the case in a failure message, since the checks are made inside ExpectTold, away
      // from this loop.
      SCOPED_TRACE(::testing::PrintToString(test));
      ExpectTold(test);
    }
  }
  // Each parse reads the environment again.
  const CommandLine permuted = ParseCommandLine(cases[0].arguments);
  // The same arguments as the first case, which was Action::Wrong a moment ago. A parser that
  // remembered the variable from an earlier call would fail here.
  EXPECT_EQ(permuted.action, Action::Import);
  EXPECT_TRUE(permuted.force);
}

TEST(CommandLineParse, StartsAfreshAfterAnyEnd) {
  // An end in the middle of a cluster of short options and in the middle of the arguments.
  for (const std::vector<std::string>& first : {std::vector<std::string>{"-xh"},
                                                {"-hx"},
                                                {"import", "a.csv", "--bogus", "A.#1"},
                                                {"export", "A.#1", "--help", "--output=x.csv"}}) {
    // The result is of no interest; the call is made for the state it leaves behind.
    ParseCommandLine(first);
    const CommandLine command = ParseCommandLine({"import", "a.csv", "A.#1", "--force"});
    EXPECT_EQ(command.action, Action::Import) << first.front() << command.problem;
    EXPECT_EQ(Told(command), "force csv=a.csv bank=A.#1") << first.front();
  }
}

// The command's output: what it wrote to standard output and standard error, and its status.
using testing::Outcome;

// Runs one command line as the program would, with the input text as its standard input, and
// returns the status and both outputs. Parsing happens inside the captured call too, followed
// directly by RunCommand.
Outcome RunKelvaro(const std::vector<std::string>& arguments, const std::string& input = "") {
  // A copy, because fmemopen wants a pointer to writable memory and the parameter is const.
  std::string inputBytes = input;
  // The stream reads straight from inputBytes, so that string must stay alive and unchanged until
  // the fclose below.
  std::FILE* in = fmemopen(inputBytes.data(), inputBytes.size(), "r");
  const Outcome outcome = testing::Captured([&](std::FILE* out, std::FILE* err) {
    return RunCommand(ParseCommandLine(arguments), out, err, in);
  });
  std::fclose(in);
  return outcome;
}

using testing::FileBytes;

// The unnamed stream is closed at the end of the statement, so the bytes are in the file by the
// time the function returns. An existing file is emptied first, which the tests use to plant old
// contents.
void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Lists the entries directly in the directory, files and subdirectories alike, by name without the
// path.
std::vector<std::string> Names(const std::string& directory) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    names.push_back(entry.path().filename().string());
  }
  // A directory is read in no particular order, so the names are sorted to make two lists
  // comparable.
  std::sort(names.begin(), names.end());
  return names;
}

// A whole bank file: the bank number and description, then the number of channels and the first
// channel, then the channels. A channel in use takes three lines, with its texts padded to fixed
// widths: 3 for the mode, 15 for the group, 20 and 25 for the last two. An empty channel is one
// line of empty strings. The byte 0x1A ends the file. Tests compare against these exact bytes, so
// a changed space changes what they expect.
constexpr const char* kPoliceFile =
    "3,\"Police and fire\"\r\n"
    "10,1\r\n"
    "1\r\n"
    "154.135,\"FM \",\"Downtown       \"\r\n"
    "\"Dispatch            \",\"Channel A                \"\r\n"
    "2,\"\",\"\",\"\",\"\",\"\"\r\n3,\"\",\"\",\"\",\"\",\"\"\r\n4,\"\",\"\",\"\",\"\",\"\"\r\n"
    "5\r\n"
    "460.5,\"NFM\",\"County         \"\r\n"
    "\"Fire                \",\"                         \"\r\n"
    "6,\"\",\"\",\"\",\"\",\"\"\r\n7,\"\",\"\",\"\",\"\",\"\"\r\n8,\"\",\"\",\"\",\"\",\"\"\r\n"
    "9,\"\",\"\",\"\",\"\",\"\"\r\n10,\"\",\"\",\"\",\"\",\"\"\r\n\x1A";

// Gives each test a fresh directory with the bank file POLICE.#3 in it. A derived fixture with its
// own SetUp has to call this one to get that file.
class CommandLineRun : public ::testing::Test {
 protected:
  void SetUp() override { WriteFile(dir.file("POLICE.#3"), kPoliceFile); }
  // The full path of a name in the test's directory. The file need not exist.
  std::string File(const std::string& name) const { return dir.file(name); }

  testing::TempDir dir;
};

TEST_F(CommandLineRun, HelpAndVersionGoToStandardOutput) {
  const Outcome help = RunKelvaro({"--help"});
  EXPECT_EQ(help.status, 0);
  // rfind with start position 0 can match at index 0 alone, so this asks whether the output starts
  // with the text, without fixing the rest of the help.
  EXPECT_EQ(help.out.rfind("Usage: kelvaro [--no-mouse] [FILE]\n", 0), 0u) << help.out;
  EXPECT_EQ(help.err, "");
  const Outcome version = RunKelvaro({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out.rfind("kelvaro ", 0), 0u);
  EXPECT_EQ(version.out.back(), '\n');
  EXPECT_EQ(version.err, "");
}

// Without a command word the arguments belong to a plain start, which has no --channels. Status 2
// marks a wrong command line; a command that was understood but failed ends with 1.
TEST_F(CommandLineRun, AWrongCommandLineSaysWhatAndWhereToLook) {
  const Outcome wrong = RunKelvaro({"--channels=5"});
  EXPECT_EQ(wrong.status, 2);
  EXPECT_EQ(wrong.out, "");
  EXPECT_EQ(wrong.err, "kelvaro: unrecognized option '--channels=5'\nTry 'kelvaro --help'.\n");
}

// getopt_long's messages, which glibc writes to stderr, reach the stream RunCommand is given;
// the process's stderr gets none of them, and is stderr again afterwards.
TEST_F(CommandLineRun, GetoptsMessagesGoToTheErrorStreamGiven) {
  // Takes whatever is written to the process's stderr during the three runs.
  testing::MemoryStream process;
  ASSERT_NE(process.get(), nullptr);
  // In glibc stderr is a variable that can be assigned, which makes this swap possible. The real
  // stream is kept so that it can be put back.
  std::FILE* const saved = stderr;
  stderr = process.get();
  const Outcome unknown = RunKelvaro({"export", "A.#1", "--bogus"});
  const Outcome ambiguous = RunKelvaro({"import", "a.csv", "A.#1", "--f"});
  const Outcome missing = RunKelvaro({"import", "a.csv", "A.#1", "--channels"});
  // Has to be read before the next line puts the real stream back. It is true if each run left
  // stderr pointing at the stream it found there.
  const bool restored = stderr == process.get();
  // Put back before the first EXPECT, so that a failing check cannot leave the following tests
  // with a stream that is gone.
  stderr = saved;
  const std::string processSaid = process.text();

  EXPECT_TRUE(restored);
  EXPECT_EQ(processSaid, "");
  EXPECT_EQ(unknown.status, 2);
  EXPECT_EQ(unknown.err, "kelvaro: unrecognized option '--bogus'\nTry 'kelvaro --help'.\n");
  EXPECT_EQ(ambiguous.err,
            "kelvaro: option '--f' is ambiguous; possibilities: '--first-channel' '--force' "
            "'--format'\n"
            "Try 'kelvaro --help'.\n");
  EXPECT_EQ(missing.err,
            "kelvaro: option '--channels' requires an argument\nTry 'kelvaro --help'.\n");
}

// Exports the bank both ways, then imports the CSV under another name and expects the original
// bytes again, empty channels and padding included.
TEST_F(CommandLineRun, ExportsToAFileOrStandardOutputAndImportsBack) {
  const Outcome toOutput = RunKelvaro({"export", File("POLICE.#3")});
  ASSERT_EQ(toOutput.status, 0) << toOutput.err;
  EXPECT_EQ(toOutput.out.substr(0, 18), "Location,Name,Freq");
  // Channel 5 shows the conversion: the name loses its padding, and 460.5 is written with six
  // decimals.
  EXPECT_NE(toOutput.out.find("\r\n5,Fire,460.500000,"), std::string::npos) << toOutput.out;

  ASSERT_EQ(RunKelvaro({"export", File("POLICE.#3"), File("police.csv")}).status, 0);
  EXPECT_EQ(FileBytes(File("police.csv")), toOutput.out);

  // The description, first channel and size are given because a CSV of one bank does not bring
  // them back by itself: the next test shows that the file's name and the channels in use decide
  // otherwise.
  const Outcome back = RunKelvaro({"import", File("police.csv"), File("BACK.#3"), "--description",
                                   "Police and fire", "--first-channel", "1", "--channels", "10"});
  EXPECT_EQ(back.status, 0) << back.err;
  EXPECT_EQ(back.out + back.err, "");
  EXPECT_EQ(FileBytes(File("BACK.#3")), kPoliceFile);
}

TEST_F(CommandLineRun, ImportWithoutOptionsNamesTheBankAfterTheFile) {
  ASSERT_EQ(RunKelvaro({"export", File("POLICE.#3"), File("county.fire.csv")}).status, 0);
  ASSERT_EQ(RunKelvaro({"import", File("county.fire.csv"), File("FIRE.#7")}).status, 0);
  const std::string bank = FileBytes(File("FIRE.#7"));
  // The bank number 7 comes from the name FIRE.#7, not from the exported bank 3. The description
  // is the CSV's name without its last extension, so county.fire keeps its dot. The channels in
  // use are 1 and 5, which makes a bank of 5 channels from 1. The comparison stops before the line
  // that opens channel 1.
  EXPECT_EQ(bank.substr(0, bank.find("\r\n1\r\n")), "7,\"county.fire\"\r\n5,1");
}

TEST_F(CommandLineRun, AnExistingBankFileIsReplacedOnlyWithForce) {
  ASSERT_EQ(RunKelvaro({"export", File("POLICE.#3"), File("police.csv")}).status, 0);
  WriteFile(File("OLD.#3"), "old");
  const Outcome kept = RunKelvaro({"import", File("police.csv"), File("OLD.#3")});
  EXPECT_EQ(kept.status, 1);
  EXPECT_EQ(kept.err, "kelvaro: '" + File("OLD.#3") + "' exists already; --force replaces it\n");
  EXPECT_EQ(FileBytes(File("OLD.#3")), "old");
  EXPECT_EQ(RunKelvaro({"import", File("police.csv"), File("OLD.#3"), "--force"}).status, 0);
  // The lower-case "pol" shows that the new contents came from police.csv, whose name gives the
  // description; the original bank says "Police and fire".
  EXPECT_EQ(FileBytes(File("OLD.#3")).substr(0, 6), "3,\"pol");
}

TEST_F(CommandLineRun, AnExportNeverReplacesItsOwnBankFile) {
  // The path with /./ in it names the same file by another spelling, so a comparison of the two
  // strings would not notice. The refusal counts as a wrong command line, with status 2 and the
  // hint.
  const Outcome same =
      RunKelvaro({"export", File("POLICE.#3"), "--output", dir.path() + "/./POLICE.#3"});
  EXPECT_EQ(same.status, 2);
  EXPECT_EQ(same.err, "kelvaro: '" + dir.path() + "/./POLICE.#3' is the bank file '" +
                          File("POLICE.#3") +
                          "' itself: the export would replace it\n"
                          "Try 'kelvaro --help'.\n");
  EXPECT_EQ(FileBytes(File("POLICE.#3")), kPoliceFile);
}

// Bad input: a message that names the file (and the line and column), status 1, nothing written.
struct BadInputCase {
  // Used to print the case when it fails; it takes no part in the checks.
  const char* name;
  std::vector<std::string> arguments;  // "@" stands for the test's directory
  // The expected message without "kelvaro: " and the newline. An @ in it is replaced like one in
  // the arguments.
  std::string message;
};
void PrintTo(const BadInputCase& test, std::ostream* out) {
  *out << test.name;
}

// The fixture brings testing::Test with it through CommandLineRun. WithParamInterface adds the
// parameter alone, where TestWithParam would add a second Test base.
class CommandLineBadInput : public CommandLineRun,
                            public ::testing::WithParamInterface<BadInputCase> {};

TEST_P(CommandLineBadInput, IsRefusedAndWritesNothing) {
  // The bad value abc stands in the third line and second column, which is the position its
  // message must give.
  WriteFile(File("bad.csv"), "Location,Frequency\r\n1,146.52\r\n2,abc\r\n");
  WriteFile(File("name.csv"), "Location,Name\r\n1,A\r\n");
  // Promises ten channels and breaks off in the middle of the first one.
  WriteFile(File("TRUNC.#1"), "1,\"CUT\"\r\n10,1\r\n1\r\n146.52,\"FM \"");
  const auto expand = [&](std::string text) {
    // Replaces one @ per round until none is left, so the directory's own path must not contain an
    // @, or the search would keep finding a new one.
    for (std::size_t at; (at = text.find('@')) != std::string::npos;)
      text.replace(at, 1, dir.path());
    return text;
  };
  std::vector<std::string> arguments;
  for (const std::string& argument : GetParam().arguments) arguments.push_back(expand(argument));
  // Taken after the input files are written, so that any further name in the second list comes
  // from the command. Names are compared here, not contents.
  const std::vector<std::string> before = Names(dir.path());

  const Outcome outcome = RunKelvaro(arguments);
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.out, "");
  EXPECT_EQ(outcome.err, "kelvaro: " + expand(GetParam().message) + "\n");
  EXPECT_EQ(Names(dir.path()), before);
}

INSTANTIATE_TEST_SUITE_P(
    CommandLine, CommandLineBadInput,
    ::testing::Values(
        BadInputCase{"MissingCsvFile",
                     {"import", "@/none.csv", "@/NEW.#1"},
                     "cannot read '@/none.csv': No such file or directory"},
        BadInputCase{"CsvFileIsADirectory",
                     {"import", "@", "@/NEW.#1"},
                     "cannot read '@': not a regular file"},
        BadInputCase{"NotANumber",
                     {"import", "@/bad.csv", "@/NEW.#1"},
                     "@/bad.csv: line 3, column 2 (Frequency): 'abc' is not a frequency in MHz"},
        BadInputCase{"NoFrequencyColumn",
                     {"import", "@/name.csv", "@/NEW.#1"},
                     "@/name.csv: line 1: the header line names no Frequency column, and the file "
                     "is in none of the other formats the import reads (--format=chirp, "
                     "radioreference, scanner, gqrx, sdrpp, sdrsharp)"},
        BadInputCase{"MissingBankFile",
                     {"export", "@/NONE.#1", "@/out.csv"},
                     "cannot read '@/NONE.#1': No such file or directory"},
        BadInputCase{"TruncatedBankFile",
                     {"export", "@/TRUNC.#1", "@/out.csv"},
                     "'@/TRUNC.#1' is not a bank file: bank file ends inside a record"},
        BadInputCase{"NoSuchDirectoryForTheCsv",
                     {"export", "@/POLICE.#3", "@/none/out.csv"},
                     "cannot write '@/none/out.csv': No such file or directory"}));

TEST(CommandLineStart, OpensTheBankFileByItsDosPath) {
  // HOME is pointed at this directory for the three calls below, because the DOS path depends on
  // it.
  testing::TempDir home;
  std::filesystem::create_directories(home.file("banks"));
  // Copied into a string before setenv is called, since that call may invalidate the pointer from
  // getenv.
  const std::string oldHome = std::getenv("HOME") != nullptr ? std::getenv("HOME") : "";
  ::setenv("HOME", home.path().c_str(), 1);
  // Only the directory banks has been created, not the file: the path is worked out without the
  // bank file having to exist.
  const std::string path = BankFileToOpen(ParseCommandLine({home.file("banks/Police.#3")}));
  const std::string root = BankFileToOpen(ParseCommandLine({"/srv/Fire.#2"}));
  const std::string none = BankFileToOpen(ParseCommandLine({}));
  ::setenv("HOME", oldHome.c_str(), 1);
  // A path below HOME is shown on drive C: relative to it, and one outside on drive Z: counted
  // from the root. Slashes turn into backslashes, and the case of the names is kept.
  EXPECT_EQ(path, "C:\\banks\\Police.#3");
  EXPECT_EQ(root, "Z:\\srv\\Fire.#2");
  EXPECT_EQ(none, "");
}

// Three banks of a scanner: 0, 3 and 15.
constexpr const char* kFireFile =
    "0,\"Fire\"\r\n"
    "2,100\r\n"
    "100\r\n"
    "453.25,\"FM \",\"County         \"\r\n"
    "\"Fire ground         \",\"                         \"\r\n"
    "101,\"\",\"\",\"\",\"\",\"\"\r\n"
    "102\r\n"
    "851.0125,\"FM \",\"               \"\r\n"
    "\"Rescue              \",\"Tac 2                    \"\r\n\x1A";
// The second line says 1 channel from 900, yet records for 900 and for the empty 901 follow. The
// round trips expect these same bytes, so the extra empty record has to survive the way through
// the CSV. The fire bank is alike, with 2 channels from 100 and records up to 102.
constexpr const char* kAirFile =
    "15,\"Air\"\r\n"
    "1,900\r\n"
    "900\r\n"
    "118.1,\"AM \",\"Tower          \"\r\n"
    "\"Ground              \",\"                         \"\r\n"
    "901,\"\",\"\",\"\",\"\",\"\"\r\n\x1A";

// The names and bytes of every file in a directory.
std::map<std::string, std::string> Snapshot(const std::string& directory) {
  // Keyed by bare name and sorted by the map, so the result can be compared with a written-out
  // list, whatever the directory's path or its reading order. It suits directories that hold plain
  // files; TreeOf handles nested ones.
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    files[entry.path().filename().string()] = FileBytes(entry.path().string());
  }
  return files;
}

// A scanner's three banks, whose channels 1 to 10, 100 to 102 and 900 to 901 do not overlap, so
// that they fit into one CSV.
class CommandLineScanner : public CommandLineRun {
 protected:
  void SetUp() override {
    // Writes POLICE.#3, the middle bank of the three, which this override would otherwise lose.
    CommandLineRun::SetUp();
    WriteFile(File("FIRE.#0"), kFireFile);
    WriteFile(File("AIR.#15"), kAirFile);
    // An existing and empty target for --into, so that whatever is found in it later was put there
    // by an import.
    std::filesystem::create_directory(File("into"));
  }
  std::vector<std::string> Banks() const {
    return {File("FIRE.#0"), File("POLICE.#3"), File("AIR.#15")};
  }
};

TEST_F(CommandLineScanner, SeveralBanksGoIntoOneCsvAndComeBackAsTheSameFiles) {
  std::vector<std::string> toOutput = {"export"};
  for (const std::string& bank : Banks()) toOutput.push_back(bank);
  const Outcome exported = RunKelvaro(toOutput);
  ASSERT_EQ(exported.status, 0) << exported.err;
  EXPECT_EQ(exported.err, "");
  // Each row of an export of several banks ends with the bank number, description, first channel,
  // size and file name. From these columns --into rebuilds the files under their own names without
  // further options.
  EXPECT_NE(exported.out.find(",0,Fire,100,2,FIRE.#0\r\n"), std::string::npos) << exported.out;
  EXPECT_NE(exported.out.find(",3,Police and fire,1,10,POLICE.#3\r\n"), std::string::npos);
  EXPECT_NE(exported.out.find(",15,Air,900,1,AIR.#15\r\n"), std::string::npos);

  // The same command with an output file, to check that the file gets the bytes that went to
  // standard output.
  std::vector<std::string> toFile = toOutput;
  toFile.push_back("--output=" + File("scanner.csv"));
  ASSERT_EQ(RunKelvaro(toFile).status, 0);
  EXPECT_EQ(FileBytes(File("scanner.csv")), exported.out);

  const Outcome imported = RunKelvaro({"import", File("scanner.csv"), "--into", File("into")});
  EXPECT_EQ(imported.status, 0) << imported.err;
  EXPECT_EQ(imported.out + imported.err, "");
  const std::map<std::string, std::string> expected = {
      {"FIRE.#0", kFireFile}, {"POLICE.#3", kPoliceFile}, {"AIR.#15", kAirFile}};
  // Compares the whole directory, so a leftover temporary file would fail the test as much as a
  // wrong byte would.
  EXPECT_EQ(Snapshot(File("into")), expected);
}

TEST_F(CommandLineScanner, TwoBanksWithOneChannelWriteNothing) {
  // The same contents under another name and number, so the two banks share their channels and 1
  // is the first of them. The message can use the bare names, since they differ.
  WriteFile(File("COPY.#4"), kPoliceFile);
  const Outcome refused =
      RunKelvaro({"export", File("POLICE.#3"), File("COPY.#4"), "--output=" + File("out.csv")});
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err,
            "kelvaro: 'POLICE.#3' and 'COPY.#4' both hold channel 1; a CSV holds "
            "each channel number once\n");
  EXPECT_FALSE(std::filesystem::exists(File("out.csv")));

  // Two bank files of one name, which the CSV could not tell apart.
  std::filesystem::create_directory(File("other"));
  // Differs from AIR.#15 in case alone, which still counts as the same name. Both files also hold
  // channel 900, so the expected message shows that names are compared before channels.
  WriteFile(File("other/air.#15"), kAirFile);
  const Outcome sameName =
      RunKelvaro({"export", File("AIR.#15"), File("other/air.#15"), "--output=" + File("out.csv")});
  EXPECT_EQ(sameName.status, 1);
  EXPECT_EQ(sameName.err, "kelvaro: '" + File("AIR.#15") + "' and '" + File("other/air.#15") +
                              "' have one name: a CSV of several banks names each by its "
                              "file's name\n");
  EXPECT_FALSE(std::filesystem::exists(File("out.csv")));
}

TEST_F(CommandLineScanner, AnExistingBankFileIsReplacedOnlyWithForceAndThenAllAtOnce) {
  ASSERT_EQ(
      RunKelvaro({"export", File("FIRE.#0"), File("AIR.#15"), "--output", File("s.csv")}).status,
      0);
  // Of the two banks in the CSV one exists already and the other does not. The missing FIRE.#0
  // must stay missing when AIR.#15 is refused.
  WriteFile(File("into/AIR.#15"), "old");
  const auto before = Snapshot(File("into"));
  const Outcome kept = RunKelvaro({"import", File("s.csv"), "--into=" + File("into")});
  EXPECT_EQ(kept.status, 1);
  EXPECT_EQ(kept.err, "kelvaro: cannot write '" + File("into") +
                          "/AIR.#15': exists already; --force replaces it\n");
  // Checks that the refusal came before the first write: neither a new FIRE.#0 nor a changed
  // AIR.#15.
  EXPECT_EQ(Snapshot(File("into")), before);

  const Outcome forced = RunKelvaro({"import", File("s.csv"), "--into=" + File("into"), "--force"});
  EXPECT_EQ(forced.status, 0) << forced.err;
  const std::map<std::string, std::string> expected = {{"FIRE.#0", kFireFile},
                                                       {"AIR.#15", kAirFile}};
  EXPECT_EQ(Snapshot(File("into")), expected);
}

// Any number of bank files, their bank numbers repeated, come back through --into byte for
// byte: forty here, more than the files a save could once hold open at a time.
TEST_F(CommandLineScanner, FortyBankFilesComeBackByteForByte) {
  std::map<std::string, std::string> banks;
  std::vector<std::string> exported = {"export"};
  std::filesystem::create_directory(File("banks"));
  for (int i = 0; i < 40; ++i) {
    // Bank numbers end at 15 and start over: B17 gets .#1, as B1 did. The names still differ, and
    // an export of several banks needs that.
    const std::string name = "B" + std::to_string(i) + ".#" + std::to_string(i % 16);
    const std::string channel = std::to_string(10 * i + 1);  // no two banks share one
    const std::string description = "Channel " + std::to_string(i);
    // For i = 39 this is bank 7 with the single channel 391 at 189.5 MHz. "Channel 39" has 10
    // characters and gets 10 spaces to fill the field of 20. A longer text would make the
    // subtraction wrap around, as size() is unsigned.
    banks[name] = std::to_string(i % 16) + ",\"Bank " + std::to_string(i) + "\"\r\n1," + channel +
                  "\r\n" + channel + "\r\n" + std::to_string(150 + i) +
                  ".5,\"FM \",\"               \"\r\n\"" + description +
                  std::string(20 - description.size(), ' ') + "\",\"" + std::string(25, ' ') +
                  "\"\r\n\x1A";
    WriteFile(File("banks/" + name), banks[name]);
    exported.push_back(File("banks/" + name));
  }
  exported.push_back("--output=" + File("forty.csv"));
  const Outcome exporting = RunKelvaro(exported);
  ASSERT_EQ(exporting.status, 0) << exporting.err;
  // The directory forty does not exist yet; the import makes it.
  const Outcome imported = RunKelvaro({"import", File("forty.csv"), "--into=" + File("forty")});
  EXPECT_EQ(imported.status, 0) << imported.err;
  EXPECT_EQ(imported.err, "");
  EXPECT_EQ(Snapshot(File("forty")), banks);
}

// --into makes its directory when it is missing, as mkdir makes one (the umask applies), and
// only in a directory that exists; an import that fails once it is made takes it away again.
TEST_F(CommandLineScanner, IntoMakesItsDirectoryAndAFailedImportRemovesIt) {
  ASSERT_EQ(
      RunKelvaro({"export", File("FIRE.#0"), File("AIR.#15"), "--output", File("s.csv")}).status,
      0);
  // The umask belongs to the whole process, so it is changed around this one run and put back
  // right after it.
  const mode_t previousUmask = ::umask(027);
  // The trailing slash is deliberate: it must not get in the way of making the directory.
  const Outcome made = RunKelvaro({"import", File("s.csv"), "--into=" + File("made/")});
  ::umask(previousUmask);
  EXPECT_EQ(made.status, 0) << made.err;
  struct stat status;
  ASSERT_EQ(::stat(File("made").c_str(), &status), 0);
  EXPECT_TRUE(S_ISDIR(status.st_mode));
  // 0777 without the bits of the umask 027 is 0750. The mask 07777 takes in the set-ID and sticky
  // bits too, so an extra one would show.
  EXPECT_EQ(status.st_mode & 07777, 0750u);
  const std::map<std::string, std::string> expected = {{"FIRE.#0", kFireFile},
                                                       {"AIR.#15", kAirFile}};
  EXPECT_EQ(Snapshot(File("made")), expected);

  // Here the parent is missing as well. The import makes one directory, not a chain of them, and
  // so "none" must not appear either.
  const Outcome noParent = RunKelvaro({"import", File("s.csv"), "--into=" + File("none/made")});
  EXPECT_EQ(noParent.status, 1);
  EXPECT_EQ(noParent.err,
            "kelvaro: cannot write into '" + File("none/made") + "': No such file or directory\n");
  EXPECT_FALSE(std::filesystem::exists(File("none")));

  WriteFile(File("file"), "a file");
  const Outcome notADirectory = RunKelvaro({"import", File("s.csv"), "--into=" + File("file")});
  EXPECT_EQ(notADirectory.status, 1);
  EXPECT_EQ(notADirectory.err,
            "kelvaro: cannot write into '" + File("file") + "': not a directory\n");

  // A file-size limit makes the writing fail, for root too.
  rlimit saved;
  ::getrlimit(RLIMIT_FSIZE, &saved);
  // Only the soft limit is lowered. The hard limit stays, because an ordinary user could not raise
  // it again afterwards.
  rlimit small = saved;
  // Sixteen bytes are less than either bank file needs, so the first one written, FIRE.#0, already
  // fails.
  small.rlim_cur = 16;
  // A write past the limit raises SIGXFSZ, which ends the process by default. With the signal
  // ignored the write fails with EFBIG instead, the "File too large" of the message.
  const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
  ::setrlimit(RLIMIT_FSIZE, &small);
  const Outcome failed = RunKelvaro({"import", File("s.csv"), "--into=" + File("failed")});
  ::setrlimit(RLIMIT_FSIZE, &saved);
  // The order matters: the limit is lifted first, so there is no moment when a write could meet
  // both the low limit and the deadly signal.
  std::signal(SIGXFSZ, previousHandler);
  EXPECT_EQ(failed.status, 1);
  EXPECT_EQ(failed.err, "kelvaro: cannot write '" + File("failed") + "/FIRE.#0': File too large\n");
  // The directory was missing before the run and has to be missing again after it.
  EXPECT_FALSE(std::filesystem::exists(File("failed")));
}

// A CSV of a radio's 500 channels, as CHIRP writes it.
std::string RadioCsv(int channels) {
  std::string csv = "Location,Name,Frequency,Duplex,Offset,Tone,Mode,Comment\r\n";
  for (int channel = 1; channel <= channels; ++channel) {
    // The division is between integers, so channels 50 to 59 share 155.500000 and channel 500 gets
    // 200.500000. The expected bank files are worked out with the same formula.
    csv += std::to_string(channel) + ",CH" + std::to_string(channel) + "," +
           std::to_string(150 + channel / 10) + ".500000,,0.000000,,FM,\r\n";
  }
  return csv;
}

TEST_F(CommandLineScanner, ARadiosCsvIsCutIntoBanksOfItsSize) {
  WriteFile(File("radio.csv"), RadioCsv(500));
  // 500 channels in banks of 50 make ten banks, BANK0.#0 to BANK9.#9.
  const Outcome cut =
      RunKelvaro({"import", File("radio.csv"), "--into=" + File("into"), "--bank-size=50"});
  ASSERT_EQ(cut.status, 0) << cut.err;
  const auto banks = Snapshot(File("into"));
  ASSERT_EQ(banks.size(), 10u);
  for (int k = 0; k < 10; ++k) {
    const std::string name = "BANK" + std::to_string(k) + ".#" + std::to_string(k);
    ASSERT_EQ(banks.count(name), 1u) << name;
    const std::string& bank = banks.at(name);
    EXPECT_EQ(bank.substr(0, bank.find("\r\n" + std::to_string(50 * k + 2) + "\r\n")),
              std::to_string(k) + ",\"radio " + std::to_string(k) + "\"\r\n50," +
                  std::to_string(50 * k + 1) + "\r\n" + std::to_string(50 * k + 1) + "\r\n" +
                  std::to_string(150 + (50 * k + 1) / 10) +
                  ".5,\"FM \",\"               \"\r\n"
                  "\"CH" +
                  std::to_string(50 * k + 1) +
                  std::string(18 - std::to_string(50 * k + 1).size(), ' ') +
                  "\",\"                         \"")
        << name;
  }

  // A refused CSV makes no directory.
  const Outcome refused =
      RunKelvaro({"import", File("radio.csv"), "--into=" + File("none"), "--bank-size=31"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err, "kelvaro: " + File("radio.csv") +
                             ": line 498, column 1 (Location): channel 497 is in none of sixteen "
                             "banks of 31 channels (channels 1 to 496)\n");
  EXPECT_FALSE(std::filesystem::exists(File("none")));
}

// A tmpfs of its own, where root may mount one; unmounted at the end.
class SmallDisk {
 public:
  // Mounting needs privileges that a test run may lack. A failure is therefore recorded for the
  // caller to ask about and does not fail the test by itself.
  SmallDisk(const std::string& at, const char* options) : at_(at) {
    mounted_ = ::mount("tmpfs", at.c_str(), "tmpfs", 0, options) == 0;
    // errno is read right after the failed mount, before another call can change it.
    if (!mounted_) why_ = std::strerror(errno);
  }
  ~SmallDisk() {
    // MNT_DETACH takes the mount out of the tree at once even if a file on it is still open. The
    // object is a local of the test, so this happens before the fixture's directory is destroyed.
    if (mounted_) ::umount2(at_.c_str(), MNT_DETACH);
  }
  bool mounted() const { return mounted_; }
  const std::string& why() const { return why_; }

 private:
  std::string at_;
  bool mounted_ = false;
  // The system's reason for a failed mount; empty while mounted() is true.
  std::string why_;
};

TEST_F(CommandLineScanner, AnImportThatFailsHalfWayOnAFullDiskLeavesTheDirectoryAsItWas) {
  // Covers the empty directory "into", so files put there from now on land on the 16 KiB disk,
  // while radio.csv stays outside it.
  SmallDisk disk(File("into"), "size=16k");
  if (!disk.mounted()) GTEST_SKIP() << "no tmpfs for a full disk: " << disk.why();
  WriteFile(File("radio.csv"), RadioCsv(500));
  // The first bank the import writes replaces this file, so its old contents have to be back after
  // the failure.
  WriteFile(File("into/BANK0.#0"), "old");
  {
    // Fills the disk but for a little more than one bank file.
    std::ofstream filler(File("into/FILLER"), std::ios::binary);
    const std::string block(1024, 'x');
    // Nine blocks of 1024 bytes take 9216 of the 16384. Flushing after each one sends it to the
    // disk at once, and the loop ends early if a write fails.
    for (int i = 0; i < 9 && filler; ++i) filler.write(block.data(), block.size()) << std::flush;
  }
  const auto before = Snapshot(File("into"));
  // --force is needed to get as far as the full disk: without it the existing BANK0.#0 would be
  // refused first.
  const Outcome full = RunKelvaro(
      {"import", File("radio.csv"), "--into=" + File("into"), "--bank-size=50", "--force"});
  EXPECT_EQ(full.status, 1);
  EXPECT_NE(full.err.find("No space left on device"), std::string::npos) << full.err;
  EXPECT_EQ(Snapshot(File("into")), before) << "no bank file written, no temporary file left";
}

TEST_F(CommandLineScanner, AReadOnlyBankFileStopsTheWholeImport) {
  using testing::kGroup;
  using testing::kUser;
  ASSERT_EQ(
      RunKelvaro({"export", File("FIRE.#0"), File("AIR.#15"), "--output", File("s.csv")}).status,
      0);
  WriteFile(File("into/FIRE.#0"), "old fire");
  WriteFile(File("into/AIR.#15"), "old air");
  // As root the import runs as an ordinary user, whom the file's mode binds.
  const bool root = ::geteuid() == 0;
  // Mode bits do not hold root back, so the files are given to an ordinary user and the import is
  // run as that user. The directory and the CSV are handed over as well, to be writable and
  // readable for it.
  if (root) {
    for (const char* name : {"into", "into/FIRE.#0", "into/AIR.#15", "s.csv"}) {
      ASSERT_EQ(::chown(File(name).c_str(), kUser, kGroup), 0);
    }
  }
  ::chmod(dir.path().c_str(), 0755);
  ::chmod(File("into/AIR.#15").c_str(), 0444);
  const auto before = Snapshot(File("into"));
  // Describes what went wrong as text instead of using EXPECT, so that one function serves both
  // the direct call and ReportAs, which gives the text back. An empty text means that the run
  // behaved as expected.
  const auto work = [&] {
    const Outcome outcome =
        RunKelvaro({"import", File("s.csv"), "--into=" + File("into"), "--force"});
    std::string said;
    if (outcome.status != 1) said += "status " + std::to_string(outcome.status) + "; ";
    // The user owns the directory, which on POSIX systems is enough to rename a new file over
    // AIR.#15 whatever its mode. The expected refusal means that the import respects the mode of
    // the file itself.
    if (outcome.err !=
        "kelvaro: cannot write '" + File("into") + "/AIR.#15': Permission denied\n") {
      said += "said " + outcome.err;
    }
    return said;
  };
  const std::string report = root ? testing::ReportAs(kUser, kGroup, {}, work) : work();
  EXPECT_EQ(report, "");
  // FIRE.#0 is writable and comes first in the CSV, yet it must still hold its old text: one bank
  // that cannot be written stops both.
  EXPECT_EQ(Snapshot(File("into")), before);
}

TEST_F(CommandLineScanner, ARadiosCsvMergedIntoTheBankKeepsItsTexts) {
  // Channel 1 as the radio gives it back, cut, with a new frequency; channel 5 untouched.
  const std::string radio =
      "Location,Name,Frequency,Mode,Comment\r\n"
      "1,DISPAT,154.145000,FM,\r\n"
      "5,FIRE,460.500000,NFM,\r\n"
      "40,OTHER,146.520000,FM,\r\n";
  const std::string bank = File("POLICE.#3");
  // Location 40 lies outside the bank's channels 1 to 10. Such a row is reported and skipped, and
  // the merge still succeeds.
  const std::string outside = "kelvaro: standard input: location 40 is not a channel of " + bank +
                              " (1 to 10): not merged\n";
  const Outcome merged = RunKelvaro({"import", "-", bank, "--merge"}, radio);
  EXPECT_EQ(merged.status, 0) << merged.err;
  // DISPAT counts as the radio's cut form of "Dispatch", so the frequency is the one difference in
  // channel 1. Row 5 agrees with the bank as it is, which gives 1 changed and 1 kept.
  EXPECT_EQ(merged.err, "kelvaro: " + bank + ": channel 1: frequency 154.1350 -> 154.1450\n" +
                            outside + "kelvaro: " + bank +
                            ": 1 channel changed, 1 kept, 0 not in standard input\n");
  std::string expected = kPoliceFile;
  // Seven characters replaced by seven: apart from the frequency the file must be the same, with
  // the full name, group and comment that the radio's CSV lacks.
  expected.replace(expected.find("154.135"), 7, "154.145");
  EXPECT_EQ(FileBytes(bank), expected);

  // Nothing changed: the file as it was.
  const Outcome again = RunKelvaro({"import", "-", bank, "--merge"}, radio);
  EXPECT_EQ(again.status, 0);
  // The first merge already stored 154.145, so the same CSV now finds both channels equal: 0
  // changed, 2 kept.
  EXPECT_EQ(again.err, outside + "kelvaro: " + bank +
                           ": 0 channels changed, 2 kept, 0 not in standard input\n");
  EXPECT_EQ(FileBytes(bank), expected);

  // Channel 5 pasted in CHIRP at the row of channel 2: refused whole, the file as it was.
  WriteFile(File("radio.csv"),
            "Location,Name,Frequency,Mode,Comment\r\n1,DISPAT,154.145000,FM,\r\n"
            "2,FIRE,460.500000,NFM,\r\n");
  const Outcome renumbered = RunKelvaro({"import", File("radio.csv"), bank, "--merge"});
  EXPECT_EQ(renumbered.status, 1);
  // Channel 2 is empty in the bank, and the row's frequency and name are those of channel 5, so
  // the row is taken for a shifted one. The good row for channel 1 is not merged either.
  EXPECT_EQ(renumbered.err,
            "kelvaro: " + File("radio.csv") +
                ": line 3: location 2 holds 460.5000 'FIRE', channel 2 of " + bank +
                " is empty; 460.5000 'FIRE' is channel 5\nkelvaro: " + File("radio.csv") +
                ": nothing merged: a row holds another channel of " + bank +
                " than its Location, as after a paste in CHIRP, which numbers the pasted memories "
                "one after another from the row it starts at\n");
  EXPECT_EQ(FileBytes(bank), expected);
}

// Every file below a directory, by its path there, with its bytes; a directory as itself.
std::map<std::string, std::string> TreeOf(const std::string& directory) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(directory)) {
    // Paths relative to the directory, so that a file in "into" differs from one of the same name
    // at the top.
    const std::string name = std::filesystem::relative(entry.path(), directory).string();
    // Directories get an entry of their own; an empty one that a command made would otherwise go
    // unnoticed.
    files[name] = entry.is_directory() ? "(directory)" : FileBytes(entry.path().string());
  }
  return files;
}

// A dry run reads, checks and says all that the import says, ends with its exit status, and
// changes nothing: no file is made, written, moved or removed, not even for a moment.
TEST_F(CommandLineScanner, ADryRunSaysWhatTheImportSaysAndWritesNothing) {
  ASSERT_EQ(
      RunKelvaro({"export", File("FIRE.#0"), File("AIR.#15"), "--output=" + File("s.csv")}).status,
      0);
  ASSERT_EQ(RunKelvaro({"export", File("POLICE.#3"), File("police.csv")}).status, 0);
  // Channel 1 with another frequency, so the merge below has a real change to report.
  WriteFile(File("radio.csv"), "Location,Name,Frequency\r\n1,DISPAT,154.145000\r\n");
  // A name that must be cut: the import succeeds but has something to say, and the dry run has to
  // say it too.
  WriteFile(File("long.csv"), "Location,Name,Frequency\n1,A name longer than twenty,154.135\n");
  WriteFile(File("bad.csv"), "Location,Frequency\n1,abc\n");
  struct Case {
    std::vector<std::string> arguments;  // after "import"; @ stands for the test's directory
    // The exit status expected from the real import; the dry run is then held to the same one.
    int status;
  };
  // The order counts, since each case also runs for real and the next one meets its results.
  // "into" is still empty when s.csv goes there, and the merge works on the POLICE.#3 that the
  // forced import has just rewritten.
  const Case cases[] = {
      {{"@/long.csv", "@/NEW.#3"}, 0},
      {{"@/police.csv", "@/POLICE.#3", "--force"}, 0},
      {{"@/police.csv", "@/POLICE.#3"}, 1},
      {{"@/bad.csv", "@/BAD.#3"}, 1},
      {{"@/radio.csv", "@/POLICE.#3", "--merge"}, 0},
      {{"@/s.csv", "--into=@/into"}, 0},
      {{"@/s.csv", "--into=@/made"}, 0},
      {{"@/s.csv", "--into=@/none/made"}, 1},
      {{"@/s.csv", "--into=@/s.csv"}, 1},
  };
  for (const Case& c : cases) {
    std::vector<std::string> arguments = {"import"};
    for (std::string argument : c.arguments) {
      // Replaces the first @ of an argument; none of the cases has more than one.
      if (const std::size_t at = argument.find('@'); at != std::string::npos) {
        argument.replace(at, 1, dir.path());
      }
      arguments.push_back(argument);
    }
    // Every case has at least two arguments after "import", which makes both indexes valid.
    SCOPED_TRACE(arguments[1] + " " + arguments[2]);
    const auto before = TreeOf(dir.path());
    // Non-blocking, so that reading with no event waiting fails at once instead of hanging the
    // test.
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    // Watches for the traces of a file that is made and removed again, or touched without a change
    // in its bytes. Comparing the tree before and after would miss these.
    constexpr std::uint32_t kChanges = IN_CREATE | IN_DELETE | IN_MODIFY | IN_ATTRIB |
                                       IN_CLOSE_WRITE | IN_MOVED_FROM | IN_MOVED_TO;
    ASSERT_GE(inotify_add_watch(watch, dir.path().c_str(), kChanges), 0);
    // A watch on a directory does not reach into its subdirectories, so "into" needs one of its
    // own.
    ASSERT_GE(inotify_add_watch(watch, File("into").c_str(), kChanges), 0);
    std::vector<std::string> dry = arguments;
    dry.push_back("--dry-run");
    const Outcome checked = RunKelvaro(dry);
    char event[4096];
    // A negative result means that no event was queued. Any event would be returned as a positive
    // number of bytes.
    EXPECT_LT(read(watch, event, sizeof event), 0) << "a change in the directory";
    close(watch);
    EXPECT_EQ(TreeOf(dir.path()), before);

    // Runs after the dry run and without the option, on the same unchanged directory, so the two
    // outcomes can be compared directly.
    const Outcome real = RunKelvaro(arguments);
    EXPECT_EQ(real.status, c.status) << real.err;
    EXPECT_EQ(checked.status, real.status);
    // Compares with the real run's own words, so a new message in the import is covered here
    // without a change to the test.
    EXPECT_EQ(checked.err, real.err);
  }
  // Shows that the case with --into=@/made really writes, and that its dry run held back something
  // it could have done.
  EXPECT_TRUE(std::filesystem::exists(File("made/FIRE.#0")));
}

TEST_F(CommandLineRun, ImportsFromStandardInput) {
  const Outcome exported = RunKelvaro({"export", File("POLICE.#3")});
  // Feeds the exported text in unchanged, which makes this a round trip without a CSV file in
  // between.
  const Outcome imported = RunKelvaro({"import", "-", File("BACK.#3"), "--description",
                                       "Police and fire", "--first-channel=1", "--channels=10"},
                                      exported.out);
  EXPECT_EQ(imported.status, 0) << imported.err;
  EXPECT_EQ(FileBytes(File("BACK.#3")), kPoliceFile);
  const Outcome named = RunKelvaro({"import", "-", File("NAMED.#3")}, "Location,Frequency\n5,1\n");
  EXPECT_EQ(named.status, 0) << named.err;
  // There is no file name to take a description from, so "standard input" serves. The 22
  // characters end after the bank size, 1 for the single channel 5.
  EXPECT_EQ(FileBytes(File("NAMED.#3")).substr(0, 22), "3,\"standard input\"\r\n1,");
  const Outcome refused = RunKelvaro({"import", "-", File("BAD.#3")}, "Location,Frequency\n1,x\n");
  EXPECT_EQ(refused.err,
            "kelvaro: standard input: line 2, column 2 (Frequency): 'x' is not a "
            "frequency in MHz\n");
}

// The lists a scanner owner has, from their programs' documented columns (the headers are in
// tests/files/import_formats_test.cpp's fixtures), as the command line takes them.
TEST_F(CommandLineRun, ARadioReferenceDownloadBecomesABank) {
  WriteFile(File("county.csv"),
            "\"Frequency Output\",\"Frequency Input\",\"FCC Callsign\",\"Agency/Category\","
            "Description,\"Alpha Tag\",\"PL Output Tone\",\"PL Input Tone\",Mode,"
            "\"Class Station Code\",Tag\n"
            "\"155.47500\",\"\",\"KA1234\",\"Sheriff\",\"Dispatch\",\"SO Disp\",\"103.5 PL\","
            "\"\",\"FMN\",\"FB2\",\"Law Dispatch\"\n"
            "\"155.59500\",\"\",\"KA1234\",\"Sheriff\",\"Tactical\",\"SO Tac\",\"\",\"\","
            "\"FM\",\"FB2\",\"Law Tac\"\n");
  const Outcome imported = RunKelvaro({"import", File("county.csv"), File("SHERIFF.#2")});
  EXPECT_EQ(imported.status, 0);
  // Columns that find no place in a bank are named on standard error, and the import still
  // succeeds.
  EXPECT_EQ(imported.err, "kelvaro: " + File("county.csv") +
                              ": columns not read: Frequency Input, FCC Callsign, PL Input Tone, "
                              "Class Station Code\n");
  // The list has no channel numbers, so the rows become channels 1 and 2. The agency is the group
  // and the alpha tag the name, FMN becomes NFM, and the tone goes in front of the description:
  // "103.5 PL" and "Dispatch" give "PL 103.5 Dispatch". The second row has no tone and keeps its
  // description alone.
  EXPECT_EQ(FileBytes(File("SHERIFF.#2")),
            "2,\"county\"\r\n2,1\r\n1\r\n155.475,\"NFM\",\"Sheriff        \"\r\n"
            "\"SO Disp             \",\"PL 103.5 Dispatch        \"\r\n2\r\n"
            "155.595,\"FM \",\"Sheriff        \"\r\n\"SO Tac              \","
            "\"Tactical                 \"\r\n\x1a");
}

TEST_F(CommandLineRun, HertzInAMegahertzColumnIsRefusedAndNothingIsWritten) {
  // 118300000 is 118.3 MHz written in hertz. The import does not rescale it, but refuses it and
  // says what the value looks like.
  WriteFile(File("air.csv"), "Name,Frequency,Mode\nTower,118300000,AM\n");
  const Outcome refused = RunKelvaro({"import", File("air.csv"), File("AIR.#1")});
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err, "kelvaro: " + File("air.csv") +
                             ": line 2, column 2 (Frequency): a channel cannot hold the frequency "
                             "118300000 MHz: it must not be 0, and lie above -1000 MHz and below "
                             "10000 MHz; the value looks like hertz or kilohertz, and the column "
                             "is read in MHz\n");
  EXPECT_FALSE(std::filesystem::exists(File("AIR.#1")));
}

TEST_F(CommandLineRun, AFormatIsForcedByName) {
  // Channel and Modulation beside a Location: CHIRP's by its content.
  WriteFile(File("both.csv"), "Channel,Modulation,Location,Frequency\n7,NFM,3,146.52\n");
  const Outcome chirp = RunKelvaro({"import", File("both.csv"), File("A.#1")});
  EXPECT_EQ(chirp.status, 0) << chirp.err;
  // Left to itself the import goes by Location: a bank of one channel, number 3.
  EXPECT_EQ(FileBytes(File("A.#1")).substr(0, 21), "1,\"both\"\r\n1,3\r\n3\r\n146");
  const Outcome scanner =
      RunKelvaro({"import", File("both.csv"), File("B.#1"), "--format=scanner"});
  EXPECT_EQ(scanner.status, 0) << scanner.err;
  // With the format forced, the same row gives channel 7 from the Channel column and NFM from
  // Modulation. Location is then the column left over, as the message says.
  EXPECT_EQ(FileBytes(File("B.#1")).substr(0, 29), "1,\"both\"\r\n1,7\r\n7\r\n146.52,\"NFM");
  EXPECT_EQ(scanner.err, "kelvaro: " + File("both.csv") + ": columns not read: Location\n");
}

TEST_F(CommandLineRun, ListsOfAnyFormatAreCutIntoBanks) {
  std::string bookmarks = "# Frequency ; Name ; Modulation ; Bandwidth ; Tags\n";
  for (int i = 0; i < 30; ++i) {
    // Frequencies here are in hertz, 12500 apart from 446006250. All stay below 447 million, which
    // fits an int.
    bookmarks += std::to_string(446'006'250 + 12'500 * i) + " ; PMR " + std::to_string(i + 1) +
                 " ; Narrow FM ; 12500 ; PMR\n";
  }
  WriteFile(File("bookmarks.csv"), bookmarks);
  std::filesystem::create_directory(File("banks"));
  const Outcome imported =
      RunKelvaro({"import", File("bookmarks.csv"), "--into=" + File("banks"), "--bank-size=20"});
  EXPECT_EQ(imported.status, 0) << imported.err;
  // The twenty-first bookmark, i = 20, opens the second bank: 446006250 + 20 * 12500 = 446256250
  // Hz, or 446.25625 MHz. Just ten bookmarks are left for this bank, yet its size is still the 20
  // asked for.
  EXPECT_EQ(FileBytes(File("banks/BANK1.#1")).substr(0, 63),
            "1,\"bookmarks 1\"\r\n20,21\r\n21\r\n446.25625,\"NFM\",\"PMR            \"\r\n");
  EXPECT_TRUE(std::filesystem::exists(File("banks/BANK0.#0")));
}

// A regular file on standard input is refused by its size before a byte is read, as a named
// one is: this one holds a terabyte of nothing, which reading would take hours over.
TEST_F(CommandLineRun, AHugeFileOnStandardInputIsRefusedByItsSize) {
  const std::string path = File("huge.csv");
  WriteFile(path, "");
  // Extends the empty file without writing data, so it takes up next to no disk space. The LL is
  // needed because a shift by 40 does not fit a 32-bit int.
  ASSERT_EQ(truncate(path.c_str(), 1LL << 40), 0);
  std::FILE* in = std::fopen(path.c_str(), "r");
  ASSERT_NE(in, nullptr);
  testing::MemoryStream err;
  // Calls RunCommand directly: RunKelvaro reads its input from memory, and this test needs a
  // regular file whose size can be asked for.
  const int status =
      RunCommand(ParseCommandLine({"import", "-", File("HUGE.#1")}), stdout, err.get(), in);
  std::fclose(in);
  const std::string said = err.text();
  EXPECT_EQ(status, 1);
  EXPECT_EQ(said, "kelvaro: cannot read standard input: file too large\n");
}

TEST_F(CommandLineRun, AnImportSaysWhatItChangedAndSucceeds) {
  WriteFile(File("cut.csv"),
            "Location,Frequency,Name\r\n1,146.5200004,A name longer than twenty\r\n");
  const Outcome imported = RunKelvaro({"import", File("cut.csv"), File("CUT.#1")});
  EXPECT_EQ(imported.status, 0);
  // The import reports what it altered, in column order, and still ends with 0. 146.5200004 MHz is
  // 146520000.4 Hz, and the part below one hertz is dropped. The name has 25 characters, and its
  // first 20 end in the middle of "twenty".
  EXPECT_EQ(imported.err,
            "kelvaro: " + File("cut.csv") +
                ": line 2, column 2 (Frequency): 146.5200004 MHz is rounded to the hertz: "
                "146.520000\n"
                "kelvaro: " +
                File("cut.csv") +
                ": line 2, column 3 (Name): 'A name longer than twenty' is stored as 'A name "
                "longer than t': cut to 20 characters\n");
  EXPECT_TRUE(std::filesystem::exists(File("CUT.#1")));
}

// Outside texts in messages: whatever bytes a file name or a CSV holds, a message is one line
// of plain text.
TEST_F(CommandLineRun, MessagesQuoteFileNamesAndCsvBytes) {
  // An escape sequence that clears the screen if it reaches a terminal unchanged.
  const std::string clear = "\x1B[2J";
  WriteFile(File("bad\nname\x9B.csv"), "Location,Frequency\n1," + clear + "\n");
  struct Case {
    std::vector<std::string> arguments;
    std::string message;
  };
  const std::vector<Case> cases = {
      {{"import", File("bad\nname\x9B.csv"), File("NEW.#1")},
       "'" + File("bad\\nname\\x9b.csv") +
           "': line 2, column 2 (Frequency): '\\033[2J' is not a frequency in MHz"},
      {{"import", File("none\x1B.csv"), File("NEW.#1")},
       "cannot read '" + File("none\\033.csv") + "': No such file or directory"},
      {{"export", File("NO\tNE.#1")},
       "cannot read '" + File("NO\\tNE.#1") + "': No such file or directory"},
      {
          {"import", "a.csv", "A.#1", "--description=\x1B]0;x\x07"},
          "",
      },  // accepted: a description is bank data, not a message
      {{"import", "a.csv", "\x1B[2J"},
       "'\\033[2J' is no bank file name: NAME.#N, NAME of 1 to 8 letters, digits, _ or -, N "
       "the bank number from 0 to 15\nTry 'kelvaro --help'."},
  };
  for (const Case& c : cases) {
    const Outcome outcome = RunKelvaro(c.arguments);
    // This case is run as well, but its output is not checked; what remains for it is the list of
    // names after the loop.
    if (c.message.empty()) continue;
    EXPECT_EQ(outcome.err, "kelvaro: " + c.message + "\n");
    for (const char byte : outcome.err) {
      // Where char is signed, 0x9B is a negative number and would pass the comparisons unnoticed,
      // hence the conversion.
      const auto value = static_cast<unsigned char>(byte);
      // No control character may come through except the newline. 0x7F is delete, and 0x9B is the
      // one-byte form of the sequence that escape and [ begin.
      EXPECT_FALSE((value < 0x20 && byte != '\n') || value == 0x7F || value == 0x9B) << outcome.err;
    }
  }
  // Apart from the fixture's bank file and the CSV written above, the directory is empty: no
  // refused command left a bank file. Capitals sort before small letters, hence the order.
  EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"POLICE.#3", "bad\nname\x9B.csv"}));
}

TEST(CommandLineWriteErrors, HelpAndVersionSayAWriteErrorAndExit1) {
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"--help"}, std::vector<std::string>{"--version"}}) {
    // Opening /dev/full works, but each write to it fails as on a full disk. Output this short may
    // sit in the stream's buffer, so RunCommand has to flush it to notice the error and return 1.
    std::FILE* full = std::fopen("/dev/full", "w");
    ASSERT_NE(full, nullptr);
    testing::MemoryStream err;
    EXPECT_EQ(RunCommand(ParseCommandLine(arguments), full, err.get()), 1);
    std::fclose(full);

    // A standard output that is closed.
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    // The stream stays open while its descriptor is closed below, so writing it out fails with
    // "Bad file descriptor".
    std::FILE* closed = ::fdopen(fds[1], "w");
    ::close(fds[0]);
    ::close(fds[1]);
    EXPECT_EQ(RunCommand(ParseCommandLine(arguments), closed, err.get()), 1);
    std::fclose(closed);
    // One error stream serves both runs, so the two messages are expected one after the other.
    EXPECT_EQ(err.text(),
              "kelvaro: write error: No space left on device\n"
              "kelvaro: write error: Bad file descriptor\n")
        << arguments[0];
  }
}

}  // namespace
}  // namespace kelvaro
