// The decision maker's combination: worked values, the sole-expert copy, LOG
// items, the inversion of an interval table, the breakpoints of a plan, and
// the sweep against the literal interval-by-interval addition and an exact
// mixture inversion on random cases.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "EngineFixtures.h"
#include "engine/EngineState.h"

namespace orvane {
namespace {

using test::CaseBuilder;

// Two or more experts with the given weights (method 4 weights set directly),
// ranges computed, the DM made; nothing else of a run.
struct Mixture {
  std::unique_ptr<TCase> c;
  TEngine eng = test::QuietEngine();
};

// Leaves the weights to the caller: a test sets them through EqualWeights, UserWeight or
// ItemWeightNorm and then calls CombineDecisionMaker. A test of item weights must also change
// WeightMethod afterwards, because it is set to user weights here.
Mixture Prepared(CaseBuilder b) {
  Mixture m;
  m.c = b.build();
  test::PrepareRun(*m.c);
  m.c->Settings.WeightMethod = WeightUser;
  // The ranges supply the outer ends of every expert's distribution, so they have to exist before
  // anything is combined.
  ComputeAllIntrinsicRanges(*m.c, m.eng);
  return m;
}

// The DM sits in the slot after the last expert, and its values count from 1. The returned vector
// counts from 0, so entry k is quantile k + 1. The DM's record must already exist, since the
// pointer is used unchecked.
std::vector<float> DmValues(const TCase& c, int item) {
  const TAssessRec& d = *AssessmentOf(c, c.ExpertCount + 1, item);
  return {d.Values.begin() + 1, d.Values.begin() + 1 + c.Quantiles.Count};
}

TEST(CombineDecisionMaker, TwoExpertsWithEqualWeights) {
  // L = 5.5, U = 65.5; exact mixture quantiles from mpmath: 11.4230769231,
  // 35.5, 59.5769230769.
  for (bool literal : {false, true}) {
    SCOPED_TRACE(literal ? "literal" : "sweep");
    Mixture m = Prepared(CaseBuilder()
                             .expert("A")
                             .expert("B")
                             .item("I1", "UNI")
                             .assess("A", "I1", {10.5f, 20.5f, 30.5f})
                             .assess("B", "I1", {40.5f, 50.5f, 60.5f}));
    m.eng.LiteralCombination = literal;
    EqualWeights(*m.c);
    CombineDecisionMaker(*m.c, m.eng);
    const std::vector<float> dm = DmValues(*m.c, 1);
    // Just above 10.5, A has 0.05 + 0.045 (x - 10.5) below x and B has 0.05 (x - 5.5) / 35. Their
    // mean reaches 0.05 at x - 10.5 = 0.042857 / 0.0464286 = 0.92308, hence 11.42308.
    EXPECT_NEAR(dm[0], 11.4230769231, 2e-5);
    // The two experts mirror each other about 35.5, the middle of the range 5.5 to 65.5, so the
    // median must fall there and the outer quantiles lie equally far from it.
    EXPECT_NEAR(dm[1], 35.5, 2e-5);
    EXPECT_NEAR(dm[2], 59.5769230769, 2e-5);
  }
}

TEST(CombineDecisionMaker, SoleExpertIsCopiedWhole) {
  Mixture m = Prepared(CaseBuilder()
                           .expert("A")
                           .item("S1", "UNI", 2.0f)
                           .item("I2", "LOG")
                           .assess("A", "S1", {1.5f, 2.5f, 3.5f})
                           .assess("A", "I2", {1, 10, 100}));
  EqualWeights(*m.c);
  // Fills in RelInfo before the copy, so that the comparison below is made on computed
  // informations.
  ComputeItemInformations(*m.c, m.eng);
  // A value put in by hand on the expert's record: it can only turn up at the DM if the record is
  // copied and not worked out afresh.
  AssessmentOf(*m.c, 1, 2)->Distrib.Kind = 3;
  CombineDecisionMaker(*m.c, m.eng);
  for (int i = 1; i <= 2; ++i) {
    const TAssessRec& a = *AssessmentOf(*m.c, 1, i);
    const TAssessRec& d = *AssessmentOf(*m.c, 2, i);
    EXPECT_EQ(d.Item, a.Item);
    // Exact equality is meant. Inverting a mixture would bring in rounding, and the nudge would
    // shift whole values such as 1, 10 and 100.
    EXPECT_EQ(d.Values, a.Values);
    EXPECT_EQ(d.RelInfo, a.RelInfo);
    EXPECT_EQ(d.Distrib.Kind, a.Distrib.Kind);
    EXPECT_EQ(d.Valid, a.Valid);
  }
}

TEST(CombineDecisionMaker, ItemWeightsCopyOnlyAnExpertCarryingEveryItem) {
  // B's assessment of I2 is missing: A carries all of I2's weight, but B
  // still shares I1, so the DM of I1 is a true mixture.
  Mixture m = Prepared(CaseBuilder()
                           .expert("A")
                           .expert("B")
                           .item("I1", "UNI")
                           .item("I2", "UNI")
                           .assess("A", "I1", {10.5f, 20.5f, 30.5f})
                           .assess("B", "I1", {40.5f, 50.5f, 60.5f})
                           .assess("A", "I2", {1.5f, 2.5f, 3.5f})
                           .assess("B", "I2", {1.5f, 2.5f}));
  m.c->Settings.WeightMethod = WeightItem;
  // The normalised item weights are written directly, expert first and item second, so no scoring
  // run is needed. Each item's weights add up to 1.
  AssessmentOf(*m.c, 1, 1)->ItemWeightNorm = 0.5f;
  AssessmentOf(*m.c, 2, 1)->ItemWeightNorm = 0.5f;
  AssessmentOf(*m.c, 1, 2)->ItemWeightNorm = 1.0f;
  AssessmentOf(*m.c, 2, 2)->ItemWeightNorm = 0.0f;
  CombineDecisionMaker(*m.c, m.eng);
  // The same two experts as in the equal-weight test, so the median is again 35.5; a DM copied
  // from A would show 20.5.
  EXPECT_NEAR(DmValues(*m.c, 1)[1], 35.5, 2e-5);
  // With all the weight on A, the mixture is A's own distribution, so inverting it returns A's
  // quantiles up to rounding.
  const std::vector<float> i2 = DmValues(*m.c, 2);
  EXPECT_NEAR(i2[0], 1.5, 1e-5);
  EXPECT_NEAR(i2[1], 2.5, 1e-5);
  EXPECT_NEAR(i2[2], 3.5, 1e-5);
}

TEST(CombineDecisionMaker, IdenticalExpertsGiveTheirQuantiles) {
  Mixture m = Prepared(CaseBuilder()
                           .expert("A")
                           .expert("B")
                           .item("I1", "UNI")
                           .assess("A", "I1", {10.5f, 20.5f, 30.5f})
                           .assess("B", "I1", {10.5f, 20.5f, 30.5f}));
  EqualWeights(*m.c);
  CombineDecisionMaker(*m.c, m.eng);
  const std::vector<float> dm = DmValues(*m.c, 1);
  // Every level is reached exactly at a breakpoint, where rounding decides whether the crossing is
  // found at the end of one interval or the start of the next. Both give the same quantile within
  // the tolerance.
  EXPECT_NEAR(dm[0], 10.5, 2e-5);
  EXPECT_NEAR(dm[1], 20.5, 2e-5);
  EXPECT_NEAR(dm[2], 30.5, 2e-5);
}

TEST(CombineDecisionMaker, LogItemIsCombinedOnTheLogScale) {
  // The LOG item's quantiles are e^x of the UNI item's; both get the same
  // range on the working scale, so the DM's quantiles correspond by exp.
  const std::vector<float> a = {1.05f, 2.05f, 3.05f}, b = {4.05f, 5.05f, 6.05f};
  // The exponential is taken in long double and rounded once to float, which keeps the error of
  // the inputs well below the tolerance used at the end.
  auto exps = [](const std::vector<float>& v) {
    std::vector<float> out;
    for (float x : v) out.push_back(static_cast<float>(std::exp(static_cast<long double>(x))));
    return out;
  };
  Mixture m = Prepared(CaseBuilder()
                           .expert("A")
                           .expert("B")
                           .item("U", "UNI")
                           .item("L", "LOG")
                           .assess("A", "U", a)
                           .assess("B", "U", b)
                           .assess("A", "L", exps(a))
                           .assess("B", "L", exps(b)));
  EqualWeights(*m.c);
  CombineDecisionMaker(*m.c, m.eng);
  const std::vector<float> uni = DmValues(*m.c, 1), log = DmValues(*m.c, 2);
  // Taking the logarithm of the LOG item's quantiles brings them back to the working scale, where
  // they can be set against those of the UNI item.
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(std::log(log[k]), uni[k], 1e-5) << k;
}

TEST(DmQuantiles, InvertsTheTable) {
  struct Row {
    const char* name;
    std::vector<float> low, high, density;
    std::vector<float> expected;
  };
  // Worked by hand for levels 5/50/95 %.
  const Row rows[] = {
      {"one interval, all three quantiles in it", {0}, {10}, {0.1f}, {0.5f, 5.0f, 9.5f}},
      {"a quantile at an interval end moves on", {0, 1}, {1, 3}, {0.5f, 0.25f}, {0.1f, 1.0f, 2.8f}},
      {"intervals run out: halve towards the top", {0}, {10}, {0.0f}, {5.0f, 7.5f, 8.75f}},
      {"mass ends below the last level", {0}, {10}, {0.09f}, {0.5555556f, 5.5555556f, 7.7777778f}},
  };
  auto c = CaseBuilder().build();
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    TIntervalTable t;
    // The table must be sized before it is filled; its rows count from 1, hence the i + 1 below.
    t.Reset(static_cast<int>(r.low.size()));
    for (std::size_t i = 0; i < r.low.size(); ++i) {
      t.Low[i + 1] = r.low[i];
      t.High[i + 1] = r.high[i];
      t.Density[i + 1] = r.density[i];
    }
    TAssessRec d;
    // In the second row the intervals hold mass 0.5 each: 5 % lies at 0.05 / 0.5 = 0.1, 50 % is
    // reached exactly at the end 1, and 95 % lies at 1 + 0.45 / 0.25 = 2.8. In the last row the
    // mass ends at 0.9: 50 % lies at 0.5 / 0.09 = 5.5556, and the unreachable 95 % is put halfway
    // from there to the top, (5.5556 + 10) / 2 = 7.7778.
    DmQuantiles(*c, t, d);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(d.Values[k + 1], r.expected[k], 2e-6) << k;
  }
}

// --- The breakpoints of a plan ---------------------------------------------

// Records of three values each, the nudge off, on a UNI item over [-10, 10].
struct PlanRecords {
  TQuantileSet qs;
  std::vector<TAssessRec> recs;
  std::vector<TPlanRecord> records;
  TPlanScratch scratch;
  TItemPlan plan;

