// Bank files, directory listings and the printed streams.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "files/bankfile.h"
#include "fixtures.h"
#include "kit/dirwind.h"
#include "kit/state.h"
#include "platform/scripted.h"
#include "print/stream.h"
#include "program_session.h"

namespace kelvaro::bench {
namespace {

struct FullBank {
  FullBank() { FillFullBank(bank, *row); }
  BankRecord bank;
  std::unique_ptr<BankRow> row = std::make_unique<BankRow>();
};

void BM_BankFileWrite(benchmark::State& state) {
  FullBank full;
  for (auto _ : state) {
    std::string bytes = WriteBankFile(full.bank, *full.row);
    benchmark::DoNotOptimize(bytes);
  }
}
BENCHMARK(BM_BankFileWrite);

void BM_BankFileRead(benchmark::State& state) {
  const std::string bytes = FullBankFileBytes();
  FullBank target;
  for (auto _ : state) {
    ParseBankFile(bytes, target.bank, *target.row);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_BankFileRead);

// Saving as the save dialog does: a temporary file, flushed to the disk, renamed over the old.
void BM_BankFileSave(benchmark::State& state) {
  ScratchDirectory directory;
  ScriptedPlatform platform(directory.path());
  kit::ResetKit(platform);
  ResetBankState();
  FullBank full;
  CurrentBank() = full.bank;
  CurrentRow() = *full.row;
  for (auto _ : state) WriteBankFile(platform, kFullBankFile);
}
BENCHMARK(BM_BankFileSave)->Unit(benchmark::kMicrosecond);

void BM_BankFileOpen(benchmark::State& state) {
  ScratchDirectory directory;
  WriteFullBankFile(directory.path());
  ScriptedPlatform platform(directory.path());
  kit::ResetKit(platform);
  ResetBankState();
  for (auto _ : state) ReadBankFile(platform, kFullBankFile);
}
BENCHMARK(BM_BankFileOpen)->Unit(benchmark::kMicrosecond);

constexpr int kEntryCounts[] = {1000, 10000, 100000};

// The directory reader as the open dialog asks it: its mask and kinds of entry, the names
// alone.
void BM_DirList(benchmark::State& state) {
  const int entries = static_cast<int>(state.range(0));
  ScriptedPlatform platform(DirectoryOfEntries(entries));
  kit::ResetKit(platform);
  int count = 0;
  kit::NameTable names;
  for (auto _ : state) {
    std::string kinds = "AHSRVOL";
    kit::DIRLIST("*.#*", kinds, count, names);
    benchmark::DoNotOptimize(names);
  }
  if (count != entries) state.SkipWithError("DIRLIST did not list every entry");
  state.counters["entries"] = entries;
}

// The open dialog lists the directory and shows the list: Enter on the path field, which
// lists the path again. Esc from the list back to the path field is not measured.
void BM_OpenDialogList(benchmark::State& state) {
  const int entries = static_cast<int>(state.range(0));
  ProgramSession session(DirectoryOfEntries(entries));
  session.press(key::kEnter);  // title screen
  session.type("2");           // main menu: modify an existing bank
  session.press(key::kEnter);  // the list shows
  if (session.platform().screenDump().find("B0000001.#3") == std::string::npos) {
    state.SkipWithError("the open dialog's list did not show");
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    session.press(key::kEscape);  // from the list to the path field
    state.ResumeTiming();
    session.press(key::kEnter);  // the path as it was: listed and shown again
  }
  state.counters["entries"] = entries;
}

// What no listing of these directories can do without: every name read, and nothing else.
void BM_DirectoryNames(benchmark::State& state) {
  const int entries = static_cast<int>(state.range(0));
  const std::string& directory = DirectoryOfEntries(entries);
  int found = 0;
  for (auto _ : state) {
    DIR* stream = ::opendir(directory.c_str());
    if (stream == nullptr) {
      state.SkipWithError("cannot read the directory");
      return;
    }
    found = 0;
    while (const dirent* entry = ::readdir(stream)) {
      benchmark::DoNotOptimize(entry->d_type);
      ++found;
    }
    ::closedir(stream);
  }
  if (found < entries) state.SkipWithError("entries missing");
}

// Every name read and the status of each entry taken, as a listing with details does: the
// open dialog's listing takes a bank file by its type and asks for no status.
void BM_DirectoryStatuses(benchmark::State& state) {
  const int entries = static_cast<int>(state.range(0));
  const std::string& directory = DirectoryOfEntries(entries);
  int found = 0;
  for (auto _ : state) {
    const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* stream = ::fdopendir(fd);
    if (stream == nullptr) {
      state.SkipWithError("cannot read the directory");
      return;
    }
    found = 0;
    while (const dirent* entry = ::readdir(stream)) {
      struct stat status;
      if (::fstatat(fd, entry->d_name, &status, 0) == 0) ++found;
    }
    ::closedir(stream);
  }
  if (found < entries) state.SkipWithError("entries missing");
}

void EntryCounts(benchmark::internal::Benchmark* benchmark) {
  for (int count : kEntryCounts) benchmark->Arg(count);
  benchmark->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_DirectoryNames)->Apply(EntryCounts);
BENCHMARK(BM_DirectoryStatuses)->Apply(EntryCounts);
BENCHMARK(BM_DirList)->Apply(EntryCounts);
BENCHMARK(BM_OpenDialogList)->Apply(EntryCounts);

constexpr int kChannelsPerCard = 25;

void BM_CardRun(benchmark::State& state) {
  FullBank full;
  for (auto _ : state) {
    std::string stream = CardStream(full.bank, *full.row, kChannelsPerCard);
    benchmark::DoNotOptimize(stream);
  }
}
BENCHMARK(BM_CardRun)->Unit(benchmark::kMicrosecond);

void BM_ReportRun(benchmark::State& state) {
  FullBank full;
  for (auto _ : state) {
    std::string stream = ReportStream(full.bank, *full.row);
    benchmark::DoNotOptimize(stream);
  }
}
BENCHMARK(BM_ReportRun)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kelvaro::bench
