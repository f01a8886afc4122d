// The key strings of the terminal curses has set up: those of its terminfo entry and those
// this program binds itself, each with the ncurses key code it stands for.
#pragma once

#include <vector>

#include "platform/keys.h"

namespace kelvaro {

// Binds Ctrl-Home and Ctrl-End and the common sequences that terminfo entries miss, in the
// screen curses has current.
void BindProgramKeys();

// Every key string curses knows for the current screen, in the order of their key codes and
// bytes; the mouse's reports are read apart from them.
std::vector<KeyString> CursesKeyStrings();
// The same list, asked of curses for every key code there is. Each question walks the whole
// table of key strings, so this takes far longer; CursesKeyStrings gives the same answer.
std::vector<KeyString> CursesKeyStringsOfEveryCode();

}  // namespace kelvaro
