// Equal quantile levels give a bin of zero mass. A realisation in it has an
// infinite information; the calibration must still be a probability, also
// when the smallest seed count is 0 and multiplies that infinity.
#include <gtest/gtest.h>

#include <cmath>

#include "case/Utils.h"
#include "engine/EngineFixtures.h"
#include "engine/RunCalc.h"
#include "support/CaseBuilder.h"

namespace orvane {
namespace {

using test::CaseBuilder;

TEST(ZeroMassBin, CalibrationStaysAProbability) {
  struct Row {
    const char* name;
    bool useMinSeedCount;
    float calibrationOfA;
  };
  // A's realisations 12 and 15 lie between its two 50 % quantiles (10 and 20),
  // a bin of mass 0. With the minimum seed count (B has no seed assessment,
  // N = 0) the statistic is 0 and the calibration 1; with A's own count the
  // information is infinite and the calibration 0.
  const Row rows[] = {{"minimum seed count 0", true, 1.0f}, {"own seed count", false, 0.0f}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    auto c = CaseBuilder()
                 .quantiles({0.05f, 0.5f, 0.5f})
                 .item("S1", "UNI", 12.0f)
                 .item("S2", "UNI", 15.0f)
                 .expert("A")
                 .expert("B")
                 .assess("A", "S1", {5, 10, 20})
                 .assess("A", "S2", {5, 10, 20})
                 .build();
    EXPECT_EQ(c->Quantiles.Mass[3], 0.0f);
    c->Settings.UseMinSeedCount = r.useMinSeedCount;
    test::PrepareRun(*c);
    UpdateMinSeedCount(*c);
    TEngine eng = test::QuietEngine();
    const float cal = CalibrationScore(*c, eng, 1);
    EXPECT_FALSE(std::isnan(cal));
    EXPECT_EQ(cal, r.calibrationOfA);
  }
}

}  // namespace
}  // namespace orvane
