// Decimal digits of binary reals, exact and whatever the locale: the exact expansion of a
// double, the fewest digits that read back as a single-precision real, a fixed number of
// decimals, and the double nearest to a decimal text. The C++ library's own floating-point
// conversions bring large tables and the floating-point environment into the program; these
// need neither.
#pragma once

#include <string>
#include <string_view>

namespace kelvaro {

// A non-negative decimal: 0.d1 d2 d3 ... times 10 to the exponent. The digits carry no
// leading or trailing zeros; no digits is zero.
struct Decimal {
  std::string digits;
  int exponent = 0;
  bool operator==(const Decimal&) const = default;
};

// The exact decimal expansion of a finite double's magnitude. Every double is a sum of powers
// of two and so has a finite expansion: at most 309 digits before the point and 1074 after.
Decimal ExactDecimal(double value);

// Of the decimals that read back as this finite single-precision real's magnitude, one with
// the fewest digits, and of those the nearest to it (between two as near, the one whose last
// digit is even).
Decimal ShortestDecimal(float value);

// The shortest decimal that reads back as the same single-precision real, as a double: the
// number as it was typed, without the binary noise beyond it, in its plain text (written out
// or with an exponent, whichever is shorter). A whole number written out with up to five
// zeros after its digits (four after a single digit) shows every digit of the real, so it is
// the real itself: 123456792 stays 123456792, not 123456790. An infinity and NaN stay as
// they are.
double AsTyped(float value);

enum class Halves { AwayFromZero, ToEven };
// Keeps the first `keep` digits (none when keep is 0 or less), rounding the rest to the
// nearest; a half goes away from zero or to the even last digit.
void RoundToDigits(Decimal& number, int keep, Halves halves);

// The value with `decimals` digits after the point, rounded to the nearest with halves to the
// even digit, "0" before the point below 1 and "-" before a negative value (also one that
// rounds to zero): 2.5 with no decimals gives "2", 0.0078125 with six "0.007812".
std::string FixedDecimal(double value, int decimals);

// The double nearest to a decimal text of digits with at most one point and an optional
// exponent after "e" or "E" with an optional sign ("154.135", ".5", "15e-3"), halves to even;
// beyond the range of a double an infinity, below it 0. Nothing else may be in the text.
double ReadDecimal(std::string_view text);

}  // namespace kelvaro
