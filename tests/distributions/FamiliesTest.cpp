// The ten families: their texts, defaults, parameter lists, validity rules,
// quantiles and the fit from quantiles. Expected quantiles were computed with
// mpmath at the single-precision levels a case holds.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "distributions/ExcDistr.h"

namespace orvane {
namespace {

// Fills positions 1 to Count and leaves position 0 alone, because the library's lists count from
// 1. Levels({0.5f}) gives Count 1 with the level in Levels[1].
TQuantileSet Levels(std::vector<float> levels) {
  TQuantileSet q;
  q.Count = static_cast<Int16>(levels.size());
  for (std::size_t k = 0; k < levels.size(); ++k) q.Levels[k + 1] = levels[k];
  return q;
}

// These are floats, so the levels are not exactly 5 and 95 %: 0.95f is slightly below 0.95. The
// expected normal quantiles further down therefore differ in size, -1.64485362 against 1.64485351,
// and must not be replaced by textbook values.
const TQuantileSet kDefaultLevels = Levels({0.05f, 0.5f, 0.95f});

// The arguments p1 to p4 land in slots 1 to 4, which is storage order and not the order of the
// dialog. A triangular a, for instance, is passed as p3 and its m as p2.
TDistribution Make(int kind, double p1, double p2 = 0, double p3 = 0, double p4 = 0) {
  TDistribution d;
  d.Kind = static_cast<std::uint8_t>(kind);
  d.Param = {0, p1, p2, p3, p4};
  return d;
}

// Builds a list in dialog order from position 1. Positions beyond the given values are zero, which
// a row with fewer values than its family has parameters would pass on as real zeros.
TRealList List(std::vector<long double> values) {
  TRealList w{};
  for (std::size_t k = 0; k < values.size(); ++k) w[k + 1] = values[k];
  return w;
}

TEST(Families, NamesLabelsAndMessagesAreTheDialogTexts) {
  struct Row {
    int kind;
    const char* name;
    std::vector<const char*> labels;
    const char* message;
  };
  const Row rows[] = {
      {0, "Constant", {"Constant"}, "             Constant > 0 "},
      {1, "Uniform", {"Lower Bound", "Upper Bound"}, "    Upper Bound > Lower Bound > 0 "},
      {2,
       "Log Uniform",
       {"Log Lower Bound", "Log Upper Bound"},
       " Log Upper Bound > Log Lower Bound > 0 "},
      {3, "Normal", {"Mean", "Deviation"}, "             Deviation > 0"},
      {4, "Log Normal", {"Median", "Error Factor"}, "     MEDIAN > 0, ERRORFACTOR > 1"},
      {5, "Exponential", {"Failure Rate", "Location"}, "    Failure Rate > 0, Location >= 0"},
      {6, "Gamma", {"Shape", "Scale", "Location"}, "  Shape > 0, Scale > 0, Location >= 0"},
      {7, "Weibull", {"Shape", "Scale", "Location"}, "  Shape > 0, Scale > 0, Location >= 0"},
      {8,
       "Beta",
       {"alpha", "beta", "Lower Bound", "Upper Bound"},
       "  alpha > 0, beta > 0, Upper Bound > a"},
      {9, "Triangular", {"a", "m", "b"}, "        a <= m < b or a < m <= b "},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(FamilyName(r.kind), r.name);
    EXPECT_EQ(ParamCount(r.kind), static_cast<int>(r.labels.size()));
    for (std::size_t k = 0; k < r.labels.size(); ++k) {
      EXPECT_EQ(ParamLabel(r.kind, static_cast<int>(k) + 1), r.labels[k]);
    }
    // Asking for one label past the last must give an empty text, so a caller can probe beyond a
    // family's parameters.
    EXPECT_EQ(ParamLabel(r.kind, static_cast<int>(r.labels.size()) + 1), "");
    EXPECT_EQ(ParamMessage(r.kind), r.message);
    EXPECT_EQ(FamilyFromText(r.name), r.kind);
    // The family's number written as text is accepted as well as its name: "4" and "Log Normal"
    // both give 4.
    EXPECT_EQ(FamilyFromText(std::to_string(r.kind)), r.kind);
  }
  EXPECT_EQ(ParamCount(NoDistribution), 0);
  EXPECT_EQ(FamilyName(NoDistribution), "");
  // Case does not matter, but the blank inside the name does: "LogNormal" is among the refused
  // texts below.
  EXPECT_EQ(FamilyFromText("log normal"), DistLogNormal);
  // Numbers are refused outside 0 to 9, and blanks are not trimmed, so "Normal " fails although
  // "Normal" is a name.
  for (const char* bad : {"", "LogNormal", "10", "11", "-1", "Normal "}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(FamilyFromText(bad), -1);
  }
}

// Every slot starts at 7, a value that is no family's default, so a 7 afterwards proves that the
// slot was not written. The last two rows show that a kind without a family is still stored in
// Kind while slots 1 to 4 stay as they were.
TEST(SetDefaultParameters, WritesOnlyTheFamilysSlots) {
  struct Row {
    int kind;
    std::array<double, 5> expected;  // 7 marks a slot that must keep its value
  };
  const Row rows[] = {
      {0, {0, 1, 7, 7, 7}},
      {1, {0, 0, 1, 7, 7}},
      {2, {0, static_cast<double>(0.0001L), 1, 7, 7}},
      {3, {0, 0, 1, 7, 7}},
      {4, {0, 1, 2, 7, 7}},
      {5, {0, 100, 7, 7, 0}},
      {6, {0, 10, static_cast<double>(0.001L), 7, 0}},
      {7, {0, 7, 1, 1, 0}},
      {8, {0, 2, 2, 0, 1}},
      {9, {0, 7, 0.5, 0, 1}},
      {NoDistribution, {0, 7, 7, 7, 7}},
      {10, {0, 7, 7, 7, 7}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.kind);
    TDistribution d = Make(DistGamma, 7, 7, 7, 7);
    SetDefaultParameters(r.kind, d);
    EXPECT_EQ(d.Kind, r.kind);
    for (int slot = 1; slot <= 4; ++slot) EXPECT_EQ(d.Param[slot], r.expected[slot]) << slot;
  }
}

// The slots hold 11 to 14, so each expected number names the slot it came from. Weibull {12, 13,
// 14} skips slot 1, and triangular {13, 12, 14} reads a from slot 3, m from slot 2 and b from slot
// 4. The constant is left out because its list repeats one value and has a test of its own.
TEST(ParameterLists, FollowTheDialogOrderOfSlots) {
  struct Row {
    int kind;
    std::vector<long double> list;  // dialog order, from slots 1..4 = 11, 12, 13, 14
  };
  const Row rows[] = {
      {1, {11, 12}},     {2, {11, 12}},     {3, {11, 12}},         {4, {11, 12}},     {5, {11, 14}},
      {6, {11, 12, 14}}, {7, {12, 13, 14}}, {8, {11, 12, 13, 14}}, {9, {13, 12, 14}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.kind);
    const TDistribution d = Make(r.kind, 11, 12, 13, 14);
    const TRealList w = ParamsToList(d, 3);
    for (std::size_t k = 0; k < r.list.size(); ++k) EXPECT_EQ(w[k + 1], r.list[k]) << k + 1;
    // The position after the last parameter must be zero, so nothing from an unused slot leaks
    // into the list.
    EXPECT_EQ(w[r.list.size() + 1], 0.0L);

    // Back into slots: only the family's slots change.
    TDistribution back = Make(r.kind, 7, 7, 7, 7);
    ListToParams(w, back);
    for (int k = 1; k <= ParamCount(r.kind); ++k) {
      // ParamSlot has to be the inverse of the order ParamsToList used. For triangular, k = 1 must
      // lead to slot 3, which then holds 13 again.
      EXPECT_EQ(back.Param[ParamSlot(r.kind, k)], static_cast<double>(r.list[k - 1]));
    }
    // No list value is 7, so counting the sevens counts the slots that were not written. Gamma has
    // three parameters and must leave exactly one.
    int untouched = 0;
    for (int slot = 1; slot <= 4; ++slot) untouched += back.Param[slot] == 7;
    EXPECT_EQ(untouched, 4 - ParamCount(r.kind));
  }
}

TEST(ParameterLists, ConstantFillsEveryQuantilePosition) {
  // The second argument is the number of positions to fill for a constant: with 5, positions 1 to
  // 5 hold 4.5 and position 6 stays zero.
  const TRealList w = ParamsToList(Make(DistConstant, 4.5), 5);
  for (int k = 1; k <= 5; ++k) EXPECT_EQ(w[k], 4.5L) << k;
  EXPECT_EQ(w[6], 0.0L);
}

// The list holds long doubles and the slots doubles, so 0.1L is rounded on storing. The last check
// can only hold where long double is wider than double.
TEST(ParameterLists, StoringRoundsToTheSlotsPrecision) {
  TDistribution d = Make(DistNormal, 0, 0);
  TRealList w{};
  w[1] = 0.1L;  // not a double
  w[2] = 1;
  ListToParams(w, d);
  EXPECT_EQ(d.Param[1], 0.1);
  EXPECT_NE(static_cast<long double>(d.Param[1]), 0.1L);
}

// The result is 0 for valid parameters, otherwise the dialog position, from 1, of the first one
// that fails. Gamma {0, 0, -1} breaks all three rules and reports 1. A rule between two bounds
// blames the upper one: uniform {1, 1} reports 2 and beta {2, 2, 1, 1} reports 4. For the
// triangle, the faults listed are all reported at m, position 2.
TEST(CheckParameters, ReportsThePositionAtFault) {
  struct Row {
    const char* name;
    int kind;
    std::vector<long double> w;
    int expected;
  };
  const Row rows[] = {
      {"constant is always valid", 0, {-5}, 0},
      {"uniform", 1, {0, 1}, 0},
      {"uniform equal bounds", 1, {1, 1}, 2},
      {"uniform negative bounds are allowed", 1, {-3, -2}, 0},
      {"log uniform", 2, {0.0001L, 1}, 0},
      {"log uniform zero lower", 2, {0, 1}, 1},
      {"log uniform lower test first", 2, {-1, -2}, 1},
      {"log uniform reversed", 2, {2, 1}, 2},
      {"normal", 3, {-4, 0.5L}, 0},
      {"normal zero deviation", 3, {0, 0}, 2},
      {"log normal", 4, {1, 2}, 0},
      {"log normal zero median", 4, {0, 2}, 1},
      {"log normal error factor 1", 4, {1, 1}, 2},
      {"exponential location 0", 5, {100, 0}, 0},
      {"exponential zero rate", 5, {0, 0}, 1},
      {"exponential negative location", 5, {1, -0.5L}, 2},
      {"gamma defaults", 6, {10, 0.001L, 0}, 0},
      {"gamma zero scale", 6, {10, 0, 0}, 2},
      {"gamma zero shape first", 6, {0, 0, -1}, 1},
      {"gamma negative location", 6, {1, 1, -1}, 3},
      {"weibull zero shape", 7, {0, 1, 0}, 1},
      {"weibull negative location", 7, {1, 1, -1e-9L}, 3},
      {"beta", 8, {2, 2, 0, 1}, 0},
      {"beta zero beta", 8, {2, 0, 0, 1}, 2},
      {"beta equal bounds", 8, {2, 2, 1, 1}, 4},
      {"triangular", 9, {0, 0.5L, 1}, 0},
      {"triangular a = m < b", 9, {0, 0, 1}, 0},
      {"triangular a < m = b", 9, {0, 1, 1}, 0},
      {"triangular a = m = b", 9, {1, 1, 1}, 2},
      {"triangular m outside", 9, {0, 2, 1}, 2},
      {"kind without family", NoDistribution, {-1, -1, -1, -1}, 0},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(CheckParameters(r.kind, List(r.w)), r.expected);
  }
}

TEST(DistQuantiles, FamiliesGiveTheirQuantilesAtTheCaseLevels) {
  struct Row {
    const char* name;
    TDistribution d;
    std::array<long double, 3> expected;  // at 5, 50 and 95 %
    // The tolerance follows the routine behind the family: closed forms such as the exponential
    // get 1e-12 or tighter, while gamma is allowed 5e-6, the bound the chi-square quantile is
    // tested to.
    long double tolerance;                // relative
  };
  // Some rows can be checked by hand. Exponential with rate 100 gives -ln(0.95) / 100 = 0.000513
  // at 5 %, Weibull with shape 2 gives the root of 0.0513, which is 0.2265, and the triangle gives
  // the root of 0.05 * 0.5, which is 0.158. The gamma "scale" divides: shape 10 and scale 0.001
  // put the median near 10 / 0.001 = 10000.
  const Row rows[] = {
      {"constant", Make(0, 4.25), {4.25L, 4.25L, 4.25L}, 0},
      {"uniform 10..20", Make(1, 10, 20), {10.5L, 15, 19.5L}, 1e-7L},
      {"log uniform 1e-4..1",
       Make(2, 0.0001, 1),
       {0.000158489320333702840L, 0.0100000000000000002396L, 0.630957275203722305697L},
       1e-9L},
      {"normal 0, 1", Make(3, 0, 1), {-1.64485361972741270463L, 0, 1.64485351136652285189L}, 1e-7L},
      {"log normal 1, 2", Make(4, 1, 2), {0.5L, 1, 2}, 1e-7L},
      {"exponential 100 at 0",
       Make(5, 100, 0, 0, 0),
       {0.000512932951718221755L, 0.00693147180559945309L, 0.0299573203513544031L},
       1e-12L},
      {"gamma defaults",
       Make(6, 10, static_cast<double>(0.001L), 0, 0),
       {5425.40571216732036L, 9668.71461471413095L, 15705.2159296604225L},
       5e-6L},
      {"weibull shape 2 scale 1",
       Make(7, 0, 2, 1, 0),
       {0.226480231304681812L, 0.832554611157697756L, 1.73081831372776973L},
       1e-15L},
      {"weibull shape 0 is taken as 1",
       Make(7, 0, 0, 3, 1),
       {1 + 3 * 0.0512932951718221755L, 1 + 3 * 0.693147180559945309L,
        1 + 3 * 2.99573203513544031L},
       1e-12L},
      {"beta defaults",
       Make(8, 2, 2, 0, 1),
       {0.135350363232642158L, 0.5L, 0.864649620851483003L},
       1e-7L},
      {"triangular 0, 0.5, 1",
       Make(9, 0, 0.5, 0, 1),
       {0.158113883008418966L, 0.5L, 0.841886116991581034L},
       1e-7L},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    const TRealList x = DistQuantiles(r.d, kDefaultLevels);
    for (int k = 0; k < 3; ++k) {
      // A relative error would divide by zero at the normal median, so there the absolute error is
      // taken.
      const long double err =
          r.expected[k] == 0 ? std::fabs(x[k + 1]) : std::fabs(x[k + 1] / r.expected[k] - 1);
      EXPECT_LE(err, r.tolerance) << "level " << k + 1 << " got " << static_cast<double>(x[k + 1]);
    }
    // Only as many positions as the set has levels are filled; the fourth stays zero.
    EXPECT_EQ(x[4], 0.0L);
  }
}

TEST(DistQuantile, GammaOfShapeOneIsExponential) {
  for (double rate : {0.01, 1.0, 100.0}) {
    for (long double p : {0.01L, 0.05L, 0.5L, 0.95L, 0.999L}) {
      SCOPED_TRACE(std::to_string(rate) + " " + std::to_string(static_cast<double>(p)));
      const long double gamma = DistQuantile(Make(DistGamma, 1, rate, 0, 2), p);
      const long double exponential = DistQuantile(Make(DistExponential, rate, 0, 0, 2), p);
      // The location 2 is subtracted first, otherwise it would hide the error. At rate 100 and p =
      // 0.01 the exponential part is only about 0.0001, so even a badly wrong value would look
      // close to 2.
      EXPECT_LE(std::fabs((gamma - 2) / (exponential - 2) - 1), 5e-6L);
    }
  }
}

TEST(DistQuantile, BetaOfShapesOneIsUniformOnItsBounds) {
  for (long double p : {0.01L, 0.05L, 0.5L, 0.95L}) {
    SCOPED_TRACE(static_cast<double>(p));
    const long double x = DistQuantile(Make(DistBeta, 1, 1, -3, 5), p);
    // With both shapes 1 the quantile is linear in p over a width of 8: p = 0.05 gives -3 + 0.4 =
    // -2.6.
    EXPECT_NEAR(static_cast<double>(x), static_cast<double>(-3 + p * 8), 1e-14);
  }
}

TEST(DistQuantile, DegenerateAndUnknownKinds) {
  // A triangle of no width is its one point, whatever m holds.
  for (long double p : {0.0L, 0.3L, 1.0L}) {
    EXPECT_EQ(DistQuantile(Make(DistTriangular, 0, 9, 2, 2), p), 2.0L);
  }
  EXPECT_EQ(DistQuantile(Make(DistTriangular, 0, 0, 0, 1), 0), 0.0L);  // a = m < b at p = 0
  // A kind without a family gives 0 and ignores its slots.
  EXPECT_EQ(DistQuantile(Make(NoDistribution, 5, 5, 5, 5), 0.5L), 0.0L);
  // At this level the chi-square quantile is cut off and returns 0, so only the location 3 is
  // left.
  EXPECT_EQ(DistQuantile(Make(DistGamma, 1, 1, 0, 3), 0.999998L), 3.0L);  // cut-off: location
}

TEST(FitFromQuantiles, ReproducesTheBoundsAndShapes) {
  struct Row {
    const char* name;
    int kind;
    std::vector<long double> x;
    std::vector<double> expected;  // dialog order
    double tolerance;              // relative
  };
  // The fit uses the first and last values and, beyond the constant, ignores those between.
  // Uniform: 9 units span 90 % of the width, so the width is 10 and the lower bound 10.5 - 0.05 *
  // 10 = 10. Log uniform does the same with logarithms. Log normal off-centre: the median is the
  // root of 2 * 50, which is 10, and the error factor 50 / 10 = 5, whatever the 3 in the middle
  // says.
  const Row rows[] = {
      {"constant takes the first value", 0, {3.5L, 4, 9}, {3.5}, 0},
      {"uniform 10.5 and 19.5", 1, {10.5L, 15, 19.5L}, {10, 20}, 1e-6},
      {"uniform of negative values", 1, {-19.5L, -15, -10.5L}, {-20, -10}, 1e-6},
      {"log uniform of its own quantiles",
       2,
       {0.000158489320333702840L, 0.01L, 0.630957275203722305697L},
       {0.0001, 1},
       1e-6},
      // (x1 + xn) / 2 and (xn - mean) / 1.6449 by hand
      {"normal", 3, {1, 5, 9}, {5, 4 / 1.6449}, 1e-15},
      {"log normal", 4, {0.5L, 1, 2}, {1, 2}, 1e-15},
      {"log normal off-centre", 4, {2, 3, 50}, {10, 5}, 1e-15},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    TDistribution d = Make(r.kind, 7, 7, 7, 7);
    ASSERT_TRUE(FitFromQuantiles(d, List(r.x), kDefaultLevels));
    const TRealList w = ParamsToList(d, 1);
    for (std::size_t k = 0; k < r.expected.size(); ++k) {
      EXPECT_NEAR(static_cast<double>(w[k + 1]), r.expected[k],
                  r.tolerance * std::fabs(r.expected[k]))
          << k + 1;
    }
    // None of the families in this table has a parameter in slot 3, so the fit must leave it
    // alone.
    EXPECT_EQ(d.Param[3], 7.0);
  }
}

// When no fit exists the call returns false and changes nothing. Logarithms need positive end
// values, and a single level or two equal levels give no span to divide by. In the overflow row
// the bounds would be too large for the double slots.
TEST(FitFromQuantiles, UndefinedFitsLeaveTheParameters) {
  struct Row {
    const char* name;
    int kind;
    std::vector<long double> x;
    TQuantileSet levels;
  };
  const Row rows[] = {
      {"log uniform from zero", 2, {0, 1, 2}, kDefaultLevels},
      {"log uniform from below zero", 2, {-1, 1, 2}, kDefaultLevels},
      {"log uniform to below zero", 2, {1, 2, -3}, kDefaultLevels},
      {"log normal from zero", 4, {0, 1, 2}, kDefaultLevels},
      {"log normal from below zero", 4, {-2, 1, 2}, kDefaultLevels},
      {"uniform from one level", 1, {4}, Levels({0.5f})},
      {"log uniform from one level", 2, {4}, Levels({0.5f})},
      {"uniform from equal levels", 1, {1, 2}, Levels({0.5f, 0.5f})},
      {"uniform to an overflow", 1, {-1e4000L, 1, 1e4000L}, kDefaultLevels},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    // Four different values, so a swap between slots would show as well as an overwrite.
    TDistribution d = Make(r.kind, 7, 8, 9, 6);
    EXPECT_FALSE(FitFromQuantiles(d, List(r.x), r.levels));
    EXPECT_EQ(d.Param, (std::array<double, 5>{0, 7, 8, 9, 6}));
    EXPECT_EQ(d.Kind, r.kind);
  }
}

// From exponential to triangular there is no fit, yet the call returns true. A true result
// therefore does not mean that the parameters now match the quantiles.
TEST(FitFromQuantiles, OtherFamiliesKeepTheirParameters) {
  for (int kind = DistExponential; kind <= DistTriangular; ++kind) {
    TDistribution d = Make(kind, 7, 8, 9, 6);
    EXPECT_TRUE(FitFromQuantiles(d, List({1, 2, 3}), kDefaultLevels));
    EXPECT_EQ(d.Param, (std::array<double, 5>{0, 7, 8, 9, 6}));
  }
}

}  // namespace
}  // namespace orvane
