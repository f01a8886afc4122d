/*
 * Checks the exact bytes that the card and report printouts send to the printer, from single lines
 * up to the paging of whole runs. TestBank builds a bank and its row of slots in local objects and
 * hands them to CardStream or ReportStream; Lines cuts the result at each CR LF, and Skeleton and
 * Sheets reduce it further to its page structure. Expected lines are written in UTF-8 and
 * converted to code page 437 by Stream or Utf8ToCp437 before they are compared. The last part runs
 * one set of sheet rules over many combinations of channel count, first channel and card size.
 */
#include "print/stream.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "bank/bank.h"
#include "platform/cp437.h"

namespace kelvaro {
namespace {

using namespace frequency_literals;

// The printed lines, written as they look on paper (UTF-8 here, code page 437 on the stream).
const std::string kCardTop =
    "╔═══╤══════════════════════════════════════════════════════════════════════════╗";
// The bank line has room for 27 characters of description, so TestBank's 29-character text loses
// its final "ES".
const std::string kCardBankLine =
    "║   │     BANK # 3      DESCRIPTION: AIRPORT AND TOWER FREQUENCI               ║";
const std::string kCardRuleAbove =
    "║   ├─────┬─────────┬────┬─────────────┬────────────────────┬──────────────────╢";
const std::string kCardHeadings =
    "║   │ CHN │FREQUENCY│MODE│  LOCATION   │    DESCRIPTION     │      OTHER       ║";
const std::string kCardRuleBelow =
    "║   ├─────┼─────────┼────┼─────────────┼────────────────────┼──────────────────╢";
// Fills a card's unused positions, so that a card keeps its height however few channels are left
// for it.
const std::string kCardBlank =
    "║   │     │         │    │             │                    │                  ║";
const std::string kCardBottom =
    "╚═══╧═════╧═════════╧════╧═════════════╧════════════════════╧══════════════════╝";

// The number must come padded to four characters, as in "   3", or the line misses its 80 columns.
std::string CardEmptyChannel(const std::string& number) {
  return "║   │" + number +
         " │         │    │             │                    │                  ║";
}

// A form feed stands on a line of its own: the stream carries it followed by CR LF, so Lines
// returns it as a separate entry.
const std::string kFormFeed = "\f";

// A bank with its slots, kept apart from the shared bank state. The constructor numbers the slots
// but gives them no frequency, so they print as empty channels until channel() fills them.
struct TestBank {
  BankRecord bank;
  BankRow row{};

  TestBank(int channelCount, float firstChannel) {
    bank.description = "AIRPORT AND TOWER FREQUENCIES";
    bank.bankNumber = 3;
    bank.channelCount = static_cast<std::int16_t>(channelCount);
    bank.firstChannel = firstChannel;
    bank.slotBase = SlotBaseOf(firstChannel);
    // With slot base 0 this also numbers slot N, one past the last listed slot: 3 channels from
    // 100 number slots 0 to 3 as 100 to 103. The second bound keeps a count such as 3000 from
    // writing past the row.
    for (long slot = bank.slotBase; slot <= channelCount && slot < kSlotCount; ++slot) {
      row[slot].channelNumber = static_cast<std::int16_t>(firstChannel + slot - bank.slotBase);
    }
  }
  // Fills one slot and returns the bank, so that calls can be chained. The channel number is left
  // as it was, so a test that fills a slot above the numbered ones sets the number itself.
  TestBank& channel(long slot, Frequency frequency, const char* mode, const char* location,
                    const char* description, const char* other) {
    ChannelRecord& record = row[slot];
    record.frequency = frequency;
    record.mode = FitText(mode, kModeWidth);
    record.location = FitText(location, kLocationWidth);
    record.description = FitText(description, kDescriptionWidth);
    record.other = FitText(other, kOtherWidth);
    return *this;
  }
  std::string cards(int perCard) const { return CardStream(bank, row, perCard); }
  std::string report() const { return ReportStream(bank, row); }
};

// Slots 1, 2 and 11 of a twelve-channel bank hold channels; the others are numbered only.
TestBank AirportBank() {
  TestBank bank(12, 1);
  bank.channel(1, 118.7_MHz, "AM", "CITY AIRPORT TOWER", "TOWER",
               "PRIMARY RUNWAY 27 LEFT AND RIGHT")
      .channel(2, 121.9_MHz, "AM", "CITY AIRPORT", "GROUND", "")
      .channel(11, 154.135_MHz, "FM", "COUNTY", "FIRE DISPATCH", "CH 1");
  return bank;
}

// The expected stream: each line in code page 437 with its CR LF.
std::string Stream(const std::vector<std::string>& lines) {
  // Every line gets its CR LF, the form feed included, which makes this the inverse of Lines apart
  // from the code page.
  std::string stream;
  for (const auto& line : lines) stream += Utf8ToCp437(line) + "\r\n";
  return stream;
}

// Splits a stream at its CR LFs and keeps empty lines: "A\r\n\r\n" gives "A" and "". Text after
// the last CR LF is not returned but fails the check at the end; an empty stream gives no lines
// and passes.
std::vector<std::string> Lines(const std::string& stream) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = stream.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(stream.substr(start, end - start));
  }
  EXPECT_EQ(start, stream.size()) << "the stream does not end with a line end";
  return lines;
}

