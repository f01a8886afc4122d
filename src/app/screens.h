// The screens of the program. Each runs until it hands on and returns the next screen; the
// dispatch loop in program.cpp runs them, so no call depth builds up.
#pragma once

#include <string>

namespace kelvaro {

enum class Screen {
  ReturnToMainMenu,
  MainMenu,
  Introduction,
  BankDescription,
  ChannelEntry,
  UtilityMenu,
  SaveDialog,
  OpenDialog,
  EditChannels,
  PrintBank,
  ViewBank,
  Exit,
};

// Application shell (src/app).
Screen ShowTitleScreen();
Screen ReturnToMainMenu();
Screen RunMainMenu();
Screen ShowIntroduction();
Screen ExitProgram();
void DrawBackground();

// Bank editing (src/bank).
Screen RunBankDescription();
Screen RunChannelEntry();
Screen RunUtilityMenu();
Screen EditChannels();

// Bank files (src/files). HandleFault shows a disk or printer fault and names the screen
// that restarts after it.
struct Fault;
Screen HandleFault(const Fault& fault);
Screen RunSaveDialog();
Screen RunOpenDialog();
// Opens the bank file of a DOS path as the open dialog opens a picked file, its directory
// becoming the current path; the utility menu follows. A fault ends in the main menu.
Screen OpenBankFile(const std::string& dosPath);

// Viewing and printing (src/print).
Screen PrintBank();
Screen ViewBank();

}  // namespace kelvaro
