/*
 * Checks the input screens from their definition to the finished values, and the stand-alone
 * prompt window. SETINPT compiles a list of numbers into a stored screen; MULTINPT then edits that
 * screen's fields until an exit key or a trigger returns control, with the field number, mode,
 * leaving key and values passed back through its arguments. INPTWIND does the same for a single
 * field in a window of its own. Keys are queued before a call, pictures of the screen are taken
 * while it waits for them, and broken definitions or arguments are expected to throw a KitFault.
 */
#include "kit/inptwind.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "kit/fieldedit.h"
#include "kit/fieldedit_support.h"
#include "kit/screen.h"
#include "kit/state.h"
#include "kit/wind_rez.h"
#include "kit/winderr.h"
#include "platform/cp437.h"

namespace kelvaro::kit {
namespace {

using fieldtest::Feed;
using fieldtest::kCtrlE;
using fieldtest::Key;
using fieldtest::kSpace;
using fieldtest::WatchingPlatform;

// One definition line: code, row, column, width, attribute, check value.
struct Def {
  // The code is a sum of parts. The last two digits give the type: 0 to 6 a number with that many
  // decimals, 7 text, 8 a date, 10 more zero padding, 17 upper and 27 lower case. 100 means
  // display only, 1000 auto advance, 10000 a trigger, 20000 a trigger on change and 30000 a
  // choice. So 21016 is a zero-padded number with 6 decimals, auto advance and a trigger on
  // change.
  int code;
  int row;
  int column;
  int width;
  int attribute = 31;
  // It closes the six numbers of a field and must be 99. Any shift in the list would put another
  // number here, and SETINPT answers a wrong value with fault 64.
  int check = 99;
};

// Lays the fields out as SETINPT reads them, six numbers apiece and an end mark behind the last.
// Without the mark the list counts as faulty, which one case tests by passing false.
std::vector<int> Definitions(const std::vector<Def>& fields, bool terminated = true) {
  std::vector<int> definitions;
  for (const Def& d : fields) {
    definitions.insert(definitions.end(), {d.code, d.row, d.column, d.width, d.attribute, d.check});
  }
  if (terminated) definitions.push_back(kEndOfFields);
  return definitions;
}

// SETINPT wants at least one restrict text per field and gives fault 73 for fewer; an empty text
// means no restriction.
std::vector<std::string> NoRestricts(std::size_t count) {
  return std::vector<std::string>(count);
}

// The bank description screen and the channel entry screen as the application defines them.
const std::vector<Def> kBankScreen = {
    {7, 11, 42, 27}, {0, 13, 37, 2}, {0, 15, 57, 3}, {0, 17, 66, 3}};
// Every code here is 10000 or more, so each field is a trigger and MULTINPT returns as soon as one
// is left. Field 2 is a number with 4 decimals in 9 cells.
const std::vector<Def> kChannelScreen = {{10000, 12, 20, 4},  {10004, 12, 53, 9},
                                         {10007, 12, 73, 3},  {10007, 14, 43, 20},
                                         {10007, 16, 34, 20}, {10007, 18, 28, 20}};

class InptwindTest : public ::testing::Test {
 protected:
  // With 0 as its second argument INITWIND leaves the kit sounds inaudible; the tests that count
  // beeps call it again with 2.
  void SetUp() override {
    ResetKit(platform);
    INITWIND(1, 0, 0, 1, 1, 1, 1);
  }

  // Stores a screen for 80 columns without restrict texts. Tests that need another width or a
  // restrict list call SETINPT themselves.
  void Define(int screen, const std::vector<Def>& fields, const std::string& exitText,
              int activeAttribute = 31) {
    SETINPT(screen, 80, exitText, Definitions(fields), NoRestricts(fields.size()), activeAttribute);
  }

  // One MULTINPT call as the application makes it.
  struct Run {
    // Except for the result these are passed in as well as out: where to start, whether to edit or
    // just to view, and which single field to draw. The values afterwards tell where and how the
    // call ended.
    int field = 1;
    std::string mode;
    int only = 0;
    int result = -1;
  };
  // Queues the keys, makes one call and checks what has to hold after all of them: the script is
  // used up and screen mode is off again. The values are changed in place, so a test can go on
  // with them in its next call.
  Run Multi(int screen, std::vector<std::string>& values, const std::vector<Key>& keys,
            int field = 1, int only = 0, const std::string& mode = "") {
    Feed(platform, keys);
    // The result starts at -1, which none of the tests expects, so a call that forgot to set it
    // would be noticed.
    Run run{field, mode, only, -1};
    MULTINPT(screen, run.field, run.mode, run.only, run.result, values);
    EXPECT_EQ(platform.keysLeft(), 0u) << platform.screenDump();
    EXPECT_FALSE(State().editing.screenMode);
    return run;
  }

