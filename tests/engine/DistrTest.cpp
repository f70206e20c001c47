// ln Gamma, the incomplete gamma function and the chi-square distribution
// function against reference values computed independently at 40 digits.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/Distr.h"

namespace orvane {
namespace {

// The values carry the L suffix because an unsuffixed literal would be rounded to double before it
// reaches the long double field.
struct LogGammaRow {
  long double x, expected;
};
// Rows on both sides of every branch boundary (2.2204e-16, 0.5, 0.6796875,
// 1.5, 4, 12) and far into the asymptotic branch.
constexpr LogGammaRow kLogGammaRows[] = {
    {1e-20L, 46.051701859880913680354056937L},
    {2.2e-16L, 36.0529041275404606478392327519L},
    {2.3e-16L, 36.0084523649696268047394989705L},
    {1e-10L, 23.0258509298827352736979859311L},
    {0.1L, 2.25271265173420595986970164637L},
    {0.4999L, 0.572561318604118437519272886823L},
    {0.5L, 0.572364942924700087071713675677L},
    {0.5001L, 0.572168616593304553813394206261L},
    {0.6796L, 0.286354732245463600307450259336L},
    {0.6797L, 0.286226825614630157402816541158L},
    {1L, 0.0L},
    {1.4999L, -0.120785881958493938628636569797L},
    {1.5L, -0.120782237635245222345518445782L},
    {1.5001L, -0.120778583963974488873181913369L},
    {2L, 0.0L},
    {3.9999L, 1.7916338588803399395930974814L},
    {4L, 1.79175946922805500081247735838L},
    {4.0001L, 1.79188508241399961977688822403L},
    {7.5L, 7.53436423675873295515836763244L},
    {11.999L, 17.4998652276461043853066687783L},
    {12L, 17.5023078458738858392876529072L},
    {12.001L, 17.5047505510035402742114640373L},
    {13L, 19.9872144956618861495173623871L},
    {25L, 54.7847293981123191900933440836L},
    {100L, 359.13420536957539877604401046L},
    {1000L, 5905.22042320918121182607691236L},
    {1e6L, 12815504.569147611659976971785L},
};

TEST(LogGamma, MatchesReferenceAcrossAllBranches) {
  long double worst = 0;
  for (const auto& r : kLogGammaRows) {
    SCOPED_TRACE(static_cast<double>(r.x));
    const long double got = LogGamma(r.x);
    // The error is relative for expected values above 1 in size and absolute below. Dividing by
    // the expected value alone would fail at x = 1 and x = 2, where ln Gamma is 0.
    const long double err = std::fabs(got - r.expected) / std::max(1.0L, std::fabs(r.expected));
    worst = std::max(worst, err);
    EXPECT_LT(err, 1e-15L) << "got " << static_cast<double>(got);
  }
  // Stores the largest error in the test report even when every row passes, so a loss of accuracy
  // shows before the limit is reached.
  RecordProperty("worst_relative_error", std::to_string(static_cast<double>(worst)));
}

// Zero is a convention for arguments outside the domain, not a mathematical value: Gamma has a
// pole at -3, and ln|Gamma(-0.5)| is about 1.266. The comparison is exact because no computation
// should take place.
TEST(LogGamma, NegativeArgumentGivesZero) {
  EXPECT_EQ(LogGamma(-3.0L), 0.0L);
  EXPECT_EQ(LogGamma(-0.5L), 0.0L);
}

// expected is the regularised lower function P(a, x), which runs from 0 to 1. For a = 1 it is 1 -
// exp(-x), so the row with x = 2 holds 0.8647.
struct GammaPRow {
  long double a, x, expected;
};
// Rows on both sides of x = a + 1, where the series gives way to the
// continued fraction.
constexpr GammaPRow kGammaPRows[] = {
    {0.5L, 0.1L, 0.345279153981422970596764070637L},
    {0.5L, 1.4999L, 0.916725203962515839469304137629L},
    {0.5L, 1.5L, 0.916735483336449598145080679501L},
    {0.5L, 10L, 0.999992255783568955916362323619L},
    {1L, 2L, 0.864664716763387308106000505028L},
    {1.5L, 2.4999L, 0.828188210134891967165618337104L},
    {1.5L, 2.5L, 0.828202855703266864936393347817L},
    {1.5L, 2.5001L, 0.828217500100043157440623095142L},
    {3L, 3.99L, 0.760427777162634786647936237569L},
    {3L, 4L, 0.761896694446455656181665723448L},
    {3L, 4.01L, 0.763358285489984166204014735362L},
    {12.5L, 5L, 0.00334735926626093040395091237688L},
    {12.5L, 13.5L, 0.64411546973881336403151168942L},
    {12.5L, 30L, 0.999895445138684735273229524135L},
    {0.5L, 1e-8L, 0.000112837916333424869486157530089L},
    {5L, 100L, 1.0L},
};

TEST(IncompleteGammaP, MatchesReferenceOnBothSidesOfTheBranch) {
  for (const auto& r : kGammaPRows) {
    // The same a occurs in several rows, so the trace names both arguments.
    SCOPED_TRACE(testing::Message()
                 << "a=" << static_cast<double>(r.a) << " x=" << static_cast<double>(r.x));
    // The tolerance is absolute. For the smallest expected value, about 1.1e-4, it still demands
    // roughly ten correct digits.
    EXPECT_NEAR(static_cast<double>(IncompleteGammaP(r.a, r.x)), static_cast<double>(r.expected),
                1e-14);
  }
}

// P(a, 0) is 0 for every positive a, and a slightly negative x, such as rounding may leave, must
// give the same exact 0 and not a NaN.
TEST(IncompleteGammaP, ZeroAndNegativeArgumentsGiveZero) {
  for (long double a : {0.5L, 1.0L, 7.5L, 12.5L}) {
    EXPECT_EQ(IncompleteGammaP(a, 0.0L), 0.0L);
    EXPECT_EQ(IncompleteGammaP(a, -1e-18L), 0.0L);
  }
}

TEST(ChiSquareCdf, KnownValues) {
  EXPECT_EQ(ChiSquareCdf(3, 0), 0.0L);
  // 7.81473 is the 95 % point for 3 degrees of freedom, rounded to five decimals. The density
  // there is about 0.022, so the rounding shifts the result by about 1e-7 at most, well within
  // 1e-6.
  EXPECT_NEAR(static_cast<double>(ChiSquareCdf(3, 7.81473L)), 0.95, 1e-6);
  // With 2 degrees of freedom the distribution function has the closed form 1 - exp(-x / 2), so no
  // table is needed. It equals P(1, x / 2), and 3.9, 4.0 and 4.1 give 1.95, 2 and 2.05, on both
  // sides of the change of method at a + 1 = 2.
  for (long double x : {0.01L, 0.5L, 1.0L, 3.9L, 4.0L, 4.1L, 20.0L}) {
    SCOPED_TRACE(static_cast<double>(x));
    EXPECT_NEAR(static_cast<double>(ChiSquareCdf(2, x)), static_cast<double>(1 - std::exp(-x / 2)),
                1e-15);
  }
}

}  // namespace
}  // namespace orvane
