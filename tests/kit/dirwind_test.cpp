/*
 * Checks DIRLIST and its helpers: which entries the letters select, how a bare mask is completed,
 * how dates and times are written, and what the tables hold after a fault. Most tests queue
 * listings as passes on a ListingPlatform, which the fixture hands to the kit through ResetKit,
 * then compare names, details and recorded patterns. The last group uses real files in a temporary
 * directory that the kit sees as a drive. Slot 0 of both tables is a placeholder, so results start
 * at index 1. The number of recorded patterns picks the pass, so clearing them returns to the
 * first one.
 */
#include "kit/dirwind.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/state.h"
#include "platform/scripted.h"
#include "support/listing.h"

namespace kelvaro {
namespace {

using kit::DetailTable;
using kit::DirectoryDetail;
using kit::NameTable;

// The test platform with a directory listing of the test's own, pass by pass: attribute bytes
// that no Linux directory has (hidden, archive, volume label) and directories that change
// between the two passes.
class ListingPlatform : public ScriptedPlatform {
 public:
  // The pattern is recorded before anything can fail, so a search that throws is counted too. That
  // count then picks the listing: the first search gets passes[0], the second passes[1], and later
  // ones repeat the last pass.
  std::vector<DirectoryEntry> listDirectory(const std::string& pattern,
                                            int attributeMask) override {
    patterns.push_back(pattern);
    if (fault) throw Fault(*fault);
    // Without this return, passes.size() - 1 would wrap round to the largest size_t and the index
    // below would lie outside the vector.
    if (passes.empty()) return {};
    std::size_t pass = std::min(patterns.size() - 1, passes.size() - 1);
    return testing::EntriesTaken(passes[pass], attributeMask);
  }
  // Goes through listDirectory, so a search for names alone is recorded, moves on to the next pass
  // and throws the set fault in the same way.
  std::vector<std::string> listNames(const std::string& pattern, int attributeMask) override {
    return testing::NamesOf(listDirectory(pattern, attributeMask));
  }
  std::vector<std::vector<DirectoryEntry>> passes;
  std::vector<std::string> patterns;
  // Stays set until a test resets it; the throw itself does not clear it.
  std::optional<FaultNumber> fault;
};

// The date and time keep the defaults of DirectoryEntry, which a test further down sees as
// 01-01-1980 and 12:00a.
DirectoryEntry Entry(const std::string& name, int attribute, std::int64_t size = 0) {
  DirectoryEntry entry;
  entry.name = name;
  entry.attribute = attribute;
  entry.size = size;
  return entry;
}

// The attribute bytes are sums of bits, so one entry can answer to several letters: LOCKED.#4 is 1
// + 32 and is found by "R" as well as "A". The volume label must stay last, because
// NamesAloneAreThoseOfTheWholeListing cuts off the last element to leave it out.
const std::vector<DirectoryEntry> kMixedKinds = {
    Entry("PLAIN", 16),     Entry("HIDDEN", 16 | 2),       Entry("ORDINARY.#1", 0),
    Entry("LISTED.#2", 64), Entry("ARCHIVE.#3", 32),       Entry("LOCKED.#4", 1 | 32),
    Entry("SYSTEM.#5", 4),  Entry("MYVOLUME.LBL", 8 | 32),
};

class DirectoryReaderTest : public ::testing::Test {
 protected:
  void SetUp() override { kit::ResetKit(platform); }

  // Runs DIRLIST and gives the names it found, in order.
  std::vector<std::string> List(const std::string& mask, std::string letters) {
    // If DIRLIST left this value alone, the size check below would ask for an empty table and fail
    // on the placeholder in slot 0.
    int count = -1;
    kit::DIRLIST(mask, letters, count, names, details);
    EXPECT_EQ(names.size(), static_cast<std::size_t>(count) + 1);
    std::vector<std::string> found;
    for (std::size_t i = 1; i < names.size(); ++i) found.push_back(names[i]);
    return found;
  }

