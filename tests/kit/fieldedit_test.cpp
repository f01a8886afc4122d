/*
 * Runs the single-field editor and the field-table functions against a scripted platform and
 * checks what they leave behind. Edit prepares State().editing, queues the keys and calls EDITFLD,
 * then gathers the returned text, the exit key, the screen cells and the cursor. The table tests
 * skip the keyboard: they put a field number or an exit key into the same shared state, call
 * SHOWFLDS, NEXTFLD or SELFLD, and read the state or the screen again. The two fixtures reset the
 * kit and call INITWIND before a test, while the tests without a fixture call functions that need
 * nothing but the state or their arguments.
 */
#include "kit/fieldedit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/fieldedit_support.h"
#include "kit/screen.h"
#include "kit/state.h"
#include "kit/wind_rez.h"
#include "platform/cp437.h"

namespace kelvaro::kit {
namespace {

using fieldtest::Feed;
using fieldtest::kCtrlE;
using fieldtest::Key;
using fieldtest::kSpace;
using fieldtest::WatchingPlatform;

// The position leaves room on both sides: one test paints 20 cells from column 5, so that it can
// see the cells before and behind a field that starts at column 10.
constexpr int kRow = 5;
constexpr int kColumn = 10;

// A field as EDITFLD sees it; the edit starts from start.
struct Field {
  // With these defaults {} means a ten-cell text field holding HELLO outside a screen, which
  // leaves five cells free. Cases name just what differs, and designated initializers must follow
  // the order of these members.
  std::string type = "A";
  int width = 10;
  std::string start = "HELLO";
  bool screenMode = false;
  std::string exitText = "";
  std::string allowed = "";
  bool choice = false;
  bool autoAdvance = false;
};

// Collects one result from three sources, the buffer, State().editing and the platform's screen,
// so that a test notices when they disagree.
struct Edited {
  std::string text;  // the finished text, UTF-8
  int exitKey = -1;
  std::string cells;  // what the field's cells show, UTF-8
  int cursor = -1;
};

class FieldEditTest : public ::testing::Test {
 protected:
  // The kit is tied to this test's platform before INITWIND runs. The fifth INITWIND argument
  // chooses the decimal sign: 1 gives the point that the number cases type, 0 gives a comma.
  void SetUp() override {
    ResetKit(platform);
    INITWIND(1, 0, 0, 1, 1, 1, 1);
  }

  // Performs one complete edit. The state is built from scratch, so nothing carries over from an
  // earlier call in the same test, and the keys are queued before EDITFLD starts because the
  // script has to hold a key that ends the edit.
  Edited Edit(const Field& field, const std::vector<Key>& keys) {
    EditState& editing = State().editing;
    editing = EditState{};
    editing.row = kRow;
    editing.column = kColumn;
    editing.width = field.width;
    editing.attribute = 31;
    // FLDTYPE judges the width together with the type, so the width must be set before this call.
    // The field class it stores decides the allowed characters a few lines further down.
    FLDTYPE(field.type);
    editing.screenMode = field.screenMode;
    editing.exitKeySet = EXITKEYS(field.exitText);
    editing.choice = field.choice;
    editing.autoAdvance = field.autoAdvance ? kAutoAdvanceArmed : kAutoAdvanceOff;
    std::string allowed = field.allowed;
    // Numbers and dates get a fixed character list in place of the case's own. The list is a first
    // filter: a type "0" field still refuses the point, so ".1.5" ends as 15 although the point is
    // listed.
    if (editing.fieldClass == FieldClass::Number) allowed = "1234567890-.";
    if (editing.fieldClass == FieldClass::Date) allowed = "1234567890-";
    Feed(platform, keys);
    // The buffer starts as blanks and is ten bytes longer than the field. Its size therefore says
    // nothing about the result, and the text has to be cut out by textLength.
    std::string buffer(static_cast<std::size_t>(field.width + 10), ' ');
    EDITFLD(Utf8ToCp437(field.start), buffer, Utf8ToCp437(allowed));
    // The cut is made in CP437, where one byte is one cell, and the conversion follows. Cutting
    // the UTF-8 text instead could split a letter such as Ä, which takes two bytes there.
    return {Cp437ToUtf8(buffer.substr(0, static_cast<std::size_t>(editing.textLength))),
            editing.exitKey, platform.text(kRow, kColumn, field.width), editing.cursor};
  }

