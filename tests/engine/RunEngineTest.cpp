// The run sequence: every error code of every weight method, the level in
// force, the reuse of cached informations, the side file written once per
// run, and a run's caches against the same steps called one by one.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "EngineFixtures.h"
#include "files/WeightsFile.h"
#include "support/TestPaths.h"

namespace orvane {
namespace {

using test::Hits;
using test::PanelBuilder;

// Hits of a hopeless expert on 50 seed items: its calibration underflows to 0.
std::vector<int> Hopeless() {
  // Half the realisations fall in the first bin and half in the last, none between the outer
  // quantiles.
  std::vector<int> h(25, 1);
  h.insert(h.end(), 25, 4);
  return h;
}

std::vector<int> Padded(std::vector<int> h) {  // ten hits, then 40 in bins 2 and 3
  // k % 2 alternates the bins, 20 hits each. Ten plus 40 makes 50, the same number of seed items
  // as Hopeless, so both kinds of expert fit in one panel.
  for (int k = 0; k < 40; ++k) h.push_back(2 + k % 2);
  return h;
}

// One run of RunEngine: the settings and the damage done to the panel, with the code the run must
// return.
struct ErrorRow {
  const char* name;
  Int16 method;
  bool optimise;
  float level;               // typed significance level (-1: the largest score,
                             // which only the best expert reaches)
  std::vector<float> user;   // user weights, MissingThreshold = none
  bool hopeless;             // every expert hopeless
  bool onlyWorstAssessesT2;  // T2 is assessed only by the worst expert
  TRunCode code;
};

const float kNone = MissingThreshold;

// Losing T2's weighted assessors gives different codes by method: global weights name the item
// through its slot, item weights report that all weights are zero. The user rows cover a weight of
// exactly 1, one above 1, none at all, and sums on both sides of 1 (1.1 and 0.95).
const ErrorRow kErrors[] = {
    {"global, optimised", WeightGlobal, true, 0, {}, false, false, RunOk},
    {"global, the largest level", WeightGlobal, false, -1, {}, false, false, RunOk},
    {"global, above the largest level",
     WeightGlobal,
     false,
     0.99f,
     {},
     false,
     false,
     ErrSigLevelOutOfRange},
    {"global, all weights zero", WeightGlobal, true, 0, {}, true, false, ErrAllWeightsZero},
    {"global, T2 without weighted assessor",
     WeightGlobal,
     false,
     -1,
     {},
     false,
     true,
     ItemCode(52)},
    {"item, optimised", WeightItem, true, 0, {}, false, false, RunOk},
    {"item, above the largest level",
     WeightItem,
     false,
     0.99f,
     {},
     false,
     false,
     ErrSigLevelOutOfRange},
    {"item, all weights zero", WeightItem, false, 0.0f, {}, true, false, ErrAllWeightsZero},
    {"item, T2 carried by a cut-off expert",
     WeightItem,
     false,
     -1,
     {},
     false,
     true,
     ErrAllWeightsZero},
    {"equal", WeightEqual, false, 0, {}, false, false, RunOk},
    {"equal, optimisation asked", WeightEqual, true, 0, {}, false, false, RunOk},
    {"user", WeightUser, false, 0, {0.5f, kNone, 0.25f}, false, false, RunOk},
    {"user weight 1", WeightUser, false, 0, {1.0f, kNone, kNone}, false, false, ErrUserWeightOne},
    {"user weight above 1",
     WeightUser,
     false,
     0,
     {0.5f, 1.5f, kNone},
     false,
     false,
     ErrUserWeightOutside},
    {"no user weight", WeightUser, false, 0, {kNone, kNone, kNone}, false, false, ErrNoUserWeights},
    {"user weights above 1 in sum",
     WeightUser,
     false,
     0,
     {0.5f, 0.6f, kNone},
     false,
     false,
     ErrUserWeightSum},
    {"user weights not 1 in sum",
     WeightUser,
     false,
     0,
     {0.5f, 0.4f, 0.05f},
     false,
     false,
     ErrUserWeightSum},
};

// Each row builds a fresh panel, because a run writes its results into the case. The order
// matters: damage and user weights go in before PrepareRun, the settings after it, and the level
// last, since it may depend on the candidate levels.
TEST(RunEngine, ErrorCodesOfEveryWeightMethod) {
  for (const ErrorRow& r : kErrors) {
    SCOPED_TRACE(r.name);
    std::vector<std::vector<int>> hits = {Padded(Hits(1, 4, 4, 1)), Padded(Hits(0, 5, 5, 0)),
                                          Hopeless()};
    if (r.hopeless) hits = {Hopeless(), Hopeless(), Hopeless()};
    auto c = PanelBuilder(hits, 2).build();
    // A missing value in slot 2 invalidates the assessments of experts 1 and 2, which leaves T2 to
    // the hopeless third expert. At the largest level that expert is cut off, so nobody with
    // weight assesses T2.
    if (r.onlyWorstAssessesT2) {  // T2 is item slot 52
      c->Experts[1]->Assess[52]->Values[2] = MissingValue;
      c->Experts[2]->Assess[52]->Values[2] = MissingValue;
    }
    // The row's list counts from 0 and the experts from 1. Rows with an empty list leave the user
    // weights as built.
    for (std::size_t e = 0; e < r.user.size(); ++e) c->Experts[e + 1]->UserWeight = r.user[e];
    test::PrepareRun(*c);
    c->Settings.WeightMethod = r.method;
    c->Settings.DmOptimisation = r.optimise;
    TEngine eng = test::QuietEngine();
    c->Settings.SignificanceLevel = r.level;
    // The largest score depends on the panel, so it cannot stand in the table. The candidate
    // levels are built first and the last one, the largest, is taken.
    if (r.level < 0) {
      BuildCandidateLevels(*c, eng);
      c->Settings.SignificanceLevel = eng.CandidateLevels.back();
    }
    EXPECT_EQ(RunEngine(*c, eng), r.code);
    // Only a successful run has a decision maker to look at. Slot 51 is the first target after the
    // 50 seed items, and no row removes assessments from it.
    if (r.code == RunOk) {
      const TExpertRec& dm = *c->Experts[test::Dm(*c)];
      EXPECT_GT(dm.UnnormWeight, 0.0f);
      EXPECT_TRUE(AssessmentOf(*c, test::Dm(*c), 51)->Valid);
    }
  }
}

TEST(RunEngine, EqualAndUserWeightsRunAtLevelZero) {
  for (Int16 method : {WeightEqual, WeightUser}) {
    SCOPED_TRACE(method);
    auto c = PanelBuilder({Hits(1, 4, 4, 1), Hits(0, 5, 5, 0), Hits(5, 0, 0, 5)}, 1).build();
    // Gives 0.5, 0.25 and 0.25, which sum to exactly 1 in floating point, so the user method does
    // not stop with ErrUserWeightSum.
    for (int e = 1; e <= 3; ++e) c->Experts[e]->UserWeight = 0.25f + 0.25f * (e == 1);
    test::PrepareRun(*c);
    c->Settings.WeightMethod = method;
    c->Settings.DmOptimisation = false;
    c->Settings.SignificanceLevel = 0.9f;  // ignored by these methods
    TEngine eng = test::QuietEngine();
    ASSERT_EQ(RunEngine(*c, eng), RunOk);
    EXPECT_EQ(c->Settings.SigLevelInForce, 0.0f);
    for (int e = 1; e <= 3; ++e) {
      // At level 0 nobody is cut off, so the calibration that enters the weight is the expert's
      // own, even for the third expert with all hits in the outer bins.
      EXPECT_EQ(c->Experts[e]->CalibrationInWeight, c->Experts[e]->Calibration);
      // The equal method overwrites the typed weights with 1/3 each; the user method must leave
      // them alone.
      EXPECT_EQ(c->Experts[e]->UserWeight,
                method == WeightEqual ? 1.0f / 3 : 0.25f + 0.25f * (e == 1));
    }
  }
}

TEST(RunEngine, CachedInformationsAreReusedUntilTheFlagIsCleared) {
  auto c = PanelBuilder({Hits(1, 4, 4, 1), Hits(0, 5, 5, 0)}, 1).build();
  test::PrepareRun(*c);
  c->Settings.WeightMethod = WeightEqual;
  c->Settings.DmOptimisation = false;
  TEngine eng = test::QuietEngine();
  ASSERT_EQ(RunEngine(*c, eng), RunOk);
  EXPECT_TRUE(c->Settings.InfoCacheValid);
  const float first = c->Experts[1]->MeanInfoRealiz;
  // Plants a value in all ten seed items of expert 1. A run that reuses the cache must average it
  // to exactly 2, while one that computes afresh overwrites it and gets the first mean again.
  for (int j = 1; j <= 10; ++j) AssessmentOf(*c, 1, j)->RelInfo = 2.0f;
  ASSERT_EQ(RunEngine(*c, eng), RunOk);
  EXPECT_EQ(c->Experts[1]->MeanInfoRealiz, 2.0f);
  // Whoever changes what the informations depend on has to clear this flag, or the next run keeps
  // the old values.
  c->Settings.InfoCacheValid = false;
  ASSERT_EQ(RunEngine(*c, eng), RunOk);
  EXPECT_EQ(c->Experts[1]->MeanInfoRealiz, first);
}

TEST(RunEngine, HandsOverTheLastGlobalWeightsOfTheRunForTheSideFile) {
  struct Row {
    const char* name;
    Int16 method;
    bool onlyWorstAssessesT2;
    bool hopeless;
    bool written;
  };
  const Row rows[] = {
      {"optimised global weights", WeightGlobal, false, false, true},
      {"an unassessed item still writes it", WeightGlobal, true, false, true},
      {"all weights zero writes nothing", WeightGlobal, false, true, false},
      {"item weights write nothing", WeightItem, false, false, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    std::vector<std::vector<int>> hits = {Padded(Hits(1, 4, 4, 1)), Padded(Hits(0, 5, 5, 0)),
                                          Hopeless()};
    if (r.hopeless) hits = {Hopeless(), Hopeless()};
    auto c = PanelBuilder(hits, 2).build();
    if (r.onlyWorstAssessesT2) {
      c->Experts[1]->Assess[52]->Values[2] = MissingValue;
      c->Experts[2]->Assess[52]->Values[2] = MissingValue;
    }
    test::PrepareRun(*c);
    c->Settings.WeightMethod = r.method;
    // The row with the unassessed item runs at the fixed largest level, where the cut-off leaves
    // T2 without weight; the others let the optimisation choose.
    c->Settings.DmOptimisation = !r.onlyWorstAssessesT2;
    TEngine eng = test::QuietEngine();
    BuildCandidateLevels(*c, eng);
    c->Settings.SignificanceLevel = eng.CandidateLevels.back();
    // Weights left from an earlier run never pass for this run's.
    eng.LastGlobalWeights = {0.0f, 0.5f, 0.5f};
    // The return code is left unchecked on purpose: some rows fail, and what counts is whether
    // weights were handed over even so.
    RunEngine(*c, eng);
    ASSERT_EQ(!eng.LastGlobalWeights.empty(), r.written);
    if (!r.written) continue;
    // FinishWeights leaves the experts' global weights as they were.
    EXPECT_EQ(WeightsFileText(eng.LastGlobalWeights), WeightsFileText(*c));
  }
}

// Every field the engine writes, of every record and assessment.
std::vector<float> Fields(const TCase& c) {
  // The order of the pushes is fixed, so the same index means the same field in two cases of equal
  // shape. With three quantiles an assessment adds 5 + 3 = 8 entries, after 9 for its expert.
  std::vector<float> out;
  // Runs one past ExpertCount to take in the decision maker's record as well.
  for (int e = 1; e <= c.ExpertCount + 1; ++e) {
    const TExpertRec& x = *c.Experts[e];
    for (float v : {x.Calibration, x.CalibrationInWeight, x.EmpiricalInfo, x.UnnormWeight,
                    x.UserWeight, x.NormWeightDm, x.MeanInfoRealiz, x.MeanInfoTotal}) {
      out.push_back(v);
    }
    out.push_back(static_cast<float>(x.SeedCount));
    for (int j = 1; c.Items[j] != nullptr; ++j) {
      const TAssessRec& a = *AssessmentOf(c, e, j);
      out.insert(out.end(), a.Values.begin(), a.Values.begin() + c.Quantiles.Count + 2);
      for (float v : {a.RelInfo, a.ItemWeight, a.ItemWeightNorm}) out.push_back(v);
    }
  }
  for (int j = 1; c.Items[j] != nullptr; ++j) {
    const TItemRec& i = *c.Items[j];
    for (float v : {i.IntrinsicLow, i.IntrinsicHigh, i.RangeMin, i.RangeMax, i.ItemWeightSum}) {
      out.push_back(v);
    }
  }
  out.push_back(c.Settings.SigLevelInForce);
  out.push_back(c.Settings.BestDmScore);
  return out;
}

TEST(RunEngine, CachesOfARunChangeNoResult) {
  const std::vector<std::vector<int>> hits = {Hits(1, 4, 4, 1), Hits(0, 5, 5, 0), Hits(3, 3, 3, 1),
                                              Hits(2, 3, 4, 1), Hits(5, 0, 0, 5)};
  for (Int16 method : {WeightGlobal, WeightItem}) {
    SCOPED_TRACE(method);
    // Two identical cases and two engines, so that neither sequence sees the results or caches of
    // the other.
    auto run = PanelBuilder(hits, 4).build();
    auto steps = PanelBuilder(hits, 4).build();
    for (TCase* c : {run.get(), steps.get()}) {
      test::PrepareRun(*c);
      c->Settings.WeightMethod = method;
    }
    TEngine a = test::QuietEngine(), b = test::QuietEngine();
    ASSERT_EQ(RunEngine(*run, a), RunOk);
    // The same sequence, routine by routine, outside a run.
    ComputeAllIntrinsicRanges(*steps, b);
    // The informations are measured against the intrinsic ranges, so those have to be there first.
    ComputeItemInformations(*steps, b);
    BuildCandidateLevels(*steps, b);
    ASSERT_EQ(OptimiseDecisionMaker(*steps, b), RunOk);
    FinishWeights(*steps, b);
    EXPECT_EQ(a.CandidateLevels, b.CandidateLevels);
    const std::vector<float> x = Fields(*run), y = Fields(*steps);
    // Sizes must agree before the loop indexes both lists. The comparison is exact, without
    // tolerance: a cache may save work but not change a single rounding.
    ASSERT_EQ(x.size(), y.size());
    for (std::size_t k = 0; k < x.size(); ++k) EXPECT_EQ(x[k], y[k]) << "field " << k;
  }
}

}  // namespace
}  // namespace orvane
