#include "kit/wind_rez.h"

#include <array>
#include <cstdlib>

#include "kit/screen.h"
#include "kit/winderr.h"
#include "platform/ascii.h"

namespace kelvaro::kit {
namespace {

constexpr std::array<FrameCharacters, 3> kFrames = {{
    {' ', ' ', ' ', ' ', ' ', ' '},
    {218, 191, 196, 179, 192, 217},
    {201, 187, 205, 186, 200, 188},
}};

// Divider cells by border style and line type: left junction, fill, right junction.
constexpr unsigned char kDividers[3][3][3] = {
    {{' ', ' ', ' '}, {' ', 196, ' '}, {' ', 205, ' '}},
    {{179, ' ', 179}, {195, 196, 180}, {198, 205, 181}},
    {{186, ' ', 186}, {199, 196, 182}, {204, 205, 185}},
};

constexpr const char* kValidBorderCodes =
    "140*141*142*130*131*132*120*121*122*110*111*112*100*101*102*";

constexpr int kPromptWithoutFrame = 2;
constexpr int kShadowWontFit = 3;
constexpr int kWindowWontFit = 4;

bool PromptContext() {
  const int context = State().context;
  return context == kContextInputScreen || context == kContextGetAnswer;
}

// Does not return: KitFail ends in WINDERR, which throws KitFault. Callers rely on this and carry
// on below a failed check without a return.
void Fail(int subCode, int window) {
  KitFail(kGroupWindow, subCode, window);
}

// The saved rectangle of a frame: grown by the shadow, or the frame itself.
struct Rectangle {
  int top, left, width, rows;
};

// Checks, centres and shadow-extends a frame; sets the status to 3 or 4 when it does not fit.
Rectangle FitFrame(int& top, int& left, int width, int rows, int shadow) {
  KitState& kit = State();
  const int screenWidth = Host().screenWidth();
  if (top < 1 || left < 1 || width < 1 || rows < 1) kit.status = kWindowWontFit;
  // The 3 by 3 minimum leaves room for two borders and one interior cell. It applies only to
  // framed windows (status 1), so a one-row prompt or a small registered area passes.
  if (kit.status == 1 && (width < 3 || rows < 3)) kit.status = kWindowWontFit;
  // 100 asks for centring and is resolved before the bounds check. On an 80-column screen, 5 rows
  // by 40 columns give top (25 - 5) / 2 + 1 = 11 and left (80 - 40) / 2 + 1 = 21. The results go
  // back to the caller through the references.
  if (top == 100) top = rows <= 23 ? (25 - rows) / 2 + 1 : 1;
  if (left == 100) left = width + 1 < screenWidth ? (screenWidth - width) / 2 + 1 : 1;
  if (top + rows - 1 > kScreenRows || left + width - 1 > screenWidth) kit.status = kWindowWontFit;
  Rectangle saved{top, left, width, rows};
  if (shadow != 0) {
    // A shadow adds two columns and one row, whichever corner it falls to. Shadow 1 lies right and
    // below, so the origin stays; 2 lies left and below, 3 left and above, 4 right and above. A
    // frame at row 5, column 10 with shadow 3 is saved from row 4, column 8.
    saved.width += 2;
    saved.rows += 1;
    if (shadow == 2 || shadow == 3) saved.left -= 2;
    if (shadow == 3 || shadow == 4) saved.top -= 1;
    const bool fits = saved.left >= 1 && saved.top >= 1 &&
                      saved.top + saved.rows - 1 <= kScreenRows &&
                      saved.left + saved.width - 1 <= screenWidth;
    // A frame that itself does not fit keeps status 4; status 3 is left for a frame that would fit
    // without its shadow.
    if (!fits && kit.status != kWindowWontFit) kit.status = kShadowWontFit;
  }
  return saved;
}

void WriteCells(int row, int column, const std::string& characters, Attribute attribute) {
  TEXTAT(characters, row, column, attribute);
}

// Draws frame, interior and shadow of the window being opened and records its entry.
void DrawWindow(int window, int top, int left, int width, int rows, const Rectangle& saved) {
  KitState& kit = State();
  const Attribute attribute = static_cast<Attribute>(kit.currentAttribute & 0xFF);
  ActiveFrame& frame = kit.active;
  frame.window = window;
  frame.top = kit.titleBar ? top + 2 : top;
  frame.left = left;
  frame.width = width;
  frame.rows = kit.titleBar ? rows - 2 : rows;
  frame.textAttribute = attribute;
  frame.baseAttribute = attribute;
  if (kit.status == 1) {
    const FrameCharacters& chars = FrameOf(kit.currentStyle);
    const std::string middle(static_cast<std::size_t>(width - 2),
                             static_cast<char>(chars.horizontal));
    const std::string blanks(static_cast<std::size_t>(width - 2), ' ');
    WriteCells(top, left,
               std::string(1, static_cast<char>(chars.topLeft)) + middle +
                   static_cast<char>(chars.topRight),
               attribute);
    const std::string side(1, static_cast<char>(chars.vertical));
    for (int r = 1; r < rows - 1; ++r) WriteCells(top + r, left, side + blanks + side, attribute);
    WriteCells(top + rows - 1, left,
               std::string(1, static_cast<char>(chars.bottomLeft)) + middle +
                   static_cast<char>(chars.bottomRight),
               attribute);
    const Attribute shadow = static_cast<Attribute>(kit.settings.shadowAttribute);
    switch (kit.currentShadow) {
      case 1:
        for (int r = top + 1; r <= top + rows - 1; ++r) ATTRAT(r, left + width, 2, shadow);
        ATTRAT(top + rows, left + 2, width, shadow);
        break;
      case 2:
        for (int r = top + 1; r <= top + rows - 1; ++r) ATTRAT(r, left - 2, 2, shadow);
        ATTRAT(top + rows, left - 2, width, shadow);
        break;
      case 3:
        for (int r = top; r <= top + rows - 2; ++r) ATTRAT(r, left - 2, 2, shadow);
        ATTRAT(top - 1, left - 2, width, shadow);
        break;
      case 4:
        for (int r = top; r <= top + rows - 2; ++r) ATTRAT(r, left + width, 2, shadow);
        ATTRAT(top - 1, left + 2, width, shadow);
        break;
      default:
        break;
    }
  }
  kit.table[window] = WindowEntry{.top = saved.top,
                                  .left = saved.left,
                                  .width = saved.width,
                                  .rows = saved.rows,
                                  .textAttribute = attribute,
                                  .baseAttribute = attribute,
                                  .borderCode = frame.borderCode,
                                  .shadow = kit.currentShadow};
}

// The second half of opening a window, and the whole of a direct SAVEWIND call.
void SaveWindow(int window, int& top, int& left, int width, int rows) {
  KitState& kit = State();
  CHKWIND(window);
  if (window != 0 && kit.table[window].top != 0) Fail(8, window);
  Rectangle saved = FitFrame(top, left, width, rows, kit.currentShadow);
  if (kit.status == kShadowWontFit || kit.status == kWindowWontFit) Fail(kit.status, window);
  if (window != 0) WINDMEM(window, 1, saved.top, saved.left, saved.width, saved.rows);
  if (kit.status == 0) {
    // A registered area: nothing drawn, never activatable.
    kit.table[window] = WindowEntry{.top = saved.top,
                                    .left = saved.left,
                                    .width = saved.width,
                                    .rows = saved.rows,
                                    .baseAttribute = kSavedArea};
  } else {
    DrawWindow(window, top, left, width, rows, saved);
  }
  kit.status = 0;
}

void DrawDivider(int row, int lineType) {
  KitState& kit = State();
  const ActiveFrame& frame = kit.active;
  // The last digit of the border code selects the junctions that match the side borders: style 1
  // with line type 2 gives 198, 205, 181. Line type 0 puts the plain sides and a blank interior
  // back, which removes a divider.
  int style = frame.borderCode % 10;
  if (style < 0 || style > 2) style = 1;
  const unsigned char* cell = kDividers[style][lineType];
  std::string line(1, static_cast<char>(cell[0]));
  line.append(static_cast<std::size_t>(std::max(0, frame.width - 2)), static_cast<char>(cell[1]));
  line += static_cast<char>(cell[2]);
  kit.hotKeyPosition = static_cast<int>(line.size()) + 1;  // internal mode, nothing highlighted
  int r = row;
  TEXTW(line, r, 0);
}

}  // namespace

WindowPosition MAKEWIND(int window, const std::string& title, int row, int column, int width,
                        int rows, int attribute, int borderCode) {
  KitState& kit = State();
  kit.status = 1;
  kit.currentAttribute = attribute;
  kit.active.borderCode = borderCode;
  if (!ValidBorderCode(borderCode)) Fail(5, window);
  if (borderCode >= 100) {
    kit.titleBar = true;
    if (rows < 5) {
      kit.titleBar = false;
      Fail(5, window);
    }
  }
  kit.currentStyle = borderCode % 10;
  kit.currentShadow = (borderCode % 100) / 10;
  kit.previousActive = kit.active.window;
  const bool prompt = PromptContext();
  if (prompt && borderCode == 0) kit.status = kPromptWithoutFrame;
  // The active frame's border code is the new window's once it is drawn.
  const int previousBorder = kit.active.borderCode;
  kit.active.borderCode = borderCode;
  int top = row;
  int left = column;
  try {
    SaveWindow(window, top, left, width, rows);
  } catch (...) {
    kit.active.borderCode = previousBorder;
    kit.titleBar = false;
    throw;
  }
  std::string text = title;
  int titleColumn = 1;
  if (!text.empty() && text[0] == '@') {
    text.erase(0, 1);
    titleColumn = 100;
  }
  int titleRow = 0;
  if (kit.titleBar) {
    DrawDivider(0, kit.currentStyle);
    kit.titleBar = false;
    titleRow = -1;
  }
  std::size_t limit = static_cast<std::size_t>(std::max(0, width - 2));
  if (prompt) {
    if (rows == 1) {
      titleColumn = 0;
      limit = static_cast<std::size_t>(std::max(0, width));
    } else {
      kit.active.textAttribute &= 127;
      if (rows == 3) {
        titleRow = 1;
        titleColumn = 2;
      }
    }
  }
  if (text.size() > limit) text.resize(limit);
  if (!text.empty()) PrintUnchecked(text, titleRow, titleColumn);
  kit.currentStyle = 0;
  kit.currentShadow = 0;
  return WindowPosition{top, left};
}

bool ValidBorderCode(int borderCode) {
  // The star ends each number, so searching for "31*" finds the tail of "131*" and accepts 31,
  // while "14*" matches nothing. The fifteen listed codes thus also cover their forms without a
  // hundreds digit, or with the units digit alone. A negative code is turned away first.
  if (borderCode < 0) return false;
  const std::string needle = std::to_string(borderCode) + "*";
  return std::string(kValidBorderCodes).find(needle) != std::string::npos;
}

const FrameCharacters& FrameOf(int style) {
  if (style < 0 || style > 2) style = 0;
  return kFrames[static_cast<std::size_t>(style)];
}

void INITWIND(int snowFree, int soundMode, int shadowAttribute, int hotKeyContrast,
              int decimalPoint, int positionMarker, int dateFormat) {
  KitState& kit = State();
  // Only the first call sets up the window memory and clears the active frame. Later calls change
  // settings and leave open windows alone.
  if (!kit.settings.initialised) {
    WINDMEM(0, -1);
    kit.settings.initialised = true;
    kit.active = ActiveFrame{};
  }
  kit.settings.snowFree = snowFree;
  kit.settings.soundMode = soundMode;
  // Brings any value into 0 to 127, negative ones included: 135 becomes 7 and -1 becomes 127.
  kit.settings.shadowAttribute = ((shadowAttribute % 128) + 128) % 128;
  kit.settings.hotKeyContrast = hotKeyContrast;
  kit.settings.decimalCharacter = decimalPoint != 0 ? '.' : ',';
  kit.settings.positionMarker = positionMarker;
  kit.settings.dateFormat = dateFormat >= 1 && dateFormat <= 5 ? dateFormat : 1;
}

void SAVEWIND(int window, int row, int column, int width, int rows) {
  KitState& kit = State();
  // Status 0 makes SaveWindow register the area without drawing, and makes CHKWIND refuse window
  // 0.
  kit.status = 0;
  kit.currentShadow = 0;
  SaveWindow(window, row, column, width, rows);
}

void ACTVWIND(int window) {
  KitState& kit = State();
  kit.status = 1;
  CHKWIND(window);
  const WindowEntry& entry = kit.table[window];
  if (entry.top == 0 || entry.baseAttribute == kSavedArea) {
    kit.status = 0;
    Fail(6, window);
  }
  ActiveFrame& frame = kit.active;
  frame.window = window;
  frame.top = entry.top;
  frame.left = entry.left;
  frame.width = entry.width;
  frame.rows = entry.rows;
  // Undoes FitFrame and DrawWindow in turn. An entry at row 4, column 8, 22 wide and 7 rows high
  // with code 131 gives a frame at row 5, column 10, 20 by 6, and then text rows from 7 with 4
  // rows. A new shadow kind needs changes in all three places.
  if (entry.shadow != 0) {
    frame.width -= 2;
    frame.rows -= 1;
    if (entry.shadow == 2 || entry.shadow == 3) frame.left += 2;
    if (entry.shadow == 3 || entry.shadow == 4) frame.top += 1;
  }
  if (entry.borderCode >= 100) {
    frame.top += 2;
    frame.rows -= 2;
  }
  frame.textAttribute = entry.textAttribute;
  frame.baseAttribute = entry.baseAttribute;
  frame.borderCode = entry.borderCode;
  kit.status = 0;
}

void COLRWIND(int attribute) {
  KitState& kit = State();
  if (kit.active.window < 0) WINDERR(kGroupNoActiveWindow);
  kit.active.textAttribute = attribute & 0xFF;
  if (kit.active.window > 0) {
    kit.table[kit.active.window].textAttribute = attribute & 0xFF;
  }
}

void PRINTW(const std::string& text, int row, int column) {
  KitState& kit = State();
  if (kit.active.window < 0) WINDERR(kGroupNoActiveWindow);
  if (text.empty()) return;
  kit.hotKeyPosition = 0;
  int r = row;
  TEXTW(text, r, column);
  // TEXTW takes the row by reference, and a value of 1000 coming back is treated as a range fault.
  if (r == 1000) WINDERR(kGroupPrintRange);
}

void PrintUnchecked(const std::string& text, int row, int column, int hotKeyPosition,
                    int hotKeyAttribute) {
  KitState& kit = State();
  if (text.empty()) return;
  // A position past the text keeps internal mode without highlighting anything.
  kit.hotKeyPosition = hotKeyPosition > 0 ? hotKeyPosition : static_cast<int>(text.size()) + 1;
  kit.hotKeyAttribute = hotKeyAttribute;
  int r = row;
  TEXTW(text, r, column);
}

void LINEW(int row, int& lineType) {
  KitState& kit = State();
  if (kit.active.window < 0) WINDERR(kGroupNoActiveWindow);
  if (lineType != 0 && lineType != 2) lineType = 1;
  // Keeps dividers off the top and bottom borders: 10 text rows allow rows 1 to 8. The line type
  // has already been written back when this faults.
  if (row < 1 || row > kit.active.rows - 2) WINDERR(kGroupPrintRange);
  DrawDivider(row, lineType);
}

void CLOSWIND(int window, int release) {
  KitState& kit = State();
  CHKWIND(window);
  if (kit.table[window].top != 0) WINDMEM(window, 0);
  if (release != 0) FREEWIND(window);
}

void FREEWIND(int window) {
  KitState& kit = State();
  CHKWIND(window);
  WINDMEM(window, 2);
  if (PromptContext()) {
    const int previous = kit.previousActive;
    // The context returns to normal only after CHKWIND above has passed, since a prompt window's
    // number, 21, is refused in normal context. The earlier window is activated only if it is
    // still open and was drawn rather than merely registered.
    kit.context = kContextNormal;
    if (previous >= 0 && previous != window && kit.table[previous].top != 0 &&
        kit.table[previous].baseAttribute != kSavedArea) {
      ACTVWIND(previous);
    }
  }
  // After a switch to the earlier window this no longer matches; otherwise freeing the active
  // window leaves none active, and PRINTW, COLRWIND and LINEW then fault.
  if (kit.active.window == window) kit.active.window = -1;
}

void GETANS(const std::string& prompt, const std::string& validKeys, std::string& answer, int& row,
            int& column, int attribute, int borderCode) {
  KitState& kit = State();
  const int savedMouseMode = kit.settings.mouseMode;
  kit.settings.mouseMode = 2;
  const int length = static_cast<int>(prompt.size());
  // A framed prompt gets a border and a blank on each side: "Quit?" has 5 characters and so a
  // width of 9, with its text at column 2. Its 3 rows rule out codes of 100 and up, which need 5.
  const int width = borderCode == 0 ? length : length + 4;
  const int rows = borderCode == 0 ? 1 : 3;
  // Must be set before MAKEWIND, because CHKWIND accepts window 21 only outside the normal
  // context.
  kit.context = kContextGetAnswer;
  const WindowPosition used =
      MAKEWIND(kPromptWindow, prompt, row, column, width, rows, attribute % 255, borderCode);
  // A caller that passed 100 gets the centred position back, so asking again with the same
  // variables opens at that fixed place.
  row = used.row;
  column = used.column;
  WINDBEEP();
  const std::string valid = UpperAscii(validKeys);
  for (;;) {
    const KeyCode keyCode = GETKEY();
    // Esc is tested first and ends the prompt whether or not it is among the valid keys.
    if (keyCode == key::kEscape) {
      answer = "\x1b";
      break;
    }
    if (valid.empty()) {
      answer = "";
      break;
    }
    const int low = keyCode & 0xFF;
    // Keys whose low byte is 0 carry no character to compare and are passed over. With "yn" as
    // valid keys, "y" returns "Y" and "x" keeps waiting.
    if (low == 0) continue;
    const char upper = UpperAscii(static_cast<char>(low));
    if (valid.find(upper) != std::string::npos) {
      answer = std::string(1, upper);
      break;
    }
  }
  CLOSWIND(kPromptWindow, 1);
  kit.context = kContextNormal;
  kit.settings.mouseMode = savedMouseMode;
}

std::string GETANS(const std::string& prompt, const std::string& validKeys, int row, int column,
                   int attribute, int borderCode) {
  std::string answer;
  GETANS(prompt, validKeys, answer, row, column, attribute, borderCode);
  return answer;
}

void WINDBEEP() {
  switch (State().settings.soundMode) {
    case 1:
    case 2:
      Host().beep();
      break;
    default:
      break;
  }
}

void CHKWIND(int window) {
  KitState& kit = State();
  if (!kit.settings.initialised) Fail(1, window);
  if (window < 0 || window >= kWindowCount) Fail(2, window);
  // The lower bound depends on the status: at 1 it is |1 - 1| = 0, so window 0 may be opened or
  // activated; at 0 it is 1, so window 0 cannot be closed or registered. Prompt contexts skip both
  // limits and may use numbers up to 22.
  if (kit.context == kContextNormal &&
      (window > kHighestCallerWindow || window < std::abs(kit.status - 1))) {
    Fail(2, window);
  }
}

}  // namespace kelvaro::kit
