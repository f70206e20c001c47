// The incremental search without its walk: the realisations' bins read from
// the mixtures' distribution functions, the levels of calibration 0 left
// unscored, and in the reduced runs of a robustness analysis the levels that
// cannot be the best. On panels of many seed items (most calibrations of a
// DM come out 0), with realisations on a quantile and on whole numbers
// (nudged), a DM record at the missing marker (the DM counts fewer seed
// items at some levels), bins of no width at the floor, a sole expert and a
// target whose weights stop the search above the first level, every run and
// every reduced run leaves the case and the rows exactly as
// the search that walks and scores every level, under the settings the
// search takes.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "EngineFixtures.h"
#include "engine/EngineState.h"
#include "run/RunDlg.h"
#include "support/CaseDump.h"

namespace orvane {
namespace {

using test::CaseBuilder;

struct PanelKind {
  const char* name;
  int experts, items, seeds;
  std::vector<float> levels = {0.05f, 0.5f, 0.95f};
  bool whole = false;       // whole-number quantiles and realisations now and then
  bool atQuantile = false;  // realisations on an expert's median
  bool marker = false;      // an item whose DM median sits at the missing marker
  bool floor = false;       // a LOG item with two quantiles below the floor
  bool sole = false;        // one expert far better calibrated than the others
  bool half = false;        // a target item only half the experts assess validly
};

const PanelKind kPanels[] = {
    {.name = "plain", .experts = 14, .items = 50, .seeds = 40},
    {.name = "whole numbers and realisations on quantiles",
     .experts = 12,
     .items = 48,
     .seeds = 40,
     .whole = true,
     .atQuantile = true},
    {.name = "few seed items (every bin counts)",
     .experts = 10,
     .items = 18,
     .seeds = 14,
     .whole = true,
     .atQuantile = true},
    {.name = "five quantiles, a sole expert",
     .experts = 10,
     .items = 44,
     .seeds = 36,
     .levels = {0.05f, 0.25f, 0.5f, 0.75f, 0.95f},
     .whole = true,
     .sole = true},
    {.name = "the missing marker",
     .experts = 9,
     .items = 40,
     .seeds = 34,
     .atQuantile = true,
     .marker = true},
    {.name = "bins of no width",
     .experts = 11,
     .items = 40,
     .seeds = 30,
     .levels = {0.1f, 0.5f, 0.9f},
     .whole = true,
     .floor = true,
     .sole = true},
    {.name = "a target half the experts assess (the search stops)",
     .experts = 12,
     .items = 30,
     .seeds = 16,
     .half = true},
};

// Experts with a bias and a confidence of their own around the truth, as in
// a study; the features of the kind on top.
std::unique_ptr<TCase> Panel(const PanelKind& kind, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  std::normal_distribution<float> normal(0.0f, 1.0f);
  const int n = static_cast<int>(kind.levels.size());
  CaseBuilder b;
  b.quantiles(kind.levels);
  std::vector<float> truth(kind.items + 1), spread(kind.items + 1);
  std::vector<bool> log(kind.items + 1);
  for (int i = 1; i <= kind.items; ++i) {
    log[i] = i % 3 == 0;
    truth[i] = log[i] ? 1.0f + 40 * unit(rng) : -50 + 100 * unit(rng);
    if (kind.whole && unit(rng) < 0.3f) truth[i] = std::round(truth[i]);
    spread[i] = log[i] ? 0.2f + 0.5f * unit(rng) : 2 + 8 * unit(rng);
  }
  std::vector<std::vector<std::vector<float>>> values(kind.experts + 1);
  for (int e = 1; e <= kind.experts; ++e) {
    const bool best = kind.sole && e == 1;
    const float bias = best ? 0.0f : 1.2f * (unit(rng) - 0.5f);
    const float confidence = best ? 1.0f : 0.4f + 1.2f * unit(rng);
    values[e].resize(kind.items + 1);
    for (int i = 1; i <= kind.items; ++i) {
      // The best expert's realisations fall where its distribution puts
      // them; the others' are off by their bias and confidence.
      const float centre = best ? 0.0f : bias + 0.7f * normal(rng);
      const float draw = best ? std::log(unit(rng) / (1 - unit(rng))) : 0.0f;
      std::vector<float>& v = values[e][i];
      for (int k = 0; k < n; ++k) {
        const float p = kind.levels[k];
        const float z = centre - draw * 0.6f + confidence * std::log(p / (1 - p)) * 0.6f;
        float x = log[i] ? truth[i] * std::exp(spread[i] * z) : truth[i] + spread[i] * z;
        if (kind.whole && unit(rng) < 0.2f) x = std::round(x);
        if (log[i] && !(x > 0)) x = 0.5f;
        if (!v.empty() && !(x > v.back())) x = std::nextafter(v.back(), 1e30f);
        v.push_back(x);
      }
    }
  }
  if (kind.atQuantile) {
    // Now an expert's median, now a seed item every expert assesses alike
    // with a whole-number median, the realisation at it or just above it
    // (within the nudge): the DM's median is that at every level.
    for (int i = 1; i <= kind.seeds; i += 4) truth[i] = values[1 + i % kind.experts][i][n / 2];
    for (int i = 2; i <= kind.seeds; i += 8) {
      std::vector<float>& v = values[1][i];
      const float median = std::round(v[n / 2]);
      if (median > v[n / 2 - 1] && median < v[n / 2 + 1] && median > 0) v[n / 2] = median;
      for (int e = 2; e <= kind.experts; ++e) values[e][i] = v;
      truth[i] = i % 2 ? v[n / 2] : v[n / 2] * (1 + 4e-6f);
    }
  }
  for (int i = 1; i <= kind.items; ++i) {
    const std::string id = "I" + std::to_string(i);
    if (i <= kind.seeds)
      b.item(id, log[i] ? "LOG" : "UNI", truth[i]);
    else
      b.item(id, log[i] ? "LOG" : "UNI");
  }
  if (kind.marker) b.item("M", "UNI", -990.5f);
  if (kind.floor) b.item("F", "LOG", 0.5f);
  if (kind.half) b.item("H", "UNI");
  for (int e = 1; e <= kind.experts; ++e) {
    const std::string id = "E" + std::to_string(e);
    b.expert(id);
    for (int i = 1; i <= kind.items; ++i) b.assess(id, "I" + std::to_string(i), values[e][i]);
    // Mirror images about -999.5: the DM's median there is the marker.
    const float side = static_cast<float>(e % 4 + 1);
    const float sign = e % 2 ? 1.0f : -1.0f;
    std::vector<float> m, f;
    for (int k = 0; k < n; ++k) {
      const float step = static_cast<float>(2 * k - (n - 1));
      const float at = static_cast<float>(k + 1);
      m.push_back(-999.5f + sign * 0.5f * side + 3.0f * step);
      // Every third expert puts its two lowest quantiles below the floor.
      const bool below = e % 3 == 0 && k < 2;
      f.push_back(below ? (k == 0 ? 1e-15f : 1e-14f) : 0.2f * at * (1 + 0.1f * side));
    }
    if (kind.marker) b.assess(id, "M", m);
    if (kind.floor) b.assess(id, "F", f);
    // Above the best calibration of the first half no expert gives H weight.
    if (kind.half) {
      std::vector<float> h = values[e][kind.items];
      if (e > kind.experts / 2) h[n - 1] = MissingValue;
      b.assess(id, "H", h);
    }
  }
  return b.build();
}

struct Setting {
  const char* name;
  Int16 method;
  bool minSeedCount;
  bool chi2New;
};

const Setting kSettings[] = {
    {"global", WeightGlobal, true, true},
    {"item", WeightItem, true, true},
    {"global, own seed counts", WeightGlobal, false, true},
    {"item, own seed counts", WeightItem, false, true},
    {"global, chi2 old", WeightGlobal, true, false},
};

std::vector<std::uint32_t> Bits(const std::vector<float>& v) {
  std::vector<std::uint32_t> bits;
  for (const float x : v) bits.push_back(std::bit_cast<std::uint32_t>(x));
  return bits;
}

std::vector<std::uint32_t> Bits(const TRobustRec& r) {
  return Bits(std::vector<float>{r.RelInfoToDmTotal, r.RelInfoToDmRealiz, r.RelInfoTotal,
                                 r.RelInfoRealiz, r.CombinedScore});
}

struct SearchRun {
  TRunCode code = RunOk;
  std::vector<std::string> dump;
  std::vector<float> scores;
  bool stopped = false;  // a level above the first stopped the search
};

SearchRun RunOf(const PanelKind& kind, unsigned seed, const Setting& s, bool walked) {
  auto c = Panel(kind, seed);
  test::PrepareRun(*c);
  c->Settings.WeightMethod = s.method;
  c->Settings.UseMinSeedCount = s.minSeedCount;
  c->Settings.ChiSquareNew = s.chi2New;
  c->Settings.DmOptimisation = true;
  TEngine eng = test::QuietEngine();
  eng.WalkedSearch = walked;
  SearchRun r;
  r.code = RunEngine(*c, eng);
  r.dump = test::CaseDump(*c);
  r.scores = eng.State().LevelScores;
  r.stopped = eng.SearchStop.Code != RunOk;
  return r;
}

TEST(SearchShortcuts, RunsAreTheWalkedSearchsBitForBit) {
  int runs = 0, stopped = 0;
  for (const PanelKind& kind : kPanels) {
    for (const Setting& s : kSettings) {
      for (unsigned seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(std::string(kind.name) + ", " + s.name + ", seed " + std::to_string(seed));
        const SearchRun fast = RunOf(kind, seed, s, false);
        const SearchRun walked = RunOf(kind, seed, s, true);
        ASSERT_EQ(fast.code, walked.code);
        EXPECT_TRUE(fast.dump == walked.dump) << test::DumpDifferences(walked.dump, fast.dump);
        EXPECT_EQ(Bits(fast.scores), Bits(walked.scores)) << "the score of every level";
        EXPECT_EQ(fast.stopped, walked.stopped);
        if (fast.code == RunOk) ++runs;
        if (fast.stopped) ++stopped;
      }
    }
  }
  EXPECT_GE(runs, 60) << "the panels must reach the search";
  EXPECT_GE(stopped, 5) << "and stop it above the first level";
}

struct Analysis {
  bool ok = false;
  TRunCode code = RunOk;
  std::vector<std::vector<std::uint32_t>> rows;
  std::vector<std::string> dump;
};

Analysis AnalysisOf(const PanelKind& kind, const Setting& s, bool onExperts, bool walked) {
  auto c = Panel(kind, 7);
  std::string why;
  const Int16 check = CalculateCheck(*c, nullptr, &why);
  EXPECT_TRUE(CalculateCheckPassed(check)) << check << " " << why;
  TViewState view;
  TRunDlg dlg(*c, view);
  dlg.Engine().Threads = 2;
  dlg.Engine().WalkedSearch = walked;
  if (s.method != WeightGlobal) dlg.NewWeight(s.method);
  dlg.SetChi2New(s.chi2New);
  c->Settings.UseMinSeedCount = s.minSeedCount;
  Analysis a;
  a.ok = onExperts ? dlg.RobustnessOnExperts() : dlg.RobustnessOnItems();
  a.code = dlg.LastCode;
  if (onExperts) {
    for (int e = 1; e <= c->ExpertCount; ++e) a.rows.push_back(Bits(c->Experts[e]->Robust));
  } else {
    for (int i = 1; c->Items[i]; ++i)
      if (IsSeedItem(*c->Items[i])) a.rows.push_back(Bits(c->Items[i]->Robust));
  }
  a.dump = test::CaseDump(*c);
  return a;
}

TEST(SearchShortcuts, ReducedRunsAreTheWalkedSearchsBitForBit) {
  int analyses = 0;
  for (const PanelKind& kind : kPanels) {
    for (const Setting& s : kSettings) {
      for (bool onExperts : {false, true}) {
        SCOPED_TRACE(std::string(kind.name) + ", " + s.name +
                     (onExperts ? ", experts" : ", items"));
        const Analysis fast = AnalysisOf(kind, s, onExperts, false);
        const Analysis walked = AnalysisOf(kind, s, onExperts, true);
        ASSERT_EQ(fast.ok, walked.ok);
        ASSERT_EQ(fast.code, walked.code);
        EXPECT_EQ(fast.rows, walked.rows);
        EXPECT_TRUE(fast.dump == walked.dump) << test::DumpDifferences(walked.dump, fast.dump);
        if (fast.ok) ++analyses;
      }
    }
  }
  EXPECT_GE(analyses, 30) << "the panels must reach the reduced runs";
}

}  // namespace
}  // namespace orvane

