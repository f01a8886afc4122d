// The benchmark run: the timed benchmarks through Google Benchmark, the terminal and start-up
// measures of the real binary, and one table of every figure beside its target.
#include <benchmark/benchmark.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "side_by_side.h"
#include "terminal_measure.h"

namespace kelvaro::bench {
namespace {

// Keeps the result of every benchmark, and says on standard error which one it has, so the
// long ones do not look like a hang.
class CollectingReporter : public benchmark::BenchmarkReporter {
 public:
  // Both times are seconds for one iteration, whatever unit the benchmark reports in. An empty
  // error means the benchmark succeeded.
  struct Result {
    double cpuSeconds = 0;
    double realSeconds = 0;
    std::string error;
  };

  // Returning false here would stop the benchmarks from running. The context is dropped because
  // main prints its own line about the machine.
  bool ReportContext(const Context&) override { return true; }
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      // The median of the repetitions where there are several, the one run otherwise.
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      // With repetitions the library also reports the mean, the deviation and the like; the median
      // is the one aggregate kept.
      if (run.run_type == Run::RT_Aggregate && !median) continue;
      // The multiplier is the number of units in a second, 1e6 for microseconds, so an adjusted
      // time of 250 us becomes 0.00025 s.
      const double perSecond = benchmark::GetTimeUnitMultiplier(run.time_unit);
      Result result{run.GetAdjustedCPUTime() / perSecond, run.GetAdjustedRealTime() / perSecond,
                    run.error_occurred ? run.error_message : std::string()};
      // The run name carries the argument but no aggregate suffix, as in "BM_DirList/1000", so a
      // median is stored under the same name that the table looks up.
      const std::string name = run.run_name.str();
      // A single run without an error does not replace a stored result, so it cannot push out a
      // median; a median or a failed run does replace it.
      if (!median && results_.count(name) != 0 && result.error.empty()) continue;
      results_[name] = result;
      if (median || run.error_occurred) std::fprintf(stderr, "  measured %s\n", name.c_str());
    }
  }

  // Gives nothing for a benchmark that has no result, for instance one left out by a filter on the
  // command line. The table then says "not run".
  std::optional<Result> find(const std::string& name) const {
    auto found = results_.find(name);
    if (found == results_.end()) return std::nullopt;
    return found->second;
  }

 private:
  std::map<std::string, Result> results_;
};

// One line of the main table, its cells already formatted as text; column widths are worked out
// when the table is printed.
struct Row {
  std::string measure;
  std::string figure;
  std::string target;
  std::string verdict;  // "ok", "MISSED", or empty where there is no target
};

