// Banks built in a test the way the screens build them, and their exact bank file bytes.
#pragma once

#include <memory>
#include <string>

#include "bank/bank.h"
#include "bank/frequency.h"
#include "files/bankfile.h"

namespace kelvaro::testing {

// A bank header and its row.
struct Bank {
  BankRecord header;
  std::unique_ptr<BankRow> row = std::make_unique<BankRow>();

  Bank(int bankNumber, int channelCount, float firstChannel, const std::string& description) {
    header.description = description;
    header.bankNumber = static_cast<std::int16_t>(bankNumber);
    header.channelCount = static_cast<std::int16_t>(channelCount);
    header.firstChannel = firstChannel;
    header.slotBase = SlotBaseOf(firstChannel);
    for (long slot = header.slotBase; slot <= channelCount; ++slot) {
      (*row)[static_cast<std::size_t>(slot)].channelNumber =
          static_cast<std::int16_t>(slot + static_cast<long>(firstChannel) - header.slotBase);
    }
  }

  // Stores a channel as channel entry does: the texts fitted, the frequency as typed.
  Bank& Channel(long channel, const std::string& frequency, const std::string& mode = "",
                const std::string& location = "", const std::string& description = "",
                const std::string& other = "") {
    return Channel(channel, FrequencyValue(frequency).value(), mode, location, description, other);
  }
  // The same with the frequency to the hertz.
  Bank& Channel(long channel, Frequency frequency, const std::string& mode = "",
                const std::string& location = "", const std::string& description = "",
                const std::string& other = "") {
    const long slot = channel - static_cast<long>(header.firstChannel) + header.slotBase;
    ChannelRecord& record = (*row)[static_cast<std::size_t>(slot)];
    record.channelNumber = static_cast<std::int16_t>(channel);
    record.frequency = frequency;
    record.mode = StoredText(mode, kModeWidth);
    record.location = StoredText(location, kLocationWidth);
    record.description = StoredText(description, kDescriptionWidth);
    record.other = StoredText(other, kOtherWidth);
    return *this;
  }

  std::string File() const {
    BankRow copy = *row;
    return WriteBankFile(header, copy);
  }
};

}  // namespace kelvaro::testing
