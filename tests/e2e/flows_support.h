// What the end-to-end flows share: the keys as a terminal sends them, cell checks with the
// screen attributes the program draws in, bank files as bytes, and the first steps of a run.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/terminal_session.h"

namespace kelvaro::e2e::flows {

// Keys as xterm sends them in the keypad mode the program sets.
inline constexpr const char* kEnter = "\r";
inline constexpr const char* kEsc = "\033";
inline constexpr const char* kTab = "\t";
inline constexpr const char* kUp = "\033OA";
inline constexpr const char* kDown = "\033OB";
inline constexpr const char* kHome = "\033OH";
inline constexpr const char* kEnd = "\033OF";
inline constexpr const char* kPgUp = "\033[5~";
inline constexpr const char* kPgDn = "\033[6~";
inline constexpr const char* kF10 = "\033[21~";

// The xterm palette number of a CGA colour: the two number the colours differently.
inline int AnsiColour(int cga) {
  static constexpr int kLow[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return (cga & 8) + kLow[cga & 7];
}

// The text of `cells` cells from (row, column) on, as UTF-8; a blank never written is " ".
inline std::string TextAt(TerminalSession& session, int row, int column, int cells) {
  std::string text;
  for (int c = column; c < column + cells; ++c) {
    ScreenCell cell = session.cellAt(row, c);
    text += cell.text.empty() ? std::string(" ") : cell.text;
  }
  return text;
}

// The number of cells a UTF-8 text takes, one per code point.
inline int CellCount(const std::string& text) {
  return static_cast<int>(std::count_if(text.begin(), text.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

inline ::testing::AssertionResult TextIsAt(TerminalSession& session, int row, int column,
                                           const std::string& text) {
  std::string shown = TextAt(session, row, column, CellCount(text));
  if (shown == text) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "at " << row << "," << column << " expected \"" << text
                                       << "\" but the screen shows \"" << shown << "\"\n"
                                       << session.screenDump();
}

// Every cell from (row, column) on, for `cells` cells, shows the screen attribute: its
// foreground, background and blink on a terminal of 256 colours.
inline ::testing::AssertionResult AttributeIsAt(TerminalSession& session, int row, int column,
                                                int cells, int attribute) {
  const int foreground = AnsiColour(attribute & 15);
  const int background = AnsiColour((attribute >> 4) & 7);
  const bool blink = (attribute & 128) != 0;
  for (int c = column; c < column + cells; ++c) {
    ScreenCell cell = session.cellAt(row, c);
    if (cell.foreground != foreground || cell.background != background || cell.blink != blink) {
      return ::testing::AssertionFailure()
             << "cell " << row << "," << c << " (\"" << cell.text << "\") has colours "
             << cell.foreground << " on " << cell.background << (cell.blink ? " blinking" : "")
             << ", attribute " << attribute << " is " << foreground << " on " << background
             << (blink ? " blinking" : "");
    }
  }
  return ::testing::AssertionSuccess();
}

// A text at its place, drawn in the attribute.
inline ::testing::AssertionResult ShownAt(TerminalSession& session, int row, int column,
                                          const std::string& text, int attribute) {
  ::testing::AssertionResult placed = TextIsAt(session, row, column, text);
  if (!placed) return placed;
  return AttributeIsAt(session, row, column, CellCount(text), attribute);
}

// Starts on the title screen and goes on to the main menu.
inline void ReachMainMenu(TerminalSession& session) {
  ASSERT_TRUE(session.waitForText("Press RETURN to continue")) << session.screenDump();
  session.sendKeys(" ");
  ASSERT_TRUE(session.waitForText("(5) - EXIT")) << session.screenDump();
  session.settle();
}

// Waits for a text and for the rest of the screen's refresh.
inline ::testing::AssertionResult Shows(TerminalSession& session, const std::string& text) {
  if (!session.waitForText(text)) {
    return ::testing::AssertionFailure() << "\"" << text << "\" did not show:\n"
                                         << session.screenDump();
  }
  session.settle();
  return ::testing::AssertionSuccess();
}

// Reads the program's output until the condition holds or the time is up; for what a text
// wait cannot see (a cursor, a bar's colours).
template <typename Condition>
bool Eventually(TerminalSession& session, Condition condition,
                std::chrono::milliseconds timeout = std::chrono::milliseconds(5000)) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    session.settle(std::chrono::milliseconds(20), std::chrono::milliseconds(50));
  }
  return true;
}

inline bool CursorAt(TerminalSession& session, int row, int column) {
  return Eventually(session, [&] {
    CursorState cursor = session.cursor();
    return cursor.visible && cursor.row == row && cursor.column == column;
  });
}

// Sends Esc alone: the next key must not follow it within the terminal's escape delay.
inline void SendEsc(TerminalSession& session) {
  session.sendKeys(kEsc);
  session.settle(std::chrono::milliseconds(200));
}

// Main menu choice 2 in a directory that holds bank files: the first one is opened.
inline void OpenFirstListedBank(TerminalSession& session, const std::string& listedName) {
  session.sendKeys("2\r");
  ASSERT_TRUE(Shows(session, "SELECT THE FILE TO OPEN"));
  ASSERT_TRUE(Shows(session, listedName));
  session.sendKeys(kEnter);
  ASSERT_TRUE(Shows(session, "UTILITY MENU"));
}

// From the main menu, creates bank 3 "Police and fire" of 10 channels from channel 1 with
// channel 1 (154.135 MHz) and channel 5 (460.5 MHz), and stops in the utility menu.
inline void CreatePoliceBank(TerminalSession& session) {
  session.sendKeys("1\r");
  ASSERT_TRUE(Shows(session, "< BANK DESCRIPTION INFORMATION >"));
  session.sendKeys(std::string("Police and fire\t3\t10\t1") + kPgDn);
  ASSERT_TRUE(Shows(session, "Press F10 for available channel choices."));
  session.sendKeys(std::string("1\t154.135\tFM\tDowntown\tDispatch\tChannel A") + kPgDn);
  ASSERT_TRUE(Shows(session, "(Y or N)"));
  session.sendKeys("y");
  ASSERT_TRUE(session.waitForTextGone("(Y or N)")) << session.screenDump();
  ASSERT_TRUE(Shows(session, "Press F10 for available channel choices."));
  session.sendKeys(std::string("5\t460.5\tNFM\tCounty\tFire") + kPgDn);
  ASSERT_TRUE(Shows(session, "(Y or N)"));
  session.sendKeys("n");
  ASSERT_TRUE(Shows(session, "UTILITY MENU"));
}

// Bank files as bytes, written by hand after the file format.
inline std::string Padded(const std::string& text, std::size_t width) {
  std::string padded = text.substr(0, width);
  padded.resize(width, ' ');
  return padded;
}

inline std::string Quoted(const std::string& text) {
  return "\"" + text + "\"";
}

inline std::string HeaderLines(int bankNumber, const std::string& description, int channels,
                               const std::string& firstChannel) {
  return std::to_string(bankNumber) + "," + Quoted(description) + "\r\n" +
         std::to_string(channels) + "," + firstChannel + "\r\n";
}

inline std::string EmptyRecord(const std::string& channel) {
  return channel + ",\"\",\"\",\"\",\"\",\"\"\r\n";
}

inline std::string ChannelRecordLines(int channel, const std::string& frequency,
                                      const std::string& mode, const std::string& location,
                                      const std::string& description, const std::string& other) {
  return std::to_string(channel) + "\r\n" + frequency + "," + Quoted(Padded(mode, 3)) + "," +
         Quoted(Padded(location, 15)) + "\r\n" + Quoted(Padded(description, 20)) + "," +
         Quoted(Padded(other, 25)) + "\r\n";
}

inline constexpr char kEndOfFile = '\x1A';

// The file of the bank CreatePoliceBank types.
inline std::string PoliceBankFile() {
  std::string file = HeaderLines(3, "Police and fire", 10, "1");
  file += ChannelRecordLines(1, "154.135", "FM", "Downtown", "Dispatch", "Channel A");
  for (const char* channel : {"2", "3", "4"}) file += EmptyRecord(channel);
  file += ChannelRecordLines(5, "460.5", "NFM", "County", "Fire", "");
  for (const char* channel : {"6", "7", "8", "9", "10"}) file += EmptyRecord(channel);
  return file + kEndOfFile;
}

// Rows of the bank view's ruled table, as the screen shows them: the frame, the channel number
// (4 cells, from column 6), the frequency (8 cells, from column 12), mode (3, from 23),
// location (13, from 27), description (20, from 41) and other (18, from 62).
inline std::string ViewRow(const std::string& number, const std::string& frequency,
                           const std::string& mode, const std::string& location,
                           const std::string& description, const std::string& other) {
  return "║   │" + Padded(number, 4) + " │" + Padded(frequency, 8) + " │ " + Padded(mode, 3) + "│" +
         Padded(location, 13) + "│" + Padded(description, 20) + "│" + Padded(other, 18) + "║";
}

inline std::string ViewEmptyRow(const std::string& number) {
  return ViewRow(number, "", "", "", "", "");
}

inline std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

inline void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The names in a directory, sorted.
inline std::vector<std::string> DirectoryNames(const std::filesystem::path& directory) {
  std::vector<std::string> names;
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(directory, ignored)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace kelvaro::e2e::flows