// One letter per line that shapes a run: T card top, B card bottom, e empty, F form feed,
// H report title. Other lines leave no mark.
std::string Skeleton(const std::string& stream) {
  // The stream is in code page 437, so the two border lines are converted once here and then
  // compared as bytes.
  const std::string top = Utf8ToCp437(kCardTop);
  const std::string bottom = Utf8ToCp437(kCardBottom);
  std::string skeleton;
  for (const auto& line : Lines(stream)) {
    if (line == top) skeleton += 'T';
    if (line == bottom) skeleton += 'B';
    if (line.empty()) skeleton += 'e';
    if (line == kFormFeed) skeleton += 'F';
    if (line == std::string(37, ' ') + "KELVARO") skeleton += 'H';
  }
  return skeleton;
}

// The five lines above the channels. With P channel lines and the bottom border a card is P + 6
// lines high, which the index sums in the tests below rely on.
std::vector<std::string> CardHead() {
  return {kCardTop, kCardBankLine, kCardRuleAbove, kCardHeadings, kCardRuleBelow};
}

TEST(PrintStreamCardTest, LinesOfTheCardsAreEightyCharacters) {
  // The expected lines are measured first, after conversion, because a ruling character takes
  // three bytes in UTF-8 but one in code page 437.
  for (const auto& line : {kCardTop, kCardBankLine, kCardRuleAbove, kCardHeadings, kCardRuleBelow,
                           kCardBlank, kCardBottom, CardEmptyChannel("   3")}) {
    EXPECT_EQ(Utf8ToCp437(line).size(), 80u) << line;
  }
  for (const auto& line : Lines(AirportBank().cards(5))) {
    if (line != kFormFeed && !line.empty()) {
      EXPECT_EQ(line.size(), 80u) << Cp437ToUtf8(line);
    }
  }
}

