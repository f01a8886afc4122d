// What the dialog and fault tests share: a test platform on a temporary directory with the kit
// set up as the program sets it up, a small bank and its exact file bytes, and helpers to run
// a screen the way the dispatch loop runs it.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "app/program.h"
#include "bank/bank.h"
#include "files/bankfile.h"
#include "files/faults.h"
#include "files/open_dialog.h"
#include "files/save_dialog.h"
#include "kit/inptwind.h"
#include "kit/state.h"
#include "kit/wind_rez.h"
#include "platform/cp437.h"
#include "platform/scripted.h"
#include "support/temp_dir.h"
#include "vocabulary/background.h"
#include "vocabulary/screens.h"

namespace kelvaro::testing {

using namespace frequency_literals;

// The test platform that also keeps the screen as it stood each time a key was read, so one
// session can show a message box and what follows it.
class RecordingPlatform : public ScriptedPlatform {
 public:
  using ScriptedPlatform::ScriptedPlatform;

  InputEvent nextInput() override {
    if (keysLeft() > 0) seen.push_back(video());
    return ScriptedPlatform::nextInput();
  }

  // The first screen, as a key was read, that showed the text in some row; null if none did.
  const VideoMemory* FirstScreenShowing(const std::string& text) const {
    for (const VideoMemory& screen : seen) {
      for (int row = 1; row <= kScreenRows; ++row) {
        if (screen.rowText(row).find(text) != std::string::npos) return &screen;
      }
    }
    return nullptr;
  }
  int ScreensShowing(const std::string& text) const {
    int count = 0;
    for (const VideoMemory& screen : seen) {
      for (int row = 1; row <= kScreenRows; ++row) {
        if (screen.rowText(row).find(text) != std::string::npos) {
          ++count;
          break;
        }
      }
    }
    return count;
  }

  std::vector<VideoMemory> seen;
};

inline std::string Dump(const VideoMemory& screen) {
  std::string dump;
  for (int row = 1; row <= kScreenRows; ++row) dump += Cp437ToUtf8(screen.rowText(row)) + "\n";
  return dump;
}

// A message box centred on the screen: the prompt plus a blank and the frame on either side,
// the frame blinking, the prompt steady.
inline void ExpectCentredBoxOn(const VideoMemory& screen, const std::string& prompt) {
  const int width = static_cast<int>(prompt.size()) + 4;
  const int row = (kScreenRows - 3) / 2 + 2;
  const int column = (kScreenColumns - width) / 2 + 3;
  EXPECT_EQ(screen.rowText(row).substr(static_cast<std::size_t>(column - 1), prompt.size()), prompt)
      << Dump(screen);
  EXPECT_EQ(screen.at(row, column).attribute, 207 & 127);
  EXPECT_EQ(screen.at(row - 1, column - 2).character, 218);  // the frame's top left corner
  EXPECT_EQ(screen.at(row - 1, column - 2).attribute, 207);
}

// Bank 3, first channel 1, two channels numbered as a new bank is: slot 1 holds a channel,
// slot 2 is empty.
inline BankRecord PoliceBank() {
  BankRecord bank;
  bank.description = "POLICE";
  bank.bankNumber = 3;
  bank.channelCount = 2;
  bank.firstChannel = 1.0f;
  bank.slotBase = 1;
  return bank;
}

inline BankRow PoliceRow() {
  BankRow row;
  row[1].channelNumber = 1;
  row[1].frequency = 154.135_MHz;
  row[1].mode = FitText("FM", kModeWidth);
  row[1].location = FitText("CITY", kLocationWidth);
  row[1].description = FitText("DISPATCH", kDescriptionWidth);
  row[1].other = FitText("MAIN", kOtherWidth);
  row[2].channelNumber = 2;
  return row;
}

inline const std::string kPoliceBytes =
    "3,\"POLICE\"\r\n"
    "2,1\r\n"
    "1\r\n"
    "154.135,\"FM \",\"CITY           \"\r\n"
    "\"DISPATCH            \",\"MAIN                     \"\r\n"
    "2,\"\",\"\",\"\",\"\",\"\"\r\n"
    "\x1a";

inline BankRecord FireBank() {
  BankRecord bank;
  bank.description = "FIRE";
  bank.bankNumber = 12;
  bank.channelCount = 1;
  bank.firstChannel = 1.0f;
  bank.slotBase = 1;
  return bank;
}

inline BankRow FireRow() {
  BankRow row;
  row[1].channelNumber = 1;
  row[1].frequency = 453.25_MHz;
  row[1].mode = FitText("FM", kModeWidth);
  row[1].location = FitText("COUNTY", kLocationWidth);
  row[1].description = FitText("FIRE GROUND", kDescriptionWidth);
  row[1].other = FitText("", kOtherWidth);
  return row;
}

inline void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

inline std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A bank file as the program writes it.
inline void WriteBankFixture(const std::string& path, const BankRecord& bank, BankRow row) {
  WriteBytes(path, WriteBankFile(bank, row));
}

inline void MakeCurrent(const BankRecord& bank, const BankRow& row) {
  CurrentBank() = bank;
  CurrentRow() = row;
}

class DialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kit::ResetKit(platform);
    ResetBankState();
    kit::INITWIND(1, 0, 0, 1, 1, 1, 1);
    DrawBackground();
  }

  // One screen as the dispatch loop runs it: a disk or printer fault goes to the handler, whose
  // answer is the next screen. Empty when the script ran out while the screen waited.
  std::optional<Screen> Step(Screen (*screen)()) {
    try {
      try {
        return screen();
      } catch (const Fault& fault) {
        return RunFaultRecovery(fault);
      }
    } catch (const InputEnded&) {
      return std::nullopt;
    }
  }

  std::string Dump() const { return platform.screenDump(); }
  // Code page 437 bytes of a part of a row.
  std::string Text(int row, int column, int length) const {
    return platform.video().rowText(row).substr(static_cast<std::size_t>(column - 1),
                                                static_cast<std::size_t>(length));
  }
  const Cell& At(int row, int column) const { return platform.video().at(row, column); }
  bool WindowOpen(int window) const { return kit::State().table[window].top != 0; }

  // The box of a message centred on the screen, on the screen now or on one seen earlier.
  void ExpectCentredBox(const std::string& prompt) const {
    ExpectCentredBoxOn(platform.video(), prompt);
  }

  std::string FileIn(const std::string& name) const { return directory.file(name); }

  // Keys from the title screen on: main-menu choice 1 and the POLICE bank typed in, its one
  // channel and then N, which leads to the utility menu.
  static RecordingPlatform& TypePoliceBank(RecordingPlatform& session) {
    session.press(key::kEnter).press(key::kEnter);
    session.type("POLICE").press(key::kEnter).type("3").press(key::kEnter);
    session.type("2").press(key::kEnter).type("1").press(key::kPageDown);
    session.type("1").press(key::kEnter).type("154.135").press(key::kEnter);
    session.type("FM").press(key::kEnter).type("CITY").press(key::kEnter);
    session.type("DISPATCH").press(key::kEnter).type("MAIN").press(key::kPageDown).type("N");
    return session;
  }
  // Keys from the title screen on: main-menu choice 2, the open dialog.
  static RecordingPlatform& ToOpenDialog(RecordingPlatform& session) {
    session.press(key::kEnter).type("2").press(key::kEnter);
    return session;
  }

  TempDir directory;
  RecordingPlatform platform{directory.path()};
};

}  // namespace kelvaro::testing
