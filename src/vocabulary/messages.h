// The messages the screens flash at the user.
#pragma once

#include <string>

namespace kelvaro {

// How long a message stands, in milliseconds; keys typed meanwhile are kept.
constexpr int kMessagePause = 1000;

// Beeps, shows the text blinking in light red at a place of the active window for the pause,
// then blanks blankWidth cells there.
void FlashMessage(const std::string& text, int row, int column, int blankWidth);

}  // namespace kelvaro
