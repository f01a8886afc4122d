/*
 * Builds the content of the pictures and hands it to the SVG renderer. For a screen, a script
 * queues keys on a scripted platform, the program runs on them, and the video memory it leaves is
 * checked for a marker text and then drawn. The pocket card skips the program: a bank filled from
 * the sample table goes straight to the card printing code, and its printer stream is drawn as
 * paper. Renderers run only when a scene's function pointer is called, and a screen that is not
 * reached throws SceneFailed.
 */
#include "screenshot/scenes.h"

#include <stdlib.h>

#include <filesystem>

#include "app/program.h"
#include "bank/bank.h"
#include "platform/scripted.h"
#include "print/stream.h"
#include "screenshot/svg.h"

namespace kelvaro::screenshot {
namespace {

using namespace frequency_literals;

// The bank the pictures show being typed and printed.
constexpr const char* kBankDescription = "RIVERTON POLICE & FIRE";
// Shared by both paths: typed as text in TypeBankHeader, stored as a number in SampleCardStream.
constexpr int kBankNumber = 3;
constexpr int kChannelCount = 8;
constexpr int kChannelsPerCard = 10;

// Text fields are plain pointers so that the table can be constexpr. Channels count from 1 and
// must not exceed kChannelCount, since SampleCardStream numbers only that many slots.
struct SampleChannel {
  int channel;
  Frequency frequency;
  const char* mode;
  const char* location;
  const char* description;
  const char* other;
};

// Channel 5 is left empty, so the card shows an empty channel line too.
constexpr SampleChannel kSampleChannels[] = {
    {1, 154.415_MHz, "FM", "RIVERTON", "POLICE DISPATCH", "MAIN CHANNEL"},
    {2, 155.07_MHz, "FM", "RIVERTON", "POLICE CAR-TO-CAR", "SIMPLEX"},
    {3, 154.28_MHz, "FM", "COUNTY WIDE", "FIRE MUTUAL AID", "FIREGROUND 1"},
    {4, 153.83_MHz, "FM", "RIVERTON", "FIRE DISPATCH", "TONE ALERTS"},
    {6, 155.34_MHz, "FM", "COUNTY WIDE", "HOSPITAL LINK", "EMS TO EMERGENCY ROOM"},
    {7, 453.25_MHz, "FM", "DOWNTOWN", "PUBLIC WORKS", "WATER AND STREETS"},
    {8, 121.5_MHz, "AM", "AIRPORT", "AIR EMERGENCY", "GUARD"},
};

// A directory of its own for each run, so no picture depends on the files around it.
class ScratchDirectory {
 public:
  ScratchDirectory() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "kelvaro-pictures-XXXXXX").string();
    // mkdtemp replaces the X's inside pattern itself, so the path is taken from it afterwards.
    // When this throws, the destructor does not run and nothing is removed.
    if (::mkdtemp(pattern.data()) == nullptr) throw SceneFailed("cannot make a scratch directory");
    path_ = pattern;
  }
  // The error_code overload keeps a failed removal from throwing, which matters while a
  // SceneFailed is already unwinding the stack.
  ~ScratchDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  // A copy would remove the directory while the other object still uses it.
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Rows count from 1 and are searched one at a time, so a marker that wraps onto a second row is
// not found.
bool ScreenShows(const VideoMemory& video, const std::string& text) {
  for (int row = 1; row <= kScreenRows; ++row) {
    if (video.rowText(row).find(text) != std::string::npos) return true;
  }
  return false;
}

// Runs the program on the script until the keys run out, and checks that it stopped on the
// screen that shows the marker text.
VideoMemory RunToScreen(void (*script)(ScriptedPlatform&), const std::string& screen,
                        const std::string& marker) {
  // Declared before the platform, so it is destroyed after it and the directory outlasts its user.
  ScratchDirectory directory;
  ScriptedPlatform platform(directory.path());
  script(platform);
  const ProgramEnd end = RunProgram(platform);
  // Tested first because a fault can also leave keys unread, and the message below would then hide
  // the fault line.
  if (!end.faultLine.empty()) {
    throw SceneFailed("the " + screen + " picture: the program stopped: " + end.faultLine);
  }
  if (!end.shellMessage.empty() || platform.keysLeft() != 0) {
    throw SceneFailed("the " + screen + " picture: the program ended before its keys did");
  }
  if (!ScreenShows(platform.video(), marker)) {
    throw SceneFailed("the " + screen + " picture: the keys did not lead to the " + screen +
                      " (no \"" + marker + "\" on the screen):\n" + platform.screenDump());
  }
  // Returned by value, as the platform ends with this function.
  return platform.video();
}

void TypeBankHeader(ScriptedPlatform& platform) {
  platform.press(key::kEnter);  // past the title screen
  platform.press(key::kEnter);  // main menu: create a new bank listing
  platform.type(kBankDescription).press(key::kEnter);
  platform.type(std::to_string(kBankNumber)).press(key::kEnter);
  platform.type("20").press(key::kEnter);
  platform.type("1").press(key::kPageDown);
}

std::string RenderTitleScreen(const std::string& title) {
  return RenderSvg(ScreenPicture(TitleScreen(), title));
}

std::string RenderMainMenu(const std::string& title) {
  return RenderSvg(ScreenPicture(MainMenuScreen(), title));
}

std::string RenderChannelEntry(const std::string& title) {
  return RenderSvg(ScreenPicture(ChannelEntryScreen(), title));
}

// PaperPicture stops at the first form feed, so only the stream's first page is drawn.
std::string RenderPocketCard(const std::string& title) {
  return RenderSvg(PaperPicture(SampleCardStream(), title));
}

}  // namespace

