// The one interface the kit and the screens see of the machine: the 80x25 video memory,
// keys and the mouse, sound, time, files and the printer. The terminal backend and the
// test platform both implement it.
#pragma once

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace kelvaro {

using KeyCode = int;  // character code, or scan code * 256 for an extended key
using Attribute = std::uint8_t;
using FaultNumber = int;

constexpr int kScreenRows = 25;
constexpr int kScreenColumns = 80;

// PC key codes of the extended keys and the few control keys the program names.
namespace key {
constexpr KeyCode kBackspace = 8;
constexpr KeyCode kTab = 9;
constexpr KeyCode kEnter = 13;
constexpr KeyCode kEscape = 27;
constexpr KeyCode kF1 = 59 * 256;
constexpr KeyCode kF2 = 60 * 256;
constexpr KeyCode kF3 = 61 * 256;
constexpr KeyCode kF4 = 62 * 256;
constexpr KeyCode kF5 = 63 * 256;
constexpr KeyCode kF6 = 64 * 256;
constexpr KeyCode kF7 = 65 * 256;
constexpr KeyCode kF8 = 66 * 256;
constexpr KeyCode kF9 = 67 * 256;
constexpr KeyCode kF10 = 68 * 256;
constexpr KeyCode kHome = 71 * 256;
constexpr KeyCode kUp = 72 * 256;
constexpr KeyCode kPageUp = 73 * 256;
constexpr KeyCode kLeft = 75 * 256;
constexpr KeyCode kRight = 77 * 256;
constexpr KeyCode kEnd = 79 * 256;
constexpr KeyCode kDown = 80 * 256;
constexpr KeyCode kPageDown = 81 * 256;
constexpr KeyCode kInsert = 82 * 256;
constexpr KeyCode kDelete = 83 * 256;
constexpr KeyCode kCtrlEnd = 117 * 256;
constexpr KeyCode kCtrlHome = 119 * 256;
constexpr KeyCode kShiftTab = 15 * 256;
}  // namespace key

struct Cell {
  std::uint8_t character = ' ';
  Attribute attribute = 7;
  bool operator==(const Cell&) const = default;
};

enum class CursorShape { Hidden, Underline, Block };

// Plain memory: the kit writes it, the platform presents it, tests read it.
struct VideoMemory {
  std::array<Cell, kScreenRows * kScreenColumns> cells{};
  int cursorRow = 1;     // 1-based
  int cursorColumn = 1;  // 1-based
  CursorShape cursorShape = CursorShape::Hidden;

  // 1-based row and column; callers keep them on the screen.
  Cell& at(int row, int column) { return cells[(row - 1) * kScreenColumns + (column - 1)]; }
  const Cell& at(int row, int column) const {
    return cells[(row - 1) * kScreenColumns + (column - 1)];
  }
  // The characters of one row as code page 437 bytes.
  std::string rowText(int row) const;
  void clear(Attribute attribute);
};

// One thing the user did: a key, or a mouse report.
struct InputEvent {
  enum class Kind { Key, Mouse };
  Kind kind = Kind::Key;
  KeyCode key = 0;
  bool leftButton = false;   // mouse: held down
  bool rightButton = false;  // mouse: held down
  int motionX = 0;           // mouse: motion counts since the last report
  int motionY = 0;
  static InputEvent Key(KeyCode code) { return InputEvent{Kind::Key, code}; }
};

// A file-system or printer fault, carried to the dispatch loop's handler.
struct Fault : std::runtime_error {
  FaultNumber number;
  explicit Fault(FaultNumber faultNumber, const std::string& what = "fault")
      : std::runtime_error(what), number(faultNumber) {}
};

// The fault numbers, one table for every layer. The fault handler has a message of its own for
// the printer's two and for 68, 71 and 76; to the user every other number is an unidentified
// disk fault.
inline constexpr FaultNumber kPrinterTimeOut = 24;      // the spooler did not answer in time
inline constexpr FaultNumber kPrinterDeviceFault = 25;  // no spooler or queue, a job refused
inline constexpr FaultNumber kUnidentified = 51;        // any other fault
inline constexpr FaultNumber kFileNotFound = 53;
inline constexpr FaultNumber kIoError = 57;
inline constexpr FaultNumber kDiskFull = 61;     // no space, or the quota is used up
inline constexpr FaultNumber kDataEnded = 62;    // data ends in the middle of a record
inline constexpr FaultNumber kBadBankFile = 64;  // a file the bank file reader refuses
inline constexpr FaultNumber kDriveNotAvailable = 68;
inline constexpr FaultNumber kAccessDenied = 70;  // no permission, or a read-only file system
inline constexpr FaultNumber kDiskNotReady = 71;  // no medium in the drive
inline constexpr FaultNumber kPathNotFound = 76;

// Thrown by nextInput() when no more input can come: the terminal hung up, or a test's
// script ran out. The run ends cleanly.
struct InputEnded {};

// DOS file attributes as the directory reader reports them.
namespace attr {
constexpr int kReadOnly = 1;
constexpr int kHidden = 2;
constexpr int kSystem = 4;
constexpr int kVolume = 8;
constexpr int kDirectory = 16;
constexpr int kArchive = 32;
constexpr int kOrdinary = 64;
constexpr int kEveryKind =
    kReadOnly | kHidden | kSystem | kVolume | kDirectory | kArchive | kOrdinary;
}  // namespace attr

struct DirectoryEntry {
  std::string name;  // 8.3, as stored
  int attribute = 0;
  std::int64_t size = 0;
  int year = 1980, month = 1, day = 1;
  int hour = 0, minute = 0, second = 0;
};

class Platform {
 public:
  virtual ~Platform() = default;

  VideoMemory& video() { return video_; }
  const VideoMemory& video() const { return video_; }

  // Shows the video memory and the cursor. Called whenever the program is about to wait.
  virtual void present() = 0;
  // Shows the screen the program ends on, the last thing it shows.
  virtual void presentClosingScreen() { present(); }
  // Waits for the next key or mouse report; presents the screen first.
  virtual InputEvent nextInput() = 0;
  virtual void beep() = 0;
  // Fixed pauses; keys typed meanwhile are kept.
  virtual void pause(int milliseconds) = 0;
  virtual int screenWidth() const { return kScreenColumns; }

  // Drives and files, in DOS terms. All of these throw Fault.
  virtual std::string currentPath() = 0;  // "C:\\SCANNER\\"
  // The entries of the directory a DOS pattern names ("*.#*", "C:\\BANKS\\*.*") whose
  // attribute shares a bit with the mask (an entry with none of the bits 1 to 32 counts as
  // ordinary, 64), in listing order, each with its attribute, size and modification time.
  virtual std::vector<DirectoryEntry> listDirectory(const std::string& pattern,
                                                    int attributeMask) = 0;
  // The names alone of the same entries, in the same order, from one pass over the directory:
  // an entry's status is read only where its type there leaves open whether the mask takes it.
  virtual std::vector<std::string> listNames(const std::string& pattern, int attributeMask) = 0;
  virtual std::string readFile(const std::string& dosPath) = 0;
  // Replaces the file only when the whole contents are on disk.
  virtual void writeFile(const std::string& dosPath, const std::string& bytes) = 0;

  // One printing run: the whole code page 437 stream as one spooler job.
  virtual void print(const std::string& stream) = 0;

 private:
  VideoMemory video_;
};

}  // namespace kelvaro
