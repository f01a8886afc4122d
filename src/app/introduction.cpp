/*
 * Keeps the introduction as a fixed table of lines and shows it in a scrolling window.
 * RunIntroduction copies the table into the list the window kit scrolls through, opens the window,
 * lets the user scroll, then closes it together with the main menu's window and names the main
 * menu as the next screen.
 */
#include "app/introduction.h"

#include <string>
#include <vector>

#include "kit/scroll.h"
#include "kit/wind_rez.h"
#include "vocabulary/windows.h"

namespace kelvaro {
namespace {

// The array's size is fixed by kIntroductionLines in the header, so the two change together: a
// line too many does not compile, and a line too few leaves an empty one at the end.
constexpr std::array<std::string_view, kIntroductionLines> kText = {
    "                        KELVARO (tm)",
    "",
    "",
    "    -------------------------------------------------  ",
    " ",
    "  KELVARO is a scanner database system made for the",
    "  scanner enthusiast.  It was written to complement",
    "  today's high-tech scanners, and to give you the",
    "  easiest, most organised and most manageable way",
    "  to keep track of the hundreds of frequencies that",
    "  a modern scanner can hold.  No more scraps of paper",
    "  and no more guessing which channel holds which",
    "  frequency.",
    " ",
    "  KELVARO works the way a scanner does.  Most of the",
    "  scanners sold today associate two things with each",
    "  frequency you store in them, a",
    "  CHANNEL NUMBER and a BANK NUMBER.",
    " ",
    "  These two numbers help you locate and organise the",
    "  frequencies that are stored in your scanner.",
    " ",
    "  CHANNEL NUMBER:  Every frequency in your scanner",
    "  is assigned to a channel number.  Channel numbers",
    "  generally run from 1 to 100, although some of the",
    "  more advanced scanners can store up to 1000",
    "  channels.",
    " ",
    "  BANK NUMBER:  In most scanners the user is able",
    "  to store channels in separate banks.  Banks give",
    "  easier access to the channels, and they let you",
    "  scan related frequencies together.  For example,",
    "  you might keep the police and fire frequencies of",
    "  one city in one bank, and the frequencies of the",
    "  local airport in another.  When you want to hear",
    "  the airport, you scan only that bank and skip the",
    "  rest.",
    "  Most scanners have 10 banks, and each bank",
    "  holds from 10 to 100 channels, depending on the",
    "  model of the scanner.",
    " ",
    "  KELVARO is designed for the large scanners.  It",
    "  handles a scanner with up",
    "  to 15 BANKS, with each bank containing up to 100",
    "  channels.",
    " ",
    "  To use KELVARO, assign your frequencies to channel",
    "  numbers, and your channel numbers to bank numbers.",
    "  Each bank holds up to 100 channel numbers, and bank",
    "  numbers run up to 15.  Since each bank is saved as",
    "  a file of its own, you can keep as many bank files",
    "  as you like on your disk: the number",
    "  of BANKS possible are infinite.",
    "  ",
};

}  // namespace

// The reference stays good for the whole run, since the table is static and its views point at
// string literals.
const std::array<std::string_view, kIntroductionLines>& IntroductionText() {
  return kText;
}

Screen RunIntroduction() {
  // The items count from 1, so there is one more than there are lines and items[0] stays empty:
  // kText[0] goes to items[1], and kText[53] to items[54].
  std::vector<std::string> items(kIntroductionLines + 1);
  for (int i = 0; i < kIntroductionLines; ++i) items[i + 1] = std::string(kText[i]);
  kit::MAKEWIND(window::kIntroduction, "", 9, 10, 61, 11, 14, 11);
  kit::COLRWIND(7);
  // SCRLWIND is handed these two as variables, but nothing reads them afterwards: whatever the
  // user does in the window, the main menu follows.
  std::string type = "a";
  int choice = 1;
  kit::SCRLWIND(kit::TextItems(items), kIntroductionLines, type, choice, 0);
  kit::CLOSWIND(window::kIntroduction, 1);
  // This window was not opened here; it is closed as well before the main menu is returned as the
  // next screen.
  kit::CLOSWIND(window::kMainMenu, 1);
  return Screen::MainMenu;
}

}  // namespace kelvaro
