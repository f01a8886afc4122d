#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "bank/bank.h"
#include "bank/screen_session.h"
#include "kit/state.h"

namespace kelvaro {
namespace {

// Window 7 has a title bar: the title on screen row 10, the items from row 12, each line's
// mark in column 12 and its text from column 13.
class UtilityMenuScreen : public testing::BankSession {
 protected:
  // A new bank of ten channels with channel 1 typed, then the utility menu.
  static testing::Session& ToTheMenu(testing::Session& session) {
    return session.newBank("10", "1").typeChannel("1", "DISPATCH", "N");
  }

  static bool RowIsEmpty(int bankNumber) {
    for (const ChannelRecord& slot : Row(bankNumber)) {
      if (!(slot == ChannelRecord{})) return false;
    }
    return true;
  }
};

TEST_F(UtilityMenuScreen, ShowsItsSevenItemsOnAFreshBackground) {
  ToTheMenu(user).run();
  EXPECT_EQ(user.text(10, 35, 12), "UTILITY MENU") << user.dump();
  const char* items[] = {
      "    (1) - SAVE THE CURRENT BANK",
      "    (2) - MODIFY AN EXISTING CHANNEL IN CURRENT BANK",
      "    (3) - INSERT A CHANNEL INTO THE CURRENT BANK",
      "    (4) - DELETE A CHANNEL FROM THE CURRENT BANK",
      "    (5) - PRINT THE CURRENT BANK TO THE PRINTER",
      "    (6) - VIEW THE CURRENT BANK ON THE SCREEN",
      "    (7) - RETURN TO THE MAIN MENU",
  };
  for (int item = 0; item < 7; ++item) {
    const std::string text = items[item];
    EXPECT_EQ(user.text(12 + item, 13, static_cast<int>(text.size())), text) << item + 1;
  }
  EXPECT_EQ(user.at(12, 12).character, 175);  // the single-choice mark on item 1
  EXPECT_EQ(user.at(12, 13).attribute, 23);   // the bar
  EXPECT_EQ(user.at(13, 18).attribute, 116);  // a hot-key digit
  EXPECT_EQ(user.at(13, 13).attribute, 113);
  EXPECT_EQ(user.at(9, 11).character, 201);  // the double frame
  // The background behind it is drawn anew: the channel screen is gone.
  EXPECT_EQ(user.text(3, 36, 7), "KELVARO");
  EXPECT_EQ(user.at(8, 2).character, 176);
  EXPECT_EQ(user.at(21, 5).character, 176);
  EXPECT_EQ(user.at(24, 2).character, 219);
}

TEST_F(UtilityMenuScreen, EscapeAndSevenReturnToTheMainMenuWithTheRowEmptied) {
  for (bool escape : {true, false}) {
    testing::Session session(directory.path());
    ToTheMenu(session);
    if (escape) {
      session.press(key::kEscape);
    } else {
      session.utilityChoice(7);
    }
    session.run();
    EXPECT_EQ(session.text(11, 37, 9), "MAIN MENU") << session.dump();
    EXPECT_EQ(session.text(13, 23, 31), "(1) - CREATE A NEW BANK LISTING");
    EXPECT_TRUE(RowIsEmpty(3)) << "the bank is gone from memory";
    for (int window = 5; window <= 17; ++window) {
      EXPECT_EQ(kit::State().table[window].top, 0) << window;
    }
    EXPECT_TRUE(std::filesystem::is_empty(directory.path())) << "nothing was saved";
  }
}

TEST_F(UtilityMenuScreen, EscapeInAChannelListBringsTheMenuBackOnItemOne) {
  ToTheMenu(user).utilityChoice(3).press(key::kEscape).run();  // insert, then Esc
  EXPECT_EQ(user.text(10, 35, 12), "UTILITY MENU") << user.dump();
  EXPECT_EQ(user.at(12, 13).attribute, 23) << "the bar on item 1";
  EXPECT_EQ(user.at(8, 2).character, 176) << "the background is drawn anew";
  EXPECT_EQ(kit::State().table[7].top, 9);
}

// The channel list of each, then Enter on channel 1: a change offers the channel's
// frequency, an insert an empty field, a delete takes the channel away at once.
TEST_F(UtilityMenuScreen, ChoicesTwoThreeAndFourModifyInsertOrDeleteThePickedChannel) {
  struct Case {
    int choice;
    const char* frequencyField;  // "" where the run ends in the utility menu
  };
  const Case cases[] = {{2, "154.1350 "}, {3, "         "}, {4, ""}};
  for (const Case& c : cases) {
    testing::Session session(directory.path());
    ToTheMenu(session).utilityChoice(c.choice).run();  // the run ends in the channel list
    EXPECT_EQ(session.text(10, 15, 4), "CH  ") << session.dump();
    EXPECT_EQ(kit::State().table[7].top, 0) << "the menu is closed beneath the list";

    testing::Session picked(directory.path());
    ToTheMenu(picked).utilityChoice(c.choice).pickLine(1).run();
    if (*c.frequencyField != '\0') {
      EXPECT_EQ(picked.text(12, 53, 9), c.frequencyField) << picked.dump();
      EXPECT_EQ(SlotOf(3, 1).description, FitText("DISPATCH", kDescriptionWidth));
    } else {
      EXPECT_EQ(picked.text(10, 35, 12), "UTILITY MENU") << picked.dump();
      EXPECT_EQ(SlotOf(3, 1).frequency, Frequency()) << "channel 1 is deleted";
    }
  }
}

}  // namespace
}  // namespace kelvaro
