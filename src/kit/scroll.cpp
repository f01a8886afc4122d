#include "kit/scroll.h"

#include <algorithm>
#include <array>

#include "kit/numbers.h"
#include "kit/screen.h"
#include "kit/state.h"
#include "kit/wind_rez.h"
#include "kit/winderr.h"
#include "platform/ascii.h"

namespace kelvaro::kit {
namespace {

// Sub-codes of the scroll menu's faults (reported as 20 + sub-code).
constexpr int kArrayDimension = 1;
constexpr int kNoEntries = 2;
constexpr int kTooNarrow = 3;
constexpr int kItemTooWide = 4;

constexpr int kMinimumWidth = 5;
constexpr char kChoiceMark = static_cast<char>(175);  // »
constexpr char kBlankMark = ' ';
constexpr char kHotKeyMarker = '@';
constexpr char kNoHotKey = '\0';
constexpr int kDividerLine = 1;

// The right border cell under the position marker is put back with the border's own vertical
// character; a borderless window gets character 0.
constexpr std::array<char, 3> kBorderVertical = {'\0', static_cast<char>(179),
                                                 static_cast<char>(186)};
constexpr char kMarkerFirst = 25;   // ↓: more below only
constexpr char kMarkerLast = 24;    // ↑: more above only
constexpr char kMarkerMiddle = 18;  // ↕

// What the list keeps of an item: its text is read again from the caller's items when it is
// drawn.
struct MenuItem {
  int hotKeyPosition = 2;  // 1-based in the displayed line, whose first cell is the mark
  char hotKey = kNoHotKey;
  char mark = kBlankMark;
  bool divider = false;
};

struct Colours {
  int line = 0;
  int bar = 0;
  int lineHotKey = 0;
  int barHotKey = 0;
};

Colours ColoursFor(int textAttribute, int hotAttribute, int hotKeyContrast) {
  const int normal = textAttribute & 127;
  const int inverse = (normal & 7) * 16 + normal / 16;
  Colours colours{normal, inverse, normal, inverse};
  if (hotAttribute != 0) {
    colours.lineHotKey = hotAttribute & 127;
    colours.barHotKey = (normal & 7) * 16 + (hotAttribute & 15);
  }
  // With contrast on, a bright hot-key colour gives way to the other colour of the pair, so
  // the hot key stands out on the line and on the bar alike.
  if (hotKeyContrast > 0 && (hotAttribute & 15) > 7) {
    colours.lineHotKey = inverse;
    colours.barHotKey = normal;
  }
  return colours;
}

// Writes into the active window in internal mode with an attribute of its own, leaving the
// window's text attribute as it was.
class AttributeScope {
 public:
  explicit AttributeScope(int attribute) : saved_(State().active.textAttribute) {
    State().active.textAttribute = attribute;
  }
  ~AttributeScope() { State().active.textAttribute = saved_; }
  AttributeScope(const AttributeScope&) = delete;
  AttributeScope& operator=(const AttributeScope&) = delete;

 private:
  int saved_;
};

void WriteInWindow(const std::string& text, int row, int column, int attribute,
                   int hotKeyPosition = 0, int hotKeyAttribute = 0) {
  AttributeScope scope(attribute);
  PrintUnchecked(text, row, column, hotKeyPosition, hotKeyAttribute);
}

class ScrollMenu {
 public:
  ScrollMenu(const ScrollSource& source, int count, int hotAttribute)
      : source_(source), count_(count) {
    const KitState& kit = State();
    const ActiveFrame& frame = kit.active;
    width_ = frame.width;
    page_ = std::max(1, frame.rows - 2);  // a frameless one-line window still gets a line
    style_ = std::clamp(frame.borderCode % 10, 0, 2);
    baseAttribute_ = frame.baseAttribute;
    positionMarker_ = kit.settings.positionMarker != 0;
    colours_ = ColoursFor(frame.textAttribute, hotAttribute, kit.settings.hotKeyContrast);
    fits_ = count_ <= page_;

    items_.resize(static_cast<std::size_t>(count_) + 1);
    for (int i = 1; i <= count_; ++i) {
      const std::string text = source_.text(static_cast<std::size_t>(i));
      MenuItem& item = items_[static_cast<std::size_t>(i)];
      const std::size_t marker = HotKeyMarker(text);
      const int limit = marker == std::string::npos ? width_ - 4 : width_ - 3;
      if (static_cast<int>(text.size()) > limit) KitFail(kGroupScroll, kItemTooWide);
      if (marker == std::string::npos) {
        item.hotKeyPosition = 2;
        item.hotKey = text.empty() ? kNoHotKey : UpperAscii(text[0]);
      } else {
        item.hotKeyPosition = static_cast<int>(marker) + 1;
        item.hotKey = UpperAscii(text[marker - 1]);
      }
      // A divider is a line across the window that the cursor steps over; it needs an item on
      // either side and a list that never scrolls, otherwise it is an ordinary item "-".
      if (text == "-" && i != 1 && i != count_ && fits_) {
        item.divider = true;
        item.hotKey = kNoHotKey;
      }
    }
  }

