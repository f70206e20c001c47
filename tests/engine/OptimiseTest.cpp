// DM optimisation: candidate levels, the range check of a typed level, and the
// search over the levels with its tie rule.
#include <gtest/gtest.h>

#include <vector>

#include "EngineFixtures.h"

namespace orvane {
namespace {

using test::Hits;
using test::PanelBuilder;

// Calibrations (N_min 10, mpmath): 0 5 5 0 -> 0.5504554, 3 3 3 1 -> 0.0637361,
// 1 4 4 1 -> 0.8283082, 5 0 0 5 -> 5.53e-10.
constexpr double kHalf = 0.5504554457, kLow = 0.06373613074, kGood = 0.8283081717;

std::unique_ptr<TCase> Panel(const std::vector<std::vector<int>>& hits, Int16 method) {
  auto c = PanelBuilder(hits, 2).build();
  test::PrepareRun(*c);
  c->Settings.WeightMethod = method;
  return c;
}

TEST(BuildCandidateLevels, DistinctCalibrationsAscending) {
  auto c = Panel({Hits(0, 5, 5, 0), Hits(3, 3, 3, 1), Hits(0, 5, 5, 0)}, WeightGlobal);
  TEngine eng = test::QuietEngine();
  c->Experts[1]->EmpiricalInfo = -1.0f;
  BuildCandidateLevels(*c, eng);
  ASSERT_EQ(eng.CandidateCount(), 2);
  EXPECT_NEAR(eng.CandidateLevels[0], kLow, 2e-7);
  EXPECT_NEAR(eng.CandidateLevels[1], kHalf, 2e-6);
  EXPECT_EQ(c->Experts[1]->EmpiricalInfo, -1.0f);  // the experts' fields are not touched
}

TEST(LevelInRange, TypedLevelAgainstTheLargestCalibration) {
  struct Row {
    const char* name;
    Int16 method;
    bool optimise;
    float typed;
    bool ok;
  };
  const float top = static_cast<float>(kHalf);
  const Row rows[] = {
      {"optimisation on", WeightGlobal, true, 5.0f, true},
      {"global, the largest score", WeightGlobal, false, top, true},
      {"item, zero", WeightItem, false, 0.0f, true},
      {"global, above the largest score", WeightGlobal, false, top + 1e-3f, false},
      {"equal weights take any level", WeightEqual, false, 5.0f, true},
      {"user weights take any level", WeightUser, false, 5.0f, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    auto c = Panel({Hits(0, 5, 5, 0), Hits(3, 3, 3, 1)}, r.method);
    c->Settings.DmOptimisation = r.optimise;
    c->Settings.SignificanceLevel = r.typed == top ? 0.0f : r.typed;
    TEngine eng = test::QuietEngine();
    if (r.typed == top) {  // the exact float of the largest score
      BuildCandidateLevels(*c, eng);
      c->Settings.SignificanceLevel = eng.CandidateLevels.back();
    }
    EXPECT_EQ(LevelInRange(*c, eng, true), r.ok);
    if (!r.optimise && (r.method == WeightGlobal || r.method == WeightItem)) {
      EXPECT_EQ(c->Settings.SigLevelInForce, 0.03f);
      EXPECT_EQ(c->Settings.SigLevelLow, 0.0f);
      EXPECT_NEAR(c->Settings.SigLevelHigh, kHalf, 2e-6);
    }
  }
}

// The DM score of a run without optimisation at a typed level.
float DmScoreAtLevel(const std::vector<std::vector<int>>& hits, Int16 method, float level) {
  auto c = Panel(hits, method);
  c->Settings.DmOptimisation = false;
  c->Settings.SignificanceLevel = level;
  TEngine eng = test::QuietEngine();
  EXPECT_EQ(RunEngine(*c, eng), RunOk);
  return c->Experts[test::Dm(*c)]->UnnormWeight;
}

TEST(OptimiseDecisionMaker, KeepsTheBestOfTheTriedLevels) {
  const std::vector<std::vector<int>> hits = {Hits(0, 5, 5, 0), Hits(3, 3, 3, 1), Hits(0, 5, 5, 0)};
  for (Int16 method : {WeightGlobal, WeightItem}) {
    SCOPED_TRACE(method);
    auto c = Panel(hits, method);
    TEngine eng = test::QuietEngine();
    ASSERT_EQ(RunEngine(*c, eng), RunOk);
    ASSERT_EQ(eng.CandidateCount(), 2);
    const float top = eng.CandidateLevels[1];
    // Tried: 0 and the top score (0.0637 is never tried: 0 admits the same experts).
    const float atZero = DmScoreAtLevel(hits, method, 0.0f);
    const float atTop = DmScoreAtLevel(hits, method, top);
    const float expectedLevel = atTop > atZero ? top : 0.0f;
    EXPECT_EQ(c->Settings.SigLevelInForce, expectedLevel);
    EXPECT_EQ(c->Settings.BestDmScore, std::max(atZero, atTop));
    EXPECT_EQ(c->Experts[test::Dm(*c)]->UnnormWeight, std::max(atZero, atTop));
    // At the top level only the two experts with 0.55 keep their calibration.
    if (expectedLevel == top) {
      EXPECT_EQ(c->Experts[2]->CalibrationInWeight, 0.0f);
      EXPECT_GT(c->Experts[1]->CalibrationInWeight, 0.0f);
    }
  }
}

TEST(OptimiseDecisionMaker, EqualScoresKeepTheLowerLevel) {
  // The poor expert's weight at level 0 is below a float step of the good
  // one's, so the good expert's weight rounds to 1 and the DM copies it at
  // both levels tried (0 and 0.83): equal scores, and 0 is kept.
  auto c = Panel({Hits(1, 4, 4, 1), Hits(5, 0, 0, 5)}, WeightGlobal);
  TEngine eng = test::QuietEngine();
  ASSERT_EQ(RunEngine(*c, eng), RunOk);
  ASSERT_EQ(eng.CandidateCount(), 2);
  EXPECT_NEAR(eng.CandidateLevels[1], kGood, 2e-6);
  EXPECT_EQ(c->Settings.SigLevelInForce, 0.0f);
  EXPECT_EQ(c->Experts[1]->UserWeight, 1.0f);
}

TEST(OptimiseDecisionMaker, StopsAtAWeightError) {
  // Every expert hopeless on 50 seed items: calibrations underflow to 0.
  std::vector<int> bad;
  for (int k = 0; k < 25; ++k) bad.push_back(1);
  for (int k = 0; k < 25; ++k) bad.push_back(4);
  for (Int16 method : {WeightGlobal, WeightItem}) {
    SCOPED_TRACE(method);
    auto c = Panel({bad, bad}, method);
    TEngine eng = test::QuietEngine();
    EXPECT_EQ(RunEngine(*c, eng), ErrAllWeightsZero);
    EXPECT_EQ(c->Experts[1]->Calibration, 0.0f);
  }
}

}  // namespace
}  // namespace orvane
