// The frequencies a scanner owner types and imports, through every path the program has: typed
// on the channel screens, read from a bank file, imported from CSV; shown in the channel list
// and the view, printed on cards and in the report, written to the bank file and exported.
// Each comes back to the hertz; a screen or paper column rounds only what it cannot hold.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "bank/bank.h"
#include "bank/screen_session.h"
#include "files/bankfile.h"
#include "files/chirp_csv.h"
#include "print/stream.h"

namespace kelvaro {
namespace {

struct Path {
  const char* text;    // as typed, as a bank file holds it and as CSV exchanges it
  std::int64_t hertz;  // what the slot holds
  bool typed;          // the channel field takes four decimals
  const char* list;    // the channel list
  const char* column;  // the view, the cards and the report
  const char* filed;   // the bank file
  const char* csv;     // the export
};

constexpr Path kPaths[] = {
    {"154.135", 154'135'000, true, "  154.135", " 154.135", "154.135", "154.135000"},
    {"462.5625", 462'562'500, true, "  462.5625", "462.5625", "462.5625", "462.562500"},
    {"30.0", 30'000'000, true, "   30.000", "  30.000", "30", "30.000000"},
    {"1240.0125", 1'240'012'500, true, " 1240.0125", "1240.0125", "1240.0125", "1240.012500"},
    {"1234.5678", 1'234'567'800, true, " 1234.5678", "1234.5678", "1234.5678", "1234.567800"},
    {"2048.0375", 2'048'037'500, true, " 2048.0375", "2048.0375", "2048.0375", "2048.037500"},
    {"2999.9625", 2'999'962'500, true, " 2999.9625", "2999.9625", "2999.9625", "2999.962500"},
    {"1296.1005", 1'296'100'500, true, " 1296.1005", "1296.1005", "1296.1005", "1296.100500"},
    {"0.5", 500'000, true, "     .500", "   0.500", ".5", "0.500000"},
    {"769.40625", 769'406'250, false, "  769.4063", "769.4063", "769.40625", "769.406250"},
    {"851.00625", 851'006'250, false, "  851.0063", "851.0063", "851.00625", "851.006250"},
};
constexpr int kChannels = sizeof kPaths / sizeof kPaths[0];

std::string Padded(std::string text, std::size_t width) {
  text.resize(width, ' ');
  return text;
}

// A bank file of bank 3 with one channel a path, channel n in slot n.
std::string BankFileOfThePaths() {
  std::string file = "3,\"EVERY PATH\"\r\n" + std::to_string(kChannels) + ",1\r\n";
  for (int channel = 1; channel <= kChannels; ++channel) {
    file += std::to_string(channel) + "\r\n" + kPaths[channel - 1].filed + ",\"FM \",\"" +
            Padded("SITE", kLocationWidth) + "\"\r\n\"" +
            Padded("CH " + std::to_string(channel), kDescriptionWidth) + "\",\"" +
            Padded("", kOtherWidth) + "\"\r\n";
  }
  return file + "\x1A";
}

class FrequencyPaths : public testing::BankSession {
 protected:
  // A new bank 3 of as many channels as there are paths, the typed ones typed on the channel
  // entry screen; ends in the utility menu.
  static testing::Session& TypeTheBank(testing::Session& session) {
    session.newBank(std::to_string(kChannels), "1");
    int last = 0;
    for (int channel = 1; channel <= kChannels; ++channel) {
      if (kPaths[channel - 1].typed) last = channel;
    }
    for (int channel = 1; channel <= last; ++channel) {
      const Path& path = kPaths[channel - 1];
      if (!path.typed) continue;
      session.typeChannel(
          {std::to_string(channel), path.text, "FM", "SITE", "CH " + std::to_string(channel), ""},
          channel == last ? "N" : "Y");
    }
    return session;
  }

  // From the title screen: main menu choice 2 and the one bank file of the directory.
  static testing::Session& OpenTheFile(testing::Session& session) {
    return session.press(key::kEnter).type("2").press(key::kEnter).press(key::kEnter);
  }

  std::string ReadFile(const std::string& name) const {
    std::ifstream in(directory.file(name), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  // The view's first page: channel n on screen row 5 + n, its frequency from column 12.
  void ExpectViewed(const testing::Session& session, bool typedOnly) const {
    for (int channel = 1; channel <= kChannels; ++channel) {
      const Path& path = kPaths[channel - 1];
      if (typedOnly && !path.typed) continue;
      EXPECT_EQ(session.text(5 + channel, 12, 9), Padded(path.column, 9)) << path.text << "\n"
                                                                          << session.dump();
    }
  }

  // The channel list, which shows seven lines: from channel `first` on screen row 12 on, its
  // frequency from column 19.
  static void ExpectListed(const testing::Session& session, int first, bool typedOnly) {
    for (int channel = first; channel < first + 7 && channel <= kChannels; ++channel) {
      const Path& path = kPaths[channel - 1];
      if (typedOnly && !path.typed) continue;
      const std::string list = path.list;
      EXPECT_EQ(session.text(12 + channel - first, 19, list.size() + 1), list + " ")
          << path.text << "\n"
          << session.dump();
    }
  }

  // The bank in memory, exactly; and its cards, report and export.
  static void ExpectHeldAndPrinted(bool typedOnly) {
    const std::string cards = CardStream(CurrentBank(), Row(3), 20);
    const std::string report = ReportStream(CurrentBank(), Row(3));
    const std::string csv = ExportCsv(CurrentBank(), Row(3));
    for (int channel = 1; channel <= kChannels; ++channel) {
      const Path& path = kPaths[channel - 1];
      if (typedOnly && !path.typed) continue;
      SCOPED_TRACE(path.text);
      EXPECT_EQ(SlotOf(3, channel).frequency, Frequency::FromHertz(path.hertz));
      const std::string number = std::string(channel < 10 ? "   " : "  ") + std::to_string(channel);
      const std::string column = Padded(path.column, 9);
      EXPECT_NE(cards.find(number + " \xB3" + column + "\xB3" + "FM "), std::string::npos) << cards;
      EXPECT_NE(report.find(number + "  " + column + " FM "), std::string::npos) << report;
      EXPECT_NE(csv.find("\r\n" + std::to_string(channel) + ",CH " + std::to_string(channel) + "," +
                         path.csv + ","),
                std::string::npos)
          << csv;
    }
  }
};

TEST_F(FrequencyPaths, TypedFrequenciesAreKeptAsTyped) {
  TypeTheBank(user).utilityChoice(2).run();
  ExpectListed(user, 1, true);
  ExpectHeldAndPrinted(true);

  testing::Session scrolled(directory.path());
  TypeTheBank(scrolled).utilityChoice(2).press(key::kDown, kChannels - 1).run();
  ExpectListed(scrolled, kChannels - 6, true);

  testing::Session viewed(directory.path());
  TypeTheBank(viewed).utilityChoice(6).run();
  ExpectViewed(viewed, true);

  testing::Session saved(directory.path());
  TypeTheBank(saved).utilityChoice(1).type("TYPED").press(key::kEnter).run();
  const std::string bytes = ReadFile("TYPED.#3");
  for (const Path& path : kPaths) {
    if (!path.typed) continue;
    EXPECT_NE(bytes.find(std::string("\r\n") + path.filed + ",\"FM \","), std::string::npos)
        << path.text << "\n"
        << bytes;
  }
}

TEST_F(FrequencyPaths, FrequenciesOfABankFileComeBackToTheHertz) {
  const std::string file = BankFileOfThePaths();
  std::ofstream(directory.file("PATHS.#3"), std::ios::binary) << file;

  OpenTheFile(user).utilityChoice(2).run();
  ExpectListed(user, 1, false);
  ExpectHeldAndPrinted(false);

  testing::Session scrolled(directory.path());
  OpenTheFile(scrolled).utilityChoice(2).press(key::kDown, kChannels - 1).run();
  ExpectListed(scrolled, kChannels - 6, false);

  testing::Session viewed(directory.path());
  OpenTheFile(viewed).utilityChoice(6).run();
  ExpectViewed(viewed, false);

  // Opened and saved again: the same bytes.
  testing::Session saved(directory.path());
  OpenTheFile(saved).utilityChoice(1).type("AGAIN").press(key::kEnter).run();
  EXPECT_EQ(ReadFile("AGAIN.#3"), file);
}

TEST_F(FrequencyPaths, AModifyThatLeavesTheFrequencyKeepsEveryHertz) {
  std::ofstream(directory.file("PATHS.#3"), std::ios::binary) << BankFileOfThePaths();
  // Channel 11, 851.00625, offered as 851.0063: only the description changes.
  OpenTheFile(user).utilityChoice(2).pickLine(11);
  user.press(key::kEnter, 3).type("LINK").press(key::kPageDown);
  // Channel 10, 769.40625: the frequency is typed anew.
  user.utilityChoice(2).pickLine(10).type("769.4").press(key::kPageDown);
  // Channel 4, 1240.0125: its field's text typed again as it was.
  user.utilityChoice(2).pickLine(4).type("1240.0125").press(key::kPageDown);
  user.utilityChoice(2).pickLine(11).run();
  EXPECT_EQ(user.text(12, 53, 9), "851.0063 ") << "the field holds four decimals\n" << user.dump();
  EXPECT_EQ(SlotOf(3, 11).frequency, Frequency::FromHertz(851'006'250));
  EXPECT_EQ(SlotOf(3, 11).description, Padded("LINK", kDescriptionWidth));
  EXPECT_EQ(SlotOf(3, 10).frequency, Frequency::FromHertz(769'400'000));
  EXPECT_EQ(SlotOf(3, 4).frequency, Frequency::FromHertz(1'240'012'500));
}

TEST_F(FrequencyPaths, ImportedFrequenciesComeBackToTheHertz) {
  std::string csv = "Location,Name,Frequency,Mode\r\n";
  for (int channel = 1; channel <= kChannels; ++channel) {
    csv += std::to_string(channel) + ",CH " + std::to_string(channel) + "," +
           kPaths[channel - 1].text + ",FM\r\n";
  }
  ImportOptions options;
  options.bankNumber = 3;
  options.description = "EVERY PATH";
  options.firstChannel = 1.0f;
  options.channelCount = kChannels;
  BankRecord bank;
  auto row = std::make_unique<BankRow>();
  ImportCsv(csv, options, bank, *row);
  ResetBankState();
  CurrentBank() = bank;
  CurrentRow() = *row;
  ExpectHeldAndPrinted(false);
  // The bank file of the import is the one the paths are written to.
  for (const Path& path : kPaths) {
    EXPECT_NE(WriteBankFile(bank, *row).find(std::string("\r\n") + path.filed + ",\"FM \","),
              std::string::npos)
        << path.text;
  }
}

}  // namespace
}  // namespace kelvaro