TEST(PrintStreamCardTest, FiveChannelsPerCardOfTwelveChannels) {
  // Twelve channels at five per card give three cards: 1 to 5, 6 to 10, and 11 and 12 with three
  // blank lines. The first two share a sheet with two empty lines between them; the third begins a
  // new one.
  std::vector<std::string> expected = CardHead();
  expected.insert(
      expected.end(),
      {"║   │   1 │ 118.700 │AM  │CITY AIRPORT │TOWER               │PRIMARY RUNWAY 27 ║",
       "║   │   2 │ 121.900 │AM  │CITY AIRPORT │GROUND              │                  ║",
       CardEmptyChannel("   3"), CardEmptyChannel("   4"), CardEmptyChannel("   5"), kCardBottom,
       "", ""});  // the first card of a sheet
  for (const auto& line : CardHead()) expected.push_back(line);
  expected.insert(expected.end(),
                  {CardEmptyChannel("   6"), CardEmptyChannel("   7"), CardEmptyChannel("   8"),
                   CardEmptyChannel("   9"), CardEmptyChannel("  10"), kCardBottom, kFormFeed});
  for (const auto& line : CardHead()) expected.push_back(line);
  expected.insert(
      expected.end(),
      {"║   │  11 │ 154.135 │FM  │COUNTY       │FIRE DISPATCH       │CH 1              ║",
       CardEmptyChannel("  12"), kCardBlank, kCardBlank, kCardBlank, kCardBottom, "", "",
       kFormFeed});  // the last sheet's form feed ends the run

  std::string stream = AirportBank().cards(5);
  EXPECT_EQ(stream, Stream(expected));
  // On a mismatch the lines are reported again in UTF-8, as the raw code page 437 bytes of the
  // comparison above are hard to read.
  if (stream != Stream(expected)) {
    for (const auto& line : Lines(stream)) ADD_FAILURE() << Cp437ToUtf8(line);
  }
}

TEST(PrintStreamCardTest, SheetSpacingAndFormFeeds) {
  struct Case {
    int channels;
    int perCard;
    const char* skeleton;
  };
  // Up to 26 channels per card, two cards share a sheet: the first is followed by two empty lines,
  // the second by a form feed. A run that stops after a first card still gets its form feed, hence
  // "TBeeF".
  const Case cases[] = {
      {1, 5, "TBeeF"},           // one card, first on its sheet
      {10, 5, "TBeeTBF"},        // an even number of small cards: the second card's form feed
      {52, 26, "TBeeTBF"},       // 26 channels: still two cards to a sheet
      {60, 26, "TBeeTBFTBeeF"},  // a third card starts a new sheet
      {52, 27, "TBFTBF"},        // 27 or more: a form feed after every card
      {99, 99, "TBF"},          {105, 99, "TBFTBF"},
  };
  for (const Case& c : cases) {
    TestBank bank(c.channels, 1);
    std::string stream = bank.cards(c.perCard);
    EXPECT_EQ(Skeleton(stream), c.skeleton) << c.channels << " channels, " << c.perCard;
    // Every card is P + 6 lines high.
    auto lines = Lines(stream);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (lines[i] != Utf8ToCp437(kCardTop)) continue;
      // With the top border at i, the heading ends at i + 4 and the P channel lines at i + P + 4,
      // so the bottom border is at i + P + 5. The assertion keeps the index inside the vector when
      // a card is cut short.
      ASSERT_LT(i + c.perCard + 5, lines.size());
      EXPECT_EQ(lines[i + c.perCard + 5], Utf8ToCp437(kCardBottom));
    }
  }
}

TEST(PrintStreamCardTest, TwoCardsOfTwentySixFillSixtySixLines) {
  auto lines = Lines(TestBank(52, 1).cards(26));
  ASSERT_GE(lines.size(), 67u);
  // Two cards of 26 + 6 = 32 lines with two empty lines between them make 66, so index 66 is the
  // line right after the full sheet.
  EXPECT_EQ(lines[66], kFormFeed);
}

TEST(PrintStreamCardTest, OneChannelGivesOneLineAndBlankCardLines) {
  std::vector<std::string> expected = CardHead();
  expected.push_back(CardEmptyChannel("   1"));
  // Only the one listed channel gets a number; the other three positions have neither a listed
  // channel nor a frequency and stay blank.
  for (int i = 0; i < 3; ++i) expected.push_back(kCardBlank);
  expected.insert(expected.end(), {kCardBottom, "", "", kFormFeed});
  EXPECT_EQ(TestBank(1, 1).cards(4), Stream(expected));
}

