// Number texts as the whole program shows, prints and files them: plain integer and real
// texts, "#" and backslash patterns, the numeric value of a typed text, and rounding.
#pragma once

#include <string>
#include <string_view>

namespace kelvaro {

// A blank (or a minus sign) and the digits: 12 gives " 12", -3 gives "-3".
std::string IntegerText(long value);

// A decimal number exactly: minus when negative, 0.d1 d2 d3 ... times 10 to the exponent.
// The digits carry no leading or trailing zeros; no digits is zero.
struct DecimalDigits {
  bool negative = false;
  std::string digits;
  int exponent = 0;
  bool operator==(const DecimalDigits&) const = default;
};

// The exact decimal expansion of a finite double (every double has one).
DecimalDigits ExactDigits(double value);

// A decimal as RealText writes a real: rounded to 7 significant digits, halves away from zero.
std::string RealText(const DecimalDigits& number);
// A decimal as RealText lays a real out, but not rounded: a number of more than 7 significant
// digits is written out in full (1234.56789 gives " 1234.56789", 150000000.5 " 150000000.5"),
// one of 7 or fewer as RealText writes it (" 1.5E+08").
std::string NumberText(const DecimalDigits& number);

// A single-precision real with at most 7 significant digits, rounded (halves away from
// zero), a blank or a minus sign in front, no trailing zeros, no point for a whole number
// and no zero before the point: 154.135 gives " 154.135", 150 " 150", 0.5 " .5",
// -0.25 "-.25". Values from 0.01 up to (not including) 10 000 000 are written out in full;
// smaller and larger ones take an exponent of at least two digits: " 1.5E+08", " 5E-03".
// An infinity is written as the largest real, a NaN as " 0".
std::string RealText(float value);

// A "#" pattern with an optional point ("##", "####", "####.###"): the value rounded to the
// pattern's decimals (halves away from zero) and right-aligned in the pattern's width. A
// zero before the point is written when there is room for it. A value too wide for the
// pattern is written in full with "%" in front: "##" and 123 give "%123".
std::string FormatNumber(std::string_view pattern, double value);
std::string FormatNumber(std::string_view pattern, const DecimalDigits& number);

// The backslash pattern of k blanks: the first k + 2 characters of the text, padded with
// blanks to k + 2.
std::string FormatText(int blanks, std::string_view text);

// Blanks are ignored; the longest leading decimal number (sign, digits, one point, an
// exponent with E or D) is read; a text without one is 0. Always finite: a number beyond
// the range of a double gives the largest double of its sign.
double NumericValue(std::string_view text);

// The largest whole number not above a value, as std::floor gives it, without the maths
// library: an infinity, NaN and every value from 2^52 up stay as they are.
double Floor(double value);

// Nearest integer, halves to the even neighbour (2.5 gives 2, 3.5 gives 4). NaN gives 0;
// values beyond the range of long give its nearest end.
long RoundHalfEven(double value);

// The single-precision real nearest to a value, held within the finite range (NaN gives 0),
// so no value typed or read can make an infinity.
float ToSingle(double value);

}  // namespace kelvaro
