// The screens of the program by name. Each screen runs until it hands on and returns the next
// one; the dispatch loop (app/program.cpp) runs them, so no call depth builds up and no screen
// calls another.
#pragma once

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
  ModifyChannel,  // the channel editor, each with its operation
  InsertChannel,
  DeleteChannel,
  PrintBank,
  ViewBank,
  Exit,
};

}  // namespace kelvaro
