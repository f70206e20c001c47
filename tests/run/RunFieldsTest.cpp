// The run window's number fields: which texts are numbers, the bounds of each
// field, and the exponent form of the significance-level bounds.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <optional>
#include <string>

#include "run/RunFields.h"
#include "support/CommaLocale.h"

namespace orvane {
namespace {

// A row with std::nullopt is a text the parser must refuse. A row with a number must parse to
// exactly that float.
struct NumberCase {
  const char* text;
  std::optional<float> value;
};

// Only "." as decimal point, an optional sign and exponent, blanks around the
// whole: nothing else reads as a number.
const NumberCase kNumberCases[] = {
    {"1", 1.0f},
    {"   1.000", 1.0f},
    {"0.5  ", 0.5f},
    {"+0.25", 0.25f},
    {"-2.5", -2.5f},
    {".5", 0.5f},
    {"5.", 5.0f},
    {"1e-1", 0.1f},
    {"1.5E+2", 150.0f},
    {"2e3", 2000.0f},
    {"1e-60", 0.0f},
    {"", std::nullopt},
    {"   ", std::nullopt},
    {"0,5", std::nullopt},
    {"0.5x", std::nullopt},
    {"x0.5", std::nullopt},
    {"1e", std::nullopt},
    {"e1", std::nullopt},
    {"1e+", std::nullopt},
    {".", std::nullopt},
    {"+", std::nullopt},
    {"--1", std::nullopt},
    {"1 2", std::nullopt},
    {"\t1", std::nullopt},
    {"nan", std::nullopt},
    {"inf", std::nullopt},
    {"0x10", std::nullopt},
    {"1e39", std::nullopt},
    {"1.2.3", std::nullopt},
    {"1e5.5", std::nullopt},
};

TEST(FieldNumber, AcceptsOnlyPlainDecimalNumbers) {
  // The table runs inside InEachLocale because the decimal point must not follow the locale: "0,5"
  // stays refused and "1.5E+2" stays 150 under a comma locale too.
  test::InEachLocale([&] {
    for (const auto& c : kNumberCases) {
      SCOPED_TRACE(std::string("text '") + c.text + "'");
      const auto v = ParseFieldNumber(c.text);
      // ASSERT leaves the lambda on a mismatch, so the dereference of c.value below is reached
      // only when both sides hold a number.
      ASSERT_EQ(v.has_value(), c.value.has_value());
      if (v) {
        // The bits are compared because == takes -0.0 and 0.0 as equal. "1e-60" underflows and
        // must give positive zero, while "1e39" overflows and is refused in the table.
        EXPECT_EQ(std::bit_cast<std::uint32_t>(*v), std::bit_cast<std::uint32_t>(*c.value));
      }
    }
  });
}

TEST(FieldNumber, NeverReadsPastTheText) {
  // The view ends before the trailing "9": only "0.1" is parsed.
  const std::string buffer = "0.19";
  // A string_view has no terminator at its end, so a parser that treated data() as a C string
  // would run on to 0.19.
  const auto v = ParseFieldNumber(std::string_view(buffer.data(), 3));
  ASSERT_TRUE(v);
  EXPECT_EQ(*v, 0.1f);
  EXPECT_EQ(ParseFieldNumber(std::string_view(buffer.data(), 2)), 0.0f);  // "0."
  EXPECT_FALSE(ParseFieldNumber(std::string_view(buffer.data(), 0)));
}

// Each text is tried on both fields, because the ranges differ: a text such as "0.01" or "100" is
// refused by one and taken by the other.
struct BoundCase {
  const char* text;
  bool calPower;  // valid as calibration power
  bool intRange;  // valid as intrinsic range
};

const BoundCase kBoundCases[] = {
    {"0.1", true, true},   {"1", true, true},         {"1.0", true, true},
    {" 0.5 ", true, true}, {"0.09", false, true},     {"1.01", false, true},
    {"0.01", false, true}, {" 0.01 ", false, true},   {"0.0099", false, false},
    {"100", false, true},  {"100.001", false, false}, {"abc", false, false},
    {"", false, false},    {"-0.5", false, false},    {"0", false, false},
};

TEST(RunFields, CalibrationPowerAndIntrinsicRangeBounds) {
  test::InEachLocale([&] {
    for (const auto& c : kBoundCases) {
      SCOPED_TRACE(std::string("text '") + c.text + "'");
      EXPECT_EQ(CalibrationPowerValue(c.text).has_value(), c.calPower);
      EXPECT_EQ(IntrinsicRangeValue(c.text).has_value(), c.intRange);
    }
  });
}

TEST(RunFields, SignificanceLevelTextKinds) {
  test::InEachLocale([&] {
    struct Case {
      const char* text;
      TSignLevelText::Kind kind;
      float value;
    };
    // Blank text is Empty and not Refused, so the two can be told apart. Negative numbers are
    // refused, but 2 is a Level: the parser sets no upper limit at 1.
    const Case cases[] = {
        {"", TSignLevelText::Empty, 0},      {"   ", TSignLevelText::Empty, 0},
        {"0", TSignLevelText::Level, 0},     {"0.05", TSignLevelText::Level, 0.05f},
        {"2", TSignLevelText::Level, 2.0f},  {"-0.1", TSignLevelText::Refused, 0},
        {"abc", TSignLevelText::Refused, 0}, {"0.5%", TSignLevelText::Refused, 0},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string("text '") + c.text + "'");
      const TSignLevelText t = ParseSignLevelText(c.text);
      EXPECT_EQ(t.kind, c.kind);
      // The value counts for a Level alone; the zeros in the other rows are fillers.
      if (c.kind == TSignLevelText::Level) {
        EXPECT_EQ(t.value, c.value);
      }
    }
  });
}

// The bounds of the -7 message: a sign position, two to four significant
// digits and four exponent digits, rounded toward the inside of the range, so
// that a typed 0.708 is not refused with an upper bound shown as 7.1E-0001
// when the bound is 0.70788.
TEST(RunFields, BoundTextLiesInsideTheRangeAndCanBeTypedBack) {
  test::InEachLocale([&] {
    struct Case {
      float value;
      const char* upper;
      const char* lower;
    };
    const Case cases[] = {
        {0.70788f, " 7.078E-0001", " 7.079E-0001"},   {0.5678f, " 5.678E-0001", " 5.678E-0001"},
        {0.0f, " 0.0E+0000", " 0.0E+0000"},           {1.0f, " 1.0E+0000", " 1.0E+0000"},
        {0.996f, " 9.96E-0001", " 9.96E-0001"},       {0.99999f, " 9.999E-0001", " 1.0E+0000"},
        {-0.05f, "-5.0E-0002", "-5.0E-0002"},         {-0.70788f, "-7.079E-0001", "-7.078E-0001"},
        {1.5e-12f, " 1.5E-0012", " 1.5E-0012"},       {123456.0f, " 1.234E+0005", " 1.235E+0005"},
        {0.1542756f, " 1.542E-0001", " 1.543E-0001"}, {0.03f, " 3.0E-0002", " 3.0E-0002"},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(c.value);
      EXPECT_EQ(BoundText(c.value, true), c.upper);
      EXPECT_EQ(BoundText(c.value, false), c.lower);
    }
  });
  // Typed back, every bound shown is a number inside its range.
  std::uint32_t bits = 0x3C000000u;  // 2^-7
  for (int k = 0; k < 20000; ++k, bits += 0x2F1Bu) {
    const float v = std::bit_cast<float>(bits);
    const auto upper = ParseFieldNumber(BoundText(v, true));
    const auto lower = ParseFieldNumber(BoundText(v, false));
    ASSERT_TRUE(upper && lower) << v;
    EXPECT_LE(*upper, v);
    EXPECT_GE(*lower, v);
    EXPECT_LE(v - *upper, v * 1e-3f) << "four digits of the bound are kept";
  }
}

TEST(RunFields, FixedTextOfTheBoundCaptions) {
  test::InEachLocale([&] {
    EXPECT_EQ(FixedText(0.0f, 3, 1), "0.0");
    EXPECT_EQ(FixedText(0.5f, 5, 3), "0.500");
    EXPECT_EQ(FixedText(0.0123f, 5, 3), "0.012");
    EXPECT_EQ(FixedText(1.0f, 8, 3), "   1.000");
    // The captions round toward the inside of the range: the upper bound down.
    struct Case {
      float value;
      bool upper;
      const char* text;
    };
    const Case cases[] = {
        {0.70788f, true, "0.707"}, {0.70788f, false, "0.708"}, {0.61f, true, "0.610"},
        {0.0004f, true, "0.000"},  {0.0004f, false, "0.001"},  {0.9999f, false, "1.000"},
        {0.0f, false, "0.0"},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(c.value);
      EXPECT_EQ(FixedBoundText(c.value, 5, c.value == 0 ? 1 : 3, c.upper),
                std::string(c.value == 0 ? "  0.0" : c.text));
    }
  });
}

}  // namespace
}  // namespace orvane
