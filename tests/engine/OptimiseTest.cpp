// DM optimisation: candidate levels, the range check of a typed level, and the
// search over the levels with its tie rule.
#include <gtest/gtest.h>

#include <string>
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

// E1 (1 4 4 1, calibration 0.828) is the best calibrated and skipped the
// target T1 (item 11); E2 (0 5 5 0, 0.550) and E3 (3 3 3 1, 0.064) answered
// it. Levels tried: 0, 0.550 and 0.828. At 0.828 E1 alone has weight, so
// nobody with weight assessed T1 and the weights fail there: global weights
// with T1's code, item weights because T1's item weights are all 0. The
// search ends at that level and keeps the better of 0 and 0.550, which runs
// at those typed levels without optimisation score independently. Where
// every expert skipped T1 the first level fails, and that is the run's error.
TEST(OptimiseDecisionMaker, KeepsTheBestLevelBelowOneWhoseWeightsFail) {
  struct Row {
    const char* name;
    Int16 method;
    std::vector<const char*> skipped;  // experts without an answer for T1
    TRunCode code;                     // of the run
    TRunCode stop;                     // of the level that ended the search
  };
  const Row rows[] = {
      {"global, the best expert skipped T1", WeightGlobal, {"E1"}, RunOk, ItemCode(11)},
      {"item, the best expert skipped T1", WeightItem, {"E1"}, RunOk, ErrAllWeightsZero},
      {"global, everybody skipped T1", WeightGlobal, {"E1", "E2", "E3"}, ItemCode(11), RunOk},
      {"item, everybody skipped T1", WeightItem, {"E1", "E2", "E3"}, ErrAllWeightsZero, RunOk},
  };
  const std::vector<std::vector<int>> hits = {Hits(1, 4, 4, 1), Hits(0, 5, 5, 0), Hits(3, 3, 3, 1)};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    auto make = [&](bool optimise, float level) {
      test::CaseBuilder b = PanelBuilder(hits, 2);
      for (const char* e : r.skipped) b.assess(e, "T1", {MissingValue, MissingValue, MissingValue});
      auto c = b.build();
      test::PrepareRun(*c);
      c->Settings.WeightMethod = r.method;
      c->Settings.DmOptimisation = optimise;
      c->Settings.SignificanceLevel = level;
      return c;
    };
    for (const bool stepwise : {false, true}) {
      SCOPED_TRACE(stepwise ? "level by level" : "incremental");
      auto c = make(true, 0.0f);
      TEngine eng = test::QuietEngine();
      eng.StepwiseOptimisation = stepwise;
      ASSERT_EQ(RunEngine(*c, eng), r.code);
      EXPECT_EQ(eng.SearchStop.Code, r.stop);
      // Either way the weights failed on T1, and the engine names it.
      const TWeightsFailure& failed = r.code != RunOk ? eng.WeightsFailure : eng.SearchStop;
      EXPECT_EQ(failed.Item, 11);
      EXPECT_EQ(failed.ItemId, "T1");
      if (r.code != RunOk) continue;
      ASSERT_EQ(eng.CandidateCount(), 3);
      EXPECT_NEAR(eng.CandidateLevels[2], kGood, 2e-6);
      EXPECT_EQ(eng.SearchStop.Level, eng.CandidateLevels[2]);
      const float half = eng.CandidateLevels[1];
      EXPECT_NEAR(half, kHalf, 2e-6);

      // The two levels below, each run at its typed level.
      float score[2];
      std::unique_ptr<TCase> typed[2];
      for (int k = 0; k < 2; ++k) {
        typed[k] = make(false, k == 0 ? 0.0f : half);
        TEngine plain = test::QuietEngine();
        ASSERT_EQ(RunEngine(*typed[k], plain), RunOk);
        score[k] = typed[k]->Experts[test::Dm(*typed[k])]->UnnormWeight;
      }
      // The panel keeps the middle level, neither 0 nor the failing one.
      ASSERT_GT(score[1], score[0]);
      EXPECT_EQ(c->Settings.SigLevelInForce, half);
      EXPECT_EQ(c->Experts[test::Dm(*c)]->UnnormWeight, score[1]);
      for (int j = 1; c->Items[j]; ++j) {
        SCOPED_TRACE(c->Items[j]->Id.str());
        for (int k = 1; k <= 3; ++k)
          EXPECT_EQ(AssessmentOf(*c, 4, j)->Values[k], AssessmentOf(*typed[1], 4, j)->Values[k]);
      }
      // At 0.550 only E2 of those with weight answered T1: the DM's T1 is E2's.
      for (int k = 1; k <= 3; ++k)
        EXPECT_NEAR(AssessmentOf(*typed[1], 4, 11)->Values[k],
                    AssessmentOf(*typed[1], 2, 11)->Values[k], 1e-4);
    }
  }
}

