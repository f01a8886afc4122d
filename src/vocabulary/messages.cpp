/*
 * Draws a message, holds the caller for the pause, then overwrites it with blanks.
 */
#include "vocabulary/messages.h"

#include "kit/state.h"
#include "kit/wind_rez.h"

namespace kelvaro {
namespace {

constexpr int kBlinkingLightRed = 140;
constexpr int kLightRed = 12;

}  // namespace

void FlashMessage(const std::string& text, int row, int column, int blankWidth) {
  kit::COLRWIND(kBlinkingLightRed);
  kit::Host().beep();
  kit::PRINTW(text, row, column);
  kit::Host().pause(kMessagePause);
  kit::COLRWIND(kLightRed);
  // A blankWidth shorter than the text leaves its tail on the screen; it must not be negative.
  kit::PRINTW(std::string(static_cast<std::size_t>(blankWidth), ' '), row, column);
}

}  // namespace kelvaro
