// Test helpers for the field editor and the input screens: keys written as a user types
// them, and a platform that remembers what the screen showed whenever it waited for a key.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "kit/state.h"
#include "platform/scripted.h"

namespace kelvaro::kit::fieldtest {

// One step of a script: a text typed character by character, or one key.
struct Key {
  std::string text;
  KeyCode code = 0;
  Key(const char* typed) : text(typed) {}  // NOLINT: scripts read best as plain literals
  Key(KeyCode pressed) : code(pressed) {}  // NOLINT
};

inline void Feed(ScriptedPlatform& platform, const std::vector<Key>& keys) {
  for (const Key& key : keys) {
    if (key.text.empty()) {
      platform.press(key.code);
    } else {
      platform.type(key.text);
    }
  }
}

constexpr KeyCode kCtrlE = 5;
constexpr KeyCode kSpace = ' ';

// Remembers the screen, the cursor and the prompt window's entry each time a key is read.
class WatchingPlatform : public ScriptedPlatform {
 public:
  InputEvent nextInput() override {
    if (keysLeft() > 0) {
      seen.push_back(video());
      promptWindow.push_back(State().table[kPromptWindow]);
    }
    return ScriptedPlatform::nextInput();
  }
  std::vector<VideoMemory> seen;
  std::vector<WindowEntry> promptWindow;
};

}  // namespace kelvaro::kit::fieldtest
