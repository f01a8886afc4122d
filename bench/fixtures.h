// What the benchmarks work on: a scratch directory, a full bank and its file, and
// directories of many bank files.
#pragma once

#include <string>

#include "bank/bank.h"

namespace kelvaro::bench {

// A directory of its own under the system's temporary directory, removed with its contents.
class ScratchDirectory {
 public:
  ScratchDirectory();
  ~ScratchDirectory();
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

constexpr int kFullBankChannels = 105;
constexpr const char* kFullBankFile = "FULLBANK.#3";

// Bank 3, 105 channels from channel 0, every one of the 106 slots filled: the largest bank
// file there is.
void FillFullBank(BankRecord& bank, BankRow& row);
// Its file as the program writes it.
std::string FullBankFileBytes();
// Writes FULLBANK.#3 into the directory.
void WriteFullBankFile(const std::string& directory);

// A directory of count bank files (B0000001.#3 and on, empty), made once per count for the
// whole run and removed at the end.
const std::string& DirectoryOfEntries(int count);

}  // namespace kelvaro::bench
