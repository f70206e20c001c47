// The integer fields of the dialogs (the count box of the quantile set, the
// width and decimals of the number format).
#pragma once

#include <string_view>

namespace orvane {

// The text as an integer: optional blanks around an optionally signed run of
// digits. Anything else, an empty text included, is not an integer.
bool ReadInteger(std::string_view text, int& value);

}  // namespace orvane
