// Values near the end of the single range: the integer nudge and the
// intrinsic range must stay finite, or the information of the item, the
// weights and the DM become NaN.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "case/Utils.h"
#include "engine/EngineFixtures.h"
#include "engine/RunCalc.h"
#include "support/CaseBuilder.h"

namespace orvane {
namespace {

using test::CaseBuilder;

TEST(ExtremeValues, NudgeStaysInsideTheSingleRange) {
  constexpr float kMax = std::numeric_limits<float>::max();
  struct Row {
    const char* name;
    float x;
    std::uint32_t bits;
  };
  const Row rows[] = {
      // 1e30 as a single, moved up by a relative 1e-5 (mpmath, 100 bits).
      {"large whole number", 1e30f, 0x7149F34E},
      {"largest single", kMax, std::bit_cast<std::uint32_t>(kMax)},
      {"would pass the largest", 3.4028e38f, std::bit_cast<std::uint32_t>(kMax)},
      {"negative end", -kMax, std::bit_cast<std::uint32_t>(-kMax)},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(NudgeInteger(r.x, true)), r.bits);
  }
}

TEST(ExtremeValues, InformationOfAnItemNearTheRangeEndIsFinite) {
  // A LOG item whose realisation lies 37 orders of magnitude above the
  // expert's only quantile: the 10 % overshoot of its logarithmic range ends
  // beyond the largest single.
  auto c = CaseBuilder()
               .quantiles({0.05f})
               .item("S1", "LOG", 7e37f)
               .item("S2", "UNI", 3.4e38f)
               .expert("A")
               .assess("A", "S1", {2})
               .assess("A", "S2", {-3.4e38f})
               .build();
  test::PrepareRun(*c);
  TEngine eng = test::QuietEngine();
  ComputeAllIntrinsicRanges(*c, eng);
  for (int j = 1; j <= 2; ++j) {
    SCOPED_TRACE(j);
    EXPECT_TRUE(std::isfinite(c->Items[j]->IntrinsicHigh));
    EXPECT_TRUE(std::isfinite(c->Items[j]->IntrinsicLow));
    EXPECT_TRUE(std::isfinite(ItemInformation(*c, eng, 1, j)));
  }
  EXPECT_GT(c->Items[1]->IntrinsicLow, 0.0f);
}

}  // namespace
}  // namespace orvane
