/*
 * Turns the pieces of a line into values and warning texts for the case file readers.
 * RunsPastField finds a token that crosses its field's end, and TokenAcross then cuts out that
 * whole token for quoting. ReadValue tests the form first and the range second, so each kind of
 * bad token gets its own warning.
 */
#include "files/LineChecks.h"

#include <cstdio>

#include "case/Defs.h"
#include "case/Utils.h"
#include "files/NumberToken.h"

namespace orvane::lines {

std::string Quoted(std::string_view text) {
  std::string out = "\"";
  for (const char ch : text) {
    // Where char is signed, a byte above 127 is negative and would pass for a control character
    // without this cast.
    const auto code = static_cast<unsigned char>(ch);
    if (code < 32 || code == 127) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", code);
      out += hex;
    } else {
      out.push_back(ch);
    }
  }
  return out + "\"";
}

bool RunsPastField(std::string_view line, std::size_t pos, std::size_t width) {
  const std::size_t end = pos + width;  // the first character after the field
  // In "AB 1234 5" the field at 0 of width 5 ends between "2" and "3", so this is true and
  // TokenAcross gives "1234". The width must be at least 1.
  return end < line.size() && line[end] != ' ' && line[end - 1] != ' ';
}

std::string_view TokenAcross(std::string_view line, std::size_t pos, std::size_t width) {
  std::size_t start = pos + width - 1;
  while (start > pos && line[start - 1] != ' ') --start;
  std::size_t end = pos + width;
  while (end < line.size() && line[end] != ' ') ++end;
  return line.substr(start, end - start);
}

float ReadValue(std::string_view token, bool& isNumber, std::optional<TLineWarning>& warning,
                const std::string& field) {
  isNumber = false;
  if (token.empty()) return MissingValue;
  if (!HasNumberForm(token)) {
    const bool comma = token.find(',') != std::string_view::npos;
    warning =
        TLineWarning{TWarningKind::NotANumber, field,
                     Quoted(token) + " is not a number" +
                         (comma ? " (the decimal separator is \".\")" : "") + "; read as missing"};
    return MissingValue;
  }
  const auto value = ParseNumberToken(token);
  if (!value) {
    warning =
        TLineWarning{TWarningKind::OutOfRange, field,
                     Quoted(token) + " is beyond the range of a stored value; read as missing"};
    return MissingValue;
  }
  // Tells that the token was a number in range, not that a value is present: it stays true for the
  // marker and for numbers read as missing below.
  isNumber = true;
  if (!IsPresent(*value) && *value != MissingValue) {
    warning = TLineWarning{
        TWarningKind::MissingRange, field,
        Quoted(token) + " is at or below -999.5, where values count as missing; read as missing"};
    // Read as the marker itself, so that no check or score takes the number
    // for a value after all.
    return MissingValue;
  }
  return *value;
}

float ReadValue(std::string_view token, TWarningCollector& warnings, int line,
                const std::string& field, bool& isNumber) {
  std::optional<TLineWarning> warning;
  const float value = ReadValue(token, isNumber, warning, field);
  if (warning)
    warnings.Add(warning->Kind, line, std::move(warning->Field), std::move(warning->Text));
  return value;
}

bool IsUnknownScale(std::string_view word) {
  // An empty word is not reported as unknown.
  return !word.empty() && !SameId(word, ScaleWords[ScaleLog]) &&
         !SameId(word, ScaleWords[ScaleUni]);
}

}  // namespace orvane::lines
