#include "files/bankfile.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

#include "bank/frequency.h"
#include "kit/numbers.h"

namespace kelvaro {

namespace {

constexpr std::string_view kLineEnd = "\r\n";
// Editors elsewhere put the UTF-8 byte-order mark in front of a text file they save.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr char kQuote = '"';

// Numbers in a file carry no blank in front.
std::string FileInteger(long value) {
  std::string text = IntegerText(value);
  if (text.front() == ' ') text.erase(0, 1);
  return text;
}

std::string FileReal(float value) {
  std::string text = RealText(value);
  if (text.front() == ' ') text.erase(0, 1);
  return text;
}

void AppendText(std::string& out, std::string_view text) {
  out.push_back(kQuote);
  const std::size_t start = out.size();
  out.append(text);
  std::replace(out.begin() + static_cast<std::ptrdiff_t>(start), out.end(), kQuote, '\'');
  out.push_back(kQuote);
}

void AppendFixedText(std::string& out, std::string_view text, std::size_t width) {
  AppendText(out, FitText(text, width));
}

// Takes the items of a bank file one after another. A line end separates items like a
// comma; blanks and line ends before an item are skipped. Outside a quoted text the data
// ends at the physical end or at the first end-of-file byte.
class ItemReader {
 public:
  explicit ItemReader(std::string_view bytes) : bytes_(bytes) {}

  // Tested before each record: nothing but blanks and line ends remain.
  bool AtEndOfData() {
    afterComma_ = false;
    SkipBeforeItem();
    return AtEnd();
  }

  double Number() { return NumericValue(NumberText()); }

  // The characters of a numeric item; an empty text where a number belongs reads as 0.
  std::string_view NumberText() {
    SkipBeforeItem();
    if (AtEnd()) throw Fault(kDataEnded, "bank file ends inside a record");
    if (bytes_[position_] == kQuote) {
      const std::string_view text = QuotedText();
      FinishQuotedItem();
      return text;
    }
    const std::size_t start = position_;
    while (!AtEnd() && !IsNumberEnd(bytes_[position_])) ++position_;
    const std::string_view text = bytes_.substr(start, position_ - start);
    FinishItem();
    return text;
  }

  std::string Text() {
    SkipBeforeItem();
    if (AtEnd()) throw Fault(kDataEnded, "bank file ends inside a record");
    if (bytes_[position_] == kQuote) {
      std::string text(QuotedText());
      FinishQuotedItem();
      return text;
    }
    const std::size_t start = position_;
    while (!AtEnd() && !IsSeparator(bytes_[position_])) ++position_;
    std::string text(bytes_.substr(start, position_ - start));
    FinishItem();
    return text;
  }

 private:
  static bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }
  static bool IsSeparator(char c) { return c == ',' || IsLineEnd(c); }
  static bool IsNumberEnd(char c) { return IsSeparator(c) || c == ' '; }

  bool AtEnd() const { return position_ >= bytes_.size() || bytes_[position_] == kEndOfFileByte; }

  // Blanks before an item are skipped, and so are line ends, unless the item follows a
  // comma: then a line end closes an empty item, as a comma would.
  void SkipBeforeItem() {
    while (position_ < bytes_.size() &&
           (bytes_[position_] == ' ' || (!afterComma_ && IsLineEnd(bytes_[position_])))) {
      ++position_;
    }
    afterComma_ = false;
  }

  // From the opening quote to the next quote; a text that is never closed is data that
  // ends inside a record.
  std::string_view QuotedText() {
    const std::size_t start = position_ + 1;
    const std::size_t close = bytes_.find(kQuote, start);
    if (close == std::string_view::npos) {
      throw Fault(kDataEnded, "bank file ends inside a text");
    }
    position_ = close + 1;
    return bytes_.substr(start, close - start);
  }

  // Whatever stands between a closing quote and the next separator is not part of any item.
  void FinishQuotedItem() {
    while (!AtEnd() && !IsSeparator(bytes_[position_])) ++position_;
    FinishItem();
  }

  void FinishItem() {
    while (position_ < bytes_.size() && bytes_[position_] == ' ') ++position_;
    if (AtEnd()) return;
    const char c = bytes_[position_];
    if (c == ',') {
      ++position_;
      afterComma_ = true;
    } else if (c == '\n') {
      ++position_;
    } else if (c == '\r') {
      ++position_;
      if (position_ < bytes_.size() && bytes_[position_] == '\n') ++position_;
    }
  }

  std::string_view bytes_;
  std::size_t position_ = 0;
  bool afterComma_ = false;
};

[[noreturn]] void Refuse(const char* why) {
  throw Fault(kBadBankFile, why);
}

long ReadInteger(ItemReader& reader) {
  return RoundHalfEven(reader.Number());
}

}  // namespace

std::string BankFileName(std::string_view path, std::string_view name, int bankNumber) {
  std::string fileName(path);
  fileName.append(name);
  fileName.append(".#");
  fileName.append(FileInteger(bankNumber));
  return fileName;
}

std::int16_t FiledChannelNumber(const BankRecord& bank, long slot, const ChannelRecord& record) {
  if (!(bank.firstChannel >= 100.0f)) return record.channelNumber;
  const double channel = static_cast<double>(slot) + static_cast<double>(bank.firstChannel) -
                         SlotBaseOf(bank.firstChannel);
  return ToInt16(RoundHalfEven(channel));
}

