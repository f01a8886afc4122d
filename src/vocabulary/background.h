// The background every menu stands on: the title band, the shaded middle and the bottom band
// (windows 1 to 3), drawn anew over whatever they held before.
#pragma once

namespace kelvaro {

void DrawBackground();

}  // namespace kelvaro
