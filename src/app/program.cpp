/*
 * Runs the whole program as a loop over screen values: each screen function returns the next
 * screen, and the loop calls that one until Exit comes up. A Fault ends just the screen that threw
 * it, and RunFaultRecovery picks the screen to go on with. A kit fault or the end of the input
 * leaves the loop altogether. Screens hand data to one another through the process-wide bank
 * state, which is reset before the first one runs.
 */
#include "app/program.h"

#include "app/introduction.h"
#include "app/main_menu.h"
#include "app/shell.h"
#include "bank/bank.h"
#include "bank/channel_entry.h"
#include "bank/description.h"
#include "bank/edit_channels.h"
#include "bank/utility_menu.h"
#include "files/faults.h"
#include "files/open_dialog.h"
#include "files/save_dialog.h"
#include "kit/state.h"
#include "kit/winderr.h"
#include "print/print_bank.h"
#include "print/view.h"
#include "vocabulary/screens.h"

namespace kelvaro {
namespace {

// Runs one screen; it returns the screen that follows.
Screen Run(Screen screen) {
  // There is no default label, so a compiler that checks enum switches can report a screen without
  // a case.
  switch (screen) {
    case Screen::ReturnToMainMenu:
      return RunReturnToMainMenu();
    case Screen::MainMenu:
      return RunMainMenu();
    case Screen::Introduction:
      return RunIntroduction();
    case Screen::BankDescription:
      return RunBankDescription();
    case Screen::ChannelEntry:
      return RunChannelEntry();
    case Screen::UtilityMenu:
      return RunUtilityMenu();
    case Screen::SaveDialog:
      return RunSaveDialog();
    case Screen::OpenDialog:
      return RunOpenDialog();
    case Screen::ModifyChannel:
      return RunEditChannels(ChannelEdit::Modify);
    case Screen::InsertChannel:
      return RunEditChannels(ChannelEdit::Insert);
    case Screen::DeleteChannel:
      return RunEditChannels(ChannelEdit::Delete);
    case Screen::PrintBank:
      return RunPrintBank();
    case Screen::ViewBank:
      return RunViewBank();
    case Screen::Exit:
      return RunExit();
  }
  return Screen::MainMenu;
}

}  // namespace

ProgramEnd RunProgram(Platform& platform, const std::string& bankFile) {
  // Kit and bank state outlive a run, so both are reset for a second run in the same process to
  // start clean.
  kit::ResetKit(platform);
  ResetBankState();
  try {
    Screen next = Screen::ReturnToMainMenu;
    // Disk and printer faults end up here from the very start.
    try {
      next = RunTitleScreen();
      // The file is opened only if the title screen handed on as usual. A Fault while opening it
      // goes to the recovery below.
      if (!bankFile.empty() && next == Screen::ReturnToMainMenu) next = RunOpenBankFile(bankFile);
    } catch (const Fault& fault) {
      next = RunFaultRecovery(fault);
    }
    while (next != Screen::Exit) {
      try {
        next = Run(next);
      } catch (const Fault& fault) {
        next = RunFaultRecovery(fault);
      }
    }
    // The loop stops on Exit without running it, so the closing screen is drawn here, before the
    // platform presents it.
    RunExit();
    platform.presentClosingScreen();
    return ProgramEnd{0, "Thank you for using KELVARO\n", ""};
  } catch (const kit::KitFault& fault) {
    return ProgramEnd{1, "", fault.line};
  } catch (const InputEnded&) {
    return ProgramEnd{0, "", ""};
  }
}

}  // namespace kelvaro