// The format must take exactly one double. A text longer than 63 characters is cut.
std::string Format(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// Seconds in the unit that suits them.
std::string Duration(double seconds) {
  // 0.00042 prints as "420.0 us", 0.0123 as "12.30 ms" and 2.5 as "2.50 s".
  if (seconds < 1e-3) return Format("%.1f us", seconds * 1e6);
  if (seconds < 1) return Format("%.2f ms", seconds * 1e3);
  return Format("%.2f s", seconds);
}

std::string Verdict(bool met) {
  return met ? "ok" : "MISSED";
}

// A ratio beside its bound: within a tenth of the bound it is marked, so that the pair is run
// again before the figure is taken.
std::string RatioVerdict(double ratio, double limit) {
  // A ratio equal to the bound still passes. With a bound of 1.30 the mark starts above 1.17: 1.10
  // is "ok", 1.20 is "ok (within 10 %)" and 1.31 is "MISSED".
  if (ratio > limit) return "MISSED";
  return ratio > 0.9 * limit ? "ok (within 10 %)" : "ok";
}

// Collects rows in the order they are added and prints them at the end. Each benchmark is looked
// up by name at the moment its row is added, so the benchmarks must have run by then, and the
// reporter must outlive the table because only a reference is held.
class Table {
 public:
  explicit Table(const CollectingReporter& results) : results_(results) {}

  void add(Row row) { rows_.push_back(std::move(row)); }

  // A benchmark's time; with a limit, its verdict too.
  void timed(const std::string& measure, const std::string& benchmark, bool cpu,
             std::optional<double> limitSeconds = std::nullopt, const std::string& target = "") {
    auto result = results_.find(benchmark);
    // A benchmark that did not run gets a row without a verdict, while one that failed counts as
    // missed even where no limit was given.
    if (!result) return add({measure, "not run", target, ""});
    if (!result->error.empty()) return add({measure, "failed: " + result->error, target, "MISSED"});
    // CPU time leaves out waiting, for the disk above all, so the file measures ask for real time
    // and the key measures for CPU time.
    const double seconds = cpu ? result->cpuSeconds : result->realSeconds;
    add({measure, Duration(seconds) + (cpu ? " CPU" : ""), target,
         limitSeconds ? Verdict(seconds < *limitSeconds) : ""});
  }

  // A listing at each size, its cost per entry, and how the cost per entry grows.
  void listing(const std::string& measure, const std::string& benchmark,
               std::optional<double> limitAtTenThousand, bool judgeGrowth = true) {
    // Holds only the sizes that were measured without error. The sizes must match kEntryCounts of
    // the file benchmarks, since they form the looked-up names.
    std::map<int, double> perEntry;
    for (int entries : {1000, 10000, 100000}) {
      const std::string name = benchmark + "/" + std::to_string(entries);
      auto result = results_.find(name);
      const std::string label = measure + ", " + Thousands(entries) + " entries";
      if (!result) {
        add({label, "not run", "", ""});
        continue;
      }
      if (!result->error.empty()) {
        add({label, "failed: " + result->error, "", "MISSED"});
        continue;
      }
      const double seconds = result->realSeconds;
      perEntry[entries] = seconds / entries;
      // The limit belongs to the 10,000 entry row alone; the other sizes are shown without target
      // or verdict.
      const bool limited = entries == 10000 && limitAtTenThousand;
      add({label, Duration(seconds) + " (" + Duration(seconds / entries) + " an entry)",
           limited ? "< " + Duration(*limitAtTenThousand) : "",
           limited ? Verdict(seconds < *limitAtTenThousand) : ""});
    }
    // Both ends must be present, since the subscript would otherwise insert a zero and spoil the
    // quotient.
    if (judgeGrowth && perEntry.count(1000) != 0 && perEntry.count(100000) != 0) {
      // A listing whose time grows in step with its entries gives 1.00. At 2.0 us an entry for
      // 1,000 and 2.6 us for 100,000 the growth is 1.30x, which passes.
      const double growth = perEntry[100000] / perEntry[1000];
      add({measure + ": cost an entry, 100,000 / 1,000", Format("%.2fx", growth),
           "<= 1.50x (linear)", Verdict(growth <= 1.5)});
    }
  }

  void print(std::FILE* out) const {
    const Row heading{"Measure", "Figure", "Target", "Result"};
    // Widths start from the heading and grow to the longest cell of each column. The verdict comes
    // last on the line and needs no padding.
    std::size_t widths[3] = {heading.measure.size(), heading.figure.size(), heading.target.size()};
    for (const Row& row : rows_) {
      widths[0] = std::max(widths[0], row.measure.size());
      widths[1] = std::max(widths[1], row.figure.size());
      widths[2] = std::max(widths[2], row.target.size());
    }
    auto line = [&](const Row& row) {
      std::fprintf(out, "%-*s  %-*s  %-*s  %s\n", static_cast<int>(widths[0]), row.measure.c_str(),
                   static_cast<int>(widths[1]), row.figure.c_str(), static_cast<int>(widths[2]),
                   row.target.c_str(), row.verdict.c_str());
    };
    line(heading);
    line({std::string(widths[0], '-'), std::string(widths[1], '-'), std::string(widths[2], '-'),
          "------"});
    for (const Row& row : rows_) line(row);
  }

  static std::string Thousands(int value) {
    std::string digits = std::to_string(value);
    // Commas go in from the right, so the positions still to come are not shifted: 100000 gets one
    // at 3 and becomes "100,000", while 999 starts at 0 and gets none.
    for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) digits.insert(at, ",");
    return digits;
  }

 private:
  const CollectingReporter& results_;
  std::vector<Row> rows_;
};

