// Numbers in the case files: the token form the readers accept and the
// 14-character scientific form the writers use for every stored value.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orvane {

// A number token is an optional sign, digits with an optional "." part (".5"
// and "5." included) and an optional exponent ("E" or "e", optional sign, at
// least one digit), and nothing else: no spaces, no "inf" or "nan", no
// hexadecimal form, no "," as decimal separator. The value is rounded once to
// single; a value beyond the range of a single is not a number either.
std::optional<float> ParseNumberToken(std::string_view token);

// True when the token has the number form above (whatever its magnitude).
bool HasNumberForm(std::string_view token);

// A field in the writers' 14-character form below (the sign column a blank
// or "-"): true with the value ParseNumberToken gives the token in it, when
// it has that form and a value within the range of a single.
bool ReadWrittenNumber(std::string_view field, float& value);

// The value rounded to 6 significant digits in exactly 14 characters: a minus
// sign or a space, one digit, ".", five digits, "E", the exponent's sign and
// four exponent digits, e.g. "-9.99600E+0002". Values that are not finite are
// written as the missing marker, so a line never loses its fixed columns.
void AppendScientific14(std::string& out, float value);
std::string Scientific14(float value);

}  // namespace orvane