  WatchingPlatform platform;
};

// Turns a thrown KitFault into its number and a normal return into 0, so one comparison covers
// good and bad cases. Other exceptions pass through and fail the test.
int FaultOf(const std::function<void()>& call) {
  try {
    call();
  } catch (const KitFault& fault) {
    return fault.number;
  }
  return 0;
}

// ---------------------------------------------------------------- SETINPT

struct SetCase {
  // The members a case rarely changes come last and have defaults, so most rows state a name, the
  // fields and the expected fault, with 0 for none.
  const char* name;
  std::vector<Def> fields;
  int fault;
  int screen = 1;
  int width = 80;
  std::string exitText = "ED";
  bool terminated = true;
};

// Places the fields in columns of 25 rows, ten cells apart, so none breaks a position rule and the
// count alone is tested. Number 100 stands at row 25, column 31, and number 101 at row 1, column
// 41.
std::vector<Def> Many(int count) {
  std::vector<Def> fields;
  for (int i = 0; i < count; ++i) fields.push_back({7, 1 + i % 25, 1 + i / 25 * 10, 5});
  return fields;
}

TEST_F(InptwindTest, SetinptChecksInOrder) {
  const std::vector<Def> two = {{7, 10, 10, 5}, {0, 11, 10, 3}};
  // Limits are tested from both sides: column + width may reach the screen width, so 72 + 8 = 80
  // passes and 73 + 8 = 81 gives 69. Three rows break two rules at once to fix the order of the
  // checks. Row 300 or width 300 is reported before the bad code 9 of an earlier field, and a
  // wrong date width before row 0.
  const std::vector<SetCase> cases = {
      {"a sound screen", two, 0},
      {"screen 0", two, 61, 0},
      {"screen 11", two, 61, 11},
      {"width 60", two, 62, 1, 60},
      {"width 40", {{7, 10, 1, 5}, {7, 11, 32, 8}}, 0, 1, 40},
      {"40 wide: column + width above 40", {{7, 10, 1, 5}, {7, 11, 33, 8}}, 69, 1, 40},
      {"empty exit text", two, 63, 1, 80, ""},
      {"exit text EX", two, 63, 1, 80, "EX"},
      {"exit text in lower case", two, 0, 1, 80, "ed"},
      {"check value 98", {{7, 10, 10, 5}, {0, 11, 10, 3, 31, 98}}, 64},
      {"no end mark", two, 64, 1, 80, "ED", false},
      {"100 fields", Many(100), 0},
      {"101 fields", Many(101), 65},
      {"one field", {{7, 10, 10, 5}}, 66},
      {"code 9", {{9, 10, 10, 5}, {7, 11, 10, 5}}, 67},
      {"code 18", {{7, 10, 10, 5}, {18, 11, 10, 5}}, 67},
      {"code 28", {{28, 10, 10, 5}, {7, 11, 10, 5}}, 67},
      {"code 1128", {{1128, 10, 10, 5}, {7, 11, 10, 5}}, 67},
      {"code 40007", {{40007, 10, 10, 5}, {7, 11, 10, 5}}, 67},
      {"code -1", {{-1, 10, 10, 5}, {7, 11, 10, 5}}, 67},
      {"code 1127 display-only lower case", {{1127, 10, 10, 5}, {7, 11, 10, 5}}, 0},
      {"codes 10000 10004 10007 30007 21016",
       {{10000, 1, 1, 4}, {10004, 2, 1, 9}, {10007, 3, 1, 3}, {30007, 4, 1, 3}, {21016, 5, 1, 15}},
       0},
      {"date width 9", {{8, 10, 10, 9}, {7, 11, 10, 5}}, 68},
      {"date widths 8 and 10", {{8, 10, 10, 8}, {8, 11, 10, 10}}, 0},
      {"number width 16", {{0, 10, 10, 16}, {7, 11, 10, 5}}, 68},
      {"two decimals in 2 cells", {{2, 10, 10, 2}, {7, 11, 10, 5}}, 68},
      {"zero-padded two decimals in 2 cells", {{12, 10, 10, 2}, {7, 11, 10, 5}}, 68},
      {"text width 0", {{7, 10, 10, 0}, {7, 11, 10, 5}}, 68},
      {"text width 80", {{7, 10, 1, 80}, {7, 11, 10, 5}}, 68},
      {"width 256", {{7, 10, 10, 5}, {7, 11, 10, 256}}, 68},
      {"column 72 width 8", {{7, 10, 72, 8}, {7, 11, 10, 5}}, 0},
      {"column 73 width 8", {{7, 10, 73, 8}, {7, 11, 10, 5}}, 69},
      {"row 0", {{7, 0, 10, 5}, {7, 11, 10, 5}}, 69},
      {"row 26", {{7, 26, 10, 5}, {7, 11, 10, 5}}, 69},
      {"row 25", {{7, 25, 10, 5}, {7, 11, 10, 5}}, 0},
      {"column 0", {{7, 10, 0, 5}, {7, 11, 10, 5}}, 69},
      {"row 300 is found before a bad code", {{9, 10, 10, 5}, {7, 300, 10, 5}}, 69},
      {"width 300 is found before a bad code", {{9, 10, 10, 5}, {7, 10, 10, 300}}, 68},
      {"width is checked before position", {{8, 0, 10, 9}, {7, 11, 10, 5}}, 68},
      {"only display-only fields", {{107, 10, 10, 5}, {100, 11, 10, 5}}, 70},
  };
  for (const SetCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The call is wrapped in a function so that FaultOf can catch what it throws and the loop can
    // go on with the next case.
    const int fault = FaultOf([&] {
      SETINPT(c.screen, c.width, c.exitText, Definitions(c.fields, c.terminated),
              NoRestricts(c.fields.size()), 31);
    });
    EXPECT_EQ(fault, c.fault);
  }
}

TEST_F(InptwindTest, SetinptRestrictChecks) {
  const std::vector<Def> texts = {{7, 1, 1, 5}, {7, 2, 1, 5}, {7, 3, 1, 5}, {7, 4, 1, 5}};
  const std::vector<Def> numbers = {{0, 1, 1, 5}, {0, 2, 1, 5}, {0, 3, 1, 5}, {0, 4, 1, 5}};
  // A restrict text is stored behind one length byte, so 255 characters is the longest that fits
  // and takes 256 bytes of the table.
  const std::string full(255, 'A');
  auto fault = [&](const std::vector<Def>& fields, const std::vector<std::string>& restricts) {
    return FaultOf([&] { SETINPT(1, 80, "D", Definitions(fields), restricts, 0); });
  };
  EXPECT_EQ(fault(texts, {"", "", ""}), 73);
  EXPECT_EQ(fault(texts, {"", std::string(256, 'A'), "", ""}), 72);
  EXPECT_EQ(fault(numbers, {"", std::string(256, '1'), "", ""}), 72);     // whatever the type
  EXPECT_EQ(fault(texts, {full, full, full, full}), 71);                  // 1024 bytes
  // Three full texts take 768 bytes and the last one 255, together 1023, the most the table holds.
  // One character more makes 1024 and gives fault 71.
  EXPECT_EQ(fault(texts, {full, full, full, std::string(254, 'A')}), 0);  // exactly 1023
  EXPECT_EQ(fault(numbers, {full, full, full, full}), 0);  // numbers keep no restrict text
  // A surplus text is ignored; just a missing one is a fault.
  EXPECT_EQ(fault(texts, {"", "", "", "", "extra"}), 0);
}

TEST_F(InptwindTest, SetinptBuildsTheRestrictTable) {
  // Only fields 1 and 4 can use their text: a number has its own fixed characters and field 3 is
  // display only. ABC takes bytes 1 to 4 with its length byte, so DE starts at 5 and the table
  // ends at 7.
  const std::vector<Def> fields = {{7, 1, 1, 5}, {0, 2, 1, 5}, {107, 3, 1, 5}, {17, 4, 1, 5}};
  const std::vector<std::string> restricts = {"ABC", "123", "XYZ", "DE"};
  // The exit text is given in lower case on purpose: SETINPT has to raise it first, because
  // EXITKEYS itself answers small letters with 0.
  SETINPT(3, 80, "1d0", Definitions(fields), restricts, 159);
  const InputScreen& screen = InputScreenOf(3);
  EXPECT_EQ(screen.fieldCount, 4);
  EXPECT_EQ(screen.width, 80);
  EXPECT_EQ(screen.exitKeySet, EXITKEYS("1D0"));
  EXPECT_EQ(screen.activeAttribute, 31);  // 159 modulo 128
  EXPECT_EQ(screen.restrictLength, 7);
  // The length bytes stand in string pieces of their own. Written together, the hex escape would
  // swallow the A, B and C behind it.
  EXPECT_EQ(std::string(screen.restricts.begin(), screen.restricts.begin() + 7),
            "\x03"
            "ABC"
            "\x02"
            "DE");
  // Positions count from 1 and point at the length byte, which leaves 0 free to mean that the
  // field has no list.
  EXPECT_EQ(screen.fields[0].restrictPosition, 1);
  EXPECT_EQ(screen.fields[1].restrictPosition, 0);
  EXPECT_EQ(screen.fields[2].restrictPosition, 0);
  EXPECT_EQ(screen.fields[3].restrictPosition, 5);
}

TEST_F(InptwindTest, SetinptCompilesFieldCodes) {
  // Two examples: 10004 is a trigger with 4 decimals, and its attribute 159 loses 128 and becomes
  // 31. 11127 is 10000 + 1000 + 100 + 27, and since the 100 makes it display only, its trigger and
  // auto advance are dropped because nobody can type there.
  const std::vector<Def> fields = {{10004, 1, 1, 9, 159}, {21016, 2, 1, 15}, {30007, 3, 1, 3},
                                   {11127, 4, 1, 5},      {1027, 5, 1, 5},   {8, 6, 1, 8}};
  Define(4, fields, "D");
  const InputScreen& screen = InputScreenOf(4);
  const FieldRecord& frequency = screen.fields[0];
  EXPECT_EQ(frequency.kind, FieldKind::Number);
  EXPECT_EQ(frequency.decimals, 4);
  EXPECT_TRUE(frequency.trigger);
  EXPECT_FALSE(frequency.triggerOnChange);
  EXPECT_EQ(frequency.attribute, 31);  // blink bit dropped
  const FieldRecord& padded = screen.fields[1];
  EXPECT_EQ(padded.kind, FieldKind::ZeroPadded);
  EXPECT_EQ(padded.decimals, 6);
  EXPECT_TRUE(padded.autoAdvance);
  EXPECT_TRUE(padded.trigger && padded.triggerOnChange);
  EXPECT_TRUE(screen.fields[2].choice);
  const FieldRecord& shown = screen.fields[3];  // display only: trigger and advance dropped
  EXPECT_TRUE(shown.displayOnly);
  EXPECT_EQ(shown.kind, FieldKind::LowerText);
  EXPECT_FALSE(shown.trigger || shown.autoAdvance);
  EXPECT_EQ(screen.fields[4].kind, FieldKind::LowerText);
  EXPECT_TRUE(screen.fields[4].autoAdvance);
  EXPECT_EQ(screen.fields[5].kind, FieldKind::Date);
}

TEST_F(InptwindTest, SetinptFaultShowsItsMessage) {
  try {
    // The 101 fields are otherwise sound, so the count is the one rule broken and the message text
    // can be compared in full.
    SETINPT(1, 80, "ED", Definitions(Many(101)), NoRestricts(101), 31);
    FAIL() << "no fault";
  } catch (const KitFault& fault) {
    EXPECT_EQ(fault.line, "ERROR 65 - SETINPT: MAX. FIELDS = 100");
  }
}

// ---------------------------------------------------------------- FORMNUM and dates

TEST(InptwindFormatTest, Formnum) {
  struct Case {
    std::string text;
    int width;
    bool zeroPadding;
    int decimals;
    std::string expected;
  };
  // Decimals are cut and not rounded, so 1.239 becomes 1.23. Without padding a zero before the
  // point is dropped, as in .50, and a zero result loses its minus sign. With padding the sign
  // counts as a cell: -0.25 in 6 cells is -00.25. A number that does not fit comes back whole, as
  // 12345.00 for width 5, and the caller must compare the length.
  const std::vector<Case> cases = {
      {"12", 9, false, 2, "12.00"},
      {"0.5", 9, false, 2, ".50"},
      {"1.239", 9, false, 2, "1.23"},
      {"-0", 9, false, 2, ".00"},
      {"007", 9, false, 0, "7"},
      {"0.9", 9, false, 0, "0"},
      {"154.135", 9, false, 4, "154.1350"},
      {"5", 4, true, 0, "0005"},
      {"-5", 4, true, 0, "-005"},
      {"", 4, true, 2, ""},
      {"-", 9, false, 2, ".00"},
      {"000", 9, false, 0, "0"},
      {"0.0", 9, false, 2, ".00"},
      {"-1.5", 9, false, 2, "-1.50"},
      {"-.5", 9, false, 1, "-.5"},
      {"12.", 9, false, 0, "12"},
      {"12345", 5, false, 2, "12345.00"},
      {"1.5", 6, true, 2, "001.50"},
      {"-0.25", 6, true, 2, "-00.25"},
      {"146.5", 9, false, 4, "146.5000"},
      {"12345", 3, true, 0, "12345"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text + " d=" + std::to_string(c.decimals));
    EXPECT_EQ(FORMNUM(c.text, c.width, c.zeroPadding, c.decimals), c.expected);
  }
}

TEST(InptwindFormatTest, DateCheck) {
  struct Case {
    std::string text;
    int width;
    int format;
    bool valid;
  };
  // Formats 1 and 2 put the month first, 3 to 5 the day. The length must match the width exactly,
  // so 1-1-93 fails in 8 cells and 02-29-96 in 10. Four-digit years are accepted at 1901 and 2099
  // but not at 2100, and the year 00 is refused. February 29 needs a leap year: 1996 and 2000
  // pass, 1997 does not.
  const std::vector<Case> cases = {
      {"02-29-1996", 10, 1, true},  {"02-29-1900", 10, 1, false}, {"04-31-1993", 10, 1, false},
      {"04-30-1993", 10, 1, true},  {"02-29-96", 8, 1, true},     {"01-01-00", 8, 1, false},
      {"1-1-93", 8, 1, false},      {"02-29-96", 10, 1, false},   {"02-29-1997", 10, 1, false},
      {"02-28-1997", 10, 1, true},  {"02-29-2000", 10, 1, true},  {"12-31-2099", 10, 1, true},
      {"01-01-2100", 10, 1, false}, {"01-01-1901", 10, 1, true},  {"13-01-1993", 10, 1, false},
      {"00-01-1993", 10, 1, false}, {"01-00-1993", 10, 1, false}, {"01-32-1993", 10, 1, false},
      {"01/01/1993", 10, 1, false}, {"0101-1993", 10, 1, false},  {"01-01", 10, 1, false},
      {"12/31/1999", 10, 2, true},  {"12-31-1999", 10, 2, false}, {"31-12-1999", 10, 3, true},
      {"12-31-1999", 10, 3, false}, {"31/12/1999", 10, 4, true},  {"31.12.1999", 10, 5, true},
      {"29.02.1996", 10, 5, true},  {"31.04.1996", 10, 5, false}, {"02-29-96", 8, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text + " format " + std::to_string(c.format));
    EXPECT_EQ(ValidDate(c.text, c.width, c.format), c.valid);
  }
  EXPECT_EQ(DateSeparator(1), '-');
  EXPECT_EQ(DateSeparator(2), '/');
  EXPECT_EQ(DateSeparator(3), '-');
  EXPECT_EQ(DateSeparator(4), '/');
  EXPECT_EQ(DateSeparator(5), '.');
}

// ---------------------------------------------------------------- MULTINPT

TEST_F(InptwindTest, BankDescriptionIsTypedAndLeftWithPgDn) {
  // No field of this screen is a trigger, so Enter moves on inside the call, and the one return
  // happens at PgDn in field 4.
  Define(1, kBankScreen, "ED");
  std::vector<std::string> values(4);
  const Run run =
      Multi(1, values,
            {"my bank", key::kEnter, "5", key::kEnter, "100", key::kEnter, "1", key::kPageDown});
  EXPECT_EQ(run.mode, "PGDN");
  EXPECT_EQ(run.field, 4);
  EXPECT_EQ(run.only, 0);
  EXPECT_EQ(run.result, 0);
  // The values hold the plain number, and the blanks of right alignment are added just for
  // drawing: "5" here stands as " 5" on the screen.
  EXPECT_EQ(values, (std::vector<std::string>{"my bank", "5", "100", "1"}));
  EXPECT_EQ(platform.text(11, 42, 27), "my bank" + std::string(20, ' '));
  EXPECT_EQ(platform.text(13, 37, 2), " 5");  // numbers stand right-aligned
  EXPECT_EQ(platform.text(15, 57, 3), "100");
  EXPECT_EQ(platform.text(17, 66, 3), "  1");
  EXPECT_EQ(platform.video().at(13, 38).attribute, 31);
}

TEST_F(InptwindTest, EscAsExitKeyKeepsTheTypedText) {
  Define(1, kBankScreen, "ED");
  std::vector<std::string> values = {"A", "", "", ""};
  // Enter leaves A as it was and goes to field 2. Esc is in the exit set, so the 7 typed there is
  // stored before the call returns.
  const Run run = Multi(1, values, {key::kEnter, "7", key::kEscape});
  EXPECT_EQ(run.mode, "ESC");
  EXPECT_EQ(run.field, 2);
  EXPECT_EQ(values[1], "7");
}

TEST_F(InptwindTest, EscThatIsNoExitKeyRestoresTheField) {
  Define(1, {{7, 5, 10, 8}, {7, 6, 10, 8}}, "D");
  std::vector<std::string> values = {"OLD", ""};
  // D alone is the exit set, so Esc gives up the field and not the screen. NEW is thrown away, OLD
  // is shown again, and the call needs PgDn to end.
  Run run = Multi(1, values, {"NEW", key::kEscape, key::kPageDown});
  EXPECT_EQ(run.mode, "PGDN");
  EXPECT_EQ(run.field, 1);
  EXPECT_EQ(values[0], "OLD");
  EXPECT_EQ(platform.text(5, 10, 8), "OLD     ");
  // Editing goes on in the same field after the restore.
  run = Multi(1, values, {"NEW", key::kEscape, key::kEnd, "X", key::kPageDown});
  EXPECT_EQ(values[0], "OLDX");
}

TEST_F(InptwindTest, ViewNormalisesAndDrawsWithoutEditing) {
  Define(
      1,
      {{17, 1, 1, 10}, {0, 2, 1, 5}, {4, 3, 1, 9}, {7, 4, 1, 5}, {117, 5, 1, 10}, {10012, 6, 1, 6}},
      "D");
  // The two NUL bytes need their length stated, because a plain literal would end at the first
  // one; they count as an empty value. The display-only text keeps its small letters although its
  // type is upper case, and is just trimmed. The last field is zero padded with 2 decimals in 6
  // cells, so 5 becomes 005.00.
  std::vector<std::string> values = {"  abc  ",   "007", " 154.135", std::string("\0\0", 2),
                                     " keep me ", "5"};
  // No keys are queued: a VIEW call has to return without reading one, and it hands back the field
  // number 3 unchanged.
  Run run = Multi(1, values, {}, 3, 0, "VIEW");
  EXPECT_EQ(values, (std::vector<std::string>{"ABC", "7", "154.1350", "", "keep me", "005.00"}));
  EXPECT_EQ(run.field, 3);
  EXPECT_EQ(run.only, 0);
  EXPECT_EQ(run.result, 0);
  EXPECT_EQ(run.mode, "VIEW");
  EXPECT_TRUE(platform.seen.empty());  // no key was read
  EXPECT_EQ(platform.text(1, 1, 10), "ABC       ");
  EXPECT_EQ(platform.text(2, 1, 5), "    7");
  EXPECT_EQ(platform.text(3, 1, 9), " 154.1350");
  EXPECT_EQ(platform.text(5, 1, 10), "keep me   ");
  EXPECT_EQ(platform.text(6, 1, 6), "005.00");
}

TEST_F(InptwindTest, OnlyNormalisesAndDrawsOneField) {
  Define(1, {{7, 1, 1, 5}, {17, 2, 1, 5}}, "D");
  TEXTAT("#####", 1, 1, 7);
  TEXTAT("#####", 2, 1, 7);
  std::vector<std::string> values = {"  a  ", "  b  "};
  // The 2 limits the work to field 2. Field 1 must keep its blanks in the value and its marks on
  // the screen, which shows that it was neither trimmed nor drawn.
  const Run run = Multi(1, values, {}, 1, 2, "VIEW");
  EXPECT_EQ(run.only, 2);
  EXPECT_EQ(values[0], "  a  ");
  EXPECT_EQ(values[1], "B");
  EXPECT_EQ(platform.text(1, 1, 5), "#####");
  EXPECT_EQ(platform.text(2, 1, 5), "B    ");
}

TEST_F(InptwindTest, LongValueIsKeptWholeUntilTheFieldIsEntered) {
  Define(1, {{7, 5, 10, 5}, {7, 6, 10, 5}}, "D");
  std::vector<std::string> values = {"ABCDEFGH", "X"};
  Multi(1, values, {}, 1, 0, "VIEW");
  EXPECT_EQ(values[0], "ABCDEFGH");
  EXPECT_EQ(platform.text(5, 10, 5), "ABCDE");
  // Entering the field loads no more than its 5 cells, so the rest of the value is lost even
  // though nothing was typed. Viewing just shortens what is drawn.
  Multi(1, values, {key::kPageDown});
  EXPECT_EQ(values[0], "ABCDE");
}

TEST_F(InptwindTest, ChannelEntryTriggersEndEachField) {
  Define(2, kChannelScreen, "1D0");
  std::vector<std::string> values(6);
  // Leaving a trigger field ends the call with AUTO. The result is the key that left it, the only
  // argument names the field just left, and the field argument already names the next one.
  Run run = Multi(2, values, {"101", key::kEnter});
  EXPECT_EQ(run.mode, "AUTO");
  EXPECT_EQ(run.result, 13);
  EXPECT_EQ(run.only, 1);
  EXPECT_EQ(run.field, 2);
  EXPECT_EQ(values[0], "101");

  // The returned numbers are handed straight back, so editing goes on in field 2 while the 1 names
  // the field to redraw. 146.5 gets its 4 decimals and fills 8 of 9 cells, hence the blank in
  // front.
  run = Multi(2, values, {"146.5", key::kTab}, run.field, run.only);
  EXPECT_EQ(run.mode, "AUTO");
  EXPECT_EQ(run.result, 15);
  EXPECT_EQ(run.only, 2);
  EXPECT_EQ(run.field, 3);  // the next field in reading order
  EXPECT_EQ(values[1], "146.5000");
  EXPECT_EQ(platform.text(12, 53, 9), " 146.5000");

  // An exit key from a trigger field reports the field; the leaving key stays 0.
  run = Multi(2, values, {key::kF10}, run.field, run.only);
  EXPECT_EQ(run.mode, "F10");
  EXPECT_EQ(run.result, 0);
  EXPECT_EQ(run.only, 3);
  EXPECT_EQ(run.field, 3);

  // Up goes back by number, from 3 to 2, and counts as leaving the field like Enter or Tab.
  run = Multi(2, values, {key::kUp}, 3, 0);
  EXPECT_EQ(run.mode, "AUTO");
  EXPECT_EQ(run.result, 16);
  EXPECT_EQ(run.field, 2);
  run = Multi(2, values, {key::kF1}, 1, 0);
  EXPECT_EQ(run.mode, "F1");
  run = Multi(2, values, {key::kPageDown}, 6, 0);
  EXPECT_EQ(run.mode, "PGDN");
  EXPECT_EQ(run.only, 6);
}

TEST_F(InptwindTest, TriggerOnChangeFiresOnlyForARealChange) {
  Define(1, {{20007, 5, 10, 5}, {7, 6, 10, 5}}, "D");
  std::vector<std::string> values = {"AB", ""};
  // Nothing was changed, so Enter stays inside the call and moves to field 2, where PgDn ends it.
  Run run = Multi(1, values, {key::kEnter, key::kPageDown});
  EXPECT_EQ(run.mode, "PGDN");
  EXPECT_EQ(run.only, 0);
  EXPECT_EQ(run.field, 2);

  // C is added and deleted again, so the text is AB as before. The texts are compared, not the
  // keys pressed, and the trigger stays quiet.
  run = Multi(1, values, {key::kEnd, "C", key::kBackspace, key::kEnter, key::kPageDown});
  EXPECT_EQ(run.mode, "PGDN");
  EXPECT_EQ(run.only, 0);

  run = Multi(1, values, {key::kPageDown});
  EXPECT_EQ(run.only, 0);

  // A change followed by an exit key keeps the mode of that key, and the changed field is still
  // named so that the caller can check it.
  run = Multi(1, values, {"X", key::kPageDown});
  EXPECT_EQ(run.mode, "PGDN");
  EXPECT_EQ(run.only, 1);

  // The call before stored X. Without the old value here, typing X again would be no change and
  // the trigger would not fire.
  values[0] = "AB";
  run = Multi(1, values, {"X", key::kEnter});
  EXPECT_EQ(run.mode, "AUTO");
  EXPECT_EQ(run.result, 13);
  EXPECT_EQ(run.only, 1);
  EXPECT_EQ(run.field, 2);
}

TEST_F(InptwindTest, ChoiceFieldEndsWithFixedOrAuto) {
  Define(1, {{30007, 5, 10, 5}, {7, 6, 10, 5}}, "D");
  struct Case {
    const char* name;
    std::vector<Key> keys;
    std::string mode;
    int result;
    int field;
  };
  // Space is reported as FIXED and stays in the field, so the caller can put in the next choice.
  // The keys that move on give AUTO. Right leaves at once without End before it, since the cursor
  // does not walk through a choice.
  const std::vector<Case> cases = {
      {"Space", {kSpace}, "FIXED", 32, 1},
      {"typing is refused, Right leaves", {"NO", key::kRight}, "AUTO", 15, 2},
      {"Esc is an exit here", {key::kEscape}, "ESC", 0, 1},
      {"Down", {key::kDown}, "AUTO", 19, 2},
      {"Enter", {key::kEnter}, "AUTO", 13, 2},
      {"PgDn", {key::kPageDown}, "PGDN", 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case starts from fresh values, and YES must come back unchanged whatever was pressed.
    std::vector<std::string> values = {"YES", ""};
    const Run run = Multi(1, values, c.keys);
    EXPECT_EQ(run.mode, c.mode);
    EXPECT_EQ(run.result, c.result);
    EXPECT_EQ(run.field, c.field);
    EXPECT_EQ(run.only, 1);
    EXPECT_EQ(values[0], "YES");
  }
}

TEST_F(InptwindTest, AutoAdvanceMovesOnAndReports20) {
  Define(1, {{11000, 5, 10, 4}, {7, 6, 10, 5}}, "D");
  std::vector<std::string> values(2);
  // The fourth digit fills the field and ends the call with no key behind it. The result 20 tells
  // this from Enter, which gives 13.
  const Run run = Multi(1, values, {"1234"});
  EXPECT_EQ(run.mode, "AUTO");
  EXPECT_EQ(run.result, 20);
  EXPECT_EQ(run.only, 1);
  EXPECT_EQ(run.field, 2);
  EXPECT_EQ(values[0], "1234");

  Define(1, {{1007, 5, 10, 3}, {7, 6, 10, 5}}, "D");
  std::vector<std::string> plain(2);
  // This field advances without being a trigger, so the call goes on: C fills field 1 and X
  // already lands in field 2.
  const Run moved = Multi(1, plain, {"ABCX", key::kPageDown});
  EXPECT_EQ(plain, (std::vector<std::string>{"ABC", "X"}));
  EXPECT_EQ(moved.field, 2);
}

TEST_F(InptwindTest, TabFollowsReadingOrder) {
  // Reading order 2, 3, 1, 5; field 4 is display only; field 5 is on the last screen row.
  Define(1, {{7, 12, 20, 4}, {7, 10, 5, 4}, {7, 12, 5, 4}, {107, 14, 1, 4}, {7, 25, 1, 4}}, "D");
  std::vector<std::string> values(5);
  // The typing starts in field 2, so a goes there, b to 3, c to 1 and d to 5. The last Tab enters
  // field 5 anew, where e replaces d as the first character typed.
  Run run = Multi(
      1, values,
      {"a", key::kTab, "b", key::kTab, "c", key::kTab, "d", key::kTab, "e", key::kPageDown}, 2);
  EXPECT_EQ(values, (std::vector<std::string>{"c", "a", "b", "", "e"}));
  EXPECT_EQ(run.field, 5);  // Tab from the last field stays there

  // Three steps back lead from 5 over 1 and 3 to 2. The fourth finds no earlier field and enters 2
  // again, where z replaces the a.
  run = Multi(1, values,
              {key::kShiftTab, key::kShiftTab, key::kShiftTab, key::kShiftTab, "z", key::kPageDown},
              5);
  EXPECT_EQ(run.field, 2);
  EXPECT_EQ(values[1], "z");
}

TEST_F(InptwindTest, MovingByNumberSkipsDisplayOnlyFields) {
  Define(1, {{7, 5, 10, 4}, {107, 6, 10, 4}, {7, 7, 10, 4}}, "D");
  std::vector<std::string> values = {"", "SHOW", ""};
  // Enter in field 1 leads to number 2, which is display only and is skipped, so b lands in field
  // 3 and SHOW stays untouched.
  Run run = Multi(1, values, {"a", key::kEnter, "b", key::kPageDown});
  EXPECT_EQ(values, (std::vector<std::string>{"a", "SHOW", "b"}));
  EXPECT_EQ(run.field, 3);
  // Going up has to skip in the same direction. Skipping forward from 2 would lead straight back
  // to field 3.
  run = Multi(1, values, {key::kUp, "z", key::kPageDown}, 3);
  EXPECT_EQ(run.field, 1);
  EXPECT_EQ(values[0], "z");
  run = Multi(1, values, {key::kUp, key::kPageDown}, 1);
  EXPECT_EQ(run.field, 3);  // before field 1 comes the last field
  run = Multi(1, values, {key::kCtrlHome, key::kPageDown}, 3);
  EXPECT_EQ(run.field, 1);
  run = Multi(1, values, {key::kCtrlEnd, key::kPageDown}, 1);
  EXPECT_EQ(run.field, 3);
  run = Multi(1, values, {key::kDown, key::kPageDown}, 3);
  EXPECT_EQ(run.field, 1);
  // The skipping applies to the starting field as well, and forward, so the edit opens in field 3.
  run = Multi(1, values, {key::kPageDown}, 2);  // starting on a display-only field
  EXPECT_EQ(run.field, 3);
}

TEST_F(InptwindTest, NumberTooLongOrBadDateIsEditedAgainWithABeep) {
  INITWIND(1, 2, 0, 1, 1, 1, 1);  // audible kit sounds
  Define(1, {{2, 5, 10, 5}, {8, 6, 10, 10}, {7, 7, 10, 5}}, "D");
  std::vector<std::string> values(3);
  // 12345 with 2 decimals becomes 12345.00, 8 characters for 5 cells, so the field beeps and is
  // edited again. The digit 1 is then a first character and replaces the old text. February 30
  // causes the second beep.
  const Run run = Multi(1, values,
                        {"12345", key::kEnter, "1.5", key::kEnter, "02-30-1996", key::kEnter,
                         "02-29-1996", key::kEnter, key::kPageDown});
  EXPECT_EQ(values, (std::vector<std::string>{"1.50", "02-29-1996", ""}));
  EXPECT_EQ(run.field, 3);
  EXPECT_EQ(platform.beeps, 2);
  // After the first refusal the typed text stays in the field.
  ASSERT_GE(platform.seen.size(), 7u);
  // The five digits and Enter are pictures 0 to 5, so picture 6 shows the screen after the
  // refusal. Column 10 is index 9 of the row text.
  EXPECT_EQ(Cp437ToUtf8(platform.seen[6].rowText(5).substr(9, 5)), "12345");

  // An empty date is accepted.
  std::vector<std::string> empty(3);
  Multi(1, empty, {key::kPageDown}, 2);
  EXPECT_EQ(empty[1], "");
}

TEST_F(InptwindTest, ActiveAttributeOnlyWhileEditing) {
  Define(1, {{7, 5, 10, 4, 112}, {7, 6, 10, 4, 112}}, "D", 31);
  std::vector<std::string> values(2);
  // The cursor gets a shape and place that editing would not leave behind, so the checks at the
  // end prove that it was put back.
  platform.video().cursorShape = CursorShape::Hidden;
  platform.video().cursorRow = 1;
  platform.video().cursorColumn = 1;
  Multi(1, values, {"ab", key::kPageDown});
  ASSERT_FALSE(platform.seen.empty());
  // While field 1 waits for its first key it wears the active colour 31 and field 2 its own 112.
  // After the call field 1 is back to 112.
  EXPECT_EQ(platform.seen[0].at(5, 10).attribute, 31);
  EXPECT_EQ(platform.seen[0].at(6, 10).attribute, 112);
  EXPECT_EQ(platform.seen[0].cursorShape, CursorShape::Underline);
  EXPECT_EQ(platform.video().at(5, 10).attribute, 112);
  EXPECT_EQ(platform.text(5, 10, 4), "ab  ");
  // The cursor is as it was before.
  EXPECT_EQ(platform.video().cursorShape, CursorShape::Hidden);
  EXPECT_EQ(platform.video().cursorRow, 1);
  EXPECT_EQ(platform.video().cursorColumn, 1);
}

// Reports 40 columns whatever the scripted screen is, so that a screen's defined width can be
// tested against the width of the terminal.
class FortyColumnPlatform : public ScriptedPlatform {
 public:
  int screenWidth() const override { return 40; }
};

TEST_F(InptwindTest, MultinptFaults) {
  Define(1, kBankScreen, "ED");
  // This screen is defined without a fault although the terminal has 80 columns; the widths are
  // compared when MULTINPT uses the screen.
  SETINPT(9, 40, "D", Definitions({{7, 1, 1, 5}, {7, 2, 1, 5}}), NoRestricts(2), 0);
  std::vector<std::string> four(4);
  std::vector<std::string> three(3);
  // Screen 5 was not defined and so has no fields. An empty list is enough for it, and the fault
  // is 53 and not the 52 for too few values.
  std::vector<std::string> none;
  auto fault = [&](int screen, int field, int only, std::vector<std::string>& values) {
    return FaultOf([&] {
      std::string mode;
      int result = 0;
      MULTINPT(screen, field, mode, only, result, values);
    });
  };
  EXPECT_EQ(fault(0, 1, 0, four), 51);
  EXPECT_EQ(fault(11, 1, 0, four), 51);
  EXPECT_EQ(fault(1, 1, 0, three), 52);
  EXPECT_EQ(fault(5, 1, 0, none), 53);
  EXPECT_EQ(fault(1, 0, 0, four), 54);
  EXPECT_EQ(fault(1, 5, 0, four), 54);
  EXPECT_EQ(fault(1, 1, -1, four), 54);
  EXPECT_EQ(fault(1, 1, 5, four), 54);
  EXPECT_EQ(fault(9, 1, 0, four), 55);
  EXPECT_FALSE(State().editing.screenMode);

  // The same definitions on a terminal of 40 columns.
  FortyColumnPlatform narrow;
  // The kit moves to the narrow platform, so the screens are defined again before use. Now the
  // 80-column screen is refused and the 40-column one accepted.
  ResetKit(narrow);
  INITWIND(1, 0, 0, 1, 1, 1, 1);
  Define(1, kBankScreen, "ED");
  SETINPT(9, 40, "D", Definitions({{7, 1, 1, 5}, {7, 2, 1, 5}}), NoRestricts(2), 0);
  EXPECT_EQ(fault(1, 1, 0, four), 55);
  // VIEW keeps the call from waiting for keys, since none are queued on the narrow platform. Four
  // values for two fields are accepted.
  std::string mode = "VIEW";
  int field = 1, only = 0, result = 0;
  MULTINPT(9, field, mode, only, result, four);
  EXPECT_EQ(result, 0);
}

// ---------------------------------------------------------------- INPTWIND

struct GeometryCase {
  // The first members are what INPTWIND is given, the rest what it should do with them. The used
  // position is listed separately because asking for 100 means centring.
  const char* name;
  std::string title;
  int border;
  int row, column, width, attribute;
  // Expected: window 21's rectangle, the position used, the field and its colour.
  int windowWidth, windowRows;
  int usedRow, usedColumn;
  int fieldRow, fieldColumn;
  int fieldAttribute;
};

TEST_F(InptwindTest, StandAloneWindowAndFieldGeometry) {
  // A window is 4 cells wider than its content: title and field beside each other, or the longer
  // of the two under a title bar. The framed title has 29 letters, so 29 + 2 + 4 = 35, and the
  // field starts at 24 + 2 + 29 = 55. Under a title bar the field is centred: 15 letters over 8
  // cells leave 7, half of which rounds to the even 4, giving 10 + 2 + 4 = 16. A difference of 5
  // rounds to 2 and gives 14.
  const std::vector<GeometryCase> cases = {
      {"border 0, no title", "", 0, 13, 56, 8, 31, 12, 1, 13, 56, 13, 56, 31},
      {"border 0, title", "Name: ", 0, 13, 50, 8, 31, 18, 1, 13, 50, 13, 56, 113},
      {"framed", "Number of channels per card: ", 1, 15, 24, 2, 13, 35, 3, 15, 24, 16, 55, 80},
      {"title bar, long title", "ENTER THE NAME", 100, 5, 10, 8, 31, 18, 5, 5, 10, 8, 15, 113},
      {"title bar, short title", "AB", 100, 5, 10, 8, 31, 12, 5, 5, 10, 8, 12, 113},
      {"title bar, E 7 rounds to 4", "ABCDEFGHIJKLMNO", 101, 5, 10, 8, 31, 19, 5, 5, 10, 8, 16,
       113},
      {"title bar, E 5 rounds to 2", "ABCDEFGHIJKLM", 102, 5, 10, 8, 31, 17, 5, 5, 10, 8, 14, 113},
      {"centred", "", 1, 100, 100, 10, 31, 14, 3, 12, 34, 13, 36, 113},
      {"bright field", "X", 2, 5, 10, 4, 1031, 9, 3, 5, 10, 6, 13, 121},
      {"bright, border 0, no title", "", 0, 13, 56, 8, 1031, 12, 1, 13, 56, 13, 56, 31},
      {"blinking window attribute", "X", 1, 5, 10, 4, 159, 9, 3, 5, 10, 6, 13, 113},
  };
  for (const GeometryCase& c : cases) {
    SCOPED_TRACE(c.name);
    // All cases run on one platform, so the kit, the screen and both lists of pictures start
    // afresh; the checks below use index 0.
    ResetKit(platform);
    INITWIND(1, 0, 0, 1, 1, 1, 1);
    platform.video().clear(7);
    platform.seen.clear();
    platform.promptWindow.clear();
    // This is a copy taken before the window opens, and at the end the cells are compared with it.
    const VideoMemory before = platform.video();
    platform.type("Z").press(key::kEnter);

    // INPTWIND writes the position it used back into its arguments, so the case's own numbers are
    // copied first. Centring 14 by 3 cells on 80 by 25 gives column 34 and row 12.
    int row = c.row;
    int column = c.column;
    std::string value;
    int ok = -1;
    INPTWIND(c.title, "A", row, column, c.width, c.attribute, "", value, ok, c.border);

    EXPECT_EQ(value, "Z");
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(row, c.usedRow);
    EXPECT_EQ(column, c.usedColumn);
    // Z and Enter make two pictures. The window entry has to be read from the first of them,
    // because it is cleared by the time the call returns.
    ASSERT_EQ(platform.promptWindow.size(), 2u);
    const WindowEntry& window = platform.promptWindow[0];
    EXPECT_EQ(window.top, c.usedRow);
    EXPECT_EQ(window.left, c.usedColumn);
    EXPECT_EQ(window.width, c.windowWidth);
    EXPECT_EQ(window.rows, c.windowRows);
    const VideoMemory& during = platform.seen[0];
    EXPECT_EQ(during.cursorRow, c.fieldRow);
    EXPECT_EQ(during.cursorColumn, c.fieldColumn);
    // The field shows the window colour with foreground and background exchanged: 31 is 15 on 1
    // and becomes 1 on 7, which is 113. Adding 1000 to the attribute adds the bright bit, giving
    // 121. Without border and title the field keeps the window's 31.
    EXPECT_EQ(during.at(c.fieldRow, c.fieldColumn).attribute, c.fieldAttribute);
    EXPECT_EQ(during.at(c.fieldRow, c.fieldColumn + c.width - 1).attribute, c.fieldAttribute);
    // The window is released and the screen beneath it is back.
    EXPECT_EQ(State().table[kPromptWindow].top, 0);
    EXPECT_EQ(State().context, kContextNormal);
    EXPECT_TRUE(platform.video().cells == before.cells) << platform.screenDump();
  }
}

TEST_F(InptwindTest, StandAloneTitleIsShownBeforeTheField) {
  platform.type("4").press(key::kEnter);
  int row = 15;
  int column = 24;
  std::string value;
  int ok = 0;
  INPTWIND("Number of channels per card: ", "0", row, column, 2, 13, "", value, ok, 1);
  // The text inside the frame starts at column 26, index 25. It has 29 title cells and the 2 empty
  // cells of the field, together 31, as the picture was taken before the 4 was typed.
  EXPECT_EQ(Cp437ToUtf8(platform.seen[0].rowText(16).substr(25, 31)),
            "Number of channels per card:   ");
  EXPECT_EQ(value, "4");
}

TEST_F(InptwindTest, StandAloneGivesBackTheActiveWindow) {
  // Window 8 is open and active before the prompt appears. It has to be the active one again after
  // Esc, when the prompt's own entry is already released.
  MAKEWIND(8, "", 11, 17, 55, 5, 13, 11);
  platform.press(key::kEscape);
  int row = 13;
  int column = 56;
  std::string value;
  int ok = -1;
  INPTWIND("", "U", row, column, 8, 31, "ABC", value, ok, 0);
  EXPECT_EQ(ok, 0);
  EXPECT_EQ(State().active.window, 8);
  EXPECT_EQ(State().table[kPromptWindow].top, 0);
}

// The value is both the starting text and the answer, so a row gives the two separately. The last
// members have defaults because few rows expect a beep or use a restrict list.
struct AloneCase {
  const char* name;
  std::string type;
  int width;
  std::string start;
  std::vector<Key> keys;
  std::string value;
  int ok;
  int beeps = 0;
  std::string allowed = "";
};

TEST_F(InptwindTest, StandAloneValues) {
  using namespace key;
  // The starting value is prepared before editing, so Esc gives back "hi" for "  hi  " and not the
  // raw text. A starting number that does not fit is dropped: 12345 becomes 12345.00 in 4 cells
  // and the field opens empty. The same length typed by the user is refused with a beep, and the
  // edit goes on.
  const std::vector<AloneCase> cases = {
      {"typed text", "A", 8, "", {"hello", kEnter}, "hello", 1},
      {"type text in lower case", "u", 8, "", {"abc", kEnter}, "ABC", 1},
      {"starting value upper-cased", "U", 8, "abc", {kEnter}, "ABC", 1},
      {"starting value: plain letters only", "L", 8, "ÄBC", {kEnter}, "Äbc", 1},
      {"Esc gives back the starting value", "A", 8, "hello", {"X", kEscape}, "hello", 0},
      {"Esc gives back the trimmed value", "A", 8, "  hi  ", {kEscape}, "hi", 0},
      {"starting text cut to the field", "A", 5, "ABCDEFG", {kEnter}, "ABCDE", 1},
      {"typed text trimmed", "A", 8, "", {"  a b  ", kEnter}, "a b", 1},
      {"starting number formatted", "2", 6, "3.14159", {kEnter}, "3.14", 1},
      {"starting number too long is dropped", "2", 4, "12345", {kEnter}, "", 1},
      {"typed number formatted", "2", 6, "", {"1.5", kEnter}, "1.50", 1},
      {"zero padded", "P2", 6, "", {"1.5", kEnter}, "001.50", 1},
      {"zero padded, P behind", "2P", 6, "", {"-1.5", kEnter}, "-01.50", 1},
      {"whole number refuses the point", "0", 2, "", {"1.5", kEnter}, "15", 1},
      {"negative whole number", "0", 3, "", {"-5", kEnter}, "-5", 1},
      {"typed number too long: beep and edit again",
       "2",
       5,
       "",
       {"12345", kEnter, "1", kEnter},
       "1.00",
       1,
       1},
      {"bad date: beep and edit again",
       "D",
       8,
       "",
       {"1-1-93", kEnter, "01-01-93", kEnter},
       "01-01-93",
       1,
       1},
      {"empty date accepted", "D", 10, "", {kEnter}, "", 1},
      {"screen keys do nothing",
       "A",
       8,
       "",
       {"AB", kTab, kUp, kDown, kPageUp, kPageDown, kF1, kF10, kShiftTab, "C", kEnter},
       "ABC",
       1},
      {"restrict list", "U", 8, "", {"a1b-c", kEnter}, "ABC", 1, 0, "ABC"},
  };
  for (const AloneCase& c : cases) {
    SCOPED_TRACE(c.name);
    ResetKit(platform);
    INITWIND(1, 2, 0, 1, 1, 1, 1);
    // The beeps are counted on the shared platform and would otherwise add up over the rows.
    platform.beeps = 0;
    Feed(platform, c.keys);
    int row = 10;
    int column = 10;
    // The kit works on CP437 text, so the starting value is converted on the way in and the answer
    // on the way out. In the row with Ä the conversion to lower case leaves that letter and
    // changes B and C.
    std::string value = Utf8ToCp437(c.start);
    int ok = -1;
    INPTWIND("", c.type, row, column, c.width, 31, c.allowed, value, ok, 0);
    EXPECT_EQ(Cp437ToUtf8(value), c.value);
    EXPECT_EQ(ok, c.ok);
    EXPECT_EQ(platform.beeps, c.beeps);
    EXPECT_EQ(platform.keysLeft(), 0u);
  }
}

TEST_F(InptwindTest, DecimalCommaSetting) {
  // The 0 in fifth place makes the comma the decimal sign, for formatting as well as for typing.
  INITWIND(1, 0, 0, 1, 0, 1, 1);
  EXPECT_EQ(FORMNUM("1,5", 6, false, 2), "1,50");
  // The point is now refused like a letter and the comma taken, so 1.5,25 arrives as 15,25 and
  // already has its two decimals.
  platform.type("1.5,25").press(key::kEnter);
  int row = 10;
  int column = 10;
  std::string value;
  int ok = 0;
  INPTWIND("", "2", row, column, 6, 31, "", value, ok, 0);
  EXPECT_EQ(value, "15,25");
}

TEST_F(InptwindTest, InptwindFaults) {
  struct Case {
    std::string type;
    int width;
    std::string line;
  };
  // Type 3 needs 4 cells, three decimals and the sign before them, so a width of 3 is a bad width.
  // An unknown, empty or wrongly combined type gives fault 42.
  const std::vector<Case> cases = {
      {"A", 0, "ERROR 41 - INPTWIND: BAD FIELD WIDTH"},
      {"A", 80, "ERROR 41 - INPTWIND: BAD FIELD WIDTH"},
      {"D", 9, "ERROR 41 - INPTWIND: BAD FIELD WIDTH"},
      {"3", 3, "ERROR 41 - INPTWIND: BAD FIELD WIDTH"},
      {"X", 5, "ERROR 42 - INPTWIND: ILLEGAL FIELD CODE"},
      {"PA", 5, "ERROR 42 - INPTWIND: ILLEGAL FIELD CODE"},
      {"", 5, "ERROR 42 - INPTWIND: ILLEGAL FIELD CODE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    int row = 10;
    int column = 10;
    std::string value;
    int ok = 0;
    try {
      // No keys are queued, so the fault has to come before the editor asks for one.
      INPTWIND("", c.type, row, column, c.width, 31, "", value, ok, 0);
      ADD_FAILURE() << "no fault";
    } catch (const KitFault& fault) {
      EXPECT_EQ(fault.line, c.line);
    }
  }
}

}  // namespace
}  // namespace kelvaro::kit