// Takes the first "model name" line and skips the spaces after its colon. Where the file cannot be
// read or has no such line, the name is "unknown processor".
std::string ProcessorName() {
  std::ifstream cpuinfo("/proc/cpuinfo");
  std::string line;
  while (std::getline(cpuinfo, line)) {
    if (line.rfind("model name", 0) == 0) {
      const std::size_t colon = line.find(':');
      if (colon != std::string::npos) return line.substr(line.find_first_not_of(' ', colon + 1));
    }
  }
  return "unknown processor";
}

std::string Machine() {
  // Zeroed so that the names read as empty strings if uname fails.
  utsname system{};
  ::uname(&system);
  return ProcessorName() + ", " + std::to_string(::sysconf(_SC_NPROCESSORS_ONLN)) + " CPUs, " +
         system.sysname + " " + system.release + ", g++ " + __VERSION__ + ", " +
         KELVARO_BUILD_TYPE + " build";
}

// The system's load average over the last minute: other work on the machine slows the
// system calls the directory listings are made of above all.
std::string LoadAverage() {
  // The first field of the file is the one-minute average; if it cannot be read, the result is
  // "unknown".
  std::ifstream loadavg("/proc/loadavg");
  std::string minute;
  loadavg >> minute;
  return minute.empty() ? "unknown" : minute;
}

std::string Bytes(const OutputMeasure& measure) {
  if (!measure.error.empty()) return "failed: " + measure.error;
  return Format("%.0f B", measure.bytes) + Format(" (least %.0f B)", measure.least);
}

// 1.00 means that no byte more than the least was sent. Without a least figure the result is 0,
// which avoids a division by zero.
double LeastRatio(const OutputMeasure& measure) {
  return measure.least > 0 ? measure.bytes / measure.least : 0;
}

// The side-by-side table: what KELVARO does, what dialog (or the other case) does, the ratio.
class SideTable {
 public:
  struct Line {
    std::string measure, ours, theirs, ratio, target, verdict;
  };

  void add(Line line) { lines_.push_back(std::move(line)); }

  void paired(const PairedMeasure& measure, double limit, const std::string& target) {
    auto figure = [&](double value, const std::string& what) {
      // Measures that are not in MB are taken as milliseconds and turned into seconds for
      // Duration: 3.2 becomes 0.0032 and prints as "3.20 ms".
      const std::string amount =
          measure.unit == "MB" ? Format("%.2f MB", value) : Duration(value / 1e3);
      return amount + ", " + what;
    };
    if (!measure.error.empty()) {
      return add({measure.name, "failed: " + measure.error, "", "", target, "MISSED"});
    }
    // The ratio comes ready from the measurement and is not worked out from the two medians beside
    // it, so it need not equal their quotient.
    add({measure.name, figure(measure.oursMedian, measure.ours),
         figure(measure.theirsMedian, measure.theirs), Format("%.2f", measure.ratioMedian), target,
         RatioVerdict(measure.ratioMedian, limit)});
  }

  void bytes(const std::string& name, const OutputMeasure& ours, const OutputMeasure& theirs) {
    // A ratio needs both sides measured and a divisor above zero; otherwise the ratio and verdict
    // stay empty and a failure shows in the figure's own column.
    const bool measured = ours.error.empty() && theirs.error.empty() && theirs.bytes > 0;
    const double ratio = measured ? ours.bytes / theirs.bytes : 0;
    add({name, Bytes(ours) + ", " + ours.name, Bytes(theirs) + ", dialog " + theirs.name,
         measured ? Format("%.2f", ratio) : "", "<= 1.00",
         measured ? RatioVerdict(ratio, 1.0) : ""});
  }

  // Beside the least a terminal could be sent: a figure to read, with no bound.
  void least(const std::string& name, const OutputMeasure& measure) {
    add({name, Bytes(measure), "its least", Format("%.2f", LeastRatio(measure)), "", ""});
  }

