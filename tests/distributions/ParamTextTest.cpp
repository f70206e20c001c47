// Reading a typed parameter: the forms a decimal real may take, and what is
// refused.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "distributions/ParamText.h"
#include "support/CommaLocale.h"

namespace orvane {
namespace {

// The body runs once per locale of the helper, because the decimal point must stay a point
// whatever the locale uses.
TEST(ReadParamText, AcceptsTrimmedDecimalReals) {
  test::InEachLocale([&] {
    struct Case {
      const char* text;
      long double value;
    };
    const Case cases[] = {
        {"10", 10},
        {"  10  ", 10},
        {"\t-2.5\r\n", -2.5L},
        {"+3", 3},
        {"5.", 5},
        {".5", 0.5L},
        {"-.25", -0.25L},
        {"1e3", 1000},
        {"1E-3", 0.001L},
        {"2.5e+2", 250},
        {"0", 0},
        {"007", 7},
        {"0.1", 0.1L},
        {"1e-320", 1e-320L},
        {"1.7976931348623157e308", 1.7976931348623157e308L},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(c.text);
      const auto v = ReadParamText(c.text);
      ASSERT_TRUE(v.has_value());
      // The comparison is exact, so the text must be read at long double precision. Going through
      // double would already change 0.1 where long double is wider.
      EXPECT_EQ(*v, c.value);
    }
    // -0 equals 0 in a comparison, so only the sign bit shows that the minus was kept.
    EXPECT_TRUE(std::signbit(*ReadParamText("-0")));
  });
}

// The range limit is that of double: 1e400 is refused even where a long double could hold it, and
// 1e-5000 is too small for either.
TEST(ReadParamText, RefusesEverythingElse) {
  test::InEachLocale([&] {
    for (const char* text :
         {"",    "   ", "abc",   "1,5",    "1.2.3",   "e5",       ".",    "-",   "+",
          "1e",  "1e+", "inf",   "-inf",   "nan",     "infinity", "0x10", "1 2", "--1",
          "+-1", "5a",  "1e400", "-1e309", "1e-5000", "1.5 e3",   ". 5",  "1d3"}) {
      SCOPED_TRACE(text);
      EXPECT_FALSE(ReadParamText(text).has_value());
    }
  });
}

TEST(ReadParamText, ReadsOnlyTheGivenCharacters) {
  const std::string buffer = "1e5";
  // The character after the view is a 5, so a reader that ran past the end would see a valid
  // "1e5".
  EXPECT_FALSE(ReadParamText(std::string_view(buffer).substr(0, 2)).has_value());  // "1e"
  EXPECT_EQ(*ReadParamText(std::string_view(buffer).substr(0, 1)), 1.0L);
  // The literal is split so that the 3 does not become part of the octal escape, and the length 4
  // is given because the constructor would otherwise stop at the NUL.
  const std::string withNul(
      "12\0"
      "3",
      4);
  EXPECT_FALSE(ReadParamText(withNul).has_value());  // an inner NUL is not a blank at an end
  EXPECT_EQ(*ReadParamText(std::string_view(withNul).substr(0, 3)), 12.0L);  // trailing NUL trimmed
}

}  // namespace
}  // namespace orvane