TEST(PrintStreamCardTest, SlotBeyondLastPrintsOnlyWhenItHoldsAFrequency) {
  // First channel 100: slot base 0, slots 0 to 2 are the bank; slot 3 is the unlisted slot N.
  TestBank bank(3, 100);
  bank.channel(3, 460.5_MHz, "FM", "HARBOUR", "PILOTS", "");
  bank.row[3].channelNumber = 7;  // the stored number is not printed from 100 upwards
  std::vector<std::string> expected = CardHead();
  expected.insert(
      expected.end(),
      {CardEmptyChannel(" 100"), CardEmptyChannel(" 101"), CardEmptyChannel(" 102"),
       "║   │ 103 │ 460.500 │FM  │HARBOUR      │PILOTS              │                  ║",
       kCardBlank, kCardBottom, "", "", kFormFeed});
  // Slot 3 shows 100 + 3 - 0 = 103 rather than its stored 7. Slot 4 holds no frequency, so the
  // fifth position is blank.
  EXPECT_EQ(bank.cards(5), Stream(expected));
}

TEST(PrintStreamCardTest, NoSlotAboveTheTableIsRead) {
  TestBank bank(100, 1);
  bank.channel(105, 155.0_MHz, "FM", "LAST SLOT", "", "");
  // The constructor numbered slots 1 to 100 only. The first channel is below 100 and the slot
  // holds a frequency, so its stored number is the one printed and has to be set here.
  bank.row[105].channelNumber = 105;
  auto lines = Lines(bank.cards(30));
  // The fourth card covers positions 91 to 120: 10 channels, slot 105, then blank lines.
  ASSERT_EQ(Skeleton(bank.cards(30)), "TBFTBFTBFTBF");
  // A card of 30 is 36 lines high and has a form feed after it, so each of the first three takes
  // 37 lines. The skeleton is asserted beforehand because this sum depends on it.
  std::size_t fourthTop = 3 * 37;
  EXPECT_EQ(Cp437ToUtf8(lines[fourthTop + 5]), CardEmptyChannel("  91"));
  EXPECT_EQ(Cp437ToUtf8(lines[fourthTop + 14]), CardEmptyChannel(" 100"));
  // Slots 101 to 104 hold no frequency and take no line, so slot 105 comes directly below channel
  // 100 and the blank lines follow it.
  EXPECT_EQ(Cp437ToUtf8(lines[fourthTop + 15]),
            "║   │ 105 │ 155.000 │FM  │LAST SLOT    │                    │                  ║");
  for (int i = 16; i < 35; ++i) EXPECT_EQ(Cp437ToUtf8(lines[fourthTop + i]), kCardBlank) << i;

  // A header that claims more channels than the table holds still stops at slot 105.
  TestBank tooMany(3000, 1);
  // Slots 1 to 105 fill one card of 99 and start a second. Following the header's count of 3000
  // would give 31 cards.
  EXPECT_EQ(Skeleton(tooMany.cards(99)), "TBFTBF");
}

TEST(PrintStreamCardTest, CutTextsRoundedFrequencyAndLongDescription) {
  TestBank bank(1, 1);
  // The frequency rounds to 1234.5680 at four decimals; with a zero in the fourth place it shows
  // three. The description is exactly 20 characters and survives whole, while the mode, location
  // and other texts are each too long and are cut.
  bank.channel(1, 1234.56796_MHz, "NFMX", "ABCDEFGHIJKLMNOPQRST", "DESCRIPTION TWENTY!!",
               "OTHER INFORMATION ABCDEFGH");
  auto lines = Lines(bank.cards(1));
  // Index 5 is the first channel line, after the five heading lines; the assertion guards the
  // access below.
  ASSERT_GT(lines.size(), 5u);
  EXPECT_EQ(Cp437ToUtf8(lines[5]),
            "║   │   1 │1234.568 │NFM │ABCDEFGHIJKLM│DESCRIPTION TWENTY!!│OTHER INFORMATION ║");
}

TEST(PrintStreamCardTest, LineTooWideForThePrinterContinuesOnTheNext) {
  // A frequency too wide for "####.###" is written in full after a "%": the line is 82
  // characters and the printer breaks it after the 80th.
  TestBank bank(1, 1);
  bank.channel(1, 12345.5_MHz, "AM", "", "", "");
  std::string full = Utf8ToCp437(
      "║   │   1 │%12345.500 │AM  │             │                    │                  ║");
  // The frequency column is nine wide, but "%12345.500 " takes eleven. The two extra characters
  // push the end of the line, a space and the right border, onto a line of their own.
  ASSERT_EQ(full.size(), 82u);
  std::string stream = bank.cards(1);
  EXPECT_NE(stream.find(full.substr(0, 80) + "\r\n" + full.substr(80) + "\r\n"), std::string::npos);
}

