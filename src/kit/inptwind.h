// Input screens: screens of typed, restricted fields defined once from a field table and
// filled in by the user, and a single value asked for in a pop-up field of its own.
#pragma once

#include <array>
#include <span>
#include <string>

#include "kit/fieldedit.h"

namespace kelvaro::kit {

constexpr int kInputScreenCount = 10;  // screen numbers 1 to 10
constexpr int kMaxFields = 100;
constexpr int kRestrictTableSize = 1023;
constexpr int kEndOfFields = 9999;  // first value of the definition that ends the list
constexpr int kCheckValue = 99;     // sixth value of every field definition
constexpr int kDefinitionSize = 6;  // code, row, column, width, attribute, check value

// One entry of the screen table: the last definition made for its number.
struct InputScreen {
  int width = 0;  // 40 or 80
  int exitKeySet = 0;
  int fieldCount = 0;  // 0 = not defined
  std::array<FieldRecord, kMaxFields> fields{};
  // The allowed-character lists of the text fields, each a length byte and its characters.
  std::array<unsigned char, kRestrictTableSize> restricts{};
  int restrictLength = 0;
  int activeAttribute = 0;  // 0 = each field is edited in its own attribute

  FieldTable Fields() const {
    return FieldTable(fields.data(), static_cast<std::size_t>(fieldCount));
  }
};

// The definition of a screen number 1 to 10 (a count of 0 when it is not defined).
const InputScreen& InputScreenOf(int screen);

// Defines input screen 1 to 10. definitions holds six values per field, field i at elements
// 6(i-1) to 6i-1 (code, row, column, width, attribute, 99), ended by a field starting with
// 9999; restricts[i-1] is the allowed-character text of field i ("" = any). exitText names
// the keys that end the screen: "1" to "9" F1 to F9, "0" F10, "U" PgUp, "D" PgDn, "E" Esc.
// A bad argument is a kit fault (SETINPT 1 to 13).
void SETINPT(int screen, int width, const std::string& exitText, std::span<const int> definitions,
             std::span<const std::string> restricts, int activeAttribute);

// Lets the user fill in a defined screen; values[i-1] is the value of field i.
// - field (in/out): the field to start on; on return the current field.
// - mode (in/out): "VIEW" draws the values and returns at once; otherwise on return the exit
//   name: "PGUP", "PGDN", "ESC", "F1" to "F10", "AUTO" (a trigger field was left) or "FIXED"
//   (Space in a choice field).
// - only (in/out): 0 = normalise and draw all fields, n = field n alone; on return the trigger
//   field that fired, or 0.
// - result (out): after "AUTO" or "FIXED" the key that left the trigger field (13 Enter, 14
//   Left or Shift-Tab, 15 Right or Tab, 16 Up, 17 Ctrl-Home, 18 Ctrl-End, 19 Down, 32 Space,
//   20 filled by auto-advance), else 0.
void MULTINPT(int screen, int& field, std::string& mode, int& only, int& result,
              std::span<std::string> values);

// Asks for one value in a pop-up field (window 21). type: "A" text, "U" upper case, "L" lower
// case, "D" date, "0" to "6" a number with that many decimals ("P2", "2P" zero-padded). row
// and column (in/out) place the window (100 centres) and come back as used. attribute: the
// window's; 1000 added asks for a bright field. allowed: characters that may be typed in a
// text field ("" = any). value (in/out): the starting value, then the result. ok (out): 1 for
// Enter, 0 for Esc (value is then the starting value). border: the window's border code.
void INPTWIND(const std::string& title, const std::string& type, int& row, int& column, int width,
              int attribute, const std::string& allowed, std::string& value, int& ok, int border);

// A number text in a field's form: decimals cut (not rounded) or padded with zeros, no zero
// before the point, optionally padded with leading zeros to width. Empty stays empty.
std::string FORMNUM(const std::string& text, int width, bool zeroPadding, int decimals);

// The date rules of the kit's date formats 1 to 5 (any other counts as 1), for a field 8 or
// 10 wide.
bool ValidDate(const std::string& text, int width, int dateFormat);
char DateSeparator(int dateFormat);

}  // namespace kelvaro::kit
