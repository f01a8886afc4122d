/*
 * Times KELVARO against dialog on pseudo-terminals and compares their memory, reporting medians
 * and ratios. PtyProgram owns one child process: it sends keys, stamps the last byte of the answer
 * and reads the child's figures from /proc. The start-up, key and listing measures drive such
 * children, while the save runs the bank writer inside this process on the scripted platform. Each
 * measure hands two closures to Paired, which alternates them and turns a Failure into the
 * measure's error text, so the measures after it still run. MeasureSideBySide fixes their order,
 * and PrintMemoryShares prints the figures by mapping that the start-up runs gathered.
 */
#include "side_by_side.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>

#include "bank/bank.h"
#include "files/bankfile.h"
#include "fixtures.h"
#include "kit/state.h"
#include "platform/scripted.h"
#include "terminal_measure.h"

namespace kelvaro::bench {
namespace {

using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

// The ESC O form is what terminfo lists for the cursor keys of xterm-256color, the TERM given to
// both programs.
constexpr const char* kDown = "\033OB";
constexpr const char* kUp = "\033OA";
// Both the open dialog and --fselect must show this entry before their first listing counts as
// drawn.
constexpr const char* kFirstListed = "B0000001.#3";

// Not derived from std::exception: the handlers here catch it by its own type, and other
// exceptions pass them on the way to the caller.
struct Failure {
  std::string what;
};

// Keeps the fraction that a duration_cast to milliseconds would cut off: 1500 microseconds give
// 1.5.
double Milliseconds(Clock::duration duration) {
  return std::chrono::duration<double, std::milli>(duration).count();
}

// Sorts a copy, so the caller's values stay in the order of the runs, which SetFromPeaks needs to
// pair them. No values give 0, and an even count gives the mean of the middle two: 1, 2, 4, 9 give
// 3.
double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// The kernel names a mapping by its resolved path, while the binary may have been given through a
// symbolic link. A path that cannot be resolved is returned as it came.
std::string Canonical(const std::string& path) {
  char resolved[PATH_MAX];
  return ::realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : path;
}

// What smaps names a mapping, as a kind of memory both programs have.
std::string MappingKind(const std::string& path, const std::string& binary) {
  if (path.empty()) return "anonymous memory";
  if (path == "[heap]") return "heap";
  if (path == "[stack]") return "stack";
  if (path == binary || path == Canonical(binary)) return "the program's own file";
  if (path.rfind("/usr/lib/locale/", 0) == 0 || path.find("/gconv/") != std::string::npos) {
    return "the locale's files";
  }
  // Has to follow the tests for [heap] and [stack], which start with a bracket too.
  if (path[0] == '[') return "the kernel's pages ([vdso] ...)";
  // Without a slash the whole path is kept, as npos + 1 is 0. From /usr/lib/libtinfo.so.6.4 this
  // takes libtinfo.so.6.4, and the cut below leaves libtinfo.so.
  std::string name = path.substr(path.find_last_of('/') + 1);
  // libncursesw.so.6.4 and libncursesw.so.6 are one library.
  if (const std::size_t so = name.find(".so"); so != std::string::npos) name.erase(so + 3);
  return name;
}

// A program on a pseudo-terminal of its own, read without a terminal emulator in between, so
// the time of its last byte is the time it wrote it.
class PtyProgram {
 public:
  // The child changes directory before execve, which searches no PATH, so binary must be an
  // absolute path or one that holds from workingDirectory.
  PtyProgram(const std::string& binary, const std::vector<std::string>& arguments,
             const std::string& home, const std::string& workingDirectory) {
    // The child gets these variables alone, so the TERM, the locale and the home directory of
    // whoever runs the benchmark do not reach it.
    std::vector<std::string> environment = {"PATH=/usr/bin:/bin", "HOME=" + home,
                                            "TERM=xterm-256color", "LANG=C.UTF-8",
                                            "NCURSES_GPM_TERMS="};
    std::vector<char*> envp;
    // The pointers lead into the strings themselves, so environment must not grow or change from
    // here until the exec; the same holds for words below.
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::vector<std::string> words = {binary};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    // Taken before the fork, so a start-up time includes the fork, the exec and the loading of
    // libraries.
    started_ = Clock::now();
    // The child gets the terminal as its standard streams with the size already set, so its first
    // query answers 80x25. The parent keeps the master side.
    child_ = ::forkpty(&master_, nullptr, nullptr, &size);
    if (child_ < 0) throw Failure{"forkpty failed"};
    if (child_ == 0) {
      // _exit leaves alone the stdio buffers and exit handlers copied from the parent, which exit
      // would flush and run a second time. The parent notices a failed start only by the terminal
      // closing, on which quietAfter returns nothing.
      if (::chdir(workingDirectory.c_str()) != 0) ::_exit(126);
      ::execve(binary.c_str(), argv.data(), envp.data());
      ::_exit(127);
    }
  }
  // The kill comes first because waitpid would otherwise block on a program waiting for a key.
  // Reaping it here means it no longer competes with the next run for the machine. After a failed
  // fork the constructor throws and this does not run, which matters because kill with -1
  // addresses every process it may signal.
  ~PtyProgram() {
    ::kill(child_, SIGKILL);
    ::waitpid(child_, nullptr, 0);
    ::close(master_);
  }
  // A copy would kill the same child and close the same descriptor twice.
  PtyProgram(const PtyProgram&) = delete;
  PtyProgram& operator=(const PtyProgram&) = delete;

