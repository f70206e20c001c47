// The incremental search of the DM optimisation against the optimisation as
// written (every level weighted, combined and scored in turn): on random
// panels with ties of calibration, experts without weight, whole-number and
// shared quantiles, LOG and UNI items, invalid assessments, under global and
// item weights, it keeps the same level and then leaves the case exactly as
// the step-by-step search leaves it, field by field; against the literal
// interval-by-interval combination its DM agrees within 1e-5 of each item's
// range width. Fixtures for the cases the shortcuts of the search must get
// right: a DM that copies a sole expert, a DM that counts fewer seed items
// than the experts (the minimum seed count, and with it every calibration,
// changes between levels), weights that stop the search at a level.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "EngineFixtures.h"
#include "engine/EngineState.h"
#include "support/CaseDump.h"

namespace orvane {
namespace {

using test::CaseBuilder;

struct PanelShape {
  int experts;
  int items;
  std::vector<float> levels;
  // The chance that an expert gave no answer for an item (every value missing).
  float skip = 0.0f;
};

// Experts with a bias and a confidence of their own around the realisations;
// now and then a twin of the previous expert on the seed items (the same
// calibration), a hopeless expert (calibration near 0, no weight), a value
// on a coarse grid that other experts share, whole numbers (nudged), a
// missing value (an invalid assessment). The last seed item has a
// realisation but not the flag, as a read case may have it.
std::unique_ptr<TCase> RandomPanel(std::mt19937& rng, const PanelShape& shape) {
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  std::normal_distribution<float> normal(0.0f, 1.0f);
  const int n = static_cast<int>(shape.levels.size());
  CaseBuilder b;
  b.quantiles(shape.levels);
  const int seeds = std::max(2, shape.items * 2 / 3);
  std::vector<float> truth(shape.items + 1), spread(shape.items + 1);
  std::vector<bool> log(shape.items + 1);
  for (int i = 1; i <= shape.items; ++i) {
    log[i] = unit(rng) < 0.4f;
    truth[i] = log[i] ? 0.5f + 50 * unit(rng) : -40 + 80 * unit(rng);
    spread[i] = log[i] ? 0.2f + 0.6f * unit(rng) : 2 + 10 * unit(rng);
    const std::string id = "I" + std::to_string(i);
    if (i <= seeds)
      b.item(id, log[i] ? "LOG" : "UNI", truth[i]);
    else
      b.item(id, log[i] ? "LOG" : "UNI");
  }
  std::vector<std::vector<float>> previous;
  for (int e = 1; e <= shape.experts; ++e) {
    const std::string id = "E" + std::to_string(e);
    b.expert(id);
    const bool twin = e > 1 && unit(rng) < 0.25f;
    const bool hopeless = unit(rng) < 0.1f;
    const float bias = hopeless ? 6.0f : 1.5f * (unit(rng) - 0.5f);
    const float confidence = 0.3f + 1.7f * unit(rng);
    std::vector<std::vector<float>> mine;
    for (int i = 1; i <= shape.items; ++i) {
      std::vector<float> v;
      if (twin && i <= seeds) {
        v = previous[i - 1];
      } else {
        const float centre = bias + 0.8f * normal(rng);
        const bool whole = unit(rng) < 0.2f;
        for (int k = 0; k < n; ++k) {
          const float p = shape.levels[k];
          const float z = centre + confidence * std::log(p / (1 - p)) * 0.6f;
          float x = log[i] ? truth[i] * std::exp(spread[i] * z) : truth[i] + spread[i] * z;
          if (unit(rng) < 0.15f) x = std::ceil(x * 2.0f) / 2.0f + 0.25f;
          if (whole) x = std::round(x);
          if (log[i] && x <= 0) x = 0.5f;
          if (!v.empty() && !(x > v.back())) x = std::nextafter(v.back(), 1e30f);
          v.push_back(x);
        }
        if (unit(rng) < 0.03f) v[n - 1] = MissingValue;
      }
      if (shape.skip > 0 && unit(rng) < shape.skip) std::fill(v.begin(), v.end(), MissingValue);
      mine.push_back(v);
      b.assess(id, "I" + std::to_string(i), v);
    }
    previous = mine;
  }
  auto c = b.build();
  c->Items[seeds]->HasRealization = false;
  return c;
}

struct Setting {
  Int16 method;
  bool minSeedCount;
  bool chi2New;
};

void Prepare(TCase& c, const Setting& s) {
  test::PrepareRun(c);
  c.Settings.WeightMethod = s.method;
  c.Settings.UseMinSeedCount = s.minSeedCount;
  c.Settings.ChiSquareNew = s.chi2New;
  c.Settings.DmOptimisation = true;
}

// The DM score of every tried level as the optimisation as written computes
// it, on a copy of the case: weights, the full combination, the DM's counts.
std::vector<float> LevelScores(TCase& c, TEngine& eng) {
  ComputeAllIntrinsicRanges(c, eng);
  ComputeItemInformations(c, eng);
  BuildCandidateLevels(c, eng);
  const int dm = test::Dm(c);
  std::vector<float> scores;
  for (int i = 1; i <= eng.CandidateCount(); ++i) {
    c.Settings.SigLevelInForce = i == 1 ? 0.0f : eng.CandidateLevels[i - 1];
    const TRunCode code =
        c.Settings.WeightMethod == WeightGlobal ? GlobalWeights(c, eng) : ItemWeights(c, eng);
    if (code != RunOk) break;
    CombineDecisionMaker(c, eng);
    UpdateMinSeedCount(c);
    scores.push_back(ExpertScore(c, eng, dm));
  }
  return scores;
}

std::vector<std::string> WithoutSeedAssessCount(std::vector<std::string> dump) {
  // The DM's recount adds its seed assessments to the count each time; the
  // step-by-step search recounts once per level.
  std::erase_if(
      dump, [](const std::string& line) { return line.rfind("Settings.SeedAssessCount", 0) == 0; });
  return dump;
}

double Relative(double a, double b) {
  const double scale = std::max({std::fabs(a), std::fabs(b), 1e-30});
  return std::fabs(a - b) / scale;
}

void KeepsTheLevelAndTheResults(float skip, unsigned rngSeed, int minStops) {
  std::mt19937 rng(rngSeed);
  const Setting settings[] = {{WeightGlobal, true, true},
                              {WeightItem, true, true},
                              {WeightGlobal, false, true},
                              {WeightItem, true, false}};
  const std::vector<std::vector<float>> levelSets = {
      {0.05f, 0.5f, 0.95f}, {0.05f, 0.25f, 0.5f, 0.75f, 0.95f}, {0.1f, 0.9f}};
  int same = 0, nearTies = 0, failures = 0, stops = 0;
  double worstLiteral = 0;
  for (int round = 0; round < 200; ++round) {
    const Setting& s = settings[round % 4];
    const PanelShape shape{3 + static_cast<int>(rng() % 10), 4 + static_cast<int>(rng() % 9),
                           levelSets[(round / 4) % levelSets.size()], skip};
    const unsigned seed = static_cast<unsigned>(rng());
    auto make = [&] {
      std::mt19937 r(seed);
      auto c = RandomPanel(r, shape);
      Prepare(*c, s);
      return c;
    };
    SCOPED_TRACE("round " + std::to_string(round));
    auto inc = make(), step = make(), literal = make(), ref = make();
    TEngine a = test::QuietEngine(), b = test::QuietEngine(), l = test::QuietEngine(),
            r = test::QuietEngine();
    b.StepwiseOptimisation = true;
    l.LiteralCombination = true;
    const TRunCode codeA = RunEngine(*inc, a);
    const TRunCode codeB = RunEngine(*step, b);
    const TRunCode codeL = RunEngine(*literal, l);
    ASSERT_EQ(codeA, codeB);
    ASSERT_EQ(codeA, codeL);
    if (codeA != RunOk) {
      // Weights fail a run only at the first level.
      if (codeA > 0 || codeA == ErrAllWeightsZero) EXPECT_EQ(b.SearchStop.Code, RunOk);
      ++failures;
      continue;
    }
    ASSERT_EQ(a.SearchStop.Code, b.SearchStop.Code);
    if (a.SearchStop.Code != RunOk) {
      ++stops;
      EXPECT_EQ(a.SearchStop.Level, b.SearchStop.Level);
      EXPECT_EQ(a.SearchStop.Item, b.SearchStop.Item);
      EXPECT_EQ(a.SearchStop.ItemId, b.SearchStop.ItemId);
      // Under global weights all weights 0 is about no one item.
      const bool oneItem = s.method == WeightItem || a.SearchStop.Code > 0;
      EXPECT_EQ(a.SearchStop.ItemId.empty(), !oneItem);
      EXPECT_LT(inc->Settings.SigLevelInForce, a.SearchStop.Level);
    }
    ASSERT_FALSE(a.State().LevelScores.empty()) << "the incremental search ran";
    const float levelA = inc->Settings.SigLevelInForce;
    const float levelB = step->Settings.SigLevelInForce;
    if (levelA == levelB) {
      ++same;
      const auto x = WithoutSeedAssessCount(test::CaseDump(*inc));
      const auto y = WithoutSeedAssessCount(test::CaseDump(*step));
      EXPECT_TRUE(x == y) << test::DumpDifferences(y, x);
    } else {
      // Another level only where the written search's scores of the two
      // levels are equal but for rounding.
      ++nearTies;
      const std::vector<float> scores = LevelScores(*ref, r);
      auto scoreAt = [&](float level) {
        for (std::size_t i = 0; i < scores.size(); ++i)
          if ((i == 0 ? 0.0f : r.CandidateLevels[i]) == level) return scores[i];
        return -1.0f;
      };
      EXPECT_LE(Relative(scoreAt(levelA), scoreAt(levelB)), 1e-5)
          << "levels " << levelA << " and " << levelB;
    }
    // Against the literal combination, level by level as written.
    if (levelA != literal->Settings.SigLevelInForce) continue;
    const int dm = test::Dm(*inc);
    for (int j = 1; inc->Items[j]; ++j) {
      const TItemRec& item = *inc->Items[j];
      const TAssessRec* x = AssessmentOf(*inc, dm, j);
      const TAssessRec* y = AssessmentOf(*literal, dm, j);
      ASSERT_TRUE(x && y);
      const bool isLog = IsLogScale(item.Scale.str());
      auto work = [isLog](float v) { return isLog ? std::log(static_cast<double>(v)) : v; };
      const double width = work(item.IntrinsicHigh) - work(item.IntrinsicLow);
      for (int k = 1; k <= inc->Quantiles.Count; ++k) {
        const double d = std::fabs(work(x->Values[k]) - work(y->Values[k])) / width;
        worstLiteral = std::max(worstLiteral, d);
        EXPECT_LE(d, 1e-5) << "item " << j << " quantile " << k;
      }
    }
  }
  // The panels must try the search, not fail before it or tie everywhere.
  EXPECT_GE(same, 120);
  EXPECT_LE(nearTies, 4);
  EXPECT_GE(stops, minStops);
  std::printf(
      "same level %d, near ties %d, failed runs %d, searches stopped %d, worst vs literal %.3g\n",
      same, nearTies, failures, stops, worstLiteral);
}

// On panels as the experts answered them, and on panels where they skipped
// about one question in ten: there the weights fail at some level above the
// first, which ends the search of both ways with the best level below it.
TEST(LevelSearch, KeepsTheLevelAndTheResultsOfTheOptimisationAsWritten) {
  struct Panels {
    const char* name;
    float skip;
    unsigned seed;
    int minStops;  // runs whose search ended at a level whose weights failed
  };
  const Panels kPanels[] = {{"every question answered", 0.0f, 20270117, 0},
                            {"questions skipped", 0.1f, 20270118, 40}};
  for (const Panels& panels : kPanels) {
    SCOPED_TRACE(panels.name);
    KeepsTheLevelAndTheResults(panels.skip, panels.seed, panels.minStops);
  }
}

// The scores of every level of the incremental search follow those of the
// written search, not only at the level kept.
TEST(LevelSearch, ScoresEveryLevelAsTheWrittenSearchDoes) {
  std::mt19937 rng(5);
  std::size_t compared = 0;
  double worst = 0;
  for (int round = 0; round < 60; ++round) {
    const unsigned seed = static_cast<unsigned>(rng());
    const Setting s{round % 2 ? WeightItem : WeightGlobal, true, true};
    const PanelShape shape{3 + round % 9, 9, {0.05f, 0.5f, 0.95f}};
    std::mt19937 r1(seed), r2(seed);
    auto inc = RandomPanel(r1, shape);
    auto ref = RandomPanel(r2, shape);
    Prepare(*inc, s);
    Prepare(*ref, s);
    TEngine a = test::QuietEngine(), b = test::QuietEngine();
    if (RunEngine(*inc, a) != RunOk) continue;
    const std::vector<float> want = LevelScores(*ref, b);
    const std::vector<float>& got = a.State().LevelScores;
    ASSERT_EQ(got.size(), want.size()) << "round " << round;
    for (std::size_t i = 0; i < want.size(); ++i) {
      const double d = Relative(got[i], want[i]);
      worst = std::max(worst, d);
      EXPECT_LE(d, 1e-5) << "round " << round << " level " << i + 1;
      ++compared;
    }
  }
  EXPECT_GT(compared, 150u);
  std::printf("levels compared %zu, worst relative score difference %.3g\n", compared, worst);
}

// Runs the fixture both ways and expects the same code and, on success, the
// same case field by field; returns the incremental run's case.
std::unique_ptr<TCase> BothWays(const CaseBuilder& b, Int16 method, TRunCode expected = RunOk) {
  auto inc = b.build(), step = b.build();
  Prepare(*inc, {method, true, true});
  Prepare(*step, {method, true, true});
  TEngine a = test::QuietEngine(), s = test::QuietEngine();
  s.StepwiseOptimisation = true;
  EXPECT_EQ(RunEngine(*inc, a), expected);
  EXPECT_EQ(RunEngine(*step, s), expected);
  EXPECT_FALSE(a.State().LevelScores.empty()) << "the incremental search ran";
  if (expected == RunOk) {
    const auto x = WithoutSeedAssessCount(test::CaseDump(*inc));
    const auto y = WithoutSeedAssessCount(test::CaseDump(*step));
    EXPECT_TRUE(x == y) << test::DumpDifferences(y, x);
  }
  return inc;
}

// Ten seed items on which E1 and E2 hit alike (1 4 4 1), E3 and E4 alike
// (3 3 3 1), E5 and E6 alike (2 3 4 1), and the seed item M (realisation
// -990.5, in every expert's top bin) which each pair assesses as mirror
// images about -999.5: the DM's median there is -999.5 at every level,
// within 0.1 of the missing marker, so the DM's record of M is invalid and
// the DM counts one seed item fewer than the experts. The minimum seed count
// then drops after the first level, and with it every calibration and the
// ratio of the pairs' weights at the second level.
CaseBuilder FewerDmSeeds() {
  using test::Hits;
  CaseBuilder b = test::PanelBuilder({Hits(1, 4, 4, 1), Hits(1, 4, 4, 1), Hits(3, 3, 3, 1),
                                      Hits(3, 3, 3, 1), Hits(2, 3, 4, 1), Hits(2, 3, 4, 1)},
                                     1);
  b.item("M", "UNI", -990.5f);
  b.assess("E1", "M", {-1005, -1000, -995}).assess("E2", "M", {-1004, -999, -994});
  b.assess("E3", "M", {-1006, -1001, -996}).assess("E4", "M", {-1003, -998, -993});
  b.assess("E5", "M", {-1007, -1002, -997}).assess("E6", "M", {-1002, -997, -992});
  return b;
}

TEST(LevelSearch, FollowsADmThatCountsFewerSeedItemsThanTheExperts) {
  for (Int16 method : {WeightGlobal, WeightItem}) {
    SCOPED_TRACE(method);
    auto c = BothWays(FewerDmSeeds(), method);
    EXPECT_EQ(c->Experts[1]->SeedCount, 11);
    EXPECT_EQ(c->Settings.MinSeedCount, 10) << "the DM's seed count is the least";
    EXPECT_FALSE(AssessmentOf(*c, 7, 12)->Valid) << "the DM's record of M";
    // Every level scored as written, the later ones with the lower count.
    auto inc = FewerDmSeeds().build(), ref = FewerDmSeeds().build();
    Prepare(*inc, {method, true, true});
    Prepare(*ref, {method, true, true});
    TEngine a = test::QuietEngine(), b = test::QuietEngine();
    ASSERT_EQ(RunEngine(*inc, a), RunOk);
    const std::vector<float> want = LevelScores(*ref, b);
    ASSERT_EQ(want.size(), 3u);
    ASSERT_EQ(a.State().LevelScores.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i)
      EXPECT_LE(Relative(a.State().LevelScores[i], want[i]), 1e-6) << "level " << i + 1;
  }
}

// E2 is calibrated about 0.83, E1 and E3 about 5.5e-10: at every level E2
// carries all the weight within single precision, so the DM copies it whole.
TEST(LevelSearch, CopiesTheSoleExpertOfALevel) {
  using test::Hits;
  const CaseBuilder b =
      test::PanelBuilder({Hits(5, 0, 0, 5), Hits(1, 4, 4, 1), Hits(5, 0, 0, 5)}, 2);
  for (Int16 method : {WeightGlobal, WeightItem}) {
    SCOPED_TRACE(method);
    auto c = BothWays(b, method);
    EXPECT_EQ(c->Settings.SigLevelInForce, 0.0f) << "equal scores keep the lower level";
    for (int j = 1; c->Items[j]; ++j)
      for (int k = 1; k <= 3; ++k)
        EXPECT_EQ(AssessmentOf(*c, 4, j)->Values[k], AssessmentOf(*c, 2, j)->Values[k]);
  }
}

// The best expert has no valid assessment of T1: at its level nobody with
// weight assessed T1, so the search stops there (with T1's code under global
// weights, all item weights 0 under item weights) and keeps the best level
// below it.
TEST(LevelSearch, StopsAtTheLevelWhoseWeightsFailAndKeepsTheBestBelow) {
  using test::Hits;
  CaseBuilder b = test::PanelBuilder({Hits(3, 3, 3, 1), Hits(1, 4, 4, 1), Hits(2, 3, 4, 1)}, 2);
  b.assess("E2", "T1", {MissingValue, MissingValue, MissingValue});
  for (const auto& [method, stop] :
       {std::pair{WeightGlobal, ItemCode(11)}, std::pair{WeightItem, ErrAllWeightsZero}}) {
    SCOPED_TRACE(method);
    auto c = BothWays(b, method);
    TEngine eng = test::QuietEngine();
    auto again = b.build();
    Prepare(*again, {method, true, true});
    ASSERT_EQ(RunEngine(*again, eng), RunOk);
    EXPECT_EQ(eng.SearchStop.Code, stop);
    EXPECT_EQ(eng.SearchStop.Level, c->Experts[2]->Calibration);
    EXPECT_LT(c->Settings.SigLevelInForce, eng.SearchStop.Level);
  }
}

}  // namespace
}  // namespace orvane
