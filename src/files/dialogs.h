// What the save and open dialogs share besides their screens (RunSaveDialog and RunOpenDialog
// are declared with the screens).
#pragma once

#include <cstddef>
#include <string>

namespace kelvaro {

// Room on the open dialog's path line, from its column to the frame.
constexpr std::size_t kPathLineWidth = 36;

// The path as the path line shows it: unchanged when it fits, otherwise the drive, "..." and
// as many of the last directories as fit ("C:\...\BANKS\"), or the path's last characters
// when even the last directory is too long.
std::string PathForDisplay(const std::string& path, std::size_t width = kPathLineWidth);

}  // namespace kelvaro
