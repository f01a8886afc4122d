/*
 * Counts the bytes KELVARO and dialog write for comparable actions on a terminal of 80x25, beside
 * the figure LeastBytes gives for the same change of picture. Keys go into a TerminalSession, the
 * session settles, and the growth of its output is set against the pictures before and after.
 * KELVARO is taken through one session whose steps build on each other, while dialog gets a new
 * session for each widget. A Failure ends the remaining steps, and its text fills the entries not
 * yet measured, so the results keep their number and order.
 */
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
#include "least_bytes.h"

namespace kelvaro::bench {
namespace {

using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;
using e2e::TerminalSession;

// The pictures are read with these sizes, so they must agree with the terminal the session opens.
constexpr int kRows = 25;
constexpr int kColumns = 80;
constexpr const char* kDown = "\033OB";  // the cursor key in the keypad mode the program sets

// 2000 cells in their default state, standing for the screen before a program has drawn on it.
TerminalPicture BlankPicture() {
  TerminalPicture picture;
  picture.cells.resize(kRows * kColumns);
  return picture;
}

// Carries the reason from a failed step to the handler that fills the remaining entries.
struct Failure {
  std::string what;
};

void Expect(bool condition, const std::string& what) {
  if (!condition) throw Failure{what};
}

// Sends the keys, waits until the program is quiet again, and counts what it wrote.
OutputMeasure MeasureKeys(TerminalSession& session, const std::string& name,
                          const std::vector<std::string>& keys) {
  // The session must be quiet on entry and keys must not be empty, since the sums are divided by
  // their count: four keys answered with 30, 30, 30 and 34 bytes give 31.
  OutputMeasure measure{name, 0, 0, ""};
  for (const std::string& key : keys) {
    const TerminalPicture before = Picture(session, kRows, kColumns);
    const std::size_t start = session.output().size();
    session.sendKeys(key);
    // Without this wait, late bytes of one key would be counted for the next, and the picture
    // after it would be half drawn.
    session.settle();
    measure.bytes += static_cast<double>(session.output().size() - start);
    measure.least += LeastBytes(before, Picture(session, kRows, kColumns), kRows, kColumns,
                                session.lineFeedKeepsColumn());
  }
  measure.bytes /= static_cast<double>(keys.size());
  measure.least /= static_cast<double>(keys.size());
  return measure;
}

// Settles after the text has shown, so that the rest of the new screen is not counted in the
// measure that follows.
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
    // Takes all output since the start, so it has to come before the first key is sent.
    OutputMeasure startup{names[0], 0, 0, ""};
    startup.bytes = static_cast<double>(session.output().size());
    startup.least = LeastBytes(BlankPicture(), Picture(session, kRows, kColumns), kRows, kColumns,
                               session.lineFeedKeepsColumn());
    measures.push_back(startup);

    Reach(session, " ", "(5) - EXIT");
    // Down four times to the last item, as in dialog's menu below.
    measures.push_back(MeasureKeys(session, names[1], {kDown, kDown, kDown, kDown}));
    Reach(session, kDown, "(5) - EXIT");  // back to the first item

    Reach(session, "2\r", kFullBankFile);                // the open dialog's list
    Reach(session, "\r", "UTILITY MENU");                // the bank is read
    Reach(session, "6\r", "Press RETURN to continue.");  // page 1 of 7 of the view
    // Starts on page 1, so the three keys draw pages 2, 3 and 4.
    measures.push_back(MeasureKeys(session, names[2], {"\r", "\r", "\r"}));
    // Bytes alone would not show that the pages turned; a channel from further on does.
    Expect(session.waitForText("DISPATCH TAC 45"), "the view did not turn its pages");

    // Pages 5 to 7 of the view, back to the utility menu, to the main menu, a new bank.
    Reach(session, "\r\r\r\r", "UTILITY MENU");
    Reach(session, "7\r", "MAIN MENU");
    Reach(session, "\r", "ENTER THE BANK DESCRIPTION");
    measures.push_back(MeasureKeys(session, names[3], {"K", "E", "L", "V"}));
  } catch (const Failure& failure) {
    // measures.size() is the index of the step that failed: if the view fails, two entries exist
    // and names 2 and 3 get the error.
    for (std::size_t i = measures.size(); i < names.size(); ++i) {
      measures.push_back(OutputMeasure{names[i], 0, 0, failure.what});
    }
  }
  return measures;
}