  ListingPlatform platform;
  NameTable names;
  DetailTable details;
};

TEST_F(DirectoryReaderTest, LettersChooseTheKindsOfEntry) {
  platform.passes = {kMixedKinds};
  struct Case {
    const char* letters;
    std::vector<std::string> expected;
  };
  // One matching bit is enough: HIDDEN is 16 + 2, so "D" finds it and so does "H". The label is
  // the exception, for "A" does not list it although its archive bit is set. A repeated letter
  // changes nothing, and "L" alone finds nothing, like letters without a meaning.
  const Case cases[] = {
      // Everything but the plain directory; the archived volume label counts as a label.
      {"AHSRVOL",
       {"HIDDEN", "ORDINARY.#1", "LISTED.#2", "ARCHIVE.#3", "LOCKED.#4", "SYSTEM.#5",
        "MYVOLUMELBL"}},
      {"O", {"ORDINARY.#1", "LISTED.#2"}},
      {"A", {"ARCHIVE.#3", "LOCKED.#4"}},
      {"D", {"PLAIN", "HIDDEN"}},
      {"V", {"MYVOLUMELBL"}},
      {"RR", {"LOCKED.#4"}},
      {"hs", {"HIDDEN", "SYSTEM.#5"}},
      {"L", {}},
      {"XYZ", {}},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(List("*.*", c.letters), c.expected) << c.letters;
}

TEST_F(DirectoryReaderTest, LettersAreUpperCasedInPlace) {
  // DIRLIST is called directly here because List passes on its own copy of the letters, which
  // would hide the change.
  std::string letters = "ahsrvol";
  int count = 0;
  kit::DIRLIST("*.#*", letters, count, names, details);
  EXPECT_EQ(letters, "AHSRVOL");
}

TEST_F(DirectoryReaderTest, LetterMaskAndAttributeValue) {
  // Letters are joined as bits, not added up, so "OOO" is still 64. The eight letters together
  // give 255 in any order; leaving out "D", which is worth 16, gives 239.
  EXPECT_EQ(kit::LetterMask("AHSRVOL"), 239);
  EXPECT_EQ(kit::LetterMask("RHSVDAOL"), 255);
  EXPECT_EQ(kit::LetterMask("OOO"), 64);
  EXPECT_EQ(kit::LetterMask("Q1 "), 0);
  struct Case {
    int attributeByte;
    int value;
  };
  // Bytes 0, 64 and 128 come out as 64, the value of an ordinary file. Beside a lower bit the 64
  // is dropped, so 64 + 1 gives 1. Exactly 8 + 32 is reduced to 8, but with one more bit the sum
  // stays whole: 8 + 32 + 1 is 41.
  const Case cases[] = {{0, 64}, {64, 64}, {128, 64},    {32, 32},         {8 | 32, 8}, {8, 8},
                        {1, 1},  {16, 16}, {16 | 2, 18}, {8 | 32 | 1, 41}, {64 | 1, 1}};
  for (const Case& c : cases) {
    EXPECT_EQ(kit::AttributeValue(c.attributeByte), c.value) << c.attributeByte;
  }
}

TEST_F(DirectoryReaderTest, DetailTableOnlyAboveSixtyFour) {
  platform.passes = {kMixedKinds};
  const DetailTable untouched = {DirectoryDetail{99, "kept", "kept", 99}};
  struct Case {
    const char* letters;
    bool filled;
  };
  // The sum of the letters decides. "O" is 64 and "AHSRV" is 32 + 2 + 4 + 1 + 8 = 47, neither
  // above 64, while "AO" is 96 and "OL" is 64 + 128 = 192.
  const Case cases[] = {{"O", false}, {"A", false}, {"AHSRV", false},
                        {"OL", true}, {"AO", true}, {"AHSRVOL", true}};
  for (const Case& c : cases) {
    // Put back for each case, so that a table filled by one case cannot pass for the result of the
    // next.
    details = untouched;
    std::vector<std::string> found = List("*.*", c.letters);
    if (c.filled) {
      EXPECT_EQ(details.size(), found.size() + 1) << c.letters;
      EXPECT_EQ(details[0], DirectoryDetail{}) << c.letters;
    } else {
      EXPECT_EQ(details, untouched) << c.letters;
    }
  }
}

TEST_F(DirectoryReaderTest, DetailsGiveSizeDateTimeAndValue) {
  DirectoryEntry bank = Entry("BANK1.#3", 32, 70000);
  bank.year = 1993;
  bank.month = 3;
  bank.day = 3;
  bank.hour = 15;
  bank.minute = 5;
  platform.passes = {{bank, Entry("PLAIN.#1", 0, 12)}};
  List("*.#*", "AOL");
  ASSERT_EQ(details.size(), 3u);
  EXPECT_EQ(details[1], (DirectoryDetail{70000, "03-03-1993", "03:05p", 32}));
  // The attribute byte 0 is reported as 64, as AttributeValue gives it, and not as the raw byte.
  EXPECT_EQ(details[2], (DirectoryDetail{12, "01-01-1980", "12:00a", 64}));
  EXPECT_EQ(names[0], "");
}

TEST(DirectoryReaderFormats, TimeOnATwelveHourClock) {
  struct Case {
    int hour;
    int minute;
    const char* expected;
  };
  // Hours 0 and 12 are both written as 12 and differ just in the letter; from 13 on 12 is taken
  // off, so 13:10 becomes 01:10p.
  const Case cases[] = {{15, 5, "03:05p"}, {0, 30, "12:30a"}, {12, 0, "12:00p"}, {11, 59, "11:59a"},
                        {23, 0, "11:00p"}, {1, 0, "01:00a"},  {13, 10, "01:10p"}};
  for (const Case& c : cases) {
    EXPECT_EQ(kit::DirectoryTime(c.hour, c.minute), c.expected) << c.hour << ":" << c.minute;
  }
  EXPECT_EQ(kit::DirectoryDate(1993, 3, 3), "03-03-1993");
  EXPECT_EQ(kit::DirectoryDate(2107, 12, 31), "12-31-2107");
}

TEST_F(DirectoryReaderTest, BareDriveOrDirectoryMeansAllEntries) {
  struct Case {
    const char* mask;
    const char* searched;
  };
  // "*.*" is added when the mask is empty or ends in a colon or a backslash; a mask that names
  // files goes to the search unchanged.
  const Case cases[] = {{"", "*.*"},
                        {"C:", "C:*.*"},
                        {"C:\\", "C:\\*.*"},
                        {"C:\\BANKS\\", "C:\\BANKS\\*.*"},
                        {"C:\\BANKS\\*.#*", "C:\\BANKS\\*.#*"},
                        {"BANK?.#3", "BANK?.#3"}};
  for (const Case& c : cases) {
    // The comparison below is with the whole vector, so patterns of the case before must go first.
    platform.patterns.clear();
    List(c.mask, "AHSRVOL");
    // One search of the pattern gives both the count and the entries.
    EXPECT_EQ(platform.patterns, (std::vector<std::string>{c.searched})) << c.mask;
  }
}

TEST_F(DirectoryReaderTest, TablesHoldExactlyWhatOneSearchFound) {
  // A directory that changes between two searches: the tables come from the first alone.
  platform.passes = {{Entry("A.#1", 0), Entry("B.#1", 0)},
                     {Entry("A.#1", 0), Entry("B.#1", 0), Entry("C.#1", 0), Entry("D.#1", 0)}};
  // A second search would be served the longer listing, and C.#1 and D.#1 would then turn up in
  // the names or the count.
  EXPECT_EQ(List("*.#*", "AHSRVOL"), (std::vector<std::string>{"A.#1", "B.#1"}));
  EXPECT_EQ(details.size(), 3u);
  EXPECT_EQ(platform.patterns.size(), 1u);

  // Sets the pass index back to 0; otherwise the next search would already get the second listing.
  // This time that listing is the shorter one.
  platform.patterns.clear();
  platform.passes = {{Entry("A.#1", 0), Entry("B.#1", 0)}, {Entry("B.#1", 0)}};
  EXPECT_EQ(List("*.#*", "AHSRVOL"), (std::vector<std::string>{"A.#1", "B.#1"}));
  EXPECT_EQ(details.size(), 3u);
}

// The open dialog's listing: the names of the listing with details, read without them.
TEST_F(DirectoryReaderTest, NamesAloneAreThoseOfTheWholeListing) {
  // Without the volume label, whose name only the whole listing joins.
  platform.passes = {std::vector<DirectoryEntry>(kMixedKinds.begin(), kMixedKinds.end() - 1)};
  const DetailTable untouched = {DirectoryDetail{99, "kept", "kept", 99}};
  for (const char* letters : {"AHSRVOL", "O", "A", "D", "RR", "hs", "L", ""}) {
    const std::vector<std::string> whole = List("*.*", letters);
    // Has to follow List, which fills details for some of these letters; from here on a change
    // could come only from the call without a detail table.
    details = untouched;
    platform.patterns.clear();
    std::string asked = letters;
    int count = -1;
    kit::DIRLIST("*.*", asked, count, names);
    EXPECT_EQ(NameTable(names.begin() + 1, names.end()), whole) << letters;
    EXPECT_EQ(names[0], "");
    EXPECT_EQ(count, static_cast<int>(whole.size())) << letters;
    EXPECT_EQ(details, untouched) << letters;
    EXPECT_EQ(platform.patterns, std::vector<std::string>{"*.*"}) << "one search";
  }
}

TEST_F(DirectoryReaderTest, SearchFaultsReachTheCaller) {
  platform.passes = {{Entry("A.#1", 0), Entry("B.#1", 0)}};
  for (FaultNumber number : {76, 68, 71, 70}) {
    // Fills both tables first, so that finding them empty after the fault proves they were
    // cleared.
    List("*.#*", "AHSRVOL");
    platform.fault = number;
    int count = 5;
    std::string letters = "AHSRVOL";
    try {
      kit::DIRLIST("X:\\*.#*", letters, count, names, details);
      // ADD_FAILURE lets the test go on, whereas FAIL would return and skip the remaining numbers.
      ADD_FAILURE() << "no fault " << number;
    } catch (const Fault& fault) {
      EXPECT_EQ(fault.number, number);
    }
    EXPECT_EQ(count, 0);
    // The old tables went before the search: a large directory is never held twice.
    EXPECT_TRUE(names.empty());
    EXPECT_TRUE(details.empty());
    platform.fault.reset();
  }
}

// The reader over real files, through the test platform's drives.
class DirectoryReaderOnDiskTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/kelvaro-dirwind-XXXXXX";
    // mkdtemp replaces the X's in the array itself, which is why name is a writable array and is
    // copied to root afterwards.
    ASSERT_NE(mkdtemp(name), nullptr);
    root = name;
    std::filesystem::create_directories(root + "/Banks/Sub");
    platform = std::make_unique<ScriptedPlatform>(root, root + "/Banks");
    kit::ResetKit(*platform);
  }
  void TearDown() override { std::filesystem::remove_all(root); }

