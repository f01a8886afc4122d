// The CHIRP CSV exchange of a full bank: the conversions alone, and the export and import
// commands as a user runs them, file to file (read, convert, write a temporary file, flush it
// to the disk and rename it).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "app/command_line.h"
#include "files/bankfile.h"
#include "files/chirp_csv.h"
#include "fixtures.h"
#include "support/import_options.h"

namespace kelvaro::bench {
namespace {

// The full bank, every slot holding the channel of its slot, as the screens number them.
struct FullBank {
  FullBank() {
    FillFullBank(bank, *row);
    for (std::size_t slot = 0; slot < row->size(); ++slot) {
      (*row)[slot].channelNumber = static_cast<std::int16_t>(
          static_cast<long>(slot) + static_cast<long>(bank.firstChannel) - bank.slotBase);
    }
  }
  BankRecord bank;
  std::unique_ptr<BankRow> row = std::make_unique<BankRow>();
};

void BM_CsvExport(benchmark::State& state) {
  FullBank full;
  for (auto _ : state) {
    std::string csv = ExportCsv(full.bank, *full.row);
    benchmark::DoNotOptimize(csv);
  }
}
BENCHMARK(BM_CsvExport)->Unit(benchmark::kMicrosecond);

void BM_CsvImport(benchmark::State& state) {
  FullBank full;
  const std::string csv = ExportCsv(full.bank, *full.row);
  const ImportOptions options = testing::ImportOptionsOf(full.bank);
  FullBank target;
  for (auto _ : state) {
    ImportCsv(csv, options, target.bank, *target.row);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_CsvImport)->Unit(benchmark::kMicrosecond);

// One command as main() runs it; a failure ends the benchmark with the command's message.
void RunOrStop(benchmark::State& state, const CommandLine& command) {
  std::FILE* err = std::tmpfile();
  const int status = RunCommand(command, stdout, err);
  if (status != 0) {
    std::rewind(err);
    char message[512] = "";
    if (std::fgets(message, sizeof message, err) == nullptr) message[0] = '\0';
    state.SkipWithError(message);
  }
  std::fclose(err);
}

void BM_ExportCommand(benchmark::State& state) {
  ScratchDirectory directory;
  FullBank full;
  const std::string bankPath = directory.path() + "/" + kFullBankFile;
  std::FILE* bankFile = std::fopen(bankPath.c_str(), "wb");
  const std::string bytes = WriteBankFile(full.bank, *full.row);
  std::fwrite(bytes.data(), 1, bytes.size(), bankFile);
  std::fclose(bankFile);
  const CommandLine command = ParseCommandLine(
      {"export", directory.path() + "/" + kFullBankFile, directory.path() + "/full.csv"});
  for (auto _ : state) RunOrStop(state, command);
}
BENCHMARK(BM_ExportCommand)->Unit(benchmark::kMicrosecond);

void BM_ImportCommand(benchmark::State& state) {
  ScratchDirectory directory;
  FullBank full;
  const std::string csvPath = directory.path() + "/full.csv";
  std::FILE* csv = std::fopen(csvPath.c_str(), "wb");
  const std::string bytes = ExportCsv(full.bank, *full.row);
  std::fwrite(bytes.data(), 1, bytes.size(), csv);
  std::fclose(csv);
  const CommandLine command = ParseCommandLine(
      {"import", csvPath, directory.path() + "/" + kFullBankFile, "--force", "--description",
       full.bank.description, "--first-channel", "0", "--channels", "105"});
  for (auto _ : state) RunOrStop(state, command);
}
BENCHMARK(BM_ImportCommand)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kelvaro::bench
