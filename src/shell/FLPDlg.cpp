#include "shell/FLPDlg.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <utility>

namespace orvane {
namespace {

// Values of this magnitude or more are not written in fixed point: the digits
// beyond a long double's precision would be noise.
constexpr long double FixedPointLimit = 1e18L;
constexpr int FixedPointLimitDigits = 18;

// printf in the "C" locale, which the program never changes, so the decimal
// separator is always ".".
std::string PrintWide(const char* pattern, int precision, long double x) {
  const int length = std::snprintf(nullptr, 0, pattern, precision, x);
  std::string text(static_cast<std::size_t>(length), '\0');
  std::snprintf(text.data(), text.size() + 1, pattern, precision, x);
  return text;
}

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
  std::string text = PrintWide("%.*LE", std::max(decimals - 1, 0), x);
  const int exponent = SplitExponent(text);
  char digits[16];
  std::snprintf(digits, sizeof digits, "%03d", std::abs(exponent));
  return text + 'E' + (exponent < 0 ? '-' : '+') + digits;
}

// At most `digits` significant digits without trailing zeros; plain when the
// exponent e of 0.ddd x 10^e lies in -3..digits, else d.ddd with a compact
// exponent ("E5", "E-5").
std::string CompactText(long double x, int digits) {
  std::string text = PrintWide("%.*LG", std::max(digits, 1), x);
  if (text.find('E') == std::string::npos) return text;
  const int exponent = SplitExponent(text);
  return text + 'E' + std::to_string(exponent);
}

std::string FixedText(long double x, int decimals) {
  if (std::fabs(x) >= FixedPointLimit) return CompactText(x, FixedPointLimitDigits);
  return PrintWide("%.*Lf", std::max(decimals, 0), x);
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
  const std::size_t width = static_cast<std::size_t>(std::max<int>(format.FieldWidth, 0));
  if (text.size() < width) text.insert(0, width - text.size(), ' ');
  return text;
}

// The edit's text as an integer: optional blanks around an optionally signed
// run of digits. Anything else, an empty text included, is not an integer.
bool ReadInteger(std::string_view text, int& value) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return false;
  text = text.substr(first, text.find_last_not_of(' ') - first + 1);
  if (text.front() == '+') {
    text.remove_prefix(1);
    if (text.empty() || text.front() == '-') return false;
  }
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

}  // namespace

std::string FormatNumber(float x, const TNumFormat& format) {
  return FormatWide(static_cast<long double>(x), format);
}

std::string FormatNumber(double x, const TNumFormat& format) {
  return FormatWide(static_cast<long double>(x), format);
}

std::string FitToWidth(std::string_view text, int n) {
  const std::size_t width = static_cast<std::size_t>(std::max(n, 0));
  std::string fitted(text);
  if (fitted.size() > width) {
    fitted.erase(0, std::min(fitted.find_first_not_of(' '), fitted.size()));
    if (fitted.size() > width) fitted.resize(width);
  }
  fitted.resize(width, ' ');
  return fitted;
}

// --- TFlpointDlg --------------------------------------------------------------

TFlpointDlg::TFlpointDlg(TNumFormat& format, std::function<void()> invalidateGrids)
    : format_(format), invalidateGrids_(std::move(invalidateGrids)), remembered_(format) {
  SetControls();
}

void TFlpointDlg::SetControls() {
  checked_ = format_.Letter;
  fwEdit_ = std::to_string(format_.FieldWidth);
  dpEdit_ = std::to_string(format_.Decimals);
}

void TFlpointDlg::InvalidateGrids() {
  if (invalidateGrids_) invalidateGrids_();
}

void TFlpointDlg::SelectLetter(char letter) {
  checked_ = letter;
  // Choosing the letter already in force must not make the sheets rebuild their layouts.
  if (format_.Letter == letter) return;
  format_.Letter = letter;
  InvalidateGrids();
}

void TFlpointDlg::TypeFieldWidth(std::string_view text) {
  fwEdit_ = text;
  SetFWidth(false);
}

void TFlpointDlg::TypeDecimals(std::string_view text) {
  dpEdit_ = text;
  SetDPWidth(false);
}

namespace {
// The up-down control starts from the edit's value (the field's when the edit
// holds no integer) and stays within its range.
void StepEdit(std::string& edit, Int16 field, Int16 low, Int16 high, int step) {
  int value = field;
  ReadInteger(edit, value);
  value = std::clamp(value + step, static_cast<int>(low), static_cast<int>(high));
  edit = std::to_string(value);
}
}  // namespace

void TFlpointDlg::StepFieldWidth(int step) {
  StepEdit(fwEdit_, format_.FieldWidth, MinFieldWidth, MaxFieldWidth, step);
  SetFWidth(false);
}

void TFlpointDlg::StepDecimals(int step) {
  StepEdit(dpEdit_, format_.Decimals, MinDecimals, MaxDecimals, step);
  SetDPWidth(false);
}

bool TFlpointDlg::ApplyEdit(std::string& edit, Int16& field, Int16 low, Int16 high, bool clamp) {
  int value = 0;
  // Text that is no integer gives way to the field's value at once, even while typing, so an
  // emptied edit refills.
  if (!ReadInteger(edit, value)) {
    edit = std::to_string(field);
    return false;
  }
  // Without clamping, a number out of range stays in the edit and the field keeps its old value,
  // so the user can go on typing.
  if (clamp && (value < low || value > high)) {
    value = std::clamp(value, static_cast<int>(low), static_cast<int>(high));
    edit = std::to_string(value);
  }
  if (value != field && value >= low && value <= high) {
    field = static_cast<Int16>(value);
    return true;
  }
  return false;
}

void TFlpointDlg::SetFWidth(bool clamp) {
  if (ApplyEdit(fwEdit_, format_.FieldWidth, MinFieldWidth, MaxFieldWidth, clamp))
    InvalidateGrids();
}

void TFlpointDlg::SetDPWidth(bool clamp) {
  if (ApplyEdit(dpEdit_, format_.Decimals, MinDecimals, MaxDecimals, clamp)) InvalidateGrids();
}

void TFlpointDlg::Ok() {
  SetFWidth(true);
  SetDPWidth(true);
  open_ = false;
}

void TFlpointDlg::Cancel() {
  if (!(format_ == remembered_)) {
    format_ = remembered_;
    InvalidateGrids();
  }
  open_ = false;
}

void TFlpointDlg::Reset() {
  // The remembered copy is left alone, so Cancel after a reset still returns to the format from
  // before the dialog.
  format_ = TNumFormat{};
  SetControls();
  InvalidateGrids();
}

}  // namespace orvane
