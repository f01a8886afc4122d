/*
 * Prepares the data and directories the benchmarks run on. The full bank is filled in memory, its
 * byte form is that bank passed through WriteBankFile, and its file is those bytes put on disk, so
 * the three agree. Scratch directories live as long as their object; the ones with many entries
 * stay in a static map and are shared by the benchmarks that ask for the same count.
 */
#include "fixtures.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>

#include "files/bankfile.h"

namespace kelvaro::bench {

ScratchDirectory::ScratchDirectory() {
  std::string pattern = (std::filesystem::temp_directory_path() / "kelvaro-bench-XXXXXX").string();
  // mkdtemp replaces the X characters in place, so the buffer must be writable and path_ can be
  // taken after the call.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

ScratchDirectory::~ScratchDirectory() {
  // With an error code, a failed removal is ignored instead of throwing out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

void FillFullBank(BankRecord& bank, BankRow& row) {
  bank = BankRecord{};
  bank.description = FitText("COUNTY FIRE AND RESCUE", kBankDescriptionWidth);
  bank.bankNumber = 3;
  bank.channelCount = kFullBankChannels;
  bank.firstChannel = 0;  // slot base 0: the file holds all 106 slots
  bank.slotBase = SlotBaseOf(bank.firstChannel);
  for (std::size_t slot = 0; slot < row.size(); ++slot) {
    ChannelRecord& channel = row[slot];
    EmptySlot(channel);
    channel.channelNumber = static_cast<std::int16_t>(slot + 1 - bank.slotBase);
    // 150 MHz and a 12.5 kHz step a slot.
    channel.frequency =
        Frequency::FromHertz(150'000'000 + static_cast<std::int64_t>(slot) * 12'500);
    channel.mode = FitText("FM", kModeWidth);
    channel.location = FitText("NORTH RIDGE " + std::to_string(slot), kLocationWidth);
    // The key benchmark looks for "DISPATCH TAC 0" to tell that the channel list shows, so this
    // wording must not change alone.
    channel.description = FitText("DISPATCH TAC " + std::to_string(slot), kDescriptionWidth);
    channel.other = FitText("PL 123.0 REPEATER OUTPUT", kOtherWidth);
  }
}

std::string FullBankFileBytes() {
  auto bank = std::make_unique<BankRecord>();
  auto row = std::make_unique<BankRow>();
  FillFullBank(*bank, *row);
  return WriteBankFile(*bank, *row);
}

void WriteFullBankFile(const std::string& directory) {
  const std::string bytes = FullBankFileBytes();
  std::FILE* file = std::fopen((directory + "/" + kFullBankFile).c_str(), "wb");
  if (file == nullptr) throw std::runtime_error("cannot write the bank file");
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
}

const std::string& DirectoryOfEntries(int count) {
  static std::map<int, std::unique_ptr<ScratchDirectory>> made;
  auto& directory = made[count];
  if (!directory) {
    directory = std::make_unique<ScratchDirectory>();
    char name[32];
    for (int i = 1; i <= count; ++i) {
      // Entry 1 becomes B0000001.#3, the name the open dialog benchmark looks for on the screen.
      std::snprintf(name, sizeof name, "/B%07d.#3", i);
      const int fd =
          ::open((directory->path() + name).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
      if (fd < 0) throw std::runtime_error("cannot make the directory entries");
      ::close(fd);
    }
  }
  return directory->path();
}

}  // namespace kelvaro::bench
