/*
 * Drives the channel entry screen with scripted keys and checks the text, colours, stored slots
 * and beeps that result. A session creates a bank, types its way through the fields and runs the
 * program until it ends; the final screen is then read by row and column. Error messages vanish
 * before that point, so they are read from screens captured while the program pauses. The bank
 * model and the window table are global and keep what the run left, which lets a test look at
 * slots and open windows afterwards. A different key script needs a session of its own.
 */
#include <gtest/gtest.h>

#include <string>

#include "bank/bank.h"
#include "bank/screen_session.h"
#include "kit/state.h"

namespace kelvaro {
namespace {

using namespace frequency_literals;

// Window 6's interior starts at screen row 9, column 3: window row r, column c is screen
// row 8 + r, column 2 + c. The channel-number field is at row 12, column 20; the pick list's
// first line at row 13, its entries' texts from column 22.
class ChannelEntryScreen : public testing::BankSession {};

TEST_F(ChannelEntryScreen, ShowsTheBankAndTheFieldLabels) {
  // The arguments are the channel count and the first channel, as text. The bank's number, 3, and
  // its description come from the session itself.
  user.newBank("10", "1").run();
  EXPECT_EQ(user.text(9, 24, 4), "BANK") << user.dump();
  EXPECT_EQ(user.at(9, 24).attribute, 14);
  EXPECT_EQ(user.text(9, 28, 2), " 3");
  EXPECT_EQ(user.at(9, 29).attribute, 12);
  EXPECT_EQ(user.text(9, 34, 13), ": COUNTY FIRE");
  EXPECT_EQ(user.at(9, 36).attribute, 12);
  EXPECT_EQ(user.text(10, 14, 53), "MAXIMUM NUMBER OF CHANNELS AVAILABLE IN THIS BANK: 10");
  EXPECT_EQ(user.at(10, 65).attribute, 12);
  EXPECT_EQ(user.text(12, 5, 15), "CHANNEL NUMBER:");
  EXPECT_EQ(user.at(12, 5).attribute, 2);
  EXPECT_EQ(user.text(12, 27, 26), "FREQUENCY OF THIS CHANNEL:");
  EXPECT_EQ(user.text(12, 62, 3), "MHz");
  EXPECT_EQ(user.at(12, 62).attribute, 31);
  EXPECT_EQ(user.text(12, 68, 5), "MODE:");
  EXPECT_EQ(user.text(14, 5, 38), "FREQUENCIES LOCATION OR COVERAGE AREA:");
  EXPECT_EQ(user.text(16, 5, 29), "DESCRIPTION FOR THIS CHANNEL:");
  EXPECT_EQ(user.text(18, 5, 23), "ADDITIONAL INFORMATION:");
  EXPECT_EQ(user.text(20, 30, 27), "Press PAGE DOWN to continue");
  EXPECT_EQ(user.at(20, 36).attribute, 4);
  EXPECT_EQ(user.text(13, 5, 45), "Press F10 for available channel choices.     ");
  EXPECT_EQ(user.at(13, 5).attribute, 5);
  // These are the starts of the channel number, frequency and mode fields, which must stand out in
  // their own colour even while empty.
  for (int column : {20, 53, 73}) EXPECT_EQ(user.at(12, column).attribute, 31) << column;
}

TEST_F(ChannelEntryScreen, HintLineFollowsTheCursor) {
  // The hint belongs to the channel number field: Enter moves on and blanks it, and Up in the
  // second session brings it back.
  user.newBank("10", "1").press(key::kEnter).run();  // to the frequency field
  EXPECT_EQ(user.text(13, 5, 45), std::string(45, ' ')) << user.dump();

  testing::Session back(directory.path());
  back.newBank("10", "1").press(key::kEnter).press(key::kUp).run();
  EXPECT_EQ(back.text(13, 5, 40), "Press F10 for available channel choices.") << back.dump();
}

TEST_F(ChannelEntryScreen, StoresTheChannelAsTheBankKeepsIt) {
  user.newBank("10", "1")
      .typeChannel(
          {"1", "154.135", "FM", "NORTH RIDGE TOWER 12", "DISPATCH", "TONE 123.0 AND NAC 29"}, "N")
      .run();
  // Two limits apply in turn, the width of the entry field and the width of the stored text. The
  // additional information is typed with 21 characters, the field takes 20 and the bank pads them
  // to 25.
  const ChannelRecord& slot = SlotOf(3, 1);
  EXPECT_EQ(slot.channelNumber, 1);
  EXPECT_EQ(slot.frequency, 154.135_MHz);
  EXPECT_EQ(slot.mode, "FM ");
  EXPECT_EQ(slot.location, "NORTH RIDGE TOW");  // typed in 20 columns, kept to 15
  EXPECT_EQ(slot.description, "DISPATCH            ");
  EXPECT_EQ(slot.other, "TONE 123.0 AND NAC 2     ");  // the field's 20 columns, padded to 25
  for (int other : {0, 2, 10}) EXPECT_TRUE(SlotIsEmpty(other)) << other;
}

TEST_F(ChannelEntryScreen, AddAnotherAsksInABoxAndNLeadsToTheUtilityMenu) {
  // The empty last argument leaves the question unanswered, so the run ends with the box still on
  // the screen.
  user.newBank("10", "1").typeChannel("1", "DISPATCH", "").run();
  EXPECT_EQ(user.text(20, 13, 57), "Do you wish to add another channel to this bank? (Y or N)")
      << user.dump();
  EXPECT_EQ(user.at(19, 11).character, 218);
  EXPECT_EQ(user.at(20, 10).character, 0xDB);  // the prompt line is blacked out beneath
  EXPECT_EQ(user.at(20, 10).attribute, 0);

  testing::Session answered(directory.path());
  answered.newBank("10", "1").typeChannel("1", "DISPATCH", "n").run();
  EXPECT_EQ(answered.text(10, 35, 12), "UTILITY MENU") << answered.dump();
  EXPECT_EQ(answered.text(12, 13, 31), "    (1) - SAVE THE CURRENT BANK");
  EXPECT_EQ(SlotOf(3, 1).frequency, 154.135_MHz) << "every stored channel stays";
  // A window whose top is not 0 is still open. Windows 4, 5 and 6 have to stay open beneath the
  // utility menu.
  for (int window : {4, 5, 6}) EXPECT_NE(kit::State().table[window].top, 0) << "not released";
}

TEST_F(ChannelEntryScreen, YStartsAFreshPassAndEveryStoredChannelStays) {
  user.newBank("10", "1");
  // Without an answer argument the session goes on to another channel; the final "N" ends the
  // entry. Channel 1 is entered twice so that its second pass replaces the first.
  user.typeChannel("1", "FIRST").typeChannel("7", "SECOND").typeChannel("1", "REPLACED", "N");
  user.run();
  EXPECT_EQ(SlotOf(3, 1).description, "REPLACED            ") << "overwritten without a question";
  EXPECT_EQ(SlotOf(3, 7).description, "SECOND              ");
  EXPECT_EQ(user.platform.beeps, 0);
}

TEST_F(ChannelEntryScreen, MissingFrequencyBlinksAndKeepsTheTypedValues) {
  user.newBank("10", "1").type("4").press(key::kPageDown).run();
  // Exactly one pause is expected, that of the error message. The capture shows the screen during
  // it, whereas user.text below reads the screen after the prompt has come back.
  ASSERT_EQ(user.screensAtPause().size(), 1u) << user.dump();
  const VideoMemory& during = user.screensAtPause()[0];
  EXPECT_EQ(TextOf(during, 20, 27, 39), "YOU MUST ENTER ALL DATA REQUSTED       ")
      << DumpOf(during);
  EXPECT_EQ(during.at(20, 27).attribute, 140);
  EXPECT_EQ(user.platform.beeps, 1);
  EXPECT_EQ(TextOf(during, 12, 20, 4), "   4") << "the channel number stays";
  // The prompt is shorter than the error message it replaces, so the blanks around it matter:
  // without them the ends of the message would remain.
  EXPECT_EQ(user.text(20, 27, 43), "   Press PAGE DOWN to continue             ") << user.dump();
  EXPECT_EQ(user.at(20, 27).attribute, 12);
  EXPECT_EQ(user.at(20, 30).attribute, 14);

  // The cursor stays in the channel number; moving on to the frequency completes the pass.
  testing::Session completed(directory.path());
  // Page Down with no frequency gives the error and leaves the cursor where it was. Enter then
  // moves on to the frequency, and the 4 need not be typed again.
  completed.newBank("10", "1").type("4").press(key::kPageDown);
  completed.press(key::kEnter).type("151.625").press(key::kPageDown).type("N").run();
  EXPECT_EQ(SlotOf(3, 4).frequency, 151.625_MHz) << completed.dump();
}

TEST_F(ChannelEntryScreen, ChannelsOutsideTheBankBringTheRangeError) {
  struct Case {
    const char* count;
    const char* first;
    const char* channel;
    bool accepted;
  };
  // The limits are tried from both sides. A bank of 10 from 1 takes 1 to 10, but a bank of 100
  // from 100 has slot base 0 and so takes 100 to 200, one channel more than its count.
  const Case cases[] = {
      {"10", "1", "0", false},     {"10", "1", "11", false},    {"10", "1", "1", true},
      {"10", "1", "10", true},     {"100", "100", "200", true}, {"100", "100", "201", false},
      {"100", "100", "99", false}, {"105", "1", "105", true},   {"105", "1", "106", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.channel) + " in " + c.count + " from " + c.first);
    testing::Session session(directory.path());
    session.newBank(c.count, c.first).type(c.channel).press(key::kEnter).type("154.135");
    session.press(key::kPageDown).type("N").run();
    if (c.accepted) {
      // An accepted channel brings no message, so the program never pauses and goes straight from
      // the question to the utility menu.
      EXPECT_TRUE(session.screensAtPause().empty()) << session.dump();
      // The header of the bank just entered is still the current one, so the channel can be turned
      // into its slot with the model's own conversion.
      EXPECT_EQ(Slot(SlotOfChannel(std::stoi(c.channel))).frequency, 154.135_MHz);
      EXPECT_EQ(session.text(10, 35, 12), "UTILITY MENU");
      continue;
    }
    ASSERT_EQ(session.screensAtPause().size(), 1u) << session.dump();
    const VideoMemory& during = session.screensAtPause()[0];
    EXPECT_EQ(TextOf(during, 20, 34, 13), "--- ERROR ---") << DumpOf(during);
    EXPECT_EQ(during.at(20, 34).attribute, 140);
    EXPECT_EQ(TextOf(during, 21, 10, 63),
              "You have entered data for a channel # that is not in this bank.");
    EXPECT_EQ(during.at(21, 10).attribute, 14);
    EXPECT_EQ(session.platform.beeps, 1);
    EXPECT_EQ(session.text(20, 27, 33), "Press F1 or PAGE DOWN to continue") << session.dump();
    EXPECT_EQ(session.at(20, 27).attribute, 14);
    EXPECT_EQ(session.text(21, 3, 74), std::string(74, ' '));
    // A refused entry must not be stored in some other slot either, so the whole row is searched.
    for (int slot = 0; slot < kSlotCount; ++slot) EXPECT_TRUE(SlotIsEmpty(slot)) << slot;
  }
}

TEST_F(ChannelEntryScreen, AfterTheRangeErrorTheCursorIsInTheChannelNumberWithTheRestKept) {
  user.newBank("10", "1").type("11").press(key::kEnter).type("154.135").press(key::kEnter);
  user.type("FM").press(key::kPageDown);  // the range error
  // The cursor is back in the channel number, where typing 5 replaces the 11 instead of adding to
  // it. Frequency and mode are not typed again; the checks below find them stored from before the
  // error.
  user.type("5").press(key::kPageDown).type("N").run();
  EXPECT_EQ(SlotOf(3, 5).frequency, 154.135_MHz) << user.dump();
  EXPECT_EQ(SlotOf(3, 5).mode, "FM ");
}

TEST_F(ChannelEntryScreen, FunctionKeysOutsideTheChannelNumberActLikePageDown) {
  for (KeyCode finishing : {key::kF1, key::kF10}) {
    testing::Session session(directory.path());
    session.newBank("10", "1").type("3").press(key::kEnter).type("155.5");
    // F10 opens the pick list while the cursor is in the channel number, so it is tried from the
    // mode field and F1 from the frequency field.
    if (finishing == key::kF10) session.press(key::kEnter).type("AM");  // in the mode field
    session.press(finishing).type("N").run();
    EXPECT_EQ(SlotOf(3, 3).frequency, 155.5_MHz) << session.dump();
    EXPECT_EQ(session.text(10, 35, 12), "UTILITY MENU");
  }
}

TEST_F(ChannelEntryScreen, EscapeOnlyRestoresTheFieldBeingEdited) {
  user.newBank("10", "1").type("3").press(key::kEnter).type("155.5").press(key::kEnter);
  // Escape drops the "AM" of the mode field and leaves the entry running; Page Down then stores
  // the channel with a blank mode and the frequency typed earlier.
  user.type("AM").press(key::kEscape).press(key::kPageDown).type("N").run();
  EXPECT_EQ(SlotOf(3, 3).frequency, 155.5_MHz) << user.dump();
  EXPECT_EQ(SlotOf(3, 3).mode, "   ");
}

TEST_F(ChannelEntryScreen, PickListMarksChannelsThatHoldData) {
  user.newBank("10", "1").typeChannel("1", "FIRST").press(key::kF10).run();
  // Channel 1 holds data and shows " --" in place of its number. Six entries are visible, on rows
  // 13 to 18, so the last of them is channel 6.
  EXPECT_EQ(user.text(13, 22, 3), " --") << user.dump();
  EXPECT_EQ(user.text(14, 22, 3), " 2 ");
  EXPECT_EQ(user.text(18, 22, 3), " 6 ");
  EXPECT_EQ(user.at(12, 20).character, 218);  // window 17 over the channel-number field
  EXPECT_EQ(user.at(14, 22).attribute, 113);
}

TEST_F(ChannelEntryScreen, PickingAMarkedEntryKeepsTheListOpenOnIt) {
  // Enter on " --" leaves the list open on that entry; one line down is channel 2.
  user.newBank("10", "1").typeChannel("1", "FIRST");
  user.press(key::kF10).press(key::kEnter).run();
  EXPECT_NE(kit::State().table[17].top, 0) << user.dump();
  EXPECT_EQ(user.text(13, 22, 3), " --");
  EXPECT_EQ(user.at(13, 24).attribute, 23) << "the bar stays on the marked entry";

  testing::Session picked(directory.path());
  picked.newBank("10", "1").typeChannel("1", "FIRST");
  // The first Enter is refused with the bar still on channel 1, so one Down reaches channel 2 and
  // the second Enter picks it. That closes window 17, fills the field and moves the cursor to the
  // frequency.
  picked.press(key::kF10).press(key::kEnter).press(key::kDown).press(key::kEnter).run();
  EXPECT_EQ(kit::State().table[17].top, 0) << picked.dump();
  EXPECT_EQ(picked.text(12, 20, 4), "   2");
  EXPECT_EQ(picked.text(13, 5, 45), std::string(45, ' ')) << "the cursor is in the frequency";
}

TEST_F(ChannelEntryScreen, PickedChannelStandsInFieldOneAndIsStored) {
  user.newBank("10", "1").typeChannel("1", "FIRST");
  // The bar starts on channel 1, so four steps down reach 1 + 4 = 5. No Enter is needed before the
  // frequency, as picking already moves the cursor there.
  user.press(key::kF10).press(key::kDown, 4).press(key::kEnter);  // channel 5
  user.type("151.625").press(key::kPageDown).type("N").run();
  EXPECT_EQ(SlotOf(3, 5).channelNumber, 5) << user.dump();
  EXPECT_EQ(SlotOf(3, 5).frequency, 151.625_MHz);
  EXPECT_EQ(SlotOf(3, 1).description, "FIRST               ");
}

TEST_F(ChannelEntryScreen, EscapeInThePickListLeavesTheChannelNumberEmpty) {
  // Escape closes the list and also discards the 4 typed before. The cursor still moves on, so the
  // next digits land in the frequency, and Page Down then reports missing data because the channel
  // number is blank.
  user.newBank("10", "1").type("4").press(key::kF10).press(key::kEscape);
  user.type("151.625").press(key::kPageDown).run();  // typed into the frequency field
  EXPECT_EQ(kit::State().table[17].top, 0) << user.dump();
  ASSERT_EQ(user.screensAtPause().size(), 1u) << user.dump();
  const VideoMemory& during = user.screensAtPause()[0];
  EXPECT_EQ(TextOf(during, 20, 27, 32), "YOU MUST ENTER ALL DATA REQUSTED") << DumpOf(during);
  EXPECT_EQ(TextOf(during, 12, 20, 4), "    ");
  // The frequency is shown right-aligned with four decimals once the field is left, although three
  // were typed.
  EXPECT_EQ(TextOf(during, 12, 53, 9), " 151.6250");
}

TEST_F(ChannelEntryScreen, PickListOffersCountEntriesFromTheFirstChannel) {
  user.newBank("100", "100").press(key::kF10).run();
  EXPECT_EQ(user.text(13, 22, 4), " 100") << user.dump();

  testing::Session last(directory.path());
  last.newBank("100", "100").press(key::kF10).press(key::kEnd).run();
  // The list has as many entries as the count, so it ends at 100 + 100 - 1 = 199. Channel 200,
  // which the range check accepts for this bank, can be typed but is not offered here.
  EXPECT_EQ(last.text(18, 22, 4), " 199") << last.dump();
  EXPECT_EQ(last.text(17, 22, 4), " 198");
}

}  // namespace
}  // namespace kelvaro
