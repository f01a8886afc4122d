/*
 * Checks the text that BankListing makes of one bank, then how RunList joins the listings of
 * several files. The layout tests compare whole listings of banks built in memory, so a change of
 * one blank in a column fails them. A further test fills a bank with extreme numbers and control
 * bytes and checks each line's width and characters. The last one reads files from a directory,
 * one of them unreadable, and takes BankListing's own output as the expected text.
 */
#include "app/list.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "app/scanner_banks.h"
#include "platform/cp437.h"
#include "support/as_user.h"
#include "support/memory_stream.h"

namespace kelvaro {
namespace {

using ScannerDirectory = testing::scanner::Directory;
using TestBank = testing::Bank;
using testing::Outcome;
using namespace frequency_literals;

// The file name is fixed, so the header line says POLICE.#3 for whichever bank is passed; the
// number, name and channel range after it come from the bank.
std::string Listing(const TestBank& bank, ListOrder order = ListOrder::Channel, bool all = false) {
  ListOptions options;
  options.order = order;
  options.all = all;
  return BankListing("POLICE.#3", bank.header, *bank.row, options);
}

// Channels without a frequency are left out. Decimal points line up, with at least three decimals
// and at most four, so 851.00625 appears rounded as 851.0063. Lines end at their last text,
// without padding.
TEST(List, ShowsTheChannelsThatHoldAFrequencyInTheColumnsOfTheView) {
  EXPECT_EQ(Listing(testing::scanner::Police()),
            "POLICE.#3: bank 3, \"City police\", channels 1 to 12\n"
            " 1 460.025  NFM CITY HALL ANNEX POLICE DISPATCH NORT PRIMARY DISPATCH\n"
            " 2 460.0375 NFM City hall       Police tac 2\n"
            " 5 453.500  FM  Fire station 2  Mutual aid           Call 911 line\n"
            "12 851.0063 P25 Downtown        Trunk control\n");
}

TEST(List, AllShowsTheEmptyChannelsOfABankWithSlotBase0) {
  // Channels 100 to 104, and the slot beyond them, which its bank file holds, with a frequency.
  EXPECT_EQ(Listing(testing::scanner::Fire(), ListOrder::Channel, true),
            "POLICE.#3: bank 0, \"County fire\", channels 100 to 104\n"
            "100  154.430  FM  County          Fire ground\n"
            "101\n"
            "102  154.0725 FM  North           Dispatch             Tone 911\n"
            "103\n"
            "104\n"
            "105 1240.0125 NFM Hill top        Link\n");
  // Below 1 MHz the zero before the point is dropped. Channel 52 has no mode or location, yet both
  // columns keep their width so that the description stays in line.
  EXPECT_EQ(Listing(testing::scanner::Air(), ListOrder::Channel, true),
            "POLICE.#3: bank 15, \"Airport\", channels 50 to 52\n"
            "50 118.100 AM  Tower           Ground\n"
            "51\n"
            "52    .530 AM                  Beacon\n");
}

// An empty channel has no key to sort by, so 101, 103 and 104 follow the others in channel order.
TEST(List, SortsByFrequencyOrDescriptionWithTheEmptyChannelsLast) {
  EXPECT_EQ(Listing(testing::scanner::Police(), ListOrder::Frequency),
            "POLICE.#3: bank 3, \"City police\", channels 1 to 12\n"
            " 5 453.500  FM  Fire station 2  Mutual aid           Call 911 line\n"
            " 1 460.025  NFM CITY HALL ANNEX POLICE DISPATCH NORT PRIMARY DISPATCH\n"
            " 2 460.0375 NFM City hall       Police tac 2\n"
            "12 851.0063 P25 Downtown        Trunk control\n");
  EXPECT_EQ(Listing(testing::scanner::Fire(), ListOrder::Description, true),
            "POLICE.#3: bank 0, \"County fire\", channels 100 to 104\n"
            "102  154.0725 FM  North           Dispatch             Tone 911\n"
            "100  154.430  FM  County          Fire ground\n"
            "105 1240.0125 NFM Hill top        Link\n"
            "101\n"
            "103\n"
            "104\n");
  // Capitals and small letters sort together.
  TestBank bank(1, 3, 1, "Mixed");
  bank.Channel(1, 1_MHz, "", "", "beta").Channel(2, 2_MHz, "", "", "Alpha");
  bank.Channel(3, 3_MHz, "", "", "ALPHA");
  // The two spellings of alpha are not left in channel order: ALPHA on channel 3 comes before
  // Alpha on channel 2.
  EXPECT_EQ(Listing(bank, ListOrder::Description),
            "POLICE.#3: bank 1, \"Mixed\", channels 1 to 3\n"
            "3 3.000                     ALPHA\n"
            "2 2.000                     Alpha\n"
            "1 1.000                     beta\n");
}

// Every character of a line, as the terminal counts them.
std::vector<long> CodePoints(const std::string& text) {
  std::vector<long> points;
  // There is no step in the loop head because NextCodePoint moves position itself, past all the
  // bytes of one character.
  for (std::size_t position = 0; position < text.size();) {
    points.push_back(NextCodePoint(text, position));
  }
  return points;
}

TEST(List, LinesHoldEveryTextWholeInAtMost84ColumnsWithoutAControlCharacter) {
  // The widest channel number and list frequency, texts of every width, and the bytes a
  // terminal would take for controls: escape, bell, line ends, DEL and a C1 control's byte.
  TestBank bank(15, 105, -32768, "\x1B[2J\x07 all of them \x9B");
  // Kept as a separate string so that its bytes can stand in the middle of three texts, where
  // cutting a text's ends would not remove them.
  const std::string controls = "\x1B[31m\x07\r\n\t\x7F\x9B";
  bank.Channel(-32768, Frequency::FromHertz(99'999'999'900), "\x1B[m",
               ("\xC9\xCD" + controls + "12345").c_str(), ("DESC" + controls + "890123456").c_str(),
               ("OTHER" + controls + "01234567890123").c_str());
  // The last of the 105 channels: -32768 + 104 is -32664. The 103 between them stay empty and are
  // listed because all is true.
  bank.Channel(-32664, 0.0125_MHz, "FM", "Here", "There", "\x1B]0;title\x07");
  for (const ListOrder order : {ListOrder::Channel, ListOrder::Frequency}) {
    std::istringstream lines(Listing(bank, order, true));
    std::string line;
    std::getline(lines, line);  // the header line, as long as its path needs
    int count = 0;
    for (; std::getline(lines, line); ++count) {
      const std::vector<long> points = CodePoints(line);
      EXPECT_LE(points.size(), 84u) << line;
      // Works on code points, not bytes: 0x80 to 0x9F are ordinary continuation bytes in UTF-8,
      // while the same values as code points are the C1 controls. DEL, 0x7F, falls in the refused
      // range as well.
      for (long point : points) {
        EXPECT_TRUE(point >= 0x20 && !(point >= 0x7F && point < 0xA0)) << point << " in " << line;
      }
    }
    // An exact count also catches a line end let through from a text, which would split one
    // channel over two lines.
    EXPECT_EQ(count, 105);
  }
  const std::string listing = Listing(bank);
  // Slot 1 holds the first channel, -32768. The expected texts are taken from the stored record,
  // so they are what the bank kept of the strings given above.
  const ChannelRecord& widest = (*bank.row)[1];
  // The line ends at both sides make this a match of the whole line. Single blanks suffice between
  // the parts because these texts fill their columns.
  EXPECT_NE(listing.find("\n-32768 99999.9999 " +
                         Cp437ToUtf8(widest.mode + " " + widest.location + " " +
                                     widest.description + " " + widest.other) +
                         "\n"),
            std::string::npos)
      << listing;
  // Control bytes are shown as their code page 437 pictures: 0x1B as an arrow, 0x07 as a bullet
  // and 0x9B as a cent sign. The bank's name in the header line needs this as much as the channels
  // do.
  EXPECT_NE(listing.find("\"←[2J• all of them ¢\""), std::string::npos) << listing;
  // Covers the header line too, which the loop over the lines skipped. Bytes from 0x80 up are let
  // through, being parts of UTF-8 characters.
  for (const char byte : listing) {
    const auto value = static_cast<unsigned char>(byte);
    EXPECT_FALSE((value < 0x20 && byte != '\n') || value == 0x7F) << listing;
  }
}

Outcome List(const ListOptions& options) {
  return testing::Captured(
      [&](std::FILE* out, std::FILE* err) { return RunList(options, out, err); });
}

TEST(List, ListsTheBankFilesItCanReadAnEmptyLineBetweenTwo) {
  ScannerDirectory scanner;
  ::chmod(scanner.path().c_str(), 0755);
  ::chmod(scanner.file("FIRE.#0").c_str(), 0);
  ListOptions options;
  // The unreadable file stands in the middle, which shows that it leaves no second empty line
  // between the two listings.
  options.bankFiles = {scanner.file("AIR.#15"), scanner.file("FIRE.#0"), scanner.file("POLICE.#3")};
  // As root every file can be read: the listing runs as an ordinary user.
  const auto work = [&] {
    const Outcome listed = List(options);
    std::string said;
    // One unreadable file makes the status 1 even though the other two are listed.
    if (listed.status != 1) said += "status " + std::to_string(listed.status) + "\n";
    // The same options go to both sides, so this checks the joining and the path in the header
    // line; the layout is pinned by the tests above. The banks are temporaries, which live until
    // the whole expression is done.
    const std::string expectedOut =
        BankListing(scanner.file("AIR.#15"), testing::scanner::Air().header,
                    *testing::scanner::Air().row, options) +
        "\n" +
        BankListing(scanner.file("POLICE.#3"), testing::scanner::Police().header,
                    *testing::scanner::Police().row, options);
    if (listed.out != expectedOut) said += "out " + listed.out;
    if (listed.err !=
        "kelvaro: cannot read '" + scanner.file("FIRE.#0") + "': Permission denied\n") {
      said += "err " + listed.err;
    }
    return said;
  };
  // An empty report means success. As an ordinary user the work runs directly, since the mode of 0
  // already keeps that user out.
  EXPECT_EQ(
      ::geteuid() == 0 ? testing::ReportAs(testing::kUser, testing::kGroup, {}, work) : work(), "");
}

}  // namespace
}  // namespace kelvaro
