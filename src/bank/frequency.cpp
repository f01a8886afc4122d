#include "bank/frequency.h"

#include "kit/decimal.h"
#include "kit/numbers.h"

namespace kelvaro {
namespace {

constexpr std::size_t kFrequencyColumnWidth = 9;

}  // namespace

std::string FourDecimalFrequency(float frequency) {
  std::string text = FormatNumber("##########.####", AsTyped(frequency));
  // Right-aligned, or in full after a "%" when even this pattern is too narrow.
  text.erase(0, text.find_first_not_of(" %"));
  if (text.empty() || text.back() == '0') return {};
  return text;
}

std::string FrequencyColumn(float frequency) {
  std::string text = FourDecimalFrequency(frequency);
  if (text.empty() || text.size() > kFrequencyColumnWidth) {
    return FormatNumber("####.###", frequency) + " ";
  }
  if (text.size() < kFrequencyColumnWidth) {
    text.insert(0, kFrequencyColumnWidth - 1 - text.size(), ' ');
    text += ' ';
  }
  return text;
}

}  // namespace kelvaro
