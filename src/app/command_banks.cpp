#include "app/command_banks.h"

#include <algorithm>

#include "app/exchange.h"
#include "files/bankfile.h"
#include "files/open_dialog.h"
#include "files/quoting.h"
#include "kit/dirwind.h"
#include "kit/numbers.h"
#include "platform/directory_listing.h"
#include "platform/host_files.h"
#include "print/stream.h"

namespace kelvaro {

bool ReadBank(const std::string& path, BankRecord& bank, BankRow& row, std::FILE* err) {
  std::string bytes;
  try {
    bytes = ReadHostFile(path);
  } catch (const Fault& fault) {
    Say(err, "cannot read " + Quoted(path) + ": " + fault.what());
    return false;
  }
  try {
    ParseBankFile(bytes, bank, row);
  } catch (const Fault& fault) {
    Say(err, Quoted(path) + " is not a bank file: " + fault.what());
    return false;
  }
  return true;
}

std::optional<std::vector<std::string>> BankFilesToRead(const std::vector<std::string>& named,
                                                        std::FILE* err) {
  if (!named.empty()) return named;
  // The directory reader's choice of entries, as the dialog asks for them.
  try {
    return ListHostNames(".", kBankFileMask, kit::LetterMask(kBankFileKinds));
  } catch (const Fault& fault) {
    Say(err, std::string("cannot read the current directory: ") + fault.what());
    return std::nullopt;
  }
}

std::string ChannelText(double channel) {
  // "####" rounds as the view does; a number too wide for it is marked with "%", which a
  // column of its own does not need.
  std::string text = FormatNumber("####", channel);
  text.erase(0, text.find_first_not_of(" %"));
  return text;
}

std::string ChannelText(const BankRecord& bank, const BankRow& row, long slot) {
  return ChannelText(ShownChannelNumber(bank, row, slot));
}

long LastFiledSlot(const BankRecord& bank) {
  return std::min<long>(bank.channelCount, kHighestChannelCount);
}

}  // namespace kelvaro
