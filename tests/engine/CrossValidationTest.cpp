// Cross-validation against plain runs: the test scores of every split equal a
// RUN of a case built from scratch that holds only the training seeds, whose
// decision maker is then scored on the test seeds by a second plain run in
// which it takes part as an expert; the equal-weight decision maker likewise.
// Also the choice of the splits (all of them, or a sample that repeats with
// its seed), the totals, the refusals, and that the number of threads changes
// nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "EngineFixtures.h"
#include "case/Utils.h"
#include "engine/CrossValidation.h"
#include "engine/RunCalc.h"
#include "run/RunDlg.h"
#include "support/CaseBuilder.h"

namespace orvane {
namespace {

using test::CaseBuilder;

// Three experts, four seed items and a target. Every realisation lies inside
// the span of the experts' outer quantiles, so that no intrinsic range depends
// on which realisations a case holds: a plain run of a case with fewer seeds
// has the ranges of the whole case, as the cross-validation keeps them.
struct ItemRow {
  const char* id;
  const char* scale;
  std::optional<float> realization;
};
const ItemRow kItems[] = {
    {"S1", "UNI", 15.0f}, {"S2", "LOG", 0.8f},         {"S3", "UNI", 4.2f},
    {"S4", "LOG", 70.0f}, {"T1", "UNI", std::nullopt},
};
const char* const kExperts[] = {"A", "B", "C"};
const float kValues[3][5][3] = {
    {{10.5f, 15.5f, 20.5f},
     {0.2f, 0.9f, 3.5f},
     {3.1f, 4.1f, 6.1f},
     {50.5f, 65.5f, 80.5f},
     {1.1f, 2.1f, 3.1f}},
    {{12.5f, 16.5f, 22.5f},
     {0.5f, 0.7f, 1.1f},
     {1.1f, 2.5f, 3.5f},
     {60.5f, 72.5f, 90.5f},
     {1.5f, 2.5f, 3.5f}},
    {{14.5f, 15.2f, 17.5f},
     {0.6f, 0.85f, 1.2f},
     {3.9f, 4.3f, 4.6f},
     {66.5f, 71.5f, 74.5f},
     {2.1f, 2.4f, 2.8f}},
};

// The panel, with realisations only on the seed items in `shown`, and an
// extra expert X with the given quantiles per item when asked.
std::unique_ptr<TCase> Panel(const std::set<std::string>& shown,
                             const std::vector<std::array<float, 3>>* extra = nullptr) {
  CaseBuilder b;
  for (const auto& it : kItems) {
    if (it.realization && shown.count(it.id))
      b.item(it.id, it.scale, it.realization);
    else
      b.item(it.id, it.scale);
  }
  for (const char* e : kExperts) b.expert(e);
  if (extra) b.expert("X");
  for (int e = 0; e < 3; ++e)
    for (int i = 0; i < 5; ++i)
      b.assess(kExperts[e], kItems[i].id, {kValues[e][i][0], kValues[e][i][1], kValues[e][i][2]});
  if (extra)
    for (int i = 0; i < 5; ++i)
      b.assess("X", kItems[i].id, {(*extra)[i][0], (*extra)[i][1], (*extra)[i][2]});
  return b.build();
}

const std::set<std::string> kAllSeeds = {"S1", "S2", "S3", "S4"};

struct Method {
  const char* name;
  Int16 weights;
  bool optimise;
  const char* alpha;  // typed level when not optimising
};

// A plain RUN through the run window's logic; false when it failed.
bool PlainRun(TCase& c, const Method& m) {
  if (!CalculateCheckPassed(CalculateCheck(c, nullptr))) return false;
  TViewState view;
  TRunDlg dlg(c, view);
  dlg.NewWeight(m.weights);
  dlg.SetDmOptimisation(m.optimise);
  if (m.alpha) {
    dlg.SignLevelText = m.alpha;
    dlg.SignLevelCheck();
  }
  return dlg.RunCase();
}

std::vector<std::array<float, 3>> DmQuantiles(const TCase& c) {
  std::vector<std::array<float, 3>> q;
  for (int i = 1; c.Items[i]; ++i) {
    const TAssessRec* a = AssessmentOf(c, c.ExpertCount + 1, i);
    q.push_back({a->Values[1], a->Values[2], a->Values[3]});
  }
  return q;
}

struct Expected {
  TTestScores scores;
  float sigLevel = 0;
};

// The decision maker of a plain run on `train` (a case holding only those
// realisations), scored on `test`: a plain equal-weight run of the panel with
// the test realisations only and the DM's quantiles as expert X.
Expected ScoreOnTest(const std::set<std::string>& train, const std::set<std::string>& test,
                     const Method& m) {
  Expected x;
  auto trained = Panel(train);
  EXPECT_TRUE(PlainRun(*trained, m));
  x.sigLevel = trained->Settings.SigLevelInForce;
  const auto dm = DmQuantiles(*trained);

  auto scored = Panel(test, &dm);
  EXPECT_TRUE(PlainRun(*scored, {"equal", WeightEqual, false, nullptr}));
  // The ranges did not move: the cross-validation keeps those of the whole case.
  for (int i = 1; scored->Items[i]; ++i) {
    EXPECT_EQ(scored->Items[i]->IntrinsicLow, trained->Items[i]->IntrinsicLow);
    EXPECT_EQ(scored->Items[i]->IntrinsicHigh, trained->Items[i]->IntrinsicHigh);
  }
  const TExpertRec& xr = *scored->Experts[4];
  EXPECT_EQ(xr.Id, "X");
  EXPECT_EQ(xr.SeedCount, static_cast<Int32>(test.size()));
  x.scores.Calibration = xr.Calibration;
  x.scores.Information = xr.MeanInfoRealiz;
  x.scores.Combined =
      static_cast<float>(static_cast<long double>(xr.Calibration) * xr.MeanInfoRealiz);
  return x;
}

// The panel as the run window leaves it before a run: checked, with the
// settings of the method.
std::unique_ptr<TCase> CheckedPanel(const Method& m, TEngine& /*eng*/) {
  auto c = Panel(kAllSeeds);
  EXPECT_TRUE(CalculateCheckPassed(CalculateCheck(*c, nullptr)));
  c->Settings.WeightMethod = m.weights;
  c->Settings.DmOptimisation = m.optimise;
  c->Settings.SignificanceLevel = m.alpha ? std::stof(m.alpha) : 0.0f;
  return c;
}

void ExpectScores(const TTestScores& got, const TTestScores& want) {
  EXPECT_EQ(got.Calibration, want.Calibration);
  EXPECT_EQ(got.Information, want.Information);
  EXPECT_EQ(got.Combined, want.Combined);
}

const Method kMethods[] = {
    {"global weights, optimised", WeightGlobal, true, nullptr},
    {"global weights at level 0.3", WeightGlobal, false, "0.3"},
    {"item weights, optimised", WeightItem, true, nullptr},
};

TEST(CrossValidation, EverySplitEqualsPlainRunsOnItsTrainingAndTestSeeds) {
  for (const Method& m : kMethods) {
    SCOPED_TRACE(m.name);
    TEngine eng;
    auto c = CheckedPanel(m, eng);
    TCrossValOptions o;
    o.TrainSizes = {2};
    o.Threads = 2;
    const TCrossValidation cv = CrossValidate(*c, eng, o);
    ASSERT_EQ(cv.Code, RunOk) << cv.Message;
    EXPECT_EQ(cv.SeedIds, (std::vector<std::string>{"S1", "S2", "S3", "S4"}));
    ASSERT_EQ(cv.Sizes.size(), 1u);
    const TTrainSizeResult& size = cv.Sizes[0];
    EXPECT_EQ(size.Train, 2);
    EXPECT_EQ(size.Test, 2);
    EXPECT_EQ(size.PossibleSplits, 6);
    EXPECT_FALSE(size.Sampled);
    ASSERT_EQ(size.Splits.size(), 6u);

    // The equal-weight DM is made once from the whole case; its quantiles do
    // not depend on the seeds.
    auto equalCase = Panel(kAllSeeds);
    ASSERT_TRUE(PlainRun(*equalCase, {"equal", WeightEqual, false, nullptr}));
    const auto equalDm = DmQuantiles(*equalCase);

    // Training sets in lexicographic order: {S1,S2}, {S1,S3}, ..., {S3,S4}.
    const std::vector<std::vector<int>> tests = {{2, 3}, {1, 3}, {1, 2}, {0, 3}, {0, 2}, {0, 1}};
    for (std::size_t s = 0; s < 6; ++s) {
      const TSplitResult& r = size.Splits[s];
      SCOPED_TRACE("split " + std::to_string(s + 1));
      ASSERT_EQ(r.Test, tests[s]);
      ASSERT_EQ(r.Code, RunOk);
      std::set<std::string> test, train;
      for (int i = 0; i < 4; ++i)
        (std::count(r.Test.begin(), r.Test.end(), i) ? test : train).insert(cv.SeedIds[i]);

      const Expected perf = ScoreOnTest(train, test, m);
      ExpectScores(r.Performance, perf.scores);
      EXPECT_EQ(r.SigLevel, perf.sigLevel);

      auto scored = Panel(test, &equalDm);
      ASSERT_TRUE(PlainRun(*scored, {"equal", WeightEqual, false, nullptr}));
      const TExpertRec& xr = *scored->Experts[4];
      ExpectScores(r.Equal, {xr.Calibration, xr.MeanInfoRealiz,
                             static_cast<float>(static_cast<long double>(xr.Calibration) *
                                                xr.MeanInfoRealiz)});

      if (r.Equal.Combined > 0) {
        EXPECT_FLOAT_EQ(r.CombinedRatio, r.Performance.Combined / r.Equal.Combined);
      }
      EXPECT_EQ(r.PerformanceHigher(), r.Performance.Combined > r.Equal.Combined);
    }
  }
}

// S3's realisation lies beyond every expert's 95 % quantile, so it widens
// S3's range. A split that tests on S3 scores on that wider range, also when
// its training set does not hold S3: the equal-weight DM's scores equal a
// plain run of a case with the test realisations (S3's among them).
TEST(CrossValidation, TheRangesOfTheWholeCaseStayFixed) {
  auto widened = [](const std::set<std::string>& shown,
                    const std::vector<std::array<float, 3>>* extra = nullptr) {
    auto c = Panel(shown, extra);
    if (shown.count("S3")) c->Items[3]->Realization = 7.5f;
    return c;
  };
  TEngine eng;
  auto c = widened(kAllSeeds);
  ASSERT_TRUE(CalculateCheckPassed(CalculateCheck(*c, nullptr)));
  TCrossValOptions o;
  o.TrainSizes = {2};
  const TCrossValidation cv = CrossValidate(*c, eng, o);
  ASSERT_EQ(cv.Code, RunOk) << cv.Message;

  auto equalCase = widened(kAllSeeds);
  ASSERT_TRUE(PlainRun(*equalCase, {"equal", WeightEqual, false, nullptr}));
  const auto equalDm = DmQuantiles(*equalCase);
  int tested = 0;
  for (const TSplitResult& r : cv.Sizes[0].Splits) {
    if (std::count(r.Test.begin(), r.Test.end(), 2) == 0) continue;
    ++tested;
    std::set<std::string> test;
    for (int i : r.Test) test.insert(cv.SeedIds[i]);
    auto scored = widened(test, &equalDm);
    ASSERT_TRUE(PlainRun(*scored, {"equal", WeightEqual, false, nullptr}));
    EXPECT_EQ(scored->Items[3]->IntrinsicHigh, equalCase->Items[3]->IntrinsicHigh);
    const TExpertRec& xr = *scored->Experts[4];
    EXPECT_EQ(r.Equal.Calibration, xr.Calibration);
    EXPECT_EQ(r.Equal.Information, xr.MeanInfoRealiz);
  }
  EXPECT_EQ(tested, 3);
}

TEST(CrossValidation, LeavesTheCaseAsItWas) {
  TEngine eng;
  auto c = CheckedPanel(kMethods[0], eng);
  auto reference = CheckedPanel(kMethods[0], eng);
  TCrossValOptions o;
  o.TrainSizes = {2, 3};
  ASSERT_EQ(CrossValidate(*c, eng, o).Code, RunOk);
  for (int i = 1; i <= 5; ++i) {
    EXPECT_EQ(c->Items[i]->Realization, reference->Items[i]->Realization);
    EXPECT_EQ(c->Items[i]->HasRealization, reference->Items[i]->HasRealization);
  }
  EXPECT_EQ(c->ExpertCount, 3);
  EXPECT_EQ(c->Experts[4], nullptr);  // no decision maker was left behind
}

TEST(CrossValidation, TotalsSummariseTheSplits) {
  TEngine eng;
  auto c = CheckedPanel(kMethods[0], eng);
  TCrossValOptions o;
  o.TrainSizes = {2};
  const TCrossValidation cv = CrossValidate(*c, eng, o);
  ASSERT_EQ(cv.Code, RunOk);
  const TTrainSizeResult& size = cv.Sizes[0];
  std::vector<double> ratios;
  int higher = 0;
  for (const TSplitResult& r : size.Splits) {
    if (!std::isnan(r.CombinedRatio)) ratios.push_back(r.CombinedRatio);
    higher += r.Performance.Combined > r.Equal.Combined;
  }
  std::sort(ratios.begin(), ratios.end());
  double sum = 0;
  for (double x : ratios) sum += x;
  ASSERT_EQ(size.CombinedRatio.Count, static_cast<int>(ratios.size()));
  EXPECT_FLOAT_EQ(size.CombinedRatio.Mean,
                  static_cast<float>(sum / static_cast<double>(ratios.size())));
  EXPECT_EQ(size.CombinedRatio.Min, ratios.front());
  EXPECT_EQ(size.CombinedRatio.Max, ratios.back());
  EXPECT_EQ(size.PerformanceHigher, higher);
  EXPECT_EQ(size.Failed, 0);
}

TEST(Summarise, MeanMedianSpreadOfTheNumbers) {
  const float nan = std::nanf("");
  struct Row {
    const char* name;
    std::vector<float> values;
    TSummary want;
  };
  const Row rows[] = {
      {"nothing", {}, {0, 0, 0, 0, 0, 0}},
      {"only NaN", {nan, nan}, {0, 0, 0, 0, 0, 0}},
      {"one value", {2.5f}, {1, 2.5f, 2.5f, 0, 2.5f, 2.5f}},
      {"odd count", {3, 1, 2}, {3, 2, 2, 1, 1, 3}},
      {"even count, NaN left out", {4, nan, 1, 3, 2}, {4, 2.5f, 2.5f, 1.2909944f, 1, 4}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const TSummary s = Summarise(r.values);
    EXPECT_EQ(s.Count, r.want.Count);
    EXPECT_FLOAT_EQ(s.Mean, r.want.Mean);
    EXPECT_FLOAT_EQ(s.Median, r.want.Median);
    EXPECT_FLOAT_EQ(s.Sd, r.want.Sd);
    EXPECT_EQ(s.Min, r.want.Min);
    EXPECT_EQ(s.Max, r.want.Max);
  }
}

TEST(CrossValidation, TrainingSetsAreAllOfThemOrASampleThatRepeatsWithItsSeed) {
  bool sampled = true;
  const auto all = TrainingSets(5, 2, 10, 7, &sampled);
  EXPECT_FALSE(sampled);
  ASSERT_EQ(all.size(), 10u);
  EXPECT_EQ(all.front(), (std::vector<int>{0, 1}));
  EXPECT_EQ(all.back(), (std::vector<int>{3, 4}));
  EXPECT_EQ(std::set<std::vector<int>>(all.begin(), all.end()).size(), 10u);

  const auto a = TrainingSets(12, 7, 50, 99, &sampled);
  EXPECT_TRUE(sampled);
  ASSERT_EQ(a.size(), 50u);
  EXPECT_EQ(std::set<std::vector<int>>(a.begin(), a.end()).size(), 50u);  // distinct
  for (const auto& s : a) {
    ASSERT_EQ(s.size(), 7u);
    EXPECT_TRUE(std::is_sorted(s.begin(), s.end()));
    EXPECT_GE(s.front(), 0);
    EXPECT_LE(s.back(), 11);
    EXPECT_EQ(std::set<int>(s.begin(), s.end()).size(), 7u);
  }
  EXPECT_EQ(TrainingSets(12, 7, 50, 99), a);
  EXPECT_NE(TrainingSets(12, 7, 50, 100), a);
  // One short of all of them: still distinct, and the draw ends.
  const auto nearlyAll = TrainingSets(8, 4, 69, 3, &sampled);
  EXPECT_TRUE(sampled);
  EXPECT_EQ(std::set<std::vector<int>>(nearlyAll.begin(), nearlyAll.end()).size(), 69u);
}

bool SameBits(float a, float b) {
  return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

void ExpectIdentical(const TCrossValidation& a, const TCrossValidation& b) {
  ASSERT_EQ(a.Sizes.size(), b.Sizes.size());
  for (std::size_t k = 0; k < a.Sizes.size(); ++k) {
    ASSERT_EQ(a.Sizes[k].Splits.size(), b.Sizes[k].Splits.size());
    for (std::size_t s = 0; s < a.Sizes[k].Splits.size(); ++s) {
      const TSplitResult& x = a.Sizes[k].Splits[s];
      const TSplitResult& y = b.Sizes[k].Splits[s];
      EXPECT_EQ(x.Test, y.Test);
      EXPECT_EQ(x.Code, y.Code);
      for (const auto& [p, q] : {std::pair{x.Performance.Calibration, y.Performance.Calibration},
                                 {x.Performance.Information, y.Performance.Information},
                                 {x.Performance.Combined, y.Performance.Combined},
                                 {x.Equal.Calibration, y.Equal.Calibration},
                                 {x.Equal.Information, y.Equal.Information},
                                 {x.CombinedRatio, y.CombinedRatio},
                                 {x.SigLevel, y.SigLevel}})
        EXPECT_TRUE(SameBits(p, q)) << "split " << s << ": " << p << " vs " << q;
    }
    EXPECT_TRUE(SameBits(a.Sizes[k].CombinedRatio.Mean, b.Sizes[k].CombinedRatio.Mean));
  }
}

// A larger panel of six experts and twelve seed items (test/PanelBuilder-like
// hit patterns), sampled splits of two sizes.
std::unique_ptr<TCase> SixExperts() {
  const int hits[6][12] = {
      {1, 2, 2, 3, 3, 4, 2, 3, 2, 3, 2, 3}, {2, 2, 2, 2, 3, 3, 3, 3, 2, 3, 1, 4},
      {1, 1, 1, 4, 4, 4, 2, 3, 1, 4, 2, 3}, {2, 3, 2, 3, 2, 3, 2, 3, 2, 3, 2, 3},
      {1, 1, 2, 2, 1, 1, 2, 2, 1, 1, 2, 2}, {3, 3, 4, 4, 3, 3, 4, 4, 2, 2, 3, 3}};
  const float offsets[5][3] = {{0, 0, 0},
                               {0.5f, 1.5f, 2.5f},
                               {-0.5f, 1.5f, 2.5f},
                               {-1.5f, -0.5f, 2.5f},
                               {-2.5f, -1.5f, -0.5f}};
  CaseBuilder b;
  for (int e = 1; e <= 6; ++e) b.expert("E" + std::to_string(e));
  for (int i = 1; i <= 12; ++i)
    b.item("S" + std::to_string(i), "UNI", 10.0f * static_cast<float>(i) + 0.25f);
  b.item("T1", "UNI");
  for (int e = 0; e < 6; ++e) {
    for (int i = 1; i <= 12; ++i) {
      const float r = 10.0f * static_cast<float>(i) + 0.25f;
      const float* o = offsets[hits[e][i - 1]];
      const float spread = 1 + 0.1f * static_cast<float>(e);
      b.assess(
          "E" + std::to_string(e + 1), "S" + std::to_string(i),
          {r + o[0] * spread + 0.125f, r + o[1] * spread + 0.125f, r + o[2] * spread + 0.125f});
    }
    const float x = static_cast<float>(e);
    b.assess("E" + std::to_string(e + 1), "T1", {1.0f + x * 0.1f, 2.5f, 4.0f + x * 0.3f});
  }
  auto c = b.build();
  EXPECT_TRUE(CalculateCheckPassed(CalculateCheck(*c, nullptr)));
  return c;
}

TEST(CrossValidation, ResultsDoNotDependOnTheNumberOfThreads) {
  auto c = SixExperts();
  TEngine eng;
  TCrossValOptions o;
  o.TrainSizes = {8, 10};
  o.MaxSplits = 30;
  o.Threads = 1;
  const TCrossValidation one = CrossValidate(*c, eng, o);
  ASSERT_EQ(one.Code, RunOk) << one.Message;
  EXPECT_TRUE(one.Sizes[0].Sampled);
  EXPECT_EQ(one.Sizes[0].Splits.size(), 30u);
  for (const int threads : {2, 3, 7}) {
    SCOPED_TRACE(threads);
    o.Threads = threads;
    ExpectIdentical(CrossValidate(*c, eng, o), one);
  }
  // The same seed draws the same sample; another seed another one.
  o.Seed = DefaultSplitSeed + 1;
  const TCrossValidation other = CrossValidate(*c, eng, o);
  bool differs = false;
  for (std::size_t s = 0; s < 30; ++s)
    differs = differs || other.Sizes[0].Splits[s].Test != one.Sizes[0].Splits[s].Test;
  EXPECT_TRUE(differs);
}

// Counts the steps and stops after a few when asked.
class StepCounter : public TWorkCallback {
 public:
  explicit StepCounter(int stopAt) : stopAt_(stopAt) {}
  bool Step(int done, int total, const std::string& what) override {
    ++calls;
    lastDone = done;
    lastTotal = total;
    if (!what.empty()) lastWhat = what;
    return stopAt_ < 0 || done < stopAt_;
  }
  int calls = 0, lastDone = -1, lastTotal = -1;
  std::string lastWhat;

 private:
  int stopAt_;
};

TEST(CrossValidation, ReportsEverySplitAndStopsWhenAsked) {
  auto c = SixExperts();
  TEngine eng;
  TCrossValOptions o;
  o.TrainSizes = {10};
  o.Threads = 2;
  StepCounter all(-1);
  o.Work = &all;
  ASSERT_EQ(CrossValidate(*c, eng, o).Code, RunOk);
  EXPECT_EQ(all.lastDone, 66);  // C(12, 10)
  EXPECT_EQ(all.lastTotal, 66);
  EXPECT_EQ(all.calls, 67);
  EXPECT_EQ(all.lastWhat, "Cross-validation: training on 10 of 12 seed items");

  StepCounter early(5);
  o.Work = &early;
  const TCrossValidation stopped = CrossValidate(*c, eng, o);
  EXPECT_EQ(stopped.Code, ErrCancelled);
  EXPECT_TRUE(stopped.Sizes.empty());
}

// Each DM is scored on the test items it has quantiles for, with their count
// as the N of its calibration, whatever the experts skipped there. A test set
// of one seed item whose realisation lies above every quantile gives
// calibration 0.112026 (mpmath: the chi-square tail, 3 degrees of freedom, of
// 2 ln 20), never the 1.0 of N = 0. A DM with quantiles for no test item has
// no score: its split keeps its row and is counted apart from the totals.
TEST(CrossValidation, ScoresEachDmOnTheTestItemsItHasQuantilesFor) {
  constexpr double kOneOuterHit = 0.112026232672362;
  using test::Hits;
  struct Row {
    const char* name;
    test::CaseBuilder panel;
    int train;
    bool performanceScored;  // on the split that tests the last seed item
  };
  // 1. Five seed items; E3 gave no 5 % value for S5. Everybody's S5 lies in
  // the top bin, so both DMs put it there.
  test::CaseBuilder five =
      test::PanelBuilder({Hits(1, 2, 1, 1), Hits(0, 2, 2, 1), Hits(1, 1, 2, 1)}, 1);
  const float r5 = 50.0f;
  five.assess("E3", "S5", {MissingValue, r5 - 1.375f, r5 - 0.375f});
  // 2. Twelve seed items; E1 is well calibrated and skipped S12, E2 and E3
  // miss every realisation: trained on S1 .. S11, E1 carries the whole weight
  // within single precision, so the performance DM copies it and has no S12.
  test::CaseBuilder twelve =
      test::PanelBuilder({Hits(1, 5, 5, 1), Hits(6, 0, 0, 6), Hits(6, 0, 0, 6)}, 1);
  twelve.assess("E1", "S12", {MissingValue, MissingValue, MissingValue});
  const Row rows[] = {{"an expert's skipped test item", five, 4, true},
                      {"a DM without the test item", twelve, 11, false}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    auto c = r.panel.build();
    ASSERT_TRUE(CalculateCheckPassed(CalculateCheck(*c, nullptr)));
    TEngine eng;
    TCrossValOptions o;
    o.TrainSizes = {r.train};
    const TCrossValidation cv = CrossValidate(*c, eng, o);
    ASSERT_EQ(cv.Code, RunOk) << cv.Message;
    const TTrainSizeResult& size = cv.Sizes[0];
    const int n = r.train + 1;
    ASSERT_EQ(static_cast<int>(size.Splits.size()), n);
    EXPECT_EQ(size.Failed, 0);
    for (const TSplitResult& split : size.Splits) {
      SCOPED_TRACE("test item S" + std::to_string(split.Test[0] + 1));
      ASSERT_TRUE(split.Ok());
      const bool last = split.Test[0] == n - 1;
      EXPECT_EQ(split.Equal.Items, 1);
      EXPECT_EQ(split.Performance.Items, last && !r.performanceScored ? 0 : 1);
      if (!last) continue;
      EXPECT_NEAR(split.Equal.Calibration, kOneOuterHit, 1e-6);
      if (r.performanceScored) EXPECT_NEAR(split.Performance.Calibration, kOneOuterHit, 1e-6);
      EXPECT_EQ(split.Scored(), r.performanceScored);
    }
    EXPECT_EQ(size.Unscored, r.performanceScored ? 0 : 1);
    EXPECT_EQ(size.CombinedRatio.Count, n - size.Unscored);
    EXPECT_EQ(size.Performance[0].Count, n - size.Unscored);
    EXPECT_EQ(size.Equal[0].Count, n - size.Unscored);
  }
}

TEST(CrossValidation, RefusesWhatItCannotValidate) {
  struct Row {
    const char* name;
    Int16 weights;
    bool bayes;
    int seeds;  // seed items left in the case
    std::vector<int> sizes;
    TRunCode code;
    const char* message;
  };
  const Row rows[] = {
      {"equal weights",
       WeightEqual,
       false,
       4,
       {2},
       CrossValRefusedWeights,
       "Cross-validation compares global or item weights with equal weights: choose Global or "
       "Item weights"},
      {"user weights", WeightUser, false, 4, {2}, CrossValRefusedWeights, nullptr},
      {"Bayesian updates",
       WeightGlobal,
       true,
       4,
       {2},
       CrossValRefusedBayes,
       "Cross-validation needs Bayesian updates off: the updated quantiles have seen every seed "
       "item"},
      {"one seed item",
       WeightGlobal,
       false,
       1,
       {},
       CrossValTooFewSeeds,
       "Cross-validation needs at least 2 seed items; the case has 1"},
      {"training size 0",
       WeightGlobal,
       false,
       4,
       {0},
       CrossValBadTrainSize,
       "A training size of 0 is outside 1 .. 3 for 4 seed items"},
      {"training size N",
       WeightGlobal,
       false,
       4,
       {2, 4},
       CrossValBadTrainSize,
       "A training size of 4 is outside 1 .. 3 for 4 seed items"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    std::set<std::string> shown;
    for (int i = 1; i <= r.seeds; ++i) shown.insert("S" + std::to_string(i));
    auto c = Panel(shown);
    CalculateCheck(*c, nullptr);
    c->Settings.WeightMethod = r.weights;
    c->Settings.BayesianUpdates = r.bayes;
    TEngine eng;
    TCrossValOptions o;
    o.TrainSizes = r.sizes;
    const TCrossValidation cv = CrossValidate(*c, eng, o);
    EXPECT_EQ(cv.Code, r.code);
    if (r.message) {
      EXPECT_EQ(cv.Message, r.message);
    }
    EXPECT_TRUE(cv.Sizes.empty());
  }
}

TEST(CrossValidation, FilteredRecordsTakeNoPart) {
  // Item S4 and expert C filtered: the splits are those of S1..S3 among A, B.
  auto c = Panel(kAllSeeds);
  c->Items[4]->Filtered = true;
  c->Experts[3]->Filtered = true;
  ASSERT_TRUE(CalculateCheckPassed(CalculateCheck(*c, nullptr)));
  TEngine eng;
  TCrossValOptions o;
  o.TrainSizes = {2};
  const TCrossValidation cv = CrossValidate(*c, eng, o);
  ASSERT_EQ(cv.Code, RunOk) << cv.Message;
  EXPECT_EQ(cv.SeedIds, (std::vector<std::string>{"S1", "S2", "S3"}));
  ASSERT_EQ(cv.Sizes[0].Splits.size(), 3u);
  // The split training on S1, S2 equals plain runs of a case without S4 and C.
  CaseBuilder b;
  for (const auto& it : kItems) {
    if (std::string(it.id) == "S4") continue;
    if (std::string(it.id) == "S3" || !it.realization)
      b.item(it.id, it.scale);
    else
      b.item(it.id, it.scale, it.realization);
  }
  b.expert("A").expert("B");
  for (int e = 0; e < 2; ++e)
    for (int i = 0; i < 5; ++i)
      if (i != 3)
        b.assess(kExperts[e], kItems[i].id, {kValues[e][i][0], kValues[e][i][1], kValues[e][i][2]});
  auto trained = b.build();
  ASSERT_TRUE(PlainRun(*trained, kMethods[0]));
  EXPECT_EQ(cv.Sizes[0].Splits[0].SigLevel, trained->Settings.SigLevelInForce);
  EXPECT_EQ(cv.Sizes[0].Splits[0].Test, (std::vector<int>{2}));
}

TEST(CrossValidation, TrainSizeOfAFraction) {
  struct Row {
    double fraction;
    int seeds, want;
  };
  const Row rows[] = {{0.8, 10, 8}, {0.8, 100, 80}, {0.8, 4, 3}, {0.8, 2, 1}, {0.7, 10, 7},
                      {0.1, 5, 1},  {0.99, 5, 4},   {0.5, 7, 3}, {1.0, 6, 5}, {0.0, 6, 1}};
  for (const Row& r : rows)
    EXPECT_EQ(TrainSizeOfFraction(r.fraction, r.seeds), r.want) << r.fraction << " of " << r.seeds;
}

}  // namespace
}  // namespace orvane