VideoMemory TitleScreen() {
  return RunToScreen([](ScriptedPlatform&) {}, "title screen", "Press RETURN to continue");
}

VideoMemory MainMenuScreen() {
  return RunToScreen([](ScriptedPlatform& platform) { platform.press(key::kEnter); }, "main menu",
                     "MAIN MENU");
}

VideoMemory ChannelEntryScreen() {
  return RunToScreen(
      [](ScriptedPlatform& platform) {
        TypeBankHeader(platform);
        platform.type("1").press(key::kEnter);
        platform.type("154.415").press(key::kEnter);
        platform.type("FM").press(key::kEnter);
        // No Enter follows, so the picture catches this field while it is still being typed.
        platform.type("RIVERTON");
      },
      "channel entry screen", "FREQUENCY OF THIS CHANNEL:");
}

std::string SampleCardStream() {
  BankRecord bank;
  bank.description = kBankDescription;
  bank.bankNumber = kBankNumber;
  bank.channelCount = kChannelCount;
  bank.firstChannel = 1.0f;
  bank.slotBase = SlotBaseOf(bank.firstChannel);
  BankRow row;
  for (int channel = 1; channel <= kChannelCount; ++channel) {
    // Channel 5 gets its number here too, at index 4 + slotBase, though the table below adds
    // nothing to it.
    row[channel - 1 + bank.slotBase].channelNumber = static_cast<std::int16_t>(channel);
  }
  for (const SampleChannel& sample : kSampleChannels) {
    ChannelRecord& slot = row[sample.channel - 1 + bank.slotBase];
    slot.frequency = sample.frequency;
    slot.mode = FitText(sample.mode, kModeWidth);
    slot.location = FitText(sample.location, kLocationWidth);
    slot.description = FitText(sample.description, kDescriptionWidth);
    slot.other = FitText(sample.other, kOtherWidth);
  }
  return CardStream(bank, row, kChannelsPerCard);
}

const std::vector<Scene>& Scenes() {
  // Built on the first call and kept until the program exits, so the returned reference stays
  // valid.
  static const std::vector<Scene> scenes = {
      {"title-screen", "KELVARO: the title screen", RenderTitleScreen},
      {"main-menu", "KELVARO: the main menu", RenderMainMenu},
      {"channel-entry", "KELVARO: typing a channel of a new bank", RenderChannelEntry},
      {"pocket-card", "KELVARO: a printed pocket card", RenderPocketCard},
  };
  return scenes;
}

}  // namespace kelvaro::screenshot