  // type is already upper-cased.
  void Run(const std::string& type, int& choice) {
    exactlySingle_ = type == "S";
    exactlyAtOnce_ = type == "A";
    if (choice < 1 || choice > count_) choice = 1;
    current_ = choice;
    if (type.find('S') != std::string::npos && count_ > 1) Item(current_).mark = kChoiceMark;

    const int first = fits_ ? 1 : std::max(1, choice - page_ + 1);
    DrawPage(first);
    line_ = current_ - first + 1;
    previousMarkerRow_ = 1;
    ShowCursor();

    bool hotKeyMatched = false;
    for (;;) {
      if (exactlyAtOnce_ && hotKeyMatched) {
        choice = current_;
        return;
      }
      const KeyCode pressed = GETKEY();
      const bool fromMouse = State().mouse.moved;
      int step = 0;
      hotKeyMatched = false;
      switch (pressed) {
        case key::kDown:
          if (current_ < count_) {
            step = 1;
          } else if (fromMouse) {
            continue;  // rolling the mouse past the end is not a mistake worth a beep
          } else if (fits_) {
            step = 1 - current_;
          }
          break;
        case key::kUp:
          if (current_ > 1) {
            step = -1;
          } else if (fromMouse) {
            continue;
          } else if (fits_) {
            step = count_ - current_;
          }
          break;
        case key::kPageDown:
          if (current_ < count_) step = 2 * page_ - line_;
          break;
        case key::kPageUp:
          if (current_ > 1) step = -(page_ + line_ - 1);
          break;
        case key::kEnd:
          step = count_ - current_;
          break;
        case key::kHome:
          step = 1 - current_;
          break;
        case key::kEscape:
          choice = 0;
          return;
        case key::kEnter:
          choice = current_;
          if (exactlySingle_) DrawItem(current_, line_, false);
          return;
        case key::kTab:
          if (exactlySingle_) {
            choice = count_ == 1 ? -1 : current_;
            DrawItem(current_, line_, false);
            return;
          }
          break;
        case key::kLeft:
        case key::kRight:
          break;
        default:
          if (pressed >= 1 && pressed <= 255) {
            const int match = FindHotKey(UpperAscii(static_cast<char>(pressed)));
            if (match > 0) {
              step = match - current_;
              hotKeyMatched = true;
            }
          }
          break;
      }
      if (step == 0) {
        // A hot key on the current item of an "A" list returns it at the top of the loop.
        if (!hotKeyMatched && count_ != 1) WINDBEEP();
        continue;
      }
      Move(step);
    }
  }

 private:
  MenuItem& Item(int index) { return items_[static_cast<std::size_t>(index)]; }

  // Only an "@" from the third character on marks a hot key, so an item may begin with a
  // character followed by a plain "@".
  static std::size_t HotKeyMarker(const std::string& text) {
    return text.size() > 2 ? text.find(kHotKeyMarker, 2) : std::string::npos;
  }

  // Hot keys only look forward, so pressing the current item's key again moves on to the next
  // item with the same key instead of standing still.
  int FindHotKey(char hotKey) {
    for (int i = exactlyAtOnce_ ? current_ : current_ + 1; i <= count_; ++i) {
      if (Item(i).hotKey == hotKey) return i;
    }
    return 0;
  }

