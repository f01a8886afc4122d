// A radio's CHIRP CSV merged into a bank.
#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "files/chirp_csv.h"
#include "files/chirp_rows.h"
#include "platform/ascii.h"

namespace kelvaro {

namespace {

using namespace frequency_literals;

// A text as a radio's name is compared with it: without blanks, in capitals.
std::string Letters(std::string_view text) {
  std::string letters;
  for (const char c : text) {
    if (c != ' ') letters += UpperAscii(c);
  }
  return letters;
}

// Whether a radio's text is a cut of the bank's, case and blanks aside: empty, the start of the
// bank's text, or the bank's text with characters dropped that keeps its first character and
// two at least. Radios keep a few capitals ("APPRCH" of "Approach control"), and some only the
// characters of their own set ("Ao" of "Approach").
bool IsCut(std::string_view bank, std::string_view radio) {
  const std::string cut = Letters(radio);
  if (cut.empty()) return true;
  const std::string own = Letters(bank);
  if (own.starts_with(cut)) return true;
  if (cut.size() < 2 || own.empty() || own.front() != cut.front()) return false;
  std::size_t matched = 0;
  for (const char c : own) {
    if (matched < cut.size() && c == cut[matched]) ++matched;
  }
  return matched == cut.size();
}

std::string MessageFrequencyText(Frequency frequency) {
  return frequency.empty() ? "none" : MessageFrequency(frequency);
}

// Channel numbers in ascending order as ranges: "4, 9-72".
std::string Ranges(const std::vector<long>& numbers) {
  std::string text;
  for (std::size_t i = 0; i < numbers.size();) {
    std::size_t end = i;
    while (end + 1 < numbers.size() && numbers[end + 1] == numbers[end] + 1) ++end;
    text += (text.empty() ? "" : ", ") + std::to_string(numbers[i]);
    if (end > i) {
      text += (numbers[i] < 0 || numbers[end] < 0 ? " to " : "-") + std::to_string(numbers[end]);
    }
    i = end + 1;
  }
  return text;
}

std::string Counted(std::size_t count, const std::string& one, const std::string& many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

// The memory a new tab of CHIRP holds before anything is pasted: Location 0, 146.010 MHz, FM,
// no name and no comment.
bool IsChirpsNewTabMemory(const CsvRow& csv) {
  return csv.channel == 0 && csv.frequency == 146.01_MHz && TrimmedField(csv.mode) == "FM" &&
         Letters(csv.description).empty() && Letters(csv.location).empty() &&
         Letters(csv.other).empty();
}

// A row whose frequency and name both differ from the bank's channel of its Location, with the
// bank's channel whose frequency and name it holds, if any.
struct Stranger {
  const CsvRow* csv;
  std::optional<long> holds;
};

}  // namespace

MergeReport MergeCsv(std::string_view bytes, const BankRecord& bank, BankRow& row,
                     const MergeNames& names) {
  // A radio's whole memory may come, of which the bank's rows are merged.
  std::vector<std::string> skipped;
  const std::vector<CsvRow> rows =
      ReadChirpRows(bytes, static_cast<long>(bank.firstChannel), &skipped);
  const int slotBase = SlotBaseOf(bank.firstChannel);
  const long first = static_cast<long>(bank.firstChannel);
  const long lastSlot = std::min<long>(bank.channelCount, kHighestChannelCount);
  const auto channelOf = [&](long slot) { return slot - slotBase + first; };
  const auto own = [&](long slot) -> const ChannelRecord& {
    return row[static_cast<std::size_t>(slot)];
  };

  MergeReport report;
  for (const std::string& each : skipped) report.lines.push_back(names.csv + ": " + each);
  std::vector<const CsvRow*> merging;
  std::vector<long> outside;
  std::array<bool, kSlotCount> named{};
  const CsvRow* newTab = nullptr;
  for (const CsvRow& csv : rows) {
    const long slot = csv.channel - first + slotBase;
    if (slot < slotBase || slot > lastSlot) {
      outside.push_back(csv.channel);
    } else if (IsChirpsNewTabMemory(csv) && own(slot).frequency != csv.frequency) {
      newTab = &csv;
    } else {
      merging.push_back(&csv);
      named[static_cast<std::size_t>(slot)] = true;
    }
  }
  std::sort(outside.begin(), outside.end());

  // A row that holds another frequency than its channel is another memory than that channel
  // when its frequency and name are another channel's: a memory pasted in CHIRP at another row
  // (names the radio cut alike, "FIRETA" of "Fire tac 1" and "Fire tac 2", tell nothing). With
  // another name too it is one of another radio when most rows differ so, and otherwise a
  // memory reprogrammed on the radio.
  std::vector<Stranger> strangers;
  std::size_t compared = 0;
  std::size_t reprogrammed = 0;
  std::size_t moved = 0;
  for (const CsvRow* csv : merging) {
    const long slot = csv->channel - first + slotBase;
    const ChannelRecord& channel = own(slot);
    if (!channel.frequency.empty()) ++compared;
    if (csv->frequency == channel.frequency) continue;
    std::optional<long> holds;
    for (long other = slotBase; other <= lastSlot && !holds && !Letters(csv->description).empty();
         ++other) {
      if (other != slot && own(other).frequency == csv->frequency &&
          IsCut(own(other).description, csv->description)) {
        holds = channelOf(other);
      }
    }
    if (holds) {
      ++moved;
    } else if (channel.frequency.empty() || IsCut(channel.description, csv->description)) {
      continue;  // an empty channel filled, or a channel retuned
    } else {
      ++reprogrammed;
    }
    strangers.push_back({csv, holds});
  }
  const bool renumbered = moved > 0;
  const bool anotherRadio = reprogrammed >= 2 && reprogrammed * 2 > compared;
  if (renumbered || anotherRadio) {
    report.refused = true;
    for (const Stranger& stranger : strangers) {
      const CsvRow& csv = *stranger.csv;
      const ChannelRecord& channel = own(csv.channel - first + slotBase);
      const std::string holds = MessageFrequency(csv.frequency) + " " + ShownText(csv.description);
      std::string line = names.csv + ": line " + std::to_string(csv.line) + ": location " +
                         std::to_string(csv.channel) + " holds " + holds + ", channel " +
                         std::to_string(csv.channel) + " of " + names.bank + " is " +
                         (channel.frequency.empty() ? std::string("empty")
                                                    : MessageFrequency(channel.frequency) + " " +
                                                          ShownText(channel.description));
      if (stranger.holds) line += "; " + holds + " is channel " + std::to_string(*stranger.holds);
      report.lines.push_back(line);
    }
    if (renumbered) {
      report.lines.push_back(
          names.csv + ": nothing merged: " +
          (moved == 1 ? "a row holds another channel of " + names.bank + " than its Location"
                      : "rows hold other channels of " + names.bank + " than their Locations") +
          ", as after a paste in CHIRP, which numbers the pasted memories one after another "
          "from the row it starts at");
    } else {
      report.lines.push_back(names.csv + ": nothing merged: " + std::to_string(reprogrammed) +
                             " of " + std::to_string(compared) +
                             " rows differ from their channels of " + names.bank +
                             " in both frequency and name, as another radio's memories would");
    }
    return report;
  }

  auto merged = std::make_unique<BankRow>(row);
  std::vector<std::string> said;
  for (const CsvRow* csv : merging) {
    const long slot = csv->channel - first + slotBase;
    ChannelRecord& record = (*merged)[static_cast<std::size_t>(slot)];
    const ChannelRecord& before = own(slot);
    std::string line;
    const auto change = [&](const char* what, const std::string& from, const std::string& to) {
      line += std::string(line.empty() ? "" : ", ") + what + " " + from + " -> " + to;
    };
    record.channelNumber = static_cast<std::int16_t>(csv->channel);
    const bool isReprogrammed =
        std::any_of(strangers.begin(), strangers.end(),
                    [&](const Stranger& stranger) { return stranger.csv == csv; });
    if (csv->frequency != before.frequency) {
      record.frequency = csv->frequency;
      change("frequency", MessageFrequencyText(before.frequency),
             MessageFrequencyText(csv->frequency));
    }
    // A mode the radio names as CHIRP does the bank's is the bank's ("NBF" is CHIRP's "NFM").
    const bool sameMode = csv->exactMode ? TrimmedField(csv->mode) == TrimmedField(before.mode)
                                         : ChirpMode(csv->mode) == ChirpMode(before.mode);
    if (!sameMode || before.frequency.empty()) {
      record.mode = csv->mode;
      if (TrimmedField(csv->mode) != TrimmedField(before.mode)) {
        change("mode", ShownText(before.mode), ShownText(csv->mode));
      }
    }
    const auto text = [&](const char* what, std::string ChannelRecord::*field,
                          const std::string& value) {
      if (IsCut(before.*field, value)) return;
      record.*field = value;
      change(what, ShownText(before.*field), ShownText(value));
    };
    text("description", &ChannelRecord::description, csv->description);
    text("location", &ChannelRecord::location, csv->location);
    text("other", &ChannelRecord::other, csv->other);
    for (const std::string& notice : csv->notices)
      report.lines.push_back(names.csv + ": " + notice);
    if (line.empty()) {
      ++report.kept;
      continue;
    }
    ++report.changed;
    said.push_back(names.bank + ": channel " + std::to_string(csv->channel) +
                   (isReprogrammed ? " reprogrammed on the radio: " : ": ") + line);
  }
  report.lines.insert(report.lines.end(), said.begin(), said.end());

  std::vector<long> missing;
  for (long slot = slotBase; slot <= lastSlot; ++slot) {
    if (!own(slot).frequency.empty() && !named[static_cast<std::size_t>(slot)]) {
      missing.push_back(channelOf(slot));
    }
  }
  report.missing = static_cast<int>(missing.size());
  if (!missing.empty()) {
    report.lines.push_back(names.bank + ": " + (missing.size() == 1 ? "channel " : "channels ") +
                           Ranges(missing) + (missing.size() == 1 ? " is" : " are") + " not in " +
                           names.csv + ": kept");
  }
  if (newTab != nullptr) {
    report.lines.push_back(names.csv + ": line " + std::to_string(newTab->line) +
                           ": location 0 holds 146.0100 without a name, the memory of a new "
                           "tab in CHIRP: not merged");
  }
  if (!outside.empty()) {
    report.lines.push_back(
        names.csv + ": " + (outside.size() == 1 ? "location " : "locations ") + Ranges(outside) +
        (outside.size() == 1 ? " is not a channel of " : " are not channels of ") + names.bank +
        " (" + std::to_string(first) + " to " + std::to_string(channelOf(lastSlot)) +
        "): not merged");
  }
  report.lines.push_back(
      names.bank + ": " +
      Counted(static_cast<std::size_t>(report.changed), "channel changed", "channels changed") +
      ", " + std::to_string(report.kept) + " kept, " + std::to_string(report.missing) + " not in " +
      names.csv);
  row = *merged;
  return report;
}

}  // namespace kelvaro
