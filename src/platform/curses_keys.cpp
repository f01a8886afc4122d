#include "platform/curses_keys.h"

#define NCURSES_NOMACROS
#include <curses.h>
// term.h names every capability as a macro; nothing below uses those names.
#include <term.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

namespace kelvaro {
namespace {

// Every ncurses key code the key strings of a terminfo entry can have: its extended keys are
// numbered on from KEY_MAX.
constexpr int kLastTerminfoKey = KEY_MAX + 512;

bool IsValid(const char* text) {
  return text != nullptr && text != reinterpret_cast<const char*>(-1) && text[0] != '\0';
}

std::string Capability(const char* name) {
  const char* value = ::tigetstr(name);
  return IsValid(value) ? std::string(value) : std::string();
}

// Binds a sequence to a key code, unless terminfo already gives it one.
void BindIfFree(const char* sequence, int cursesKey) {
  if (::key_defined(sequence) == 0) ::define_key(sequence, cursesKey);
}

// Binds a sequence to one of this program's own key codes, taking it over from the code
// ncurses gave an extended terminfo key.
void BindOwnKey(const std::string& sequence, int cursesKey) {
  if (sequence.empty()) return;
  const int existing = ::key_defined(sequence.c_str());
  if (existing == cursesKey || existing < 0) return;
  if (existing > 0) ::define_key(sequence.c_str(), 0);
  if (::key_defined(sequence.c_str()) == 0) ::define_key(sequence.c_str(), cursesKey);
}

bool IsListedCode(int cursesKey) {
  return (cursesKey >= KEY_MIN && cursesKey <= kLastTerminfoKey && cursesKey != KEY_MOUSE) ||
         cursesKey == kCursesCtrlHome || cursesKey == kCursesCtrlEnd;
}

bool ByCodeAndBytes(const KeyString& a, const KeyString& b) {
  return a.cursesKey != b.cursesKey ? a.cursesKey < b.cursesKey : a.bytes < b.bytes;
}

// Appends every string curses has bound to the code.
void CollectCode(int cursesKey, std::vector<KeyString>& keys) {
  for (int index = 0;; ++index) {
    char* bytes = ::keybound(cursesKey, index);
    if (bytes == nullptr) return;
    keys.push_back({bytes, cursesKey});
    std::free(bytes);
  }
}

}  // namespace

void BindProgramKeys() {
  BindOwnKey(Capability("kHOM5"), kCursesCtrlHome);
  BindOwnKey(Capability("kEND5"), kCursesCtrlEnd);
  for (const KeySequence& sequence : ControlKeySequences()) {
    BindOwnKey(sequence.sequence, sequence.cursesKey);
  }
  for (const KeySequence& sequence : CommonKeySequences()) {
    BindIfFree(sequence.sequence, sequence.cursesKey);
  }
}

// Curses binds only the key capabilities of the entry (the names that begin with k) and what
// define_key adds, so each string it holds is one of those, and a look-up of a string walks
// only the string's own bytes through the table. But a look-up of a string the table does
// not hold answers with the code of a key string it begins with, if any: a string is held
// only when the string one byte shorter is the beginning of a longer key string. A key
// string that begins a longer one does not tell its own code, nor does one with a NUL in it;
// for those, every code is asked for instead.
std::vector<KeyString> CursesKeyStrings() {
  std::vector<KeyString> keys;
  bool complete = cur_term != nullptr;
  auto consider = [&](const char* bytes) {
    if (!IsValid(bytes)) return;
    // Terminfo writes a NUL in a string as 0x80, which curses' table holds as NUL again.
    if (std::strchr(bytes, '\x80') != nullptr) complete = false;
    const int code = ::key_defined(bytes);
    if (code < 0) complete = false;
    if (code <= 0 || !IsListedCode(code)) return;
    std::string text(bytes);
    if (text.size() > 1 && ::key_defined(text.substr(0, text.size() - 1).c_str()) >= 0) return;
    keys.push_back({std::move(text), code});
  };
  if (cur_term != nullptr) {
    const TERMTYPE& entry = cur_term->type;
    const int standard = entry.num_Strings - entry.ext_Strings;
    const int extendedNames = entry.ext_Booleans + entry.ext_Numbers;
    for (int index = 0; index < entry.num_Strings; ++index) {
      const char* name = nullptr;
      if (index < standard) {
        name = index < STRCOUNT ? strnames[index] : nullptr;
      } else {
        name = entry.ext_Names[extendedNames + index - standard];
      }
      if (name != nullptr && name[0] == 'k') consider(entry.Strings[index]);
    }
  }
  for (const KeySequence& sequence : ControlKeySequences()) consider(sequence.sequence);
  for (const KeySequence& sequence : CommonKeySequences()) consider(sequence.sequence);
  if (!complete) return CursesKeyStringsOfEveryCode();
  std::sort(keys.begin(), keys.end(), ByCodeAndBytes);
  keys.erase(std::unique(keys.begin(), keys.end(),
                         [](const KeyString& a, const KeyString& b) {
                           return a.cursesKey == b.cursesKey && a.bytes == b.bytes;
                         }),
             keys.end());
  return keys;
}

std::vector<KeyString> CursesKeyStringsOfEveryCode() {
  std::vector<KeyString> keys;
  for (int cursesKey = KEY_MIN; cursesKey <= kLastTerminfoKey; ++cursesKey) {
    if (IsListedCode(cursesKey)) CollectCode(cursesKey, keys);
  }
  CollectCode(kCursesCtrlHome, keys);
  CollectCode(kCursesCtrlEnd, keys);
  std::sort(keys.begin(), keys.end(), ByCodeAndBytes);
  return keys;
}

}  // namespace kelvaro