  // Its list of pictures grows over all edits of a test, so a test that counts pictures for a
  // second edit has to clear seen first.
  WatchingPlatform platform;
};

// One row for the three table-driven edit tests. The keys must end the edit and be used up by it,
// since a key left over would be read by the next row.
struct KeyCase {
  const char* name;
  Field field;
  std::vector<Key> keys;
  std::string text;
  int exitKey;
};

// Outside a screen Enter gives 0 and Esc 27. The first character typed replaces the old value
// unless a key such as End, Right, Del or Ins came before it; Home gives no such protection.
TEST_F(FieldEditTest, KeyRulesInStandAloneMode) {
  using namespace key;
  // Two rows traced: with the list ABC, the keys AxBDC start by replacing HELLO with A, then x and
  // D are refused, which leaves ABC. In a three-cell field holding ABC, Ins and End put the cursor
  // behind the last cell, so X has no cell to overtype and is refused.
  const std::vector<KeyCase> cases = {
      {"first key replaces the old value", {}, {"X", kEnter}, "X", 0},
      {"End keeps the old value", {}, {kEnd, "X", kEnter}, "HELLOX", 0},
      {"Right keeps the old value", {}, {kRight, "X", kEnter}, "HXELLO", 0},
      {"Del keeps the rest", {}, {kDelete, "X", kEnter}, "XELLO", 0},
      {"Ins keeps the value and overtypes", {}, {kInsert, "X", kEnter}, "XELLO", 0},
      {"Home does not protect the value", {}, {kHome, "X", kEnter}, "X", 0},
      {"space first clears without a space", {}, {kSpace, "AB", kEnter}, "AB", 0},
      {"space after a change is entered", {}, {kEnd, kSpace, "X", kEnter}, "HELLO X", 0},
      {"space clears, then a space is typed", {}, {kSpace, kSpace, "A", kEnter}, " A", 0},
      {"Backspace deletes before the cursor", {}, {kEnd, kBackspace, kBackspace, kEnter}, "HEL", 0},
      {"Backspace at the start does nothing", {}, {kBackspace, kEnd, "X", kEnter}, "HELLOX", 0},
      {"Del in the middle", {}, {kEnd, kLeft, kLeft, kDelete, kEnter}, "HELO", 0},
      {"Del behind the text does nothing", {}, {kEnd, kDelete, kEnter}, "HELLO", 0},
      {"Left moves back inside the text", {}, {kEnd, kLeft, kLeft, "X", kEnter}, "HELXLO", 0},
      {"Left at 0 and Right at the end do nothing",
       {},
       {kLeft, kEnd, kRight, "X", kEnter},
       "HELLOX",
       0},
      {"Ctrl-E blanks the text", {}, {kEnd, kCtrlE, "AB", kEnter}, "AB", 0},
      {"Ctrl-E on an empty field does nothing", {.start = ""}, {kCtrlE, "A", kEnter}, "A", 0},
      {"full field refuses in insert mode",
       {.width = 5, .start = "ABCDE"},
       {kEnd, "X", kEnter},
       "ABCDE",
       0},
      {"overtype replaces in place",
       {.width = 5, .start = "ABCDE"},
       {kInsert, kHome, "XY", kEnter},
       "XYCDE",
       0},
      {"overtype behind the last cell is refused",
       {.width = 3, .start = "ABC"},
       {kInsert, kEnd, "X", kEnter},
       "ABC",
       0},
      {"overtype lengthens the text at its end",
       {.width = 5, .start = "AB"},
       {kInsert, kEnd, "XY", kEnter},
       "ABXY",
       0},
      {"Ins twice is insert again",
       {.width = 5, .start = "AB"},
       {kInsert, kInsert, "X", kEnter},
       "XAB",
       0},
      {"restrict list", {.type = "A", .allowed = "ABC"}, {"AxBDC", kEnter}, "ABC", 0},
      {"restrict list after upper-casing",
       {.type = "U", .allowed = "ABC"},
       {"abcd", kEnter},
       "ABC",
       0},
      {"upper case with diaeresis and tilde",
       {.type = "U", .start = ""},
       {"äöüñxyz", kEnter},
       "ÄÖÜÑXYZ",
       0},
      {"lower case with diaeresis and tilde",
       {.type = "L", .start = ""},
       {"ÄÖÜÑABC", kEnter},
       "äöüñabc",
       0},
      {"plain text keeps the case", {.type = "A", .start = ""}, {"aÄ", kEnter}, "aÄ", 0},
      {"code 127 is ignored", {.start = ""}, {"A", 127, "B", kEnter}, "AB", 0},
      {"number: minus only at position 0",
       {.type = "2", .width = 8, .start = ""},
       {"-1-2", kEnter},
       "-12",
       0},
      {"number: minus at 0 after Home",
       {.type = "2", .width = 8, .start = ""},
       {"12", kHome, "-", kEnter},
       "-12",
       0},
      {"number: one decimal point",
       {.type = "2", .width = 8, .start = ""},
       {"1.2.3", kEnter},
       "1.23",
       0},
      {"number: point refused when the text holds one",
       {.type = "2", .width = 8, .start = "1.50"},
       {kEnd, ".", kEnter},
       "1.50",
       0},
      {"number: point as the first key replaces",
       {.type = "2", .width = 8, .start = "1.50"},
       {".", "7", kEnter},
       ".7",
       0},
      {"number without decimals refuses the point",
       {.type = "0", .width = 8, .start = ""},
       {".1.5", kEnter},
       "15",
       0},
      {"number refuses letters and blanks",
       {.type = "0", .width = 8, .start = ""},
       {"1a 2", kEnter},
       "12",
       0},
      {"date: digits and its separator",
       {.type = "D", .width = 10, .start = ""},
       {"12/31-1999", kEnter},
       "1231-1999",
       0},
      {"start longer than the field shows asterisks",
       {.width = 3, .start = "ABCDE"},
       {kEnter},
       "***",
       0},
      {"Esc outside a screen", {}, {"X", kEscape}, "X", 27},
      {"stand-alone ignores screen keys",
       {},
       {kEnd, kTab, kUp, kDown, kPageUp, kPageDown, kF1, kF10, kShiftTab, kCtrlHome, kCtrlEnd, "X",
        kEnter},
       "HELLOX",
       0},
  };
  // The rows share one platform and one kit state. Edit renews the editing state for each row, and
  // the check for unread keys at the end shows a row whose edit stopped too early.
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Edited edited = Edit(c.field, c.keys);
    EXPECT_EQ(edited.text, c.text);
    EXPECT_EQ(edited.exitKey, c.exitKey);
    // The cells are the text: what the field shows is what it returns.
    const std::string blanks(static_cast<std::size_t>(c.field.width) - Utf8ToCp437(c.text).size(),
                             ' ');
    // The padding is counted in cells: ÄÖÜÑXYZ is 11 bytes in UTF-8 but 7 in CP437, so 3 blanks
    // follow in a field of 10. An expected text longer than the field would make the unsigned
    // difference wrap round.
    EXPECT_EQ(edited.cells, c.text + blanks);
    EXPECT_EQ(platform.keysLeft(), 0u);
  }
}

// In screen mode the exit key also tells where to go next, so Enter gives 13 here and not 0. Left
// at the start gives 14 like Shift-Tab, and Right behind the text gives 15 like Tab.
TEST_F(FieldEditTest, ExitKeysInScreenMode) {
  using namespace key;
  // E, D and 0 put Esc, PgDn and F10 into the set. With E present Esc ends with 28, without it
  // with 27, and the caller can tell leaving the screen from giving up the field.
  const Field screen{.screenMode = true, .exitText = "ED0"};
  const Field noEscape{.screenMode = true, .exitText = "D"};
  const std::vector<KeyCase> cases = {
      {"Enter", screen, {kEnter}, "HELLO", 13},
      {"Tab", screen, {kTab}, "HELLO", 15},
      {"Shift-Tab", screen, {kShiftTab}, "HELLO", 14},
      {"Up", screen, {kUp}, "HELLO", 16},
      {"Down", screen, {kDown}, "HELLO", 19},
      {"Ctrl-Home", screen, {kCtrlHome}, "HELLO", 17},
      {"Ctrl-End", screen, {kCtrlEnd}, "HELLO", 18},
      {"Left at the start", screen, {kLeft}, "HELLO", 14},
      {"Right at the end", screen, {kEnd, kRight}, "HELLO", 15},
      {"Left inside the text moves", screen, {kEnd, kLeft, "X", kEnter}, "HELLXO", 13},
      {"PgDn in the set", screen, {kPageDown}, "HELLO", 12},
      {"PgUp not in the set is ignored", screen, {kPageUp, kEnter}, "HELLO", 13},
      {"F10 in the set", screen, {kF10}, "HELLO", 10},
      {"F1 not in the set is ignored", screen, {kF1, kEnter}, "HELLO", 13},
      {"Esc in the set", screen, {kEscape}, "HELLO", 28},
      {"Esc not in the set", noEscape, {kEscape}, "HELLO", 27},
      {"Home and Del still edit", screen, {kEnd, kHome, kDelete, kEnter}, "ELLO", 13},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Edited edited = Edit(c.field, c.keys);
    EXPECT_EQ(edited.text, c.text);
    EXPECT_EQ(edited.exitKey, c.exitKey);
    EXPECT_EQ(platform.keysLeft(), 0u);
  }
}

TEST_F(FieldEditTest, AutoAdvanceEndsTheFieldWhenItIsFilled) {
  // The script holds no Enter, so the fourth digit has to end the edit by itself; otherwise the
  // editor would ask for a key that is not there.
  const Edited filled = Edit({.type = "0",
                              .width = 4,
                              .start = "",
                              .screenMode = true,
                              .exitText = "D",
                              .autoAdvance = true},
                             {"1234"});
  EXPECT_EQ(filled.text, "1234");
  // The exit key is the same 13 that Enter gives. The difference lies in autoAdvance, which
  // changes from armed to fired.
  EXPECT_EQ(filled.exitKey, 13);
  EXPECT_EQ(State().editing.autoAdvance, kAutoAdvanceFired);

  // Not armed, or outside a screen: a full field just refuses further characters.
  const Edited unarmed =
      Edit({.type = "0", .width = 4, .start = "", .screenMode = true, .exitText = "D"},
           {"12345", key::kEnter});
  // The 5 finds the field full and is refused, and the edit goes on until Enter.
  EXPECT_EQ(unarmed.text, "1234");
  EXPECT_EQ(State().editing.autoAdvance, kAutoAdvanceOff);
  // Arming has no effect without screen mode: the field fills up, the 5 is refused and Enter ends
  // the edit with the stand-alone code 0.
  const Edited alone =
      Edit({.type = "0", .width = 4, .start = "", .autoAdvance = true}, {"12345", key::kEnter});
  EXPECT_EQ(alone.text, "1234");
  EXPECT_EQ(alone.exitKey, 0);
}

TEST_F(FieldEditTest, ChoiceFieldTakesNoTyping) {
  using namespace key;
  // The exit set holds PgDn but not Esc. Esc nevertheless ends a choice field with 28, the number
  // an ordinary field gives when E is in its set.
  const Field choice{.start = "YES", .screenMode = true, .exitText = "D", .choice = true};
  const std::vector<KeyCase> cases = {
      {"Space", choice, {kSpace}, "YES", 32},
      {"letters, Backspace, Ctrl-E and Del are ignored",
       choice,
       {"N", kBackspace, kCtrlE, kDelete, kInsert, kEnd, kRight},
       "YES",
       15},
      {"Esc ends even when not an exit key", choice, {kEscape}, "YES", 28},
      {"Left", choice, {kLeft}, "YES", 14},
      {"Down", choice, {kDown}, "YES", 19},
      {"Enter", choice, {kEnter}, "YES", 13},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Edited edited = Edit(c.field, c.keys);
    EXPECT_EQ(edited.text, c.text);
    EXPECT_EQ(edited.cells, "YES       ");
    EXPECT_EQ(edited.exitKey, c.exitKey);
    EXPECT_FALSE(State().editing.choice);  // cleared at the end of every edit
  }
  // The edit is repeated because the last row of the table ended with Enter, and the trigger mode
  // checked next belongs to leaving with Space.
  Edit(choice, {kSpace});
  EXPECT_EQ(State().editing.triggerMode, kTriggerChoiceSpace);
}

TEST_F(FieldEditTest, CursorShowsPositionAndMode) {
  // A picture is taken before its key is handled, so seen[n] shows the effect of the n keys before
  // it. HELLO has 5 letters: End puts the cursor at column 15 in seen[1], and Left puts it at 14
  // in seen[3].
  Edit({}, {key::kEnd, key::kInsert, key::kLeft, key::kEnter});
  // One picture per key read: before End, before Ins, before Left, before Enter.
  ASSERT_EQ(platform.seen.size(), 4u);
  EXPECT_EQ(platform.seen[0].cursorRow, kRow);
  EXPECT_EQ(platform.seen[0].cursorColumn, kColumn);
  EXPECT_EQ(platform.seen[0].cursorShape, CursorShape::Underline);
  EXPECT_EQ(platform.seen[1].cursorColumn, kColumn + 5);
  EXPECT_EQ(platform.seen[2].cursorShape, CursorShape::Block);
  EXPECT_EQ(platform.seen[3].cursorColumn, kColumn + 4);

  // Ctrl-E switches back to insert mode; every edit starts in insert mode.
  platform.seen.clear();
  // The indexes start again at 0: seen[1] is the state after Ins, with the block cursor of
  // overtype mode, and seen[2] the state after Ctrl-E.
  Edit({}, {key::kInsert, kCtrlE, key::kEnter});
  EXPECT_EQ(platform.seen[1].cursorShape, CursorShape::Block);
  EXPECT_EQ(platform.seen[2].cursorShape, CursorShape::Underline);
  EXPECT_TRUE(State().editing.insertMode);
}

TEST_F(FieldEditTest, FieldTakesItsAttributeAndOnlyItsCells) {
  // The marks cover columns 5 to 24 and the field columns 10 to 15. Expected are 5 marks, AB with
  // 4 blanks, and 9 marks. Column 15 is the last cell with attribute 31, and column 16 keeps 7.
  TEXTAT(std::string(20, '#'), kRow, kColumn - 5, 7);
  Edit({.width = 6}, {"AB", key::kEnter});
  EXPECT_EQ(platform.text(kRow, kColumn - 5, 20), "#####AB    #########");
  EXPECT_EQ(platform.video().at(kRow, kColumn).attribute, 31);
  EXPECT_EQ(platform.video().at(kRow, kColumn + 5).attribute, 31);
  EXPECT_EQ(platform.video().at(kRow, kColumn + 6).attribute, 7);
}

// The decimals and the zero padding are compared for refused types too, so a row also states how
// far FLDTYPE got: "2" in 2 cells still reports 2 decimals, and "PA" still reports zero padding.
struct TypeCase {
  std::string type;
  int width;
  FieldClass fieldClass;
  int decimals = 0;
  bool zeroPadding = false;
  CaseConversion conversion = CaseConversion::None;
};

TEST(FieldEditTypeTest, TypeTextsAndWidths) {
  using enum FieldClass;
  // Text takes 1 to 79 cells, a date 8 or 10, a number at most 15. Decimals need a cell each and
  // one for the point, so 2 decimals fit into 3 cells but not into 2, and 6 decimals need 7.
  const std::vector<TypeCase> cases = {
      {"A", 1, Text},
      {"A", 79, Text},
      {"A", 80, BadWidth},
      {"A", 0, BadWidth},
      {"U", 8, Text, 0, false, CaseConversion::Upper},
      {"L", 8, Text, 0, false, CaseConversion::Lower},
      {"D", 8, Date},
      {"D", 10, Date},
      {"D", 9, BadWidth},
      {"0", 1, Number},
      {"0", 15, Number},
      {"0", 16, BadWidth},
      {"4", 9, Number, 4},
      {"2", 3, Number, 2},
      {"2", 2, BadWidth, 2},
      {"6", 7, Number, 6},
      {"P2", 5, Number, 2, true},
      {"2P", 5, Number, 2, true},
      {"P0", 1, Number, 0, true},
      {"PA", 5, IllegalType, 0, true},
      {"PD", 8, IllegalType, 0, true},
      {"P", 5, IllegalType},
      {"PP", 5, IllegalType, 0, true},
      {"22", 5, IllegalType},
      {"7", 5, IllegalType},
      {"X", 5, IllegalType},
      {"", 5, IllegalType},
      {"AAA", 5, IllegalType},
  };
  for (const TypeCase& c : cases) {
    SCOPED_TRACE("type \"" + c.type + "\" width " + std::to_string(c.width));
    // A fresh state keeps the results of one row, such as the upper-case conversion of type U,
    // from showing up in the next.
    State().editing = EditState{};
    State().editing.width = c.width;
    FLDTYPE(c.type);
    EXPECT_EQ(State().editing.fieldClass, c.fieldClass);
    EXPECT_EQ(State().editing.decimals, c.decimals);
    EXPECT_EQ(State().editing.zeroPadding, c.zeroPadding);
    EXPECT_EQ(State().editing.conversion, c.conversion);
  }
}

TEST(FieldEditTypeTest, ExitKeySets) {
  // Each letter or digit sets one bit: 1 to 9 the bits 1 to 9, 0 bit 10, U bit 11, D bit 12 and E
  // bit 13. One unknown character, as in EX, makes the whole set 0, which SETINPT treats as a
  // fault.
  const std::vector<std::pair<std::string, int>> cases = {
      {"ED", 1 << 13 | 1 << 12},
      {"1D0", 1 << 1 | 1 << 12 | 1 << 10},
      {"1D", 1 << 1 | 1 << 12},
      {"U", 1 << 11},
      {"123456789", 0x3FE},
      {"", 0},
      {"EX", 0},
      {"e", 0},  // the caller upper-cases first
  };
  for (const auto& [text, set] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(EXITKEYS(text), set);
  }
}

class FieldEditTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetKit(platform);
    INITWIND(1, 0, 0, 1, 1, 1, 1);
  }
  // Builds a record in which just the place, the width and the display-only flag matter; the other
  // members keep their defaults until a test sets them. Fields are numbered from 1, so element 0
  // of a list is field 1.
  static FieldRecord At(int row, int column, int width = 4, bool displayOnly = false) {
    FieldRecord field;
    field.row = row;
    field.column = column;
    field.width = width;
    field.displayOnly = displayOnly;
    return field;
  }
  ScriptedPlatform platform;
};

