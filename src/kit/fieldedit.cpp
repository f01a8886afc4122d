/*
 * Edits a field directly in the video memory and records in State().editing which key ended the
 * edit. That state links the steps: SELFLD loads a field's record into it, FLDTYPE turns a type
 * text into class, decimals and conversion, EDITFLD runs the key loop, and NEXTFLD chooses the
 * following field from the exit key left behind. FLDTYPE judges the width, so the width must be
 * set before it is called. During an edit the screen cells themselves are the text; the caller's
 * buffer is filled at the end.
 */
#include "kit/fieldedit.h"

#include <algorithm>
#include <array>

#include "kit/screen.h"
#include "kit/state.h"
#include "platform/ascii.h"

namespace kelvaro::kit {
namespace {

constexpr KeyCode kCtrlE = 5;
constexpr int kBlank = ' ';

// Code page 437 capitals with diaeresis or tilde and their small forms: Ü, Ö, Ä, Ñ.
struct LetterPair {
  unsigned char capital;
  unsigned char small;
};
constexpr std::array<LetterPair, 4> kAccentedLetters = {
    {{154, 129}, {153, 148}, {142, 132}, {165, 164}}};

// The cell of position index of the field being edited; cells off the screen read as a
// blank and swallow writes, so a field never reaches outside the video memory.
Cell& FieldCell(int index) {
  static Cell offScreen;
  const EditState& editing = State().editing;
  const int row = editing.row;
  const int column = editing.column + index;
  if (row < 1 || row > kScreenRows || column < 1 || column > kScreenColumns) {
    // Wiped on each call, so a character written off the screen is lost. It still counts in
    // textLength, and EDITFLD hands back a blank for it.
    offScreen = Cell{};
    return offScreen;
  }
  return Video().at(row, column);
}

// The cursor may stand one cell behind the last one of a full field; the clamp keeps it on the
// screen when that field ends at the right edge. Insert mode shows an underline, overwriting a
// block.
void PlaceCursor() {
  const EditState& editing = State().editing;
  VideoMemory& video = Video();
  video.cursorRow = std::clamp(editing.row, 1, kScreenRows);
  video.cursorColumn = std::clamp(editing.column + editing.cursor, 1, kScreenColumns);
  video.cursorShape = editing.insertMode ? CursorShape::Underline : CursorShape::Block;
}

// Clears the characters but not their attributes, so the field keeps its colour. The fresh flag
// and insert mode are left to the caller.
void BlankText() {
  EditState& editing = State().editing;
  for (int i = 0; i < editing.width; ++i) FieldCell(i).character = kBlank;
  editing.textLength = 0;
  editing.cursor = 0;
}

// Removes the character at the cursor; the rest of the field closes up.
void DeleteAtCursor() {
  EditState& editing = State().editing;
  for (int i = editing.cursor; i + 1 < editing.width; ++i) {
    FieldCell(i).character = FieldCell(i + 1).character;
  }
  FieldCell(editing.width - 1).character = kBlank;
  // Callers call this with the cursor on a character, that is, below textLength, so the length
  // cannot drop below 0.
  --editing.textLength;
}

// Bits 1 to 10 are the function keys, as EXITKEYS sets them; the kExitBit constants cover the page
// keys and Escape.
bool InExitSet(int bit) {
  return (State().editing.exitKeySet & (1 << bit)) != 0;
}

bool TextHolds(unsigned char character) {
  const EditState& editing = State().editing;
  for (int i = 0; i < editing.textLength; ++i) {
    if (FieldCell(i).character == character) return true;
  }
  return false;
}

// An empty list allows nothing here. Number and date fields therefore refuse every character
// without a list, while text fields skip the check when the list is empty.
bool Allowed(unsigned char character, const std::string& allowed) {
  return allowed.find(static_cast<char>(character)) != std::string::npos;
}

// A character key; returns true when it ended the edit (auto-advance).
bool TypeCharacter(unsigned char character, const std::string& allowed) {
  EditState& editing = State().editing;
  if (editing.fieldClass == FieldClass::Number || editing.fieldClass == FieldClass::Date) {
    if (!Allowed(character, allowed)) return false;
    if (editing.fieldClass == FieldClass::Number) {
      if (character == '-' && editing.cursor != 0) return false;
      const auto point = static_cast<unsigned char>(State().settings.decimalCharacter);
      // A fresh field showing 12.50 accepts a point although it already holds one, because the old
      // value is blanked before the new character is stored. Once the field has been touched, a
      // second point is refused, and without decimals every point is.
      if (character == point && !(editing.decimals > 0 && (editing.fresh || !TextHolds(point)))) {
        return false;
      }
    }
  } else {
    // Conversion comes before the check, so the list needs just the converted form: under Upper a
    // typed "a" is looked up as "A".
    character = ConvertTyped(character, editing.conversion);
    if (!allowed.empty() && !Allowed(character, allowed)) return false;
  }

  // The first key typed replaces the old value, so a field can be retyped without clearing
  // it first.
  if (editing.fresh && editing.cursor == 0 && editing.textLength > 0) BlankText();
  editing.fresh = false;

  if (editing.insertMode) {
    if (editing.textLength >= editing.width) return false;
    // Runs from the right so that each cell is copied before it is overwritten. Inserting B at
    // position 1 of "AC" first moves C to position 2.
    for (int i = editing.textLength; i > editing.cursor; --i) {
      FieldCell(i).character = FieldCell(i - 1).character;
    }
    FieldCell(editing.cursor).character = character;
    ++editing.textLength;
    ++editing.cursor;
  } else {
    if (editing.cursor >= editing.width) return false;
    FieldCell(editing.cursor).character = character;
    ++editing.cursor;
    // Overwriting inside the text keeps its length; at the end it grows by one, for example from 3
    // to 4 when the cursor moves from 3 to 4.
    editing.textLength = std::max(editing.textLength, editing.cursor);
  }

  if (editing.cursor >= editing.width && editing.screenMode &&
      editing.autoAdvance == kAutoAdvanceArmed) {
    // Filling the last cell is reported as Enter, so NEXTFLD goes one field on. The fired state is
    // what distinguishes this from a typed Enter.
    editing.autoAdvance = kAutoAdvanceFired;
    editing.exitKey = exitkey::kEnter;
    return true;
  }
  return false;
}

// One key; returns true when it ends the edit.
bool HandleKey(KeyCode code, const std::string& allowed) {
  EditState& editing = State().editing;
  const bool choice = editing.choice;

  if (code == ' ' && editing.fresh && !choice) {
    // A space typed first clears the field.
    BlankText();
    // From here on a space is an ordinary character; with the flag still set, the next one would
    // clear the field again.
    editing.fresh = false;
    return false;
  }
  if (code == key::kEnter) {
    editing.exitKey = editing.screenMode ? exitkey::kEnter : exitkey::kEnterAlone;
    return true;
  }
  if (code == key::kEscape) {
    // Plain Escape is reported if the exit set names it or the field is a choice. EDITFLD copies
    // the edited cells to the buffer in either case, so nothing here puts the old value back.
    editing.exitKey =
        InExitSet(kExitBitEscape) || choice ? exitkey::kEscape : exitkey::kEscapeRestore;
    return true;
  }
  if (code == key::kTab && editing.screenMode) {
    editing.exitKey = exitkey::kForward;
    return true;
  }
  if (code == key::kBackspace && !choice) {
    // Steps back first and then deletes there: in "ABC" with the cursor at 2, it moves to 1 and
    // removes B. At position 0 nothing happens.
    if (editing.cursor > 0) {
      --editing.cursor;
      DeleteAtCursor();
    }
    return false;
  }
  if (code == kCtrlE && !choice) {
    if (editing.textLength > 0) {
      BlankText();
      editing.insertMode = true;
    }
    return false;
  }
  // Keys with a meaning of their own have to be tested above this point, since what remains below
  // 14 is dropped and what remains below 256 is taken as a character.
  if (code < 14) return false;
  if (code < 256) {
    // A choice field takes no text: a space ends the edit and sets its own trigger mode, and other
    // characters are ignored.
    if (choice) {
      if (code != ' ') return false;
      editing.exitKey = exitkey::kChoiceSpace;
      editing.triggerMode = kTriggerChoiceSpace;
      return true;
    }
    if (code == 127) return false;
    return TypeCharacter(static_cast<unsigned char>(code), allowed);
  }

  if (code == key::kLeft) {
    if (editing.cursor > 0) {
      --editing.cursor;
      return false;
    }
    if (!editing.screenMode) return false;
    editing.exitKey = exitkey::kBackward;
    return true;
  }
  if (code == key::kRight) {
    if (choice) {
      editing.exitKey = exitkey::kForward;
      return true;
    }
    if (editing.cursor < editing.textLength) {
      ++editing.cursor;
      // Moving into the old value means keeping it, so the next character edits it instead of
      // replacing it. At the end of the text, or at once in an empty field, Right leaves the field
      // in screen mode.
      editing.fresh = false;
      return false;
    }
    if (!editing.screenMode) return false;
    editing.exitKey = exitkey::kForward;
    return true;
  }
  if (!choice) {
    switch (code) {
      case key::kDelete:
        if (editing.cursor < editing.textLength) {
          DeleteAtCursor();
          editing.fresh = false;
        }
        return false;
      case key::kInsert:
        editing.fresh = false;
        editing.insertMode = !editing.insertMode;
        return false;
      case key::kHome:
        // The fresh flag is left as it is: on an untouched field the first character typed after
        // Home still replaces the old value, whereas End clears the flag.
        editing.cursor = 0;
        return false;
      case key::kEnd:
        editing.cursor = editing.textLength;
        editing.fresh = false;
        return false;
      default:
        break;
    }
  }
  if (!editing.screenMode) return false;

  int exitKey = -1;
  switch (code) {
    case key::kDown:
      exitKey = exitkey::kDown;
      break;
    case key::kUp:
      exitKey = exitkey::kUp;
      break;
    case key::kCtrlHome:
      exitKey = exitkey::kFirstField;
      break;
    case key::kCtrlEnd:
      exitKey = exitkey::kLastField;
      break;
    case key::kShiftTab:
      exitKey = exitkey::kBackward;
      break;
    case key::kPageUp:
      if (InExitSet(kExitBitPageUp)) exitKey = exitkey::kPageUp;
      break;
    case key::kPageDown:
      if (InExitSet(kExitBitPageDown)) exitKey = exitkey::kPageDown;
      break;
    default:
      if (code >= key::kF1 && code <= key::kF10 && code % 256 == 0) {
        // The high byte counts up from F1, so a code two steps above it gives 2 + 1 = 3. That
        // number is both the bit looked up in the exit set and the exit key reported.
        const int number = code / 256 - key::kF1 / 256 + 1;
        if (InExitSet(number)) exitKey = number;
      }
      break;
  }
  if (exitKey < 0) return false;
  editing.exitKey = exitKey;
  return true;
}

// Position key of a field in reading order.
int PositionKey(const FieldRecord& field) {
  // Rows weigh more than columns: on a screen 80 wide, row 2 column 80 gives 240 and row 3 column
  // 1 gives 241.
  return field.row * Host().screenWidth() + field.column;
}

}  // namespace

unsigned char ConvertTyped(unsigned char character, CaseConversion conversion) {
  if (conversion == CaseConversion::Lower) {
    if (character >= 'A' && character <= 'Z') return static_cast<unsigned char>(character + 32);
    for (const LetterPair& pair : kAccentedLetters) {
      if (character == pair.capital) return pair.small;
    }
  } else if (conversion == CaseConversion::Upper) {
    if (character >= 'a' && character <= 'z') return static_cast<unsigned char>(character - 32);
    for (const LetterPair& pair : kAccentedLetters) {
      if (character == pair.small) return pair.capital;
    }
  }
  return character;
}

// Goes through UpperAscii and LowerAscii, not through the table of accented letters that
// ConvertTyped uses.
std::string ConvertLetters(const std::string& text, CaseConversion conversion) {
  std::string converted = text;
  for (char& c : converted) {
    if (conversion == CaseConversion::Upper) c = UpperAscii(c);
    if (conversion == CaseConversion::Lower) c = LowerAscii(c);
  }
  return converted;
}

// Takes the position, width, attribute, field class, conversion and screen mode from
// State().editing, so these must be set beforehand. The result is the text in buffer together with
// textLength and exitKey in that state.
void EDITFLD(const std::string& value, std::string& buffer, const std::string& allowed) {
  EditState& editing = State().editing;
  editing.exitKey = 0;
  editing.fresh = true;
  // The set outlasts an edit, so outside screen mode a set left from earlier fields is dropped
  // before any key is read.
  if (!editing.screenMode) editing.exitKeySet = 0;
  editing.width = std::max(editing.width, 0);

  for (int i = 0; i < editing.width; ++i) FieldCell(i).attribute = editing.attribute;
  const int length = static_cast<int>(value.size());
  if (length > editing.width) {
    // The cells are the text, so the asterisks count as contents: 123456 in a width of 4 becomes
    // "****" with length 4, until a first character replaces it.
    for (int i = 0; i < editing.width; ++i) FieldCell(i).character = '*';
    editing.textLength = editing.width;
  } else {
    for (int i = 0; i < editing.width; ++i) {
      FieldCell(i).character = i < length ? static_cast<unsigned char>(value[i]) : kBlank;
    }
    editing.textLength = length;
  }
  editing.cursor = 0;
  editing.insertMode = true;
  PlaceCursor();

  for (;;) {
    const KeyCode code = GETKEY();
    if (HandleKey(code, allowed)) break;
    PlaceCursor();
  }

  // The buffer grows to the width but is not cut or cleared. Editing down to "XY" over a buffer of
  // "ABCDEF" leaves "XYCDEF" with textLength 2, so the length tells which part is the text.
  if (static_cast<int>(buffer.size()) < editing.width) buffer.resize(editing.width, ' ');
  for (int i = 0; i < editing.textLength; ++i) {
    buffer[i] = static_cast<char>(FieldCell(i).character);
  }
  // Lasts for one edit; an EDITFLD that follows without SELFLD treats its field as ordinary text
  // again.
  editing.choice = false;
}

// Reports a bad type or width through fieldClass instead of throwing, so the caller has to look at
// the class before editing.
void FLDTYPE(const std::string& typeText) {
  EditState& editing = State().editing;
  editing.fieldClass = FieldClass::Text;
  editing.decimals = 0;
  editing.zeroPadding = false;
  editing.conversion = CaseConversion::None;
  const int width = editing.width;

  if (typeText.empty() || typeText.size() > 2) {
    editing.fieldClass = FieldClass::IllegalType;
    return;
  }
  char type = typeText[0];
  // P may stand on either side: "P2" and "2P" both mean two decimals with zero padding.
  if (typeText.size() == 2) {
    if (typeText[0] == 'P') {
      type = typeText[1];
    } else if (typeText[1] == 'P') {
      type = typeText[0];
    } else {
      editing.fieldClass = FieldClass::IllegalType;
      return;
    }
    editing.zeroPadding = true;
  } else if (type == 'D') {
    editing.fieldClass = width == 8 || width == 10 ? FieldClass::Date : FieldClass::BadWidth;
    return;
  }

  if (type >= '0' && type <= '6') {
    editing.fieldClass = FieldClass::Number;
    editing.decimals = type - '0';
    // Decimals need room for the point and their digits, so two decimals take a width of at least
    // 3.
    const int narrowest = editing.decimals > 0 ? editing.decimals + 1 : 1;
    if (width > 15 || width < narrowest) editing.fieldClass = FieldClass::BadWidth;
    return;
  }
  // Padding goes with numbers alone, so "PA", "PD" and "PP" all end here as illegal.
  if (editing.zeroPadding) {
    editing.fieldClass = FieldClass::IllegalType;
    return;
  }
  switch (type) {
    case 'A':
      break;
    case 'U':
      editing.conversion = CaseConversion::Upper;
      break;
    case 'L':
      editing.conversion = CaseConversion::Lower;
      break;
    default:
      editing.fieldClass = FieldClass::IllegalType;
      return;
  }
  if (width < 1 || width > 79) editing.fieldClass = FieldClass::BadWidth;
}

// Digits 1 to 9 set the bit of that number and 0 sets bit 10, so "10" gives 2 + 1024. Repeats
// change nothing, but one unknown character, a small letter included, voids the whole text and
// returns 0.
int EXITKEYS(const std::string& exitText) {
  int set = 0;
  for (char c : exitText) {
    if (c >= '1' && c <= '9') {
      set |= 1 << (c - '0');
    } else if (c == '0') {
      set |= 1 << 10;
    } else if (c == 'U') {
      set |= 1 << kExitBitPageUp;
    } else if (c == 'D') {
      set |= 1 << kExitBitPageDown;
    } else if (c == 'E') {
      set |= 1 << kExitBitEscape;
    } else {
      return 0;
    }
  }
  return set;
}

// Field numbers count from 1, and those outside the shorter of the two tables are passed over.
void SHOWFLDS(FieldTable fields, std::span<const std::string> values, int first, int count) {
  const int fieldCount = static_cast<int>(std::min(fields.size(), values.size()));
  for (int number = first; number < first + count; ++number) {
    if (number < 1 || number > fieldCount) continue;
    const FieldRecord& field = fields[number - 1];
    const std::string& value = values[number - 1];
    const int width = field.width;
    const int length = static_cast<int>(value.size());
    const bool isNumber = field.kind == FieldKind::Number || field.kind == FieldKind::ZeroPadded;

    ATTRAT(field.row, field.column, width, field.attribute);
    std::string shown;
    if (length > width) {
      // A number cut short would read as a different number, so it becomes asterisks: 12345 in a
      // width of 3 shows "***", while the text "ABCDE" shows "ABC".
      shown = isNumber ? std::string(width, '*') : value.substr(0, width);
    } else if (value.empty()) {
      shown = std::string(width, ' ');
    } else if (field.kind == FieldKind::Number) {
      shown = std::string(width - length, ' ') + value;
    } else if (field.kind == FieldKind::ZeroPadded) {
      shown = value;  // the cells behind it keep what they show
    } else {
      shown = value + std::string(width - length, ' ');
    }
    TEXTAT(shown, field.row, field.column, field.attribute);
  }
  State().editing.backward = false;
  State().editing.triggerCandidate = 0;
}

// Works in two modes. Skipping moves currentField off display-only fields; loading copies the
// field into the editing state without checking that flag, so skipping has to come first.
void SELFLD(FieldTable fields, int mode) {
  EditState& editing = State().editing;
  const int count = static_cast<int>(fields.size());
  if (count == 0) return;
  editing.currentField = std::clamp(editing.currentField, 1, count);

  if (mode == kSkipDisplayOnly) {
    // Goes on in the direction NEXTFLD recorded, wrapping at both ends. The step limit ends the
    // loop when all fields are display-only, back on the field it started from.
    for (int step = 0; step < count && fields[editing.currentField - 1].displayOnly; ++step) {
      if (editing.backward) {
        editing.currentField = editing.currentField == 1 ? count : editing.currentField - 1;
      } else {
        editing.currentField = editing.currentField == count ? 1 : editing.currentField + 1;
      }
    }
    return;
  }
  if (mode != kLoadField) return;

  editing.autoAdvance = kAutoAdvanceOff;
  editing.triggerCandidate = 0;
  editing.zeroPadding = false;
  editing.restrictPosition = 0;
  editing.triggerMode = kTriggerOnChange;
  editing.choice = false;

  const FieldRecord& field = fields[editing.currentField - 1];
  if (field.choice) {
    editing.choice = true;
    editing.triggerMode = kTriggerAlways;
    editing.triggerCandidate = editing.currentField;
  } else {
    editing.autoAdvance = field.autoAdvance ? kAutoAdvanceArmed : kAutoAdvanceOff;
    if (field.trigger) {
      editing.triggerCandidate = editing.currentField;
      editing.triggerMode = kTriggerAlways;
    }
    // Tested after the plain trigger, so a field with both flags fires on change.
    if (field.triggerOnChange) {
      editing.triggerCandidate = editing.currentField;
      editing.triggerMode = kTriggerOnChange;
    }
  }
  switch (field.kind) {
    case FieldKind::ZeroPadded:
      // The type letter carries just the decimals. FLDTYPE resets zeroPadding unless its text
      // holds a P, so a caller passing this letter on has to add one.
      editing.zeroPadding = true;
      editing.typeLetter = static_cast<char>('0' + field.decimals);
      break;
    case FieldKind::Number:
      editing.typeLetter = static_cast<char>('0' + field.decimals);
      break;
    case FieldKind::Text:
      editing.typeLetter = 'A';
      break;
    case FieldKind::UpperText:
      editing.typeLetter = 'U';
      break;
    case FieldKind::LowerText:
      editing.typeLetter = 'L';
      break;
    case FieldKind::Date:
      editing.typeLetter = 'D';
      break;
  }
  editing.row = field.row;
  editing.column = field.column;
  editing.width = field.width;
  editing.attribute = field.attribute;
  editing.restrictPosition = field.restrictPosition;
}

// Enter, Up and Down go by field number and may land on a display-only field; SELFLD then moves on
// from it, using the backward flag set here.
void NEXTFLD(FieldTable fields) {
  EditState& editing = State().editing;
  editing.backward = false;
  const int count = static_cast<int>(fields.size());
  if (count == 0) return;
  int& current = editing.currentField;
  current = std::clamp(current, 1, count);

  switch (editing.exitKey) {
    case exitkey::kEnter:
    case exitkey::kDown:
      current = current == count ? 1 : current + 1;
      return;
    case exitkey::kUp:
      editing.backward = true;
      current = current == 1 ? count : current - 1;
      return;
    case exitkey::kFirstField:
      current = 1;
      return;
    case exitkey::kLastField:
      current = count;
      // If the last field is display-only, SELFLD must search towards lower numbers; going forward
      // it would wrap to field 1.
      editing.backward = true;
      return;
    case exitkey::kForward:
    case exitkey::kBackward: {
      // Tab and Shift-Tab follow the reading order of the screen, not the field numbers.
      const bool forward = editing.exitKey == exitkey::kForward;
      const int here = PositionKey(fields[current - 1]);
      int best = 0;
      int bestKey = 0;
      for (int number = 1; number <= count; ++number) {
        const FieldRecord& field = fields[number - 1];
        if (field.displayOnly) continue;
        const int key = PositionKey(field);
        // Keeps the nearest field beyond the current one. With positions 100, 300 and 200 for
        // fields 1 to 3, Tab from field 1 goes to field 3.
        const bool candidate = forward ? key > here && (best == 0 || key < bestKey)
                                       : key < here && (best == 0 || key > bestKey);
        if (candidate) {
          best = number;
          bestKey = key;
        }
      }
      // No wrapping here: with nothing further in that direction, the current field stays.
      if (best != 0) current = best;
      return;
    }
    default:
      return;  // exit keys, Esc and Space stay on the field
  }
}

// There is one place to save to, so a second call before RestoreCursor replaces the first
// position.
void SaveCursor() {
  EditState& editing = State().editing;
  const VideoMemory& video = Video();
  editing.savedCursorRow = video.cursorRow;
  editing.savedCursorColumn = video.cursorColumn;
  editing.savedCursorShape = video.cursorShape;
}

void RestoreCursor() {
  const EditState& editing = State().editing;
  VideoMemory& video = Video();
  video.cursorShape = editing.savedCursorShape;
  video.cursorRow = editing.savedCursorRow;
  video.cursorColumn = editing.savedCursorColumn;
}

}  // namespace kelvaro::kit
