#include "files/NumberToken.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "case/CLocale.h"
#include "case/Defs.h"
#include "case/NumFormat.h"

namespace orvane {

namespace {

bool IsDigit(char ch) { return ch >= '0' && ch <= '9'; }

// Skips a run of digits from i; returns how many there were.
std::size_t SkipDigits(std::string_view s, std::size_t& i) {
  const std::size_t start = i;
  while (i < s.size() && IsDigit(s[i])) ++i;
  return i - start;
}

// The 14 characters through the exact conversion: "d.ddddde[+-]xx[x]",
// correctly rounded, laid out with a sign column and four exponent digits.
void ExactScientific14(float value, char* text) {
  char digits[32];
  const auto r = std::to_chars(digits, digits + sizeof digits, static_cast<double>(value),
                               std::chars_format::scientific, 5);
  const char* p = digits;
  text[0] = *p == '-' ? '-' : ' ';
  if (*p == '-') ++p;
  std::memcpy(text + 1, p, 7);  // "d.ddddd"
  p += 8;                       // past the "e"
  text[8] = 'E';
  text[9] = *p++;
  const auto expDigits = static_cast<std::size_t>(r.ptr - p);
  std::memset(text + 10, '0', 4 - expDigits);
  std::memcpy(text + 14 - expDigits, p, expDigits);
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

// The product and quotient below must be single operations of single
// precision, each rounded once.
static_assert(FLT_EVAL_METHOD == 0, "single arithmetic must not run in a wider precision");

bool ReadWrittenNumber(std::string_view field, float& value) {
  if (field.size() != 14 || (field[0] != ' ' && field[0] != '-') || field[2] != '.' ||
      field[8] != 'E' || (field[9] != '+' && field[9] != '-'))
    return false;
  std::uint32_t mantissa = 0;
  for (const std::size_t at : {1, 3, 4, 5, 6, 7}) {
    if (!IsDigit(field[at])) return false;
    mantissa = mantissa * 10 + static_cast<std::uint32_t>(field[at] - '0');
  }
  int exponent = 0;
  for (std::size_t at = 10; at < 14; ++at) {
    if (!IsDigit(field[at])) return false;
    exponent = exponent * 10 + (field[at] - '0');
  }
  if (field[9] == '-') exponent = -exponent;
  // The value is mantissa * 10^(exponent - 5). A mantissa below 2^24 and a
  // power of ten up to 10^10 are exact singles, so one multiplication or
  // division rounds the exact value once, as the full conversion does.
  static constexpr float kPowers[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f,
                                      1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
  const int scale = exponent - 5;
  float magnitude = 0;
  if (mantissa == 0) {
    magnitude = 0;
  } else if (scale >= 0 && scale <= 10) {
    magnitude = static_cast<float>(mantissa) * kPowers[scale];
  } else if (scale < 0 && scale >= -10) {
    magnitude = static_cast<float>(mantissa) / kPowers[-scale];
  } else {
    const auto full = ParseNumberToken(field.substr(field[0] == ' ' ? 1 : 0));
    if (!full) return false;
    value = *full;
    return true;
  }
  value = field[0] == '-' ? -magnitude : magnitude;
  return true;
}

void AppendScientific14(std::string& out, float value) {
  if (!std::isfinite(value)) value = MissingValue;
  if (value == 0) value = 0;  // a negative zero is written as zero
  char text[14];
  std::uint64_t digits = 0;
  int exponent = 0;
  if (value == 0) {
    std::memcpy(text, " 0.00000E+0000", sizeof text);
  } else if (FastSignificantDigits(value, 6, digits, exponent)) {
    // Six digits, rounded half-even as the exact conversion below rounds them.
    text[0] = value < 0 ? '-' : ' ';
    for (int k = 7; k >= 3; --k) {
      text[k] = static_cast<char>('0' + digits % 10);
      digits /= 10;
    }
    text[1] = static_cast<char>('0' + digits);
    text[2] = '.';
    text[8] = 'E';
    text[9] = exponent < 0 ? '-' : '+';
    unsigned power = static_cast<unsigned>(exponent < 0 ? -exponent : exponent);
    for (int k = 13; k >= 10; --k) {
      text[k] = static_cast<char>('0' + power % 10);
      power /= 10;
    }
  } else {
    ExactScientific14(value, text);
  }
  out.append(text, sizeof text);
}

std::string Scientific14(float value) {
  std::string s;
  AppendScientific14(s, value);
  return s;
}

}  // namespace orvane
