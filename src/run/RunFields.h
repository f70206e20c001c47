// The run window's number fields as standalone checks: a field's text becomes a
// value or a refusal. Only a whole number text with "." as decimal point and an
// optional exponent is a number; the checks never read outside the text.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orvane {

// The number a field's text stands for, rounded to single: optional blanks, an
// optional sign, digits with an optional "." and fraction (at least one digit
// in all), an optional exponent "E"/"e" with optional sign and digits, optional
// blanks. Anything else, an empty text, and a value beyond the range of single
// give none.
std::optional<float> ParseFieldNumber(std::string_view text);

// Calibration power: 0.1 <= v <= 1.0, the lower bound compared at 80-bit
// precision so that a typed 0.1 passes.
std::optional<float> CalibrationPowerValue(std::string_view text);

// Intrinsic range (overshoot): 0.009999 <= v <= 100.0, so that 0.01 passes.
std::optional<float> IntrinsicRangeValue(std::string_view text);

// The significance-level field before its range check: empty (valid, nothing
// changes), refused (not a number or below 0), or a level to try.
struct TSignLevelText {
  enum Kind { Empty, Refused, Level } kind = Empty;
  float value = 0;
};
TSignLevelText ParseSignLevelText(std::string_view text);

// A bound of a range in exponent notation, as the -7 message shows the
// bounds: a sign position (blank or "-"), d.d with two to four significant
// digits, "E", the exponent's sign and four digits. It is rounded toward the
// inside of the range (an upper bound down, a lower bound up), so that the
// number shown lies in the range and can be typed back: 0.70788 gives
// " 7.078E-0001" as an upper bound and " 7.079E-0001" as a lower one; 0.5678
// gives " 5.678E-0001" both ways.
std::string BoundText(float value, bool upper);

// A value in fixed notation, right-aligned in width with the given decimals.
std::string FixedText(float value, int width, int decimals);
// The same for a bound of a range, rounded toward its inside as BoundText is.
std::string FixedBoundText(float value, int width, int decimals, bool upper);

}  // namespace orvane
