// The field editor: one input field edited key by key in its own screen cells, and the small
// routines the input screens are built from (field types, exit keys, drawing the fields,
// choosing the next field).
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "platform/interface.h"

namespace kelvaro::kit {

// What a field holds, as FLDTYPE sets it; a bad width and an illegal type are reported as
// two further classes.
enum class FieldClass { Text, Number, Date, BadWidth, IllegalType };
enum class CaseConversion { None, Upper, Lower };

// The compiled kinds of field an input screen holds.
enum class FieldKind : std::uint8_t { Number, ZeroPadded, Text, UpperText, LowerText, Date };

// One field of an input screen, compiled from its definition.
struct FieldRecord {
  FieldKind kind = FieldKind::Text;
  int decimals = 0;  // numbers only, 0 to 6
  bool displayOnly = false;
  int row = 1;  // absolute screen position of the first cell
  int column = 1;
  int width = 1;
  Attribute attribute = 7;       // blink bit dropped
  int restrictPosition = 0;      // 1-based position of the length byte in the restrict table
  bool autoAdvance = false;      // filling the last cell ends the field like Enter
  bool trigger = false;          // leaving the field ends MULTINPT with "AUTO"
  bool triggerOnChange = false;  // ... only when its text changed
  bool choice = false;           // nothing can be typed; Space ends MULTINPT with "FIXED"
};

// Fields 1 to n of a screen are elements 0 to n-1.
using FieldTable = std::span<const FieldRecord>;

// Exit-key set bits: bit n for Fn (n = 1 to 10), then PgUp, PgDn, Esc.
constexpr int kExitBitPageUp = 11;
constexpr int kExitBitPageDown = 12;
constexpr int kExitBitEscape = 13;

// Exit key codes EDITFLD leaves behind.
namespace exitkey {
constexpr int kEnterAlone = 0;  // Enter outside an input screen; F1 to F10 are 1 to 10
constexpr int kPageUp = 11;
constexpr int kPageDown = 12;
constexpr int kEnter = 13;     // also an auto-advance that fired
constexpr int kBackward = 14;  // Left at the start of the text, Shift-Tab
constexpr int kForward = 15;   // Right at the end of the text, Right in a choice field, Tab
constexpr int kUp = 16;
constexpr int kFirstField = 17;  // Ctrl-Home
constexpr int kLastField = 18;   // Ctrl-End
constexpr int kDown = 19;
constexpr int kEscapeRestore = 27;  // Esc that is not an exit key
constexpr int kEscape = 28;         // Esc as an exit key, or in a choice field
constexpr int kChoiceSpace = 32;
}  // namespace exitkey

// Auto-advance states.
constexpr int kAutoAdvanceOff = 0;
constexpr int kAutoAdvanceArmed = 1;
constexpr int kAutoAdvanceFired = 2;

// Trigger modes.
constexpr int kTriggerOnChange = 0;
constexpr int kTriggerAlways = 1;
constexpr int kTriggerChoiceSpace = 2;

// The field editor's part of the kit state (kit/state.h), shared with the input screens.
struct EditState {
  // The field being edited.
  int row = 1;
  int column = 1;
  int width = 1;
  Attribute attribute = 7;
  FieldClass fieldClass = FieldClass::Text;
  int decimals = 0;
  bool zeroPadding = false;
  CaseConversion conversion = CaseConversion::None;
  bool screenMode = false;  // set while MULTINPT runs
  int exitKeySet = 0;
  bool choice = false;
  int autoAdvance = kAutoAdvanceOff;
  int exitKey = 0;
  int textLength = 0;
  int cursor = 0;  // 0 to width
  bool fresh = false;
  bool insertMode = true;
  // Navigation between the fields of a screen.
  int currentField = 1;
  bool backward = false;
  int triggerCandidate = 0;
  int triggerMode = kTriggerOnChange;
  char typeLetter = 'A';
  int restrictPosition = 0;
  // The field's own attribute while MULTINPT edits it in the active attribute; -1 = none.
  int ownAttribute = -1;
  // The cursor as it was before editing began.
  int savedCursorRow = 1;
  int savedCursorColumn = 1;
  CursorShape savedCursorShape = CursorShape::Hidden;
};

// Edits the field described by the edit state, starting from value, until a key ends it. On
// return the exit key and the text length are set and the first text-length characters of
// buffer are the field's text (buffer grows to the field width when it is shorter). allowed
// lists the characters that may be typed; empty = any (text fields only).
void EDITFLD(const std::string& value, std::string& buffer, const std::string& allowed);

// Sets class, decimals, zero padding and case conversion from an upper-cased INPTWIND type
// text ("A", "U", "L", "D", "0" to "6", "P2", "2P") and the field width already set.
void FLDTYPE(const std::string& typeText);

// The exit-key set of an upper-cased exit text ("ED", "1D0"); 0 for an empty or bad text.
int EXITKEYS(const std::string& exitText);

// Draws count fields from field first on, field f showing values[f - 1].
void SHOWFLDS(FieldTable fields, std::span<const std::string> values, int first, int count);

// Mode 1 moves the current field past display-only fields in the direction of travel; mode 2
// loads the current field's settings into the edit state.
constexpr int kSkipDisplayOnly = 1;
constexpr int kLoadField = 2;
void SELFLD(FieldTable fields, int mode);

// Chooses the current field from the exit key of the last edit.
void NEXTFLD(FieldTable fields);

// Keeping the cursor across an edit: position and shape.
void SaveCursor();
void RestoreCursor();

// Case conversion of one typed character, code page 437 letters with diaeresis and tilde
// included; of a whole value, the letters A to Z only.
unsigned char ConvertTyped(unsigned char character, CaseConversion conversion);
std::string ConvertLetters(const std::string& text, CaseConversion conversion);

}  // namespace kelvaro::kit