std::string WriteBankFile(const BankRecord& bank, BankRow& row) {
  std::string out;
  out.reserve(256 + 130 * static_cast<std::size_t>(std::max<int>(bank.channelCount, 0)));

  out.append(FileInteger(bank.bankNumber));
  out.push_back(',');
  AppendText(out, std::string_view(bank.description).substr(0, kBankDescriptionWidth));
  out.append(kLineEnd);

  out.append(FileInteger(bank.channelCount));
  out.push_back(',');
  out.append(FileReal(bank.firstChannel));
  out.append(kLineEnd);

  const int slotBase = SlotBaseOf(bank.firstChannel);
  const long last = std::min<long>(bank.channelCount, kHighestChannelCount);
  for (long slot = slotBase; slot <= last; ++slot) {
    ChannelRecord& record = row[static_cast<std::size_t>(slot)];
    const double channel =
        static_cast<double>(slot) + static_cast<double>(bank.firstChannel) - slotBase;
    if (record.frequency.empty()) {
      out.append(FileReal(ToSingle(channel)));
      out.append(",\"\",\"\",\"\",\"\",\"\"");
      out.append(kLineEnd);
      continue;
    }
    record.channelNumber = FiledChannelNumber(bank, slot, record);
    out.append(FileInteger(record.channelNumber));
    out.append(kLineEnd);
    out.append(BankFileFrequency(record.frequency));
    out.push_back(',');
    AppendFixedText(out, record.mode, kModeWidth);
    out.push_back(',');
    AppendFixedText(out, record.location, kLocationWidth);
    out.append(kLineEnd);
    AppendFixedText(out, record.description, kDescriptionWidth);
    out.push_back(',');
    AppendFixedText(out, record.other, kOtherWidth);
    out.append(kLineEnd);
  }
  out.push_back(kEndOfFileByte);
  return out;
}

void WriteBankFile(Platform& platform, const std::string& fileName) {
  RecomputeSlotBase();
  platform.writeFile(fileName, WriteBankFile(CurrentBank(), CurrentRow()));
}

void ParseBankFile(std::string_view bytes, BankRecord& bank, BankRow& row) {
  if (bytes.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
    bytes.remove_prefix(kByteOrderMark.size());
  }
  ItemReader reader(bytes);
  BankRecord header;

  const long bankNumber = ReadInteger(reader);
  std::string description = reader.Text();
  const long channelCount = ReadInteger(reader);
  const double firstChannel = reader.Number();
  if (bankNumber < 0 || bankNumber > kHighestBankNumber) Refuse("bank number out of range");
  if (channelCount < 1 || channelCount > kHighestChannelCount) {
    Refuse("channel count out of range");
  }
  // Every channel number of the row must fit the 16-bit channel number.
  if (!(firstChannel >= static_cast<double>(kLowestChannelNumber) &&
        firstChannel + kHighestChannelCount <= static_cast<double>(kHighestChannelNumber))) {
    Refuse("first channel out of range");
  }
  if (description.size() > kBankDescriptionWidth) description.resize(kBankDescriptionWidth);
  header.description = std::move(description);
  header.bankNumber = static_cast<std::int16_t>(bankNumber);
  header.channelCount = static_cast<std::int16_t>(channelCount);
  // The first channel is kept as the file will write it again (seven digits): a value
  // with more digits would otherwise give another slot base, or other channel numbers,
  // once the bank is saved and read back.
  header.firstChannel = ToSingle(NumericValue(RealText(ToSingle(firstChannel))));
  header.slotBase = SlotBaseOf(header.firstChannel);

  BankRow channels;
  long slot = header.slotBase;
  while (!reader.AtEndOfData()) {
    if (slot >= kSlotCount) Refuse("more records than the row has slots");
    ChannelRecord& record = channels[static_cast<std::size_t>(slot)];
    const long channelNumber = ReadInteger(reader);
    if (channelNumber < kLowestChannelNumber || channelNumber > kHighestChannelNumber) {
      Refuse("channel number out of range");
    }
    // Up to six decimals exactly, more rounded to the hertz.
    const std::optional<Frequency> frequency = FrequencyValue(reader.NumberText());
    if (!frequency) Refuse("frequency out of range");
    record.channelNumber = static_cast<std::int16_t>(channelNumber);
    record.frequency = *frequency;
    record.mode = FitText(reader.Text(), kModeWidth);
    record.location = FitText(reader.Text(), kLocationWidth);
    record.description = FitText(reader.Text(), kDescriptionWidth);
    record.other = FitText(reader.Text(), kOtherWidth);
    ++slot;
  }

  bank = std::move(header);
  row = std::move(channels);
}

void ReadBankFile(std::string_view bytes) {
  BankRecord header;
  BankRow channels;
  ParseBankFile(bytes, header, channels);
  ClearBankRow(CurrentBank().bankNumber);
  CurrentBank() = std::move(header);
  CurrentRow() = std::move(channels);
}

void ReadBankFile(Platform& platform, const std::string& fileName) {
  ReadBankFile(platform.readFile(fileName));
}

}  // namespace kelvaro
