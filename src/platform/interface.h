// The one interface the kit and the screens see of the machine: the 80x25 video memory,
// keys and the mouse, sound, time, files and the printer. The terminal backend and the
// test platform both implement it.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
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
}  // namespace attr

struct DirectoryEntry {
  std::string name;  // 8.3, as stored
  int attribute = 0;
  std::int64_t size = 0;
  int year = 1980, month = 1, day = 1;
  int hour = 0, minute = 0, second = 0;
};

// How the caller of a listing tells entries apart by their attribute: 0 for an entry it does
// not want, and for the others a number of its choosing from 1 to 255, the same for entries it
// treats alike until it reads their details.
using AttributeGroups = std::function<int(int attribute)>;

// The entries a caller wants of one directory, in listing order. Each entry's name and group
// are there at once; the rest (attribute, size, date and time) comes from a stat of the entry
// made when the entry is asked for, so a caller that shows the names alone stats no entry whose
// kind settles its group, and a large listing holds little more than its names.
class DirectoryListing {
 public:
  DirectoryListing() = default;
  virtual ~DirectoryListing() = default;
  DirectoryListing(const DirectoryListing&) = delete;
  DirectoryListing& operator=(const DirectoryListing&) = delete;

  virtual std::size_t size() const = 0;
  // Valid as long as the listing.
  virtual std::string_view name(std::size_t index) const = 0;
  virtual int group(std::size_t index) const = 0;
  // The whole entry as it stands now. An entry gone since it was listed keeps the attribute it
  // was listed with (from its d_type: without R), size 0 and the earliest date.
  virtual DirectoryEntry entry(std::size_t index) const = 0;
};

// A listing of entries already read in full: those the groups want, in their order.
std::shared_ptr<DirectoryListing> ListingOf(const std::vector<DirectoryEntry>& entries,
                                            const AttributeGroups& groups);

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
  // The entries the groups want of the directory a DOS pattern names ("*.#*",
  // "C:\\BANKS\\*.*"), in listing order.
  virtual std::shared_ptr<DirectoryListing> listDirectory(const std::string& pattern,
                                                          const AttributeGroups& groups) = 0;
  virtual std::string readFile(const std::string& dosPath) = 0;
  // Replaces the file only when the whole contents are on disk.
  virtual void writeFile(const std::string& dosPath, const std::string& bytes) = 0;

  // One printing run: the whole code page 437 stream as one spooler job.
  virtual void print(const std::string& stream) = 0;

 private:
  VideoMemory video_;
};

}  // namespace kelvaro