  void print(std::FILE* out) const {
    const Line heading{"Side by side", "KELVARO", "dialog 1.3 (or the other case)",
                       "ratio",        "target",  "Result"};
    std::size_t widths[5] = {};
    auto widen = [&](const Line& line) {
      // The five padded columns, in the order of the widths; the verdict ends the line and is left
      // out.
      const std::string* fields[5] = {&line.measure, &line.ours, &line.theirs, &line.ratio,
                                      &line.target};
      for (int i = 0; i < 5; ++i) widths[i] = std::max(widths[i], fields[i]->size());
    };
    widen(heading);
    for (const Line& line : lines_) widen(line);
    auto print = [&](const Line& line) {
      std::fprintf(out, "%-*s  %-*s  %-*s  %-*s  %-*s  %s\n", static_cast<int>(widths[0]),
                   line.measure.c_str(), static_cast<int>(widths[1]), line.ours.c_str(),
                   static_cast<int>(widths[2]), line.theirs.c_str(), static_cast<int>(widths[3]),
                   line.ratio.c_str(), static_cast<int>(widths[4]), line.target.c_str(),
                   line.verdict.c_str());
    };
    print(heading);
    print({std::string(widths[0], '-'), std::string(widths[1], '-'), std::string(widths[2], '-'),
           std::string(widths[3], '-'), std::string(widths[4], '-'), "------"});
    for (const Line& line : lines_) print(line);
  }

 private:
  std::vector<Line> lines_;
};

// Repetitions, and their median in the table, unless the command line says otherwise: a
// machine that is busy with something else now and then does not move the figures much.
std::vector<char*> WithRepetitions(int argc, char** argv) {
  // The library takes arguments as writable char pointers that must stay valid after this function
  // returns, hence static arrays rather than literals or locals.
  static char repetitions[] = "--benchmark_repetitions=5";
  static char aggregatesOnly[] = "--benchmark_report_aggregates_only=true";
  std::vector<char*> arguments(argv, argv + argc);
  bool given = false;
  for (int i = 1; i < argc; ++i) {
    // A prefix test, so "--benchmark_repetitions=1" counts as given; then neither flag is added
    // and the caller's choice stands.
    given = given || std::string(argv[i]).rfind("--benchmark_repetitions", 0) == 0;
  }
  if (!given) {
    arguments.push_back(repetitions);
    arguments.push_back(aggregatesOnly);
  }
  // Ends the list with a null pointer as argv does; main leaves it out of the count.
  arguments.push_back(nullptr);
  return arguments;
}

}  // namespace
}  // namespace kelvaro::bench

