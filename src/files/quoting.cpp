/*
 * Turns outside text into something that can stand in a one-line message. EscapedText does the
 * escaping, character by character, and Quoted puts quotes round its result; QuotedValue cuts the
 * text before quoting it. ListedName and QuotedIfNeeded first scan the text and quote it only if
 * they find a character that would not read plainly. ShortenedText cuts but escapes nothing, so
 * its callers must pass text that needs no escaping.
 */
#include "files/quoting.h"

#include "platform/cp437.h"

namespace kelvaro {

namespace {

constexpr char kHexDigits[] = "0123456789abcdef";
constexpr std::size_t kShownCharacters = 60;
constexpr std::string_view kCutMark = "...";

// The bytes of the first kShownCharacters characters of a text.
std::size_t ShownBytes(std::string_view text) {
  // NextCodePoint moves the position past a whole character, so the cut cannot fall inside one.
  std::size_t position = 0;
  for (std::size_t characters = 0; characters < kShownCharacters && position < text.size();
       ++characters) {
    NextCodePoint(text, position);
  }
  return position;
}

void AppendControl(std::string& out, long c) {
  switch (c) {
    case '\a':
      out += "\\a";
      return;
    case '\b':
      out += "\\b";
      return;
    case '\t':
      out += "\\t";
      return;
    case '\n':
      out += "\\n";
      return;
    case '\v':
      out += "\\v";
      return;
    case '\f':
      out += "\\f";
      return;
    case '\r':
      out += "\\r";
      return;
    default:
      break;
  }
  // Three octal digits, three bits each from the top: escape, 27, gives 0, 3, 3 and is written
  // "\033".
  if (c < 0x80) {
    out += '\\';
    out += static_cast<char>('0' + ((c >> 6) & 7));
    out += static_cast<char>('0' + ((c >> 3) & 7));
    out += static_cast<char>('0' + (c & 7));
    return;
  }
  out += "\\u00";
  out += kHexDigits[(c >> 4) & 15];
  out += kHexDigits[c & 15];
}

}  // namespace

std::string Quoted(std::string_view text) {
  return "'" + EscapedText(text) + "'";
}

std::string EscapedText(std::string_view text) {
  std::string out;
  for (std::size_t position = 0; position < text.size();) {
    // Kept because NextCodePoint moves the position on; the original bytes are needed both for the
    // hex form and for copying a character unchanged.
    const std::size_t start = position;
    const long c = NextCodePoint(text, position);
    if (c < 0) {
      const auto byte = static_cast<unsigned char>(text[start]);
      out += "\\x";
      out += kHexDigits[byte >> 4];
      out += kHexDigits[byte & 15];
    } else if (c < 0x20 || (c >= 0x7F && c < 0xA0)) {
      AppendControl(out, c);
    } else if (c == '\\') {
      out += "\\\\";
    } else {
      out.append(text.substr(start, position - start));
    }
  }
  return out;
}

std::string QuotedValue(std::string_view text) {
  // The limit counts characters of the source, before escaping, so no escape sequence is cut in
  // half, though the quoted result can be longer than 60 characters.
  const std::size_t shown = ShownBytes(text);
  std::string out = Quoted(text.substr(0, shown));
  if (shown < text.size()) out += kCutMark;
  return out;
}

std::string ShortenedText(std::string_view text) {
  const std::size_t shown = ShownBytes(text);
  std::string out(text.substr(0, shown));
  if (shown < text.size()) out += kCutMark;
  return out;
}

std::string ListedName(std::string_view text) {
  for (std::size_t position = 0; position < text.size();) {
    const long c = NextCodePoint(text, position);
    // The first comparison also catches the negative result for a byte that is not UTF-8. A comma
    // forces quotes because it could be taken for a separator in the list.
    if (c < ' ' || (c >= 0x7F && c < 0xA0) || c == ',' || c == '\\') return QuotedValue(text);
  }
  return ShortenedText(text);
}

std::string QuotedIfNeeded(std::string_view text) {
  for (std::size_t position = 0; position < text.size();) {
    const long c = NextCodePoint(text, position);
    if (c <= ' ' || (c >= 0x7F && c < 0xA0) || c == '\'' || c == '"' || c == '\\') {
      return Quoted(text);
    }
  }
  // An empty text would vanish from the message, so it is shown as a pair of quotes.
  return text.empty() ? Quoted(text) : std::string(text);
}

}  // namespace kelvaro
