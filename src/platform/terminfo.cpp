/*
 * Works on the one current entry that setupterm leaves in cur_term, so LoadTerminfo comes first;
 * without an entry the capability queries answer as if it lacked everything.
 */
#include "platform/terminfo.h"

// term.h names every capability as a macro; nothing below uses those names, and they are
// kept out of every other unit.
#include <term.h>

#include <cstring>

namespace kelvaro {

std::string LoadTerminfo(const char* terminalType, int descriptor) {
  int error = 0;
  if (::setupterm(terminalType, descriptor, &error) == 0) return {};
  return error == -1 ? "has no terminfo database here" : "is not known here";
}

void ReleaseTerminfo() {
  if (cur_term != nullptr) ::del_curterm(cur_term);
  // The queries test this pointer, so it must not outlive the freed entry.
  cur_term = nullptr;
}

std::string Capability(const char* name) {
  if (cur_term == nullptr) return {};
  const char* value = ::tigetstr(name);
  // tigetstr returns null for an absent capability and -1 for a name that is no string capability.
  if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return {};
  std::string text;
  for (const char* p = value; *p != '\0'; ++p) {
    if (p[0] == '$' && p[1] == '<') {
      const char* end = std::strchr(p, '>');
      if (end != nullptr) {
        // The loop's ++p then steps past the '>': "a$<5>b" gives "ab". An unclosed "$<" stays as
        // text.
        p = end;
        continue;
      }
    }
    text += *p;
  }
  return text;
}

int NumericCapability(const char* name) {
  if (cur_term == nullptr) return -1;
  const int value = ::tigetnum(name);
  // Folds tigetnum's -2, not a numeric capability, into -1.
  return value < 0 ? -1 : value;
}

bool FlagCapability(const char* name) {
  return cur_term != nullptr && ::tigetflag(name) > 0;
}

std::string Parameterised(const std::string& capability, int first, int second) {
  if (capability.empty()) return {};
  const char* result = ::tiparm(capability.c_str(), first, second);
  // Copied because the next tiparm call may overwrite its buffer.
  return result == nullptr ? std::string() : std::string(result);
}

}  // namespace kelvaro