  void File(const std::string& relative, int hour, int minute) {
    std::string path = root + "/" + relative;
    // The temporary stream is closed at the end of this statement, so writing the data cannot
    // disturb the file time set below.
    std::ofstream(path) << "data";
    std::tm local{};
    // tm_year counts from 1900 and tm_mon from 0, so this is 3 March 1993. With tm_isdst at -1,
    // mktime works out for itself whether summer time applied.
    local.tm_year = 1993 - 1900;
    local.tm_mon = 2;
    local.tm_mday = 3;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_isdst = -1;
    timespec times[2] = {{mktime(&local), 0}, {mktime(&local), 0}};
    utimensat(AT_FDCWD, path.c_str(), times, 0);
  }

  // Returns 0 when the call throws no Fault, so a missing fault shows up as a wrong number.
  FaultNumber FaultOf(const std::function<void()>& call) {
    try {
      call();
    } catch (const Fault& fault) {
      return fault.number;
    }
    return 0;
  }

  std::string root;
  std::unique_ptr<ScriptedPlatform> platform;
  NameTable names;
  DetailTable details;
  int count = -1;
};

TEST_F(DirectoryReaderOnDiskTest, ListsTheBankFilesOfTheCurrentDirectory) {
  File("Banks/bank1.#3", 15, 5);
  File("Banks/AIR.#12", 0, 30);
  File("Banks/notes.txt", 12, 0);
  std::string path;
  kit::GETPATH(path);
  EXPECT_EQ(path, "C:\\BANKS\\");

  std::string letters = "AHSRVOL";
  kit::DIRLIST(path + "*.#*", letters, count, names, details);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(names, (NameTable{"", "AIR.#12", "bank1.#3"}));
  EXPECT_EQ(details[1], (DirectoryDetail{4, "03-03-1993", "12:30a", 64}));
  EXPECT_EQ(details[2], (DirectoryDetail{4, "03-03-1993", "03:05p", 64}));

  // The directory itself, with its subdirectory, and the drive's current directory.
  letters = "D";
  kit::DIRLIST("C:\\BANKS\\", letters, count, names, details);
  EXPECT_EQ(names, (NameTable{"", "Sub"}));
  letters = "ODL";
  kit::DIRLIST("C:", letters, count, names, details);
  // This is not plain byte order, which would put "Sub" before "bank1.#3". The checks below rely
  // on it: index 4 is the subdirectory and index 3 is notes.txt.
  EXPECT_EQ(names, (NameTable{"", "AIR.#12", "bank1.#3", "notes.txt", "Sub"}));
  EXPECT_EQ(details[4].attribute, 16);
  EXPECT_EQ(details[3].time, "12:00p");
}

TEST_F(DirectoryReaderOnDiskTest, NothingFoundAndPathsThatDoNotExist) {
  std::string letters = "AHSRVOL";
  kit::DIRLIST("*.#*", letters, count, names, details);
  EXPECT_EQ(count, 0);
  // An empty result still has its placeholder, unlike the table after a fault, which has no
  // elements at all.
  EXPECT_EQ(names, NameTable{""});

  EXPECT_EQ(FaultOf([&] { kit::DIRLIST("C:\\NOSUCH\\*.#*", letters, count, names, details); }), 76);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(FaultOf([&] { kit::DIRLIST("A:\\*.#*", letters, count, names, details); }), 68);
}

TEST_F(DirectoryReaderOnDiskTest, PathOfTheRootIsTheDriveAlone) {
  struct Case {
    std::string working;
    std::string expected;
  };
  const std::string outside = root + "/Banks";
  std::string onRoot = "Z:";
  // Builds the expected path by hand: each slash becomes a backslash and letters are upper-cased,
  // including the random ones from mkdtemp. The drive is Z: because the working directory lies
  // outside the root given to that platform.
  for (char c : outside) onRoot += c == '/' ? '\\' : static_cast<char>(std::toupper(c));
  const Case cases[] = {{root, "C:\\"}, {root + "/Banks/Sub", "C:\\BANKS\\SUB\\"}};
  for (const Case& c : cases) {
    ScriptedPlatform here(root, c.working);
    kit::ResetKit(here);
    // The old text must be replaced, not added to.
    std::string path = "stale";
    kit::GETPATH(path);
    EXPECT_EQ(path, c.expected);
  }
  ScriptedPlatform elsewhere(root + "/Banks/Sub", outside);
  kit::ResetKit(elsewhere);
  std::string path;
  kit::GETPATH(path);
  EXPECT_EQ(path, onRoot + "\\");
  // Hands the kit back to the fixture's platform, which outlives the local one.
  kit::ResetKit(*platform);
}

}  // namespace
}  // namespace kelvaro
