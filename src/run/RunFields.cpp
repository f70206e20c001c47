#include "run/RunFields.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

#include "case/CLocale.h"
#include "case/Utils.h"

namespace orvane {

namespace {

bool IsDigit(char ch) { return ch >= '0' && ch <= '9'; }

// Length of the number at the start of s when the whole of s is one number of
// the accepted form, else 0.
std::size_t NumberLength(std::string_view s) {
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  std::size_t digits = 0;
  while (i < s.size() && IsDigit(s[i])) ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && IsDigit(s[i])) ++i, ++digits;
  }
  if (digits == 0) return 0;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    std::size_t expDigits = 0;
    while (i < s.size() && IsDigit(s[i])) ++i, ++expDigits;
    if (expDigits == 0) return 0;
  }
  return i == s.size() ? i : 0;
}

}  // namespace

std::optional<float> ParseFieldNumber(std::string_view text) {
  std::string_view s = TrimSpaces(text);
  if (NumberLength(s) == 0) return std::nullopt;
  // The text is a plain decimal number now, read with "." as the separator
  // whatever the process locale.
  const std::string digits(s);
  const long double v = CStrtold(digits.c_str());
  const float f = static_cast<float>(v);
  if (std::isinf(f)) return std::nullopt;
  return f;
}

std::optional<float> CalibrationPowerValue(std::string_view text) {
  const auto v = ParseFieldNumber(text);
  if (!v) return std::nullopt;
  if (static_cast<long double>(*v) < 0.1L || *v > 1.0f) return std::nullopt;
  return v;
}

std::optional<float> IntrinsicRangeValue(std::string_view text) {
  const auto v = ParseFieldNumber(text);
  if (!v) return std::nullopt;
  if (static_cast<long double>(*v) < 0.009999L || *v > 100.0f) return std::nullopt;
  return v;
}

TSignLevelText ParseSignLevelText(std::string_view text) {
  if (TrimSpaces(text).empty()) return {TSignLevelText::Empty, 0};
  const auto v = ParseFieldNumber(text);
  if (!v || *v < 0.0f) return {TSignLevelText::Refused, 0};
  return {TSignLevelText::Level, *v};
}

namespace {

// The decimal digits of |value| in the shortest form that reads back as the
// same single, and the power of ten of the first digit.
struct TDigits {
  std::string Digits;
  int Exponent = 0;
};

TDigits ShortestDigits(float value) {
  char text[32];
  const auto r =
      std::to_chars(text, text + sizeof text, std::fabs(value), std::chars_format::scientific);
  const std::string_view s(text, static_cast<std::size_t>(r.ptr - text));
  const std::size_t e = s.find('e');
  TDigits d;
  for (const char ch : s.substr(0, e))
    if (IsDigit(ch)) d.Digits += ch;
  const std::string_view exponent = s.substr(e + 1);
  const std::size_t skip = !exponent.empty() && exponent.front() == '+' ? 1 : 0;
  std::from_chars(exponent.data() + skip, exponent.data() + exponent.size(), d.Exponent);
  return d;
}

// Cuts the digits to `keep` (at least 1), rounding the magnitude up when
// `away` is set and anything non-zero is cut; a carry out of the first digit
// raises the exponent. keep may be 0 or less for digits that all fall below
// the last place kept: they round to 0, or up to one unit of it.
void CutDigits(TDigits& d, int keep, bool away) {
  if (keep >= static_cast<int>(d.Digits.size())) return;
  const bool cut = keep < 0 || d.Digits.find_first_not_of('0', static_cast<std::size_t>(keep)) !=
                                   std::string::npos;
  if (keep <= 0) {
    d.Exponent += 1 - keep;
    d.Digits = away && cut ? "1" : "0";
    if (d.Digits == "0") d.Exponent = 0;
    return;
  }
  d.Digits.resize(static_cast<std::size_t>(keep));
  if (!(away && cut)) return;
  int i = keep - 1;
  while (i >= 0 && d.Digits[static_cast<std::size_t>(i)] == '9')
    d.Digits[static_cast<std::size_t>(i--)] = '0';
  if (i >= 0) {
    ++d.Digits[static_cast<std::size_t>(i)];
  } else {
    d.Digits.insert(d.Digits.begin(), '1');
    d.Digits.pop_back();
    ++d.Exponent;
  }
}

// Toward the inside of a range: an upper bound's magnitude goes down, a lower
// bound's up (the other way round for a negative value).
bool AwayFromZero(float value, bool upper) { return upper == (value < 0); }

}  // namespace

std::string BoundText(float value, bool upper) {
  TDigits d;
  if (value != 0 && std::isfinite(value)) {
    d = ShortestDigits(value);
    CutDigits(d, 4, AwayFromZero(value, upper));
  }
  std::string digits = d.Digits;
  while (digits.size() > 2 && digits.back() == '0') digits.pop_back();
  while (digits.size() < 2) digits += '0';
  return CFormat("%c%c.%sE%c%04d", value < 0 ? '-' : ' ', digits[0], digits.c_str() + 1,
                 d.Exponent < 0 ? '-' : '+', std::abs(d.Exponent));
}

std::string FixedBoundText(float value, int width, int decimals, bool upper) {
  if (value == 0 || !std::isfinite(value)) return FixedText(value, width, decimals);
  TDigits d = ShortestDigits(value);
  // The digits down to the last decimal shown: those of the powers of ten
  // from Exponent down to -decimals.
  CutDigits(d, d.Exponent + decimals + 1, AwayFromZero(value, upper));
  long double magnitude = 0;
  for (const char ch : d.Digits) magnitude = magnitude * 10 + (ch - '0');
  magnitude *= std::pow(10.0L, d.Exponent - static_cast<int>(d.Digits.size()) + 1);
  // The value is exact in its decimals now, so printing rounds nothing away.
  return FixedText(static_cast<float>(value < 0 ? -magnitude : magnitude), width, decimals);
}

std::string FixedText(float value, int width, int decimals) {
  return CFormat("%*.*f", width, decimals, static_cast<double>(value));
}

}  // namespace orvane