  PlanRecords(const std::vector<std::pair<bool, std::vector<float>>>& given) {
    qs.Count = 3;
    // All records are made before their addresses are taken: the entries of the plan's record list
    // point into this vector, so it must not grow afterwards, and a copy of this struct would
    // still point into the original.
    recs.resize(given.size());
    for (std::size_t r = 0; r < given.size(); ++r) {
      recs[r].Valid = given[r].first;
      for (int k = 1; k <= 3; ++k) recs[r].Values[k] = given[r].second[k - 1];
    }
    for (std::size_t r = 0; r < recs.size(); ++r)
      records.push_back({static_cast<int>(r) + 1, &recs[r]});
    // With the nudge off, whole values reach the plan as given and can be compared exactly with
    // the breakpoints.
    BuildPlanOf(qs, false, false, -10.0f, 10.0f, records, scratch, plan);
  }
};

// The breakpoints are every distinct value above 1e-13 of every record, every
// distinct value of a valid record and the largest value; each value is
// ranked to its breakpoint (-1: none). Zeros of either sign are one value.
TEST(BuildPlanOf, BreakpointsAndTheRanksOfTheValues) {
  struct Row {
    const char* name;
    std::vector<std::pair<bool, std::vector<float>>> records;  // valid, values
    std::vector<float> breaks;
    // Three ranks per record, in the order of its values, each a position in breaks counted from
    // 0.
    std::vector<int> rank;  // record by record
  };
  // In the first row the third record's 0.5, 3 and 6 are breakpoints 0, 3 and 5. In the second, -7
  // belongs only to an invalid record and gets -1. In the fourth, the invalid record's -0.0 still
  // has rank 2, because valid records make zero a breakpoint. In the last, -4 is kept as the
  // largest value, so the list is not empty.
  const std::vector<Row> rows = {
      {"positive values, some shared",
       {{true, {1, 2, 4}}, {true, {2, 3, 4}}, {false, {0.5f, 3, 6}}},
       {0.5f, 1, 2, 3, 4, 6},
       {1, 2, 4, 2, 3, 4, 0, 3, 5}},
      {"negative values: a valid record's count, an invalid one's not",
       {{true, {-2, -0.25f, 3}}, {true, {-2, 1, 5}}, {false, {-7, 0.5f, 9}}},
       {-2, -0.25f, 0.5f, 1, 3, 5, 9},
       {0, 1, 4, 0, 3, 5, -1, 2, 6}},
      {"a zero",
       {{true, {-2, 0, 3}}, {true, {-2, 1, 5}}, {false, {-7, 0.5f, 9}}},
       {-2, 0, 0.5f, 1, 3, 5, 9},
       {0, 1, 4, 0, 3, 5, -1, 2, 6}},
      {"zeros of both signs",
       {{true, {-2, 0.0f, 3}}, {true, {-1, -0.0f, 5}}, {false, {-0.0f, 0.5f, 9}}},
       {-2, -1, 0, 0.5f, 3, 5, 9},
       {0, 2, 4, 1, 2, 5, 2, 3, 6}},
      {"only invalid values below the floor: the largest alone",
       {{false, {-9, -8, -7}}, {false, {-6, -5, -4}}},
       {-4},
       {-1, -1, -1, -1, -1, 0}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    PlanRecords p(row.records);
    // Float comparison treats -0.0 and 0.0 as equal, so the sign of a stored zero is not checked.
    EXPECT_EQ(p.plan.Breaks, row.breaks);
    EXPECT_EQ(p.scratch.Rank, row.rank);
    // The breakpoints cut the range into one interval more than there are breakpoints: six of them
    // make seven.
    EXPECT_EQ(p.plan.Count, static_cast<int>(row.breaks.size()) + 1);
  }
}

// Many records of values on a coarse grid (shared values, zeros of both
// signs, negative values, invalid records) against the rule read off sets.
TEST(BuildPlanOf, BreakpointsOfManyRecordsFollowTheRule) {
  // A fixed seed repeats the same cases from run to run with the same standard library.
  std::mt19937 rng(20261224);
  // Divided by 4 below, this gives steps of 0.25 from -10 to 10. With up to 400 records of three
  // values, most grid points are shared by several records.
  std::uniform_int_distribution<int> grid(-40, 40);
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const int count = 1 + static_cast<int>(rng() % 400);
    std::vector<std::pair<bool, std::vector<float>>> given;
    for (int r = 0; r < count; ++r) {
      std::vector<float> v;
      for (int k = 0; k < 3; ++k) {
        // Zeros in every other round only: the others are sorted by the
        // values' bits.
        int g = grid(rng);
        if (g == 0 && round % 2 == 0) g = 41;
        // The second draw happens only for a zero, and makes about half of them negative.
        v.push_back(g == 0 && rng() % 2 == 0 ? -0.0f : static_cast<float>(g) / 4);
      }
      std::sort(v.begin(), v.end());
      // About one record in five is invalid. The flag is independent of the values, so even a
      // valid record may hold equal neighbours.
      given.push_back({rng() % 5 != 0, v});
    }
    std::set<float> expected;
    float largest = -1e30f;
    for (const auto& [valid, v] : given) {
      for (const float x : v) {
        // The smallest positive grid value is 0.25, so a threshold of 1e-12 selects the same
        // values as the 1e-13 of the rule. The set orders by <, which makes zeros of either sign
        // one entry.
        if (x > 1e-12f || valid) expected.insert(x);
        largest = std::max(largest, x);
      }
    }
    // The largest value counts even when it is not positive and comes from an invalid record, so
    // the expected list has at least one entry.
    expected.insert(largest);
    PlanRecords p(given);
    // Stops the test on a mismatch, because the ranks checked next are used as positions in this
    // list.
    ASSERT_EQ(p.plan.Breaks, std::vector<float>(expected.begin(), expected.end()));
    for (std::size_t r = 0; r < given.size(); ++r) {
      for (int k = 0; k < 3; ++k) {
        const float x = given[r].second[static_cast<std::size_t>(k)];
        const int b = p.scratch.Rank[r * 3 + static_cast<std::size_t>(k)];
        if (expected.count(x) == 0) {
          EXPECT_EQ(b, -1);
          continue;
        }
        ASSERT_GE(b, 0);
        EXPECT_EQ(p.plan.Breaks[static_cast<std::size_t>(b)], x);
      }
    }
  }
}

// --- Random cases: sweep, literal addition and the exact mixture ------------

struct RandomCase {
  std::unique_ptr<TCase> c;
  // Entry 0 is unused, so that a weight has the same index as its expert.
  std::vector<float> weights;  // [1..E]
};

// Experts with random, partly shared quantile values on UNI and LOG items,
// some invalid assessments, random user weights.
RandomCase MakeRandomCase(std::mt19937& rng, int experts, int items, std::vector<float> levels) {
  // Draws from the generator it is given, so each case depends on all the draws before it; adding
  // or removing one draw changes every later case.
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  const int n = static_cast<int>(levels.size());
  CaseBuilder b;
  b.quantiles(levels);
  for (int e = 1; e <= experts; ++e) b.expert("E" + std::to_string(e));
  for (int i = 1; i <= items; ++i) {
    const bool log = unit(rng) < 0.4f;
    const std::string id = "I" + std::to_string(i);
    b.item(id, log ? "LOG" : "UNI");
    const float base = log ? 0.5f + 50 * unit(rng) : -40 + 80 * unit(rng);
    const float scale = log ? 1.5f + 3 * unit(rng) : 1 + 20 * unit(rng);
    for (int e = 1; e <= experts; ++e) {
      std::vector<float> v;
      // LOG values start at a positive fraction or small multiple of the base and are then
      // multiplied, so they stay positive as the logarithm needs.
      float x = log ? base * (0.2f + unit(rng)) : base + scale * (unit(rng) - 1.5f);
      for (int k = 0; k < n; ++k) {
        // Now and then a value on a coarse grid, which other experts share.
        if (unit(rng) < 0.3f) x = std::ceil(x * 4.0f) / 4.0f + 0.125f;
        // A valid assessment needs strictly increasing values, so a value that fails to exceed the
        // one before becomes the next float above it.
        if (!v.empty() && !(x > v.back())) x = std::nextafter(v.back(), 1e30f);
        v.push_back(x);
        x = log ? x * (1.05f + scale * unit(rng)) : x + 0.01f + scale * unit(rng);
      }
      std::sort(v.begin(), v.end());
      // Done after the sort, so that the missing marker stays at the first or last place instead
      // of being sorted among the values.
      if (unit(rng) < 0.1f) v[unit(rng) < 0.5f ? 0 : n - 1] = MissingValue;  // invalid
      b.assess("E" + std::to_string(e), id, v);
    }
  }
  RandomCase rc;
  rc.c = b.build();
  rc.weights.assign(experts + 1, 0.0f);
  // About one expert in ten gets weight 0, the others 0.05 to 1.05. The weights do not add up to
  // 1, so the combination has to normalise them.
  for (int e = 1; e <= experts; ++e) rc.weights[e] = unit(rng) < 0.1f ? 0.0f : 0.05f + unit(rng);
  return rc;
}

// The DM quantile by bisection of the exact mixture distribution function on
// the working scale, each expert uniform between its points.
long double ExactQuantile(const TCase& c, int q, const std::vector<float>& w, float level) {
  const int n = c.Quantiles.Count;
  const TItemRec& item = *c.Items[q];
  const bool log = IsLogScale(item.Scale.str());
  auto work = [&](float x) -> long double {
    // The floor of 1e-13 keeps the logarithm defined for zero and negative values.
    return log ? std::log(static_cast<long double>(std::max(1e-13f, x))) : x;
  };
  struct Dist {
    long double weight;
    std::vector<long double> y;
  };
  std::vector<Dist> dists;
  long double total = 0;
  for (int e = 1; e <= c.ExpertCount; ++e) {
    const TAssessRec& a = *AssessmentOf(c, e, q);
    if (!a.Valid) continue;
    // The points run from the low end of the range through the nudged quantiles to the high end,
    // so mass k lies between points k - 1 and k.
    Dist d{w[e], {work(item.IntrinsicLow)}};
    for (int k = 1; k <= n; ++k) d.y.push_back(work(NudgeInteger(a.Values[k], true)));
    d.y.push_back(work(item.IntrinsicHigh));
    // Only the weights of valid assessors are added. The sum divides the mixture below, so callers
    // must leave out items where it is 0.
    total += w[e];
    dists.push_back(d);
  }
  auto cdf = [&](long double x) {
    long double f = 0;
    for (const Dist& d : dists) {
      long double g = 0;
      for (int k = 1; k <= n + 1; ++k) {
        const long double p = c.Quantiles.Mass[k];
        // Testing the upper end first also covers an interval of zero width: x is then at or above
        // both ends or not above the lower one, and the division is never reached.
        if (x >= d.y[k])
          g += p;
        else if (x > d.y[k - 1])
          g += p * (x - d.y[k - 1]) / (d.y[k] - d.y[k - 1]);
      }
      f += d.weight / total * g;
    }
    return f;
  };
  long double lo = work(item.IntrinsicLow), hi = work(item.IntrinsicHigh);
  // Keeps the quantile between lo and hi, moving lo up while the mass below the middle is too
  // small. 200 halvings go beyond the precision of long double, so the result is as exact as the
  // type allows.
  for (int it = 0; it < 200; ++it) {
    const long double mid = (lo + hi) / 2;
    (cdf(mid) < level ? lo : hi) = mid;
  }
  const long double x = (lo + hi) / 2;
  return log ? std::exp(x) : x;
}

TEST(CombineDecisionMaker, SweepAgreesWithLiteralAdditionAndTheExactMixture) {
  std::mt19937 rng(20261223);
  const std::vector<std::vector<float>> levelSets = {
      {0.05f, 0.5f, 0.95f}, {0.05f, 0.25f, 0.5f, 0.75f, 0.95f}, {0.1f, 0.9f}};
  double worstLiteral = 0, worstExact = 0;
  for (int round = 0; round < 60; ++round) {
    const int experts = 2 + static_cast<int>(rng() % 12);
    RandomCase sweep = MakeRandomCase(rng, experts, 6, levelSets[round % levelSets.size()]);
    const int check = test::PrepareRun(*sweep.c);
    ASSERT_TRUE(check > 0 || check == -5) << check;
    TCase& c = *sweep.c;
    c.Settings.WeightMethod = WeightUser;
    for (int e = 1; e <= experts; ++e) c.Experts[e]->UserWeight = sweep.weights[e];
    TEngine eng = test::QuietEngine();
    ComputeAllIntrinsicRanges(c, eng);
    CombineDecisionMaker(c, eng);
    std::vector<std::vector<float>> bySweep;
    // The sweep's results are taken out first, because the second combination writes to the same
    // DM records.
    for (int q = 1; c.Items[q] != nullptr; ++q) bySweep.push_back(DmValues(c, q));
    // The case, weights and ranges stay as they are; only this switch differs between the two
    // results compared.
    eng.LiteralCombination = true;
    CombineDecisionMaker(c, eng);
    for (int q = 1; c.Items[q] != nullptr; ++q) {
      SCOPED_TRACE("round " + std::to_string(round) + " item " + std::to_string(q));
      const TItemRec& item = *c.Items[q];
      bool anyValid = false;
      float weight = 0;
      for (int e = 1; e <= experts; ++e) {
        if (AssessmentOf(c, e, q)->Valid) {
          anyValid = true;
          weight += sweep.weights[e];
        }
      }
      // Differences are measured against the item's range, so one tolerance serves narrow and wide
      // items alike.
      const double width = static_cast<double>(item.IntrinsicHigh) - item.IntrinsicLow;
      const std::vector<float> literal = DmValues(c, q);
      for (int k = 0; k < c.Quantiles.Count; ++k) {
        const double d = std::fabs(static_cast<double>(bySweep[q - 1][k]) - literal[k]) / width;
        worstLiteral = std::max(worstLiteral, d);
        EXPECT_LE(d, 1e-5) << "quantile " << k + 1;
        // Without a valid assessor of positive weight there is no mixture to invert; the two
        // methods must still agree on such an item.
        if (!anyValid || weight == 0) continue;
        const long double exact = ExactQuantile(c, q, sweep.weights, c.Quantiles.Levels[k + 1]);
        const double e = std::fabs(static_cast<double>(bySweep[q - 1][k] - exact)) / width;
        worstExact = std::max(worstExact, e);
        EXPECT_LE(e, 1e-5) << "quantile " << k + 1 << " exact " << static_cast<double>(exact);
      }
    }
  }
  // Puts the largest differences into the test report, so that a slow loss of accuracy can be seen
  // before the limit of 1e-5 is reached.
  RecordProperty("WorstSweepVsLiteral", std::to_string(worstLiteral));
  RecordProperty("WorstSweepVsExact", std::to_string(worstExact));
  std::printf("worst relative differences: sweep-literal %.3g, sweep-exact %.3g\n", worstLiteral,
              worstExact);
}

TEST(CombineDecisionMaker, ItemWithoutWeightedAssessmentsStaysFinite) {
  // Every valid assessor of I1 has user weight 0: nothing to mix, and no
  // division by the zero total weight.
  Mixture m = Prepared(CaseBuilder()
                           .expert("A")
                           .expert("B")
                           .item("I1", "UNI")
                           .item("I2", "UNI")
                           .assess("A", "I1", {1.5f, 2.5f, 3.5f})
                           .assess("B", "I1", {1.5f, 2.5f})
                           .assess("A", "I2", {1.5f, 2.5f, 3.5f})
                           .assess("B", "I2", {1.5f, 2.5f, 3.5f}));
  // B's weight is positive but B has no valid assessment of I1, so the weights add up to 0 for I1
  // alone, while I2 is still mixed normally.
  m.c->Experts[1]->UserWeight = 0.0f;
  m.c->Experts[2]->UserWeight = 0.5f;
  for (bool literal : {false, true}) {
    m.eng.LiteralCombination = literal;
    CombineDecisionMaker(*m.c, m.eng);
    // No particular value is required here, only that neither method produces a NaN or an
    // infinity.
    for (float v : DmValues(*m.c, 1)) EXPECT_TRUE(std::isfinite(v));
  }
}

}  // namespace
}  // namespace orvane