  Clock::time_point started() const { return started_; }

  // Reads until the text has come since the mark and the program has then been quiet for the
  // time given; the moment of the last byte, or nothing when the text did not come.
  std::optional<Clock::time_point> quietAfter(const std::string& text, milliseconds quiet,
                                              milliseconds timeout = milliseconds(20000)) {
    // Bounds the whole call, not each wait.
    const Clock::time_point deadline = Clock::now() + timeout;
    std::optional<Clock::time_point> last;
    bool seen = false;  // an empty text is any byte
    char buffer[65536];
    while (Clock::now() < deadline) {
      pollfd input{master_, POLLIN, 0};
      // Until the text has come, poll wakes every 100 ms so that the deadline is looked at; after
      // that, one wait lasts the full quiet time, and each new byte starts it again.
      const int wait = seen ? static_cast<int>(quiet.count()) : 100;
      if (::poll(&input, 1, wait) <= 0) {
        // The quiet time itself is not counted: with the last byte at 12 ms and a quiet time of
        // 200 ms, the call returns at about 212 ms with the moment at 12 ms.
        if (seen) return last;
        continue;
      }
      const ssize_t count = ::read(master_, buffer, sizeof buffer);
      // On Linux the master side reports an error once the child has gone and its output is read.
      // What was seen before that still counts.
      if (count <= 0) return seen ? last : std::nullopt;
      last = Clock::now();
      output_.append(buffer, static_cast<std::size_t>(count));
      // Searches the collected output and not just the new bytes, because a text can arrive split
      // over two reads. The search starts one text length before the mark, so 6 bytes with the
      // mark at 1000 start at 994; the test for a small mark keeps the unsigned subtraction from
      // wrapping.
      seen = seen || text.empty() ||
             output_.find(text, mark_ > text.size() ? mark_ - text.size() : 0) != std::string::npos;
    }
    // Also reached when the text did come but the program kept writing until the deadline.
    return std::nullopt;
  }

  // Sends the keys and returns the moment they went.
  Clock::time_point send(const std::string& keys) {
    // Set before the write, so that the whole answer lies behind the mark. Output not yet read
    // would land there too, so the program has to be quiet before keys are sent.
    mark_ = output_.size();
    const Clock::time_point sent = Clock::now();
    if (::write(master_, keys.data(), keys.size()) < 0) throw Failure{"the program is gone"};
    return sent;
  }

