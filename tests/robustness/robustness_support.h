// What the robustness tests share: a directory of bank files as the program's own writer
// writes them, a check that every bank file in a directory still reads, and key names for
// printing a session that went wrong.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "bank/bank.h"
#include "files/bankfile.h"
#include "platform/interface.h"

namespace kelvaro::robustness {

using namespace frequency_literals;

inline std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

struct SampleBank {
  std::string fileName;  // 8.3, with the bank number as extension
  BankRecord header;
  BankRow row;
};

// A header with its row numbered as the bank description screen numbers a new bank.
inline SampleBank NumberedBank(const std::string& name, int bankNumber, int channelCount,
                               float firstChannel, const std::string& description) {
  SampleBank bank;
  bank.fileName = name + ".#" + std::to_string(bankNumber);
  bank.header.description = description;
  bank.header.bankNumber = static_cast<std::int16_t>(bankNumber);
  bank.header.channelCount = static_cast<std::int16_t>(channelCount);
  bank.header.firstChannel = firstChannel;
  bank.header.slotBase = SlotBaseOf(firstChannel);
  for (int slot = bank.header.slotBase; slot <= channelCount; ++slot) {
    bank.row[static_cast<std::size_t>(slot)].channelNumber =
        static_cast<std::int16_t>(slot + static_cast<int>(firstChannel) - bank.header.slotBase);
  }
  return bank;
}

inline void FillSlot(SampleBank& bank, int slot, Frequency frequency, const std::string& mode,
                     const std::string& location, const std::string& description,
                     const std::string& other) {
  ChannelRecord& record = bank.row[static_cast<std::size_t>(slot)];
  record.frequency = frequency;
  record.mode = FitText(mode, kModeWidth);
  record.location = FitText(location, kLocationWidth);
  record.description = FitText(description, kDescriptionWidth);
  record.other = FitText(other, kOtherWidth);
}

// A few banks of the shapes that matter: slot base 1 and 0, the largest bank, a bank of one
// channel, the highest bank number.
inline std::vector<SampleBank> SampleBanks() {
  std::vector<SampleBank> banks;

  SampleBank police = NumberedBank("POLICE", 3, 12, 1.0f, "CITY POLICE");
  FillSlot(police, 1, 154.135_MHz, "FM", "CITY", "DISPATCH", "MAIN");
  FillSlot(police, 2, 155.475_MHz, "FM", "STATEWIDE", "MUTUAL AID", "");
  FillSlot(police, 7, 460.025_MHz, "NFM", "DOWNTOWN", "TACTICAL", "ENCRYPTED AT TIMES");
  banks.push_back(police);

  SampleBank big = NumberedBank("BIG", 0, 105, 100.0f, "EVERY SLOT OF A ROW IN USE");
  for (int slot = 0; slot <= 105; slot += 2) {
    FillSlot(big, slot,
             Frequency::FromHertz(118'000'000 + 25'000 * static_cast<std::int64_t>(slot)), "AM",
             "AIRPORT TOWER", "APPROACH " + std::to_string(slot), "");
  }
  banks.push_back(big);

  SampleBank tiny = NumberedBank("TINY", 15, 1, 1.0f, "ONE");
  FillSlot(tiny, 1, 1296.5_MHz, "USB", "HILL", "BEACON", "");
  banks.push_back(tiny);

  SampleBank fire = NumberedBank("FIRE", 12, 30, 150.0f, "FIRE AND RESCUE");
  FillSlot(fire, 1, 453.25_MHz, "FM", "COUNTY", "FIRE GROUND", "");
  FillSlot(fire, 30, 851.0125_MHz, "FM", "TRUNK", "LAST CHANNEL", "");
  banks.push_back(fire);

  return banks;
}

inline std::string BytesOf(SampleBank bank) {
  return WriteBankFile(bank.header, bank.row);
}

inline void WriteSampleBank(const std::string& directory, const SampleBank& bank) {
  WriteBytes(directory + "/" + bank.fileName, BytesOf(bank));
}

// Names of the files in a directory (not its subdirectories).
inline std::vector<std::string> FilesIn(const std::string& directory) {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(directory, error)) {
    if (entry.is_regular_file(error)) names.push_back(entry.path().filename().string());
  }
  return names;
}

inline bool IsBankFileName(const std::string& name) {
  const std::size_t dot = name.find('.');
  return dot != std::string::npos && dot + 1 < name.size() && name[dot + 1] == '#';
}

inline bool IsTemporaryFileName(const std::string& name) {
  return name.rfind(".kelvaro-", 0) == 0;
}

// Every bank file in the directory must read back; names the ones that do not and every
// temporary file a save left behind. Files named in `refused` are known to be refused: they
// may also stand unchanged.
inline std::vector<std::string> UnreadableBankFiles(
    const std::string& directory, const std::map<std::string, std::string>& refused = {}) {
  std::vector<std::string> problems;
  for (const std::string& name : FilesIn(directory)) {
    const std::string path = directory + "/" + name;
    if (IsTemporaryFileName(name)) {
      problems.push_back(path + ": a temporary file was left behind");
      continue;
    }
    if (!IsBankFileName(name)) continue;
    const std::string bytes = ReadBytes(path);
    // A refused file stays as it was, unless a save replaced it with a bank.
    if (auto known = refused.find(name); known != refused.end() && bytes == known->second) {
      continue;
    }
    BankRecord header;
    BankRow row;
    try {
      ParseBankFile(bytes, header, row);
    } catch (const Fault& fault) {
      problems.push_back(path + ": fault " + std::to_string(fault.number) + " (" + fault.what() +
                         ")");
    }
  }
  return problems;
}

// The keys a monkey or a script used, readable: "1 <Enter> <PgDn> A".
inline std::string KeyName(KeyCode code) {
  struct Named {
    KeyCode code;
    const char* name;
  };
  static constexpr Named kNames[] = {
      {key::kBackspace, "<Bksp>"}, {key::kTab, "<Tab>"},
      {key::kEnter, "<Enter>"},    {key::kEscape, "<Esc>"},
      {key::kF1, "<F1>"},          {key::kF2, "<F2>"},
      {key::kF3, "<F3>"},          {key::kF4, "<F4>"},
      {key::kF5, "<F5>"},          {key::kF6, "<F6>"},
      {key::kF7, "<F7>"},          {key::kF8, "<F8>"},
      {key::kF9, "<F9>"},          {key::kF10, "<F10>"},
      {key::kHome, "<Home>"},      {key::kUp, "<Up>"},
      {key::kPageUp, "<PgUp>"},    {key::kLeft, "<Left>"},
      {key::kRight, "<Right>"},    {key::kEnd, "<End>"},
      {key::kDown, "<Down>"},      {key::kPageDown, "<PgDn>"},
      {key::kInsert, "<Ins>"},     {key::kDelete, "<Del>"},
      {key::kCtrlEnd, "<C-End>"},  {key::kCtrlHome, "<C-Home>"},
      {key::kShiftTab, "<S-Tab>"}, {' ', "<Space>"},
  };
  for (const Named& named : kNames) {
    if (named.code == code) return named.name;
  }
  if (code > ' ' && code < 127) return std::string(1, static_cast<char>(code));
  return "<" + std::to_string(code) + ">";
}

inline std::string KeyNames(const std::vector<InputEvent>& events, std::size_t from = 0) {
  std::string names;
  for (std::size_t i = from; i < events.size(); ++i) {
    const InputEvent& event = events[i];
    if (!names.empty()) names += ' ';
    if (event.kind == InputEvent::Kind::Mouse) {
      names += "<Mouse" + std::string(event.leftButton ? "L" : "") +
               (event.rightButton ? "R" : "") + " " + std::to_string(event.motionX) + "," +
               std::to_string(event.motionY) + ">";
    } else {
      names += KeyName(event.key);
    }
  }
  return names;
}

}  // namespace kelvaro::robustness