namespace {

// dialog's equivalents on the same terminal: a menu of the same five items, an input box, a
// text box of the same channels paged like the view.
e2e::SessionOptions DialogSession(const std::vector<std::string>& arguments) {
  // Everything else stays at the defaults, as in KELVARO's session, so both run on the same
  // terminal settings.
  e2e::SessionOptions options;
  options.binary = kDialogBinary;
  options.arguments = arguments;
  return options;
}

std::string ChannelListingText() {
  std::string text;
  // Both ends are included, so there is one line more than kFullBankChannels.
  for (int channel = 0; channel <= kFullBankChannels; ++channel) {
    char line[128];
    // A line has 84 characters and its newline for channels up to 999, well within the buffer.
    // Channel 8 gets 150.1000.
    std::snprintf(line, sizeof line,
                  " %3d  %9.4f  FM   NORTH RIDGE %-3d     DISPATCH TAC %-3d  "
                  "PL 123.0 REPEATER OUTPUT\n",
                  channel, 150.0 + channel * 0.0125, channel, channel);
    text += line;
  }
  return text;
}

}  // namespace

// Each block ends its session at the closing brace, before the next one starts.
std::vector<OutputMeasure> MeasureDialogOutput() {
  std::vector<OutputMeasure> measures;
  const std::vector<std::string> names = {"--msgbox to its box", "--menu bar move",
                                          "--textbox, one page", "--inputbox, one character"};
  try {
    {
      TerminalSession session(DialogSession({"--msgbox", "Press RETURN to continue", "7", "40"}));
      Expect(session.waitForText("RETURN"), "dialog's message box did not show");
      session.settle();
      OutputMeasure startup{names[0], static_cast<double>(session.output().size()), 0, ""};
      startup.least = LeastBytes(BlankPicture(), Picture(session, kRows, kColumns), kRows, kColumns,
                                 session.lineFeedKeepsColumn());
      measures.push_back(startup);
    }
    {
      TerminalSession session(
          DialogSession({"--menu", "MAIN MENU", "15", "50", "5", "1", "CREATE A NEW BANK LISTING",
                         "2", "MODIFY AN EXISTING BANK LISTING", "3", "PRINT A BANK LISTING", "4",
                         "INTRODUCTION", "5", "EXIT"}));
      Expect(session.waitForText("INTRODUCTION"), "dialog's menu did not show");
      session.settle();
      // Four moves lead from the first of five items to the last, so the bar does not have to
      // wrap.
      measures.push_back(MeasureKeys(session, names[1], {kDown, kDown, kDown, kDown}));
    }
    {
      // Declared before the session and so destroyed after it: the file outlives the dialog that
      // shows it.
      ScratchDirectory directory;
      const std::string file = directory.path() + "/channels.txt";
      std::FILE* out = std::fopen(file.c_str(), "w");
      Expect(out != nullptr, "cannot write the text box's file");
      const std::string text = ChannelListingText();
      std::fwrite(text.data(), 1, text.size(), out);
      // Closing flushes the text to the file before dialog opens it.
      std::fclose(out);
      TerminalSession session(DialogSession({"--textbox", file, "25", "80"}));
      Expect(session.waitForText("DISPATCH TAC 0"), "dialog's text box did not show");
      session.settle();
      const std::string pageDown = "\033[6~";
      measures.push_back(MeasureKeys(session, names[2], {pageDown, pageDown, pageDown}));
      // Channel 60 cannot stand on the first page of 25 rows, so seeing it shows that the keys
      // turned pages.
      Expect(session.waitForText("DISPATCH TAC 60"), "dialog's text box did not turn its pages");
    }
    {
      TerminalSession session(
          DialogSession({"--inputbox", "ENTER THE BANK DESCRIPTION", "8", "60"}));
      Expect(session.waitForText("BANK DESCRIPTION"), "dialog's input box did not show");
      session.settle();
      // The same four letters as in KELVARO's text field, so the two averages compare like with
      // like.
      measures.push_back(MeasureKeys(session, names[3], {"K", "E", "L", "V"}));
    }
  } catch (const Failure& failure) {
    for (std::size_t i = measures.size(); i < names.size(); ++i) {
      measures.push_back(OutputMeasure{names[i], 0, 0, failure.what});
    }
  }
  return measures;
}

}  // namespace kelvaro::bench
