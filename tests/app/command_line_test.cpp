#include "app/command_line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace kelvaro {
namespace {

using Action = CommandLine::Action;

struct ParseCase {
  std::vector<std::string> arguments;
  Action action;
  std::string problem;  // for Action::Wrong
};
// A byte that is not printable ASCII is written as \x and two hex digits, so the test listing
// stays text.
void PrintTo(const ParseCase& test, std::ostream* out) {
  *out << "kelvaro";
  for (const std::string& argument : test.arguments) {
    *out << " ";
    for (const char c : argument) {
      const auto byte = static_cast<unsigned char>(c);
      if (byte >= 0x20 && byte < 0x7F) {
        *out << c;
      } else {
        constexpr char kHex[] = "0123456789ABCDEF";
        *out << "\\x" << kHex[byte >> 4] << kHex[byte & 15];
      }
    }
  }
}

class CommandLineParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(CommandLineParse, TakesTheArgumentsTheGnuWay) {
  const CommandLine command = ParseCommandLine(GetParam().arguments);
  EXPECT_EQ(command.action, GetParam().action);
  EXPECT_EQ(command.problem, GetParam().problem);
}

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
        ParseCase{{"--fo", "import", "a.csv", "police.#15"}, Action::Import, ""},
        ParseCase{{"--bogus"}, Action::Wrong, "unrecognized option '--bogus'"},
        ParseCase{{"-x"}, Action::Wrong, "invalid option -- 'x'"},
        ParseCase{{"--f", "import", "a.csv", "A.#1"},
                  Action::Wrong,
                  "option '--f' is ambiguous; possibilities: '--first-channel' '--force'"},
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
        ParseCase{{"--force", "A.#1"}, Action::Wrong, "option '--force' belongs to import"},
        ParseCase{{"export", "A.#1", "--channels=5"},
                  Action::Wrong,
                  "option '--channels' belongs to import"},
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

TEST(CommandLineParse, KeepsWhatImportIsTold) {
  const CommandLine command =
      ParseCommandLine({"import", "~/in.csv", "banks/fire-2.#12", "--description", "Fire",
                        "--first-channel=-5", "--channels", "20", "--force"});
  EXPECT_EQ(command.csvFile, "~/in.csv");
  EXPECT_EQ(command.bankFile, "banks/fire-2.#12");
  EXPECT_EQ(command.bankNumber, 12);
  EXPECT_EQ(command.description, "Fire");
  EXPECT_EQ(command.firstChannel, -5);
  EXPECT_EQ(command.channelCount, 20);
  EXPECT_TRUE(command.force);
}

// The command's output: what it wrote to standard output and standard error, and its status.
struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
};

