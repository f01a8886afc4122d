// The command lines of find, list and print: what their options set, what is wrong with them,
// and their usages.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/command_line_cases.h"
#include "support/memory_stream.h"

namespace kelvaro {
namespace {

using Action = CommandLine::Action;

using testing::ToldCase;

// Has no state of its own; it exists so that the find, list and print cases below share one test
// body.
class BankCommandLine : public ::testing::TestWithParam<ToldCase> {};

// ExpectTold adds "kelvaro: " and a line end to the text of a Wrong case, so the cases give the
// bare message. For any other action the text is what Told builds from the parsed options.
TEST_P(BankCommandLine, TakesTheOptionsOfItsCommand) {
  testing::ExpectTold(GetParam());
}

// Told writes query, text, fields, distance, csv and banks in that order, whatever the order of
// the arguments. The distance is typed in kilohertz and held in hertz: 12.5 becomes 12500 and
// 0.001 becomes 1, while 12.0005 would need half a hertz and is refused. Long options may be
// shortened while they stay unique: "--fi" and "--fo" work, "--f" fits both. "--text" or "--field"
// turns 460 into text, which "--within" cannot measure from. An empty query is accepted, an empty
// file name is not, and "--" lets a query start with a dash.
INSTANTIATE_TEST_SUITE_P(
    Find, BankCommandLine,
    ::testing::Values(
        ToldCase{
            {"find", "460.025", "A.#1", "B.#2"}, Action::Find, "query=460.025 bank=A.#1 bank=B.#2"},
        ToldCase{{"find", "460.025"}, Action::Find, "query=460.025"},
        ToldCase{{"find", "--within=12.5", "460.025"}, Action::Find, "query=460.025 within=12500"},
        ToldCase{{"find", "460", "--w", "0.001"}, Action::Find, "query=460 within=1"},
        ToldCase{{"find", "fire", "--field=location", "--fi", "mode", "*.#*"},
                 Action::Find,
                 "query=fire field=location field=mode bank=*.#*"},
        ToldCase{{"find", "--text", "911"}, Action::Find, "query=911 text"},
        ToldCase{{"--text", "find", "911"}, Action::Find, "query=911 text"},
        ToldCase{{"find", "--fo=csv", "fire"}, Action::Find, "query=fire csv"},
        ToldCase{{"find", "", "A.#1"}, Action::Find, "query= bank=A.#1"},
        ToldCase{{"find", "--", "-5"}, Action::Find, "query=-5"},
        ToldCase{{"find", "--he"}, Action::Help, ""},
        ToldCase{{"find"}, Action::Wrong, "find needs a query: kelvaro find QUERY [BANKFILE]..."},
        ToldCase{{"find", "fire", "--within=1"},
                 Action::Wrong,
                 "option '--within' needs a frequency in MHz to look for, not the text 'fire'"},
        ToldCase{{"find", "--text", "--within=1", "460"},
                 Action::Wrong,
                 "option '--within' needs a frequency in MHz to look for, not the text '460'"},
        ToldCase{{"find", "--field=mode", "--within=1", "460"},
                 Action::Wrong,
                 "option '--within' needs a frequency in MHz to look for, not the text '460'"},
        ToldCase{{"find", "--within=12.0005", "460"},
                 Action::Wrong,
                 "invalid distance '12.0005': kilohertz, a decimal number to the hertz (at most "
                 "three decimals)"},
        ToldCase{{"find", "--within=-1", "460"},
                 Action::Wrong,
                 "invalid distance '-1': kilohertz, a decimal number to the hertz (at most three "
                 "decimals)"},
        ToldCase{{"find", "--field=colour", "x"},
                 Action::Wrong,
                 "invalid field 'colour': description, location, other or mode"},
        ToldCase{{"find", "--format=json", "x"},
                 Action::Wrong,
                 "invalid format 'json': the format is csv"},
        ToldCase{{"find", "--f=x", "x"},
                 Action::Wrong,
                 "option '--f=x' is ambiguous; possibilities: '--field' '--format'"},
        ToldCase{{"find", "\xFF"}, Action::Wrong, "the query '\\xff' is not UTF-8 text"},
        ToldCase{{"find", "x", ""}, Action::Wrong, "a file name cannot be empty"},
        ToldCase{{"find", "x", "--output=y"}, Action::Wrong, "unrecognized option '--output=y'"},
        ToldCase{{"find", "x", "--all"}, Action::Wrong, "unrecognized option '--all'"}));

// Unlike find and print, list needs no operand. Told writes the order every time, so the default
// and an explicit "--sort=channel" both give "sort=channel". Options may stand between file names,
// and the files keep their order. "--text" is refused here because it is an option of find, not of
// list.
INSTANTIATE_TEST_SUITE_P(
    List, BankCommandLine,
    ::testing::Values(
        ToldCase{{"list"}, Action::List, "sort=channel"},
        ToldCase{{"list", "A.#1", "--sort=frequency", "--all", "B.#2"},
                 Action::List,
                 "sort=frequency all bank=A.#1 bank=B.#2"},
        ToldCase{{"list", "--s", "description"}, Action::List, "sort=description"},
        ToldCase{{"list", "--a", "--sort=channel"}, Action::List, "sort=channel all"},
        ToldCase{{"list", "-h"}, Action::Help, ""},
        ToldCase{{"list", "--sort=size"},
                 Action::Wrong,
                 "invalid order 'size': channel, frequency or description"},
        ToldCase{{"list", "--sort"}, Action::Wrong, "option '--sort' requires an argument"},
        ToldCase{{"list", "--text"}, Action::Wrong, "unrecognized option '--text'"},
        ToldCase{{"list", ""}, Action::Wrong, "a file name cannot be empty"}));

// The counts 0 and 100 lie just outside the accepted range and 99 is its upper end. CardStream
// would take 100 as 99, but the command line refuses it instead. Told puts the bank last even
// where it was typed first. Exactly one of "--cards" and "--report" must be given, with exactly
// one bank file, and "--raw" only counts together with "--output". "--rep" is long enough to be
// unique, while "--r" fits both "--report" and "--raw".
INSTANTIATE_TEST_SUITE_P(
    Print, BankCommandLine,
    ::testing::Values(
        ToldCase{{"print", "A.#1", "--cards=10"}, Action::Print, "cards=10 bank=A.#1"},
        ToldCase{{"print", "--c", "99", "A.#1"}, Action::Print, "cards=99 bank=A.#1"},
        ToldCase{{"print", "A.#1", "--report", "--output=-"},
                 Action::Print,
                 "report output=- bank=A.#1"},
        ToldCase{{"print", "A.#1", "--rep", "--o", "r.txt", "--raw"},
                 Action::Print,
                 "report output=r.txt raw bank=A.#1"},
        ToldCase{{"print", "--help"}, Action::Help, ""},
        ToldCase{{"print", "A.#1", "--cards=0"},
                 Action::Wrong,
                 "invalid number of channels per card '0': a whole number from 1 to 99"},
        ToldCase{{"print", "A.#1", "--cards=100"},
                 Action::Wrong,
                 "invalid number of channels per card '100': a whole number from 1 to 99"},
        ToldCase{{"print", "A.#1", "--cards=1.5"},
                 Action::Wrong,
                 "invalid number of channels per card '1.5': a whole number from 1 to 99"},
        ToldCase{{"print", "A.#1", "--cards=-3"},
                 Action::Wrong,
                 "invalid number of channels per card '-3': a whole number from 1 to 99"},
        ToldCase{{"print", "A.#1"}, Action::Wrong, "print needs --cards=N or --report"},
        ToldCase{{"print", "A.#1", "--cards=5", "--report"},
                 Action::Wrong,
                 "options '--cards' and '--report' do not go together"},
        ToldCase{{"print", "A.#1", "--report", "--raw"},
                 Action::Wrong,
                 "option '--raw' belongs to --output"},
        ToldCase{{"print", "--report"},
                 Action::Wrong,
                 "print needs a bank file: kelvaro print BANKFILE --cards=N|--report"},
        ToldCase{{"print", "A.#1", "B.#2", "--report"}, Action::Wrong, "extra operand 'B.#2'"},
        ToldCase{{"print", "A.#1", "--report", "--output="},
                 Action::Wrong,
                 "a file name cannot be empty"},
        ToldCase{{"print", "A.#1", "--r"},
                 Action::Wrong,
                 "option '--r' is ambiguous; possibilities: '--report' '--raw'"},
        ToldCase{
            {"print", "A.#1", "--report", "--all"}, Action::Wrong, "unrecognized option '--all'"}));

// Parses and runs the arguments and returns what the command wrote to its output stream. Error
// text goes to the test's own stderr and is not part of the result. The exit status is handed back
// only when the caller passes a place for it.
std::string Output(const std::vector<std::string>& arguments, int* status = nullptr) {
  testing::MemoryStream out;
  const int exit = RunCommand(ParseCommandLine(arguments), out.get(), stderr);
  if (status != nullptr) *status = exit;
  return out.text();
}

TEST(BankCommandLineHelp, EachCommandHasItsUsageAndTheProgramsNamesThemAll) {
  for (const char* command : {"find", "list", "print"}) {
    // Starts at a value other than success, so the 0 expected below has to come from RunCommand.
    int status = -1;
    const std::string usage = Output({command, "--help"}, &status);
    EXPECT_EQ(status, 0);
    // Searching backwards from position 0 can match only at the very start, so this checks that
    // the usage begins with these words. The blank after the command keeps a longer word from
    // matching.
    EXPECT_EQ(usage.rfind(std::string("Usage: kelvaro ") + command + " ", 0), 0u) << usage;
    EXPECT_NE(usage.find("Exit status"), std::string::npos) << usage;
    std::size_t lineStart = 0;
    // Measures each line without its line end: in "a\nbc\n" the ends are found at 1 and 4, giving
    // lengths 1 and 2. Text after the last line end is not measured, so a usage has to end with
    // one to be checked in full.
    for (std::size_t end; (end = usage.find('\n', lineStart)) != std::string::npos;) {
      EXPECT_LE(end - lineStart, 80u) << usage.substr(lineStart, end - lineStart);
      // Steps past the line end just found; without the 1, the next search would find the same one
      // again and the loop would not finish.
      lineStart = end + 1;
    }
  }
  const std::string usage = Output({"--help"});
  // The find and list entries include their line end, so nothing may follow them on the line. The
  // print entry has none and leaves room for more text after it.
  for (const char* line : {"  or:  kelvaro find [OPTION]... QUERY [BANKFILE]...\n",
                           "  or:  kelvaro list [OPTION]... [BANKFILE]...\n",
                           "  or:  kelvaro print BANKFILE --cards=N|--report"}) {
    EXPECT_NE(usage.find(line), std::string::npos) << line;
  }
  EXPECT_NE(usage.find("find follows grep(1)"), std::string::npos);
  // Asking for help on export gives the program's general usage, compared here character for
  // character, and not one of its own as find, list and print have.
  EXPECT_EQ(Output({"export", "--help"}), usage);
}

}  // namespace
}  // namespace kelvaro
