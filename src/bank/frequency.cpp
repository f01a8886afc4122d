#include "bank/frequency.h"

#include <charconv>

#include "kit/numbers.h"

namespace kelvaro {
namespace {

constexpr std::size_t kFrequencyColumnWidth = 9;

// The shortest decimal that reads back as the same single-precision real, as a double: the
// number as it was typed, without the binary noise beyond it.
double AsTyped(float value) {
  char buffer[64];
  const auto written = std::to_chars(buffer, buffer + sizeof buffer, value);
  double typed = 0;
  std::from_chars(buffer, written.ptr, typed);
  return typed;
}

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
