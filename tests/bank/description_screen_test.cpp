/*
 * Scripts key presses against the bank description form, then checks the screen cells, the stored
 * bank record and the table of open windows. Chained calls build the input and run() comes last,
 * so each check follows it; a message that is up only for a moment is read from screensAtPause().
 * The record and the window table come from global accessors, so tests that loop over cases build
 * a new session for each one. A window counts as open while its top is not 0. Input is either
 * refused, leaving the form open, or accepted, which numbers the bank's slots and opens the
 * channel screen.
 */
#include <gtest/gtest.h>

#include <string>

#include "bank/bank.h"
#include "bank/screen_session.h"
#include "kit/state.h"

namespace kelvaro {
namespace {

// Window 5's interior starts at screen row 10, column 13: window row r, column c is screen
// row 9 + r, column 12 + c. The limit box's first line is screen row 13.
class BankDescriptionScreen : public testing::BankSession {};

TEST_F(BankDescriptionScreen, ShowsItsPromptsOverTheMainMenu) {
  user.openDescriptionScreen().run();
  EXPECT_EQ(user.text(10, 27, 32), "< BANK DESCRIPTION INFORMATION >") << user.dump();
  EXPECT_EQ(user.at(10, 27).attribute, 12);
  EXPECT_EQ(user.text(11, 15, 27), "ENTER THE BANK DESCRIPTION:");
  EXPECT_EQ(user.at(11, 15).attribute, 2);
  EXPECT_EQ(user.text(13, 15, 22), "ENTER THE BANK NUMBER:");
  EXPECT_EQ(user.text(15, 15, 42), "ENTER THE NUMBER OF CHANNELS IN THIS BANK:");
  EXPECT_EQ(user.text(17, 15, 51), "ENTER THE NUMBER OF THE FIRST CHANNEL IN THIS BANK:");
  EXPECT_EQ(user.text(19, 30, 27), "Press PAGE DOWN to continue");
  EXPECT_EQ(user.at(19, 30).attribute, 14);
  // The prompt starts in column 30, so column 36 is the P of PAGE and column 46 the t of "to". The
  // key name has its own colour and the words around it share another.
  EXPECT_EQ(user.at(19, 36).attribute, 4);
  EXPECT_EQ(user.at(19, 46).attribute, 14);
  EXPECT_EQ(user.at(9, 12).character, 218);  // the single frame
  EXPECT_EQ(user.at(9, 12).attribute, 14);
  // The four fields just right of their prompts, in white on blue.
  for (auto [row, column] : {std::pair{11, 42}, {13, 37}, {15, 57}, {17, 66}}) {
    // Each column is 15 plus the length of the prompt: 15 + 27 = 42 in row 11, 15 + 51 = 66 in row
    // 17. Rewording a prompt means changing its column here too.
    EXPECT_EQ(user.at(row, column).attribute, 31) << row;
  }
  EXPECT_NE(kit::State().table[4].top, 0) << "the main menu stays open beneath";
}

TEST_F(BankDescriptionScreen, MissingValuesBlinkAMessageAndEditingResumesWhereTheUserLeft) {
  // PgDn from the bank number with the last two fields still empty.
  user.openDescriptionScreen().type("COUNTY FIRE").press(key::kEnter).type("3");
  user.press(key::kPageDown);
  // Editing resumes in the bank number: the first key typed replaces its value.
  user.type("7").press(key::kEnter).type("10").press(key::kEnter).type("1");
  user.press(key::kPageDown).run();

  ASSERT_EQ(user.screensAtPause().size(), 1u) << user.dump();
  const VideoMemory& during = user.screensAtPause()[0];
  EXPECT_EQ(TextOf(during, 18, 27, 33), "YOU MUST ENTER ALL DATA REQUESTED") << DumpOf(during);
  // 140 is 12 plus 128, the blink bit of a text-mode attribute.
  EXPECT_EQ(during.at(18, 27).attribute, 140);
  EXPECT_EQ(TextOf(during, 11, 42, 11), "COUNTY FIRE");  // the typed values stay
  EXPECT_EQ(user.platform.beeps, 1);
  // The session's clock has moved by exactly the one second the message stays up; typing costs no
  // time.
  EXPECT_EQ(user.platform.nowMilliseconds(), 1000);

  EXPECT_EQ(CurrentBank().description, "COUNTY FIRE");
  // 7 and not 37: the first key typed after the message wiped the 3 that was there.
  EXPECT_EQ(CurrentBank().bankNumber, 7);
  EXPECT_EQ(CurrentBank().channelCount, 10);
  EXPECT_EQ(CurrentBank().firstChannel, 1.0f);
}

TEST_F(BankDescriptionScreen, TheMessageIsGoneAfterItsPause) {
  user.openDescriptionScreen().press(key::kPageDown).run();
  EXPECT_EQ(user.text(18, 27, 33), std::string(33, ' ')) << user.dump();
  EXPECT_EQ(user.at(18, 27).attribute, 12);
}

// Each case spoils one field and fills the other three. The first uses three blanks, which shows
// that spaces do not count as data; the rest leave the field empty.
TEST_F(BankDescriptionScreen, EveryFieldMustHoldSomethingOtherThanBlanks) {
  struct Case {
    const char* description;
    const char* bankNumber;
    const char* channelCount;
    const char* firstChannel;
  };
  const Case cases[] = {
      {"   ", "3", "10", "1"},
      {"FIRE", "", "10", "1"},
      {"FIRE", "3", "", "1"},
      {"FIRE", "3", "10", ""},
  };
  for (const Case& c : cases) {
    testing::Session session(directory.path());
    session.openDescriptionScreen();
    // No PgDn follows, so typeHeader has to submit the form itself.
    session.typeHeader(c.description, c.bankNumber, c.channelCount, c.firstChannel).run();
    ASSERT_EQ(session.screensAtPause().size(), 1u) << session.dump();
    EXPECT_EQ(TextOf(session.screensAtPause()[0], 18, 27, 33), "YOU MUST ENTER ALL DATA REQUESTED");
    EXPECT_EQ(CurrentBank().description, "") << "nothing is stored";
    EXPECT_NE(kit::State().table[5].top, 0) << "the screen is still open";
  }
}

TEST_F(BankDescriptionScreen, ValuesOutsideTheLimitsBringTheLimitBox) {
  struct Case {
    const char* bankNumber;
    const char* channelCount;
    bool refused;
  };
  // Tried at the edges: bank numbers run from 0 to 15 and channel counts from 1 to 105. 16 and 106
  // are the first values refused above, -1 and 0 the first refused below, and the last two rows
  // sit exactly on the limits.
  const Case cases[] = {
      {"16", "10", true}, {"3", "106", true},   {"-1", "10", true}, {"3", "0", true},
      {"3", "-5", true},  {"15", "105", false}, {"0", "1", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.bankNumber) + " / " + c.channelCount);
    testing::Session session(directory.path());
    session.openDescriptionScreen().typeHeader("FIRE", c.bankNumber, c.channelCount, "1").run();
    if (!c.refused) {
      EXPECT_EQ(session.platform.beeps, 0);
      EXPECT_EQ(CurrentBank().description, "FIRE");
      EXPECT_EQ(CurrentBank().bankNumber, std::stoi(c.bankNumber));
      EXPECT_EQ(CurrentBank().channelCount, std::stoi(c.channelCount));
      // Window 16 is the limit box; it must not be open after accepted values.
      EXPECT_EQ(kit::State().table[16].top, 0);
      continue;
    }
    // The box waits for its key; both limits are shown whichever was broken.
    EXPECT_EQ(session.platform.beeps, 1);
    EXPECT_EQ(session.text(13, 29, 28), "BANK NUMBER CANNOT EXCEED 15") << session.dump();
    EXPECT_EQ(session.at(13, 29).attribute, 79);
    EXPECT_EQ(session.at(13, 55).attribute, 78);
    EXPECT_EQ(session.text(14, 26, 36), "NUMBER OF CHANNELS CANNOT EXCEED 105");
    EXPECT_EQ(session.at(14, 26).attribute, 79);
    EXPECT_EQ(session.at(14, 59).attribute, 78);
    EXPECT_EQ(session.text(16, 31, 25), "Press RETURN to continue.");
    EXPECT_EQ(session.at(16, 31).attribute, 71);
    EXPECT_EQ(session.at(12, 15).character, 218);  // the box's frame
    EXPECT_EQ(session.at(12, 15).attribute, 79);
    EXPECT_EQ(CurrentBank().description, "") << "nothing is stored";
  }
}

// PgDn is pressed in the bank number, two fields above the last one. The 4 typed after the box
// must replace the 16 there: landing in the description would store "4" instead of FIRE, and
// landing in the last field would leave 16 to be refused again.
TEST_F(BankDescriptionScreen, AfterTheLimitBoxTheCursorIsBackInTheFieldOfThePageDown) {
  user.openDescriptionScreen().type("FIRE").press(key::kEnter).type("16").press(key::kEnter);
  user.type("10").press(key::kEnter).type("1");
  user.press(key::kUp, 2).press(key::kPageDown);  // PgDn in the bank number
  user.press(key::kEnter);                        // the box closes
  user.type("4").press(key::kPageDown).run();
  EXPECT_EQ(kit::State().table[16].top, 0) << user.dump();
  EXPECT_EQ(CurrentBank().bankNumber, 4);
  EXPECT_EQ(CurrentBank().channelCount, 10);
  EXPECT_EQ(CurrentBank().description, "FIRE");
}

// The slot base is the slot that gets the first channel number. With base 1 the numbered slots
// match the count: 10 channels fill slots 1 to 10. With base 0 there is one more than the count:
// 100 channels from 100 number slots 0 to 100, that is channels 100 to 200.
TEST_F(BankDescriptionScreen, AcceptedHeaderNumbersTheBankAndOpensTheChannelScreen) {
  struct Case {
    const char* channelCount;
    const char* firstChannel;
    int slotBase;
    int firstNumbered;
    int lastNumbered;
  };
  const Case cases[] = {
      {"10", "1", 1, 1, 10},
      {"100", "100", 0, 0, 100},
      {"105", "0", 0, 0, 105},
      {"20", "150", 1, 1, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.channelCount) + " from " + c.firstChannel);
    testing::Session session(directory.path());
    session.openDescriptionScreen().typeHeader("FIRE", "3", c.channelCount, c.firstChannel).run();
    const BankRecord& bank = CurrentBank();
    EXPECT_EQ(bank.slotBase, c.slotBase);
    const int first = static_cast<int>(bank.firstChannel);
    // Runs over all slots, so a number written outside the expected range fails too. The case
    // before the last numbers up to slot 105, and the last one then needs slots 21 and up to read
    // 0 again.
    for (int slot = 0; slot < kSlotCount; ++slot) {
      const bool numbered = slot >= c.firstNumbered && slot <= c.lastNumbered;
      // With 20 channels from 150 and base 1, slot 20 holds 150 + 20 - 1 = 169.
      EXPECT_EQ(SlotOf(3, slot).channelNumber, numbered ? first + slot - c.slotBase : 0) << slot;
    }
    EXPECT_EQ(session.text(9, 24, 4), "BANK") << session.dump();
    EXPECT_NE(kit::State().table[5].top, 0) << "the description stays open beneath";
    EXPECT_NE(kit::State().table[6].top, 0);
  }
}

TEST_F(BankDescriptionScreen, EscapeFromAnyFieldReturnsToTheMainMenuWithNothingStored) {
  for (int field = 1; field <= 4; ++field) {
    testing::Session session(directory.path());
    session.openDescriptionScreen().type("FIRE").press(key::kEnter).type("3");
    session.press(key::kEnter).type("10");
    // Ctrl+Home goes to the first field whatever field the typing ended in, so field - 1 presses
    // of Down reach the wanted one; for field 1 that is no press at all.
    session.press(key::kCtrlHome).press(key::kDown, field - 1).press(key::kEscape).run();
    EXPECT_EQ(session.text(11, 37, 9), "MAIN MENU") << session.dump();
    EXPECT_EQ(session.text(13, 23, 31), "(1) - CREATE A NEW BANK LISTING");
    // Compares the whole record with a default one, so a single value stored on the way out would
    // show.
    EXPECT_EQ(CurrentBank(), BankRecord{});
    EXPECT_EQ(kit::State().table[5].top, 0);
    EXPECT_EQ(kit::State().table[6].top, 0);
  }
}

}  // namespace
}  // namespace kelvaro
