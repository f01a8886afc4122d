// The numbers of the application's windows: each screen opens its own and releases them by
// number before it hands on.
#pragma once

namespace kelvaro::window {

constexpr int kBackgroundMiddle = 2;
constexpr int kMainMenu = 4;
constexpr int kDescription = 5;
constexpr int kChannel = 6;
constexpr int kUtilityMenu = 7;
constexpr int kSave = 8;
constexpr int kOpenDialog = 9;
constexpr int kFileList = 10;
constexpr int kFileListFrame = 11;
constexpr int kChannelListFrame = 13;
constexpr int kChannelListHeading = 14;
constexpr int kChannelList = 15;
constexpr int kLimitBox = 16;
constexpr int kChannelChoices = 17;

}  // namespace kelvaro::window
