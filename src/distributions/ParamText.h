// Reading a number typed into an edit of the distribution parameters dialog:
// the text, trimmed, as a decimal real. A small standalone routine, so that it
// can be tested and fuzzed on its own.
#pragma once

#include <optional>
#include <string_view>

namespace orvane {

// The value of `text` with blanks and control characters removed at both
// ends, when what remains is a decimal real: an optional sign, digits with an
// optional "." part (at least one digit in all), and an optional exponent
// ("E" or "e", an optional sign, at least one digit). "." is the only decimal
// separator. Anything else (an empty text, "inf", "nan", hexadecimal, a
// thousands separator) gives no value, and so does a number too large for a
// parameter slot (magnitude above about 1.8e308) or too small for an 80-bit
// real (below about 3.6e-4951). Never reads outside `text`.
std::optional<long double> ReadParamText(std::string_view text);

}  // namespace orvane
