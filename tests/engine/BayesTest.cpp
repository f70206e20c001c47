// Bayesian updates: the revised bin probabilities, the re-quantiled
// assessments, and switching the mode on and off.
#include <gtest/gtest.h>

#include <vector>

#include "EngineFixtures.h"

namespace orvane {
namespace {

using test::Hits;
using test::PanelBuilder;

TEST(BayesianUpdate, HitsPullTheOuterQuantilesInwards) {
  // Ten seed hits 0 5 5 0: revised bins 0.0318, 0.4682, 0.4682, 0.0318 (mpmath),
  // so the 5 % quantile moves to Q2 - 0.9611111 (Q2 - Q1), the 95 % one to
  // Q2 + 0.9611111 (Q3 - Q2), and the median stays.
  auto c = PanelBuilder({Hits(0, 5, 5, 0), Hits(1, 4, 4, 1)}, 1).build();
  test::PrepareRun(*c);
  TEngine eng = test::QuietEngine();
  std::vector<std::array<float, MaxQuantiles + 2>> before;
  for (int j = 1; j <= 11; ++j) before.push_back(AssessmentOf(*c, 1, j)->Values);
  BayesianUpdate(*c, eng);
  for (int j = 1; j <= 11; ++j) {
    SCOPED_TRACE(j);
    const auto& q = before[j - 1];
    const auto& v = AssessmentOf(*c, 1, j)->Values;
    const double width = c->Items[j]->IntrinsicHigh - c->Items[j]->IntrinsicLow;
    EXPECT_NEAR(v[1], q[2] - 0.9611111111 * (q[2] - q[1]), 2e-6 * width);
    EXPECT_NEAR(v[2], q[2], 2e-6 * width);
    EXPECT_NEAR(v[3], q[2] + 0.9611111111 * (q[3] - q[2]), 2e-6 * width);
  }
}

TEST(BayesianUpdate, WithoutSeedItemsTheQuantilesStay) {
  auto c = test::CaseBuilder()
               .expert("A")
               .item("T1", "UNI")
               .item("T2", "LOG")
               .assess("A", "T1", {1.5f, 2.5f, 3.5f})
               .assess("A", "T2", {1.5f, 20.5f, 300.5f})
               .build();
  test::PrepareRun(*c);
  TEngine eng = test::QuietEngine();
  BayesianUpdate(*c, eng);
  const std::vector<float> t1 = {1.5f, 2.5f, 3.5f}, t2 = {1.5f, 20.5f, 300.5f};
  for (int k = 1; k <= 3; ++k) {
    EXPECT_NEAR(AssessmentOf(*c, 1, 1)->Values[k], t1[k - 1], 1e-5 * t1[k - 1]);
    EXPECT_NEAR(AssessmentOf(*c, 1, 2)->Values[k], t2[k - 1], 1e-5 * t2[k - 1]);
  }
}

TEST(BayesianUpdate, RealisationOnAQuantileCountsInTheBinBelow) {
  // One seed item whose realisation equals the median: the hit counts in bin
  // 2, the revised bins are 0.0464, 0.6048, 0.3024, 0.0464 (mpmath) and the
  // median becomes 2.5 - (0.6512 - 0.5) / 0.6048 = 2.25; a hit in bin 3 would
  // give 2.75.
  auto c = test::CaseBuilder()
               .expert("A")
               .item("S1", "UNI", 2.5f)
               .item("T1", "UNI")
               .assess("A", "S1", {1.5f, 2.5f, 3.5f})
               .assess("A", "T1", {1.5f, 2.5f, 3.5f})
               .build();
  test::PrepareRun(*c);
  TEngine eng = test::QuietEngine();
  BayesianUpdate(*c, eng);
  EXPECT_NEAR(AssessmentOf(*c, 1, 2)->Values[2], 2.25, 1e-6);
}

TEST(BayesianMode, SwitchingOnAndOffRestoresEveryValue) {
  auto c = PanelBuilder({Hits(0, 5, 5, 0), Hits(3, 3, 3, 1), Hits(1, 4, 4, 1)}, 3).build();
  test::PrepareRun(*c);
  std::vector<float> before;
  for (int e = 1; e <= 3; ++e) {
    for (int j = 1; j <= 13; ++j) {
      for (int k = 1; k <= 3; ++k) before.push_back(AssessmentOf(*c, e, j)->Values[k]);
    }
  }
  TEngine eng = test::QuietEngine();
  c->Settings.InfoCacheValid = true;
  ASSERT_TRUE(SwitchBayesianOn(*c, eng));
  EXPECT_TRUE(c->Settings.BayesianUpdates);
  EXPECT_FALSE(c->Settings.InfoCacheValid);
  EXPECT_NE(AssessmentOf(*c, 1, 1)->Values[1], before[0]);
  SwitchBayesianOff(*c);
  EXPECT_FALSE(c->Settings.BayesianUpdates);
  std::size_t at = 0;
  for (int e = 1; e <= 3; ++e) {
    for (int j = 1; j <= 13; ++j) {
      for (int k = 1; k <= 3; ++k) EXPECT_EQ(AssessmentOf(*c, e, j)->Values[k], before[at++]);
    }
  }
}

TEST(BayesianMode, RunsKeepTheRangesOfTheUpdate) {
  auto c = PanelBuilder({Hits(0, 5, 5, 0), Hits(1, 4, 4, 1)}, 1).build();
  test::PrepareRun(*c);
  TEngine eng = test::QuietEngine();
  ASSERT_TRUE(SwitchBayesianOn(*c, eng));
  const float low = c->Items[11]->IntrinsicLow, high = c->Items[11]->IntrinsicHigh;
  // The updated quantiles lie inside the old ones: a fresh range would shrink.
  ASSERT_EQ(RunEngine(*c, eng), RunOk);
  EXPECT_EQ(c->Items[11]->IntrinsicLow, low);
  EXPECT_EQ(c->Items[11]->IntrinsicHigh, high);
  ComputeAllIntrinsicRanges(*c, eng);
  EXPECT_NE(c->Items[11]->IntrinsicLow, low);
}

}  // namespace
}  // namespace orvane
