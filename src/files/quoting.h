// Outside texts (file names, CSV bytes) in a message, quoted as GNU tools quote them, so that a
// message is always one line of plain text and nothing in it reaches the terminal as a control.
#pragma once

#include <string>
#include <string_view>

namespace kelvaro {

// The text in single quotes. A backslash is written "\\"; control characters are escaped, by
// name where C has one ("\n", "\t") and otherwise in octal ("\033"), the C1 controls as
// "\u0080" to "\u009f", and every byte that starts no UTF-8 character as "\x9b".
std::string Quoted(std::string_view text);
// A value read from a file in a message: the first 60 characters of the text (a byte that
// starts no UTF-8 character counts as one; no character is split) quoted as Quoted quotes them,
// and "..." after the closing quote where the text was longer, so that a message quoting a huge
// field stays one short line.
std::string QuotedValue(std::string_view text);
// The first 60 characters of a text that needs no quoting, and "..." where it was longer.
std::string ShortenedText(std::string_view text);
// A name of a file's header in a list of names: as it is where it reads plainly (no control
// character, no comma, valid UTF-8), otherwise as QuotedValue quotes it.
std::string ListedName(std::string_view text);
// The text as Quoted escapes it, without the quotes: a message of our own that carries outside
// words, a server's for one.
std::string EscapedText(std::string_view text);
// The text as it is where it reads plainly (a file name before a colon, as GNU tools write it):
// only a text that holds a blank, a quote, a backslash, a control character or a byte that is
// not UTF-8 is quoted.
std::string QuotedIfNeeded(std::string_view text);

}  // namespace kelvaro
