// The checks both case file readers make on the pieces of a line while they
// read it, for the warnings: a token that runs out of its fixed field, a
// value the file defines as missing although something was written there,
// a scale word that is not one.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "files/CaseWarnings.h"

namespace orvane::lines {

// The text as a warning quotes it: in double quotes, a control character as
// \xNN so that the warning stays one readable line.
std::string Quoted(std::string_view text);

// True when the `width`-character field at pos (0-based) ends inside a token:
// its last character and the one after it are both written. The token that
// runs across the boundary is then the field's last word plus what follows.
bool RunsPastField(std::string_view line, std::size_t pos, std::size_t width);

// The token from the start of a field's last word through the boundary.
std::string_view TokenAcross(std::string_view line, std::size_t pos, std::size_t width);

// A warning about one line, to be given with its line number.
struct TLineWarning {
  TWarningKind Kind = TWarningKind::More;
  std::string Field;
  std::string Text;

  friend bool operator==(const TLineWarning&, const TLineWarning&) = default;
};

// A value token as the readers take it: its value, or MissingValue when it is
// not a number or a number at or below -999.5. A warning says so when the
// token held text, a number beyond the range of a stored value, or a number
// at or below -999.5 other than the missing marker itself (all of which read
// as missing). An empty token gives no warning here.
float ReadValue(std::string_view token, bool& isNumber, std::optional<TLineWarning>& warning,
                const std::string& field);
float ReadValue(std::string_view token, TWarningCollector& warnings, int line,
                const std::string& field, bool& isNumber);

// Whether a scale word read from a file is neither UNI nor LOG (in any letter
// case); such a word reads as LOG.
bool IsUnknownScale(std::string_view word);

}  // namespace orvane::lines
