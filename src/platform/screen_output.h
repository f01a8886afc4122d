// What the terminal backend writes to show the video memory: the cells that changed since the
// last time, each run of them after the shortest cursor movement there (or the unchanged
// cells before it written again, where that is shorter), with only the colour or video
// attribute that changes from one cell to the next, and the cursor. Over a slow line every
// byte counts: a bar moving in a menu is two lines and a few colour changes.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/interface.h"

namespace kelvaro {

// How one screen attribute shows on a terminal with the given number of colours: ANSI
// colour numbers for foreground and background, and the video attributes that go with them.
struct TerminalStyle {
  int foreground = 7;
  int background = 0;
  bool bold = false;  // a bright foreground where the terminal has only 8 colours, or none
  bool blink = false;
  // Without colours: a background lighter than the foreground, and a blue foreground on black.
  bool reverse = false;
  bool underline = false;
  bool operator==(const TerminalStyle&) const = default;
};

// The ANSI colour number of a CGA colour 0-15 (blue and red, cyan and brown swap places).
int AnsiColourOf(int cgaColour);
// The relative luminance (0 black to 1 white) of a CGA colour 0-15.
double RelativeLuminanceOf(int cgaColour);
// How the attribute shows with 16 colours or more, 8 (bright is bold), or none (0: by the
// lightness of its two colours).
TerminalStyle StyleOf(Attribute attribute, int terminalColours);

// The terminal's own sequences, from its terminfo entry; an empty one is a capability the
// terminal lacks, and what needs it is left out.
struct TerminalSequences {
  std::function<std::string(int row, int column)> moveTo;  // 1-based screen position
  // Relative and one-way movements, where shorter than an address: by count (index 1 and
  // up; cuf, cub, cud, cuu), to a column or a row of the screen (hpa, vpa), the carriage
  // return. An empty one is a movement the terminal lacks.
  std::array<std::string, kScreenColumns + 1> right{};
  std::array<std::string, kScreenColumns + 1> left{};
  std::array<std::string, kScreenRows + 1> down{};
  std::array<std::string, kScreenRows + 1> up{};
  std::array<std::string, kScreenColumns + 1> toColumn{};
  std::array<std::string, kScreenRows + 1> toRow{};
  std::string carriageReturn;
  // The horizontal tab and the distance of the terminal's tab stops; 0 when not used.
  std::string tab;
  int tabWidth = 0;
  std::array<std::string, 16> foreground{};  // by ANSI colour number
  std::array<std::string, 16> background{};
  std::string normal;  // every video attribute off, the terminal's own colours
  std::string bold;
  std::string blink;
  std::string reverse;
  std::string underline;
  std::string hideCursor;
  std::string showCursor;
  std::string strongCursor;     // the more visible cursor, a block where it differs
  std::string underlineCursor;  // the cursor's shape, where the terminal sets it
  std::string blockCursor;
  // What each code page 437 byte shows as, in the terminal's encoding.
  std::array<std::string, 256> glyphs{};
  // How each attribute shows (StyleOf for the terminal's colours).
  std::array<TerminalStyle, 256> styles{};
  // Without colours, two attributes can show alike: a hot key that would show as its line
  // does (one cell between two of another attribute on the same background) shows bold.
  bool boldHotKeys = false;
  // Writing the last cell of the last line scrolls the screen (automatic margins without the
  // delayed wrap): that one cell is never written.
  bool lastCellScrolls = false;
};

class ScreenOutput {
 public:
  ScreenOutput() = default;
  explicit ScreenOutput(TerminalSequences sequences);
  // Writes with these sequences from now on, to a terminal whose screen it does not know.
  void use(TerminalSequences&& sequences);

  // The bytes that make the terminal show the video memory and its cursor, given that it
  // shows what the last update wrote.
  std::string update(const VideoMemory& video);
  // The terminal was cleared or written to behind this output: the next update writes every
  // cell and sets the colours and the cursor from scratch.
  void forget();
  // The bytes that hide the cursor, for a screen drawn by other means.
  std::string hideCursor();
  // The terminal's size: where a terminal that cannot hide its cursor has it put out of the
  // way.
  void setTerminalSize(int lines, int columns);
  // A cursor shape was set, which the terminal keeps after the program unless it is reset.
  bool cursorStyled() const { return cursorStyled_; }

 private:
  enum class Visibility { Unknown, Hidden, Normal, Strong };

  void moveTo(std::string& out, int row, int column);
  // The shortest way from where the cursor is to the position; an address where that is not
  // known.
  std::string movement(int row, int column) const;
  std::string styleChange(const TerminalStyle& from, bool fromKnown, const TerminalStyle& to) const;
  void setStyle(std::string& out, const TerminalStyle& style);
  // A hot key that shows bold because it would otherwise show as its line does.
  bool emphasised(const VideoMemory& video, int row, int column) const;
  TerminalStyle styleOf(const Cell& cell, bool emphasis) const;
  void writeCell(std::string& out, int row, int column, const Cell& cell, bool emphasis);
  // Puts the cursor where a hidden cursor stands on a terminal that cannot hide it.
  void parkCursor(std::string& out);
  // True when rewriting the unchanged cells from column on up to the next changed one costs
  // less than a cursor address.
  bool cheaperToRewrite(const VideoMemory& video, int row, int column) const;
  void placeCursor(std::string& out, const VideoMemory& video);

  TerminalSequences sequences_;
  std::array<Cell, kScreenRows * kScreenColumns> shown_{};
  std::array<bool, kScreenRows * kScreenColumns> shownEmphasised_{};
  bool known_ = false;  // shown_ is what the terminal shows
  TerminalStyle style_;
  bool styleKnown_ = false;
  int cursorRow_ = 0;  // where the terminal's cursor is; 0 when that is not known
  int cursorColumn_ = 0;
  Visibility visibility_ = Visibility::Unknown;
  CursorShape shape_ = CursorShape::Hidden;  // the shape last set; Hidden when none was
  bool cursorStyled_ = false;
  bool parked_ = false;  // the cursor stands out of the way, and nothing was written since
  int terminalLines_ = kScreenRows;
  int terminalColumns_ = kScreenColumns;
};

}  // namespace kelvaro
