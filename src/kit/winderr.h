// Kit fault reporting: one message box, a key, and the end of the program.
#pragma once

#include <stdexcept>
#include <string>

namespace kelvaro::kit {

// Fault groups.
constexpr int kGroupNoActiveWindow = 0;
constexpr int kGroupPrintRange = 10;
constexpr int kGroupScroll = 20;
constexpr int kGroupInputWindow = 40;
constexpr int kGroupMultiInput = 50;
constexpr int kGroupSetInput = 60;
constexpr int kGroupWindow = 70;

// Thrown by WINDERR once the message was shown and a key read; caught only by the program's
// single exit path (and by tests).
struct KitFault : std::runtime_error {
  int number;
  std::string line;  // the framed message line as shown, without the frame characters
  KitFault(int faultNumber, const std::string& messageLine)
      : std::runtime_error(messageLine), number(faultNumber), line(messageLine) {}
};

// The text of message N (empty for the unused numbers).
const std::string& KitMessage(int number);
// The header and message of a fault, "ERROR 24 - SCRLWIND: STRING WON'T FIT".
std::string FaultText(int group, int subCode, int window);

// Reports a fault of the given group with the pending sub-code (and, for group 70, the
// window number); never returns.
[[noreturn]] void WINDERR(int group, int window = 0);
// Sets the pending sub-code and reports.
[[noreturn]] void KitFail(int group, int subCode, int window = 0);

}  // namespace kelvaro::kit