  // The resident kilobytes of each kind of mapping (smaps Rss): the program's own file,
  // each library by name, the heap, the stack, anonymous memory, the locale's files.
  std::map<std::string, double> residentByMapping(const std::string& binary) const {
    // A header line with an address range opens each mapping, and the lines after it describe it,
    // so an Rss line belongs to the last header read. A library is mapped in several pieces, whose
    // sizes add up under one name.
    std::ifstream smaps("/proc/" + std::to_string(child_) + "/smaps");
    std::map<std::string, double> resident;
    std::string line;
    std::string mapping;
    while (std::getline(smaps, line)) {
      if (line.rfind("Rss:", 0) == 0) {
        // atof skips the blanks before the number and stops at the unit: "Rss:     132 kB" adds
        // 132.
        resident[mapping] += std::atof(line.c_str() + 4);
        continue;
      }
      // Only a header starts with lower-case hex digits running up to a dash, as in
      // 7f3a000-7f3b000; the other lines start with a name such as Size or VmFlags.
      const std::size_t dash = line.find('-');
      if (dash == std::string::npos || dash == 0 ||
          line.find_first_not_of("0123456789abcdef") != dash) {
        continue;
      }
      // address perms offset device inode [path]
      std::size_t at = 0;
      // Each pass steps over one field and the blanks behind it, so after five the position is at
      // the path. Anonymous memory has no path: the search runs off the line and the position
      // becomes npos, read below as an empty path.
      for (int field = 0; field < 5 && at != std::string::npos; ++field) {
        at = line.find_first_not_of(' ', line.find(' ', at));
      }
      const std::string path = at == std::string::npos ? "" : line.substr(at);
      mapping = MappingKind(path, binary);
    }
    return resident;
  }

  // VmHWM, in kilobytes.
  double peakKilobytes() const {
    // The child must still be alive, as an exited process has no VmHWM line and would give 0.
    std::ifstream status("/proc/" + std::to_string(child_) + "/status");
    std::string line;
    while (std::getline(status, line)) {
      if (line.rfind("VmHWM:", 0) == 0) return std::atof(line.c_str() + 6);
    }
    return 0;
  }

