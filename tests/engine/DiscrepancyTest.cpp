// Discrepancy: the relative information between two piecewise-uniform
// distributions, its per-assessment values and the means per record.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <vector>

#include "EngineFixtures.h"

namespace orvane {
namespace {

using Values = std::array<float, MaxQuantiles + 2>;

// Copies k = 0.. into slots 1.., the 1-based layout that RelInfoBetween and Reference read. Slot 0
// and the slots after the last value stay 0, so v may hold at most MaxQuantiles values if a slot
// is to remain behind them.
Values Quantiles(std::vector<float> v) {
  Values out{};
  for (std::size_t k = 0; k < v.size(); ++k) out[k + 1] = v[k];
  return out;
}

// Count and the 1-based Levels must be set before UpdateMasses, which derives the mass of each of
// the Count + 1 intervals from them. Levels 0.05, 0.5, 0.95 give masses 0.05, 0.45, 0.45, 0.05 in
// slots 1 to 4.
std::array<float, MaxQuantiles + 2> Masses(const std::vector<float>& levels) {
  TQuantileSet q;
  q.Count = static_cast<Int16>(levels.size());
  for (std::size_t k = 0; k < levels.size(); ++k) q.Levels[k + 1] = levels[k];
  UpdateMasses(q);
  return q.Mass;
}

TEST(RelInfoBetween, WorkedValues) {
  const auto mass = Masses({0.05f, 0.5f, 0.95f});
  struct Row {
    const char* name;
    std::vector<float> a, b;
    // With log set, quantiles and bounds are still passed in original units; RelInfoBetween takes
    // the logarithms itself. The logs in the LOG row are the UNI numbers divided by 10, which
    // leaves the result unchanged because lengths shrink by the factor by which both densities
    // grow.
    bool log;
    float upper, lower;
    double expected;
  };
  const Row rows[] = {
      // The integral of f ln(f/g) over [5.5, 65.5], mpmath: 0.7104485524.
      {"expert against the DM",
       {10.5f, 20.5f, 30.5f},
       {11.4231f, 35.5f, 59.5769f},
       false,
       65.5f,
       5.5f,
       0.7104485524},
      {"identical distributions",
       {10.5f, 20.5f, 30.5f},
       {10.5f, 20.5f, 30.5f},
       false,
       65.5f,
       5.5f,
       0.0},
      // On the logarithmic scale the LOG pair is the UNI pair above.
      {"LOG on the log scale",
       {std::exp(10.5f / 10), std::exp(20.5f / 10), std::exp(30.5f / 10)},
       {std::exp(11.4231f / 10), std::exp(35.5f / 10), std::exp(59.5769f / 10)},
       true,
       std::exp(6.55f),
       std::exp(0.55f),
       0.7104485524},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // The measure is not symmetric: the first set of quantiles supplies f, the last one g. The
    // upper bound comes before the lower one.
    EXPECT_NEAR(RelInfoBetween(3, mass, Quantiles(r.a), r.log, r.upper, r.lower, Quantiles(r.b)),
                r.expected, 2e-5);
  }
}

// The same integral by an independent route: merge both breakpoint lists and
// sum length * f * ln(f/g) over the pieces, in long double.
long double Reference(int n, const std::array<float, MaxQuantiles + 2>& mass, const Values& a,
                      const Values& b, float upper, float lower) {
  // With the bounds at both ends, interval k runs from x[k - 1] to x[k] and carries mass[k], for k
  // = 1 to n + 1.
  std::vector<long double> xa = {lower}, xb = {lower};
  for (int k = 1; k <= n; ++k) {
    xa.push_back(a[k]);
    xb.push_back(b[k]);
  }
  xa.push_back(upper);
  xb.push_back(upper);
  // Between two neighbouring cuts both densities are constant, so length * f * ln(f/g) is exact
  // there and no numerical integration is needed.
  std::vector<long double> cuts = xa;
  cuts.insert(cuts.end(), xb.begin(), xb.end());
  std::sort(cuts.begin(), cuts.end());
  auto density = [&](const std::vector<long double>& x, long double at) {
    for (int k = 1; k <= n + 1; ++k) {
      if (at < x[k]) return mass[k] / (x[k] - x[k - 1]);
    }
    // Reached only for a point at or above the upper bound, which a midpoint between two distinct
    // cuts never is.
    return static_cast<long double>(mass[n + 1]) / (x[n + 1] - x[n]);
  };
  long double sum = 0;
  for (std::size_t i = 1; i < cuts.size(); ++i) {
    // Both lists contain the two bounds, and sometimes a shared breakpoint, so equal neighbours
    // are normal. Skipping them keeps each midpoint strictly inside one interval of either
    // distribution.
    if (!(cuts[i] > cuts[i - 1])) continue;
    const long double mid = (cuts[i] + cuts[i - 1]) / 2;
    const long double f = density(xa, mid), g = density(xb, mid);
    sum += (cuts[i] - cuts[i - 1]) * f * std::log(f / g);
  }
  return sum;
}

TEST(RelInfoBetween, AgreesWithTheMergedIntegralOnRandomPairs) {
  // The fixed seed repeats the same sequence on every run, so the round number in a failure
  // message is enough to find the pair again.
  std::mt19937 rng(3);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  const std::vector<std::vector<float>> levelSets = {{0.05f, 0.5f, 0.95f},
                                                     {0.1f, 0.3f, 0.5f, 0.7f, 0.9f}};
  for (int round = 0; round < 200; ++round) {
    const auto& levels = levelSets[round % 2];
    const int n = static_cast<int>(levels.size());
    const auto mass = Masses(levels);
    const float lower = 0, upper = 100;
    std::vector<float> va, vb;
    for (int k = 0; k < n; ++k) {
      // Values lie between 1 and 99, inside the bounds 0 and 100, so the outermost intervals are
      // at least about 1 wide and their densities stay finite.
      va.push_back(1 + 98 * unit(rng));
      // Now and then a shared breakpoint.
      vb.push_back(unit(rng) < 0.3f ? va.back() : 1 + 98 * unit(rng));
    }
    // Sorting comes after both lists are drawn, so a shared breakpoint may end up at different
    // positions in the two lists, for instance second in one and third in the other.
    std::sort(va.begin(), va.end());
    std::sort(vb.begin(), vb.end());
    const Values a = Quantiles(va), b = Quantiles(vb);
    const double expected = static_cast<double>(Reference(n, mass, a, b, upper, lower));
    // The tolerance is about 1e-5 absolute for small results and grows in proportion for large
    // ones, where float rounding weighs more.
    EXPECT_NEAR(RelInfoBetween(n, mass, a, false, upper, lower, b), expected, 1e-5 * (1 + expected))
        << "round " << round;
  }
}

TEST(Discrepancies, PerAssessmentAndMeans) {
  // A equals the DM it makes with B on I1 only in being one of two experts:
  // run equal weights with discrepancy on and check against RelInfoBetween.
  auto c = test::CaseBuilder()
               .expert("A")
               .expert("B")
               .item("S1", "UNI", 15.0f)
               .item("S2", "UNI", 45.0f)
               .item("T1", "UNI")
               .assess("A", "S1", {10.5f, 20.5f, 30.5f})
               .assess("B", "S1", {40.5f, 50.5f, 60.5f})
               .assess("A", "S2", {10.5f, 20.5f, 30.5f})
               .assess("B", "S2", {40.5f, 50.5f, 60.5f})
               .assess("A", "T1", {1.5f, 2.5f, 3.5f})
               .assess("B", "T1", {1.5f, 2.5f})
               .build();
  // Creates the DM as expert 3, after A and B, so it has to precede the run and the call of Dm
  // below.
  test::PrepareRun(*c);
  c->Settings.WeightMethod = WeightEqual;
  c->Settings.DmOptimisation = false;
  c->Settings.Discrepancy = true;
  TEngine eng = test::QuietEngine();
  ClearDiscrepancies(*c);
  ASSERT_EQ(RunEngine(*c, eng), RunOk);
  const int dm = test::Dm(*c);
  const TAssessRec& a1 = *AssessmentOf(*c, 1, 1);
  // Both bounds and DM match the first worked row: the quantiles span 10.5 to 60.5, and a tenth of
  // that on each side gives 5.5 and 65.5. At 11.4231 A has reached 0.0915 and B 0.0085, whose mean
  // is the DM's 5 % point.
  EXPECT_NEAR(a1.RelInfoToDm, 0.7104485524, 1e-4);
  // B's assessment of T1 is invalid: 0 there, and T1 does not count in its means.
  EXPECT_EQ(AssessmentOf(*c, 2, 3)->RelInfoToDm, 0.0f);
  // A is the only valid assessor of T1, so the DM is A there: discrepancy 0.
  EXPECT_NEAR(AssessmentOf(*c, 1, 3)->RelInfoToDm, 0.0f, 1e-5);
  const TExpertRec& b = *c->Experts[2];
  const float b1 = AssessmentOf(*c, 2, 1)->RelInfoToDm, b2 = AssessmentOf(*c, 2, 2)->RelInfoToDm;
  // T1 drops out for B, so the mean over all items and the mean over items with a realisation both
  // rest on S1 and S2 and must agree.
  EXPECT_FLOAT_EQ(b.RelInfoToDmTotal, (b1 + b2) / 2);
  EXPECT_FLOAT_EQ(b.RelInfoToDmRealiz, (b1 + b2) / 2);
  const TExpertRec& a = *c->Experts[1];
  // S1 and S2 carry the same quantiles, and both realisations lie within their span, so A's value
  // on S2 equals a1 and counts twice. With T1 near 0 the mean is about 2 * 0.7104 / 3 = 0.474.
  EXPECT_FLOAT_EQ(a.RelInfoToDmTotal,
                  (a1.RelInfoToDm * 2 + AssessmentOf(*c, 1, 3)->RelInfoToDm) / 3);
  // The DM compared with itself gives exactly 0, not the missing marker.
  EXPECT_EQ(c->Experts[dm]->RelInfoToDmTotal, 0.0f);
  EXPECT_EQ(c->Experts[dm]->RelInfoToDmRealiz, 0.0f);
}

TEST(Discrepancies, OnlyWithTheOptionAndOutsideRobustness) {
  struct Row {
    const char* name;
    bool option, robustness, computed;
  };
  const Row rows[] = {
      {"option on", true, false, true},
      {"option off", false, false, false},
      {"during a robustness analysis", true, true, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    auto c = test::CaseBuilder()
                 .expert("A")
                 .expert("B")
                 .item("I1", "UNI")
                 .assess("A", "I1", {10.5f, 20.5f, 30.5f})
                 .assess("B", "I1", {40.5f, 50.5f, 60.5f})
                 .build();
    test::PrepareRun(*c);
    c->Settings.WeightMethod = WeightEqual;
    c->Settings.DmOptimisation = false;
    c->Settings.Discrepancy = r.option;
    c->Settings.RobustnessDone = r.robustness;
    TEngine eng = test::QuietEngine();
    ClearDiscrepancies(*c);
    ASSERT_EQ(RunEngine(*c, eng), RunOk);
    // Experts 1 and 2 are A and B, 3 is the DM. Comparing the two conditions checks both
    // directions: computed rows must not hold MissingThreshold, the others must hold exactly that.
    for (int e = 1; e <= 3; ++e) {
      EXPECT_EQ(c->Experts[e]->RelInfoToDmTotal == MissingThreshold, !r.computed) << e;
      EXPECT_EQ(c->Experts[e]->RelInfoToDmRealiz == MissingThreshold, !r.computed) << e;
    }
  }
}

}  // namespace
}  // namespace orvane
