#include "case/NumFormat.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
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

// --- Rounding by double arithmetic ------------------------------------------------
// printf rounds the exact binary value through a multi-precision expansion,
// and an export of a large case formats a hundred million numbers. Most
// values are decided by a few double operations instead: the value scaled by
// a power of ten is then within a few units in the last place of the exact
// product, so unless it lies that close to a half (a tie, or a value the
// error could move across one) it rounds to the digits printf gives. The
// rest, and the values too large or too small for the scaling, go to printf.

constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                   1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                   1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
// The nearest doubles to the negative powers: each within half a unit in the
// last place, so a product with one is within two roundings of the exact one.
constexpr double kNegativePowersOfTen[] = {1e0,   1e-1,  1e-2,  1e-3,  1e-4,  1e-5,  1e-6,  1e-7,
                                           1e-8,  1e-9,  1e-10, 1e-11, 1e-12, 1e-13, 1e-14, 1e-15,
                                           1e-16, 1e-17, 1e-18, 1e-19, 1e-20, 1e-21, 1e-22};
constexpr int kLargestExactPower = 22;  // 10^22 is the largest power that is an exact double
constexpr int kLargestScaling = 4 * kLargestExactPower;
constexpr int kMostFastDigits = 12;  // digits decided by double arithmetic

// a * 10^k by at most four multiplications with powers of ten, so within
// eight roundings, 2^-50 of the exact product relative to it; false when |k|
// is too large for that.
bool Scaled(double a, int k, double& y) {
  if (k > kLargestScaling || k < -kLargestScaling) return false;
  y = a;
  if (k >= 0) {
    for (; k > kLargestExactPower; k -= kLargestExactPower) y *= kPowersOfTen[kLargestExactPower];
    y *= kPowersOfTen[k];
  } else {
    for (k = -k; k > kLargestExactPower; k -= kLargestExactPower)
      y *= kNegativePowersOfTen[kLargestExactPower];
    y *= kNegativePowersOfTen[k];
  }
  return true;
}

// y (0 <= y < 10^kMostFastDigits, and below `bound`) rounded half-even to a
// whole number, when an error of 2^-50 relative to y cannot change that.
bool RoundedWhole(double y, double bound, std::uint64_t& n) {
  const auto whole = static_cast<std::uint64_t>(y);        // truncation is the floor here
  const double fraction = y - static_cast<double>(whole);  // exact below 2^52
  if (std::fabs(fraction - 0.5) <= bound * 0x1p-48) return false;
  n = whole + (fraction > 0.5 ? 1 : 0);
  return true;
}

// |x| (finite, not zero) rounded to `digits` significant digits, as
// FastSignificantDigits below says.
bool SignificantDigits(double x, int digits, std::uint64_t& n, int& exponent) {
  if (digits < 1 || digits > kMostFastDigits) return false;
  const double a = std::fabs(x);
  std::uint64_t bits = 0;
  std::memcpy(&bits, &a, sizeof bits);
  const int biased = static_cast<int>(bits >> 52);
  if (biased == 0) return false;  // subnormal: far beyond the scaling anyway
  // floor(log10(2) * (binary exponent)), at most one below the decimal one.
  int e = ((biased - 1023) * 78913) >> 18;
  const double low = kPowersOfTen[digits - 1];
  const double high = kPowersOfTen[digits];
  // A value that the error puts on the other side of a power of ten gives
  // the same digits either way, through the carry.
  for (int attempt = 0; attempt < 3; ++attempt) {
    double y = 0;
    if (!Scaled(a, digits - 1 - e, y)) return false;
    if (y < low) {
      --e;
    } else if (y >= high) {
      ++e;
    } else {
      if (!RoundedWhole(y, high, n)) return false;
      if (n == static_cast<std::uint64_t>(high)) {
        n = static_cast<std::uint64_t>(low);
        ++e;
      }
      exponent = e;
      return true;
    }
  }
  return false;
}

// A text of the fast conversions, built in place: each is short (a sign, at
// most kMostFastDigits digits, a few zeros before them, a point, an exponent).
class TShortText {
 public:
  void Put(char ch) { text_[size_++] = ch; }
  void Put(const char* from, std::size_t count) {
    std::memcpy(text_ + size_, from, count);
    size_ += count;
  }
  void PutZeros(std::size_t count) {
    std::memset(text_ + size_, '0', count);
    size_ += count;
  }
  void PutNumber(int value) {
    const auto r = std::to_chars(text_ + size_, text_ + sizeof text_, value);
    size_ = static_cast<std::size_t>(r.ptr - text_);
  }
  // Appended right-aligned in `width` characters.
  void AppendAligned(std::string& out, std::size_t width) const {
    if (size_ < width) out.append(width - size_, ' ');
    out.append(text_, size_);
  }

 private:
  char text_[64];
  std::size_t size_ = 0;
};

