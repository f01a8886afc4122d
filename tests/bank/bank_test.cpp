/*
 * Tests the bank model: one current bank header, a table with a row of channel slots for each bank
 * number, and the functions that number, fill, query and clear those slots. This is global state,
 * so a test starts from a reset and then sets a header. The header's first channel decides the
 * slot base, and the base decides which slot a channel lands in. Storing takes typed text,
 * converts it and fits it to fixed widths. Values outside the table must leave it unchanged, which
 * many tests check by comparing whole rows.
 */
#include "bank/bank.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace kelvaro {
namespace {

using namespace frequency_literals;

class BankModel : public ::testing::Test {
 protected:
  void SetUp() override { ResetBankState(); }
  void TearDown() override { ResetBankState(); }

  // A bank as the description screen leaves it: header set, row numbered.
  static void MakeBank(int bankNumber, int channelCount, float firstChannel) {
    // The order matters: numbering reads the header and the slot base, so both must be in place
    // first. With first channel 150 and count 10 the base becomes 1, and slots 1 to 10 get the
    // numbers 150 to 159.
    BankRecord& bank = CurrentBank();
    bank.description = "TEST BANK";
    bank.bankNumber = static_cast<std::int16_t>(bankNumber);
    bank.channelCount = static_cast<std::int16_t>(channelCount);
    bank.firstChannel = firstChannel;
    RecomputeSlotBase();
    NumberTheBank();
  }

  static bool RowIsEmpty(const BankRow& row) {
    for (const ChannelRecord& slot : row) {
      // A default record is the measure of emptiness, its channel number included, so a numbered
      // slot without data makes the row count as not empty here.
      if (!(slot == ChannelRecord{})) return false;
    }
    return true;
  }

