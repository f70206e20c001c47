// The number format against texts computed independently (exact binary value
// of the float, rounded half-even in decimal, laid out by hand-written rules),
// and FitToWidth on the layouts the text report relies on.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "case/CLocale.h"
#include "case/NumFormat.h"
#include "support/CommaLocale.h"

namespace orvane {
namespace {

struct FormatRow {
  float x;
  char letter;
  Int16 width;
  Int16 decimals;
  const char* expected;
};

// Probabilities, scores and weights, quantities from -1e9 to 1e12, zero and
// negative values; rounding that carries into a new digit (9999.6, 0.00099996)
// and so moves the value across the plain/exponent boundary; exact halves.
constexpr FormatRow kFormatRows[] = {
    {1e-12f, 'g', 10, 4, "     1E-12"},
    {1e-12f, 'e', 12, 4, "  1.000E-012"},
    {1e-12f, 'f', 10, 8, "0.00000000"},
    {3.5e-7f, 'g', 10, 4, "    3.5E-7"},
    {0.0001f, 'g', 10, 4, "    0.0001"},
    {0.00012345f, 'g', 10, 4, " 0.0001234"},
    {0.00099996f, 'g', 10, 4, "     0.001"},
    {0.00099994f, 'g', 10, 4, " 0.0009999"},
    {0.001f, 'g', 10, 2, "     0.001"},
    {0.05f, 'g', 10, 4, "      0.05"},
    {0.05f, 'e', 10, 2, "  5.0E-002"},
    {0.05f, 'f', 8, 3, "   0.050"},
    {0.5f, 'g', 10, 4, "       0.5"},
    {0.95f, 'g', 5, 2, " 0.95"},
    {0.95f, 'f', 5, 2, " 0.95"},
    {0.99999f, 'g', 10, 4, "         1"},
    {0.99999f, 'f', 10, 4, "    1.0000"},
    {1.0f, 'g', 10, 4, "         1"},
    {1.0f, 'e', 10, 4, "1.000E+000"},
    {1.0f, 'f', 10, 4, "    1.0000"},
    {0.3379545f, 'g', 10, 4, "     0.338"},
    {0.3379545f, 'e', 14, 6, "  3.37954E-001"},
    {0.3379545f, 'f', 12, 8, "  0.33795449"},
    {0.0123456f, 'g', 12, 6, "   0.0123456"},
    {0.0123456f, 'e', 12, 3, "   1.23E-002"},
    {2.345678f, 'g', 10, 8, " 2.3456781"},
    {12.5f, 'g', 10, 2, "        12"},
    {-1e9f, 'g', 10, 4, "      -1E9"},
    {-1e9f, 'e', 12, 4, " -1.000E+009"},
    {-1e9f, 'f', 16, 2, "  -1000000000.00"},
    {-123456.78f, 'g', 10, 4, "  -1.235E5"},
    {-123456.78f, 'f', 12, 2, "  -123456.78"},
    {-0.00001234f, 'g', 10, 4, " -1.234E-5"},
    {-0.00001234f, 'e', 10, 4, "-1.234E-005"},
    {1234.6f, 'e', 10, 4, "1.235E+003"},
    {123.46f, 'g', 10, 4, "     123.5"},
    {123456.0f, 'g', 10, 4, "   1.235E5"},
    {9999.4f, 'g', 10, 4, "      9999"},
    {9999.6f, 'g', 10, 4, "       1E4"},
    {99999.5f, 'g', 20, 5, "                 1E5"},
    {9.99995f, 'g', 10, 5, "        10"},
    {0.00001234f, 'g', 10, 4, "  1.234E-5"},
    {25.125f, 'f', 10, 2, "     25.12"},
    {1e12f, 'g', 10, 4, "      1E12"},
    {1e12f, 'g', 20, 8, "                1E12"},
    {1e12f, 'e', 20, 8, "      1.0000000E+012"},
    {1e12f, 'f', 20, 2, "     999999995904.00"},
    {1e12f, 'f', 5, 2, "999999995904.00"},
    {3e18f, 'f', 10, 4, "2.99999988420077158E18"},
    {-5e19f, 'f', 10, 4, "-5.00000010020438671E19"},
    {1e20f, 'g', 10, 4, "      1E20"},
    {1e-30f, 'e', 10, 4, "1.000E-030"},
    {0.0f, 'g', 10, 4, "         0"},
    {0.0f, 'e', 10, 4, "0.000E+000"},
    {0.0f, 'f', 10, 4, "    0.0000"},
    {0.0f, 'g', 5, 8, "    0"},
    {0.0f, 'f', 20, 8, "          0.00000000"},
    {-0.0f, 'g', 10, 4, "         0"},
    {-0.0f, 'f', 10, 2, "      0.00"},
};

TEST(FormatNumber, MatchesIndependentTexts) {
  test::InEachLocale([&] {
    int failures = 0;
    for (const auto& row : kFormatRows) {
      const TNumFormat format{row.width, row.decimals, row.letter};
      const std::string text = FormatNumber(row.x, format);
      if (text != row.expected) {
        ++failures;
        ADD_FAILURE() << row.x << " '" << row.letter << "' " << row.width << "." << row.decimals
                      << ": got \"" << text << "\", expected \"" << row.expected << "\"";
      }
    }
    EXPECT_EQ(failures, 0);
  });
}

// Written by make_format_number_grid.py, which the suite runs to check that
// it still gives this table.
constexpr FormatRow kGridRows[] = {
#include "FormatNumberGrid.inc"
};

TEST(FormatNumber, MatchesIndependentTextsOverAllLettersAndPrecisions) {
  test::InEachLocale([&] {
    int failures = 0;
    for (const auto& row : kGridRows) {
      const std::string text = FormatNumber(row.x, TNumFormat{row.width, row.decimals, row.letter});
      if (text != row.expected) {
        ++failures;
        ADD_FAILURE() << row.x << " '" << row.letter << "' " << row.width << "." << row.decimals
                      << ": got \"" << text << "\", expected \"" << row.expected << "\"";
      }
    }
    EXPECT_EQ(failures, 0) << "of " << std::size(kGridRows) << " rows";
  });
}

TEST(FormatNumber, StartFormatRightAlignsInTenCharacters) {
  EXPECT_EQ(FormatNumber(0.5f, TNumFormat{}), "       0.5");
}

// Every letter, width and precision the dialog allows: the text is exactly
// FieldWidth characters unless the number needs more, is never cut, uses "."
// and carries the exponent layout of its letter.
TEST(FormatNumber, WidthIsAMinimumForEveryAllowedFormat) {
  test::InEachLocale([&] {
    const float values[] = {0.0f, 1e-12f, 0.05f, 0.3379545f, -1e9f, 123456.78f, 1e12f};
    for (const char letter : {'f', 'e', 'g'}) {
      for (Int16 width = MinFieldWidth; width <= MaxFieldWidth; ++width) {
        for (Int16 decimals = MinDecimals; decimals <= MaxDecimals; ++decimals) {
          for (const float x : values) {
            const TNumFormat format{width, decimals, letter};
            const std::string text = FormatNumber(x, format);
            const std::string bare = FormatNumber(x, TNumFormat{0, decimals, letter});
            SCOPED_TRACE(text);
            EXPECT_EQ(text.size(), std::max<std::size_t>(width, bare.size()));
            EXPECT_EQ(text.substr(text.size() - bare.size()), bare);
            EXPECT_EQ(text.find(','), std::string::npos);
            if (letter == 'e') {
              const auto at = bare.find('E');
              ASSERT_NE(at, std::string::npos);
              EXPECT_TRUE(bare[at + 1] == '+' || bare[at + 1] == '-');
              EXPECT_GE(bare.size() - at - 2, 3u);
              // one digit, the separator and decimals - 1 digits before "E"
              EXPECT_EQ(at - (x < 0 ? 1 : 0), static_cast<std::size_t>(decimals + 1));
            }
            if (letter == 'g' && bare.find('E') != std::string::npos) {
              EXPECT_EQ(bare.find("E+"), std::string::npos);
              EXPECT_EQ(bare.find("E0"), std::string::npos);
              EXPECT_EQ(bare.find("E-0"), std::string::npos);
            }
          }
        }
      }
    }
  });
}

// Distribution parameters come as doubles; they are not rounded to float on
// the way, and agree with the float entry point where the value is the same.
TEST(FormatNumber, DoubleEntryPointKeepsItsPrecision) {
  test::InEachLocale([&] {
    const TNumFormat wide{10, 8, 'f'};
    EXPECT_EQ(FormatNumber(0.3, wide), "0.30000000");
    EXPECT_EQ(FormatNumber(0.3f, wide), "0.30000001");  // the float is 0.300000011920929...
    EXPECT_EQ(FormatNumber(9.999999999998899E-05, TNumFormat{}), "    0.0001");
    EXPECT_EQ(FormatNumber(0.375, TNumFormat{10, 4, 'e'}),
              FormatNumber(0.375f, TNumFormat{10, 4, 'e'}));
    EXPECT_EQ(FormatNumber(1e300, TNumFormat{10, 4, 'g'}), "     1E300");
  });
}

TEST(FormatNumber, NonFiniteValuesGiveAWordNotGarbage) {
  const TNumFormat format;
  EXPECT_EQ(FormatNumber(std::numeric_limits<float>::quiet_NaN(), format), "       NAN");
  EXPECT_EQ(FormatNumber(std::numeric_limits<float>::infinity(), format), "       INF");
  EXPECT_EQ(FormatNumber(-std::numeric_limits<double>::infinity(), format), "      -INF");
}

// The texts as C's printf lays them out, for the comparison below: every
// value goes through the exact multi-precision conversion.
std::string PrintfExponentLayout(std::string text, bool compact) {
  const std::size_t at = text.find('E');
  if (at == std::string::npos) return text;
  int exponent = 0;
  std::from_chars(text.data() + at + 2, text.data() + text.size(), exponent);
  if (text[at + 1] == '-') exponent = -exponent;
  text.resize(at);
  if (compact) return text + 'E' + std::to_string(exponent);
  return text + 'E' + (exponent < 0 ? '-' : '+') + CFormat("%03d", std::abs(exponent));
}

std::string PrintfText(double x, char letter, int decimals) {
  const long double v = x == 0 ? 0.0L : static_cast<long double>(x);
  if (letter == 'e')
    return PrintfExponentLayout(CFormat("%.*LE", std::max(decimals - 1, 0), v), false);
  if (letter == 'f' && std::fabs(v) < 1e18L) return CFormat("%.*Lf", decimals, v);
  const int digits = letter == 'f' ? 18 : std::max(decimals, 1);
  return PrintfExponentLayout(CFormat("%.*LG", digits, v), true);
}

// Values where rounding is decided at the last bit: exact halves at the
// rounding position (2.0625, 0.125), the doubles on either side of decimal
// halves, powers of ten and their neighbours, single values, random doubles
// from 1e-60 to 1e60, and the extremes.
std::vector<double> ValuesNearRoundingBoundaries() {
  std::mt19937_64 random(20240601);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  std::vector<double> values = {0.0,     -0.0,    0.5,      1.5,
                                2.5,     0.125,   2.0625,   9.9995,
                                9.99995, 99999.5, 999999.5, 0.00099996,
                                1e-5,    1e-4,    1e18,     -1e18,
                                5e-324,  1e-300,  1e300,    std::numeric_limits<double>::max()};
  for (int p = -40; p <= 40; ++p) {
    const double power = std::pow(10.0, p);
    values.insert(values.end(), {power, std::nextafter(power, 0.0), std::nextafter(power, 1e308)});
  }
  for (int n = 0; n < 4000; ++n) {
    values.push_back(std::ldexp(unit(random), static_cast<int>(random() % 400) - 200));
    values.push_back(static_cast<double>(static_cast<float>(values.back())));
    values.push_back(static_cast<double>(random() % 200000) /
                     std::ldexp(1.0, static_cast<int>(random() % 24)));
    const int digits = static_cast<int>(random() % 9);
    const double scale = std::pow(10.0, static_cast<int>(random() % 24) - 12);
    const double half = (std::floor(unit(random) * std::pow(10.0, digits)) + 0.5) * scale;
    values.insert(values.end(), {half, std::nextafter(half, 0.0), std::nextafter(half, 1e308)});
  }
  return values;
}

// The conversions by double arithmetic give printf's texts, digit for digit,
// in every letter and precision, in both locales.
TEST(FormatNumber, AgreesWithPrintfNearEveryRoundingBoundary) {
  const std::vector<double> values = ValuesNearRoundingBoundaries();
  test::InEachLocale([&] {
    int failures = 0;
    for (const double x : values) {
      for (const char letter : {'g', 'e', 'f'}) {
        for (Int16 decimals = 0; decimals <= 13; ++decimals) {
          const std::string text = FormatNumber(x, TNumFormat{0, decimals, letter});
          const std::string expected = PrintfText(x, letter, decimals);
          if (text != expected && ++failures <= 20)
            ADD_FAILURE() << CFormat("%.17g", x) << " '" << letter << "' ." << decimals
                          << ": got \"" << text << "\", printf gives \"" << expected << "\"";
        }
      }
    }
    EXPECT_EQ(failures, 0) << "of " << values.size() * 3 * 14 << " texts";
  });
}

struct FitRow {
  const char* text;
  int n;
  const char* expected;
};

constexpr FitRow kFitRows[] = {
    {"   N/A ", 5, "N/A  "},           // leading blanks go before the cut
    {"Mean relative", 8, "Mean rel"},  // a long caption keeps its start
    {"abc", 6, "abc   "},              // short: padded on the right
    {"abcde", 5, "abcde"},             // exact: unchanged
    {"   abcde", 5, "abcde"},
    {"      0.5", 3, "0.5"},
    {"     0.25", 3, "0.2"},  // still too long after stripping: cut
    {"        ", 3, "   "},   // only blanks
    {"", 2, "  "},
    {"xyz", 0, ""},
};

TEST(FitToWidth, GivesExactlyNCharacters) {
  for (const auto& row : kFitRows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(FitToWidth(row.text, row.n), row.expected);
  }
}

}  // namespace
}  // namespace orvane
