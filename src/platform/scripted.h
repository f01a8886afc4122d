// The test platform: scripted input, a virtual clock, a captured printer, real files in a
// directory of the test's choosing. When the script runs out the run ends cleanly.
#pragma once

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/drives.h"
#include "platform/interface.h"

namespace kelvaro {

// Thrown by nextInput() when the script has no keys left: the run is over.
using ScriptEnded = InputEnded;

class ScriptedPlatform : public Platform {
 public:
  // Files live under directory, which is both C: and the current directory.
  explicit ScriptedPlatform(const std::string& directory = "/tmp");
  ScriptedPlatform(const std::string& home, const std::string& workingDirectory);

  // Script: plain text is typed character by character; keys are added one by one.
  ScriptedPlatform& type(const std::string& text);
  ScriptedPlatform& press(KeyCode code, int times = 1);
  ScriptedPlatform& mouse(const InputEvent& event);
  std::size_t keysLeft() const { return script_.size(); }

  void present() override;
  InputEvent nextInput() override;
  void beep() override { ++beeps; }
  // Pauses run on a virtual clock, which tests read.
  void pause(int milliseconds) override { clock_ += milliseconds; }
  std::int64_t nowMilliseconds() const { return clock_; }

  std::string currentPath() override { return drives_.currentPath(); }
  std::vector<DirectoryEntry> listDirectory(const std::string& pattern, int attributeMask) override;
  std::vector<std::string> listNames(const std::string& pattern, int attributeMask) override;
  std::string readFile(const std::string& dosPath) override;
  void writeFile(const std::string& dosPath, const std::string& bytes) override;
  void print(const std::string& stream) override;

  // What the run left behind.
  int beeps = 0;
  int presents = 0;
  std::vector<std::string> printJobs;
  // The screen as it stood when each job went to the printer.
  std::vector<VideoMemory> screensAtPrint;
  // Faults to inject: the next print or write throws this number.
  std::optional<FaultNumber> printerFault;
  std::optional<FaultNumber> writeFault;

  // The screen as 25 lines of UTF-8 text, for failure messages.
  std::string screenDump() const;
  // Row text (1-based) as UTF-8, and as a part of a row.
  std::string row(int row) const;
  std::string text(int row, int column, int length) const;
  Drives& drives() { return drives_; }

 private:
  std::deque<InputEvent> script_;
  std::int64_t clock_ = 0;
  Drives drives_;
};

}  // namespace kelvaro
