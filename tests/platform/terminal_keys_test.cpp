// Terminal key decoding: ncurses key codes and typed characters to PC key codes, and mouse
// reports to the kit's mouse events.
#include <curses.h>
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

#include "platform/keys.h"

namespace kelvaro {
namespace {

struct CursesKeyCase {
  int cursesKey;
  std::optional<KeyCode> expected;
};

TEST(TerminalKeys, CursesKeysBecomePcKeyCodes) {
  const CursesKeyCase cases[] = {
      {KEY_F(1), 59 * 256},
      {KEY_F(5), 63 * 256},
      {KEY_F(10), 68 * 256},
      {KEY_F(11), std::nullopt},
      {KEY_F(13), std::nullopt},
      {KEY_UP, 18432},
      {KEY_DOWN, 20480},
      {KEY_LEFT, 19200},
      {KEY_RIGHT, 19712},
      {KEY_PPAGE, 18688},
      {KEY_NPAGE, 20736},
      {KEY_HOME, 18176},
      {KEY_END, 20224},
      {KEY_IC, 20992},
      {KEY_DC, 21248},
      {KEY_A1, key::kHome},
      {KEY_FIND, key::kHome},
      {KEY_C1, key::kEnd},
      {KEY_SELECT, key::kEnd},
      {KEY_A3, key::kPageUp},
      {KEY_C3, key::kPageDown},
      {KEY_B2, std::nullopt},
      {KEY_BTAB, 15 * 256},
      {KEY_ENTER, 13},
      {KEY_BACKSPACE, 8},
      {kCursesCtrlHome, 119 * 256},
      {kCursesCtrlEnd, 117 * 256},
      {KEY_RESIZE, std::nullopt},
      {KEY_MOUSE, std::nullopt},
  };
  for (const CursesKeyCase& c : cases) {
    EXPECT_EQ(PcKeyFromCursesKey(c.cursesKey), c.expected) << "ncurses key " << c.cursesKey;
  }
}

struct CharacterCase {
  char32_t character;
  std::optional<KeyCode> expected;
};

TEST(TerminalKeys, TypedCharactersBecomeCodePage437Keys) {
  const CharacterCase cases[] = {
      {U'\r', 13},
      {U'\n', 13},
      {0x7F, 8},
      {0x08, 8},
      {U'\t', 9},
      {0x1B, 27},
      {0x01, 1},
      {0x1A, 26},
      {0x03, 3},
      {0x00, std::nullopt},
      {U' ', 32},
      {U'a', 'a'},
      {U'Z', 'Z'},
      {U'~', 126},
      {U'\u00E9', 0x82},  // é
      {U'\u00BD', 0xAB},
      {U'\u2591', 0xB0},
      {U'\u00A0', 0xFF},  // ½ ░ no-break space
      {U'\u03C0', 0xE3},
      {U'\u20AC', std::nullopt},  // π, and the euro sign it lacks
      {U'\u65E5', std::nullopt},
      {U'\U0001F600', std::nullopt},
      {0x85, std::nullopt},
      // Glyphs code page 437 shows for control codes are not control keys when typed.
      {U'\u263A', std::nullopt},
      {U'\u2302', std::nullopt},
      {U'\u2191', std::nullopt},
  };
  for (const CharacterCase& c : cases) {
    EXPECT_EQ(PcKeyFromCharacter(c.character), c.expected)
        << "U+" << std::hex << static_cast<unsigned>(c.character);
  }
}

TEST(TerminalKeys, EveryBoundSequenceGivesAPcKey) {
  std::map<std::string, int> seen;
  auto check = [&](std::span<const KeySequence> sequences) {
    for (const KeySequence& sequence : sequences) {
      const std::string text = sequence.sequence;
      ASSERT_GE(text.size(), 2u);
      EXPECT_EQ(text[0], '\033') << text.substr(1);
      EXPECT_TRUE(PcKeyFromCursesKey(sequence.cursesKey).has_value()) << text.substr(1);
      auto [it, fresh] = seen.emplace(text, sequence.cursesKey);
      EXPECT_TRUE(fresh || it->second == sequence.cursesKey) << "bound twice: " << text.substr(1);
    }
  };
  check(CommonKeySequences());
  check(ControlKeySequences());
  for (const char* ctrlHome : {"\033[1;5H", "\033[7^"}) EXPECT_EQ(seen[ctrlHome], kCursesCtrlHome);
  for (const char* ctrlEnd : {"\033[1;5F", "\033[8^"}) EXPECT_EQ(seen[ctrlEnd], kCursesCtrlEnd);
  for (const char* home : {"\033[1~", "\033[7~", "\033[H", "\033OH"})
    EXPECT_EQ(seen[home], KEY_HOME);
  for (const char* end : {"\033[4~", "\033[8~", "\033[F", "\033OF"}) EXPECT_EQ(seen[end], KEY_END);
}

TEST(TerminalKeys, MouseReportsGiveButtonsOnPressAndMotionInCounts) {
  using Change = MouseTracker::Change;
  struct Step {
    Change change;
    int column, row;
    bool left, right;
    int motionX, motionY;
  };
  const Step steps[] = {
      {Change::Move, 10, 5, false, false, 0, 0},  // the first report only sets the position
      {Change::Move, 12, 4, false, false, 16, -16}, {Change::LeftDown, 12, 4, true, false, 0, 0},
      {Change::Move, 11, 4, false, false, -8, 0},  // a held button is not reported again
      {Change::LeftUp, 11, 4, false, false, 0, 0},  {Change::RightDown, 11, 7, false, true, 0, 48},
      {Change::RightUp, 11, 7, false, false, 0, 0},
  };
  MouseTracker tracker;
  for (const Step& step : steps) {
    InputEvent event = tracker.report(step.change, step.column, step.row);
    EXPECT_EQ(event.kind, InputEvent::Kind::Mouse);
    EXPECT_EQ(event.leftButton, step.left) << step.column << "," << step.row;
    EXPECT_EQ(event.rightButton, step.right) << step.column << "," << step.row;
    EXPECT_EQ(event.motionX, step.motionX) << step.column << "," << step.row;
    EXPECT_EQ(event.motionY, step.motionY) << step.column << "," << step.row;
  }
}

}  // namespace
}  // namespace kelvaro