  void DrawItem(int index, int line, bool bar) {
    MenuItem& item = Item(index);
    if (item.divider) {
      int lineType = kDividerLine;
      LINEW(line, lineType);
      return;
    }
    std::string text = source_.text(static_cast<std::size_t>(index));
    if (const std::size_t marker = HotKeyMarker(text); marker != std::string::npos) {
      text.erase(marker, 1);
    }
    std::string shown = item.mark + text;
    shown.resize(static_cast<std::size_t>(width_ - 2), ' ');
    const int lineAttribute = bar ? colours_.bar : colours_.line;
    const int hotAttribute = bar ? colours_.barHotKey : colours_.lineHotKey;
    // The hot key ends the first write, so a plain "@" that follows it is shown as it is.
    const std::size_t split = static_cast<std::size_t>(item.hotKeyPosition);
    WriteInWindow(shown.substr(0, split), line, 1, lineAttribute, item.hotKeyPosition,
                  hotAttribute);
    WriteInWindow(shown.substr(split), line, 1 + item.hotKeyPosition, lineAttribute);
  }

  // Shows items first onward, at most a page and not past the end; lines below the last item
  // keep what they showed.
  void DrawPage(int first) {
    for (int line = 1; line <= page_ && first + line - 1 <= count_; ++line) {
      DrawItem(first + line - 1, line, false);
    }
  }

  void ShowCursor() {
    const int direction = lastStep_ < 0 ? -1 : 1;
    while (Item(current_).divider) {
      current_ += direction;
      line_ += direction;
    }
    if (count_ > 1) {
      if (exactlySingle_) Item(current_).mark = kChoiceMark;
      if (positionMarker_) {
        const int markerRow = static_cast<int>(
            Floor(static_cast<double>(current_ - 1) * (page_ - 1) / (count_ - 1) + 1.5));
        WriteInWindow(std::string(1, kBorderVertical[static_cast<std::size_t>(style_)]),
                      previousMarkerRow_, width_ - 1, baseAttribute_);
        if (style_ != 0) {
          const char marker = current_ == 1        ? kMarkerFirst
                              : current_ == count_ ? kMarkerLast
                                                   : kMarkerMiddle;
          WriteInWindow(std::string(1, marker), markerRow, width_ - 1, baseAttribute_);
        }
        previousMarkerRow_ = markerRow;
      }
    }
    DrawItem(current_, line_, true);
  }

  void Move(int step) {
    if (exactlySingle_) Item(current_).mark = kBlankMark;
    DrawItem(current_, line_, false);
    lastStep_ = step;
    current_ = std::clamp(current_ + step, 1, count_);
    const int newLine = line_ + step;
    if (newLine >= 1 && newLine <= page_) {
      line_ = newLine;
    } else if (newLine < 1) {
      DrawPage(current_);
      line_ = 1;
    } else {
      const int first = std::max(1, current_ - page_ + 1);
      DrawPage(first);
      line_ = current_ - first + 1;
    }
    ShowCursor();
  }

  const ScrollSource& source_;
  std::vector<MenuItem> items_;
  int count_;
  bool exactlySingle_ = false;
  bool exactlyAtOnce_ = false;
  int width_ = 0;
  int page_ = 1;
  int style_ = 0;
  int baseAttribute_ = 0;
  bool positionMarker_ = false;
  bool fits_ = false;
  Colours colours_;
  int current_ = 1;
  int line_ = 1;
  int lastStep_ = 1;
  int previousMarkerRow_ = 1;
};

}  // namespace

void SCRLWIND(const ScrollSource& items, int count, std::string& type, int& choice,
              int hotAttribute) {
  const KitState& kit = State();
  if (kit.active.window < 0) WINDERR(kGroupNoActiveWindow);
  if (static_cast<long long>(items.size()) <= count) KitFail(kGroupScroll, kArrayDimension);
  if (count < 1) KitFail(kGroupScroll, kNoEntries);
  if (kit.active.width < kMinimumWidth) KitFail(kGroupScroll, kTooNarrow);
  ScrollMenu menu(items, count, hotAttribute);
  for (char& c : type) c = UpperAscii(c);
  menu.Run(type, choice);
}

}  // namespace kelvaro::kit
