// The program-wide number format: how every real shown in the sheets, reports
// and exports becomes text (FormatNumber), and how a text is fitted to a column
// of the text report (FitToWidth).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "case/Defs.h"

namespace orvane {

inline constexpr Int16 MinFieldWidth = 5;
inline constexpr Int16 MaxFieldWidth = 20;
inline constexpr Int16 MinDecimals = 2;
inline constexpr Int16 MaxDecimals = 8;

inline constexpr Int16 DefaultFieldWidth = 10;
inline constexpr Int16 DefaultDecimals = 4;
inline constexpr char DefaultLetter = 'g';

// One value for the whole program; callers hold it and pass it by reference.
// Letter: 'f' fixed point, 'e' scientific, 'g' mixed (compact).
struct TNumFormat {
  Int16 FieldWidth = DefaultFieldWidth;
  Int16 Decimals = DefaultDecimals;
  char Letter = DefaultLetter;

  friend bool operator==(const TNumFormat&, const TNumFormat&) = default;
};

// The number as text in the format, right-aligned in FieldWidth characters and
// never cut. The decimal separator is always ".", as in the case files. The
// float form is for record values, the double form for distribution
// parameters; both widen to long double first and give identical texts.
std::string FormatNumber(float x, const TNumFormat& format);
std::string FormatNumber(double x, const TNumFormat& format);
// The same text appended to out, for tables of many numbers.
void AppendNumber(std::string& out, double x, const TNumFormat& format);

// |x| (finite, not zero) rounded half-even to `digits` significant digits, as
// printf's E style rounds it: n, of exactly `digits` digits, and the decimal
// exponent of its first digit. Decided by double arithmetic, so false where
// that cannot decide (a tie or a value very close to one, |x| beyond about
// 1e80 or below 1e-80, more than 12 digits): those need an exact conversion.
bool FastSignificantDigits(double x, int digits, std::uint64_t& n, int& exponent);

// The text fitted to exactly n characters: padded with blanks on the right, or,
// when too long, stripped of its leading blanks and then cut or padded.
std::string FitToWidth(std::string_view text, int n);

}  // namespace orvane