// Runs the timed benchmarks first, then the measures on pseudo-terminals, and prints the tables
// once everything is done. Progress goes to standard error and the report to standard output.
int main(int argc, char** argv) {
  using namespace kelvaro::bench;
  std::vector<char*> arguments = WithRepetitions(argc, argv);
  int count = static_cast<int>(arguments.size()) - 1;
  benchmark::Initialize(&count, arguments.data());
  // Initialize has taken out the flags it knows and lowered the count, so whatever is left is
  // unknown and ends the run before anything is measured.
  if (benchmark::ReportUnrecognizedArguments(count, arguments.data())) return 1;

  // Read before the first benchmark, because the run itself raises the load.
  const std::string loadBefore = LoadAverage();
  std::fprintf(stderr, "KELVARO benchmarks: timed benchmarks...\n");
  CollectingReporter results;
  benchmark::RunSpecifiedBenchmarks(&results);
  std::fprintf(stderr, "KELVARO benchmarks: the program and dialog on pseudo-terminals...\n");
  const std::vector<OutputMeasure> output = MeasureTerminalOutput(KELVARO_BINARY);
  const std::vector<OutputMeasure> dialogOutput = MeasureDialogOutput();
  // Filled by MeasureSideBySide through the pointer and printed below the side-by-side table.
  std::vector<MemoryShare> memory;
  const std::vector<PairedMeasure> paired = MeasureSideBySide(KELVARO_BINARY, &memory);

  Table table(results);
  // The verdict uses this number and the target text is only printed, so the two must be changed
  // together.
  constexpr double kKeyLimit = 50e-6;
  const std::string keyTarget = "< 50.0 us CPU";
  table.timed("key: main menu bar move (Down)", "BM_KeyMainMenuBarMove", true, kKeyLimit,
              keyTarget);
  table.timed("key: channel list of 105 channels (PgDn)", "BM_KeyChannelListPageDown", true,
              kKeyLimit, keyTarget);
  table.timed("key: text field, one character", "BM_KeyTextFieldCharacter", true, kKeyLimit,
              keyTarget);
  // This cost is contained in the three key figures above and is not subtracted from them.
  table.timed("key: of which the harness (two context switches)", "BM_KeyHarnessSwitches", true);

  table.timed("bank file: write a full bank (106 slots) to bytes", "BM_BankFileWrite", false);
  table.timed("bank file: read a full bank from bytes", "BM_BankFileRead", false);
  table.timed("bank file: save to disk (temporary file, fsync, rename)", "BM_BankFileSave", false);
  table.timed("bank file: open from disk and read", "BM_BankFileOpen", false);
  // The two raw directory readings are baselines for the listings below, so their growth is shown
  // without being judged.
  table.listing("reading the names alone (readdir)", "BM_DirectoryNames", std::nullopt, false);
  table.listing("reading the names and a status per entry (readdir, fstatat)",
                "BM_DirectoryStatuses", std::nullopt, false);
  table.listing("DIRLIST", "BM_DirList", std::nullopt);
  table.listing("open dialog list", "BM_OpenDialogList", std::nullopt);
  table.timed("print: card run of 105 channels, 25 a card", "BM_CardRun", false);
  table.timed("print: report of 105 channels", "BM_ReportRun", false);
  constexpr double kExchangeLimit = 10e-3;
  table.timed("CHIRP CSV: kelvaro export of a 105-channel bank, file to file", "BM_ExportCommand",
              false, kExchangeLimit, "< 10.00 ms");
  table.timed("CHIRP CSV: kelvaro import of a 105-channel bank, file to file", "BM_ImportCommand",
              false, kExchangeLimit, "< 10.00 ms");
  table.timed("CHIRP CSV: of which the bank to CSV text", "BM_CsvExport", false);
  table.timed("CHIRP CSV: of which the CSV text to the bank", "BM_CsvImport", false);

  // The bound of a side-by-side ratio, by the start of the measure's name; 1.00 for the rest.
  struct SideLimit {
    const char* measure;
    double limit;
  };
  constexpr SideLimit kSideLimits[] = {
      {"start-up", 1.30},
      {"peak resident memory at the first full screen", 1.60},
      {"peak resident memory of the open dialog's listing", 2.00},
      {"saving", 3.00},
  };
  SideTable side;
  for (const PairedMeasure& measure : paired) {
    // A measure whose name starts with none of the listed texts keeps 1.00, so renaming a measure
    // can silently tighten its bound.
    double limit = 1.0;
    for (const SideLimit& bound : kSideLimits) {
      if (measure.name.rfind(bound.measure, 0) == 0) limit = bound.limit;
    }
    side.paired(measure, limit, Format("<= %.2f", limit));
  }
  // The rows pick their measures by position: 0 start-up, 1 bar move, 2 page, 3 typed character.
  // With any other number of results the byte rows are left out.
  if (output.size() == 4 && dialogOutput.size() == 4) {
    side.bytes("terminal bytes: a bar move in a menu", output[1], dialogOutput[1]);
    side.bytes("terminal bytes: a page of a listing", output[2], dialogOutput[2]);
    side.bytes("terminal bytes: one character typed in a field", output[3], dialogOutput[3]);
    side.least("terminal bytes: a view page beside its least", output[2]);
    side.least("terminal bytes: a bar move beside its least", output[1]);
    side.least("terminal bytes: a typed character beside its least", output[3]);
    side.least("terminal bytes: start-up to the title screen", output[0]);
  }

  std::printf("KELVARO benchmarks on %s\nload average %s at the start, %s at the end\n\n",
              Machine().c_str(), loadBefore.c_str(), LoadAverage().c_str());
  side.print(stdout);
  PrintMemoryShares(stdout, memory);
  std::printf("\n");
  table.print(stdout);
  // A missed target shows only in the tables; the exit status stays 0.
  return 0;
}