TEST(PrintStreamCardTest, ChannelsPerCardOutsideOneToNinetyNine) {
  TestBank bank(105, 1);
  // Zero or a negative count gives an empty stream, while a count above 99 is treated as 99.
  EXPECT_EQ(bank.cards(0), "");
  EXPECT_EQ(bank.cards(-3), "");
  EXPECT_EQ(bank.cards(150), bank.cards(99));
}

TEST(PrintStreamCardTest, CurrentBankIsPrinted) {
  // The overloads without a bank read the shared state, so it is reset before the test and again
  // after it, lest this bank leak into other tests.
  ResetBankState();
  TestBank bank = AirportBank();
  CurrentBank() = bank.bank;
  CurrentRow() = bank.row;
  EXPECT_EQ(CardStream(5), bank.cards(5));
  EXPECT_EQ(ReportStream(), bank.report());
  ResetBankState();
}

TEST(PrintStreamShownNumberTest, StoredNumberOnlyBelowOneHundredWithAFrequency) {
  struct Case {
    float firstChannel;
    Frequency frequency;
    long slot;
    double shown;
  };
  const Case cases[] = {
      {1, 146.52_MHz, 2, 42},  // below 100 with data: the stored number
      {1, Frequency(), 2, 2},  // no data: first + slot - base
      {50, 146.52_MHz, 3, 42},   {100, 146.52_MHz, 3, 103},  // from 100 on: always the position
      {150, 146.52_MHz, 3, 152},                             // slot base 1
  };
  // No position in these cases works out as 42, so a result of 42 can only be the stored number.
  // By position, slot 3 of a bank from 150 gives 150 + 3 - 1 = 152, and of one from 100 gives 100
  // + 3 - 0 = 103.
  for (const Case& c : cases) {
    TestBank bank(10, c.firstChannel);
    bank.row[c.slot].channelNumber = 42;
    bank.row[c.slot].frequency = c.frequency;
    EXPECT_EQ(ShownChannelNumber(bank.bank, bank.row, c.slot), c.shown)
        << c.firstChannel << " " << c.slot;
  }
}

// ---- Report ----

const std::string kReportRule = " " + std::string(78, '-');
// One character shorter than the rule and the channel lines; the tests below tell lines apart by
// that length.
const std::string kReportHeadings =
    "     CHN  FREQUENCY MODE   LOCATION        DESCRIPTION            OTHER       ";

std::vector<std::string> ReportHeading() {
  return {std::string(37, ' ') + "KELVARO",
          "",
          "                  BANK # 3      DESCRIPTION: AIRPORT AND TOWER FREQUENCI",
          kReportRule,
          kReportHeadings,
          kReportRule};
}

// 4 spaces, a number of four characters and 71 spaces make 79. An empty channel is thus a line of
// blanks, unlike the truly empty lines that fill up a page.
std::string ReportEmptyChannel(const std::string& number) {
  return "    " + number + std::string(71, ' ');
}

