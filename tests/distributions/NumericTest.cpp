// The numeric routines of the distribution families against reference values
// computed independently with mpmath at 40 digits (ReferenceValues.inc, made
// by make_reference.py), and the guarantee that every valid input ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "distributions/ExcDistr.h"

namespace orvane {
namespace {

struct NormalRow {
  long double p, expected;
};
struct ChiRow {
  long double p, v, expected;
};
struct BetaRow {
  long double p, alpha, beta, expected;
};
struct IncBetaRow {
  long double x, alpha, beta, value, density;
};

#include "distributions/ReferenceValues.inc"

long double RelativeError(long double got, long double expected) {
  if (expected == 0) return std::fabs(got);
  return std::fabs(got / expected - 1);
}

void Report(const char* what, long double worst) {
  ::testing::Test::RecordProperty(what, std::to_string(static_cast<double>(worst)));
  std::printf("%s: %.3Lg\n", what, worst);
}

TEST(NormalQuantile, WithinAs70AccuracyOverBothTails) {
  long double worst = 0;
  for (const auto& r : kNormalRows) {
    SCOPED_TRACE(static_cast<double>(r.p));
    const long double err = std::fabs(NormalQuantile(r.p) - r.expected);
    worst = std::max(worst, err);
    EXPECT_LT(err, 1e-7L);
  }
  Report("worst_absolute_error_normal_quantile", worst);
}

TEST(NormalQuantile, CentreIsExactlyZeroAndEndsAreInfinite) {
  EXPECT_EQ(NormalQuantile(0.5L), 0.0L);
  EXPECT_NEAR(static_cast<double>(NormalQuantile(0.95L)), 1.6448536, 5e-8);
  EXPECT_EQ(NormalQuantile(0.0L), -INFINITY);
  EXPECT_EQ(NormalQuantile(1.0L), INFINITY);
}

TEST(ChiSquareQuantile, WithinToleranceOnEverySideOfItsBranches) {
  long double worst = 0;
  for (const auto& r : kChiRows) {
    SCOPED_TRACE("p=" + std::to_string(static_cast<double>(r.p)) +
                 " v=" + std::to_string(static_cast<double>(r.v)));
    const long double err = RelativeError(ChiSquareQuantile(r.p, r.v), r.expected);
    worst = std::max(worst, err);
    EXPECT_LT(err, 5e-6L);
  }
  Report("worst_relative_error_chi_square_quantile", worst);
}

TEST(ChiSquareQuantile, OutOfRangeInputGivesZero) {
  struct Case {
    long double p, v;
  };
  const Case cases[] = {{0.999998L, 3}, {0.9999999L, 3}, {2e-6L, 3}, {1e-9L, 3},
                        {0.5L, 0},      {0.5L, -2},      {0.0L, 3},  {1.0L, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<double>(c.p));
    EXPECT_EQ(ChiSquareQuantile(c.p, c.v), 0.0L);
  }
  // Just inside the range the quantile is computed.
  EXPECT_NEAR(static_cast<double>(ChiSquareQuantile(0.999997L, 3)), 28.3955, 1e-3);
}

TEST(BetaQuantile, WithinToleranceForShapesHalfToFifty) {
  long double worst = 0;
  for (const auto& r : kBetaRows) {
    SCOPED_TRACE("p=" + std::to_string(static_cast<double>(r.p)) +
                 " a=" + std::to_string(static_cast<double>(r.alpha)) +
                 " b=" + std::to_string(static_cast<double>(r.beta)));
    const long double err = RelativeError(BetaQuantile(r.p, r.alpha, r.beta), r.expected);
    worst = std::max(worst, err);
    EXPECT_LT(err, 1e-7L);
  }
  Report("worst_relative_error_beta_quantile", worst);
}

TEST(BetaQuantile, EndsOfTheUnitIntervalAreExact) {
  EXPECT_EQ(BetaQuantile(0, 2, 3), 0.0L);
  EXPECT_EQ(BetaQuantile(1, 2, 3), 1.0L);
  // Newton from the start 0.5 lands exactly on p for the uniform shapes.
  for (long double p : {1e-30L, 1e-4L, 0.05L, 0.5L, 0.95L}) {
    SCOPED_TRACE(static_cast<double>(p));
    EXPECT_NEAR(static_cast<double>(BetaQuantile(p, 1, 1)), static_cast<double>(p),
                1e-15 * static_cast<double>(p));
  }
}

TEST(BetaStart, ApproximatesTheQuantileAndClampsTheTails) {
  EXPECT_EQ(BetaStart(1e-10L, 3, 4), 0.0L);
  EXPECT_EQ(BetaStart(1e-11L, 3, 4), 0.0L);
  EXPECT_EQ(BetaStart(0.9999999999L, 3, 4), 1.0L);
  // Abramowitz and Stegun 26.5.22 is a start value: good to several per cent
  // for shapes above 1 at the usual levels.
  for (const auto& r : kBetaRows) {
    if (!(r.alpha >= 2 && r.beta >= 2 && r.p >= 0.05L && r.p <= 0.95L)) continue;
    SCOPED_TRACE("p=" + std::to_string(static_cast<double>(r.p)) +
                 " a=" + std::to_string(static_cast<double>(r.alpha)) +
                 " b=" + std::to_string(static_cast<double>(r.beta)));
    EXPECT_LT(RelativeError(BetaStart(r.p, r.alpha, r.beta), r.expected), 0.1L);
  }
}

TEST(IncompleteBeta, MatchesReferenceOnBothSidesOfTheSwitch) {
  long double worstValue = 0, worstDensity = 0;
  for (const auto& r : kIncBetaRows) {
    SCOPED_TRACE("x=" + std::to_string(static_cast<double>(r.x)) +
                 " a=" + std::to_string(static_cast<double>(r.alpha)) +
                 " b=" + std::to_string(static_cast<double>(r.beta)));
    const long double errValue = RelativeError(IncompleteBeta(r.x, r.alpha, r.beta), r.value);
    const long double errDensity = RelativeError(BetaDensity(r.x, r.alpha, r.beta), r.density);
    worstValue = std::max(worstValue, errValue);
    worstDensity = std::max(worstDensity, errDensity);
    EXPECT_LT(errValue, 1e-12L);
    // The density carries the rounding of ln Gamma at alpha + beta (about 500).
    EXPECT_LT(errDensity, 1e-11L);
  }
  Report("worst_relative_error_incomplete_beta", worstValue);
  Report("worst_relative_error_beta_density", worstDensity);
}

TEST(BetaDensity, ShapeOneIsFiniteAtTheEnds) {
  EXPECT_EQ(BetaDensity(0, 1, 1), 1.0L);
  EXPECT_NEAR(static_cast<double>(BetaDensity(0, 1, 3)), 3.0, 1e-15);
  EXPECT_NEAR(static_cast<double>(BetaDensity(1, 3, 1)), 3.0, 1e-15);
}

TEST(Power, NegativeBasesNeedWholeExponents) {
  struct Case {
    long double base, e, expected;
  };
  const Case cases[] = {
      {2, 10, 1024}, {4, 0.5L, 2},    {0, 3, 0},         {0, 0.5L, 0},         {-2, 3, -8},
      {-2, 2, 4},    {-2, -1, -0.5L}, {-8, 1.0L / 3, 0}, {-2, 3 + 1e-10L, -8}, {-2, 3 + 1e-8L, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(static_cast<double>(c.base)) + "^" +
                 std::to_string(static_cast<double>(c.e)));
    EXPECT_NEAR(static_cast<double>(Power(c.base, c.e)), static_cast<double>(c.expected),
                1e-8 * std::fabs(static_cast<double>(c.expected)));
  }
}

// Levels a case can hold: whole and fractional percentages down to 0.01 %,
// and the single-precision neighbours of the chi-square cut-offs.
std::vector<long double> GridLevels() {
  std::vector<long double> levels;
  for (float p : {1e-7f, 2.1e-6f, 1e-4f, 1e-3f, 0.01f, 0.05f, 0.1f, 0.25f, 0.5f, 0.75f, 0.9f, 0.95f,
                  0.99f, 0.999f, 0.9999f, 0.999997f, 0.99999994f}) {
    levels.push_back(p);
  }
  return levels;
}

std::vector<long double> GridShapes() {
  std::vector<long double> shapes;
  for (int i = 0; i <= 30; ++i) shapes.push_back(std::pow(10.0L, -2 + 5.0L * i / 30));
  return shapes;
}

// Every shape from 0.01 to 1000 at every level must give a result, and the
// quantiles must not decrease with the level.
TEST(Termination, GammaAndBetaQuantilesEndOnAGridOfShapes) {
  const auto levels = GridLevels();
  const auto shapes = GridShapes();
  for (long double k : shapes) {
    long double previous = 0;
    for (long double p : levels) {
      const long double ch = ChiSquareQuantile(p, 2 * k);
      ASSERT_TRUE(std::isfinite(ch) && ch >= 0) << "k=" << static_cast<double>(k);
      if (ch == 0) continue;  // the cut-offs of the chi-square quantile
      EXPECT_GE(ch, previous * (1 - 1e-5L)) << "k=" << static_cast<double>(k);
      previous = ch;
    }
  }
  for (long double a : shapes) {
    for (long double b : shapes) {
      long double previous = 0;
      for (long double p : levels) {
        const long double x = BetaQuantile(p, a, b);
        ASSERT_TRUE(x >= 0 && x <= 1)
            << "a=" << static_cast<double>(a) << " b=" << static_cast<double>(b);
        EXPECT_GE(x, previous * (1 - 1e-6L))
            << "a=" << static_cast<double>(a) << " b=" << static_cast<double>(b);
        previous = x;
      }
    }
  }
}

// Shapes far beyond any sensible value are still valid parameters; their
// quantiles must end too (the series behind them would otherwise run for
// hours or for ever).
TEST(Termination, AbsurdShapesEnd) {
  EXPECT_NEAR(static_cast<double>(ChiSquareQuantile(0.5L, 2e18L) / 2e18L), 1.0, 1e-9);
  EXPECT_NEAR(static_cast<double>(ChiSquareQuantile(0.05L, 2e6L)), 1996711.43, 0.5);
  const long double x = BetaQuantile(2.1e-6L, 1, 1e20L);
  EXPECT_TRUE(std::isnan(x) || (x >= 0 && x <= 1));
}

}  // namespace
}  // namespace orvane
