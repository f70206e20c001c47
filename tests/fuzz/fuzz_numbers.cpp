// The number parsers on arbitrary text: the case files' number token, the
// cell editor, the run window's fields and the distribution dialog's
// parameters. Each is compared with a reference built from std::regex and the
// C library's conversions, which must agree on what is a number and on its
// value; the sanitizers catch any read outside the text.
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <regex>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "distributions/ParamText.h"
#include "files/NumberToken.h"
#include "run/RunFields.h"
#include "sheets/CellEdit.h"

using namespace orvane;

namespace {

const std::regex& DecimalReal() {
  static const std::regex re(R"([+-]?([0-9]+\.?[0-9]*|\.[0-9]+)([eE][+-]?[0-9]+)?)");
  return re;
}

bool IsDecimalReal(const std::string& s) { return std::regex_match(s, DecimalReal()); }

std::string Trim(std::string_view s, bool controls) {
  auto blank = [controls](char ch) {
    return controls ? static_cast<unsigned char>(ch) <= ' ' : ch == ' ';
  };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return std::string(s);
}

// Correctly rounded to single; none beyond the range of single.
std::optional<float> SingleOf(const std::string& s) {
  const float f = std::strtof(s.c_str(), nullptr);
  if (std::isinf(f)) return std::nullopt;
  return f;
}

// Rounded to 80 bits first, then to single, as the run window stores it.
std::optional<float> SingleViaLongDouble(const std::string& s) {
  const long double v = std::strtold(s.c_str(), nullptr);
  // At or above the midpoint between FLT_MAX and 2^128 rounding gives inf.
  if (std::isinf(v) || std::fabs(v) >= 0x1.ffffffp127L) return std::nullopt;
  return static_cast<float>(v);
}

bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

void CheckToken(std::string_view text) {
  const std::string s(text);
  const auto got = ParseNumberToken(text);
  const bool form = IsDecimalReal(s);
  fuzz::Require(HasNumberForm(text) == form, "token form agrees with the reference");
  if (!form) {
    fuzz::Require(!got, "a token that is not a number gives none");
    return;
  }
  const auto want = SingleOf(s);
  fuzz::Require(got.has_value() == want.has_value(), "token range agrees with the reference");
  if (got) fuzz::Require(SameBits(*got, *want), "token value agrees with the reference");
}

void CheckCell(std::string_view text) {
  const std::string t = Trim(text, true);
  const TCellNumber got = ParseCellNumber(text);
  if (t.empty()) {
    fuzz::Require(got.Kind == TNumberText::Empty, "a blank cell is empty");
    return;
  }
  const auto want = IsDecimalReal(t) ? SingleOf(t) : std::nullopt;
  fuzz::Require((got.Kind == TNumberText::Value) == want.has_value(), "cell number agrees");
  if (want) fuzz::Require(SameBits(got.Value, *want), "cell value agrees");
}

void CheckRunFields(std::string_view text) {
  const std::string t = Trim(text, false);
  const auto want = IsDecimalReal(t) ? SingleViaLongDouble(t) : std::nullopt;
  const auto got = ParseFieldNumber(text);
  fuzz::Require(got.has_value() == want.has_value(), "run field number agrees");
  if (!want) {
    fuzz::Require(!CalibrationPowerValue(text) && !IntrinsicRangeValue(text),
                  "no number, no value");
  } else {
    fuzz::Require(SameBits(*got, *want), "run field value agrees");
    const long double v = *want;
    fuzz::Require(CalibrationPowerValue(text).has_value() == (v >= 0.1L && v <= 1.0L),
                  "calibration power range");
    fuzz::Require(IntrinsicRangeValue(text).has_value() == (v >= 0.009999L && v <= 100.0L),
                  "intrinsic range range");
  }
  const TSignLevelText level = ParseSignLevelText(text);
  if (t.empty()) {
    fuzz::Require(level.kind == TSignLevelText::Empty, "empty level field");
  } else if (!want || *want < 0.0f) {
    fuzz::Require(level.kind == TSignLevelText::Refused, "refused level field");
  } else {
    fuzz::Require(level.kind == TSignLevelText::Level && SameBits(level.value, *want),
                  "level value");
  }
}

void CheckParam(std::string_view text) {
  const std::string t = Trim(text, true);
  const auto got = ReadParamText(text);
  if (!IsDecimalReal(t)) {
    fuzz::Require(!got, "a parameter that is not a number gives none");
    return;
  }
  errno = 0;
  const long double want = std::strtold(t.c_str(), nullptr);
  const bool underflow = errno == ERANGE && std::fabs(want) <= LDBL_MIN;
  if (std::isinf(want) || std::fabs(want) > DBL_MAX) {
    fuzz::Require(!got, "a parameter beyond the slot's range gives none");
  } else if (!underflow) {
    fuzz::Require(got.has_value(), "a parameter in range is read");
    fuzz::Require(*got == want, "parameter value agrees");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 256) return 0;  // longer texts add nothing the parsers would see
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  CheckToken(text);
  CheckCell(text);
  CheckRunFields(text);
  CheckParam(text);
  return 0;
}
