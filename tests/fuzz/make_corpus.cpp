// Writes the fuzz target's seed corpus with the program's own bank file writer: the sample
// banks of the robustness tests and a few more shapes. Usage: kelvaro_fuzz_corpus <directory>
#include <cstdio>
#include <string>

#include "robustness/robustness_support.h"

int main(int argc, char** argv) {
  using namespace kelvaro;
  using namespace kelvaro::robustness;
  using namespace kelvaro::frequency_literals;
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <directory>\n", argv[0]);
    return 2;
  }
  const std::string directory = argv[1];

  std::vector<SampleBank> banks = SampleBanks();

  // A new bank as the screens leave it: numbered, no channel typed yet.
  banks.push_back(NumberedBank("EMPTY", 1, 10, 1.0f, "NOTHING TYPED YET"));

  // First channel 0 and the whole row in use, texts at their full widths.
  SampleBank full = NumberedBank("FULL", 5, 105, 0.0f, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0");
  for (int slot = 0; slot <= 105; ++slot) {
    FillSlot(full, slot,
             Frequency::FromHertz(25'000'000 + 10'000'000 * static_cast<std::int64_t>(slot)), "WFM",
             "LOCATION FIFTEEN", "DESCRIPTION TWENTY..", "OTHER INFORMATION 25 CHAR");
  }
  banks.push_back(full);

  // Texts with the characters a user may type: commas, apostrophes, code page 437 letters.
  SampleBank marks = NumberedBank("MARKS", 2, 3, 900.0f, "O'HARE, CH\x82Z \xe1");
  FillSlot(marks, 0, 0.5_MHz, "A,B", "ST. JOHN'S", "1,2,3", "\x10\x1e\xb0\xdb");
  FillSlot(marks, 2, 9999999.0_MHz, "", "", "", "");
  banks.push_back(marks);

  // A negative first channel, frequencies that need an exponent.
  SampleBank odd = NumberedBank("ODD", 14, 4, -5.0f, "");
  FillSlot(odd, 1, 0.001_MHz, "AM", "", "", "");
  FillSlot(odd, 3, 123456800.0_MHz, "FM", "", "", "");
  banks.push_back(odd);

  for (const SampleBank& bank : banks) WriteSampleBank(directory, bank);
  std::printf("%zu bank files written to %s\n", banks.size(), directory.c_str());
  return 0;
}