namespace orvane {
namespace {

// Three experts on ten seed items, E1 and E2 alike, E3 worse, and a seed item
// W whose realisation sits at or next to a DM quantile there: the median of
// E1 and E2, who mirror each other about 20, or the quantiles all three
// share (the DM's at every level; their whole numbers nudged).
struct NearCase {
  const char* name;
  const char* scale;
  std::vector<float> e1, e2, e3;
  float realisation;
};

const NearCase kNearCases[] = {
    {"just above a whole median of two",
     "UNI",
     {10.25f, 19.5f, 29.75f},
     {10.25f, 20.5f, 29.75f},
     {4.5f, 19.75f, 35.5f},
     20.00008f},
    {"just below a whole median of two",
     "UNI",
     {10.25f, 19.5f, 29.75f},
     {10.25f, 20.5f, 29.75f},
     {4.5f, 19.75f, 35.5f},
     19.99992f},
    {"at a whole median of two",
     "UNI",
     {10.25f, 19.5f, 29.75f},
     {10.25f, 20.5f, 29.75f},
     {4.5f, 19.75f, 35.5f},
     20.0f},
    {"just above a whole median of all",
     "UNI",
     {10, 20, 30},
     {10, 20, 30},
     {10, 20, 30},
     20.00008f},
    {"at a fractional median of all",
     "UNI",
     {10.5f, 20.5f, 30.5f},
     {10.5f, 20.5f, 30.5f},
     {10.5f, 20.5f, 30.5f},
     20.5f},
    {"just above a median of all whose logarithm is whole",
     "LOG",
     {1, std::exp(2.0f), 40},
     {1, std::exp(2.0f), 40},
     {1, std::exp(2.0f), 40},
     std::exp(2.0f) * 1.00002f},
};

TEST(SearchShortcuts, RealisationsNextToAQuantileFallWhereTheWalkPutsThem) {
  using test::Hits;
  for (const NearCase& near : kNearCases) {
    SCOPED_TRACE(near.name);
    auto make = [&near] {
      CaseBuilder b = test::PanelBuilder({Hits(1, 4, 4, 1), Hits(1, 4, 4, 1), Hits(3, 3, 3, 1)}, 1);
      b.item("W", near.scale, near.realisation);
      b.assess("E1", "W", near.e1).assess("E2", "W", near.e2).assess("E3", "W", near.e3);
      auto c = b.build();
      test::PrepareRun(*c);
      c->Settings.DmOptimisation = true;
      return c;
    };
    auto fast = make(), walked = make();
    TEngine a = test::QuietEngine(), w = test::QuietEngine();
    w.WalkedSearch = true;
    ASSERT_EQ(RunEngine(*fast, a), RunOk);
    ASSERT_EQ(RunEngine(*walked, w), RunOk);
    EXPECT_EQ(Bits(a.State().LevelScores), Bits(w.State().LevelScores));
    const auto x = test::CaseDump(*fast), y = test::CaseDump(*walked);
    EXPECT_TRUE(x == y) << test::DumpDifferences(y, x);
  }
}

}  // namespace
}  // namespace orvane
