// A small directory of three bank files for the commands that search, list and print them:
// bank 3 with slot base 1, bank 0 with slot base 0 (and a channel in its slot beyond the last
// that the bank file holds), and bank 15, first channel 50.
#pragma once

#include <cstdint>
#include <fstream>
#include <memory>
#include <string>

#include "bank/bank.h"
#include "files/bankfile.h"
#include "support/temp_dir.h"

namespace kelvaro::testing::scanner {

using namespace frequency_literals;

struct Bank {
  BankRecord header;
  std::unique_ptr<BankRow> row = std::make_unique<BankRow>();

  Bank(int bankNumber, const char* description, float firstChannel, int channelCount) {
    header.bankNumber = static_cast<std::int16_t>(bankNumber);
    header.description = description;
    header.firstChannel = firstChannel;
    header.channelCount = static_cast<std::int16_t>(channelCount);
    header.slotBase = SlotBaseOf(firstChannel);
    for (long slot = header.slotBase; slot <= channelCount; ++slot) {
      (*row)[slot].channelNumber = static_cast<std::int16_t>(firstChannel + slot - header.slotBase);
    }
  }
  Bank& channel(long slot, Frequency frequency, const char* mode, const char* location,
                const char* description, const char* other = "") {
    ChannelRecord& record = (*row)[slot];
    record.frequency = frequency;
    record.mode = FitText(mode, kModeWidth);
    record.location = FitText(location, kLocationWidth);
    record.description = FitText(description, kDescriptionWidth);
    record.other = FitText(other, kOtherWidth);
    return *this;
  }
  std::string file() const { return WriteBankFile(header, *row); }
};

// POLICE.#3: channels 1 to 12.
inline Bank Police() {
  Bank bank(3, "City police", 1, 12);
  bank.channel(1, 460.025_MHz, "NFM", "CITY HALL ANNEX", "POLICE DISPATCH NORT", "PRIMARY DISPATCH")
      .channel(2, 460.0375_MHz, "NFM", "City hall", "Police tac 2")
      .channel(5, 453.5_MHz, "FM", "Fire station 2", "Mutual aid", "Call 911 line")
      .channel(12, 851.00625_MHz, "P25", "Downtown", "Trunk control");
  return bank;
}

// FIRE.#0: channels 100 to 104, and 105 in the slot beyond them.
inline Bank Fire() {
  Bank bank(0, "County fire", 100, 5);
  bank.channel(0, 154.43_MHz, "FM", "County", "Fire ground")
      .channel(2, 154.0725_MHz, "FM", "North", "Dispatch", "Tone 911")
      .channel(5, 1240.0125_MHz, "NFM", "Hill top", "Link");
  return bank;
}

// AIR.#15: channels 50 to 52.
inline Bank Air() {
  Bank bank(15, "Airport", 50, 3);
  bank.channel(1, 118.1_MHz, "AM", "Tower", "Ground").channel(3, 0.53_MHz, "AM", "", "Beacon");
  return bank;
}

// The three bank files in a directory of their own.
class Directory {
 public:
  Directory() {
    write("POLICE.#3", Police().file());
    write("FIRE.#0", Fire().file());
    write("AIR.#15", Air().file());
  }
  void write(const std::string& name, const std::string& bytes) const {
    std::ofstream(directory_.file(name), std::ios::binary) << bytes;
  }
  std::string file(const std::string& name) const { return directory_.file(name); }
  const std::string& path() const { return directory_.path(); }

 private:
  TempDir directory_;
};

}  // namespace kelvaro::testing::scanner
