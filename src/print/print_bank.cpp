// The printing options, the notice shown while printing, and the ends of a printing run.
#include "print/print_bank.h"

#include <array>
#include <string>

#include "bank/bank.h"
#include "kit/inptwind.h"
#include "kit/numbers.h"
#include "kit/wind_rez.h"
#include "print/stream.h"
#include "vocabulary/background.h"
#include "vocabulary/window_text.h"
#include "vocabulary/windows.h"

namespace kelvaro {
namespace {

// The description field of the options window ends at the window's right border.
constexpr std::size_t kDescriptionRoom = 33;

// What a printing run closes once the printer has the job. The notice goes too: left
// registered, it would stop the next screen that opens its number (the bank description's
// limit box) with a kit fault.
constexpr std::array kWindowsAfterARun = {
    window::kPrintingNotice,
    window::kPrintingScreen,
    window::kPrintingOptions,
    window::kFileListFrame,
    window::kFileList,
    window::kOpenDialog,
    window::kSave,
    window::kUtilityMenu,
    window::kChannel,
    window::kDescription,
    window::kMainMenu,
    window::kBackgroundBottom,
    window::kBackgroundMiddle,
    window::kBackgroundTop,
};
// What Esc in the printing options closes on the way back to the utility menu.
constexpr std::array kWindowsBeforeTheUtilityMenu = {
    window::kChannel,          window::kChannelListHeading,
    window::kChannelListFrame, window::kPrintingOptions,
    window::kFileListFrame,    window::kFileList,
    window::kOpenDialog,       window::kSave,
    window::kUtilityMenu,
};

template <std::size_t count>
void CloseWindows(const std::array<int, count>& windows) {
  for (int window : windows) kit::CLOSWIND(window, 1);
}

void ShowOptions(const BankRecord& bank) {
  kit::CLOSWIND(window::kUtilityMenu, 1);
  kit::MAKEWIND(window::kPrintingOptions, "", 9, 10, 62, 11, 3, 11);
  const std::string number = IntegerText(bank.bankNumber);
  const std::string description = bank.description.substr(0, kDescriptionRoom);
  const WindowText texts[] = {
      {1, 23, 1, "PRINTING OPTIONS"},   {3, 25, 14, "BANK #"},
      {3, 31, 15, number.c_str()},      {4, 15, 14, "DESCRIPTION:"},
      {4, 28, 15, description.c_str()},
  };
  for (const WindowText& text : texts) PrintText(text);
}

// A bank without channels prints nothing, and an empty job would only feed a blank sheet.
void SendToPrinter(const std::string& stream) {
  if (!stream.empty()) kit::Host().print(stream);
}

// Asks for the channels per card; 0 when the answer does not start a run.
long AskChannelsPerCard() {
  int row = 15;
  int column = 24;
  int ok = 0;
  std::string value;
  kit::INPTWIND("Number of channels per card: ", "0", row, column, 2, 13, "", value, ok, 1);
  if (ok == 0) return 0;
  const long channels = RoundHalfEven(NumericValue(value));
  // A negative count would print nothing sensible: it asks again, like 0.
  return channels >= 1 && channels <= 99 ? channels : 0;
}

// "PRINTING DATA TO PRINTER..." over a blue screen.
void ShowPrintingNotice() {
  kit::CLOSWIND(window::kPrintingNotice, 1);
  kit::MAKEWIND(window::kPrintingScreen, "", 1, 1, 80, 25, 16, 0);
  kit::MAKEWIND(window::kPrintingNotice, "", 100, 100, 50, 7, 113, 11);
  kit::COLRWIND(116);
  kit::PRINTW("PRINTING DATA TO PRINTER...", 3, 4);
  kit::COLRWIND(254);
  kit::PRINTW("PLEASE WAIT", 3, 31);
  // The notice stays up while the spooler takes the job.
  kit::Host().present();
}

Screen PrintCards(int channelsPerCard) {
  ShowPrintingNotice();
  SendToPrinter(CardStream(channelsPerCard));
  CloseWindows(kWindowsAfterARun);
  DrawBackground();
  Flags().printOnly = false;
  return Screen::UtilityMenu;
}

Screen PrintReport() {
  ShowPrintingNotice();
  SendToPrinter(ReportStream());
  CloseWindows(kWindowsAfterARun);
  DrawBackground();
  if (Flags().printOnly) {
    Flags().printOnly = false;
    return Screen::ReturnToMainMenu;
  }
  return Screen::UtilityMenu;
}

}  // namespace

Screen RunPrintBank() {
  RecomputeSlotBase();
  const BankRecord& bank = CurrentBank();
  for (;;) {
    ShowOptions(bank);
    const std::string answer =
        kit::GETANS("Do you wish to print CARDS or REPORTS? (C or R)", "CR", 15, 16, 12, 1);
    if (answer == "\x1b") {
      if (Flags().printOnly) {
        for (int window = window::kTitleScanner; window >= window::kBackgroundTop; --window) {
          kit::CLOSWIND(window, 1);
        }
        Flags().printOnly = false;
        return Screen::ReturnToMainMenu;
      }
      CloseWindows(kWindowsBeforeTheUtilityMenu);
      return Screen::UtilityMenu;
    }
    if (answer == "R") return PrintReport();
    const long channelsPerCard = AskChannelsPerCard();
    if (channelsPerCard > 0) return PrintCards(static_cast<int>(channelsPerCard));
    kit::CLOSWIND(window::kPrintingOptions, 1);
  }
}

}  // namespace kelvaro
