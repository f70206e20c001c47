#include "files/NumberToken.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <system_error>

#include "case/CLocale.h"
#include "case/Defs.h"

namespace orvane {

namespace {

bool IsDigit(char ch) { return ch >= '0' && ch <= '9'; }

// Skips a run of digits from i; returns how many there were.
std::size_t SkipDigits(std::string_view s, std::size_t& i) {
  const std::size_t start = i;
  while (i < s.size() && IsDigit(s[i])) ++i;
  return i - start;
}

}  // namespace

bool HasNumberForm(std::string_view s) {
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  std::size_t digits = SkipDigits(s, i);
  if (i < s.size() && s[i] == '.') {
    ++i;
    digits += SkipDigits(s, i);
  }
  if (digits == 0) return false;
  if (i < s.size() && (s[i] == 'E' || s[i] == 'e')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    if (SkipDigits(s, i) == 0) return false;
  }
  return i == s.size();
}

std::optional<float> ParseNumberToken(std::string_view s) {
  if (!HasNumberForm(s)) return std::nullopt;
  // from_chars takes no leading "+"; a leading "-" it handles itself.
  if (s.front() == '+') s.remove_prefix(1);
  float value = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (ec == std::errc::result_out_of_range) {
    // Too small for a normal single: strtof rounds it correctly to a
    // subnormal or a zero, however far below the range it is; too large gives
    // an infinity, which is no usable value.
    const std::string copy(s);
    const float small = CStrtof(copy.c_str());
    if (std::isinf(small)) return std::nullopt;
    return small;
  }
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return value;
}

void AppendScientific14(std::string& out, float value) {
  if (!std::isfinite(value)) value = MissingValue;
  if (value == 0) value = 0;  // a negative zero is written as zero
  char digits[32];
  // Shortest-independent, correctly rounded: "d.ddddde[+-]xx[x]".
  const auto r = std::to_chars(digits, digits + sizeof digits, static_cast<double>(value),
                               std::chars_format::scientific, 5);
  const char* p = digits;
  out.push_back(*p == '-' ? '-' : ' ');
  if (*p == '-') ++p;
  out.append(p, 7);  // "d.ddddd"
  p += 8;            // past the "e"
  out.push_back('E');
  out.push_back(*p++);
  const std::size_t expDigits = static_cast<std::size_t>(r.ptr - p);
  out.append(4 - expDigits, '0');
  out.append(p, expDigits);
}

std::string Scientific14(float value) {
  std::string s;
  AppendScientific14(s, value);
  return s;
}

}  // namespace orvane
