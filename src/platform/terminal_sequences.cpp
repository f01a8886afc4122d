#include "platform/terminal_sequences.h"

#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include "platform/cp437.h"
#include "platform/terminfo.h"

namespace kelvaro {

// Some 20 KB of strings: made on the heap, which the stack would otherwise keep.
std::unique_ptr<TerminalSequences> TerminfoSequences(int colourMode, int colours,
                                                     const std::array<std::uint32_t, 256>& glyphs) {
  auto made = std::make_unique<TerminalSequences>();
  TerminalSequences& sequences = *made;
  const std::string cup = Capability("cup");
  sequences.moveTo = [cup](int row, int column) { return Parameterised(cup, row - 1, column - 1); };
  // The movements shorter than an address, made once. A line feed may return the carriage
  // as well, so down is only ever the terminal's own sequence with a count.
  const std::string right = Capability("cuf");
  const std::string left = Capability("cub");
  const std::string down = Capability("cud");
  const std::string up = Capability("cuu");
  const std::string column = Capability("hpa");
  const std::string row = Capability("vpa");
  for (int count = 1; count <= kScreenColumns; ++count) {
    const auto index = static_cast<std::size_t>(count);
    sequences.right[index] = Parameterised(right, count);
    sequences.left[index] = Parameterised(left, count);
    sequences.toColumn[index] = Parameterised(column, count - 1);
    if (count <= kScreenRows) {
      sequences.down[index] = Parameterised(down, count);
      sequences.up[index] = Parameterised(up, count);
      sequences.toRow[index] = Parameterised(row, count - 1);
    }
  }
  if (const std::string one = Capability("cuf1"); !one.empty()) sequences.right[1] = one;
  if (const std::string one = Capability("cub1"); !one.empty()) sequences.left[1] = one;
  if (const std::string one = Capability("cuu1"); !one.empty()) sequences.up[1] = one;
  termios modes{};
  const bool plainReturn =
      ::tcgetattr(STDOUT_FILENO, &modes) == 0 &&
      ((modes.c_oflag & OPOST) == 0 || (modes.c_oflag & (OCRNL | ONOCR | ONLRET)) == 0);
  if (plainReturn) sequences.carriageReturn = Capability("cr");
  // A line feed that the line does not turn into CR LF keeps the column.
  const bool plainLineFeed =
      (modes.c_oflag & OPOST) == 0 || (modes.c_oflag & (ONLCR | ONLRET | OCRNL)) == 0;
  if (const std::string one = Capability("cud1"); plainReturn && plainLineFeed && one == "\n") {
    sequences.down[1] = one;
  }
  // Tabs move the cursor only where the line does not turn them into blanks, to the stops
  // the terminal starts with.
  const bool plainTabs = ::tcgetattr(STDOUT_FILENO, &modes) == 0 &&
                         ((modes.c_oflag & OPOST) == 0 || (modes.c_oflag & TABDLY) != TAB3);
  if (const int width = NumericCapability("it"); plainTabs && width > 0) {
    sequences.tab = Capability("ht");
    sequences.tabWidth = sequences.tab.empty() ? 0 : width;
  }
  if (colourMode != 0) {
    const std::string setaf = Capability("setaf");
    const std::string setab = Capability("setab");
    // The older capabilities number the colours the other way round (blue 1, red 4).
    const std::string setf = Capability("setf");
    const std::string setb = Capability("setb");
    constexpr std::array kOtherOrder = {0, 4, 2, 6, 1, 5, 3, 7};
    for (int colour = 0; colour < std::min(colours, 16); ++colour) {
      const int other = kOtherOrder[static_cast<std::size_t>(colour & 7)] | (colour & 8);
      const auto index = static_cast<std::size_t>(colour);
      sequences.foreground[index] =
          !setaf.empty() ? Parameterised(setaf, colour) : Parameterised(setf, other);
      sequences.background[index] =
          !setab.empty() ? Parameterised(setab, colour) : Parameterised(setb, other);
    }
  }
  sequences.normal = Capability("sgr0");
  sequences.bold = Capability("bold");
  sequences.blink = Capability("blink");
  sequences.reverse = Capability("rev");
  sequences.underline = Capability("smul");
  sequences.boldHotKeys = colourMode == 0;
  sequences.hideCursor = Capability("civis");
  sequences.showCursor = Capability("cnorm");
  sequences.strongCursor = Capability("cvvis");
  // DECSCUSR: 3 a blinking underline, 1 a blinking block, as the PC's cursor blinks.
  if (const std::string shape = Capability("Ss"); !shape.empty()) {
    sequences.underlineCursor = Parameterised(shape, 3);
    sequences.blockCursor = Parameterised(shape, 1);
  }
  for (int byte = 0; byte < 256; ++byte) {
    const auto index = static_cast<std::size_t>(byte);
    const char32_t glyph = glyphs[index];
    sequences.glyphs[index] = glyph == Cp437ToUnicode(static_cast<std::uint8_t>(byte))
                                  ? Cp437ToUtf8(std::string(1, static_cast<char>(byte)))
                                  : std::string(1, static_cast<char>(glyph));
    sequences.styles[index] = StyleOf(static_cast<Attribute>(byte), colourMode);
  }
  sequences.lastCellScrolls = FlagCapability("am") && !FlagCapability("xenl");
  return made;
}

}  // namespace kelvaro
