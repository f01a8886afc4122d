// A small directory of three bank files for the commands that search, list and print them:
// bank 3 with slot base 1, bank 0 with slot base 0 (and a channel in its slot beyond the last
// that the bank file holds), and bank 15, first channel 50.
#pragma once

#include <fstream>
#include <string>

#include "support/bank_builder.h"
#include "support/temp_dir.h"

namespace kelvaro::testing::scanner {

using namespace frequency_literals;

// POLICE.#3: channels 1 to 12.
inline Bank Police() {
  Bank bank(3, 12, 1, "City police");
  bank.Channel(1, 460.025_MHz, "NFM", "CITY HALL ANNEX", "POLICE DISPATCH NORT", "PRIMARY DISPATCH")
      .Channel(2, 460.0375_MHz, "NFM", "City hall", "Police tac 2")
      .Channel(5, 453.5_MHz, "FM", "Fire station 2", "Mutual aid", "Call 911 line")
      .Channel(12, 851.00625_MHz, "P25", "Downtown", "Trunk control");
  return bank;
}

// FIRE.#0: channels 100 to 104, and 105 in the slot beyond them.
inline Bank Fire() {
  Bank bank(0, 5, 100, "County fire");
  bank.Channel(100, 154.43_MHz, "FM", "County", "Fire ground")
      .Channel(102, 154.0725_MHz, "FM", "North", "Dispatch", "Tone 911")
      .Channel(105, 1240.0125_MHz, "NFM", "Hill top", "Link");
  return bank;
}

// AIR.#15: channels 50 to 52.
inline Bank Air() {
  Bank bank(15, 3, 50, "Airport");
  bank.Channel(50, 118.1_MHz, "AM", "Tower", "Ground").Channel(52, 0.53_MHz, "AM", "", "Beacon");
  return bank;
}

// The three bank files in a directory of their own.
class Directory {
 public:
  Directory() {
    write("POLICE.#3", Police().File());
    write("FIRE.#0", Fire().File());
    write("AIR.#15", Air().File());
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
