// KELVARO: reads the command line; to start the screens it takes over the terminal, runs the
// program, gives the terminal back and leaves the closing message in the shell.
#include <clocale>
#include <cstdio>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/program.h"
#include "platform/command_signals.h"
#include "platform/cp437.h"
#include "platform/terminal.h"

namespace {

constexpr int kBlue = 1;

// Converts before looking at the last character, so a newline is added only where none ends the
// text; an empty text writes nothing.
void WriteLine(std::FILE* stream, const std::string& cp437Text) {
  std::string text = kelvaro::Cp437ToUtf8(cp437Text);
  if (!text.empty() && text.back() != '\n') text += '\n';
  std::fputs(text.c_str(), stream);
  std::fflush(stream);
}

}  // namespace

int main(int argc, char** argv) {
  // Takes the locale from the environment; without this call the program stays in the "C" locale,
  // whatever LANG says.
  std::setlocale(LC_ALL, "");
  // Skips the program name; with argc 0 both ends of the range are argv and the list is empty.
  const kelvaro::CommandLine command =
      kelvaro::ParseCommandLine(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc));
  if (command.action != kelvaro::CommandLine::Action::Start) {
    kelvaro::InstallCommandSignals();
    return kelvaro::RunCommand(command, stdout, stderr);
  }
  if (!kelvaro::LocaleIsUtf8()) {
    std::fprintf(stderr,
                 "KELVARO needs a UTF-8 locale, but the character set of this one is %s.\n"
                 "Set LANG (for example LANG=C.UTF-8) and start it again.\n",
                 kelvaro::LocaleCodeset().c_str());
    return 1;
  }

  // Declared outside the try so that it outlives it, while a throwing constructor is still caught.
  std::optional<kelvaro::TerminalPlatform> terminal;
  try {
    terminal.emplace();
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "KELVARO cannot start: %s\n", failure.what());
    return 1;
  }

  kelvaro::ProgramEnd end;
  std::string unexpected;
  // Whatever is thrown, control goes on to the restore below; end then keeps its initial values
  // except the status.
  try {
    end = kelvaro::RunProgram(*terminal, kelvaro::BankFileToOpen(command));
  } catch (const std::exception& failure) {
    unexpected = failure.what();
    end.status = 70;
  } catch (...) {
    unexpected = "unknown failure";
    end.status = 70;
  }
  // Comes before the messages, so that none is written while the screens hold the terminal.
  terminal->restore();

  if (!end.shellMessage.empty()) terminal->writeToShell(end.shellMessage, kBlue);
  if (!end.faultLine.empty()) WriteLine(stderr, end.faultLine);
  if (!unexpected.empty()) std::fprintf(stderr, "KELVARO stopped: %s\n", unexpected.c_str());
  return end.status;
}
