// The numbers of the application's windows, 1 to 19: each screen opens its own and releases
// them by number before it hands on. Screens that are never up together may share a number.
// Window 21 is the kit's own prompt window (kit::kPromptWindow).
#pragma once

namespace kelvaro::window {

// The background (vocabulary/background.h).
constexpr int kBackgroundTop = 1;  // the band with the program's name
constexpr int kBackgroundMiddle = 2;
constexpr int kBackgroundBottom = 3;
constexpr int kMainMenu = 4;
constexpr int kDescription = 5;
constexpr int kIntroduction = 5;
constexpr int kChannel = 6;  // channel entry and channel editing
constexpr int kUtilityMenu = 7;
constexpr int kSave = 8;
// The open dialog and its file list.
constexpr int kOpenDialog = 9;
constexpr int kFileList = 10;
constexpr int kFileListFrame = 11;
constexpr int kPrintingOptions = 12;
// The list of channels that changing, inserting and deleting pick from.
constexpr int kChannelListFrame = 13;
constexpr int kChannelListHeading = 14;
constexpr int kChannelList = 15;
// The printing notice: a blue screen and the box on it.
constexpr int kPrintingScreen = 15;
constexpr int kPrintingNotice = 16;
constexpr int kLimitBox = 16;  // the bank description's limits
constexpr int kChannelChoices = 17;
// The title screen: the scanner and the title card.
constexpr int kTitleScanner = 18;
constexpr int kTitleCard = 19;

}  // namespace kelvaro::window
