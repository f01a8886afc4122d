// The signals of a program that holds the terminal: those that end it give the terminal back
// first (and remove a save's temporary file), a crash gives it back and is raised again, a
// stop gives it back while the program is stopped, and a resize or a continuation wakes the
// waiting program through a pipe. Everything a handler does is async-signal-safe.
#pragma once

#include <termios.h>

#include <cstddef>
#include <string>

namespace kelvaro {

// Writes every byte, as a handler may.
void WriteAll(int descriptor, const char* data, std::size_t length);

// Takes the signals over and opens the wake-up pipe; false (and nothing taken) without a pipe.
bool InstallTerminalSignals();
// Gives the signals back as they were and closes the pipe.
void RemoveTerminalSignals();

// The terminal's modes to put back (the shell's), and the bytes that give the terminal back.
// The bytes are copied, so a handler never sees them half made.
void SetShellModes(const termios& modes);
void SetRestoreBytes(const std::string& bytes);
// The program holds the terminal: a signal or RestoreTerminalNow gives it back.
void MarkTerminalTaken();
// Writes the restore bytes and puts the shell's modes back, once for each time the terminal
// was taken. The one way the terminal is given back, by the program and by the handlers.
void RestoreTerminalNow();
// The terminal is gone (hung up while SIGHUP is ignored): nothing can be shown or read.
[[noreturn]] void EndWithoutTerminal();

// The end of the wake-up pipe a wait watches.
int WakeUpDescriptor();
// Empties the wake-up pipe.
void DrainWakeUps();
// What the handlers saw since the last call.
struct SignalsSeen {
  bool resized = false;
  bool continued = false;  // after a stop, or a continue signal on its own
};
SignalsSeen TakeSignalsSeen();

}  // namespace kelvaro
