// The kit's one state: the window table with its save areas, the active frame and the
// settings, the field editor's edit state, the input screens, and the platform the kit draws
// on. Every kit routine works on it; ResetKit starts it afresh.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "kit/fieldedit.h"
#include "kit/inptwind.h"
#include "platform/interface.h"

namespace kelvaro::kit {

constexpr int kWindowCount = 23;          // window numbers 0 to 22
constexpr int kHighestCallerWindow = 20;  // the numbers above are the kit's own
constexpr int kPromptWindow = 21;
constexpr int kSavedArea = 1000;  // base attribute of an area registered by SAVEWIND

struct WindowEntry {
  int top = 0;  // 0 = free
  int left = 0;
  int width = 0;
  int rows = 0;
  int textAttribute = 0;
  int baseAttribute = 0;  // kSavedArea for an area registered by SAVEWIND
  int borderCode = 0;
  int shadow = 0;
};

struct KitSettings {
  bool initialised = false;
  int snowFree = 0;
  int soundMode = 0;
  int shadowAttribute = 7;
  int hotKeyContrast = 0;
  char decimalCharacter = '.';
  int positionMarker = 0;
  int dateFormat = 0;
  int mouseMode = 1;
};

// The active window's frame as text coordinates use it (shadow removed, title bar skipped).
struct ActiveFrame {
  int window = -1;  // -1 = no active window
  int top = 0;
  int left = 0;
  int width = 0;
  int rows = 0;
  int textAttribute = 0;
  int baseAttribute = 0;
  int borderCode = 0;
};

// Caller contexts.
constexpr int kContextNormal = 0;
constexpr int kContextInputScreen = 3;
constexpr int kContextGetAnswer = 4;

// The terminal reports a mouse only where it has one; reports are simply absent otherwise.
struct MouseState {
  KeyCode leftButtonKey = key::kEnter;
  KeyCode rightButtonKey = key::kEscape;
  bool moved = false;  // the last key came from the mouse
};

struct KitState {
  Platform* platform = nullptr;
  // The window manager.
  std::array<WindowEntry, kWindowCount> table{};
  std::array<std::vector<Cell>, kWindowCount> saveAreas{};
  ActiveFrame active;
  KitSettings settings;
  MouseState mouse;
  int status = 0;   // 0 idle, 1 drawing, 2 prompt without frame, 3 shadow, 4 window won't fit
  int subCode = 0;  // pending fault detail
  int context = kContextNormal;
  int previousActive = -1;
  // The open in progress.
  int currentAttribute = 0;
  int currentStyle = 0;
  int currentShadow = 0;
  bool titleBar = false;
  // Internal text mode: hot-key position (0 = normal mode) and its attribute.
  int hotKeyPosition = 0;
  int hotKeyAttribute = 0;
  // The field editor and the input screens. A screen's table is made when the screen is first
  // defined, and kept for the definitions after it: ten tables of a hundred fields are more
  // than the rest of the kit's state, and few runs define them all.
  EditState editing;
  std::array<std::unique_ptr<InputScreen>, kInputScreenCount> inputScreens{};
};

KitState& State();
// The one reset: the kit draws on this platform from now on, with no window open, the
// settings as before the first INITWIND, no field being edited and no input screen defined
// (start-up and tests).
void ResetKit(Platform& platform);
// The platform the kit draws on, and its video memory.
Platform& Host();
VideoMemory& Video();

}  // namespace kelvaro::kit