TEST(PrintStreamReportTest, OnePageOfTwelveChannels) {
  std::vector<std::string> expected = ReportHeading();
  expected.insert(
      expected.end(),
      {
          "       1   118.700  AM   CITY AIRPORT  TOWER                PRIMARY RUNWAY 27  ",
          "       2   121.900  AM   CITY AIRPORT  GROUND                                  ",
      });
  for (int slot = 3; slot <= 10; ++slot) {
    // Right-aligns the number in four characters: "3" gets three spaces in front and "10" gets
    // two.
    std::string number = std::to_string(slot);
    expected.push_back(ReportEmptyChannel(std::string(4 - number.size(), ' ') + number));
  }
  expected.insert(
      expected.end(),
      {"      11   154.135  FM   COUNTY        FIRE DISPATCH        CH 1               ",
       ReportEmptyChannel("  12")});
  // Twelve channel lines and 38 empty ones make up the page's fifty.
  for (int i = 0; i < 38; ++i) expected.push_back("");  // up to fifty lines
  expected.insert(expected.end(), {"", kFormFeed});     // the page's form feed ends the run

  std::string stream = AirportBank().report();
  EXPECT_EQ(stream, Stream(expected));
  if (stream != Stream(expected)) {
    for (const auto& line : Lines(stream)) ADD_FAILURE() << "|" << line << "|";
  }
}

TEST(PrintStreamReportTest, ReportLinesAreSeventyNineCharactersAtMost) {
  EXPECT_EQ(kReportHeadings.size(), 78u);
  EXPECT_EQ(ReportEmptyChannel("   1").size(), 79u);
  for (const auto& line : Lines(AirportBank().report())) EXPECT_LE(line.size(), 79u) << line;
  // The OTHER text must end by column 78: a channel line's 79th character is a space.
  for (const auto& line : Lines(AirportBank().report())) {
    if (line.size() == 79 && line != kReportRule) {
      EXPECT_EQ(line.back(), ' ');
    }
  }
}

TEST(PrintStreamReportTest, PagesOfFiftyChannelLines) {
  struct Case {
    int channels;
    float firstChannel;
    const char* pages;
    int channelLines;
  };
  const Case cases[] = {
      {1, 1, "H", 1},
      {50, 1, "H", 50},
      {51, 1, "HH", 51},  // the second page holds one channel line
      {105, 1, "HHH", 105},
      {105, 0, "HHH", 105},  // slot base 0: the unlisted slot 105 is empty and not printed
  };
  // The counts sit on both sides of the fifty-line page: 50 channels fill one page, 51 open a
  // second, and 105 need three, with 50, 50 and 5 lines.
  for (const Case& c : cases) {
    auto lines = Lines(TestBank(c.channels, c.firstChannel).report());
    std::string pages;
    int channelLines = 0;
    for (const auto& line : lines) {
      if (line == std::string(37, ' ') + "KELVARO") pages += 'H';
      // Channel lines are recognised by their 79 characters. The rule is just as long and has to
      // be excluded; the title, bank and column heading lines are shorter.
      if (line.size() == 79 && line != kReportRule) ++channelLines;
    }
    EXPECT_EQ(pages, c.pages) << c.channels;
    EXPECT_EQ(channelLines, c.channelLines) << c.channels;
    // A page is its heading, fifty lines, one empty line and a form feed (58 lines), the
    // last page's form feed ending the run.
    const std::size_t pageCount = pages.size();
    ASSERT_EQ(lines.size(), pageCount * 58) << c.channels;
    for (std::size_t page = 0; page < pageCount; ++page) {
      const std::size_t start = page * 58;
      EXPECT_EQ(lines[start], std::string(37, ' ') + "KELVARO") << c.channels << " page " << page;
      EXPECT_EQ(lines[start + 56], "") << c.channels << " page " << page;
      EXPECT_EQ(lines[start + 57], kFormFeed) << c.channels << " page " << page;
    }
  }
}

TEST(PrintStreamReportTest, SecondPageOfFiftyOneChannels) {
  auto lines = Lines(TestBank(51, 1).report());
  std::vector<std::string> secondPage(lines.begin() + 58, lines.end());
  std::vector<std::string> expected = ReportHeading();
  expected.push_back(ReportEmptyChannel("  51"));
  // 49 empty lines complete the fifty after the single channel, and one more stands before the
  // form feed.
  for (int i = 0; i < 49 + 1; ++i) expected.push_back("");
  expected.push_back(kFormFeed);
  EXPECT_EQ(secondPage, expected);
}