 private:
  pid_t child_ = -1;
  int master_ = -1;
  // Everything read since the start, not trimmed, so mark_ stays valid as an offset into it.
  std::string output_;
  std::size_t mark_ = 0;
  Clock::time_point started_;
};

// Medians stay at 0 and the error stays empty, so a measure that fails later still carries its
// labels.
PairedMeasure Named(std::string name, std::string ours, std::string theirs, std::string unit) {
  PairedMeasure measure;
  measure.name = std::move(name);
  measure.ours = std::move(ours);
  measure.theirs = std::move(theirs);
  measure.unit = std::move(unit);
  return measure;
}

// Runs ours before theirs in each pair, an order KeyAnswer depends on. Both steps share one type,
// so callers wrap their lambdas in std::function.
template <typename Step>
PairedMeasure Paired(PairedMeasure measure, int pairs, Step ours, Step theirs) {
  std::vector<double> oursValues;
  std::vector<double> theirsValues;
  std::vector<double> ratios;
  try {
    for (int pair = 0; pair < pairs; ++pair) {
      const double a = ours();
      const double b = theirs();
      oursValues.push_back(a);
      theirsValues.push_back(b);
      // The median is taken over the ratios, not as a quotient of the medians: pairs 2/1, 4/4 and
      // 9/3 give 2, though the medians are 4 and 3. A pair whose second value is 0 gives no ratio.
      if (b > 0) ratios.push_back(a / b);
    }
  } catch (const Failure& failure) {
    // A failure in one pair drops the values of the earlier pairs as well; only the labels and the
    // error go back.
    measure.error = failure.what;
    return measure;
  }
  measure.pairs = pairs;
  measure.oursMedian = Median(oursValues);
  measure.theirsMedian = Median(theirsValues);
  measure.ratioMedian = Median(ratios);
  return measure;
}

// Turns a wait that ran out into a Failure, so that callers can subtract moments directly.
Clock::time_point Expect(std::optional<Clock::time_point> moment, const std::string& what) {
  if (!moment) throw Failure{what};
  return *moment;
}

// The medians of peaks taken pair by pair, and of their ratios.
void SetFromPeaks(PairedMeasure& measure, const std::vector<double>& ours,
                  const std::vector<double>& theirs) {
  measure.pairs = static_cast<int>(std::min(ours.size(), theirs.size()));
  measure.oursMedian = Median(ours);
  measure.theirsMedian = Median(theirs);
  std::vector<double> ratios;
  // Index i is the same pair in both vectors, so the peaks must be in the order of the runs.
  for (std::size_t i = 0; i < ours.size() && i < theirs.size(); ++i) {
    if (theirs[i] > 0) ratios.push_back(ours[i] / theirs[i]);
  }
  measure.ratioMedian = Median(ratios);
}

// Its text holds RETURN, the word awaited on KELVARO's title screen, so one search text serves
// both programs. The numbers are the box's height and width.
const std::vector<std::string> kMessageBox = {"--msgbox", "Press RETURN to continue", "7", "40"};
// After the title come the height, the width and the number of items visible at once, here all
// five, so moving the bar does not scroll the list.
const std::vector<std::string> kMenu = {"--menu",
                                        "MAIN MENU",
                                        "15",
                                        "50",
                                        "5",
                                        "1",
                                        "CREATE A NEW BANK LISTING",
                                        "2",
                                        "MODIFY AN EXISTING BANK LISTING",
                                        "3",
                                        "PRINT A BANK LISTING",
                                        "4",
                                        "INTRODUCTION",
                                        "5",
                                        "EXIT"};

// Each of the 21 pairs starts both programs afresh, and a single run yields the time, the peak and
// the sizes by mapping. The program is killed when run returns, before the other one starts.
std::vector<PairedMeasure> StartUp(const std::string& binary, const std::string& home,
                                   std::vector<MemoryShare>* byMapping) {
  constexpr int kPairs = 21;
  PairedMeasure time = Named("start-up to the first full screen (exec to its last byte)",
                             "the title screen", "--msgbox", "ms");
  PairedMeasure memory = Named("peak resident memory at the first full screen (VmHWM)",
                               "the title screen", "--msgbox", "MB");
  std::vector<double> oursPeak;
  std::vector<double> theirsPeak;
  std::map<std::string, std::vector<double>> oursByMapping;
  std::map<std::string, std::vector<double>> theirsByMapping;
  auto run = [&](const std::string& program, const std::vector<std::string>& arguments,
                 const std::string& text, std::vector<double>& peaks,
                 std::map<std::string, std::vector<double>>& kinds) {
    PtyProgram started(program, arguments, home, home);
    const Clock::time_point last =
        Expect(started.quietAfter(text, milliseconds(200)), program + " showed nothing");
    // Read while the program waits for a key, after the moment of its last byte is fixed, so
    // reading /proc adds nothing to the time.
    peaks.push_back(started.peakKilobytes() / 1024);
    for (const auto& [mapping, kilobytes] : started.residentByMapping(program)) {
      kinds[mapping].push_back(kilobytes);
    }
    return Milliseconds(last - started.started());
  };
  time = Paired(
      time, kPairs,
      std::function<double()>([&] { return run(binary, {}, "RETURN", oursPeak, oursByMapping); }),
      std::function<double()>(
          [&] { return run(kDialogBinary, kMessageBox, "RETURN", theirsPeak, theirsByMapping); }));
  if (byMapping != nullptr && time.error.empty()) {
    std::map<std::string, MemoryShare> shares;
    // A mapping that a run lacks counts as none in it.
    auto median = [&](const std::vector<double>& values) {
      std::vector<double> all = values;
      // Missing runs become zeros: a mapping seen in 5 of the 21 runs gets 16 zeros and a median
      // of 0.
      all.resize(static_cast<std::size_t>(kPairs), 0);
      return Median(all);
    };
    for (const auto& [mapping, values] : oursByMapping) {
      shares[mapping].mapping = mapping;
      shares[mapping].oursKilobytes = median(values);
    }
    for (const auto& [mapping, values] : theirsByMapping) {
      shares[mapping].mapping = mapping;
      shares[mapping].theirsKilobytes = median(values);
    }
    byMapping->clear();
    for (const auto& [mapping, share] : shares) byMapping->push_back(share);
    // The largest excess of KELVARO over dialog comes first, and kinds of which dialog uses more
    // come last.
    std::sort(byMapping->begin(), byMapping->end(), [](const MemoryShare& a, const MemoryShare& b) {
      return a.oursKilobytes - a.theirsKilobytes > b.oursKilobytes - b.theirsKilobytes;
    });
  }
  if (time.error.empty()) {
    SetFromPeaks(memory, oursPeak, theirsPeak);
  } else {
    memory.error = time.error;
  }
  return {time, memory};
}

// KELVARO at its main menu.
std::unique_ptr<PtyProgram> AtMainMenu(const std::string& binary, const std::string& home,
                                       const std::string& directory) {
  auto program = std::make_unique<PtyProgram>(binary, std::vector<std::string>{}, home, directory);
  Expect(program->quietAfter("RETURN", milliseconds(150)), "no title screen");
  program->send(" ");
  Expect(program->quietAfter("EXIT", milliseconds(150)), "no main menu");
  return program;
}

// Both programs stay open for all pairs, so only the answer to a key is timed and no start-up.
PairedMeasure KeyAnswer(const std::string& binary, const std::string& home) {
  constexpr int kPairs = 21;
  PairedMeasure measure = Named("a key answered: a bar move in a menu (key to the last byte)",
                                "main menu, Down and Up", "--menu, Down and Up", "ms");
  try {
    std::unique_ptr<PtyProgram> ours = AtMainMenu(binary, home, home);
    PtyProgram theirs(kDialogBinary, kMenu, home, home);
    Expect(theirs.quietAfter("INTRODUCTION", milliseconds(150)), "dialog's menu did not show");
    // Both closures read it but only the second, dialog's, advances it, so both programs get the
    // same key in a pair: Down in pair 0, Up in pair 1.
    int turn = 0;
    auto press = [&](PtyProgram& program, int key) {
      const Clock::time_point sent = program.send(key % 2 == 0 ? kDown : kUp);
      // The empty text accepts any byte as the answer, because a bar move brings no new text to
      // wait for.
      return Milliseconds(Expect(program.quietAfter("", milliseconds(60)), "no answer") - sent);
    };
    return Paired(measure, kPairs, std::function<double()>([&] { return press(*ours, turn); }),
                  std::function<double()>([&] { return press(theirs, turn++); }));
  } catch (const Failure& failure) {
    measure.error = failure.what;
    return measure;
  }
}

// The time of the listing; with memory, also the peak resident memory (VmHWM) of each program
// once its list is shown.
PairedMeasure Listing(const std::string& binary, const std::string& home, int entries, int pairs,
                      PairedMeasure* memory = nullptr) {
  PairedMeasure measure =
      Named("open dialog's listing, " + std::to_string(entries) + " entries",
            "Enter on the path to the list shown", "--fselect, exec to the list shown", "ms");
  // Named before anything can fail, so that an error set further down has its labels.
  if (memory != nullptr) {
    *memory = Named("peak resident memory of the open dialog's listing, " +
                        std::to_string(entries) + " entries (VmHWM)",
                    "the list shown", "--fselect, the list shown", "MB");
  }
  std::vector<double> oursPeaks;
  std::vector<double> theirsPeaks;
  try {
    const std::string& directory = DirectoryOfEntries(entries);
    std::unique_ptr<PtyProgram> ours = AtMainMenu(binary, home, directory);
    // The first listing is made before the timing starts; the pairs only repeat it in the same
    // process.
    ours->send("2\r");
    Expect(ours->quietAfter(kFirstListed, milliseconds(200)), "the open dialog listed nothing");
    auto listAgain = [&] {
      ours->send("\033");  // from the list to the path field
      Expect(ours->quietAfter("", milliseconds(150)), "no path field");
      // The list is drawn where it was: only the bar and the path field change, once the
      // listing is made.
      const Clock::time_point sent = ours->send("\r");
      const double took =
          Milliseconds(Expect(ours->quietAfter("", milliseconds(200)), "no listing") - sent);
      // The peak only rises, and this process lives through all pairs, so a later reading covers
      // the earlier listings too, while dialog is started anew for each.
      oursPeaks.push_back(ours->peakKilobytes() / 1024);
      return took;
    };
    auto dialogList = [&] {
      // The trailing slash makes --fselect show what the directory holds.
      PtyProgram theirs(kDialogBinary, {"--fselect", directory + "/", "20", "70"}, home, home);
      const double took = Milliseconds(Expect(theirs.quietAfter(kFirstListed, milliseconds(200)),
                                              "dialog --fselect listed nothing") -
                                       theirs.started());
      theirsPeaks.push_back(theirs.peakKilobytes() / 1024);
      return took;
    };
    measure = Paired(measure, pairs, std::function<double()>(listAgain),
                     std::function<double()>(dialogList));
  } catch (const Failure& failure) {
    measure.error = failure.what;
  }
  if (memory != nullptr) {
    if (measure.error.empty()) {
      SetFromPeaks(*memory, oursPeaks, theirsPeaks);
    } else {
      memory->error = measure.error;
    }
  }
  return measure;
}

// A save as POLICE where "police.#3" stands: the exact name is missing, so the directory is
// read once to match it without regard to case.
PairedMeasure Save() {
  constexpr int kPairs = 15;
  constexpr int kEntries = 10000;
  PairedMeasure measure =
      Named("saving a bank as POLICE over \"police.#3\"", "in a directory of 10,000 entries",
            "in an otherwise empty one", "ms");
  ScratchDirectory empty;
  const std::string& full = DirectoryOfEntries(kEntries);
  for (const std::string& directory : {empty.path(), full}) {
    // Both directories get an empty file under the lower-case name, so the two cases differ in the
    // number of entries alone.
    std::FILE* old = std::fopen((directory + "/police.#3").c_str(), "wb");
    if (old == nullptr) {
      measure.error = "cannot make the old file";
      return measure;
    }
    std::fclose(old);
  }
  auto bank = std::make_unique<BankRecord>();
  auto row = std::make_unique<BankRow>();
  FillFullBank(*bank, *row);
  // Every run restores the kit and the bank from the same master copies before the clock starts,
  // so only WriteBankFile is timed.
  auto saveIn = [&](const std::string& directory) {
    ScriptedPlatform platform(directory);
    kit::ResetKit(platform);
    ResetBankState();
    CurrentBank() = *bank;
    CurrentRow() = *row;
    const Clock::time_point start = Clock::now();
    WriteBankFile(platform, "POLICE.#3");
    const double took = Milliseconds(Clock::now() - start);
    // Where the file system tells case apart, a file of this exact name means the match failed,
    // and later runs would find it at once without reading the directory.
    if (::access((directory + "/POLICE.#3").c_str(), F_OK) == 0) {
      throw Failure{"the save made a second file instead of replacing police.#3"};
    }
    return took;
  };
  // The full directory takes the place of ours and the empty one that of theirs, so a ratio of 1
  // means the entries cost nothing.
  PairedMeasure result =
      Paired(measure, kPairs, std::function<double()>([&] { return saveIn(full); }),
             std::function<double()>([&] { return saveIn(empty.path()); }));
  // The full directory is not this function's own scratch directory, so the added file is removed
  // by hand.
  std::remove((full + "/police.#3").c_str());
  return result;
}

// Why a kind of memory is larger than dialog's and stays so.
struct MemoryNote {
  // Must equal a name that MappingKind returns, letter for letter, or PrintMemoryShares does not
  // print the note.
  const char* mapping;
  const char* why;
};
constexpr MemoryNote kMemoryNotes[] = {
    {"the program's own file",
     "the code that runs to the first screen, spread over the program's code, the pages the "
     "kernel maps around it, and the tables the start-up reads: the screens' texts, the window "
     "kit's and the code page 437 table"},
    {"libstdc++.so",
     "the system's shared C++ run-time, which dialog, a C program, does not load: the pages "
     "its start-up touches, the relocations of its symbols and the parts the program calls"},
    {"libgcc_s.so", "the C++ run-time's unwinder, loaded with libstdc++"},
    {"heap",
     "the terminal's key strings and the screen output's sequences beside what terminfo "
     "allocates"},
    {"stack",
     "the terminal backend, built in main's frame: 32 KB, of which 23 KB are the screen "
     "output's sequences"},
    {"anonymous memory", "the program's tables and the C++ run-time's own"},
};

}  // namespace

void PrintMemoryShares(std::FILE* out, const std::vector<MemoryShare>& memory) {
  if (memory.empty()) return;
  std::fprintf(out,
               "\nResident memory at the first full screen by mapping (smaps Rss, medians):\n");
  // Nine columns fit the six digits and " KB" of the rows below.
  std::fprintf(out, "  %-36s %9s %9s %9s\n", "mapping", "KELVARO", "dialog", "more");
  double ours = 0;
  double theirs = 0;
  for (const MemoryShare& share : memory) {
    ours += share.oursKilobytes;
    theirs += share.theirsKilobytes;
    std::fprintf(out, "  %-36s %6.0f KB %6.0f KB %6.0f KB\n", share.mapping.c_str(),
                 share.oursKilobytes, share.theirsKilobytes,
                 share.oursKilobytes - share.theirsKilobytes);
  }
  // Sums of medians, which need not equal the median of the totals of single runs.
  std::fprintf(out, "  %-36s %6.0f KB %6.0f KB %6.0f KB\n", "all", ours, theirs, ours - theirs);
  for (const MemoryShare& share : memory) {
    // An excess of 15 KB gets no note and one of 16 KB does; where dialog uses more, the
    // difference is negative and is passed over too.
    if (share.oursKilobytes - share.theirsKilobytes < 16) continue;
    for (const MemoryNote& note : kMemoryNotes) {
      if (share.mapping == note.mapping) {
        std::fprintf(out, "  %s, %.0f KB more: %s.\n", note.mapping,
                     share.oursKilobytes - share.theirsKilobytes, note.why);
      }
    }
  }
}

// Start-up gives two entries and the rest five, so there are seven in a fixed order; one that
// failed keeps its place and carries its error.
std::vector<PairedMeasure> MeasureSideBySide(const std::string& binary,
                                             std::vector<MemoryShare>* memory) {
  ScratchDirectory home;
  std::vector<PairedMeasure> measures = StartUp(binary, home.path(), memory);
  measures.push_back(KeyAnswer(binary, home.path()));
  measures.push_back(Listing(binary, home.path(), 10000, 11));
  // Filled through the pointer by the call below, so it can be added only after that call.
  PairedMeasure listingMemory;
  measures.push_back(Listing(binary, home.path(), 100000, 5, &listingMemory));
  measures.push_back(listingMemory);
  measures.push_back(Save());
  return measures;
}

}  // namespace kelvaro::bench
