// A radio's CHIRP CSV merged into a bank.
#include <algorithm>
#include <memory>

#include "files/chirp_csv.h"
#include "files/chirp_rows.h"
#include "platform/ascii.h"

namespace kelvaro {

namespace {

// The bank's text stands when the CSV's is empty or a cut of it (radios keep a few capitals).
bool KeepsText(std::string_view bank, std::string_view csv) {
  const std::string_view cut = WithoutTrailingBlanks(csv);
  if (cut.empty()) return true;
  const std::string_view own = WithoutTrailingBlanks(bank);
  return own.size() >= cut.size() && EqualsIgnoringAsciiCase(own.substr(0, cut.size()), cut);
}

std::string MessageFrequencyText(Frequency frequency) {
  return frequency.empty() ? "none" : MessageFrequency(frequency);
}

}  // namespace

void MergeCsv(std::string_view bytes, const BankRecord& bank, BankRow& row,
              std::vector<std::string>& changes, std::vector<std::string>* notices) {
  // A radio's whole memory may come, of which the bank's rows are merged.
  const std::vector<CsvRow> rows = ReadChirpRows(bytes, static_cast<long>(bank.firstChannel));
  const int slotBase = SlotBaseOf(bank.firstChannel);
  const long first = static_cast<long>(bank.firstChannel);
  const long last = std::min<long>(bank.channelCount, kHighestChannelCount);
  auto merged = std::make_unique<BankRow>(row);
  std::vector<std::string> said;
  std::vector<std::string> noticed;
  for (const CsvRow& csv : rows) {
    const long slot = csv.channel - first + slotBase;
    if (slot < slotBase || slot > last) continue;
    ChannelRecord& record = (*merged)[static_cast<std::size_t>(slot)];
    const ChannelRecord before = record;
    std::string line;
    const auto change = [&](const char* what, const std::string& from, const std::string& to) {
      line += std::string(line.empty() ? "" : ", ") + what + " " + from + " -> " + to;
    };
    record.channelNumber = static_cast<std::int16_t>(csv.channel);
    if (csv.frequency != before.frequency) {
      record.frequency = csv.frequency;
      change("frequency", MessageFrequencyText(before.frequency),
             MessageFrequencyText(csv.frequency));
    }
    // A mode the radio names as CHIRP does the bank's is the bank's ("NBF" is CHIRP's "NFM").
    const bool sameMode = csv.exactMode ? TrimmedField(csv.mode) == TrimmedField(before.mode)
                                        : ChirpMode(csv.mode) == ChirpMode(before.mode);
    if (!sameMode || before.frequency.empty()) {
      record.mode = csv.mode;
      if (TrimmedField(csv.mode) != TrimmedField(before.mode)) {
        change("mode", ShownText(before.mode), ShownText(csv.mode));
      }
    }
    const auto text = [&](const char* what, std::string ChannelRecord::*field,
                          const std::string& value) {
      if (KeepsText(before.*field, value)) return;
      record.*field = value;
      change(what, ShownText(before.*field), ShownText(value));
    };
    text("description", &ChannelRecord::description, csv.description);
    text("location", &ChannelRecord::location, csv.location);
    text("other", &ChannelRecord::other, csv.other);
    if (!line.empty()) said.push_back("channel " + std::to_string(csv.channel) + ": " + line);
    noticed.insert(noticed.end(), csv.notices.begin(), csv.notices.end());
  }
  row = *merged;
  changes.insert(changes.end(), said.begin(), said.end());
  if (notices != nullptr) notices->insert(notices->end(), noticed.begin(), noticed.end());
}
}  // namespace kelvaro
