/*
 * Turns typed text into a long double in two stages. A hand-written scan first decides whether the
 * trimmed text has the accepted form, and only then does std::from_chars compute the value. The
 * scan keeps out words such as "inf" and "nan", which from_chars would take, and it guarantees at
 * least one digit, so the later steps need not test for empty text.
 */
#include "distributions/ParamText.h"

#include <charconv>
#include <cstddef>
#include <limits>
#include <string>

namespace orvane {

namespace {

// The cast matters where char is signed: without it bytes from 0x80 up would be negative and count
// as blanks.
bool IsBlankOrControl(char ch) { return static_cast<unsigned char>(ch) <= ' '; }
bool IsDigit(char ch) { return ch >= '0' && ch <= '9'; }

std::string_view Trimmed(std::string_view text) {
  std::size_t begin = 0, end = text.size();
  while (begin < end && IsBlankOrControl(text[begin])) ++begin;
  while (end > begin && IsBlankOrControl(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

// Position after the digits starting at pos.
std::size_t SkipDigits(std::string_view s, std::size_t pos) {
  while (pos < s.size() && IsDigit(s[pos])) ++pos;
  return pos;
}

// True when s is exactly a decimal real of the accepted form.
bool IsDecimalReal(std::string_view s) {
  std::size_t pos = 0;
  if (pos < s.size() && (s[pos] == '+' || s[pos] == '-')) ++pos;
  const std::size_t intEnd = SkipDigits(s, pos);
  std::size_t digits = intEnd - pos;
  pos = intEnd;
  if (pos < s.size() && s[pos] == '.') {
    const std::size_t fracEnd = SkipDigits(s, pos + 1);
    digits += fracEnd - (pos + 1);
    pos = fracEnd;
  }
  // Stops "", "+" and ".", so s.front() in ReadParamText has a character to read.
  if (digits == 0) return false;
  if (pos < s.size() && (s[pos] == 'e' || s[pos] == 'E')) {
    ++pos;
    if (pos < s.size() && (s[pos] == '+' || s[pos] == '-')) ++pos;
    const std::size_t expEnd = SkipDigits(s, pos);
    if (expEnd == pos) return false;
    pos = expEnd;
  }
  return pos == s.size();
}

}  // namespace

std::optional<long double> ReadParamText(std::string_view text) {
  std::string_view s = Trimmed(text);
  if (!IsDecimalReal(s)) return std::nullopt;
  bool negative = false;
  if (s.front() == '+' || s.front() == '-') {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  // from_chars takes neither a sign nor a leading "."; give it a copy with a 0.
  std::string digits;
  if (s.front() == '.') digits = "0";
  digits.append(s);
  long double value = 0;
  const char* first = digits.data();
  const char* last = first + digits.size();
  const auto [ptr, ec] = std::from_chars(first, last, value, std::chars_format::general);
  if (ec != std::errc() || ptr != last) return std::nullopt;
  // Tested before the sign is put back, so one comparison limits both directions.
  if (value > std::numeric_limits<double>::max()) return std::nullopt;
  return negative ? -value : value;
}

}  // namespace orvane
