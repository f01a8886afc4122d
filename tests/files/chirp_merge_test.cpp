#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/chirp_csv.h"
#include "support/bank_builder.h"

namespace kelvaro {
namespace {

using testing::Bank;
using Lines = std::vector<std::string>;

const MergeNames kNames{"AIR.#1", "radio.csv"};

// An airband bank as a scanner owner types it, channel 4 left empty.
Bank AirBank() {
  Bank bank(1, 12, 1.0f, "AIRPORT");
  bank.Channel(1, "118.3", "AM", "Field", "Tower", "Runway 27")
      .Channel(2, "121.9", "AM", "Field", "Ground control", "")
      .Channel(3, "127.25", "AM", "", "Information", "ATIS")
      .Channel(5, "124.35", "AM", "County", "Approach control", "")
      .Channel(6, "121.5", "AM", "Anywhere", "Guard", "Emergency")
      .Channel(7, "119.1", "AM", "", "Approach", "");
  return bank;
}

// CHIRP's columns as it saves a tab, for the rows given as "Location,Name,Frequency,Mode".
std::string RadioCsv(const Lines& rows) {
  std::string csv = "Location,Name,Frequency,Duplex,Offset,Tone,Mode,Comment\r\n";
  for (const std::string& row : rows) {
    const std::size_t last = row.rfind(',');
    csv += row.substr(0, last) + ",,0.000000,," + row.substr(last + 1) + ",\r\n";
  }
  return csv;
}

// A name the radio gives back is a cut of the bank's when the radio could have made it of
// the bank's text: taken as it is when it is not.
TEST(ChirpCsvMerge, KeepsTheBanksTextWhereTheRadiosNameIsACutOfIt) {
  struct Case {
    std::string bank, radio;
    bool cut;
  };
  const std::vector<Case> cases = {
      {"Approach control", "APPRCH", true},  // characters dropped, six capitals
      {"Approach", "Ao", true},              // the characters of the radio's own set
      {"Approach", "APPROA", true},          // the start
      {"Approach", "approach", true},        // case aside
      {"Fire Tac 2", "F T", true},           // blanks aside
      {"Fire Tac 2", "FIRETA", true},
      {"Dispatch", "D", true},  // a start of one character
      {"A", "A", true},         // the whole of a short text
      {"Tower", "", true},      // the radio has no name
      {"Tower", "   ", true},
      {"Approach", "pproach", false},  // the first character dropped
      {"Approach", "AX", false},
      {"Approach", "Acc", false},  // more c's than the text holds
      {"Approach", "Approach control", false},
      {"Approach", "A h c", false},  // out of order
      {"", "TOWER", false},
  };
  for (const Case& test : cases) {
    Bank bank(1, 12, 1.0f, "AIRPORT");
    bank.Channel(1, "118.3", "AM", "", test.bank, "");
    Bank expected(1, 12, 1.0f, "AIRPORT");
    expected.Channel(1, "118.3", "AM", "", test.cut ? test.bank : test.radio, "");
    const MergeReport report =
        MergeCsv(RadioCsv({"1," + test.radio + ",118.300000,AM"}), bank.header, *bank.row, kNames);
    EXPECT_FALSE(report.refused) << test.radio;
    EXPECT_EQ(report.changed, test.cut ? 0 : 1) << test.bank << " / " << test.radio;
    EXPECT_EQ(bank.File(), expected.File()) << test.bank << " / " << test.radio;
  }
}

// A bank put through a radio: names cut to six capitals, comments gone.
TEST(ChirpCsvMerge, KeepsTheBanksTextsAndTakesWhatTheRadioChanged) {
  Bank bank(3, 12, 1.0f, "CITY POLICE");
  bank.Channel(1, "154.135", "NBF", "Downtown", "Dispatch", "Channel A")
      .Channel(2, "155.475", "FM", "Statewide", "Mutual aid", "")
      .Channel(3, "460.025", "FM", "County", "Tactical", "Encrypted at times")
      .Channel(4, "453.25", "AM", "Hill", "Old name", "");
  const std::string csv =
      "Location,Name,Frequency,Mode,Comment\r\n"
      "1,DISPAT,154.135000,NFM,\r\n"      // all kept: the name is a cut, NBF is CHIRP's NFM
      "2,MUTUAL,155.485000,FM,\r\n"       // a new frequency
      "3,TACT,460.025000,AM,\r\n"         // a new mode
      "4,NEWNAM,453.250000,AM,Ridge\r\n"  // a new name and other information
      "5,NEWCH,462.5625,FM,\r\n"          // an empty channel of the bank filled
      "13,OUTSDE,146.52,FM,\r\n";         // not a channel of the bank
  const MergeReport report =
      MergeCsv(csv, bank.header, *bank.row, MergeNames{"POLICE.#3", "radio.csv"});
  EXPECT_EQ(report.lines,
            (Lines{
                "POLICE.#3: channel 2: frequency 155.4750 -> 155.4850",
                "POLICE.#3: channel 3: mode 'FM' -> 'AM'",
                "POLICE.#3: channel 4: description 'Old name' -> 'NEWNAM', other '' -> 'Ridge'",
                "POLICE.#3: channel 5: frequency none -> 462.5625, mode '' -> 'FM', description "
                "'' -> 'NEWCH'",
                "radio.csv: location 13 is not a channel of POLICE.#3 (1 to 12): not merged",
                "POLICE.#3: 4 channels changed, 1 kept, 0 not in radio.csv",
            }));
  EXPECT_FALSE(report.refused);
  Bank expected(3, 12, 1.0f, "CITY POLICE");
  expected.Channel(1, "154.135", "NBF", "Downtown", "Dispatch", "Channel A")
      .Channel(2, "155.485", "FM", "Statewide", "Mutual aid", "")
      .Channel(3, "460.025", "AM", "County", "Tactical", "Encrypted at times")
      .Channel(4, "453.25", "AM", "Hill", "NEWNAM", "Ridge")
      .Channel(5, "462.5625", "FM", "", "NEWCH", "");
  EXPECT_EQ(bank.File(), expected.File());
}

// Rows that hold other memories than the bank's channels of their Locations: the merge is
// refused whole, every such row named, the bank as it was.
TEST(ChirpCsvMerge, RefusesRowsThatHoldOtherChannelsOrAnotherRadiosMemories) {
  const std::string air = "Location,Name,Frequency,Mode\r\n";
  struct Case {
    const char* what;
    std::string csv;
    Lines said;
  };
  const std::vector<Case> cases = {
      {"the used rows selected one by one and pasted from row 1: channels 5 to 7 move up",
       RadioCsv({"0,,146.010000,FM", "1,TOWER,118.300000,AM", "2,GROUND,121.900000,AM",
                 "3,INFRMT,127.250000,AM", "4,APPRCH,124.350000,AM", "5,GUARD,121.500000,AM",
                 "6,APPRCH,119.100000,AM"}),
       {"radio.csv: line 6: location 4 holds 124.3500 'APPRCH', channel 4 of AIR.#1 is empty; "
        "124.3500 'APPRCH' is channel 5",
        "radio.csv: line 7: location 5 holds 121.5000 'GUARD', channel 5 of AIR.#1 is 124.3500 "
        "'Approach control'; 121.5000 'GUARD' is channel 6",
        "radio.csv: line 8: location 6 holds 119.1000 'APPRCH', channel 6 of AIR.#1 is 121.5000 "
        "'Guard'; 119.1000 'APPRCH' is channel 7",
        "radio.csv: nothing merged: rows hold other channels of AIR.#1 than their Locations, as "
        "after a paste in CHIRP, which numbers the pasted memories one after another from the "
        "row it starts at"}},
      {"pasted from row 0, over CHIRP's memory of a new tab",
       RadioCsv({"0,TOWER,118.300000,AM", "1,GROUND,121.900000,AM", "2,INFRMT,127.250000,AM"}),
       {"radio.csv: line 3: location 1 holds 121.9000 'GROUND', channel 1 of AIR.#1 is 118.3000 "
        "'Tower'; 121.9000 'GROUND' is channel 2",
        "radio.csv: line 4: location 2 holds 127.2500 'INFRMT', channel 2 of AIR.#1 is 121.9000 "
        "'Ground control'; 127.2500 'INFRMT' is channel 3",
        "radio.csv: nothing merged: rows hold other channels of AIR.#1 than their Locations, as "
        "after a paste in CHIRP, which numbers the pasted memories one after another from the "
        "row it starts at"}},
      {"another radio's memories",
       air + "1,CALL,146.520000,FM\r\n2,RPT1,147.000000,FM\r\n3,Infrmtn,127.25,AM\r\n"
             "5,SIMPLX,146.550000,FM\r\n6,WX1,162.550000,FM\r\n",
       {"radio.csv: line 2: location 1 holds 146.5200 'CALL', channel 1 of AIR.#1 is 118.3000 "
        "'Tower'",
        "radio.csv: line 3: location 2 holds 147.0000 'RPT1', channel 2 of AIR.#1 is 121.9000 "
        "'Ground control'",
        "radio.csv: line 5: location 5 holds 146.5500 'SIMPLX', channel 5 of AIR.#1 is 124.3500 "
        "'Approach control'",
        "radio.csv: line 6: location 6 holds 162.5500 'WX1', channel 6 of AIR.#1 is 121.5000 "
        "'Guard'",
        "radio.csv: nothing merged: 4 of 5 rows differ from their channels of AIR.#1 in both "
        "frequency and name, as another radio's memories would"}},
  };
  for (const Case& test : cases) {
    Bank bank = AirBank();
    const std::string before = bank.File();
    const MergeReport report = MergeCsv(test.csv, bank.header, *bank.row, kNames);
    EXPECT_TRUE(report.refused) << test.what;
    EXPECT_EQ(report.lines, test.said) << test.what;
    EXPECT_EQ(bank.File(), before) << test.what;
  }
}

// Names a radio cut alike tell nothing: the frequencies of a renumbered paste give it away.
TEST(ChirpCsvMerge, RefusesARenumberedPasteOfNamesTheRadioCutAlike) {
  Bank bank(2, 10, 1.0f, "FIRE");
  bank.Channel(1, "154.43", "FM", "", "Fire dispatch", "")
      .Channel(3, "153.83", "FM", "", "Fire tac 1", "")
      .Channel(4, "154.28", "FM", "", "Fire tac 2", "")
      .Channel(5, "154.19", "FM", "", "Fire tac 3", "");
  const std::string before = bank.File();
  const MergeReport report =
      MergeCsv(RadioCsv({"1,FIREDI,154.430000,FM", "2,FIRETA,153.830000,FM",
                         "3,FIRETA,154.280000,FM", "4,FIRETA,154.190000,FM"}),
               bank.header, *bank.row, MergeNames{"FIRE.#2", "radio.csv"});
  EXPECT_TRUE(report.refused);
  EXPECT_EQ(report.lines.size(), 4u);
  EXPECT_EQ(report.lines[1],
            "radio.csv: line 4: location 3 holds 154.2800 'FIRETA', channel 3 of FIRE.#2 is "
            "153.8300 'Fire tac 1'; 154.2800 'FIRETA' is channel 4");
  EXPECT_EQ(bank.File(), before);
}

// One memory the user put in place of a channel on the radio: taken, and said as such.
TEST(ChirpCsvMerge, TakesOneMemoryReprogrammedOnTheRadio) {
  Bank bank = AirBank();
  const MergeReport report =
      MergeCsv(RadioCsv({"1,TOWER,118.300000,AM", "2,GROUND,121.900000,AM", "3,CLNC,128.600000,AM",
                         "5,APPRCH,124.350000,AM", "6,GUARD,121.500000,AM", "7,Ao,119.100000,AM"}),
               bank.header, *bank.row, kNames);
  EXPECT_FALSE(report.refused);
  EXPECT_EQ(report.lines,
            (Lines{"AIR.#1: channel 3 reprogrammed on the radio: frequency 127.2500 -> 128.6000, "
                   "description 'Information' -> 'CLNC'",
                   "AIR.#1: 1 channel changed, 5 kept, 0 not in radio.csv"}));
  Bank expected = AirBank();
  expected.Channel(3, "128.6", "AM", "", "CLNC", "ATIS");
  EXPECT_EQ(bank.File(), expected.File());
}

// What the CSV lacks and what lies outside the bank is said once, as ranges; the bank keeps it.
TEST(ChirpCsvMerge, SaysTheChannelsTheRadioLacksAndTheRowsOutsideTheBank) {
  Bank full(1, 12, 1.0f, "AIRPORT");
  for (long channel = 1; channel <= 12; ++channel) {
    full.Channel(channel, std::to_string(118 + channel), "AM", "", "CH " + std::to_string(channel),
                 "");
  }
  struct Case {
    Lines rows;
    Lines said;
  };
  const std::vector<Case> cases = {
      {{"0,,146.010000,FM", "1,CH 1,119.000000,AM", "2,CH 2,120.000000,AM", "3,CH 3,121.000000,AM",
        "5,CH 5,123.000000,AM", "6,CH 6,124.000000,AM", "7,CH 7,125.000000,AM",
        "8,CH 8,126.000000,AM", "13,X,146.52,FM", "14,X,146.52,FM", "15,X,146.52,FM",
        "20,X,146.52,FM"},
       {"AIR.#1: channels 4, 9-12 are not in radio.csv: kept",
        "radio.csv: locations 0, 13-15, 20 are not channels of AIR.#1 (1 to 12): not merged",
        "AIR.#1: 0 channels changed, 7 kept, 5 not in radio.csv"}},
      {{"0,,146.010000,FM", "1,CH 1,119.000000,AM", "2,CH 2,120.000000,AM", "3,CH 3,121.000000,AM",
        "5,CH 5,123.000000,AM", "6,CH 6,124.000000,AM", "7,CH 7,125.000000,AM",
        "8,CH 8,126.000000,AM", "9,CH 9,127.000000,AM", "10,CH 10,128.000000,AM",
        "11,CH 11,129.000000,AM", "12,CH 12,130.000000,AM"},
       {"AIR.#1: channel 4 is not in radio.csv: kept",
        "radio.csv: location 0 is not a channel of AIR.#1 (1 to 12): not merged",
        "AIR.#1: 0 channels changed, 11 kept, 1 not in radio.csv"}},
  };
  for (const Case& test : cases) {
    Bank bank(1, 12, 1.0f, "AIRPORT");
    *bank.row = *full.row;
    const std::string before = bank.File();
    const MergeReport report = MergeCsv(RadioCsv(test.rows), bank.header, *bank.row, kNames);
    EXPECT_EQ(report.lines, test.said);
    EXPECT_EQ(bank.File(), before);
  }
}

// In a bank from channel 0, the memory CHIRP's new tab holds at Location 0 is no channel.
TEST(ChirpCsvMerge, LeavesOutTheMemoryOfANewChirpTab) {
  for (const bool channelZero : {false, true}) {
    Bank bank(0, 105, 0.0f, "WEATHER");
    if (channelZero) bank.Channel(0, "162.4", "FM", "", "NOAA 1", "");
    bank.Channel(1, "162.55", "FM", "", "NOAA 2", "");
    const std::string before = bank.File();
    const MergeReport report = MergeCsv(RadioCsv({"0,,146.010000,FM", "1,NOAA 2,162.550000,FM"}),
                                        bank.header, *bank.row, MergeNames{"WX.#0", "radio.csv"});
    Lines said;
    if (channelZero) said.push_back("WX.#0: channel 0 is not in radio.csv: kept");
    said.push_back(
        "radio.csv: line 2: location 0 holds 146.0100 without a name, the memory of a new tab in "
        "CHIRP: not merged");
    said.push_back("WX.#0: 0 channels changed, 1 kept, " + std::string(channelZero ? "1" : "0") +
                   " not in radio.csv");
    EXPECT_EQ(report.lines, said);
    EXPECT_EQ(bank.File(), before);
  }
}

TEST(ChirpCsvMerge, AnUnreadableCsvLeavesTheBankAlone) {
  Bank bank = AirBank();
  const std::string before = bank.File();
  EXPECT_THROW(MergeCsv("Location,Frequency\n1,146.52\n2,abc\n", bank.header, *bank.row, kNames),
               CsvError);
  EXPECT_EQ(bank.File(), before);
}

}  // namespace
}  // namespace kelvaro
