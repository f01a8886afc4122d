// The sequences the screen output writes, made from the terminal's terminfo entry.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "platform/screen_output.h"

namespace kelvaro {

// colourMode is StyleOf's: 16, 8, or 0 for a terminal without colours; colours: the entry's
// number of them; glyphs: what each code page 437 byte shows as.
std::unique_ptr<TerminalSequences> TerminfoSequences(int colourMode, int colours,
                                                     const std::array<std::uint32_t, 256>& glyphs);

}  // namespace kelvaro
