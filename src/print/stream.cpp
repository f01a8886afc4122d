#include "print/stream.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "bank/frequency.h"
#include "kit/numbers.h"

namespace kelvaro {
namespace {

// The printer's line width: after the 80th character of a line the printer stream continues
// on a new line, so a line of exactly 80 characters gets one line end and no empty line.
constexpr int kPrinterWidth = 80;
constexpr int kChannelsOnSmallSheet = 26;  // two cards to a sheet up to this many channels
constexpr int kLinesPerPage = 50;
constexpr long kHighestSlot = kSlotCount - 1;

// Code page 437 frame characters of the cards.
namespace box {
constexpr char kDoubleVertical = '\xBA';    // 186
constexpr char kSingleVertical = '\xB3';    // 179
constexpr char kDoubleHorizontal = '\xCD';  // 205
constexpr char kSingleHorizontal = '\xC4';  // 196
constexpr char kTopLeft = '\xC9';           // 201
constexpr char kTopRight = '\xBB';          // 187
constexpr char kTopJoin = '\xD1';           // 209
constexpr char kBottomLeft = '\xC8';        // 200
constexpr char kBottomRight = '\xBC';       // 188
constexpr char kBottomJoin = '\xCF';        // 207
constexpr char kRuleLeft = '\xC3';          // 195
constexpr char kRuleRight = '\xB6';         // 182
constexpr char kRuleDown = '\xC2';          // 194
constexpr char kRuleCross = '\xC5';         // 197
}  // namespace box

// The six columns of a card and of the report: CHN, FREQUENCY, MODE, LOCATION, DESCRIPTION,
// OTHER, with their widths and heading words.
constexpr int kColumnCount = 6;
using Cells = std::array<std::string, kColumnCount>;
constexpr std::array<int, kColumnCount> kColumnWidths = {5, 9, 4, 13, 20, 18};
constexpr std::array<std::string_view, kColumnCount> kColumnHeadings = {
    " CHN ", "FREQUENCY", "MODE", "  LOCATION   ", "    DESCRIPTION     ", "      OTHER       "};

// The backslash patterns: "\ \", 13, 20, 18 and 27 characters.
constexpr int kModePattern = 1;
constexpr int kLocationPattern = 11;
constexpr int kDescriptionPattern = 18;
constexpr int kOtherPattern = 16;
constexpr int kBankDescriptionPattern = 25;

// The stream of one printing run, line by line, as the printer's line width makes it.
class PrinterStream {
 public:
  void line(std::string_view text = {}) {
    if (!text.empty()) sheetPrinted_ = true;
    bool endedByWidth = false;
    for (char character : text) {
      bytes_ += character;
      endedByWidth = ++column_ == kPrinterWidth;
      if (endedByWidth) {
        bytes_ += "\r\n";
        column_ = 0;
      }
    }
    if (!endedByWidth) bytes_ += "\r\n";
    column_ = 0;
  }
  // A form feed (the character, then a line end) for a sheet that has something printed on
  // it; nothing for one that has not, so no run ejects an empty sheet.
  void endSheet() {
    if (!sheetPrinted_) return;
    line("\f");
    sheetPrinted_ = false;
  }
  std::string take() { return std::move(bytes_); }

 private:
  std::string bytes_;
  int column_ = 0;
  bool sheetPrinted_ = false;  // a line with text since the last form feed
};

// Everything of the bank that printing reads, with the working values of a run.
struct PrintedBank {
  const BankRecord& bank;
  const BankRow& row;
  int slotBase;
  long lastSlot;  // never beyond the table, whatever the header says

  PrintedBank(const BankRecord& header, const BankRow& slots)
      : bank(header),
        row(slots),
        slotBase(SlotBaseOf(header.firstChannel)),
        lastSlot(std::min<long>(header.channelCount + slotBase - 1L, kHighestSlot)) {}

