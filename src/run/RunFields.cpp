#include "run/RunFields.h"

#include <charconv>
#include <cmath>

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

std::string ExponentText(float value) {
  const std::string text = CFormat("%.1E", static_cast<double>(value));
  // The text is [-]d.dE(+|-)dd[d...]; rebuild it with a sign position and four
  // exponent digits.
  std::string_view s(text);
  const bool negative = !s.empty() && s.front() == '-';
  if (negative) s.remove_prefix(1);
  const std::size_t epos = s.find('E');
  if (epos == std::string_view::npos) {
    std::string out(1, negative ? '-' : ' ');
    out.append(s);
    return out;
  }
  const std::string_view mantissa = s.substr(0, epos);
  const char expSign = s[epos + 1];
  const std::string_view digits = s.substr(epos + 2);
  int exponent = 0;
  std::from_chars(digits.data(), digits.data() + digits.size(), exponent);
  return CFormat("%c%.*sE%c%04d", negative ? '-' : ' ', static_cast<int>(mantissa.size()),
                 mantissa.data(), expSign, exponent);
}

std::string FixedText(float value, int width, int decimals) {
  return CFormat("%*.*f", width, decimals, static_cast<double>(value));
}

}  // namespace orvane