TEST_F(FieldEditTableTest, ShowFieldsAlignsByType) {
  std::vector<FieldRecord> fields(7);
  const FieldKind kinds[] = {FieldKind::Number,   FieldKind::ZeroPadded, FieldKind::Text,
                             FieldKind::Date,     FieldKind::Number,     FieldKind::Text,
                             FieldKind::UpperText};
  for (int i = 0; i < 7; ++i) {
    fields[i] = At(i + 1, 1, 6);
    fields[i].kind = kinds[i];
    // Every row gets its own colour, so a field drawn with a neighbour's attribute would be
    // noticed: field 2 has to show 41.
    fields[i].attribute = static_cast<Attribute>(40 + i);
  }
  // Eight marks stand under fields of six cells. The two marks left at the end of a row prove that
  // drawing stops at the field's width.
  for (int row = 1; row <= 7; ++row) TEXTAT("########", row, 1, 7);
  const std::vector<std::string> values = {"12.5",    "0012",     "AB", "01-02-99",
                                           "1234567", "ABCDEFGH", ""};
  // The last two arguments are the first field number and the number of fields, as the next test
  // shows, where 2 and 1 draw field 2 alone. 12.5 is then set right behind two blanks.
  SHOWFLDS(fields, values, 1, 7);
  EXPECT_EQ(platform.text(1, 1, 8), "  12.5##");
  EXPECT_EQ(platform.text(2, 1, 8), "0012####");  // cells behind a zero-padded number stay
  EXPECT_EQ(platform.text(3, 1, 8), "AB    ##");
  EXPECT_EQ(platform.text(4, 1, 8), "01-02-##");  // too long: cut
  EXPECT_EQ(platform.text(5, 1, 8), "******##");  // a number too long shows asterisks
  EXPECT_EQ(platform.text(6, 1, 8), "ABCDEF##");
  EXPECT_EQ(platform.text(7, 1, 8), "      ##");
  // The attribute covers all six cells, even the two behind 0012 whose characters were left
  // standing; column 7 lies outside the field.
  EXPECT_EQ(platform.video().at(2, 6).attribute, 41);
  EXPECT_EQ(platform.video().at(2, 7).attribute, 7);
}

