/*
 * Draws the current bank straight onto the screen, page by page, then clears up for the utility
 * menu. Frame and header are written once and only the channel rows change between pages, so the
 * cells DrawChannel writes and those BlankChannelRows wipes must stay the same. Positions are
 * fixed screen cells, row before column.
 */
#include "print/view.h"

#include <algorithm>
#include <string>

#include "bank/bank.h"
#include "bank/frequency.h"
#include "kit/numbers.h"
#include "kit/screen.h"
#include "kit/wind_rez.h"
#include "print/ruling.h"
#include "print/stream.h"
#include "vocabulary/background.h"
#include "vocabulary/windows.h"

namespace kelvaro {
namespace {

constexpr int kFirstChannelRow = 6;
constexpr int kRowsPerPage = 15;

// The foreground must stay within 0 to 15, or it spills into the background part: 7 * 16 + 1 gives
// 113.
constexpr Attribute OnLightGrey(int foreground) {
  return static_cast<Attribute>(7 * 16 + foreground);
}

void DrawFrame() {
  kit::Video().clear(OnLightGrey(1));
  const Attribute frame = OnLightGrey(1);
  kit::TEXTAT(RuledLine(RuledLineKind::Top), 1, 1, frame);
  kit::TEXTAT(RuledLine(RuledLineKind::Banner), 2, 1, frame);
  kit::TEXTAT(RuledLine(RuledLineKind::HeadingTop), 3, 1, frame);
  kit::TEXTAT(RuledLine(RuledLineKind::Columns), 4, 1, frame);
  kit::TEXTAT(RuledLine(RuledLineKind::HeadingBottom), 5, 1, frame);
  // A page fills only rows 6 to 20, so rows 21 and 22 stay empty above the bottom line.
  for (int row = 6; row <= 22; ++row) kit::TEXTAT(RuledLine(RuledLineKind::Columns), row, 1, frame);
  kit::TEXTAT(RuledLine(RuledLineKind::Bottom), 23, 1, frame);
}

void DrawHeader(const BankRecord& bank) {
  int column = 10;
  auto write = [&column](const std::string& text, int foreground) {
    // Nothing the header holds may run over the right border in column 80.
    const int room = std::max(0, 80 - column);
    // The room shrinks with each piece: after a one-character bank number the description starts
    // in column 36 and gets at most 44 characters.
    const std::string shown = text.substr(0, static_cast<std::size_t>(room));
    kit::TEXTAT(shown, 2, column, OnLightGrey(foreground));
    column += static_cast<int>(shown.size());
  };
  write("BANK #", 1);
  write(IntegerText(bank.bankNumber) + " ", 4);
  write("     ", 4);
  write("DESCRIPTION: ", 1);
  write(bank.description, 4);
  const Attribute heading = OnLightGrey(5);
  kit::TEXTAT("CHN", 4, 7, heading);
  kit::TEXTAT("FREQUENCY", 4, 12, heading);
  kit::TEXTAT("MODE", 4, 22, heading);
  kit::TEXTAT("LOCATION", 4, 29, heading);
  kit::TEXTAT("DESCRIPTION", 4, 45, heading);
  kit::TEXTAT("OTHER", 4, 67, heading);
}

void DrawChannel(const BankRecord& bank, long slot, int row) {
  const ChannelRecord& channel = Slot(slot);
  const Attribute text = OnLightGrey(0);
  kit::TEXTAT(FormatNumber("####", ShownChannelNumber(bank, CurrentRow(), slot)), row, 6, text);
  // A slot without a frequency shows just its number and relies on its other cells being blank
  // already.
  if (channel.frequency.empty()) return;
  // The blank that ends the column is the frame's own; a four-decimal frequency from 1000 up
  // writes its last digit there.
  std::string frequency = FrequencyColumn(channel.frequency);
  if (frequency.back() == ' ') frequency.pop_back();
  kit::TEXTAT(frequency, row, 12, text);
  kit::TEXTAT(FormatText(1, channel.mode), row, 23, text);
  kit::TEXTAT(FormatText(11, channel.location), row, 27, text);
  kit::TEXTAT(FormatText(18, channel.description), row, 41, text);
  kit::TEXTAT(FormatText(16, channel.other), row, 62, text);
}

// Wipes the text cells and leaves the column lines. With 20 channels the second page fills five
// rows; without this, ten rows of the first page would remain below them.
void BlankChannelRows() {
  const Attribute text = OnLightGrey(0);
  for (int row = kFirstChannelRow; row < kFirstChannelRow + kRowsPerPage; ++row) {
    kit::TEXTAT("    ", row, 6, text);
    kit::TEXTAT(std::string(9, ' '), row, 12, text);
    kit::TEXTAT("   ", row, 23, text);
    kit::TEXTAT(std::string(13, ' '), row, 27, text);
    kit::TEXTAT(std::string(20, ' '), row, 41, text);
    kit::TEXTAT(std::string(18, ' '), row, 62, text);
  }
}

}  // namespace

Screen RunViewBank() {
  // Must come before slotBase is read, since both bounds of the page loop are built on it.
  RecomputeSlotBase();
  const BankRecord& bank = CurrentBank();
  const long last = bank.slotBase + bank.channelCount - 1;
  DrawFrame();
  DrawHeader(bank);
  // With slot base 1 and 40 channels the pages are slots 1 to 15, 16 to 30 and 31 to 40; with no
  // channels, neither a page nor the prompt appears.
  for (long start = bank.slotBase; start <= last; start += kRowsPerPage) {
    const long end = std::min(start + kRowsPerPage - 1, last);
    for (long slot = start; slot <= end; ++slot) {
      DrawChannel(bank, slot, kFirstChannelRow + static_cast<int>(slot - start));
    }
    kit::GETANS("Press RETURN to continue.", "", 24, 30, 116, 0);
    BlankChannelRows();
  }
  // The background's windows 1 to 3 are closed here too, so DrawBackground has to follow.
  for (int window = window::kPrintingNotice; window >= window::kBackgroundTop; --window) {
    kit::CLOSWIND(window, 1);
  }
  DrawBackground();
  return Screen::UtilityMenu;
}

}  // namespace kelvaro
