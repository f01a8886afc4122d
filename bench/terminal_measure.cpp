#include "terminal_measure.h"

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "e2e/terminal_session.h"
#include "fixtures.h"

namespace kelvaro::bench {
namespace {

using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;
using e2e::ScreenCell;
using e2e::TerminalSession;

constexpr int kRows = 25;
constexpr int kColumns = 80;
constexpr const char* kDown = "\033OB";  // the cursor key in the keypad mode curses sets

using Snapshot = std::vector<ScreenCell>;

Snapshot Snap(TerminalSession& session) {
  Snapshot cells;
  cells.reserve(kRows * kColumns);
  for (int row = 1; row <= kRows; ++row) {
    for (int column = 1; column <= kColumns; ++column) cells.push_back(session.cellAt(row, column));
  }
  return cells;
}

Snapshot BlankScreen() {
  return Snapshot(kRows * kColumns);
}

// A blank the terminal was never sent and a blank it was sent look the same.
std::string Glyph(const ScreenCell& cell) {
  return cell.text.empty() ? " " : cell.text;
}

bool SameCell(const ScreenCell& a, const ScreenCell& b) {
  return Glyph(a) == Glyph(b) && a.foreground == b.foreground && a.background == b.background &&
         a.bold == b.bold && a.blink == b.blink && a.reverse == b.reverse;
}

// The least bytes that turn one screen into the other: each changed cell's glyph, and one
// cursor address (ESC [ row ; column H) in front of each run of changed cells in a row.
double LeastBytes(const Snapshot& before, const Snapshot& after) {
  double bytes = 0;
  for (int row = 1; row <= kRows; ++row) {
    bool inRun = false;
    for (int column = 1; column <= kColumns; ++column) {
      const std::size_t index = static_cast<std::size_t>((row - 1) * kColumns + column - 1);
      if (SameCell(before[index], after[index])) {
        inRun = false;
        continue;
      }
      if (!inRun) {
        bytes += static_cast<double>(std::snprintf(nullptr, 0, "\033[%d;%dH", row, column));
        inRun = true;
      }
      bytes += static_cast<double>(Glyph(after[index]).size());
    }
  }
  return bytes;
}

struct Failure {
  std::string what;
};

void Expect(bool condition, const std::string& what) {
  if (!condition) throw Failure{what};
}

// Sends the keys, waits until the program is quiet again, and counts what it wrote.
OutputMeasure MeasureKeys(TerminalSession& session, const std::string& name,
                          const std::vector<std::string>& keys) {
  OutputMeasure measure{name, 0, 0, ""};
  for (const std::string& key : keys) {
    const Snapshot before = Snap(session);
    const std::size_t start = session.output().size();
    session.sendKeys(key);
    session.settle();
    measure.bytes += static_cast<double>(session.output().size() - start);
    measure.least += LeastBytes(before, Snap(session));
  }
  measure.bytes /= static_cast<double>(keys.size());
  measure.least /= static_cast<double>(keys.size());
  return measure;
}

void Reach(TerminalSession& session, const std::string& keys, const std::string& text) {
  session.sendKeys(keys);
  Expect(session.waitForText(text), "\"" + text + "\" did not show");
  session.settle();
}

}  // namespace

std::vector<OutputMeasure> MeasureTerminalOutput(const std::string& binary) {
  std::vector<OutputMeasure> measures;
  const std::vector<std::string> names = {"start-up to the title screen", "main menu bar move",
                                          "on-screen view, one page", "text field, one character"};
  try {
    e2e::SessionOptions options;
    options.binary = binary;
    TerminalSession session(options);
    // The program reads the directory only when the open dialog runs.
    WriteFullBankFile(session.workingDirectory());

    Expect(session.waitForText("Press RETURN to continue"), "the title screen did not show");
    session.settle();
    OutputMeasure startup{names[0], 0, 0, ""};
    startup.bytes = static_cast<double>(session.output().size());
    startup.least = LeastBytes(BlankScreen(), Snap(session));
    measures.push_back(startup);

    Reach(session, " ", "(5) - EXIT");
    // Down four times to the last item and once more back to the first.
    measures.push_back(MeasureKeys(session, names[1], {kDown, kDown, kDown, kDown, kDown}));

    Reach(session, "2\r", kFullBankFile);                // the open dialog's list
    Reach(session, "\r", "UTILITY MENU");                // the bank is read
    Reach(session, "6\r", "Press RETURN to continue.");  // page 1 of 7 of the view
    measures.push_back(MeasureKeys(session, names[2], {"\r", "\r", "\r"}));
    Expect(session.waitForText("DISPATCH TAC 45"), "the view did not turn its pages");

    // Pages 5 to 7 of the view, back to the utility menu, to the main menu, a new bank.
    Reach(session, "\r\r\r\r", "UTILITY MENU");
    Reach(session, "7\r", "MAIN MENU");
    Reach(session, "\r", "ENTER THE BANK DESCRIPTION");
    measures.push_back(MeasureKeys(session, names[3], {"K", "E", "L", "V"}));
  } catch (const Failure& failure) {
    for (std::size_t i = measures.size(); i < names.size(); ++i) {
      measures.push_back(OutputMeasure{names[i], 0, 0, failure.what});
    }
  }
  return measures;
}

namespace {

double Since(Clock::time_point start, Clock::time_point end) {
  return std::chrono::duration<double, std::milli>(end - start).count();
}

// One run: the program on a fresh pseudo-terminal, the title screen timed, then the exit.
struct Run {
  double titleMilliseconds = 0;
  long peakKilobytes = 0;
  bool sawTitle = false;
  bool exited = false;
};

// Reads what the program writes until it has been quiet for the time given; returns the
// moment the last byte came, or nothing when no byte came.
bool ReadUntilQuiet(int master, std::string& output, milliseconds quiet,
                    Clock::time_point& lastByte) {
  bool any = false;
  char buffer[65536];
  for (;;) {
    pollfd input{master, POLLIN, 0};
    if (::poll(&input, 1, static_cast<int>(quiet.count())) <= 0) return any;
    const ssize_t count = ::read(master, buffer, sizeof buffer);
    if (count <= 0) return any;
    lastByte = Clock::now();
    output.append(buffer, static_cast<std::size_t>(count));
    any = true;
  }
}

void SendKeys(int master, const std::string& keys) {
  if (::write(master, keys.data(), keys.size()) < 0) {
    // The program is gone; the run reports it.
  }
}

// VmHWM of a running process, in kilobytes; 0 when it cannot be read.
long PeakResidentKilobytes(pid_t process) {
  std::ifstream status("/proc/" + std::to_string(process) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  }
  return 0;
}

Run StartOnce(const std::string& binary, const std::string& home) {
  Run run;
  std::vector<std::string> environment = {"PATH=/usr/bin:/bin", "HOME=" + home,
                                          "TERM=xterm-256color", "LANG=C.UTF-8"};
  std::vector<char*> envp;
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::string program = binary;
  char* argv[] = {program.data(), nullptr};
  winsize size{};
  size.ws_row = kRows;
  size.ws_col = kColumns;

  int master = -1;
  const Clock::time_point start = Clock::now();
  const pid_t child = ::forkpty(&master, nullptr, nullptr, &size);
  if (child < 0) return run;
  if (child == 0) {
    if (::chdir(home.c_str()) != 0) ::_exit(126);
    ::execve(program.c_str(), argv, envp.data());
    ::_exit(127);
  }

  // The title screen is the last thing written before the program waits for a key.
  std::string output;
  Clock::time_point lastByte = start;
  if (ReadUntilQuiet(master, output, milliseconds(300), lastByte)) {
    run.titleMilliseconds = Since(start, lastByte);
    run.sawTitle = output.find("RETURN") != std::string::npos;
  }
  SendKeys(master, " ");
  ReadUntilQuiet(master, output, milliseconds(200), lastByte);
  // The kernel's peak of the program's own memory: exec starts it afresh, where the rusage
  // of the child would also count the benchmark's pages it shared before exec.
  run.peakKilobytes = PeakResidentKilobytes(child);
  SendKeys(master, "5\r");

  const Clock::time_point deadline = Clock::now() + milliseconds(5000);
  int status = 0;
  for (;;) {
    ReadUntilQuiet(master, output, milliseconds(20), lastByte);
    const pid_t ended = ::waitpid(child, &status, WNOHANG);
    if (ended == child) {
      run.exited = WIFEXITED(status) && WEXITSTATUS(status) == 0;
      break;
    }
    if (Clock::now() > deadline) {
      ::kill(child, SIGKILL);
      ::waitpid(child, nullptr, 0);
      break;
    }
  }
  ::close(master);
  return run;
}

}  // namespace

StartupMeasure MeasureStartup(const std::string& binary, int runs) {
  StartupMeasure measure;
  ScratchDirectory home;
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    const Run run = StartOnce(binary, home.path());
    if (!run.sawTitle || !run.exited) {
      measure.error = run.sawTitle ? "the program did not exit cleanly" : "no title screen";
      return measure;
    }
    times.push_back(run.titleMilliseconds);
    measure.peakResidentKilobytes =
        std::max(measure.peakResidentKilobytes, static_cast<double>(run.peakKilobytes));
  }
  std::sort(times.begin(), times.end());
  measure.runs = runs;
  measure.fastestMilliseconds = times.front();
  measure.slowestMilliseconds = times.back();
  measure.medianMilliseconds = times[times.size() / 2];
  return measure;
}

}  // namespace kelvaro::bench