  bool holdsData(long slot) const { return !row[slot].frequency.empty(); }
};

double ShownNumber(const PrintedBank& printed, long slot) {
  const ChannelRecord& record = printed.row[slot];
  if (printed.bank.firstChannel < 100.0f && !record.frequency.empty()) return record.channelNumber;
  return static_cast<double>(printed.bank.firstChannel) + slot - printed.slotBase;
}

Cells DataCells(const PrintedBank& printed, long slot) {
  const ChannelRecord& record = printed.row[slot];
  return {FormatNumber("####", ShownNumber(printed, slot)) + " ",
          FrequencyColumn(record.frequency),
          FormatText(kModePattern, record.mode) + " ",
          FormatText(kLocationPattern, record.location),
          FormatText(kDescriptionPattern, record.description),
          FormatText(kOtherPattern, record.other)};
}

Cells EmptyChannelCells(const PrintedBank& printed, long slot) {
  Cells cells;
  cells[0] = FormatNumber("####", ShownNumber(printed, slot)) + " ";
  for (int column = 1; column < kColumnCount; ++column) {
    cells[column] = std::string(kColumnWidths[column], ' ');
  }
  return cells;
}

Cells BlankCells() {
  Cells cells;
  for (int column = 0; column < kColumnCount; ++column) {
    cells[column] = std::string(kColumnWidths[column], ' ');
  }
  return cells;
}

Cells HeadingCells() {
  Cells cells;
  for (int column = 0; column < kColumnCount; ++column) {
    cells[column] = std::string(kColumnHeadings[column]);
  }
  return cells;
}

std::string JoinCells(std::string_view left, const Cells& cells, char separator,
                      std::string_view right) {
  std::string line(left);
  for (int column = 0; column < kColumnCount; ++column) {
    if (column > 0) line += separator;
    line += cells[column];
  }
  line += right;
  return line;
}

// ---- Cards ----

const std::string kCardLeft = std::string(1, box::kDoubleVertical) + "   " + box::kSingleVertical;
const std::string kCardRight(1, box::kDoubleVertical);

std::string CardRow(const Cells& cells) {
  return JoinCells(kCardLeft, cells, box::kSingleVertical, kCardRight);
}

// A ruling across the card: its ends, the narrow strip, and the lines between the columns.
std::string CardRuling(char left, char strip, char start, char fill, char join, char right) {
  std::string line(1, left);
  line.append(3, strip);
  line += start;
  for (int column = 0; column < kColumnCount; ++column) {
    if (column > 0) line += join;
    line.append(kColumnWidths[column], fill);
  }
  line += right;
  return line;
}

void PrintCardHead(PrinterStream& out, const BankRecord& bank) {
  std::string top(1, box::kTopLeft);
  top.append(3, box::kDoubleHorizontal);
  top += box::kTopJoin;
  top.append(74, box::kDoubleHorizontal);
  top += box::kTopRight;
  out.line(top);
  out.line(std::string(1, box::kDoubleVertical) + "   " + box::kSingleVertical + "     BANK #" +
           FormatNumber("##", bank.bankNumber) +
           "      DESCRIPTION: " + FormatText(kBankDescriptionPattern, bank.description) +
           std::string(15, ' ') + box::kDoubleVertical);
  out.line(CardRuling(box::kDoubleVertical, ' ', box::kRuleLeft, box::kSingleHorizontal,
                      box::kRuleDown, box::kRuleRight));
  out.line(CardRow(HeadingCells()));
  out.line(CardRuling(box::kDoubleVertical, ' ', box::kRuleLeft, box::kSingleHorizontal,
                      box::kRuleCross, box::kRuleRight));
}

// ---- Report ----

constexpr std::string_view kReportLeft = "    ";

void PrintReportHeading(PrinterStream& out, const BankRecord& bank) {
  const std::string rule = " " + std::string(78, '-');
  out.line(std::string(37, ' ') + "KELVARO");
  out.line();
  out.line(std::string(18, ' ') + "BANK #" + RealText(static_cast<float>(bank.bankNumber)) +
           "      DESCRIPTION: " + FormatText(kBankDescriptionPattern, bank.description));
  out.line(rule);
  out.line(JoinCells(kReportLeft, HeadingCells(), ' ', ""));
  out.line(rule);
}

}  // namespace

double ShownChannelNumber(const BankRecord& bank, const BankRow& row, long slot) {
  PrintedBank printed(bank, row);
  if (slot < 0 || slot > kHighestSlot) {
    return static_cast<double>(bank.firstChannel) + slot - printed.slotBase;
  }
  return ShownNumber(printed, slot);
}

std::string CardStream(const BankRecord& bank, const BankRow& row, int channelsPerCard) {
  if (channelsPerCard < 1) return {};
  const int perCard = std::min(channelsPerCard, kMostChannelsPerCard);
  const PrintedBank printed(bank, row);
  PrinterStream out;
  bool firstOnSheet = true;
  for (long start = printed.slotBase; start <= printed.lastSlot; start += perCard) {
    PrintCardHead(out, bank);
    int lines = 0;
    for (long slot = start; slot < start + perCard && slot <= kHighestSlot; ++slot) {
      if (printed.holdsData(slot)) {
        out.line(CardRow(DataCells(printed, slot)));
        ++lines;
      } else if (slot <= printed.lastSlot) {
        out.line(CardRow(EmptyChannelCells(printed, slot)));
        ++lines;
      }
    }
    for (; lines < perCard; ++lines) out.line(CardRow(BlankCells()));
    out.line(CardRuling(box::kBottomLeft, box::kDoubleHorizontal, box::kBottomJoin,
                        box::kDoubleHorizontal, box::kBottomJoin, box::kBottomRight));
    if (perCard > kChannelsOnSmallSheet) {
      out.endSheet();
    } else if (firstOnSheet) {
      out.line();
      out.line();
      firstOnSheet = false;
    } else {
      out.endSheet();
      firstOnSheet = true;
    }
  }
  // A run that stops after the first card of a sheet still ejects it; one that stops after a
  // form feed has nothing more to eject.
  out.endSheet();
  return out.take();
}

std::string CardStream(int channelsPerCard) {
  return CardStream(CurrentBank(), CurrentRow(), channelsPerCard);
}

std::string ReportStream(const BankRecord& bank, const BankRow& row) {
  const PrintedBank printed(bank, row);
  PrinterStream out;
  for (long start = printed.slotBase; start <= printed.lastSlot; start += kLinesPerPage) {
    PrintReportHeading(out, bank);
    int lines = 0;
    for (long slot = start; slot < start + kLinesPerPage && slot <= kHighestSlot; ++slot) {
      if (printed.holdsData(slot)) {
        out.line(JoinCells(kReportLeft, DataCells(printed, slot), ' ', " "));
        ++lines;
      } else if (slot <= printed.lastSlot) {
        out.line(JoinCells(kReportLeft, EmptyChannelCells(printed, slot), ' ', " "));
        ++lines;
      }
    }
    for (; lines < kLinesPerPage; ++lines) out.line();
    out.line();
    // Every page ends its sheet, so the next page starts at the top of one and the last
    // page's form feed ends the run.
    out.endSheet();
  }
  return out.take();
}

std::string ReportStream() {
  return ReportStream(CurrentBank(), CurrentRow());
}

}  // namespace kelvaro