TEST(PrintStreamReportTest, SlotBeyondLastPrintsOnlyWhenItHoldsAFrequency) {
  TestBank bank(3, 100);
  bank.channel(3, 460.5_MHz, "FM", "HARBOUR", "PILOTS", "");
  auto lines = Lines(bank.report());
  ASSERT_GT(lines.size(), 11u);
  // The six heading lines take indexes 0 to 5, so slot 0 is at index 6 and the unlisted slot 3 at
  // index 9.
  EXPECT_EQ(lines[6], ReportEmptyChannel(" 100"));
  EXPECT_EQ(lines[8], ReportEmptyChannel(" 102"));
  EXPECT_EQ(lines[9],
            "     103   460.500  FM   HARBOUR       PILOTS                                  ");
  EXPECT_EQ(lines[10], "");

  // The same bank without a frequency in slot 3: the constructor did number that slot, but a
  // number alone does not print it.
  TestBank unlistedEmpty(3, 100);
  EXPECT_EQ(Lines(unlistedEmpty.report())[9], "");
}

// ---- Four decimals ----

// 12.5 kHz channels beside the usual three-decimal ones.
TestBank FourDecimalBank() {
  // Covers three or four digits before the point with a fourth decimal, and two plain values that
  // must keep showing three.
  TestBank bank(4, 1);
  bank.channel(1, 151.1375_MHz, "FM", "COUNTY", "FIRE", "")
      .channel(2, 1240.0125_MHz, "FM", "HILL", "REPEATER", "")
      .channel(3, 154.135_MHz, "FM", "CITY", "DISPATCH", "")
      .channel(4, 30.0_MHz, "AM", "BASE", "LOW BAND", "");
  return bank;
}

TEST(PrintStreamFourDecimalsTest, CardLinesShowTheFourthDecimalAndKeepTheirWidth) {
  auto lines = Lines(FourDecimalBank().cards(4));
  ASSERT_GT(lines.size(), 9u);
  // A value is right-aligned in the first eight of the column's nine characters. 151.1375 fits
  // there by using the leading blank; 1240.0125 needs the ninth as well, and the divider stays in
  // place.
  const char* expected[] = {
      "║   │   1 │151.1375 │FM  │COUNTY       │FIRE                │                  ║",
      "║   │   2 │1240.0125│FM  │HILL         │REPEATER            │                  ║",
      "║   │   3 │ 154.135 │FM  │CITY         │DISPATCH            │                  ║",
      "║   │   4 │  30.000 │AM  │BASE         │LOW BAND            │                  ║",
  };
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(Cp437ToUtf8(lines[5 + i]), expected[i]);
    EXPECT_EQ(lines[5 + i].size(), 80u);
  }
}

TEST(PrintStreamFourDecimalsTest, ReportLinesShowTheFourthDecimalAndKeepTheirWidth) {
  auto lines = Lines(FourDecimalBank().report());
  ASSERT_GT(lines.size(), 9u);
  // 1240.0125 takes one of the two spaces before the mode, so the mode and the texts after it do
  // not move.
  const char* expected[] = {
      "       1  151.1375  FM   COUNTY        FIRE                                    ",
      "       2  1240.0125 FM   HILL          REPEATER                                ",
      "       3   154.135  FM   CITY          DISPATCH                                ",
      "       4    30.000  AM   BASE          LOW BAND                                ",
  };
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(lines[6 + i], expected[i]);
    EXPECT_EQ(lines[6 + i].size(), 79u);
  }
}

// ---- Sheets ----

struct SheetCase {
  int channels;
  float firstChannel;   // 1 for slot base 1, 100 for slot base 0
  int channelsPerCard;  // 0 for the report
  int expectedSheets;
};

// GoogleTest finds this overload through the type's namespace and uses it to describe a case in
// its output instead of dumping the bytes.
void PrintTo(const SheetCase& c, std::ostream* out) {
  *out << (c.channelsPerCard > 0 ? "cards of " + std::to_string(c.channelsPerCard) : "report")
       << ", " << c.channels << (c.channels == 1 ? " channel" : " channels") << ", slot base "
       << (c.firstChannel < 100 ? 1 : 0);
}

