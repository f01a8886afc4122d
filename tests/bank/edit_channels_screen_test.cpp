/*
 * Drives the channel editing of the utility menu with scripted keys: choice 2 modifies a channel,
 * 3 inserts one and 4 deletes one. A test lines up its keys on a session, plays them with run()
 * and only then reads the screen, its attributes and the slots of bank 3. A script that stops
 * early leaves the list or the editing screen on view, while a finished edit is back in the
 * utility menu. Slots and windows are not read through the session object, so a test's second
 * session builds its bank again before anything is checked.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "bank/bank.h"
#include "bank/edit_channels.h"
#include "bank/screen_session.h"
#include "kit/state.h"

namespace kelvaro {
namespace {

using namespace frequency_literals;

// The channel list: heading on screen row 10 from column 14, list line r on row 11 + r with
// its text from column 10. The editing screen is window 6 as in the channel entry.
class EditChannelsScreen : public testing::BankSession {
 protected:
  // Bank 3 of count channels from first; the channels listed are typed with descriptions
  // A, B, C, ... in that order. Ends in the utility menu.
  static testing::Session& Bank(testing::Session& session, const std::string& count,
                                const std::string& first, const std::vector<int>& channels) {
    session.newBank(count, first);
    for (std::size_t i = 0; i < channels.size(); ++i) {
      // The answer N after the last channel is what ends the entry, so channels must hold at least
      // one number for the session to reach the utility menu.
      const bool last = i + 1 == channels.size();
      // The letter follows the position in the list, not the channel number: {1, 3} gives channel
      // 1 the description A and channel 3 the description B.
      session.typeChannel(std::to_string(channels[i]), std::string(1, static_cast<char>('A' + i)),
                          last ? "N" : "Y");
    }
    return session;
  }

  // Slot by slot from a first slot: the channel number and the description, "" for a slot
  // without channel data.
  static void ExpectSlots(int firstSlot, const std::vector<std::pair<int, std::string>>& slots) {
    for (std::size_t i = 0; i < slots.size(); ++i) {
      const int slot = firstSlot + static_cast<int>(i);
      // The number is compared for empty slots too, because an insert or delete leaves each slot
      // of the bank numbered even when it holds no channel data.
      const ChannelRecord& record = SlotOf(3, slot);
      EXPECT_EQ(record.channelNumber, slots[i].first) << "slot " << slot;
      // An empty slot has the default frequency and a description of blanks at full width, not an
      // empty string. For a filled slot only the description is compared, so tests that care about
      // the frequency check it themselves.
      if (slots[i].second.empty()) {
        EXPECT_EQ(record.frequency, Frequency()) << "slot " << slot;
        EXPECT_EQ(record.description, std::string(kDescriptionWidth, ' ')) << "slot " << slot;
      } else {
        EXPECT_EQ(record.description, FitText(slots[i].second, kDescriptionWidth))
            << "slot " << slot;
      }
    }
  }

  // Every way out closes the list; an operation also releases the channel screen, which the
  // channel entry left registered.
  static void ExpectFinished(const testing::Session& session, bool operated = true) {
    for (int window : {13, 14, 15}) {
      EXPECT_EQ(kit::State().table[window].top, 0) << "window " << window;
    }
    // Leaving the list with Escape never reaches the channel screen, so window 6 may still be
    // registered from the channel entry and is not checked then.
    if (operated) {
      EXPECT_EQ(kit::State().table[6].top, 0);
    }
    EXPECT_EQ(session.text(10, 35, 12), "UTILITY MENU") << session.dump();
  }
};

TEST_F(EditChannelsScreen, ListShowsEveryChannelOfTheBank) {
  // No key follows the menu choice, so the run ends with the list still open and the screen below
  // is the list itself.
  Bank(user, "5", "1", {1, 3}).utilityChoice(3).run();
  EXPECT_EQ(user.text(10, 14, 53), ChannelListHeading(1)) << user.dump();
  EXPECT_EQ(user.at(10, 14).attribute, 30);
  for (int line = 1; line <= 5; ++line) {
    // This bank has slot base 1, so list line and slot number agree. The comparison relies on
    // ChannelListItem; the literal texts below pin the layout independently of it.
    EXPECT_EQ(user.text(11 + line, 10, 62), ChannelListItem(SlotOf(3, line), 1)) << line;
  }
  EXPECT_EQ(user.text(12, 10, 18), "      1    154.135");
  EXPECT_EQ(user.text(13, 10, 18), "      2           ");
  EXPECT_EQ(user.at(13, 12).attribute, 31);
  EXPECT_EQ(user.at(13, 10).attribute, 17);  // the hot key, a line's first character
  EXPECT_EQ(user.at(12, 12).attribute, 113) << "the bar on the first line";
  EXPECT_EQ(user.at(7, 1).character, 218);  // window 13
  EXPECT_EQ(user.at(7, 1).attribute, 2);
  EXPECT_EQ(user.at(9, 7).attribute, 16);  // window 14
}

// Channels 1, 2 and 4 leave slot 3 free. NEW fills it, and C stays in slot 4 instead of moving to
// 5.
TEST_F(EditChannelsScreen, InsertAtAFreeLineMovesNothing) {
  Bank(user, "5", "1", {1, 2, 4}).utilityChoice(3).pickLine(3).typeEdit("155.5", "NEW").run();
  ExpectSlots(1, {{1, "A"}, {2, "B"}, {3, "NEW"}, {4, "C"}, {5, ""}});
  EXPECT_EQ(SlotOf(3, 3).frequency, 155.5_MHz);
  EXPECT_EQ(SlotOf(3, 3).mode, "AM ");
  // The call passes only a frequency and a description; HILL and NOTE are supplied by typeEdit
  // itself.
  EXPECT_EQ(SlotOf(3, 3).location, FitText("HILL", kLocationWidth));
  EXPECT_EQ(SlotOf(3, 3).other, FitText("NOTE", kOtherWidth));
  ExpectFinished(user);
}

// Numbers belong to the slots and descriptions travel: B, C and D move from slots 2 to 4 into 3 to
// 5 and take the numbers found there.
TEST_F(EditChannelsScreen, InsertAtAFilledLineShiftsAndRenumbers) {
  Bank(user, "5", "1", {1, 2, 3, 4}).utilityChoice(3).pickLine(2).typeEdit("155.5", "NEW").run();
  ExpectSlots(1, {{1, "A"}, {2, "NEW"}, {3, "B"}, {4, "C"}, {5, "D"}});
  ExpectSlots(6, {{0, ""}});  // nothing is written behind the bank
  ExpectFinished(user);
}

TEST_F(EditChannelsScreen, InsertAtTheLastLineReplacesItWithSlotBaseOne) {
  Bank(user, "5", "1", {1, 2, 3, 4, 5}).utilityChoice(3).pickLine(5).typeEdit("155.5", "NEW");
  user.run();
  ExpectSlots(1, {{1, "A"}, {2, "B"}, {3, "C"}, {4, "D"}, {5, "NEW"}});
  ExpectFinished(user);
}

// A bank starting at 100 has slot base 0: its five lines are slots 0 to 4, and slot 5 lies behind
// the list. E moves there and becomes channel 105.
TEST_F(EditChannelsScreen, InsertAtTheLastLineMovesItIntoTheUnlistedSlotWithSlotBaseZero) {
  Bank(user, "5", "100", {100, 101, 102, 103, 104}).utilityChoice(3).pickLine(5);
  user.typeEdit("155.5", "NEW").run();
  ExpectSlots(0, {{100, "A"}, {101, "B"}, {102, "C"}, {103, "D"}, {104, "NEW"}, {105, "E"}});
  ExpectFinished(user);
}

TEST_F(EditChannelsScreen, DeleteTheLastLineWithSlotBaseOneClearsIt) {
  Bank(user, "5", "1", {1, 2, 3, 4, 5}).utilityChoice(4).pickLine(5).run();
  ExpectSlots(1, {{1, "A"}, {2, "B"}, {3, "C"}, {4, "D"}, {5, ""}});
  EXPECT_TRUE(user.screensAtPause().empty()) << "no question, no message";
  ExpectFinished(user);
}

TEST_F(EditChannelsScreen, DeleteTheLastLineWithSlotBaseZeroBringsTheUnlistedSlotIntoView) {
  Bank(user, "5", "100", {100, 101, 102, 103, 104, 105}).utilityChoice(4).pickLine(5).run();
  ExpectSlots(0, {{100, "A"}, {101, "B"}, {102, "C"}, {103, "D"}, {104, "F"}, {105, ""}});
  ExpectFinished(user);
}

// A gap moves along with the channels: C goes to slot 2, the empty slot 4 to slot 3 and D from
// slot 5 to slot 4.
TEST_F(EditChannelsScreen, DeleteALineMovesTheChannelsBehindItUp) {
  Bank(user, "5", "1", {1, 2, 3, 5}).utilityChoice(4).pickLine(2).run();
  ExpectSlots(1, {{1, "A"}, {2, "C"}, {3, ""}, {4, "D"}, {5, ""}});
  ExpectFinished(user);
}

TEST_F(EditChannelsScreen, DeleteTheOnlyChannelKeepsItsNumber) {
  Bank(user, "1", "7", {7}).utilityChoice(4).pickLine(1).run();
  ExpectSlots(1, {{7, ""}});
  ExpectFinished(user);
}

TEST_F(EditChannelsScreen, ChannelNumbersStayConsecutiveAfterInsertsAndDeletes) {
  Bank(user, "6", "200", {200, 201, 203, 205});  // slot base 0: slots 0 to 6
  // The slots start as A B - C - D -, with a dash for an empty one. Inserting at slot 0 shifts all
  // of them, gaps included: P A B - C - D.
  user.utilityChoice(3).pickLine(1).typeEdit("151.1", "P");
  user.utilityChoice(4).pickLine(3);
  // The gap behind A is not used up by the shift; it moves on as well: P Q A - C - D.
  user.utilityChoice(3).pickLine(2).typeEdit("151.2", "Q");
  user.utilityChoice(4).pickLine(6);
  // D is pushed into slot 6, behind the six listed lines, which gives the final order P Q A - C R
  // D.
  user.utilityChoice(3).pickLine(6).typeEdit("151.3", "R");
  user.run();
  for (int slot = 0; slot <= 6; ++slot) {
    EXPECT_EQ(SlotOf(3, slot).channelNumber, 200 + slot) << slot;
  }
  ExpectSlots(0,
              {{200, "P"}, {201, "Q"}, {202, "A"}, {203, ""}, {204, "C"}, {205, "R"}, {206, "D"}});
  ExpectFinished(user);
}

TEST_F(EditChannelsScreen, ModifyOffersTheStoredValuesAndStoresTheAnswers) {
  user.newBank("5", "1").typeChannel(
      {"2", "154.135", "FM", "NORTH RIDGE TOWER", "DISPATCH", "TONE 123.0 AND NAC 29"}, "N");
  // The script stops inside the editing screen, so the fields still show what was offered.
  user.utilityChoice(2).pickLine(2).run();
  EXPECT_EQ(user.text(12, 20, 4), " 2  ") << user.dump();
  EXPECT_EQ(user.at(12, 20).attribute, 31);
  EXPECT_EQ(user.at(12, 23).attribute, 30);
  EXPECT_EQ(user.text(12, 53, 9), "154.1350 ") << "the frequency field, being edited";
  EXPECT_EQ(user.text(12, 73, 3), "FM ");
  // The 17 characters typed were cut to the 15 of the location; the rest of the screen field is
  // blank.
  EXPECT_EQ(user.text(14, 43, 20), "NORTH RIDGE TOW     ");
  EXPECT_EQ(user.text(16, 34, 20), "DISPATCH            ");
  EXPECT_EQ(user.text(18, 28, 20), "TONE 123.0 AND NAC 2");
  EXPECT_EQ(user.text(20, 30, 27), "Press PAGE DOWN to continue");

  // A new description; everything else goes back as it was offered.
  testing::Session changed(directory.path());
  changed.newBank("5", "1").typeChannel(
      {"2", "154.135", "FM", "NORTH RIDGE TOWER", "DISPATCH", "TONE 123.0 AND NAC 29"}, "N");
  // Three Enters pass frequency, mode and location unchanged, so the typing lands in the
  // description.
  changed.utilityChoice(2).pickLine(2).press(key::kEnter, 3).type("PATROL");
  changed.press(key::kPageDown).run();
  const ChannelRecord& slot = SlotOf(3, 2);
  EXPECT_EQ(slot.channelNumber, 2);
  EXPECT_EQ(slot.frequency, 154.135_MHz);
  EXPECT_EQ(slot.mode, "FM ");
  EXPECT_EQ(slot.location, "NORTH RIDGE TOW");
  EXPECT_EQ(slot.description, FitText("PATROL", kDescriptionWidth));
  // Of the 21 characters typed 20 are kept, and the slot pads them to 25.
  EXPECT_EQ(slot.other, "TONE 123.0 AND NAC 2     ");
  ExpectFinished(changed);
}

TEST_F(EditChannelsScreen, FourDecimalFrequenciesShowInTheListAndSurviveAModify) {
  user.newBank("5", "1")
      .typeChannel({"1", "151.1375", "FM", "COUNTY", "FIRE", ""}, "Y")
      .typeChannel({"2", "1240.0125", "FM", "HILL", "REPEATER", ""}, "N");
  user.utilityChoice(2).run();
  // Decimal points and locations line up in both rows: 1240.0125 takes its extra digit from the
  // blanks on the left.
  EXPECT_EQ(user.text(12, 10, 30), "      1    151.1375     COUNTY") << user.dump();
  EXPECT_EQ(user.text(13, 10, 30), "      2   1240.0125     HILL  ");

  // Only the description changes: the frequency goes back with its fourth decimal.
  testing::Session changed(directory.path());
  changed.newBank("5", "1")
      .typeChannel({"1", "151.1375", "FM", "COUNTY", "FIRE", ""}, "Y")
      .typeChannel({"2", "1240.0125", "FM", "HILL", "REPEATER", ""}, "N");
  changed.utilityChoice(2).pickLine(2);
  changed.press(key::kEnter, 3).type("LINK").press(key::kPageDown).run();
  EXPECT_EQ(SlotOf(3, 2).frequency, 1240.0125_MHz);
  EXPECT_EQ(SlotOf(3, 2).description, FitText("LINK", kDescriptionWidth));
  EXPECT_EQ(SlotOf(3, 1).frequency, 151.1375_MHz);
}

// A zero left standing is accepted as an answer, unlike the empty field of an insert in the next
// test. The slot gets its location but still counts as having no frequency, so the list shows
// blanks there.
TEST_F(EditChannelsScreen, ModifyingASlotWithoutFrequencyOffersZeroAndKeepsItWithout) {
  Bank(user, "5", "1", {1}).utilityChoice(2).pickLine(4).run();
  EXPECT_EQ(user.text(12, 53, 9), ".0000    ") << user.dump();

  testing::Session kept(directory.path());
  Bank(kept, "5", "1", {1}).utilityChoice(2).pickLine(4);
  kept.press(key::kEnter, 2).type("HILL").press(key::kPageDown);
  kept.utilityChoice(2).run();  // the list again
  const ChannelRecord& slot = SlotOf(3, 4);
  EXPECT_EQ(slot.channelNumber, 4);
  EXPECT_EQ(slot.frequency, Frequency());
  EXPECT_EQ(slot.location, FitText("HILL", kLocationWidth));
  EXPECT_EQ(kept.text(15, 10, 18), "      4           ") << kept.dump();
  EXPECT_EQ(kept.text(15, 34, 4), "HILL");
  EXPECT_TRUE(kept.screensAtPause().empty()) << "0 counts as a frequency typed";
}

TEST_F(EditChannelsScreen, EmptyFrequencyBlinksAndTheScreenGoesOnUntilOneIsTyped) {
  Bank(user, "5", "1", {1}).utilityChoice(3).pickLine(3);
  user.press(key::kEnter).type("FM").press(key::kPageDown);  // no frequency
  // Typing goes straight into the frequency field after the refusal, and the FM typed before it is
  // kept.
  user.type("155.5").press(key::kF1).run();                  // F1 takes the answers too
  // An assertion that stops the test, since the next line takes the first captured screen. The
  // message has to be read from that capture because the final screen is the utility menu.
  ASSERT_EQ(user.screensAtPause().size(), 1u) << user.dump();
  const VideoMemory& during = user.screensAtPause()[0];
  EXPECT_EQ(TextOf(during, 20, 27, 39), "YOU MUST ENTER ALL DATA REQUSTED       ")
      << DumpOf(during);
  EXPECT_EQ(during.at(20, 27).attribute, 140);
  EXPECT_EQ(user.platform.beeps, 1);
  EXPECT_EQ(SlotOf(3, 3).frequency, 155.5_MHz);
  EXPECT_EQ(SlotOf(3, 3).mode, "FM ");
  ExpectFinished(user);
}

TEST_F(EditChannelsScreen, EscapeInTheListChangesNothing) {
  for (int choice : {2, 3, 4}) {
    testing::Session session(directory.path());
    // The bar is moved first, so that leaving from a line other than the first is covered.
    Bank(session, "5", "1", {1, 2}).utilityChoice(choice).press(key::kDown).press(key::kEscape);
    session.run();
    ExpectSlots(1, {{1, "A"}, {2, "B"}, {3, ""}, {4, ""}, {5, ""}});
    ExpectFinished(session, false);
  }
}

TEST_F(EditChannelsScreen, AnOpenedBankChangedAndSavedHoldsExactlyTheResult) {
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // session opens it. Channel 4 has no data and is written as one line of empty strings.
  std::ofstream(directory.file("BANK.#3"), std::ios::binary)
      << "3,\"SCANNER TEST\"\r\n4,1\r\n"
         "1\r\n154.135,\"FM \",\"DOWNTOWN       \"\r\n"
         "\"POLICE DISPATCH     \",\"REPEATER INPUT           \"\r\n"
         "2\r\n155.5,\"AM \",\"AIRPORT        \"\r\n"
         "\"TOWER               \",\"                         \"\r\n"
         "3\r\n460.25,\"NFM\",\"HARBOR         \"\r\n"
         "\"FIRE                \",\"CH 4                     \"\r\n"
         "4,\"\",\"\",\"\",\"\",\"\"\r\n\x1A";
  user.press(key::kEnter).type("2").press(key::kEnter);  // modify an existing bank listing
  user.press(key::kEnter);                               // its one file
  user.utilityChoice(2).pickLine(1).press(key::kEnter, 3).type("PATROL").press(key::kPageDown);
  // NEW takes slot 2, AIRPORT and HARBOR move to 3 and 4, and the empty slot 4 drops out.
  user.utilityChoice(3).pickLine(2).typeEdit("151.1", "NEW");
  user.utilityChoice(4).pickLine(3);
  user.utilityChoice(1).type("EDITED").press(key::kEnter).run();

  std::ifstream saved(directory.file("EDITED.#3"), std::ios::binary);
  // Read in binary and compared whole, so line ends, padding and the closing 0x1A count too.
  const std::string bytes{std::istreambuf_iterator<char>(saved), {}};
  EXPECT_EQ(bytes,
            "3,\"SCANNER TEST\"\r\n4,1\r\n"
            "1\r\n154.135,\"FM \",\"DOWNTOWN       \"\r\n"
            "\"PATROL              \",\"REPEATER INPUT           \"\r\n"
            "2\r\n151.1,\"AM \",\"HILL           \"\r\n"
            "\"NEW                 \",\"NOTE                     \"\r\n"
            "3\r\n460.25,\"NFM\",\"HARBOR         \"\r\n"
            "\"FIRE                \",\"CH 4                     \"\r\n"
            "4,\"\",\"\",\"\",\"\",\"\"\r\n\x1A")
      << user.dump();
}

}  // namespace
}  // namespace kelvaro
