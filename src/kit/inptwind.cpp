/*
 * Compiles field definitions into input screens held in the kit state and runs keyboard input over
 * them, or over a single prompt in its own window. SETINPT must store a screen before MULTINPT can
 * run it. MULTINPT normalises and draws the values, then loops: SELFLD loads a field, INPTWIND
 * edits it through EDITFLD, and NEXTFLD chooses where to go. INPTWIND can also be called alone;
 * the screenMode flag in the shared edit state tells it which case applies. That state also
 * carries the exit key and text length back from EDITFLD.
 */
#include "kit/inptwind.h"

#include <algorithm>
#include <memory>

#include "kit/numbers.h"
#include "kit/screen.h"
#include "kit/state.h"
#include "kit/wind_rez.h"
#include "kit/winderr.h"
#include "platform/ascii.h"

namespace kelvaro::kit {
namespace {

// SETINPT faults.
constexpr int kBadScreenNumber = 1;
constexpr int kBadScreenWidth = 2;
constexpr int kBadExitText = 3;
constexpr int kBadInputData = 4;
constexpr int kTooManyFields = 5;
constexpr int kTooFewFields = 6;
constexpr int kIllegalFieldCode = 7;
constexpr int kBadFieldWidth = 8;
constexpr int kBadFieldPosition = 9;
constexpr int kNoActiveFields = 10;
constexpr int kTotalRestrictTooLong = 11;
constexpr int kFieldRestrictTooLong = 12;
constexpr int kRestrictDimension = 13;

// MULTINPT faults.
constexpr int kMultiBadScreen = 1;
constexpr int kMultiArrayDimension = 2;
constexpr int kMultiUndefinedScreen = 3;
constexpr int kMultiBadField = 4;
constexpr int kMultiWrongWidth = 5;

// INPTWIND faults.
constexpr int kWindowBadWidth = 1;
constexpr int kWindowIllegalCode = 2;

constexpr int kBrightBonus = 8;
constexpr int kBrightRequest = 1000;
// The restrict table stores the length of a list in one unsigned byte.
constexpr int kMaxFieldRestrict = 255;

// The numeric field kinds and their widths.
struct KindOfCode {
  FieldKind kind;
  int decimals;
  int narrowest;
  int widest;
};

// The kind a field code's type part T names; false for an illegal T.
bool KindFromType(int type, KindOfCode& out) {
  if (type >= 0 && type <= 6) {
    // The narrowest width holds the point and the decimals with no digit before them: type 2 needs
    // 3 cells, as in .25.
    out = {FieldKind::Number, type, type + 1, 15};
  } else if (type >= 10 && type <= 16) {
    // Type 13 gives 3 decimals and a narrowest width of 4.
    out = {FieldKind::ZeroPadded, type - 10, type - 9, 15};
  } else if (type == 7) {
    out = {FieldKind::Text, 0, 1, 79};
  } else if (type == 17) {
    out = {FieldKind::UpperText, 0, 1, 79};
  } else if (type == 27) {
    out = {FieldKind::LowerText, 0, 1, 79};
  } else if (type == 8) {
    // SETINPT refuses width 9 separately, so a date has 8 or 10 cells.
    out = {FieldKind::Date, 0, 8, 10};
  } else {
    return false;
  }
  return true;
}

bool IsTextKind(FieldKind kind) {
  return kind == FieldKind::Text || kind == FieldKind::UpperText || kind == FieldKind::LowerText;
}

bool IsNumberKind(FieldKind kind) {
  return kind == FieldKind::Number || kind == FieldKind::ZeroPadded;
}

CaseConversion ConversionOf(FieldKind kind) {
  if (kind == FieldKind::UpperText) return CaseConversion::Upper;
  if (kind == FieldKind::LowerText) return CaseConversion::Lower;
  return CaseConversion::None;
}

std::string Trim(const std::string& text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  const std::size_t last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

// A value a field shows and keeps: blanks trimmed, NULs alone mean empty, letters converted
// and numbers put in the field's form.
std::string NormalisedValue(const FieldRecord& field, const std::string& value) {
  std::string text = Trim(value);
  if (std::all_of(text.begin(), text.end(), [](char c) { return c == '\0'; })) text.clear();
  // Display-only values are shown as given apart from the trimming, even when the field's kind is
  // a number.
  if (field.displayOnly || text.empty()) return text;
  if (IsNumberKind(field.kind)) {
    return FORMNUM(text, field.width, field.kind == FieldKind::ZeroPadded, field.decimals);
  }
  return ConvertLetters(text, ConversionOf(field.kind));
}

// The name MULTINPT reports for an exit key, or "" for a key that moves between fields.
std::string ExitName(int exitKey) {
  if (exitKey >= 1 && exitKey <= 10) return "F" + std::to_string(exitKey);
  if (exitKey == exitkey::kPageUp) return "PGUP";
  if (exitKey == exitkey::kPageDown) return "PGDN";
  if (exitKey == exitkey::kEscape) return "ESC";
  // An empty name keeps the loop in MULTINPT running.
  return "";
}

// The allowed characters of a field, as the restrict table holds them.
std::string RestrictList(const InputScreen& screen, int position) {
  // Position 0 marks a field without a list; the empty result lets any character be typed in a
  // text field.
  if (position < 1 || position > screen.restrictLength) return "";
  const int length = screen.restricts[position - 1];
  // The 1-based position of the length byte is also the 0-based index of the first character. With
  // position 1 and length 3 the list is elements 1 to 3.
  const int end = std::min(position + length, screen.restrictLength);
  return std::string(screen.restricts.begin() + position, screen.restricts.begin() + end);
}

// Screen mode lasts exactly as long as MULTINPT runs, whatever way it ends.
struct ScreenMode {
  explicit ScreenMode(int exitKeySet) {
    State().editing.screenMode = true;
    State().editing.exitKeySet = exitKeySet;
  }
  ~ScreenMode() {
    State().editing.screenMode = false;
    State().editing.ownAttribute = -1;
  }
  // A copy would switch screen mode off when it is destroyed, while MULTINPT is still running.
  ScreenMode(const ScreenMode&) = delete;
  ScreenMode& operator=(const ScreenMode&) = delete;
};

[[noreturn]] void FailSetInput(int number) {
  KitFail(kGroupSetInput, number);
}
[[noreturn]] void FailMultiInput(int number) {
  KitFail(kGroupMultiInput, number);
}

// DateSeparator, ValidDate and INPTWIND all use this, so a setting outside 1 to 5 acts as format 1
// in each of them.
int NormalisedDateFormat(int dateFormat) {
  return dateFormat >= 1 && dateFormat <= 5 ? dateFormat : 1;
}

}  // namespace

// An undefined or out-of-range number yields a shared empty screen, which MULTINPT recognises by
// its field count of 0. For a defined screen the reference leads into the kit state, so a later
// SETINPT for that number changes what it shows.
const InputScreen& InputScreenOf(int screen) {
  static const InputScreen kUndefined;
  if (screen < 1 || screen > kInputScreenCount) return kUndefined;
  const std::unique_ptr<InputScreen>& defined = State().inputScreens[screen - 1];
  return defined ? *defined : kUndefined;
}

void SETINPT(int screen, int width, const std::string& exitText, std::span<const int> definitions,
             std::span<const std::string> restricts, int activeAttribute) {
  if (screen < 1 || screen > kInputScreenCount) FailSetInput(kBadScreenNumber);
  if (width != 40 && width != 80) FailSetInput(kBadScreenWidth);

  // The definition is compiled aside and replaces the old one only when it is sound.
  InputScreen compiled;
  compiled.width = width;
  compiled.exitKeySet = EXITKEYS(UpperAscii(exitText));
  if (compiled.exitKeySet == 0) FailSetInput(kBadExitText);

  int count = 0;
  // This pass proves that the records are whole before any item is read through value below. The
  // end mark counts only at the start of a record, and the size test must come before the read of
  // item 5.
  for (std::size_t position = 0;; position += kDefinitionSize) {
    if (position < definitions.size() && definitions[position] == kEndOfFields) break;
    if (position + kDefinitionSize > definitions.size() ||
        definitions[position + 5] != kCheckValue) {
      FailSetInput(kBadInputData);
    }
    if (count == kMaxFields) FailSetInput(kTooManyFields);
    ++count;
  }
  compiled.fieldCount = count;
  if (count < 2) FailSetInput(kTooFewFields);

  auto value = [&](int field, int item) {
    return definitions[static_cast<std::size_t>(field * kDefinitionSize + item)];
  };
  // These limits are tested for all fields first, so a position of 300 in the last field is
  // reported ahead of an illegal code in the first.
  for (int i = 0; i < count; ++i) {
    if (value(i, 1) > 255 || value(i, 2) > 255) FailSetInput(kBadFieldPosition);
    if (value(i, 3) > 255) FailSetInput(kBadFieldWidth);
  }

  bool editable = false;
  for (int i = 0; i < count; ++i) {
    const int code = value(i, 0);
    // Code 21007 splits into trigger 2, advance 1, view 0 and type 7: a text field that advances
    // by itself and triggers when changed.
    const int trigger = code >= 30000 ? 3 : code >= 20000 ? 2 : code >= 10000 ? 1 : 0;
    const int rest = code - trigger * 10000;
    // The trigger part stops at 3, so code 40000 leaves a rest of 10000 and is refused here; a
    // negative code leaves a negative rest.
    if (rest < 0 || rest > 1127) FailSetInput(kIllegalFieldCode);
    const int advance = rest / 1000;
    const int view = rest % 1000 / 100;
    KindOfCode kind{};
    if (!KindFromType(rest % 100, kind)) FailSetInput(kIllegalFieldCode);

    FieldRecord& field = compiled.fields[i];
    field.kind = kind.kind;
    field.decimals = kind.decimals;
    field.displayOnly = view == 1;
    if (!field.displayOnly) {
      editable = true;
      field.autoAdvance = advance == 1;
      field.trigger = trigger == 1 || trigger == 2;
      field.triggerOnChange = trigger == 2;
      field.choice = trigger == 3;
    }
    field.row = value(i, 1);
    field.column = value(i, 2);
    field.width = value(i, 3);
    if (field.width < kind.narrowest || field.width > kind.widest ||
        (kind.kind == FieldKind::Date && field.width == 9)) {
      FailSetInput(kBadFieldWidth);
    }
    // One column must stay free after the field: on an 80-column screen a field of width 10 may
    // start at column 70, not at 71.
    if (field.row < 1 || field.row > kScreenRows || field.column < 1 ||
        field.column + field.width > width) {
      FailSetInput(kBadFieldPosition);
    }
    field.attribute = static_cast<Attribute>(value(i, 4) & 0x7F);
  }
  // Editing skips display-only fields, so a screen made only of those would offer no field to stop
  // at.
  if (!editable) FailSetInput(kNoActiveFields);

  // There must be an entry for each field, including those that take no list. The length limit
  // below also applies to entries that are then ignored.
  if (static_cast<int>(restricts.size()) < count) FailSetInput(kRestrictDimension);
  for (int i = 0; i < count; ++i) {
    const std::string& text = restricts[i];
    if (text.size() > kMaxFieldRestrict) FailSetInput(kFieldRestrictTooLong);
    FieldRecord& field = compiled.fields[i];
    if (text.empty() || field.displayOnly || !IsTextKind(field.kind)) continue;
    const int length = static_cast<int>(text.size());
    if (compiled.restrictLength + 1 + length > kRestrictTableSize)
      FailSetInput(kTotalRestrictTooLong);
    // A list ABC stored first gets position 1 and fills four bytes, the length and three
    // characters, so the next list gets position 5.
    field.restrictPosition = compiled.restrictLength + 1;
    compiled.restricts[compiled.restrictLength++] = static_cast<unsigned char>(length);
    for (char c : text)
      compiled.restricts[compiled.restrictLength++] = static_cast<unsigned char>(c);
  }

  // The result is 0 to 127 even for negative input: -1 becomes 127 and 128 becomes 0. MULTINPT
  // takes 0 to mean no active attribute.
  compiled.activeAttribute = (activeAttribute % 128 + 128) % 128;
  // An existing screen is overwritten in place, so its address stays the same.
  std::unique_ptr<InputScreen>& defined = State().inputScreens[screen - 1];
  if (!defined) defined = std::make_unique<InputScreen>();
  *defined = compiled;
}

// On entry field is where editing starts, and only limits the first drawing to one field, or is 0
// for all. On return field is the current field, only the field whose trigger applied or 0, and
// mode the reason for ending. Mode VIEW just draws and leaves these three unchanged.
void MULTINPT(int screen, int& field, std::string& mode, int& only, int& result,
              std::span<std::string> values) {
  result = 0;
  if (screen < 1 || screen > kInputScreenCount) FailMultiInput(kMultiBadScreen);
  const InputScreen& definition = InputScreenOf(screen);
  const int count = definition.fieldCount;
  if (static_cast<int>(values.size()) < count) FailMultiInput(kMultiArrayDimension);
  // An undefined screen passes the array check above, its count being 0, and is caught here.
  if (count == 0) FailMultiInput(kMultiUndefinedScreen);
  if (field < 1 || only < 0 || field > count || only > count) FailMultiInput(kMultiBadField);
  if (Host().screenWidth() != definition.width) FailMultiInput(kMultiWrongWidth);

  const FieldTable fields = definition.Fields();
  ScreenMode screenMode(definition.exitKeySet);
  EditState& editing = State().editing;

  // Only the normalising and drawing are limited; the editing loop still moves among all fields.
  const int first = only == 0 ? 1 : only;
  const int drawn = only == 0 ? count : 1;
  for (int number = first; number < first + drawn; ++number) {
    values[number - 1] = NormalisedValue(fields[number - 1], values[number - 1]);
  }
  SHOWFLDS(fields, values, first, drawn);
  if (mode == "VIEW") return;

  SaveCursor();
  editing.currentField = field;
  editing.backward = false;
  int fired = 0;
  std::string before;
  for (;;) {
    SELFLD(fields, kSkipDisplayOnly);
    // The check stands after the skip, so the caller finds the next editable field in field and
    // the triggering one in only. In change mode the value is compared with before, taken ahead of
    // the last edit.
    const int candidate = editing.triggerCandidate;
    if (candidate != 0 &&
        (editing.triggerMode != kTriggerOnChange || values[candidate - 1] != before)) {
      mode = editing.triggerMode == kTriggerChoiceSpace ? "FIXED" : "AUTO";
      // 20 stands for an auto-advance, which otherwise shares its exit key code with Enter.
      result = editing.autoAdvance == kAutoAdvanceFired ? 20 : editing.exitKey;
      fired = candidate;
      break;
    }

    SELFLD(fields, kLoadField);
    const int edited = editing.currentField;
    before = values[edited - 1];
    // The field's own attribute is put aside so that INPTWIND can redraw the finished field in it.
    if (definition.activeAttribute != 0) {
      editing.ownAttribute = editing.attribute;
      editing.attribute = static_cast<Attribute>(definition.activeAttribute);
    }
    // INPTWIND parses the type again from text, so two decimals with zero padding are passed as
    // P2.
    const std::string typeText =
        (editing.zeroPadding ? std::string("P") : std::string()) + editing.typeLetter;
    int row = editing.row;
    int column = editing.column;
    int ok = 1;
    INPTWIND("", typeText, row, column, editing.width, editing.attribute,
             RestrictList(definition, editing.restrictPosition), values[edited - 1], ok, 0);

    // NEXTFLD works from the exit key, so it must follow the edit.
    NEXTFLD(fields);
    const std::string name = ExitName(editing.exitKey);
    if (!name.empty()) {
      mode = name;
      // An exit key takes precedence over a trigger: mode names the key and result stays 0, but
      // only still reports the field whose trigger applied.
      const bool wouldFire =
          editing.triggerCandidate != 0 &&
          (editing.triggerMode != kTriggerOnChange || values[edited - 1] != before);
      fired = wouldFire ? edited : 0;
      break;
    }
  }

  RestoreCursor();
  field = editing.currentField;
  only = fired;
  editing.ownAttribute = -1;
}

void INPTWIND(const std::string& title, const std::string& type, int& row, int& column, int width,
              int attribute, const std::string& allowed, std::string& value, int& ok, int border) {
  EditState& editing = State().editing;
  KitState& kit = State();
  ok = 1;
  const std::string typeText = UpperAscii(type);
  const int bonus = attribute >= kBrightRequest ? kBrightBonus : 0;
  // FLDTYPE needs the width, so it is set first.
  editing.width = width;
  const auto fieldAttribute = static_cast<Attribute>((attribute % kBrightRequest) & 0x7F);
  editing.attribute = fieldAttribute;

  FLDTYPE(typeText);
  if (editing.fieldClass == FieldClass::BadWidth) KitFail(kGroupInputWindow, kWindowBadWidth);
  if (editing.fieldClass == FieldClass::IllegalType) KitFail(kGroupInputWindow, kWindowIllegalCode);
  const bool isNumber = editing.fieldClass == FieldClass::Number;
  const bool isDate = editing.fieldClass == FieldClass::Date;
  const int dateFormat = NormalisedDateFormat(kit.settings.dateFormat);

  std::string list = allowed;
  // For numbers and dates the caller's list is replaced, not extended.
  if (isNumber) list = std::string("1234567890-") + kit.settings.decimalCharacter;
  if (isDate) list = std::string("1234567890") + DateSeparator(dateFormat);

  const bool standAlone = !editing.screenMode;
  if (standAlone) {
    kit.context = kContextInputScreen;  // a window fault is reported in INPTWIND's name
    value = ConvertLetters(value, editing.conversion);

    const int titleLength = static_cast<int>(title.size());
    int extra = titleLength;
    // From border 100 on the title has its own row, so only its excess over the field widens the
    // window. A title of 16 over a field of 10 gives extra 6, a window 20 wide and a field
    // starting 5 columns in.
    if (border >= 100) extra = titleLength > width ? titleLength - width : 0;
    const int rows = border == 0 ? 1 : border >= 100 ? 5 : 3;
    const WindowPosition used = MAKEWIND(kPromptWindow, title, row, column, extra + width + 4, rows,
                                         (attribute % kBrightRequest) & 0xFF, border);
    // The window may not sit where it was asked for; the caller and the cell positions below use
    // the corner reported back.
    row = used.row;
    column = used.column;

    if (border == 0) {
      editing.row = row;
      editing.column = column + titleLength;
    } else if (border < 100) {
      editing.row = row + 1;
      editing.column = column + titleLength + 2;
    } else {
      editing.row = row + 3;
      editing.column = column + 2 + static_cast<int>(RoundHalfEven(extra / 2.0));
    }
    // The field stands out in the window's colours exchanged.
    const int swapped = (fieldAttribute & 7) * 16 + (fieldAttribute & 112) / 16;
    editing.attribute =
        border == 0 && title.empty() ? fieldAttribute : static_cast<Attribute>(swapped + bonus);
    // The edit state has room for one saved cursor, and in screen mode MULTINPT has already filled
    // it. Here it is saved after the window opens and restored before it closes.
    SaveCursor();
  } else {
    editing.row = row;
    editing.column = column;
  }

  std::string text = Trim(value);
  if (isNumber) {
    if (!text.empty()) {
      text = FORMNUM(text, width, editing.zeroPadding, editing.decimals);
      // A number that does not fit is dropped, since cutting it would show a different number;
      // other values are cut.
      if (static_cast<int>(text.size()) > width) text.clear();
    }
  } else if (static_cast<int>(text.size()) > width) {
    text.resize(static_cast<std::size_t>(width));
  }
  const std::string remembered = text;

  std::string start = text;
  std::string buffer;
  for (;;) {
    // Fresh blanks on each pass keep characters of a rejected attempt out of the next one.
    buffer.assign(static_cast<std::size_t>(width + 10), ' ');
    EDITFLD(start, buffer, list);
    // Alone, this ends the prompt with ok 0 and the starting value; in screen mode the same field
    // is edited again from that value. The other exit keys go through the checks below.
    if (editing.exitKey == exitkey::kEscapeRestore) {
      value = remembered;
      ok = 0;
      if (standAlone) break;
      start = remembered;
      continue;
    }
    std::string typed = Trim(buffer.substr(0, static_cast<std::size_t>(editing.textLength)));
    if (isNumber && !typed.empty()) {
      const std::string formatted = FORMNUM(typed, width, editing.zeroPadding, editing.decimals);
      // In a field of width 4 with two decimals, 123 becomes 123.00, six characters, and is
      // rejected.
      if (static_cast<int>(formatted.size()) > width) {
        // Too long for the field once formatted: the user fixes it in place.
        WINDBEEP();
        start = typed;
        continue;
      }
      typed = formatted;
    }
    // An empty date is accepted. A wrong one holds the user in the field, even when PgUp or a
    // function key ended the edit.
    if (isDate && !typed.empty() && !ValidDate(typed, width, dateFormat)) {
      WINDBEEP();
      start = typed;
      continue;
    }
    value = typed;
    break;
  }

  if (standAlone) {
    RestoreCursor();
    CLOSWIND(kPromptWindow, 1);
    return;
  }
  if (editing.ownAttribute >= 0) editing.attribute = static_cast<Attribute>(editing.ownAttribute);
  // Cutting to the width first keeps the subtraction below from wrapping around. Numbers are shown
  // flush right, the rest flush left.
  std::string shown = value.substr(0, std::min(value.size(), static_cast<std::size_t>(width)));
  const std::string padding(static_cast<std::size_t>(width) - shown.size(), ' ');
  shown = isNumber ? padding + shown : shown + padding;
  TEXTAT(shown, editing.row, editing.column, editing.attribute);
}

// The result can be longer than width, which is used only for padding, so INPTWIND tests the
// length itself. With two decimals, width 8 and zero padding, -007.5 becomes 7.50, then 0007.50,
// then -0007.50.
std::string FORMNUM(const std::string& text, int width, bool zeroPadding, int decimals) {
  if (text.empty()) return text;
  const char point = State().settings.decimalCharacter;
  std::string number = text;
  bool negative = false;
  if (number[0] == '-') {
    negative = true;
    number.erase(0, 1);
  }
  const bool onlyZeros =
      std::count(number.begin(), number.end(), point) <= 1 &&
      std::all_of(number.begin(), number.end(), [&](char c) { return c == '0' || c == point; });
  // A lone minus or point and any form of zero become a plain 0 without a sign; with two decimals
  // that ends as .00.
  if (number.empty() || onlyZeros) {
    number = "0";
    negative = false;
  }
  std::size_t pointAt = number.find(point);
  if (pointAt == std::string::npos) {
    number += point;
    pointAt = number.size() - 1;
  }
  if (decimals <= 0) {
    number.resize(pointAt);
  } else {
    // Extra decimals are cut, not rounded: 1.999 with two decimals gives 1.99.
    std::string fraction = number.substr(pointAt + 1, static_cast<std::size_t>(decimals));
    fraction.resize(static_cast<std::size_t>(decimals), '0');
    number = number.substr(0, pointAt + 1) + fraction;
  }
  if (number != "0") {
    // Values below one show no zero before the point.
    number.erase(0, std::min(number.find_first_not_of('0'), number.size()));
    // With no decimals 00.5 is cut to 00, and stripping the zeros leaves nothing.
    if (number.empty()) number = "0";
  }
  if (zeroPadding) {
    // The minus sign added below takes one cell of the width.
    const int room = width - (negative ? 1 : 0);
    if (static_cast<int>(number.size()) < room) {
      number.insert(0, static_cast<std::size_t>(room) - number.size(), '0');
    }
  }
  if (negative) number.insert(0, 1, '-');
  return number;
}

char DateSeparator(int dateFormat) {
  switch (NormalisedDateFormat(dateFormat)) {
    case 2:
    case 4:
      return '/';
    case 5:
      return '.';
    default:
      return '-';
  }
}

// Formats 1 and 2 put the month first, 3 to 5 the day; the separators must match the format as
// well.
bool ValidDate(const std::string& text, int width, int dateFormat) {
  const int format = NormalisedDateFormat(dateFormat);
  const bool dayFirst = format >= 3;
  auto twoDigits = [&](std::size_t at) {
    // The -1 for missing or non-digit characters fails the range tests on month and day.
    if (text.size() < at + 2) return -1;
    const char tens = text[at];
    const char ones = text[at + 1];
    if (tens < '0' || tens > '9' || ones < '0' || ones > '9') return -1;
    return (tens - '0') * 10 + (ones - '0');
  };
  const int month = twoDigits(dayFirst ? 3 : 0);
  const int day = twoDigits(dayFirst ? 0 : 3);
  if (month < 1 || month > 12) return false;

  long year = text.size() > 6 ? RoundHalfEven(NumericValue(text.substr(6, 4))) : 0;
  // The field width decides, not the text: 12-31-99 means 1999 in a field of 8, but is refused in
  // a field of 10 because year 99 is out of range.
  if (width == 8 && year >= 1 && year <= 99) year += 1900;
  if (year < 1901 || year > 2099) return false;

  int lastDay = 31;
  if (month == 4 || month == 6 || month == 9 || month == 11) lastDay = 30;
  // Division by 4 is enough because 1901 to 2099 contains no century year except 2000, a leap
  // year.
  if (month == 2) lastDay = year % 4 == 0 ? 29 : 28;
  if (day < 1 || day > lastDay) return false;

  const char separator = DateSeparator(format);
  return text.size() >= 6 && text[2] == separator && text[5] == separator;
}

}  // namespace kelvaro::kit
