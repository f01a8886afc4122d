/*
 * Prints bank files as aligned plain text, one listing after another. RunList reads each bank and
 * has BankListing build its whole text, which is written before the next file is read. BankListing
 * first collects the channels to show, sorts them with Before, and only then measures the columns,
 * since the widths depend on which channels were picked. Lines are put together in code page 437,
 * where a character is one byte, and turned into UTF-8 last, so that byte counts serve as column
 * widths.
 */
#include "app/list.h"

#include <algorithm>
#include <array>
#include <memory>

#include "app/command_banks.h"
#include "app/exchange.h"
#include "bank/frequency.h"
#include "files/csv.h"
#include "files/quoting.h"
#include "platform/ascii.h"
#include "platform/cp437.h"
#include "print/stream.h"

namespace kelvaro {

const char* const kListUsage =
    "Usage: kelvaro list [OPTION]... [BANKFILE]...\n"
    "List each bank file as plain text; without BANKFILE, the current directory's\n"
    "bank files (NAME.#N). Each bank's line names its file, number, description and\n"
    "channels; one line follows for each channel that holds a frequency, in the\n"
    "columns of the view: channel, frequency, mode, location, description and\n"
    "additional information, every text whole.\n"
    "\n"
    "      --sort=ORDER  channel (the default), frequency or description\n"
    "      --all         list the channels without a frequency too\n"
    "  -h, --help        display this help and exit\n"
    "      --version     output version information and exit\n"
    "\n"
    "Examples:\n"
    "  kelvaro list POLICE.#3 --sort=frequency\n"
    "  kelvaro list --all | less\n"
    "\n"
    "Exit status: 0 when all went well, 1 when a bank file could not be read (the\n"
    "others are still listed), 2 for a wrong command line.\n";

namespace {

struct OrderName {
  std::string_view name;
  ListOrder order;
};
constexpr std::array<OrderName, 3> kOrderNames = {{
    {"channel", ListOrder::Channel},
    {"frequency", ListOrder::Frequency},
    {"description", ListOrder::Description},
}};

// One channel line before it is aligned.
struct ListedChannel {
  // Leads back to the record in the row, from which the texts are taken after sorting.
  long slot = 0;
  double channel = 0;  // as the view numbers it, for the order by channel
  std::string number;
  std::string frequency;  // empty for a channel without one
};

// Must stay a strict ordering, as the sort requires: two equal channels give false both ways
// round.
bool Before(const ListedChannel& a, const ListedChannel& b, ListOrder order, const BankRow& row) {
  const ChannelRecord& first = row[static_cast<std::size_t>(a.slot)];
  const ChannelRecord& second = row[static_cast<std::size_t>(b.slot)];
  switch (order) {
    case ListOrder::Channel:
      return a.channel < b.channel;
    case ListOrder::Frequency:
      // Channels without a frequency come last.
      if (first.frequency.empty() != second.frequency.empty()) return second.frequency.empty();
      return first.frequency < second.frequency;
    case ListOrder::Description:
      break;
  }
  // When just one of the two lacks a frequency, the one that has it goes first, whatever the
  // descriptions say.
  if (first.frequency.empty() != second.frequency.empty()) return second.frequency.empty();
  const std::string one = UpperAscii(first.description);
  const std::string other = UpperAscii(second.description);
  // Descriptions that differ only in capitals are settled by their bytes, so "FIRE" comes before
  // "Fire".
  return one != other ? one < other : first.description < second.description;
}

// The min keeps the unsigned subtraction from wrapping when the text is wider than the column;
// such a text is left whole. "7" in a width of 3 gets two blanks before it.
std::string PaddedLeft(const std::string& text, std::size_t width) {
  return std::string(width - std::min(width, text.size()), ' ') + text;
}

std::string PaddedRight(const std::string& text, std::size_t width) {
  return text + std::string(width - std::min(width, text.size()), ' ');
}

}  // namespace

std::optional<ListOrder> ListOrderNamed(std::string_view name) {
  for (const OrderName& entry : kOrderNames) {
    if (entry.name == name) return entry.order;
  }
  return std::nullopt;
}

std::string BankListing(const std::string& path, const BankRecord& bank, const BankRow& row,
                        const ListOptions& options) {
  const int slotBase = SlotBaseOf(bank.firstChannel);
  // With a slot base of 0 and 100 channels this is slot 99; with a base of 1 it is slot 100.
  const long lastChannelSlot = slotBase + bank.channelCount - 1L;
  const double firstChannel = bank.firstChannel;
  std::string listing = QuotedIfNeeded(path) + ": bank " + std::to_string(bank.bankNumber) +
                        ", \"" + Cp437ToUtf8(std::string(WithoutTrailingBlanks(bank.description))) +
                        "\", channels " + ChannelText(firstChannel) + " to " +
                        ChannelText(firstChannel + bank.channelCount - 1) + "\n";

  // The bank's channels as the view shows them, and a channel the bank file holds beyond them
  // (the slot after the last with a slot base of 0) where it holds a frequency.
  std::vector<ListedChannel> channels;
  for (long slot = slotBase; slot <= LastFiledSlot(bank); ++slot) {
    const ChannelRecord& record = row[static_cast<std::size_t>(slot)];
    // --all brings in empty channels only up to the bank's last channel; a slot beyond it needs a
    // frequency to be listed.
    if (record.frequency.empty() && !(options.all && slot <= lastChannelSlot)) continue;
    ListedChannel channel;
    channel.slot = slot;
    channel.channel = ShownChannelNumber(bank, row, slot);
    channel.number = ChannelText(channel.channel);
    if (!record.frequency.empty()) channel.frequency = ListFrequency(record.frequency);
    channels.push_back(std::move(channel));
  }
  // Stable, so channels that compare equal, such as those without a frequency in the order by
  // frequency, keep their slot order.
  std::stable_sort(channels.begin(), channels.end(),
                   [&](const ListedChannel& a, const ListedChannel& b) {
                     return Before(a, b, options.order, row);
                   });

  // Numbers right-aligned; frequencies with their points one above the other, as the channel
  // list has them, without the blanks every one of them starts with.
  std::size_t numberWidth = 0;
  std::size_t frequencyWidth = 0;
  // Starts at the largest value so that the first frequency sets it. If one frequency begins with
  // two blanks and another with one, one blank is cut from both and their points stay in line.
  std::size_t commonBlanks = std::string::npos;
  for (const ListedChannel& channel : channels) {
    numberWidth = std::max(numberWidth, channel.number.size());
    if (channel.frequency.empty()) continue;
    commonBlanks = std::min(commonBlanks, channel.frequency.find_first_not_of(' '));
  }
  for (ListedChannel& channel : channels) {
    if (!channel.frequency.empty()) channel.frequency.erase(0, commonBlanks);
    frequencyWidth = std::max(frequencyWidth, channel.frequency.size());
  }
  for (const ListedChannel& channel : channels) {
    const ChannelRecord& record = row[static_cast<std::size_t>(channel.slot)];
    std::string line = PaddedLeft(channel.number, numberWidth) + " " +
                       PaddedRight(channel.frequency, frequencyWidth) + " " + record.mode + " " +
                       record.location + " " + record.description + " " + record.other;
    // Blanks at the end are cut only here, once the line is whole, because those inside it keep
    // the columns apart.
    line.erase(line.find_last_not_of(' ') + 1);
    listing += Cp437ToUtf8(line) + "\n";
  }
  return listing;
}

int RunList(const ListOptions& options, std::FILE* out, std::FILE* err) {
  const std::optional<std::vector<std::string>> bankFiles = BankFilesToRead(options.bankFiles, err);
  if (!bankFiles) return kExitRefused;
  int status = kExitFine;
  bool first = true;
  for (const std::string& path : *bankFiles) {
    BankRecord bank;
    auto row = std::make_unique<BankRow>();
    if (!ReadBank(path, bank, *row, err)) {
      // The failure is kept for the exit status while the remaining files are still listed.
      status = kExitRefused;
      continue;
    }
    // The blank line goes between listings that were really written: first stays true past an
    // unreadable file.
    const std::string listing = (first ? "" : "\n") + BankListing(path, bank, *row, options);
    if (!WriteStream(out, err, listing)) return kExitRefused;
    first = false;
  }
  return status;
}

}  // namespace kelvaro
