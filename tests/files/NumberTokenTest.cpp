// The number tokens the readers accept and the 14-character form the writers
// produce. Expected strings were formed independently with Python's "%.5E"
// of the single value, the exponent widened to four digits.
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "case/Defs.h"
#include "files/NumberToken.h"
#include "support/CommaLocale.h"

namespace orvane {
namespace {

struct TokenCase {
  const char* token;
  std::optional<float> value;
};

const TokenCase kTokens[] = {
    {"5", 5.0f},
    {"-5", -5.0f},
    {"+5", 5.0f},
    {"5.", 5.0f},
    {".5", 0.5f},
    {"-.25", -0.25f},
    {"1e3", 1000.0f},
    {"1E+03", 1000.0f},
    {"2.5e-3", 2.5e-3f},
    {"-9.99600E+0002", MissingValue},
    {"0.00000E+0000", 0.0f},
    {"1e-50", 0.0f},  // below the smallest single: zero
    // Subnormal: 107044 units of 2^-149, the nearest to the decimal value.
    {"1.5e-40", 0x1.a224p-133f},
    // Rounded once, straight to single: through a double this would give 1.
    {"1.000000059604644775390625000001", 1.00000011920928955078125f},
    // Not numbers.
    {"", std::nullopt},
    {".", std::nullopt},
    {"-", std::nullopt},
    {"+-1", std::nullopt},
    {"--1", std::nullopt},
    {"e5", std::nullopt},
    {"1e", std::nullopt},
    {"1e+", std::nullopt},
    {"1.2.3", std::nullopt},
    {"1e3x", std::nullopt},
    {"5 ", std::nullopt},
    {" 5", std::nullopt},
    {"5\t", std::nullopt},
    {"1,5", std::nullopt},
    {"inf", std::nullopt},
    {"-inf", std::nullopt},
    {"Infinity", std::nullopt},
    {"nan", std::nullopt},
    {"NAN", std::nullopt},
    {"0x10", std::nullopt},
    {"0x1p3", std::nullopt},
    {"1e39", std::nullopt},  // beyond the largest single
    {"-1e39", std::nullopt},
};

TEST(NumberToken, AcceptsOnlyPlainDecimalNumbers) {
  test::InEachLocale([&] {
    for (const TokenCase& row : kTokens) {
      SCOPED_TRACE(std::string("token \"") + row.token + "\"");
      const std::optional<float> got = ParseNumberToken(row.token);
      ASSERT_EQ(got.has_value(), row.value.has_value());
      if (row.value) {
        EXPECT_EQ(*got, *row.value);
      }
    }
  });
}

struct FormCase {
  float value;
  const char* text;
};

const FormCase kForms[] = {
    {0.05f, " 5.00000E-0002"},
    {40.0f, " 4.00000E+0001"},
    {MissingValue, "-9.99600E+0002"},
    {0.0f, " 0.00000E+0000"},
    {-0.0f, " 0.00000E+0000"},
    {12.5f, " 1.25000E+0001"},
    {0.001f, " 1.00000E-0003"},
    {123456.5f, " 1.23456E+0005"},  // an exact tie goes to the even digit
    {9.999995f, " 1.00000E+0001"},  // rounding carries into the exponent
    {99999.95f, " 1.00000E+0005"},
    {-2.5e-7f, "-2.50000E-0007"},
    {3.4028235e38f, " 3.40282E+0038"},
    {1.17549435e-38f, " 1.17549E-0038"},
    {1e-45f, " 1.40130E-0045"},  // the smallest subnormal single
    {std::numeric_limits<float>::infinity(), "-9.99600E+0002"},
    {std::numeric_limits<float>::quiet_NaN(), "-9.99600E+0002"},
};

TEST(NumberToken, WritesFourteenCharacterScientificForm) {
  test::InEachLocale([&] {
    for (const FormCase& row : kForms) {
      SCOPED_TRACE(row.text);
      const std::string got = Scientific14(row.value);
      EXPECT_EQ(got, row.text);
      EXPECT_EQ(got.size(), 14u);
    }
  });
}

// The written form straight from the exact conversion, laid out by hand.
std::string ExactScientific14(float value) {
  char digits[32];
  const auto r = std::to_chars(digits, digits + sizeof digits, static_cast<double>(value),
                               std::chars_format::scientific, 5);
  const std::string text(digits, r.ptr);  // "-d.ddddde+xx"
  const std::size_t e = text.find('e');
  const std::string power = text.substr(e + 2);
  return (text[0] == '-' ? "" : " ") + text.substr(0, e) + "E" + text[e + 1] +
         std::string(4 - power.size(), '0') + power;
}

// The writer decides most values by double arithmetic; over a sweep through
// every exponent and mantissa of the finite singles, and at the ties and
// their neighbours, it gives the exact conversion's text.
TEST(NumberToken, WrittenFormIsTheExactConversionOverTheWholeRange) {
  int failures = 0;
  const auto check = [&failures](float value) {
    if (!std::isfinite(value) || value == 0) return;
    const std::string got = Scientific14(value);
    const std::string expected = ExactScientific14(value);
    if (got != expected && ++failures <= 20)
      ADD_FAILURE() << std::bit_cast<std::uint32_t>(value) << ": got \"" << got << "\", exact \""
                    << expected << "\"";
  };
  for (std::uint64_t bits = 0; bits < (std::uint64_t{1} << 32); bits += 997)
    check(std::bit_cast<float>(static_cast<std::uint32_t>(bits)));
  // Six-digit ties (123456.5, 1.000005 as the single nearest it) at every scale.
  for (int p = -38; p <= 38; ++p) {
    for (const double m : {1.234565, 1.000005, 9.999995, 5.000005, 2.5, 1.5}) {
      const float tie = static_cast<float>(m * std::pow(10.0, p));
      check(tie);
      check(std::nextafter(tie, 0.0f));
      check(std::nextafter(tie, 1e38f));
      check(-tie);
    }
  }
  for (std::uint32_t m = 0; m < 1u << 18; ++m) check(static_cast<float>(m) + 0.5f);
  EXPECT_EQ(failures, 0);
}

TEST(NumberToken, WrittenFormReadsBackToTheSixDigitValue) {
  test::InEachLocale([&] {
    for (const FormCase& row : kForms) {
      if (!std::isfinite(row.value)) continue;
      SCOPED_TRACE(row.text);
      std::string token = Scientific14(row.value);
      if (token.front() == ' ') token.erase(0, 1);
      const auto back = ParseNumberToken(token);
      ASSERT_TRUE(back.has_value());
      EXPECT_EQ(Scientific14(*back), row.text);
    }
  });
}

}  // namespace
}  // namespace orvane
