#include "case/NumFormat.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <utility>

#include "case/CLocale.h"

namespace orvane {
namespace {

// Values of this magnitude or more are not written in fixed point: the digits
// beyond a long double's precision would be noise.
constexpr long double FixedPointLimit = 1e18L;
constexpr int FixedPointLimitDigits = 18;

// Splits "mantissaE+XX" at the exponent; returns the exponent's value.
int SplitExponent(std::string& text) {
  const std::size_t at = text.find('E');
  int exponent = 0;
  std::from_chars(text.data() + at + 2, text.data() + text.size(), exponent);
  if (text[at + 1] == '-') exponent = -exponent;
  text.resize(at);
  return exponent;
}

std::string ScientificText(long double x, int decimals) {
  std::string text = CFormat("%.*LE", std::max(decimals - 1, 0), x);
  const int exponent = SplitExponent(text);
  return text + 'E' + (exponent < 0 ? '-' : '+') + CFormat("%03d", std::abs(exponent));
}

// At most `digits` significant digits without trailing zeros; plain when the
// exponent e of 0.ddd x 10^e lies in -3..digits, else d.ddd with a compact
// exponent ("E5", "E-5").
std::string CompactText(long double x, int digits) {
  std::string text = CFormat("%.*LG", std::max(digits, 1), x);
  if (text.find('E') == std::string::npos) return text;
  const int exponent = SplitExponent(text);
  return text + 'E' + std::to_string(exponent);
}

std::string FixedText(long double x, int decimals) {
  if (std::fabs(x) >= FixedPointLimit) return CompactText(x, FixedPointLimitDigits);
  return CFormat("%.*Lf", std::max(decimals, 0), x);
}

std::string SpecialText(long double x) {
  if (std::isnan(x)) return "NAN";
  return x < 0 ? "-INF" : "INF";
}

std::string UnalignedText(long double x, const TNumFormat& format) {
  if (!std::isfinite(x)) return SpecialText(x);
  if (x == 0) x = 0;  // a negative zero is shown as zero
  switch (format.Letter) {
    case 'f':
      return FixedText(x, format.Decimals);
    case 'e':
      return ScientificText(x, format.Decimals);
    default:
      return CompactText(x, format.Decimals);
  }
}

std::string FormatWide(long double x, const TNumFormat& format) {
  std::string text = UnalignedText(x, format);
  const std::size_t width = std::max<int>(format.FieldWidth, 0);
  if (text.size() < width) text.insert(0, width - text.size(), ' ');
  return text;
}

}  // namespace

std::string FormatNumber(float x, const TNumFormat& format) {
  return FormatWide(static_cast<long double>(x), format);
}

std::string FormatNumber(double x, const TNumFormat& format) {
  return FormatWide(static_cast<long double>(x), format);
}

std::string FitToWidth(std::string_view text, int n) {
  const std::size_t width = std::max(n, 0);
  std::string fitted(text);
  if (fitted.size() > width) {
    fitted.erase(0, std::min(fitted.find_first_not_of(' '), fitted.size()));
    if (fitted.size() > width) fitted.resize(width);
  }
  fitted.resize(width, ' ');
  return fitted;
}

}  // namespace orvane