Outcome RunKelvaro(const std::vector<std::string>& arguments) {
  char* outBuffer = nullptr;
  char* errBuffer = nullptr;
  std::size_t outSize = 0;
  std::size_t errSize = 0;
  std::FILE* out = open_memstream(&outBuffer, &outSize);
  std::FILE* err = open_memstream(&errBuffer, &errSize);
  Outcome outcome;
  outcome.status = RunCommand(ParseCommandLine(arguments), out, err);
  std::fclose(out);
  std::fclose(err);
  outcome.out.assign(outBuffer, outSize);
  outcome.err.assign(errBuffer, errSize);
  std::free(outBuffer);
  std::free(errBuffer);
  return outcome;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::vector<std::string> Names(const std::string& directory) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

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

class CommandLineRun : public ::testing::Test {
 protected:
  void SetUp() override { WriteFile(dir.file("POLICE.#3"), kPoliceFile); }
  std::string File(const std::string& name) const { return dir.file(name); }

  testing::TempDir dir;
};

TEST_F(CommandLineRun, HelpAndVersionGoToStandardOutput) {
  const Outcome help = RunKelvaro({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("Usage: kelvaro [FILE]\n", 0), 0u) << help.out;
  EXPECT_EQ(help.err, "");
  const Outcome version = RunKelvaro({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out.rfind("kelvaro ", 0), 0u);
  EXPECT_EQ(version.out.back(), '\n');
  EXPECT_EQ(version.err, "");
}

TEST_F(CommandLineRun, AWrongCommandLineSaysWhatAndWhereToLook) {
  const Outcome wrong = RunKelvaro({"--channels=5"});
  EXPECT_EQ(wrong.status, 2);
  EXPECT_EQ(wrong.out, "");
  EXPECT_EQ(wrong.err, "kelvaro: option '--channels' belongs to import\nTry 'kelvaro --help'.\n");
}

TEST_F(CommandLineRun, ExportsToAFileOrStandardOutputAndImportsBack) {
  const Outcome toOutput = RunKelvaro({"export", File("POLICE.#3")});
  ASSERT_EQ(toOutput.status, 0) << toOutput.err;
  EXPECT_EQ(toOutput.out.substr(0, 18), "Location,Name,Freq");
  EXPECT_NE(toOutput.out.find("\r\n5,Fire,460.500000,"), std::string::npos) << toOutput.out;

  ASSERT_EQ(RunKelvaro({"export", File("POLICE.#3"), File("police.csv")}).status, 0);
  EXPECT_EQ(ReadFile(File("police.csv")), toOutput.out);

  const Outcome back = RunKelvaro({"import", File("police.csv"), File("BACK.#3"), "--description",
                                   "Police and fire", "--first-channel", "1", "--channels", "10"});
  EXPECT_EQ(back.status, 0) << back.err;
  EXPECT_EQ(back.out + back.err, "");
  EXPECT_EQ(ReadFile(File("BACK.#3")), kPoliceFile);
}

TEST_F(CommandLineRun, ImportWithoutOptionsNamesTheBankAfterTheFile) {
  ASSERT_EQ(RunKelvaro({"export", File("POLICE.#3"), File("county.fire.csv")}).status, 0);
  ASSERT_EQ(RunKelvaro({"import", File("county.fire.csv"), File("FIRE.#7")}).status, 0);
  const std::string bank = ReadFile(File("FIRE.#7"));
  EXPECT_EQ(bank.substr(0, bank.find("\r\n1\r\n")), "7,\"county.fire\"\r\n5,1");
}

TEST_F(CommandLineRun, AnExistingBankFileIsReplacedOnlyWithForce) {
  ASSERT_EQ(RunKelvaro({"export", File("POLICE.#3"), File("police.csv")}).status, 0);
  WriteFile(File("OLD.#3"), "old");
  const Outcome kept = RunKelvaro({"import", File("police.csv"), File("OLD.#3")});
  EXPECT_EQ(kept.status, 1);
  EXPECT_EQ(kept.err, "kelvaro: '" + File("OLD.#3") + "' exists already; --force replaces it\n");
  EXPECT_EQ(ReadFile(File("OLD.#3")), "old");
  EXPECT_EQ(RunKelvaro({"import", File("police.csv"), File("OLD.#3"), "--force"}).status, 0);
  EXPECT_EQ(ReadFile(File("OLD.#3")).substr(0, 6), "3,\"pol");
}

TEST_F(CommandLineRun, AnExportNeverReplacesItsOwnBankFile) {
  const Outcome same =
      RunKelvaro({"export", File("POLICE.#3"), "--output", dir.path() + "/./POLICE.#3"});
  EXPECT_EQ(same.status, 2);
  EXPECT_EQ(same.err, "kelvaro: '" + dir.path() + "/./POLICE.#3' is the bank file '" +
                          File("POLICE.#3") +
                          "' itself: the export would replace it\n"
                          "Try 'kelvaro --help'.\n");
  EXPECT_EQ(ReadFile(File("POLICE.#3")), kPoliceFile);
}

// Bad input: a message that names the file (and the line and column), status 1, nothing written.
struct BadInputCase {
  const char* name;
  std::vector<std::string> arguments;  // "@" stands for the test's directory
  std::string message;
};
void PrintTo(const BadInputCase& test, std::ostream* out) {
  *out << test.name;
}

class CommandLineBadInput : public CommandLineRun,
                            public ::testing::WithParamInterface<BadInputCase> {};

TEST_P(CommandLineBadInput, IsRefusedAndWritesNothing) {
  WriteFile(File("bad.csv"), "Location,Frequency\r\n1,146.52\r\n2,abc\r\n");
  WriteFile(File("name.csv"), "Location,Name\r\n1,A\r\n");
  WriteFile(File("TRUNC.#1"), "1,\"CUT\"\r\n10,1\r\n1\r\n146.52,\"FM \"");
  const auto expand = [&](std::string text) {
    for (std::size_t at; (at = text.find('@')) != std::string::npos;)
      text.replace(at, 1, dir.path());
    return text;
  };
  std::vector<std::string> arguments;
  for (const std::string& argument : GetParam().arguments) arguments.push_back(expand(argument));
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
                     "@/name.csv: line 1: the header line names no Frequency column"},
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
  testing::TempDir home;
  std::filesystem::create_directories(home.file("banks"));
  const std::string oldHome = std::getenv("HOME") != nullptr ? std::getenv("HOME") : "";
  ::setenv("HOME", home.path().c_str(), 1);
  const std::string path = BankFileToOpen(ParseCommandLine({home.file("banks/Police.#3")}));
  const std::string root = BankFileToOpen(ParseCommandLine({"/srv/Fire.#2"}));
  const std::string none = BankFileToOpen(ParseCommandLine({}));
  ::setenv("HOME", oldHome.c_str(), 1);
  EXPECT_EQ(path, "C:\\banks\\Police.#3");
  EXPECT_EQ(root, "Z:\\srv\\Fire.#2");
  EXPECT_EQ(none, "");
}

}  // namespace
}  // namespace kelvaro
