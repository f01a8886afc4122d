#include "kit/winderr.h"

#include <array>

#include "kit/screen.h"
#include "kit/state.h"

namespace kelvaro::kit {
namespace {

// A number of columns halved and rounded to the nearest, a half to the even neighbour.
int HalfToEven(int columns) {
  const int lower = columns >= 0 ? columns / 2 : -((1 - columns) / 2);
  if (columns % 2 == 0 || lower % 2 == 0) return lower;
  return lower + 1;
}

// Message N is entry N; the empty entries keep the numbering.
// clang-format off
const std::array<std::string, 74> kMessages = {
    "",
    "WINDOW MEMORY NOT SET",
    "OUT OF RANGE",
    "SHADOW WON'T FIT",
    "WINDOW WON'T FIT",
    "BAD BORDER DESIGNATION",
    "NON-EXISTENT OR SAVED VIA SAVEWIND",
    "",
    "WINDOW PRE-EXISTS",
    "", "", "", "", "", "", "", "", "", "", "", "",  // 9 to 20
    "ARRAY DIM. ERROR",
    "ENTRIES LESS THAN 1",
    "MIN. WIDTH = 5",
    "STRING WON'T FIT",
    "", "", "", "", "", "",  // 25 to 30
    "BAD OR MISSING MENUBAR STRING",
    "MAX MENUBAR ITEMS= 10",
    "BAD DATA",
    "MENU BAR POSITION",
    "EMPTY WINDOW",
    "MIN MENUBAR ITEMS = 2",
    "MENUBAR WON'T FIT",
    "", "", "",  // 38 to 40
    "BAD FIELD WIDTH",
    "ILLEGAL FIELD CODE",
    "", "", "", "", "", "", "", "",  // 43 to 50
    "BAD SCREEN NUMBER",
    "ARRAY DIM. ERROR",
    "UNDEFINED INPUT SCREEN",
    "BAD FIELD NUMBER",
    "WRONG SCREEN WIDTH",
    "", "", "", "", "",  // 56 to 60
    "BAD SCREEN #",
    "BAD SCREEN WIDTH",
    "BAD EXIT STRING",
    "BAD INPUT DATA",
    "MAX. FIELDS = 100",
    "MIN. FIELDS = 2",
    "ILLEGAL FIELD CODE",
    "BAD FIELD WIDTH",
    "BAD FIELD POSITION",
    "NO ACTIVE FIELDS",
    "TOTAL RESTRICT > 1023",
    "FIELD RESTRICT > 255",
    "RESTRICT STRING DIMENSION ERROR",
};
// clang-format on

std::string NumberText(int number) {
  return number < 0 ? std::to_string(number) : " " + std::to_string(number);
}

constexpr int kPrintRangeFault = 11;

constexpr Attribute kFaultAttribute = 240;  // blinking black on light grey
constexpr unsigned char kVertical = 179;
constexpr unsigned char kHorizontal = 196;

// The number of a fault of a group with a sub-code: the sub-code itself for the window faults,
// one number for every range fault of PRINTW and LINEW, the group plus the sub-code otherwise.
int NumberOf(int group, int subCode) {
  switch (group) {
    case kGroupPrintRange:
      return kPrintRangeFault;
    case kGroupScroll:
    case kGroupInputWindow:
    case kGroupMultiInput:
    case kGroupSetInput:
      return group + subCode;
    default:  // no active window, and the window faults
      return subCode;
  }
}

}  // namespace

const std::string& KitMessage(int number) {
  static const std::string kEmpty;
  if (number < 0 || number >= static_cast<int>(kMessages.size())) return kEmpty;
  return kMessages[number];
}

std::string FaultText(int group, int subCode, int window) {
  const int number = NumberOf(group, subCode);
  std::string prefix;
  switch (group) {
    case kGroupNoActiveWindow:
      prefix = "NO ACTIVE WINDOW";
      break;
    case kGroupPrintRange:
      prefix = "PRINTW OR LINEW: BAD STRING LENGTH OR LOCATION";
      break;
    case kGroupScroll:
      prefix = "SCRLWIND:";
      break;
    case kGroupInputWindow:
      prefix = "INPTWIND:";
      break;
    case kGroupMultiInput:
      prefix = "MULTINPT:";
      break;
    case kGroupSetInput:
      prefix = "SETINPT:";
      break;
    default: {
      const int context = State().context;
      if (context == kContextGetAnswer) {
        prefix = "GETANS:";
      } else if (context == kContextInputScreen) {
        prefix = "INPTWIND:";
      } else {
        prefix = "WINDOW #";
      }
      prefix += NumberText(window) + ":";
      break;
    }
  }
  return "ERROR" + NumberText(number) + " - " + prefix + " " + KitMessage(number);
}

void WINDERR(int group, int window) {
  KitState& kit = State();
  Host().beep();
  const std::string text = FaultText(group, kit.subCode, window);
  const int length = static_cast<int>(text.size()) - 1;  // header plus message
  const int column = HalfToEven(75 - length);
  const std::string rule(static_cast<std::size_t>(length + 5), static_cast<char>(kHorizontal));
  const std::string line = std::string(1, static_cast<char>(kVertical)) + " " + text + " " +
                           std::string(1, static_cast<char>(kVertical));
  TEXTAT(rule, 12, column, kFaultAttribute);
  TEXTAT(line, 13, column, kFaultAttribute);
  TEXTAT(rule, 14, column, kFaultAttribute);
  Video().cursorShape = CursorShape::Hidden;
  const int number = NumberOf(group, kit.subCode);
  kit.subCode = 0;
  try {
    GETKEY();
  } catch (...) {
    // The program ends whether or not a key came.
  }
  throw KitFault(number, text);
}

void KitFail(int group, int subCode, int window) {
  State().subCode = subCode;
  WINDERR(group, window);
}

}  // namespace kelvaro::kit
