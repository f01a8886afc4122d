/*
 * Runs the find command's entry point, RunFind, over a scanner directory made for the test and
 * compares exit status, standard output and standard error with exact expectations. Small builders
 * turn a query, a distance in hertz or a choice of text fields into FindOptions; the test then
 * adds the bank files, since their paths exist once the directory does. A table of queries covers
 * which channels match, reduced to bank file and channel. The tests after it pin the full line
 * format, CSV output, unreadable files, a failed write and the parsing of kilohertz.
 */
#include "app/find.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "app/scanner_banks.h"
#include "files/chirp_csv.h"
#include "support/as_user.h"
#include "support/memory_stream.h"

namespace kelvaro {
namespace {

using ScannerDirectory = testing::scanner::Directory;
using testing::Outcome;

// Captured supplies the two streams and returns what was written to them together with RunFind's
// return value, so a test can check all three from one run.
Outcome Find(const FindOptions& options) {
  return testing::Captured(
      [&](std::FILE* out, std::FILE* err) { return RunFind(options, out, err); });
}

// The search starts again at the front after each removal, so part must not be empty: an empty one
// is found at 0 for ever and erases nothing.
std::string Without(std::string text, const std::string& part) {
  for (std::size_t at; (at = text.find(part)) != std::string::npos;) text.erase(at, part.size());
  return text;
}

// The bank file and channel of each line: "POLICE.#3:12".
std::vector<std::string> Matches(const std::string& lines) {
  std::vector<std::string> matches;
  std::istringstream in(lines);
  for (std::string line; std::getline(in, line);) {
    // Cuts at the second colon: "POLICE.#3:1:460.0250" and what follows becomes "POLICE.#3:1". A
    // colon in the directory would shift the cut, so callers strip the path first. A line with
    // fewer than two colons is kept whole.
    matches.push_back(line.substr(0, line.find(':', line.find(':') + 1)));
  }
  return matches;
}

// The options come without bank files, which the test fills in. The matches are in output order:
// by bank file as given, then by channel.
struct QueryCase {
  const char* name;
  FindOptions options;
  std::vector<std::string> matches;
};
// GoogleTest finds this by argument-dependent lookup and prints the case name for a parameter
// instead of its raw bytes.
void PrintTo(const QueryCase& test, std::ostream* out) {
  *out << test.name;
}

FindOptions Query(std::string query) {
  FindOptions options;
  options.query = std::move(query);
  return options;
}
FindOptions Within(std::string query, std::int64_t hertz) {
  FindOptions options = Query(std::move(query));
  options.withinHertz = hertz;
  return options;
}
// With fields given, the text flag stays false, so such cases show that naming a field is enough
// to make a number a text query. The flag must be set before fields is moved from.
FindOptions Text(std::string query, std::vector<TextField> fields = {}) {
  FindOptions options = Query(std::move(query));
  options.text = fields.empty();
  options.fields = std::move(fields);
  return options;
}

class FindQueries : public ::testing::TestWithParam<QueryCase> {
 protected:
  ScannerDirectory scanner;
};

TEST_P(FindQueries, FindTheChannelsThatHoldIt) {
  FindOptions options = GetParam().options;
  // The order here decides the order of the expected matches: POLICE, FIRE, AIR.
  options.bankFiles = {scanner.file("POLICE.#3"), scanner.file("FIRE.#0"), scanner.file("AIR.#15")};
  const Outcome found = Find(options);
  EXPECT_EQ(found.err, "");
  EXPECT_EQ(Matches(Without(found.out, scanner.path() + "/")), GetParam().matches) << found.out;
  // As with grep, finding nothing is status 1, not an error, and the check on err above demands
  // that it is silent.
  EXPECT_EQ(found.status, GetParam().matches.empty() ? 1 : 0);
}

// The distances sit on the edges. Channels 1 and 2 of POLICE are 460.025 and 460.0375 MHz, 12,500
// Hz apart, so 12'500 takes both and 12'499 drops the second. From 460.05 the same distance
// reaches 460.0375 but not 460.025. "851.006" is not a prefix search: it means 851.006000 and
// misses 851.00625. The case names become part of the test names, so they must be unique and free
// of spaces.
INSTANTIATE_TEST_SUITE_P(
    Find, FindQueries,
    ::testing::Values(
        QueryCase{"ExactFrequency", Query("460.025"), {"POLICE.#3:1"}},
        QueryCase{"FourDecimals", Query("460.0250"), {"POLICE.#3:1"}},
        QueryCase{"ToTheHertz", Query("851.00625"), {"POLICE.#3:12"}},
        QueryCase{"AHertzAway", Query("851.006251"), {}},
        QueryCase{"ThreeDecimalsOfSix", Query("851.006"), {}},
        QueryCase{"BelowOneMegahertz", Query(".53"), {"AIR.#15:52"}},
        QueryCase{"BeyondTheLastChannel", Query("1240.0125"), {"FIRE.#0:105"}},
        QueryCase{"NoSuchFrequency", Query("999.9"), {}},
        QueryCase{"WithinIsInclusive", Within("460.025", 12'500), {"POLICE.#3:1", "POLICE.#3:2"}},
        QueryCase{"WithinAHertzLess", Within("460.025", 12'499), {"POLICE.#3:1"}},
        QueryCase{"WithinFromAbove", Within("460.05", 12'500), {"POLICE.#3:2"}},
        QueryCase{"WithinOneHertz", Within("851.006251", 1), {"POLICE.#3:12"}},
        QueryCase{"WithinWide", Within("154", 500'000), {"FIRE.#0:100", "FIRE.#0:102"}},
        QueryCase{"TextInEveryField", Query("fire"), {"POLICE.#3:5", "FIRE.#0:100"}},
        QueryCase{"CaseDoesNotMatter", Query("FiRe"), {"POLICE.#3:5", "FIRE.#0:100"}},
        QueryCase{"Location", Text("fire", {TextField::Location}), {"POLICE.#3:5"}},
        QueryCase{"Description", Text("fire", {TextField::Description}), {"FIRE.#0:100"}},
        QueryCase{"Other", Text("primary", {TextField::Other}), {"POLICE.#3:1"}},
        QueryCase{
            "Mode", Text("nfm", {TextField::Mode}), {"POLICE.#3:1", "POLICE.#3:2", "FIRE.#0:105"}},
        QueryCase{"TwoFields", Text("d", {TextField::Location, TextField::Mode}), {"POLICE.#3:12"}},
        QueryCase{"TextOfCapitalsAndSmallLetters", Query("hall"), {"POLICE.#3:1", "POLICE.#3:2"}},
        QueryCase{"ANumberIsAFrequency", Query("911"), {}},
        QueryCase{"ANumberAsText", Text("911"), {"POLICE.#3:5", "FIRE.#0:102"}},
        QueryCase{
            "AFieldMakesItText", Text("911", {TextField::Other}), {"POLICE.#3:5", "FIRE.#0:102"}},
        QueryCase{"NoSuchText", Query("marine"), {}},
        QueryCase{"ACharacterTheBanksCannotHold", Query("日本"), {}}),
    [](const ::testing::TestParamInfo<QueryCase>& info) { return std::string(info.param.name); });

TEST(Find, WritesOneLineAMatchThatSplitsAtTabs) {
  ScannerDirectory scanner;
  // Takes in a channel on either side: 460.025 lies 5,000 Hz below and 460.0375 lies 7,500 Hz
  // above.
  FindOptions options = Within("460.03", 10'000);
  options.bankFiles = {scanner.file("POLICE.#3"), scanner.file("FIRE.#0")};
  const Outcome found = Find(options);
  EXPECT_EQ(found.status, 0);
  // An empty last field keeps its tab, so a script that splits at tabs gets the same number of
  // fields from both lines.
  EXPECT_EQ(Without(found.out, scanner.path() + "/"),
            "POLICE.#3:1:460.0250\tNFM\tCITY HALL ANNEX\tPOLICE DISPATCH NORT\tPRIMARY DISPATCH\n"
            "POLICE.#3:2:460.0375\tNFM\tCity hall\tPolice tac 2\t\n");

  options = Query("1240.0125");
  options.bankFiles = {scanner.file("FIRE.#0")};
  EXPECT_EQ(Without(Find(options).out, scanner.path() + "/"),
            "FIRE.#0:105:1240.0125\tNFM\tHill top\tLink\t\n");
  // Four decimals are the least shown; 851.00625 needs a fifth and gets it, so the frequency is
  // not rounded here as it is in the list view.
  options = Text("trunk");
  options.bankFiles = {scanner.file("POLICE.#3")};
  EXPECT_EQ(Without(Find(options).out, scanner.path() + "/"),
            "POLICE.#3:12:851.00625\tP25\tDowntown\tTrunk control\t\n");
}

TEST(Find, AsCsvGivesTheRowsOfAnExportOfTheBanks) {
  ScannerDirectory scanner;
  FindOptions options = Query("fire");
  options.format = FindFormat::Csv;
  options.bankFiles = {scanner.file("POLICE.#3"), scanner.file("FIRE.#0"), scanner.file("AIR.#15")};
  const Outcome found = Find(options);
  ASSERT_EQ(found.status, 0) << found.err;

  testing::Bank police = testing::scanner::Police();
  testing::Bank fire = testing::scanner::Fire();
  // ExportCsv gets pointers to these two, so they must outlive the call. They bear the bare file
  // names, without the directory.
  NamedBank policeBank{"POLICE.#3", police.header, std::move(police.row)};
  NamedBank fireBank{"FIRE.#0", fire.header, std::move(fire.row)};
  std::istringstream exported(ExportCsv({&policeBank, &fireBank}));
  std::string expected;
  for (std::string line; std::getline(exported, line);) {
    const bool header = expected.empty();
    // The header is the first line, met while expected is still empty. After it come channels 5
    // and 100, the two that hold "fire". Matching at position 0 with the comma keeps "105," from
    // passing for "5,".
    if (header || line.rfind("5,", 0) == 0 || line.rfind("100,", 0) == 0) expected += line + "\n";
  }
  EXPECT_EQ(found.out, expected);
  // One header and two rows. Without this count, an export that lacked the rows would agree with a
  // search that lacked them too.
  EXPECT_EQ(std::count(found.out.begin(), found.out.end(), '\n'), 3);

  options.query = "marine";
  EXPECT_EQ(Find(options).out, "") << "no header line without a match";
}

TEST(Find, SaysWhichBankFilesItCannotReadAndSearchesTheOthers) {
  ScannerDirectory scanner;
  scanner.write("JUNK.#1", "not a bank");
  ::chmod(scanner.path().c_str(), 0755);
  ::chmod(scanner.file("FIRE.#0").c_str(), 0);
  // FIRE holds a match on channel 100, so its absence from the output shows that the file was not
  // read. AIR comes last, behind the three failures, and has no match.
  FindOptions options = Query("fire");
  options.bankFiles = {scanner.file("POLICE.#3"), scanner.file("FIRE.#0"), scanner.file("JUNK.#1"),
                       scanner.file("NONE.#2"), scanner.file("AIR.#15")};
  // As root every file can be read: the search runs as an ordinary user.
  const auto work = [&] {
    // Differences are gathered as text rather than with EXPECT, so the result can be handed back
    // through ReportAs; an empty string means that all agreed.
    const Outcome found = Find(options);
    std::string said;
    // A file that cannot be read outweighs a match: the status is 2 although POLICE has one.
    if (found.status != 2) said += "status " + std::to_string(found.status) + "\n";
    const std::string expectedOut =
        scanner.file("POLICE.#3") + ":5:453.5000\tFM\tFire station 2\tMutual aid\tCall 911 line\n";
    if (found.out != expectedOut) said += "out " + found.out;
    // The messages follow the order of bankFiles and tell a file that cannot be opened from one
    // that opens but does not parse.
    const std::string expectedErr =
        "kelvaro: cannot read '" + scanner.file("FIRE.#0") + "': Permission denied\n" +
        "kelvaro: '" + scanner.file("JUNK.#1") + "' is not a bank file: bank file ends inside a " +
        "record\nkelvaro: cannot read '" + scanner.file("NONE.#2") +
        "': No such file or directory\n";
    if (found.err != expectedErr) said += "err " + found.err;
    return said;
  };
  EXPECT_EQ(
      ::geteuid() == 0 ? testing::ReportAs(testing::kUser, testing::kGroup, {}, work) : work(), "");
}

TEST(Find, AWriteErrorIsTrouble) {
  ScannerDirectory scanner;
  FindOptions options = Query("fire");
  options.bankFiles = {scanner.file("POLICE.#3")};
  // On Linux this device opens normally and fails writes with ENOSPC. Buffered output may not meet
  // the error until it is flushed, so RunFind has to notice it before it returns.
  std::FILE* full = std::fopen("/dev/full", "w");
  ASSERT_NE(full, nullptr);
  testing::MemoryStream err;
  EXPECT_EQ(RunFind(options, full, err.get()), 2);
  std::fclose(full);
  EXPECT_EQ(err.text(), "kelvaro: write error: No space left on device\n");
}

// An empty optional means refused, which differs from "0", a valid distance of 0 Hz. Trailing
// zeros do no harm, but "12.0005" is 12,000.5 Hz and is refused rather than rounded. Signs below
// zero, units and exponents are refused too.
TEST(Find, ReadsKilohertzExactlyToTheHertz) {
  const std::vector<std::pair<const char*, std::optional<std::int64_t>>> cases = {
      {"12.5", 12'500},  {"6.25", 6'250},     {"0", 0},      {"0.001", 1},
      {"25", 25'000},    {"12.5000", 12'500}, {"+5", 5'000}, {"12.0005", {}},
      {"0.0000001", {}}, {"-1", {}},          {"", {}},      {"abc", {}},
      {"12.5kHz", {}},   {"1e3", {}},
  };
  for (const auto& [text, hertz] : cases) EXPECT_EQ(KilohertzAsHertz(text), hertz) << text;
}

}  // namespace
}  // namespace kelvaro