// Two first channels, five channel counts, and five card sizes plus the report make 60 cases. The
// sheet counts are worked out here by arithmetic, independently of the printing code.
std::vector<SheetCase> SheetCases() {
  std::vector<SheetCase> cases;
  for (float firstChannel : {1.0f, 100.0f}) {
    for (int channels : {1, 50, 51, 100, 105}) {
      for (int perCard : {1, 5, 26, 27, 99}) {
        // Adding perCard - 1 rounds the division up: 51 channels at 5 per card give 55 / 5 = 11
        // cards. At two cards to a sheet these need (11 + 1) / 2 = 6 sheets; from 27 per card on,
        // each card has its own.
        const int cards = (channels + perCard - 1) / perCard;
        cases.push_back({channels, firstChannel, perCard, perCard <= 26 ? (cards + 1) / 2 : cards});
      }
      // The same rounding for pages of fifty: 51 channels give 100 / 50 = 2.
      cases.push_back({channels, firstChannel, 0, (channels + 49) / 50});
    }
  }
  return cases;
}

// The sheets of a run: the lines between form feeds, the part after the last one included.
std::vector<std::vector<std::string>> Sheets(const std::vector<std::string>& lines) {
  // Starts with one open sheet, so n form feeds give n + 1 entries. In a run that ends with its
  // form feed the last entry is empty and does not count as a sheet.
  std::vector<std::vector<std::string>> sheets(1);
  for (const auto& line : lines) {
    if (line == kFormFeed) {
      sheets.emplace_back();
    } else {
      sheets.back().push_back(line);
    }
  }
  return sheets;
}

// A line with any character in it counts as print, even one made of spaces; only a sheet of
// nothing but empty lines, or of no lines, has none.
bool HasPrint(const std::vector<std::string>& sheet) {
  for (const auto& line : sheet) {
    if (!line.empty()) return true;
  }
  return false;
}

class PrintStreamSheetTest : public ::testing::TestWithParam<SheetCase> {};

TEST_P(PrintStreamSheetTest, EverySheetHasPrintAndEndsWithOneFormFeed) {
  const SheetCase& c = GetParam();
  const TestBank bank(c.channels, c.firstChannel);
  const auto lines = Lines(c.channelsPerCard > 0 ? bank.cards(c.channelsPerCard) : bank.report());
  const auto sheets = Sheets(lines);
  // An assertion, not an expectation: back() below must not be called on an empty vector.
  ASSERT_FALSE(lines.empty());

  // The run ends with its last sheet's form feed: nothing follows it.
  EXPECT_EQ(lines.back(), kFormFeed);
  EXPECT_TRUE(sheets.back().empty());
  // One form feed per sheet with something printed on it, and no sheet without.
  EXPECT_EQ(static_cast<int>(sheets.size()) - 1, c.expectedSheets);
  // Stops before the last entry, which is the empty remainder after the final form feed.
  for (std::size_t sheet = 0; sheet + 1 < sheets.size(); ++sheet) {
    EXPECT_TRUE(HasPrint(sheets[sheet])) << "sheet " << sheet + 1 << " is empty";
  }
  if (c.channelsPerCard > 0) return;

  // Each report page's heading is the first line of a sheet.
  const std::string heading = std::string(37, ' ') + "KELVARO";
  int pages = 0;
  for (std::size_t sheet = 0; sheet < sheets.size(); ++sheet) {
    for (std::size_t line = 0; line < sheets[sheet].size(); ++line) {
      if (sheets[sheet][line] != heading) continue;
      ++pages;
      // A heading further down would mean that the page before it did not end its sheet, so that
      // two pages ran together on the paper.
      EXPECT_EQ(line, 0u) << "page " << pages << " starts on line " << line + 1 << " of sheet "
                          << sheet + 1;
    }
  }
  EXPECT_EQ(pages, c.expectedSheets);
}

INSTANTIATE_TEST_SUITE_P(Runs, PrintStreamSheetTest, ::testing::ValuesIn(SheetCases()));

}  // namespace
}  // namespace kelvaro