// Five experts of different calibration on ten seed items, two UNI targets, a
// LOG seed item and a LOG target; item "R" has a realisation value but not the
// flag, so the DM's score reads it although it is no seed item.
std::unique_ptr<TCase> MixedPanel(Int16 method) {
  const std::vector<std::vector<int>> hits = {Hits(1, 4, 4, 1), Hits(0, 5, 5, 0), Hits(3, 3, 3, 1),
                                              Hits(2, 3, 4, 1), Hits(1, 3, 5, 1)};
  test::CaseBuilder b = PanelBuilder(hits, 2);
  b.item("L1", "LOG", 7.5f).item("L2", "LOG").item("R", "UNI", 3.25f);
  for (int e = 1; e <= 5; ++e) {
    const std::string id = "E" + std::to_string(e);
    const float x = static_cast<float>(e);
    const float f = 0.5f + 0.375f * x;
    b.assess(id, "L1", {2.0f * f, 6.5f * f, 30.0f * f});
    b.assess(id, "L2", {0.25f / f, 1.5f * f, 12.0f * f * f});
    b.assess(id, "R", {1.0f + 0.25f * x, 2.5f + 0.5f * x, 4.0f + 1.25f * x});
  }
  auto c = b.build();
  for (int i = 1; c->Items[i]; ++i)
    if (c->Items[i]->Id == "R") c->Items[i]->HasRealization = false;
  test::PrepareRun(*c);
  c->Settings.WeightMethod = method;
  return c;
}

TEST(OptimiseDecisionMaker, TriedLevelsScoreAsFullCombinationsWould) {
  for (Int16 method : {WeightGlobal, WeightItem}) {
    SCOPED_TRACE(method);
    auto run = MixedPanel(method);
    TEngine eng = test::QuietEngine();
    ASSERT_EQ(RunEngine(*run, eng), RunOk);

    // Reference: every tried level weighted and combined over all items
    // outside a run, and scored by ExpertScore.
    auto ref = MixedPanel(method);
    TEngine plain = test::QuietEngine();
    ComputeAllIntrinsicRanges(*ref, plain);
    ComputeItemInformations(*ref, plain);
    BuildCandidateLevels(*ref, plain);
    ASSERT_GE(plain.CandidateCount(), 4);
    const int dm = test::Dm(*ref);
    std::vector<float> tried = {0.0f};
    tried.insert(tried.end(), plain.CandidateLevels.begin() + 1, plain.CandidateLevels.end());
    float best = 0.0f, bestLevel = 0.0f;
    std::vector<float> scores;
    for (std::size_t i = 0; i < tried.size(); ++i) {
      ref->Settings.SigLevelInForce = tried[i];
      ASSERT_EQ(method == WeightGlobal ? GlobalWeights(*ref, plain) : ItemWeights(*ref, plain),
                RunOk);
      CombineDecisionMaker(*ref, plain);
      UpdateMinSeedCount(*ref);
      const float x = ExpertScore(*ref, plain, dm);
      scores.push_back(x);
      if (i == 0 || x > best) {
        best = x;
        bestLevel = tried[i];
      }
    }
    // The levels lead to different DMs, so a stale item would show.
    ASSERT_NE(scores.front(), scores.back());
    ref->Settings.SigLevelInForce = bestLevel;
    ref->Experts[dm]->SeedCount = 0;
    ref->Experts[dm]->ValidCount = 0;
    ASSERT_EQ(method == WeightGlobal ? GlobalWeights(*ref, plain) : ItemWeights(*ref, plain),
              RunOk);
    CombineDecisionMaker(*ref, plain);

    EXPECT_EQ(run->Settings.BestDmScore, best);
    EXPECT_EQ(run->Settings.SigLevelInForce, bestLevel);
    for (int j = 1; run->Items[j]; ++j) {
      SCOPED_TRACE(run->Items[j]->Id.str());
      const TAssessRec& got = *AssessmentOf(*run, dm, j);
      const TAssessRec& want = *AssessmentOf(*ref, dm, j);
      for (int k = 1; k <= 3; ++k) EXPECT_EQ(got.Values[k], want.Values[k]) << k;
    }
  }
}

}  // namespace
}  // namespace orvane