TEST_F(FieldEditTableTest, ShowFieldsDrawsOneFieldAndResetsNavigation) {
  std::vector<FieldRecord> fields = {At(1, 1), At(2, 1), At(3, 1)};
  const std::vector<std::string> values = {"A", "B", "C"};
  // Both values are set to something other than their reset state first, so the checks below can
  // tell that SHOWFLDS cleared them.
  State().editing.backward = true;
  State().editing.triggerCandidate = 2;
  SHOWFLDS(fields, values, 2, 1);
  EXPECT_EQ(platform.text(1, 1, 4), "    ");
  EXPECT_EQ(platform.text(2, 1, 4), "B   ");
  EXPECT_EQ(platform.text(3, 1, 4), "    ");
  EXPECT_FALSE(State().editing.backward);
  EXPECT_EQ(State().editing.triggerCandidate, 0);
}

TEST_F(FieldEditTableTest, NextFieldByKey) {
  // Numbered out of reading order: reading order is 2, 3, 1, 5 (4 is display only), 6.
  const std::vector<FieldRecord> fields = {At(12, 20),         At(10, 5),  At(12, 5),
                                           At(14, 1, 4, true), At(14, 30), At(25, 1)};
  struct Case {
    int from;
    int exitKey;
    int to;
    bool backward;
  };
  // Enter, Up and Down count by number, wrap round and may land on display-only field 4, which
  // SELFLD then skips. Tab and Shift-Tab follow the screen and pass over field 4 themselves, from
  // 1 to 5, and they stop at the ends. Other exit keys leave the field number alone.
  const std::vector<Case> cases = {
      {1, exitkey::kEnter, 2, false},
      {6, exitkey::kEnter, 1, false},
      {3, exitkey::kDown, 4, false},
      {1, exitkey::kUp, 6, true},
      {5, exitkey::kUp, 4, true},
      {4, exitkey::kFirstField, 1, false},
      {2, exitkey::kLastField, 6, true},
      {2, exitkey::kForward, 3, false},
      {3, exitkey::kForward, 1, false},
      {1, exitkey::kForward, 5, false},
      {5, exitkey::kForward, 6, false},
      {6, exitkey::kForward, 6, false},
      {6, exitkey::kBackward, 5, false},
      {5, exitkey::kBackward, 1, false},
      {2, exitkey::kBackward, 2, false},
      {3, exitkey::kPageDown, 3, false},
      {3, 4, 3, false},
      {3, exitkey::kEscape, 3, false},
      {3, exitkey::kChoiceSpace, 3, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("from " + std::to_string(c.from) + " key " + std::to_string(c.exitKey));
    State().editing.currentField = c.from;
    State().editing.exitKey = c.exitKey;
    // The flag starts as the opposite of what is expected, so a row passes just when NEXTFLD
    // writes it.
    State().editing.backward = !c.backward;
    NEXTFLD(fields);
    EXPECT_EQ(State().editing.currentField, c.to);
    EXPECT_EQ(State().editing.backward, c.backward);
  }
}

TEST_F(FieldEditTableTest, TabAmongEqualPositionsTakesTheLowestNumber) {
  // Fields 2 and 3 share a position, so the place on the screen cannot decide between them and the
  // number has to.
  const std::vector<FieldRecord> fields = {At(1, 1), At(2, 1), At(2, 1)};
  State().editing.currentField = 1;
  State().editing.exitKey = exitkey::kForward;
  NEXTFLD(fields);
  EXPECT_EQ(State().editing.currentField, 2);
}

TEST_F(FieldEditTableTest, SelectSkipsDisplayOnlyFieldsBothWays) {
  // Two display-only fields stand side by side, so one step is not enough: going forward from 2
  // passes 3 and ends at 4, going backward from 3 passes 2 and ends at 1.
  const std::vector<FieldRecord> fields = {At(1, 1), At(2, 1, 4, true), At(3, 1, 4, true),
                                           At(4, 1)};
  State().editing.currentField = 2;
  State().editing.backward = false;
  SELFLD(fields, kSkipDisplayOnly);
  EXPECT_EQ(State().editing.currentField, 4);
  State().editing.currentField = 3;
  State().editing.backward = true;
  SELFLD(fields, kSkipDisplayOnly);
  EXPECT_EQ(State().editing.currentField, 1);
  // Wrapping from the last field to the first.
  const std::vector<FieldRecord> wrap = {At(1, 1), At(2, 1), At(3, 1, 4, true)};
  State().editing.currentField = 3;
  State().editing.backward = false;
  SELFLD(wrap, kSkipDisplayOnly);
  EXPECT_EQ(State().editing.currentField, 1);
}

TEST_F(FieldEditTableTest, SelectLoadsTheFieldSettings) {
  // The four records are loaded one after another into the same state, so the test also sees
  // whether settings of an earlier field survive into a later one.
  std::vector<FieldRecord> fields = {At(7, 9, 5), At(8, 1), At(9, 1), At(10, 1)};
  fields[0].kind = FieldKind::ZeroPadded;
  fields[0].decimals = 2;
  fields[0].attribute = 44;
  fields[0].restrictPosition = 12;
  fields[0].autoAdvance = true;
  fields[0].trigger = true;
  fields[0].triggerOnChange = true;
  fields[1].choice = true;
  fields[1].autoAdvance = true;
  fields[2].trigger = true;
  fields[3].kind = FieldKind::LowerText;

  State().editing.currentField = 1;
  SELFLD(fields, kLoadField);
  // This is a reference and not a copy, so the checks after the later SELFLD calls see the newly
  // loaded values.
  const EditState& editing = State().editing;
  EXPECT_EQ(editing.row, 7);
  EXPECT_EQ(editing.column, 9);
  EXPECT_EQ(editing.width, 5);
  EXPECT_EQ(editing.attribute, 44);
  EXPECT_EQ(editing.restrictPosition, 12);
  EXPECT_TRUE(editing.zeroPadding);
  EXPECT_EQ(editing.typeLetter, '2');
  EXPECT_EQ(editing.autoAdvance, kAutoAdvanceArmed);
  EXPECT_EQ(editing.triggerCandidate, 1);
  EXPECT_EQ(editing.triggerMode, kTriggerOnChange);  // on-change wins over plain trigger

  // The choice flag alone makes this field a trigger, and the auto advance set in its record is
  // dropped. The zero padding of field 1 must be gone as well.
  State().editing.currentField = 2;
  SELFLD(fields, kLoadField);
  EXPECT_TRUE(editing.choice);
  EXPECT_EQ(editing.autoAdvance, kAutoAdvanceOff);  // a choice field never advances
  EXPECT_EQ(editing.triggerMode, kTriggerAlways);
  EXPECT_EQ(editing.triggerCandidate, 2);
  EXPECT_FALSE(editing.zeroPadding);

  State().editing.currentField = 3;
  SELFLD(fields, kLoadField);
  EXPECT_FALSE(editing.choice);
  EXPECT_EQ(editing.triggerMode, kTriggerAlways);
  EXPECT_EQ(editing.triggerCandidate, 3);
  EXPECT_EQ(editing.typeLetter, 'A');

  // A field without trigger or restrict list has to load zeros, or the candidate 3 of the field
  // before would still be reported.
  State().editing.currentField = 4;
  SELFLD(fields, kLoadField);
  EXPECT_EQ(editing.triggerCandidate, 0);
  EXPECT_EQ(editing.typeLetter, 'L');
  EXPECT_EQ(editing.restrictPosition, 0);
}

TEST_F(FieldEditTableTest, CursorIsKeptAcrossAnEdit) {
  platform.video().cursorRow = 3;
  platform.video().cursorColumn = 7;
  platform.video().cursorShape = CursorShape::Hidden;
  // The three cursor values are changed between saving and restoring, so a value that
  // RestoreCursor left out would keep its second setting.
  SaveCursor();
  platform.video().cursorRow = 20;
  platform.video().cursorColumn = 40;
  platform.video().cursorShape = CursorShape::Block;
  RestoreCursor();
  EXPECT_EQ(platform.video().cursorRow, 3);
  EXPECT_EQ(platform.video().cursorColumn, 7);
  EXPECT_EQ(platform.video().cursorShape, CursorShape::Hidden);
}

TEST(FieldEditCaseTest, ValuesConvertOnlyPlainLetters) {
  // Bytes 84 and 8E are ä and Ä in CP437; ConvertLetters leaves them, while ConvertTyped maps 154
  // to 129, which is Ü to ü. A hex escape takes in all hex digits that follow, so the next letter
  // here must not be one of A to F.
  EXPECT_EQ(ConvertLetters("abc\x84z", CaseConversion::Upper), "ABC\x84Z");
  EXPECT_EQ(ConvertLetters("ABC\x8EZ", CaseConversion::Lower), "abc\x8Ez");
  EXPECT_EQ(ConvertLetters("aB", CaseConversion::None), "aB");
  EXPECT_EQ(ConvertTyped(154, CaseConversion::Lower), 129);
  EXPECT_EQ(ConvertTyped(164, CaseConversion::Upper), 165);
  EXPECT_EQ(ConvertTyped(129, CaseConversion::None), 129);
}

}  // namespace
}  // namespace kelvaro::kit
