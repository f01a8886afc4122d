// Terminal key decoding: the terminal's bytes, its terminfo key strings and typed characters
// to PC key codes, Alt keys, terminal strings and long sequences dropped, and mouse reports to
// the kit's mouse events.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/key_decoder.h"
#include "platform/keys.h"
#include "platform/terminfo.h"

namespace kelvaro {
namespace {

// A terminfo entry as a test gives it: capability names and their strings.
const std::map<std::string, std::string>* gEntry = nullptr;

std::string FromEntry(const char* name) {
  const auto found = gEntry->find(name);
  return found == gEntry->end() ? std::string() : found->second;
}

// What the key strings of an entry make of some bytes, the first string of the bytes winning.
std::optional<KeyCode> KeyOf(const std::vector<KeyString>& keys, const std::string& bytes) {
  for (const KeyString& key : keys) {
    if (key.bytes == bytes) return key.key;
  }
  return std::nullopt;
}

struct EntryKeyCase {
  std::string bytes;
  std::optional<KeyCode> expected;
  const char* why;
};

TEST(TerminalKeys, TheEntrysKeyStringsBecomePcKeysStraight) {
  const std::map<std::string, std::string> entry = {
      {"kf1", "\033OP"},      {"kf10", "\033[21~"}, {"kf11", "\033[23~"},  {"kcuu1", "\033OA"},
      {"kcud1", "\033OB"},    {"ka1", "\033Ow"},    {"kc3", "\033Os"},     {"kb2", "\033OE"},
      {"kfnd", "\033[1~"},    {"kslt", "\033[4~"},  {"kcbt", "\033[Z"},    {"kent", "\033OM"},
      {"kbs", "\x7f"},        {"kich1", "\033[2~"}, {"kdch1", "\033[3~"},  {"kHOM5", "\033[1;5H"},
      {"kEND5", "\033[1;5F"}, {"kend", "\033[7^"},  {"khome", "\033[9~"},  {"kpp", "\033[5~"},
      {"knp", "\033[6~"},     {"kmous", "\033[M"},  {"kLFT", "\033[1;2D"},
  };
  gEntry = &entry;
  const std::vector<KeyString> keys = TerminalKeyStrings(FromEntry);
  gEntry = nullptr;
  const EntryKeyCase cases[] = {
      {"\033OP", key::kF1, "kf1"},
      {"\033[21~", key::kF10, "kf10"},
      {"\033[23~", std::nullopt, "kf11: no PC key, dropped"},
      {"\033OA", key::kUp, "kcuu1"},
      {"\033Ow", key::kHome, "the keypad's corner"},
      {"\033Os", key::kPageDown, "the keypad's corner"},
      {"\033OE", std::nullopt, "the keypad's middle key"},
      {"\033[1~", key::kHome, "Find"},
      {"\033[4~", key::kEnd, "Select"},
      {"\033[Z", key::kShiftTab, "kcbt"},
      {"\033OM", key::kEnter, "kent"},
      {"\x7f", key::kBackspace, "kbs"},
      {"\033[1;5H", key::kCtrlHome, "kHOM5"},
      {"\033[1;5F", key::kCtrlEnd, "kEND5"},
      // Ctrl-End's sequence across terminals comes before the entry's End.
      {"\033[7^", key::kCtrlHome, "the program's Ctrl-Home before the entry's kend"},
      {"\033[9~", key::kHome, "the entry's khome"},
      {"\033[7~", key::kHome, "the common table where the entry has nothing"},
      {"\033Ox", key::kUp, "the application keypad"},
  };
  for (const EntryKeyCase& c : cases) {
    EXPECT_EQ(KeyOf(keys, c.bytes), c.expected) << c.why;
  }
  // Capabilities the program does not know are not read: no mouse, no shifted keys.
  for (const char* unknown : {"\033[M", "\033[1;2D"}) {
    for (const KeyString& key : keys) EXPECT_NE(key.bytes, unknown);
  }
}

struct CharacterCase {
  char32_t character;
  std::optional<KeyCode> expected;
};

// ASCII and the control codes keep their own numbers, apart from line feed, which becomes Enter's
// 13, and DEL, which becomes Backspace's 8. Anything beyond ASCII is looked up in code page 437,
// so U+00E9 gives 0x82, and a character without a place there gives nothing, as NUL does.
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

TEST(TerminalKeys, EveryBuiltInSequenceIsAnEscapeSequenceOfOneKey) {
  std::map<std::string, std::optional<KeyCode>> seen;
  auto check = [&](std::span<const KeySequence> sequences) {
    for (const KeySequence& sequence : sequences) {
      const std::string text = sequence.sequence;
      ASSERT_GE(text.size(), 2u);
      EXPECT_EQ(text[0], '\033') << text.substr(1);
      auto [it, fresh] = seen.emplace(text, sequence.key);
      EXPECT_TRUE(fresh) << "listed twice: " << text.substr(1);
    }
  };
  check(CommonKeySequences());
  check(ControlKeySequences());
  check(ApplicationKeypadSequences());
  for (const char* ctrlHome : {"\033[1;5H", "\033[7^"}) EXPECT_EQ(seen[ctrlHome], key::kCtrlHome);
  for (const char* ctrlEnd : {"\033[1;5F", "\033[8^"}) EXPECT_EQ(seen[ctrlEnd], key::kCtrlEnd);
  for (const char* home : {"\033[1~", "\033[7~", "\033[H", "\033OH"})
    EXPECT_EQ(seen[home], key::kHome);
  for (const char* end : {"\033[4~", "\033[8~", "\033[F", "\033OF"})
    EXPECT_EQ(seen[end], key::kEnd);
}

// Motion is the difference from the report before, at 8 counts a column and 16 a row: from 10,5 to
// 12,4 is 2 * 8 = 16 across and -1 * 16 = -16 down. A press that also moves carries both, as
// RightDown does with 3 rows, 48 counts.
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
  // One tracker has to serve all the steps, in order, because it remembers the last position.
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

struct AltCase {
  KeyCode key;
  std::optional<KeyCode> expected;
};

// Letters and signs take the scan code of their key, so 's' and 'S' both give 31 * 256. The digits
// run from 120 for '1' to 129 for '0'. Function and cursor keys move to codes of their own: F1
// from 59 to 104, Up from 72 to 152. Space, Ctrl letters, characters beyond ASCII and keys already
// shifted have no Alt form.
TEST(TerminalKeys, AltFormsAreThePcKeyboardsExtendedCodes) {
  const AltCase cases[] = {
      {'s', 31 * 256},
      {'S', 31 * 256},
      {'x', 45 * 256},
      {'q', 16 * 256},
      {'m', 50 * 256},
      {'1', 120 * 256},
      {'0', 129 * 256},
      {'!', 120 * 256},  // Shift does not change Alt's code
      {'-', 130 * 256},
      {'+', 131 * 256},
      {'[', 26 * 256},
      {'/', 53 * 256},
      {key::kEnter, 28 * 256},
      {key::kBackspace, 14 * 256},
      {key::kTab, 165 * 256},
      {key::kEscape, 1 * 256},
      {key::kF1, 104 * 256},
      {key::kF10, 113 * 256},
      {key::kUp, 152 * 256},
      {key::kDelete, 163 * 256},
      {' ', std::nullopt},
      {5, std::nullopt},  // Ctrl-E
      {0x82, std::nullopt},
      {key::kShiftTab, std::nullopt},
      {key::kCtrlHome, std::nullopt},
  };
  for (const AltCase& c : cases) {
    EXPECT_EQ(AltFormOf(c.key), c.expected) << "key " << c.key;
  }
}

// An Alt key is an extended code none of the kit's keys has, so menus refuse it and fields
// ignore it.
TEST(TerminalKeys, NoAltFormIsAKeyTheKitActsOn) {
  // A key constant added to the kit belongs in this list too, or a clash between it and an Alt
  // code goes unnoticed.
  const KeyCode kitKeys[] = {
      key::kF1,     key::kF2,     key::kF3,      key::kF4,       key::kF5,      key::kF6,
      key::kF7,     key::kF8,     key::kF9,      key::kF10,      key::kHome,    key::kUp,
      key::kPageUp, key::kLeft,   key::kRight,   key::kEnd,      key::kDown,    key::kPageDown,
      key::kInsert, key::kDelete, key::kCtrlEnd, key::kCtrlHome, key::kShiftTab};
  std::vector<KeyCode> keys;
  // The single-byte codes cover typed characters and control keys; the extended keys are added
  // after them.
  for (KeyCode code = 1; code < 256; ++code) keys.push_back(code);
  keys.insert(keys.end(), std::begin(kitKeys), std::end(kitKeys));
  for (KeyCode code : keys) {
    const std::optional<KeyCode> alt = AltFormOf(code);
    if (!alt) continue;
    // A value of at least 256 with a zero low byte cannot equal a typed character, which stays
    // below 256. The loop below then rules out the extended keys: Alt-F1, for one, is 104 * 256,
    // away from F1's 59 * 256.
    EXPECT_GE(*alt, 256) << "key " << code;
    EXPECT_EQ(*alt % 256, 0) << "key " << code;
    for (KeyCode kitKey : kitKeys) EXPECT_NE(*alt, kitKey) << "key " << code;
  }
}

// What the key reader made of some bytes, one entry a key or mouse report.
std::string Describe(const InputEvent& event) {
  // The longest mouse text, with both buttons and two 32-bit numbers, is 40 characters, so nothing
  // is cut. Alt-S reads "key 0x1F00", a left press "mouse left +0,+0".
  char text[64];
  if (event.kind == InputEvent::Kind::Key) {
    std::snprintf(text, sizeof text, "key 0x%04X", static_cast<unsigned>(event.key));
  } else {
    std::snprintf(text, sizeof text, "mouse%s%s %+d,%+d", event.leftButton ? " left" : "",
                  event.rightButton ? " right" : "", event.motionX, event.motionY);
  }
  return text;
}

// Expected keys and mouse reports pass through Describe as well, so both sides of a comparison are
// in one form and a failure prints readable lists.
std::string Key(KeyCode code) {
  return Describe(InputEvent::Key(code));
}

std::string Mouse(bool left, bool right, int motionX, int motionY) {
  InputEvent event;
  event.kind = InputEvent::Kind::Mouse;
  event.leftButton = left;
  event.rightButton = right;
  event.motionX = motionX;
  event.motionY = motionY;
  return Describe(event);
}

// One write by the terminal and the moment it arrives. Times within a case must not go backwards,
// since Decode uses them as its clock.
struct Chunk {
  std::string bytes;
  std::int64_t time;  // milliseconds
};

struct DecoderCase {
  const char* name;
  std::vector<Chunk> chunks;
  std::vector<std::string> expected;
  bool mouse = true;
  bool linuxBackTab = false;  // the terminal's back-tab is ESC Tab, as on the Linux console
};

// GoogleTest finds this by the argument's namespace and prints the case's name with it in place of
// the raw bytes.
void PrintTo(const DecoderCase& decoderCase, std::ostream* out) {
  *out << decoderCase.name;
}

// A few of xterm's key strings, as its entry gives them, with the program's own tables.
std::vector<KeyString> XtermKeys() {
  std::vector<KeyString> keys = {
      {"\033[A", key::kUp},
      {"\033[B", key::kDown},
      {"\033OA", key::kUp},
      {"\033OB", key::kDown},
      {"\033[1~", key::kHome},
      {"\033[4~", key::kEnd},
      {"\033[1;5H", key::kCtrlHome},
      {"\033[21~", key::kF10},
      {"\033[23~", std::nullopt},
      {"\033[Z", key::kShiftTab},
      {"\033OM", key::kEnter},
      {"\x7f", key::kBackspace},
      {"\x9b"
       "A",
       key::kUp},  // an eight-bit form, never taken
  };
  for (const KeySequence& sequence : ApplicationKeypadSequences()) {
    keys.push_back({sequence.sequence, sequence.key});
  }
  for (const KeySequence& sequence : CommonKeySequences()) {
    keys.push_back({sequence.sequence, sequence.key});
  }
  return keys;
}

// Milliseconds. The cases place their chunks on either side of it: 20 joins an ESC to the next
// byte, 40 parts them.
constexpr int kDelay = 25;

std::vector<std::string> Decode(const DecoderCase& decoderCase) {
  std::vector<KeyString> keys = XtermKeys();
  if (decoderCase.linuxBackTab) keys.insert(keys.begin(), {"\033\t", key::kShiftTab});
  KeyDecoder decoder(keys, decoderCase.mouse, kDelay);
  std::vector<std::string> decoded;
  std::int64_t now = 0;
  for (const Chunk& chunk : decoderCase.chunks) {
    // What was there is read before the next bytes come, as a waiting program reads it.
    while (std::optional<InputEvent> event = decoder.next(chunk.time)) {
      decoded.push_back(Describe(*event));
    }
    decoder.feed(chunk.bytes, chunk.time);
    now = chunk.time;
    while (std::optional<InputEvent> event = decoder.next(now)) decoded.push_back(Describe(*event));
  }
  while (std::optional<InputEvent> event = decoder.next(now + 1000)) {
    decoded.push_back(Describe(*event));
  }
  return decoded;
}

class KeyDecoderTest : public ::testing::TestWithParam<DecoderCase> {};

TEST_P(KeyDecoderTest, ReadsTheBytesAsKeys) {
  EXPECT_EQ(Decode(GetParam()), GetParam().expected);
}

const DecoderCase kDecoderCases[] = {
    {"LoneEscIsEsc", {{"\033", 0}}, {Key(27)}},
    {"EscThenALetterLaterIsEscAndTheLetter", {{"\033", 0}, {"s", 40}}, {Key(27), Key('s')}},
    {"EscAndALetterInOneWriteIsAlt", {{"\033s", 0}}, {Key(31 * 256)}},
    {"EscAndALetterWithinTheDelayIsAlt", {{"\033", 0}, {"s", 20}}, {Key(31 * 256)}},
    {"AltShiftLetter", {{"\033S", 0}}, {Key(31 * 256)}},
    {"AltEnter", {{"\033\r", 0}}, {Key(28 * 256)}},
    {"AltDigit", {{"\0337", 0}}, {Key(126 * 256)}},
    {"AltBackspace", {{"\033\x7f", 0}}, {Key(14 * 256)}},
    {"AltTab", {{"\033\t", 0}}, {Key(165 * 256)}},
    {"AltBracketAlone", {{"\033[", 0}}, {Key(26 * 256)}},
    {"AltOAlone", {{"\033O", 0}}, {Key(24 * 256)}},
    {"AltUp", {{"\033\033[A", 0}}, {Key(152 * 256)}},
    {"AltEsc", {{"\033\033", 0}}, {Key(1 * 256)}},
    {"AltSpaceIsDropped", {{"\033 x", 0}}, {Key('x')}},
    {"AltCtrlLetterIsDropped", {{"\033\x05", 0}}, {}},
    {"AltWithABeyondAsciiCharacterIsDropped", {{"\033\xc3\xa9", 0}}, {}},
    {"BackTabOfTheLinuxConsole", {{"\033\t", 0}}, {Key(key::kShiftTab)}, true, true},
    {"KeyStrings",
     {{"\033[A\033OB\033[1;5H\033[21~\033[Z\033OM\x7f", 0}},
     {Key(key::kUp), Key(key::kDown), Key(key::kCtrlHome), Key(key::kF10), Key(key::kShiftTab),
      Key(key::kEnter), Key(key::kBackspace)}},
    {"AKeyStringInPieces", {{"\033[", 0}, {"1", 10}, {"~", 20}}, {Key(key::kHome)}},
    {"AKeyThisProgramHasNoCodeForIsDropped", {{"\033[23~x", 0}}, {Key('x')}},
    {"ASequenceNoKeyStringNamesIsDropped", {{"\033[1;3Ax\033O5Py", 0}}, {Key('x'), Key('y')}},
    {"ASequenceTheDelayCutsShortIsDropped", {{"\033[1", 0}, {"~", 100}}, {Key('~')}},
    {"EightBitFormsAreNotKeyStrings",
     {{"\x9b"
       "A",
       0}},
     {Key('A')}},
    {"TextAndKeysInOneWrite",
     {{"ab\r\033[Bc", 0}},
     {Key('a'), Key('b'), Key(key::kEnter), Key(key::kDown), Key('c')}},
    {"Utf8", {{"\xc3\xa9\xe2\x96\x91", 0}}, {Key(0x82), Key(0xB0)}},
    {"Utf8InPieces", {{"\xc3", 0}, {"\xa9", 10}}, {Key(0x82)}},
    {"BrokenUtf8IsDropped",
     {{"\xff\xc3"
       "A\xe2\x96",
       0}},
     {Key('A')}},
    {"X10Report",
     {{"\033[M !!\033[M#\"\"", 0}},
     {Mouse(true, false, 0, 0), Mouse(false, false, 8, 16)}},
    {"SgrReports",
     {{"\033[<0;30;12M\033[<0;30;12m\033[<2;31;12M", 0}},
     {Mouse(true, false, 0, 0), Mouse(false, false, 0, 0), Mouse(false, true, 8, 0)}},
    {"MotionGivesCounts",
     {{"\033[<35;10;5M\033[<35;12;4M\033[<32;12;6M", 0}},
     {Mouse(false, false, 0, 0), Mouse(false, false, 16, -16), Mouse(false, false, 0, 32)}},
    {"WheelAndMiddleButtonAreDropped", {{"\033[<64;10;5M\033[<1;10;5M\033[<1;10;5m", 0}}, {}},
    {"TornX10ReportThenDown", {{"\033[M!", 0}, {"\033[B", 100}}, {Key(key::kDown)}},
    {"TornX10ReportAloneThenDown", {{"\033[M", 0}, {"\033[B", 100}}, {Key(key::kDown)}},
    {"TornSgrReportThenDown", {{"\033[<0;30", 0}, {"\033[B", 100}}, {Key(key::kDown)}},
    {"SgrReportBrokenByAKey", {{"\033[<0;30\r", 0}}, {Key(key::kEnter)}},
    {"WithoutAMouseAReportIsASequenceDropped", {{"\033[<0;30;12Mx", 0}}, {Key('x')}, false},
    // Terminal strings, read to their end and dropped.
    {"OscEndedByBel", {{"\033]0;title\007x", 0}}, {Key('x')}},
    {"OscEndedBySt", {{"\033]11;rgb:0000/0000/0000\033\\x", 0}}, {Key('x')}},
    {"OscEndedByC1St", {{"\033]0;t\xc2\x9cx", 0}}, {Key('x')}},
    {"OscWithUtf8", {{"\033]0;\xc3\x9c\xc3\x89\007x", 0}}, {Key('x')}},
    {"DcsReply", {{"\033P1$r0m\033\\x", 0}}, {Key('x')}},
    {"Apc", {{"\033_Gi=1;OK\033\\x", 0}}, {Key('x')}},
    {"Pm", {{"\033^private\033\\x", 0}}, {Key('x')}},
    {"Sos", {{"\033Xanything\033\\x", 0}}, {Key('x')}},
    {"OscInPieces", {{"\033]0;ti", 0}, {"tle", 10}, {"\007x", 20}}, {Key('x')}},
    {"StInPieces", {{"\033]0;t\033", 0}, {"\\x", 10}}, {Key('x')}},
    {"CanCancelsAString", {{"\033]0;t\x18x", 0}}, {Key('x')}},
    {"AStringEndsAtTheNextSequence", {{"\033]0;title\033[Bx", 0}}, {Key(key::kDown), Key('x')}},
    {"AStringWhoseEndIsLostEndsAtAPause", {{"\033]0;title", 0}, {"x", 1000}}, {Key('x')}},
    {"StringIntroducersAloneAreNoAltKeys",
     {{"\033]", 0},
      {"\033P", 1000},
      {"\033_", 2000},
      {"\033^", 3000},
      {"\033X", 4000},
      {"x", 5000}},
     {Key('x')}},
    {"AltBeforeAString", {{"\033\033]0;t\007x", 0}}, {Key('x')}},
    // Control sequences of any length, dropped whole.
    {"LongControlSequence", {{"\033[" + std::string(296, '1') + "~x", 0}}, {Key('x')}},
    {"LongControlSequenceInPieces",
     {{"\033[" + std::string(100, ';'), 0},
      {std::string(100, '2'), 5},
      {std::string(96, '3') + "~", 10},
      {"x", 15}},
     {Key('x')}},
    {"LongControlSequenceBrokenByAKey",
     {{"\033[" + std::string(200, '1') + "\r", 0}},
     {Key(key::kEnter)}},
    {"LongMouseReport", {{"\033[<0;" + std::string(290, '1') + ";5Mx", 0}}, {Key('x')}},
    {"MouseReportOfManyNumbers", {{"\033[<0;30;12;7Mx", 0}}, {Key('x')}},
    {"MouseReportBeyondAnyScreen", {{"\033[<0;123456;5Mx", 0}}, {Key('x')}},
    {"MouseReportWithAnotherFinalByte", {{"\033[<0;30;12Hx", 0}}, {Key('x')}},
    // The VT100 application keypad, as the PC keypad's keys.
    {"ApplicationKeypad",
     {{"\033Ox\033Or\033Ot\033Ov\033Ow\033Oq\033Oy\033Os\033Op\033On\033Ou", 0}},
     {Key(key::kUp), Key(key::kDown), Key(key::kLeft), Key(key::kRight), Key(key::kHome),
      Key(key::kEnd), Key(key::kPageUp), Key(key::kPageDown), Key(key::kInsert),
      Key(key::kDelete)}},
    {"ApplicationKeypadOperators",
     {{"\033Om\033Ok\033Oj\033Oo\033Ol\033OM", 0}},
     {Key('-'), Key('+'), Key('*'), Key('/'), Key(','), Key(key::kEnter)}},
    // The C1 introducers in UTF-8, read as their ESC forms.
    {"C1Csi",
     {{"\xc2\x9b"
       "B\xc2\x9b"
       "21~",
       0}},
     {Key(key::kDown), Key(key::kF10)}},
    {"C1Ss3",
     {{"\xc2\x8f"
       "A\xc2\x8f"
       "r",
       0}},
     {Key(key::kUp), Key(key::kDown)}},
    {"C1OscEndedByC1St",
     {{"AB\xc2\x9d"
       "0;title\xc2\x9c"
       "C",
       0}},
     {Key('A'), Key('B'), Key('C')}},
    {"C1OscEndedByBel",
     {{"\xc2\x9d"
       "0;title\007x",
       0}},
     {Key('x')}},
    {"C1OscEndedByEscSt",
     {{"\xc2\x9d"
       "0;title\033\\x",
       0}},
     {Key('x')}},
    {"C1Dcs",
     {{"\xc2\x90"
       "1$r0m\xc2\x9c"
       "x",
       0}},
     {Key('x')}},
    {"C1Apc",
     {{"\xc2\x9f"
       "Gi=1;OK\xc2\x9c"
       "x",
       0}},
     {Key('x')}},
    {"C1Pm",
     {{"\xc2\x9e"
       "private\xc2\x9c"
       "x",
       0}},
     {Key('x')}},
    {"C1Sos",
     {{"\xc2\x98"
       "anything\xc2\x9c"
       "x",
       0}},
     {Key('x')}},
    {"C1IntroducerInPieces",
     {{"AB\xc2", 0},
      {"\x9d"
       "0;title\007C",
       5}},
     {Key('A'), Key('B'), Key('C')}},
    {"C1StInPieces",
     {{"\xc2\x9d"
       "0;t\xc2",
       0},
      {"\x9c"
       "x",
       5}},
     {Key('x')}},
    {"C1CsiLongSequence", {{"\xc2\x9b" + std::string(200, '1') + "~x", 0}}, {Key('x')}},
    {"C1CsiMouseReport", {{"\xc2\x9b<0;30;12M", 0}}, {Mouse(true, false, 0, 0)}},
    {"OtherC1ControlsAreDropped", {{"\xc2\x85\xc2\x9ax", 0}}, {Key('x')}},
    {"CharactersAfterC2StayCharacters", {{"\xc2\xa0\xc2\xbd", 0}}, {Key(0xFF), Key(0xAB)}},
    {"C1CsiCutShortByThePauseIsDropped",
     {{"\xc2", 0},
      {"\x9b"
       "A",
       100}},
     {Key('A')}},
};

INSTANTIATE_TEST_SUITE_P(Bytes, KeyDecoderTest, ::testing::ValuesIn(kDecoderCases),
                         [](const ::testing::TestParamInfo<DecoderCase>& info) {
                           // The name becomes part of the test's name, so it has to be unique and
                           // made of letters, digits and underscores only.
                           return std::string(info.param.name);
                         });

// The delay is inclusive: an ESC that came at 1000 is still open at 1025 and is settled at 1026,
// which is the deadline given. With no bytes held there is no deadline, before and after.
TEST(KeyDecoder, WaitsForTheEscapeDelayBeforeTakingALoneEsc) {
  KeyDecoder decoder(XtermKeys(), true, kDelay);
  EXPECT_EQ(decoder.deadline(), std::nullopt);
  decoder.feed("\033", 1000);
  EXPECT_EQ(decoder.next(1000), std::nullopt);
  EXPECT_EQ(decoder.next(1000 + kDelay), std::nullopt);
  // This has to be an ASSERT, since the next line dereferences the deadline.
  ASSERT_EQ(decoder.deadline(), 1000 + kDelay + 1);
  const std::optional<InputEvent> escape = decoder.next(*decoder.deadline());
  ASSERT_TRUE(escape.has_value());
  EXPECT_EQ(escape->key, key::kEscape);
  EXPECT_EQ(decoder.deadline(), std::nullopt);
}

// Bytes keep the time they came, however late they are read.
TEST(KeyDecoder, BytesReadLateKeepTheirTimes) {
  // All four writes are fed before the first read, at 60. The first ESC and the "s" came 40 ms
  // apart, so they are two keys; the second ESC and "[B" came 10 ms apart, so they are Down.
  KeyDecoder decoder(XtermKeys(), true, kDelay);
  decoder.feed("\033", 0);
  decoder.feed("s", 40);
  decoder.feed("\033", 50);
  decoder.feed("[B", 60);
  std::vector<std::string> decoded;
  while (std::optional<InputEvent> event = decoder.next(60)) decoded.push_back(Describe(*event));
  EXPECT_EQ(decoded, (std::vector<std::string>{Key(key::kEscape), Key('s'), Key(key::kDown)}));
}

// Without an escape delay only the bytes of one write make one key.
TEST(KeyDecoder, NoEscapeDelayTakesWhatCameTogether) {
  KeyDecoder decoder(XtermKeys(), true, 0);
  decoder.feed("\033s", 0);
  EXPECT_EQ(Describe(decoder.next(0).value()), Key(31 * 256));
  decoder.feed("\033", 5);
  // Even with no delay an ESC is held during the millisecond it came in. At 6 it is 1 ms old, more
  // than the 0 allowed, so the "s" of that moment no longer joins it.
  EXPECT_EQ(decoder.next(5), std::nullopt);
  decoder.feed("s", 6);
  EXPECT_EQ(Describe(decoder.next(6).value()), Key(key::kEscape));
  EXPECT_EQ(Describe(decoder.next(6).value()), Key('s'));
}

struct KeypadKey {
  const char* name;
  const char* bytes;  // what the key sends with the keypad in application mode
  std::optional<KeyCode> expected;
};

// Under the real terminfo entries, which name the keypad's strings for keys of their own
// choosing (vt100, vt102 and mlterm give its bottom keys as the corners: ka1 ESC O q, kc1 ESC O
// p, kc3 ESC O n), each key of the application keypad is its PC keypad key with NumLock off.
TEST(TerminalKeys, TheApplicationKeypadMeansItsKeysUnderEveryEntry) {
  const KeypadKey keypad[] = {
      {"0 (Ins)", "\033Op", key::kInsert},
      {"1 (End)", "\033Oq", key::kEnd},
      {"2 (Down)", "\033Or", key::kDown},
      {"3 (PgDn)", "\033Os", key::kPageDown},
      {"4 (Left)", "\033Ot", key::kLeft},
      {"5", "\033Ou", std::nullopt},
      {"6 (Right)", "\033Ov", key::kRight},
      {"7 (Home)", "\033Ow", key::kHome},
      {"8 (Up)", "\033Ox", key::kUp},
      {"9 (PgUp)", "\033Oy", key::kPageUp},
      {". (Del)", "\033On", key::kDelete},
      {"Enter", "\033OM", key::kEnter},
      {"-", "\033Om", '-'},
  };
  for (const char* term :
       {"mlterm", "vt100", "vt102", "xterm", "xterm-256color", "rxvt-unicode-256color", "screen"}) {
    ASSERT_EQ(LoadTerminfo(term, STDOUT_FILENO), "")
        << term << ": its terminfo entry is missing (Debian's ncurses-term has them)";
    std::vector<KeyString> keys = TerminalKeyStrings(Capability);
    ReleaseTerminfo();
    KeyDecoder decoder(std::move(keys), false, kDelay);
    std::int64_t now = 0;
    for (const KeypadKey& key : keypad) {
      now += 1000;
      decoder.feed(key.bytes, now);
      const std::optional<InputEvent> event = decoder.next(now + kDelay + 1);
      if (key.expected) {
        ASSERT_TRUE(event.has_value()) << term << ", keypad " << key.name;
        EXPECT_EQ(Describe(*event), Key(*key.expected)) << term << ", keypad " << key.name;
      } else {
        EXPECT_FALSE(event.has_value()) << term << ", keypad " << key.name;
      }
    }
  }
}

}  // namespace
}  // namespace kelvaro
