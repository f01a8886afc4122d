// A user's session with the bank editing screens: keys typed from the title screen on, the
// screens as they stood during each message pause, and the state the run leaves behind.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/program.h"
#include "bank/bank.h"
#include "platform/cp437.h"
#include "platform/scripted.h"
#include "support/temp_dir.h"

namespace kelvaro::testing {

// The test platform that also keeps the screen as it stood when each pause began, so a
// message that is gone after its pause can still be read.
class PausePlatform : public ScriptedPlatform {
 public:
  using ScriptedPlatform::ScriptedPlatform;
  void pause(int milliseconds) override {
    screensAtPause.push_back(video());
    ScriptedPlatform::pause(milliseconds);
  }
  std::vector<VideoMemory> screensAtPause;
};

// One channel as the channel entry screen takes it.
struct TypedChannel {
  std::string number;
  std::string frequency;
  std::string mode;
  std::string location;
  std::string description;
  std::string other;
};

class Session {
 public:
  explicit Session(const std::string& directory) : platform(directory) {}

  Session& type(const std::string& text) {
    platform.type(text);
    return *this;
  }
  Session& press(KeyCode code, int times = 1) {
    platform.press(code, times);
    return *this;
  }

  // Title screen, then main menu choice 1.
  Session& openDescriptionScreen() { return press(key::kEnter).press(key::kEnter); }

  // The four header values, each field left with Enter, and PgDn.
  Session& typeHeader(const std::string& description, const std::string& bankNumber,
                      const std::string& channelCount, const std::string& firstChannel) {
    type(description).press(key::kEnter).type(bankNumber).press(key::kEnter);
    type(channelCount).press(key::kEnter).type(firstChannel);
    return press(key::kPageDown);
  }

  // From the title screen to the channel entry of a new bank "COUNTY FIRE".
  Session& newBank(const std::string& channelCount, const std::string& firstChannel,
                   const std::string& bankNumber = "3") {
    return openDescriptionScreen().typeHeader("COUNTY FIRE", bankNumber, channelCount,
                                              firstChannel);
  }

  // One pass of the channel entry: the six fields, PgDn, and the add-another answer.
  Session& typeChannel(const TypedChannel& channel, const std::string& another) {
    type(channel.number).press(key::kEnter).type(channel.frequency).press(key::kEnter);
    type(channel.mode).press(key::kEnter).type(channel.location).press(key::kEnter);
    type(channel.description).press(key::kEnter).type(channel.other);
    return press(key::kPageDown).type(another);
  }

  // A channel at 154.135 MHz whose description tells it apart.
  Session& typeChannel(const std::string& number, const std::string& description,
                       const std::string& another = "Y") {
    return typeChannel({number, "154.135", "FM", "RIDGE", description, "TONE"}, another);
  }

  // A choice of the utility menu, which always starts on item 1.
  Session& utilityChoice(int choice) {
    if (choice > 1) type(std::to_string(choice));
    return press(key::kEnter);
  }

  // The channel editing screen filled in from its first field: frequency, mode, location,
  // description, other; ended with PgDn.
  Session& typeEdit(const std::string& frequency, const std::string& description) {
    type(frequency).press(key::kEnter).type("AM").press(key::kEnter).type("HILL");
    press(key::kEnter).type(description).press(key::kEnter).type("NOTE");
    return press(key::kPageDown);
  }

  // A line of the channel list, counted from 1.
  Session& pickLine(int line) { return press(key::kDown, line - 1).press(key::kEnter); }

  void run() { RunProgram(platform); }

  std::string dump() const { return platform.screenDump(); }
  std::string text(int row, int column, int length) const {
    return platform.text(row, column, length);
  }
  const Cell& at(int row, int column) const { return platform.video().at(row, column); }
  const std::vector<VideoMemory>& screensAtPause() const { return platform.screensAtPause; }

  PausePlatform platform;
};

class BankSession : public ::testing::Test {
 protected:
  static std::string DumpOf(const VideoMemory& video) {
    std::string dump;
    for (int row = 1; row <= kScreenRows; ++row) dump += Cp437ToUtf8(video.rowText(row)) + "\n";
    return dump;
  }
  static std::string TextOf(const VideoMemory& video, int row, int column, int length) {
    return Cp437ToUtf8(video.rowText(row).substr(column - 1, length));
  }
  static const ChannelRecord& SlotOf(int bankNumber, int slot) {
    return Row(bankNumber)[static_cast<std::size_t>(slot)];
  }

  TempDir directory;
  Session user{directory.path()};
};

}  // namespace kelvaro::testing
