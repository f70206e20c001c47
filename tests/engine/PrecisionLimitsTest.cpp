// Scores at the limits of single precision: the integer nudge keeps
// increasing quantiles increasing, informations do not depend on the unit
// of the values (so values near 1e-20 or near 3e38 score as their scaled
// copies near 1 do), and the check of a run's results finds each broken rule.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "case/Utils.h"
#include "engine/EngineFixtures.h"
#include "engine/ResultChecks.h"
#include "engine/RunCalc.h"
#include "support/CaseBuilder.h"

namespace orvane {
namespace {

using test::CaseBuilder;

constexpr float kInf = std::numeric_limits<float>::infinity();

float Nudged(float x) { return NudgeInteger(x, true); }

TEST(NudgedSequence, TheNudgeNeverCarriesAValueToItsNeighbour) {
  struct Row {
    const char* name;
    std::vector<float> x;
    float lower, upper;
    std::vector<float> expected;
  };
  const Row rows[] = {
      {"whole numbers far from their neighbours move",
       {1, 2, 3},
       -kInf,
       kInf,
       {Nudged(1), Nudged(2), Nudged(3)}},
      {"a whole number one unit below the next value stays",
       {1, 1.0000001f, 1.0000002f},
       -kInf,
       kInf,
       {1, 1.0000001f, 1.0000002f}},
      {"from 2^24 up every float is whole",
       {16777216, 16777218, 16777220},
       -kInf,
       kInf,
       {16777216, 16777218, Nudged(16777220)}},
      {"a negative whole number moves down, but not to the value below",
       {-1.0000001f, -1, 5},
       -kInf,
       kInf,
       {-1.0000001f, -1, Nudged(5)}},
      {"zero stays below a small value", {0, 1e-6f, 1}, -kInf, kInf, {0, 1e-6f, Nudged(1)}},
      {"the last value stops short of the upper end", {1, 2}, -kInf, 2.00001f, {Nudged(1), 2}},
      {"the first negative value stops short of the lower end",
       {-2, 1.5f},
       -2.00001f,
       kInf,
       {-2, 1.5f}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const int n = static_cast<int>(r.x.size());
    std::vector<float> x(n + 2, 0.0f), y(n + 2, 0.0f);
    for (int k = 1; k <= n; ++k) x[k] = r.x[k - 1];
    NudgedSequence(x.data(), n, true, r.lower, r.upper, y.data());
    for (int k = 1; k <= n; ++k) EXPECT_EQ(y[k], r.expected[k - 1]) << "value " << k;
    NudgedSequence(x.data(), n, false, r.lower, r.upper, y.data());
    for (int k = 1; k <= n; ++k) EXPECT_EQ(y[k], x[k]) << "no nudge, value " << k;
  }
}

// Two experts on one UNI item, each value times `unit`; nudge off, so that
// the values at every unit are read as given.
std::unique_ptr<TCase> ScaledPanel(float unit) {
  const float a[3] = {-3.0f, -2.5f, 2.5f};
  const float b[3] = {-2.0f, 1.0f, 3.0f};
  auto c = CaseBuilder()
               .item("X", "UNI", 0.5f * unit)
               .expert("A")
               .expert("B")
               .assess("A", "X", {a[0] * unit, a[1] * unit, a[2] * unit})
               .assess("B", "X", {b[0] * unit, b[1] * unit, b[2] * unit})
               .build();
  test::PrepareRun(*c, "vorpx");
  return c;
}

TEST(ItemInformation, DoesNotDependOnTheUnitOfTheValues) {
  // Powers of two scale every value exactly. Near 1e38 the ranges are wider
  // than the largest single (the widths overflowed: negative informations);
  // near 1e-21 every width was taken by the floor of 1e-13 (ln 0.05 ...).
  const TEngine eng = test::QuietEngine("vorpx");
  auto reference = ScaledPanel(1.0f);
  ComputeAllIntrinsicRanges(*reference, eng);
  const float expected[2] = {ItemInformation(*reference, eng, 1, 1),
                             ItemInformation(*reference, eng, 2, 1)};
  ASSERT_GT(expected[0], 0.1f);
  // Near 1e38 the range is scored just below the largest single, where the
  // first term ln(U - L) is near 88 and rounds to about 4e-6.
  const struct {
    const char* name;
    float unit;
    double tolerance;
  } units[] = {{"2^-70", std::ldexp(1.0f, -70), 2e-6}, {"2^126", std::ldexp(1.0f, 126), 3e-5}};
  for (const auto& u : units) {
    SCOPED_TRACE(u.name);
    auto c = ScaledPanel(u.unit);
    ComputeAllIntrinsicRanges(*c, eng);
    EXPECT_EQ(c->Items[1]->IntrinsicLow, reference->Items[1]->IntrinsicLow * u.unit);
    EXPECT_EQ(c->Items[1]->IntrinsicHigh, reference->Items[1]->IntrinsicHigh * u.unit);
    for (int e = 1; e <= 2; ++e)
      EXPECT_NEAR(ItemInformation(*c, eng, e, 1), expected[e - 1], u.tolerance) << "expert " << e;
  }
}

TEST(RelInfoBetween, DoesNotDependOnTheUnitOfTheValues) {
  // Expert A against expert B on the range of the panel: at 2^126 A's middle
  // bin is wider than the largest single.
  const TEngine eng = test::QuietEngine("vorpx");
  float expected = 0;
  for (const float unit : {1.0f, std::ldexp(1.0f, 126)}) {
    SCOPED_TRACE(unit);
    auto c = ScaledPanel(unit);
    ComputeAllIntrinsicRanges(*c, eng);
    const TItemRec& item = *c->Items[1];
    const float rel =
        RelInfoBetween(3, c->Quantiles.Mass, AssessmentOf(*c, 1, 1)->Values, false,
                       item.IntrinsicHigh, item.IntrinsicLow, AssessmentOf(*c, 2, 1)->Values);
    if (unit == 1.0f) expected = rel;
    EXPECT_NEAR(rel, expected, 2e-6);
    EXPECT_GT(rel, 0.1f);
  }
}

TEST(RelInfoBetween, IsNeverNegative) {
  // A distribution against itself is 0; rounding made it -1e-8 and so on.
  auto c = ScaledPanel(1.0f);
  const TEngine eng = test::QuietEngine("vorpx");
  ComputeAllIntrinsicRanges(*c, eng);
  const TItemRec& item = *c->Items[1];
  const auto& a = AssessmentOf(*c, 1, 1)->Values;
  EXPECT_EQ(
      RelInfoBetween(3, c->Quantiles.Mass, a, false, item.IntrinsicHigh, item.IntrinsicLow, a),
      0.0f);
}

// A run of the panel TwoExpertsTwoSeeds with equal weights, as the engine
// leaves it for the check of its results.
struct FinishedRun {
  std::unique_ptr<TCase> c = test::TwoExpertsTwoSeedsBuilder().build();
  TEngine eng = test::QuietEngine();
  FinishedRun() {
    test::PrepareRun(*c);
    c->Settings.WeightMethod = WeightEqual;
    c->Settings.DmOptimisation = false;
    EXPECT_EQ(RunEngine(*c, eng), RunOk);
  }
  TAssessRec& Of(int e, int j) { return *AssessmentOf(*c, e, j); }
};

TEST(FindInvalidResult, NamesTheFirstBrokenRule) {
  {
    FinishedRun run;
    EXPECT_FALSE(FindInvalidResult(*run.c, run.eng).has_value()) << "a plain run is valid";
  }
  struct Row {
    const char* name;
    std::function<void(FinishedRun&)> spoil;
    int expert, item;
    const char* rule;
  };
  const Row rows[] = {
      {"a range above the lowest quantile",
       [](FinishedRun& r) { r.c->Items[2]->IntrinsicLow = 21; }, 1, 2,
       "the intrinsic range leaves out a quantile"},
      {"a range that is not finite", [](FinishedRun& r) { r.c->Items[3]->IntrinsicHigh = kInf; }, 0,
       3, "the intrinsic range is empty or not finite"},
      {"the range of an item without valid assessments is not read",
       [](FinishedRun& r) {
         for (int e = 1; e <= 2; ++e) r.Of(e, 3).Valid = false;
         r.c->Items[3]->IntrinsicLow = r.c->Items[3]->IntrinsicHigh = 0;
         for (int k = 1; k <= 3; ++k) r.Of(3, 3).Values[k] = MissingValue;
       },
       0, 0, nullptr},
      {"a realisation outside the range", [](FinishedRun& r) { r.c->Items[1]->Realization = 40; },
       0, 1, "the intrinsic range leaves out the realisation"},
      {"an information below 0", [](FinishedRun& r) { r.Of(2, 1).RelInfo = -1e-7f; }, 2, 1,
       "an information is negative or not finite"},
      {"a calibration above 1", [](FinishedRun& r) { r.c->Experts[1]->Calibration = 1.5f; }, 1, 0,
       "the calibration score is not a probability"},
      {"a weight that is not a number",
       [](FinishedRun& r) { r.c->Experts[2]->NormWeightDm = std::nanf(""); }, 2, 0,
       "a weight is negative or not finite"},
      {"a negative mean information", [](FinishedRun& r) { r.c->Experts[1]->MeanInfoTotal = -1; },
       1, 0, "a mean information is negative or not finite"},
      {"decreasing DM quantiles",
       [](FinishedRun& r) { std::swap(r.Of(3, 2).Values[1], r.Of(3, 2).Values[2]); }, 3, 2,
       "the decision maker's quantiles decrease"},
      {"a DM quantile outside the range",
       [](FinishedRun& r) { r.Of(3, 1).Values[3] = r.c->Items[1]->IntrinsicHigh * 2; }, 3, 1,
       "a quantile of the decision maker lies outside the intrinsic range"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    FinishedRun run;
    row.spoil(run);
    const auto bad = FindInvalidResult(*run.c, run.eng);
    if (row.rule == nullptr) {
      EXPECT_FALSE(bad.has_value());
      continue;
    }
    ASSERT_TRUE(bad.has_value());
    EXPECT_EQ(bad->Expert, row.expert);
    EXPECT_EQ(bad->Item, row.item);
    EXPECT_EQ(bad->Rule, row.rule);
  }
}

TEST(FindInvalidResult, LeavesTheAssessmentsOutWhenAskedTo) {
  FinishedRun run;
  run.Of(2, 1).RelInfo = -1;
  run.Of(2, 2).Values[1] = run.c->Items[2]->IntrinsicLow - 1;
  EXPECT_FALSE(FindInvalidResult(*run.c, run.eng, false).has_value());
  EXPECT_TRUE(FindInvalidResult(*run.c, run.eng, true).has_value());
}

}  // namespace
}  // namespace orvane