  static bool OtherRowsEmpty(int bankNumber) {
    for (int row = 0; row < kBankCount; ++row) {
      if (row != bankNumber && !RowIsEmpty(Banks().rows[static_cast<std::size_t>(row)])) {
        return false;
      }
    }
    return true;
  }
};

TEST_F(BankModel, SlotBaseFollowsTheFirstDigitRule) {
  // Base 0 is expected for 0 and for the full hundreds from 100 to 900; neighbours such as 10,
  // 101, 999 and 1000 give base 1.
  const struct {
    float firstChannel;
    int slotBase;
  } cases[] = {
      {0, 0},      {100, 0},  {200, 0}, {300, 0}, {400, 0}, {500, 0},  {600, 0},
      {700, 0},    {800, 0},  {900, 0}, {1, 1},   {50, 1},  {101, 1},  {150, 1},
      {999, 1},    {1000, 1}, {10, 1},  {0.5, 1}, {-5, 1},  {-100, 0},  // "-1" read as -1
      {1.5e8f, 1},
  };
  for (const auto& c : cases) EXPECT_EQ(SlotBaseOf(c.firstChannel), c.slotBase) << c.firstChannel;
}

TEST_F(BankModel, StartUpState) {
  EXPECT_EQ(CurrentBank().bankNumber, 0);
  EXPECT_FALSE(Flags().printOnly);
  for (const BankRow& row : Banks().rows) EXPECT_TRUE(RowIsEmpty(row));
  const ChannelRecord empty;
  EXPECT_EQ(empty.mode, "   ");
  EXPECT_EQ(empty.location.size(), kLocationWidth);
  EXPECT_EQ(empty.description.size(), kDescriptionWidth);
  EXPECT_EQ(empty.other.size(), kOtherWidth);
  for (const std::string& choice : ChannelChoices()) EXPECT_TRUE(choice.empty());
}

// Numbering and the channel range, bank by bank.
TEST_F(BankModel, NumberingAndChannelRange) {
  // With base 0 one slot more than the count is numbered: first 100 and count 100 fill slots 0 to
  // 100, channels 100 to 200. With base 1 the count is exact: first 150 and count 10 end at
  // channel 159.
  const struct {
    float firstChannel;
    int channelCount;
    int slotBase;
    int firstNumberedSlot, lastNumberedSlot;
    double lowestAccepted, highestAccepted;
  } cases[] = {
      {100, 100, 0, 0, 100, 100, 200}, {1, 100, 1, 1, 100, 1, 100},   {1, 105, 1, 1, 105, 1, 105},
      {0, 105, 0, 0, 105, 0, 105},     {150, 10, 1, 1, 10, 150, 159}, {1, 10, 1, 1, 10, 1, 10},
  };
  for (const auto& c : cases) {
    // The cases reuse row 3, so numbers left by a longer bank would show up in a shorter one
    // without this reset.
    ResetBankState();
    MakeBank(3, c.channelCount, c.firstChannel);
    SCOPED_TRACE(testing::Message() << "first " << c.firstChannel << " count " << c.channelCount);
    EXPECT_EQ(CurrentBank().slotBase, c.slotBase);
    for (int slot = 0; slot < kSlotCount; ++slot) {
      const ChannelRecord& record = Banks().rows[3][static_cast<std::size_t>(slot)];
      if (slot >= c.firstNumberedSlot && slot <= c.lastNumberedSlot) {
        EXPECT_EQ(record.channelNumber, c.firstChannel + slot - c.slotBase) << slot;
      } else {
        EXPECT_EQ(record.channelNumber, 0) << slot;
      }
      EXPECT_EQ(record.frequency, Frequency());
    }
    EXPECT_TRUE(ChannelInBank(c.lowestAccepted));
    EXPECT_TRUE(ChannelInBank(c.highestAccepted));
    EXPECT_FALSE(ChannelInBank(c.lowestAccepted - 1));
    EXPECT_FALSE(ChannelInBank(c.highestAccepted + 1));
    EXPECT_TRUE(OtherRowsEmpty(3));
  }
}

TEST_F(BankModel, SlotAndChannelConvertBothWays) {
  MakeBank(0, 100, 100);
  EXPECT_EQ(SlotOfChannel(100), 0);
  // The slot is the channel less the first channel plus the base: 150 - 100 + 0 = 50. In the bank
  // below it is 7 - 1 + 1 = 7 for channel 7.
  EXPECT_EQ(SlotOfChannel(150), 50);
  EXPECT_EQ(ChannelOfSlot(0), 100);
  EXPECT_EQ(ChannelOfSlot(100), 200);
  MakeBank(0, 100, 1);
  EXPECT_EQ(SlotOfChannel(1), 1);
  EXPECT_EQ(SlotOfChannel(2.5), 2);  // halves to even
  EXPECT_EQ(SlotOfChannel(3.5), 4);
  EXPECT_EQ(ChannelOfSlot(7), 7);
}

TEST_F(BankModel, StoreChannelFitsEveryText) {
  MakeBank(2, 10, 1);
  // The texts are fitted to 3, 15, 20 and 25 characters: the 20 letters of the location lose their
  // last five, while the shorter ones are padded with blanks.
  StoreChannel(
      "5", {"154.135", "FM", "ABCDEFGHIJKLMNOPQRST", "POLICE DISPATCH", "12345678901234567890"});
  const ChannelRecord& slot = Slot(5);
  EXPECT_EQ(slot.channelNumber, 5);
  EXPECT_EQ(slot.frequency, 154.135_MHz);
  EXPECT_EQ(slot.mode, "FM ");
  EXPECT_EQ(slot.location, "ABCDEFGHIJKLMNO");
  EXPECT_EQ(slot.description, "POLICE DISPATCH     ");
  EXPECT_EQ(slot.other, "12345678901234567890     ");
  EXPECT_FALSE(SlotIsEmpty(5));
  // Slot 6 already has its channel number from MakeBank, so a number alone does not make a slot
  // count as filled.
  EXPECT_TRUE(SlotIsEmpty(6));
  // Slot gives access to the table itself, not to a copy, so writing through it changes the bank.
  EXPECT_EQ(&Slot(5), &Banks().rows[2][5]);
}

TEST_F(BankModel, StoreChannelRoundsTheChannelAndOverwrites) {
  MakeBank(0, 10, 1);
  StoreChannel("2.5", {"1", "AM", "", "", ""});  // 2.5 rounds to 2
  EXPECT_EQ(Slot(2).frequency, 1.0_MHz);
  // Blanks around the number are ignored, so this reaches slot 2 again and replaces what the first
  // call stored.
  StoreChannel(" 2 ", {"1234.5678", "NFMX", "", "", ""});
  EXPECT_EQ(Slot(2).frequency, 1234.5678_MHz);
  EXPECT_EQ(Slot(2).mode, "NFM");
  EXPECT_EQ(Slot(2).location, std::string(15, ' '));
}

TEST_F(BankModel, DoubleQuotesAreStoredAsApostrophes) {
  MakeBank(0, 10, 1);
  StoreChannel("1", {"1", "\"A\"", "SAY \"HI\"", "\"", "x\"y"});
  EXPECT_EQ(Slot(1).mode, "'A'");
  EXPECT_EQ(Slot(1).location, "SAY 'HI'       ");
  EXPECT_EQ(Slot(1).description.substr(0, 2), "' ");
  EXPECT_EQ(Slot(1).other.substr(0, 4), "x'y ");
}

TEST_F(BankModel, StoreChannelInSlotUsesTheGivenNumber) {
  MakeBank(1, 10, 100);
  // The caller supplies slot and number separately. They agree here because the base is 0: slot 4
  // holds channel 100 + 4 = 104.
  StoreChannelInSlot(4, 104, {" 462.5625", "FM", "HERE", "THERE", "MORE"});
  EXPECT_EQ(Slot(4).channelNumber, 104);
  EXPECT_EQ(Slot(4).frequency, 462.5625_MHz);
  EXPECT_EQ(Slot(4).other, FitText("MORE", 25));
}

TEST_F(BankModel, NothingOutsideTheRowIsWritten) {
  MakeBank(5, 105, 1);
  const BankRow before = Banks().rows[5];
  // First channel and base are both 1, so channel and slot numbers are equal and 106 is the first
  // one past the row's last slot, 105.
  StoreChannel("106", {"1", "FM", "", "", ""});  // slot 106
  StoreChannel("-3", {"1", "FM", "", "", ""});   // slot -3
  StoreChannel("1E30", {"1", "FM", "", "", ""});
  StoreChannelInSlot(-1, 1, {"1", "", "", "", ""});
  StoreChannelInSlot(LONG_MAX, 1, {"1", "", "", "", ""});
  EXPECT_EQ(Banks().rows[5], before);
  EXPECT_TRUE(OtherRowsEmpty(5));
  EXPECT_FALSE(ChannelInBank(106));
  EXPECT_TRUE(SlotIsEmpty(-1));
  EXPECT_TRUE(SlotIsEmpty(106));

  // The spare slot beyond the row swallows writes and always reads as empty.
  Slot(200).frequency = 5.0_MHz;
  Slot(-7).mode = "XYZ";
  // The spare slot must be empty again on the next access, or the frequency and mode written just
  // before would be seen here.
  EXPECT_EQ(Slot(200), ChannelRecord{});
  EXPECT_EQ(Slot(LONG_MIN), ChannelRecord{});
  EXPECT_EQ(Banks().rows[5], before);
}

TEST_F(BankModel, HeaderValuesOutsideTheTableAreHarmless) {
  // A count beyond 105 numbers no more than the row; a negative count numbers nothing.
  MakeBank(0, 500, 1);
  EXPECT_EQ(Banks().rows[0][105].channelNumber, 105);
  MakeBank(1, -4, 1);
  EXPECT_TRUE(RowIsEmpty(Banks().rows[1]));

  // A bank number without a row works on a spare row; the table stays as it was.
  ResetBankState();
  MakeBank(20, 10, 1);
  StoreChannel("3", {"1", "FM", "", "", ""});
  EXPECT_EQ(CurrentRow()[3].frequency, 1.0_MHz);
  for (const BankRow& row : Banks().rows) EXPECT_TRUE(RowIsEmpty(row));
  // The current bank is still 20, so this has to empty the spare row that StoreChannel wrote to.
  ClearBankRow(20);
  EXPECT_TRUE(RowIsEmpty(CurrentRow()));
  // There is nothing to compare after these calls; they must simply return. 16 is the first number
  // past the last bank, 15.
  ClearBankRow(-1);
  ClearBankRow(16);
  ClearBankRow(INT_MAX);

  // A first channel far beyond the 16-bit channel numbers saturates instead of wrapping.
  MakeBank(0, 3, 40000);
  EXPECT_EQ(Banks().rows[0][1].channelNumber, 32767);
}

TEST_F(BankModel, ClearBankRowEmptiesAllSlots) {
  MakeBank(7, 105, 1);
  for (int channel = 1; channel <= 105; ++channel) {
    StoreChannel(std::to_string(channel), {"100.5", "FM", "L", "D", "O"});
  }
  // With base 1 the loop above starts at slot 1, so slot 0 is filled by hand to show that clearing
  // covers it too.
  Slot(0).channelNumber = 9;
  ClearBankRow(7);
  EXPECT_TRUE(RowIsEmpty(Banks().rows[7]));
}

TEST_F(BankModel, AcceptBankHeaderSetsAndNumbers) {
  // The fields arrive as typed text: description, bank number, channel count, first channel. The
  // 30 characters of the description are cut to 27. First channel 100 gives base 0, so slots 0 to
  // 100 are numbered and slot 101 stays at 0.
  AcceptBankHeader({"A DESCRIPTION OF THIRTY CHARS!", "12", "100", "100"});
  const BankRecord& bank = CurrentBank();
  EXPECT_EQ(bank.description, "A DESCRIPTION OF THIRTY CHA");
  EXPECT_EQ(bank.bankNumber, 12);
  EXPECT_EQ(bank.channelCount, 100);
  EXPECT_EQ(bank.firstChannel, 100.0f);
  EXPECT_EQ(bank.slotBase, 0);
  EXPECT_EQ(Banks().rows[12][0].channelNumber, 100);
  EXPECT_EQ(Banks().rows[12][100].channelNumber, 200);
  EXPECT_EQ(Banks().rows[12][101].channelNumber, 0);
}

TEST(BankFitText, PadsOrCuts) {
  EXPECT_EQ(FitText("FM", 3), "FM ");
  EXPECT_EQ(FitText("ABCD", 3), "ABC");
  EXPECT_EQ(FitText("", 2), "  ");
  // Values beyond 16 bits stop at the nearest limit instead of wrapping around.
  EXPECT_EQ(ToInt16(70000), 32767);
  EXPECT_EQ(ToInt16(-70000), -32768);
  EXPECT_EQ(ToInt16(-5), -5);
}

}  // namespace
}  // namespace kelvaro