// The decimal digits of n < 10^width, `width` of them (leading zeros).
void DigitsOf(std::uint64_t n, int width, char* digits) {
  for (int k = width - 1; k >= 0; --k) {
    digits[k] = static_cast<char>('0' + n % 10);
    n /= 10;
  }
}

std::size_t WithoutTrailingZeros(const char* digits, std::size_t count) {
  while (count > 0 && digits[count - 1] == '0') --count;
  return count;
}

// ScientificText's layout.
bool FastScientificText(double x, int decimals, TShortText& t) {
  const int digits = std::max(decimals - 1, 0) + 1;
  std::uint64_t n = 0;
  int exponent = 0;
  if (x == 0 || !SignificantDigits(x, digits, n, exponent)) return false;
  char d[kMostFastDigits];
  DigitsOf(n, digits, d);
  if (x < 0) t.Put('-');
  t.Put(d[0]);
  if (digits > 1) {
    t.Put('.');
    t.Put(d + 1, static_cast<std::size_t>(digits - 1));
  }
  t.Put('E');
  t.Put(exponent < 0 ? '-' : '+');
  const int power = std::abs(exponent);
  if (power < 100) t.PutZeros(power < 10 ? 2 : 1);
  t.PutNumber(power);
  return true;
}

// CompactText's layout.
bool FastCompactText(double x, int precision, TShortText& t) {
  const int digits = std::max(precision, 1);
  std::uint64_t n = 0;
  int exponent = 0;
  if (x == 0 || !SignificantDigits(x, digits, n, exponent)) return false;
  char d[kMostFastDigits];
  DigitsOf(n, digits, d);
  const std::size_t kept = WithoutTrailingZeros(d, static_cast<std::size_t>(digits));
  if (x < 0) t.Put('-');
  if (exponent < -4 || exponent >= digits) {
    t.Put(d[0]);
    if (kept > 1) {
      t.Put('.');
      t.Put(d + 1, kept - 1);
    }
    t.Put('E');
    t.PutNumber(exponent);
  } else if (exponent >= 0) {
    const auto whole = static_cast<std::size_t>(exponent) + 1;
    t.Put(d, whole);
    if (kept > whole) {
      t.Put('.');
      t.Put(d + whole, kept - whole);
    }
  } else {
    t.Put("0.", 2);
    t.PutZeros(static_cast<std::size_t>(-exponent - 1));
    t.Put(d, kept);
  }
  return true;
}

// FixedText's layout, for |x| below FixedPointLimit.
bool FastFixedText(double x, int decimals, TShortText& t) {
  const int places = std::max(decimals, 0);
  double y = 0;
  if (places > kMostFastDigits || !Scaled(std::fabs(x), places, y) ||
      !(y < kPowersOfTen[kMostFastDigits]))
    return false;
  std::uint64_t units = 0;
  if (!RoundedWhole(y, std::max(y, 1.0), units)) return false;
  int width = places + 1;
  while (width <= kMostFastDigits && units >= static_cast<std::uint64_t>(kPowersOfTen[width]))
    ++width;
  char d[kMostFastDigits + 2];
  DigitsOf(units, width, d);
  const auto whole = static_cast<std::size_t>(width - places);
  // printf keeps the sign of a negative value that rounds to zero ("-0.00").
  if (x < 0) t.Put('-');
  t.Put(d, whole);
  if (places > 0) {
    t.Put('.');
    t.Put(d + whole, static_cast<std::size_t>(places));
  }
  return true;
}

// The unaligned text of a finite x without printf; false where it is needed.
bool FastText(double x, const TNumFormat& format, TShortText& t) {
  switch (format.Letter) {
    case 'f':
      return std::fabs(x) < FixedPointLimit && FastFixedText(x, format.Decimals, t);
    case 'e':
      return FastScientificText(x, format.Decimals, t);
    default:
      return FastCompactText(x, format.Decimals, t);
  }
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

void AppendWide(std::string& out, long double x, const TNumFormat& format) {
  const std::size_t width = static_cast<std::size_t>(std::max<int>(format.FieldWidth, 0));
  // x holds a float or a double, so the double conversion is exact; a
  // negative zero is shown as zero.
  TShortText fast;
  if (std::isfinite(x) && FastText(x == 0 ? 0.0 : static_cast<double>(x), format, fast)) {
    fast.AppendAligned(out, width);
    return;
  }
  const std::string text = UnalignedText(x, format);
  if (text.size() < width) out.append(width - text.size(), ' ');
  out.append(text);
}

}  // namespace

bool FastSignificantDigits(double x, int digits, std::uint64_t& n, int& exponent) {
  return SignificantDigits(x, digits, n, exponent);
}

std::string FormatNumber(float x, const TNumFormat& format) {
  std::string text;
  AppendWide(text, static_cast<long double>(x), format);
  return text;
}

std::string FormatNumber(double x, const TNumFormat& format) {
  std::string text;
  AppendWide(text, static_cast<long double>(x), format);
  return text;
}

void AppendNumber(std::string& out, double x, const TNumFormat& format) {
  AppendWide(out, static_cast<long double>(x), format);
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
