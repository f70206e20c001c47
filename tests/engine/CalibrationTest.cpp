// Calibration: the integer nudge, the bins of realisations, the empirical
// relative information, both chi-square tails and the minimum seed count.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "EngineFixtures.h"

namespace orvane {
namespace {

using test::CaseBuilder;

// Checks the scoring of experts from their seed items, starting with the nudge that settles which
// bin a realisation on a quantile falls in. The scoring tests build a small case, let PrepareRun
// fill in the validity and seed counts, and then call EmpiricalRelInfo or CalibrationScore, which
// also store their results on the expert's record. Settings are read at each call, so one prepared
// case is scored several times with a switch or level changed in between. Expected values are
// literals or arithmetic on literals, and exact comparison is used where the result must be one
// particular float.
TEST(NudgeInteger, MovesWholeNumbersOnlyWhileOn) {
  struct Row {
    const char* name;
    float x;
    bool on;
    float expected;
  };
  // A whole x becomes x * (1 + 1e-5): 10 gives 10.0001 and 250000 gives 250002.5. The shift is
  // away from zero, so -3 goes down to -3.00003. Zero gets a fixed 1e-5, because a relative shift
  // would leave it at 0.
  const Row rows[] = {
      {"positive whole", 10.0f, true, 10.0001f},
      {"zero", 0.0f, true, 1e-5f},
      {"negative whole moves below", -3.0f, true, -3.00003f},
      {"large whole", 250000.0f, true, 250002.5f},
      {"fraction unchanged", 2.5f, true, 2.5f},
      {"missing marker unchanged", MissingValue, true, MissingValue},
      {"nudge off", 10.0f, false, 10.0f},
      {"nudge off at zero", 0.0f, false, 0.0f},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(NudgeInteger(r.x, r.on), r.expected);
  }
}

TEST(NudgeInteger, VorpxInTheDmNameSwitchesItOff) {
  TEngine eng;
  // The mark counts anywhere in the name, not just when it is the whole name.
  eng.DmName = "xvorpx";
  EXPECT_FALSE(eng.NudgeOn());
  EXPECT_EQ(NudgeInteger(eng, 10.0f), 10.0f);
  eng.DmName = "VORPX";  // the mark is case-sensitive
  EXPECT_TRUE(eng.NudgeOn());
  EXPECT_EQ(NudgeInteger(eng, 10.0f), 10.0001f);
}

// One expert with quantiles 10.5 / 20.5 / 30.5 (5/50/95 %) on ten seed items;
// the realisations put the given number of hits into each bin.
std::unique_ptr<TCase> BinCountCase(const std::vector<int>& counts) {
  // Each value lies well inside its bin, between the quantiles 10.5, 20.5 and 30.5, so neither
  // nudge nor tolerance can move it to another.
  const float inBin[] = {5.0f, 15.0f, 25.0f, 35.0f};
  CaseBuilder b;
  b.expert("A");
  int item = 0;
  // Needs at least four counts. Item numbers run on across the bins: {1, 4, 4, 1} makes S1 a hit
  // in bin 1, S2 to S5 in bin 2, S6 to S9 in bin 3 and S10 in bin 4.
  for (int k = 0; k < 4; ++k) {
    for (int h = 0; h < counts[k]; ++h) {
      const std::string id = "S" + std::to_string(++item);
      b.item(id, "UNI", inBin[k]).assess("A", id, {10.5f, 20.5f, 30.5f});
    }
  }
  return b.build();
}

// Reference values computed independently at 30 digits (mpmath): I, S = 2*10*I
// and the upper chi-square tail with 3 degrees of freedom; "Old" from the table.
TEST(CalibrationScore, WorkedValuesForTenSeedItems) {
  struct Row {
    const char* name;
    std::vector<int> counts;
    double info, statistic, tailNew;
    float tailOld;
  };
  // For 1 4 4 1 the shares are 0.1, 0.4, 0.4, 0.1 against masses 0.05, 0.45, 0.45, 0.05: I = 0.2
  // ln 2 + 0.8 ln(0.4 / 0.45) = 0.13863 - 0.09423 = 0.04440. An empty bin adds nothing, so 0 5 5 0
  // gives ln(0.5 / 0.45) = 0.10536. The last row has twenty items, since tenths cannot hit a share
  // of 0.05.
  const Row rows[] = {
      {"1 4 4 1", {1, 4, 4, 1}, 0.04440300759, 0.8880601517, 0.8283081717, 0.82f},
      {"0 5 5 0", {0, 5, 5, 0}, 0.1053605157, 2.107210313, 0.5504554457, 0.55f},
      {"3 3 3 1", {3, 3, 3, 1}, 0.363563494, 7.271269879, 0.06373613074, 0.06f},
      {"5 0 0 5", {5, 0, 0, 5}, 2.302585093, 46.05170186, 5.529729727e-10, 0.0001f},
      {"frequencies equal masses", {1, 9, 9, 1}, 0.0, 0.0, 1.0, 0.9999f},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    auto c = BinCountCase(r.counts);
    test::PrepareRun(*c);
    TEngine eng = test::QuietEngine();
    const float info = EmpiricalRelInfo(*c, eng, 1);
    EXPECT_NEAR(info, r.info, 2e-7 * (1 + r.info));
    EXPECT_EQ(c->Experts[1]->EmpiricalInfo, info);
    c->Settings.ChiSquareNew = true;
    const float cNew = CalibrationScore(*c, eng, 1);
    // The absolute part of the tolerance dominates for 5 0 0 5: its tail of 5.5e-10 is far below
    // 1e-7, so there the check only shows that the score is practically zero.
    EXPECT_NEAR(cNew, r.tailNew, 2e-6 * r.tailNew + 1e-7);
    EXPECT_EQ(c->Experts[1]->Calibration, cNew);
    c->Settings.ChiSquareNew = false;
    EXPECT_EQ(CalibrationScore(*c, eng, 1), r.tailOld);
    if (r.statistic > 0) {
      // Four bins leave 3 degrees of freedom; feeding the reference statistic straight to the tail
      // must give the same table level as the whole score.
      EXPECT_EQ(CalibrationTail(*c, 3, static_cast<float>(r.statistic)), r.tailOld);
    }
  }
}

TEST(CalibrationScore, RealisationOnAQuantileCountsInTheBinBelow) {
  struct Row {
    const char* name;
    float realization;
    std::vector<float> q;
    const char* dm;
    int bin;
  };
  // With the nudge, the quantile 20 becomes 20.0002, so 20 and 20.00005 both fall below it, in bin
  // 2. Without it the quantile stays at 20 and 20.00005 lands in bin 3. At -20 the nudge lowers
  // the quantile to -20.0002, which leaves the realisation above it.
  const Row rows[] = {
      {"positive whole number, through the nudge", 20.0f, {10, 20, 30}, "DM", 2},
      {"fractional, through the tolerance", 20.5f, {10.5f, 20.5f, 30.5f}, "DM", 2},
      {"negative whole number goes above", -20.0f, {-30, -20, -10}, "DM", 3},
      // The tolerance is signed: below zero "clearly greater" admits equality.
      {"negative whole number without the nudge", -20.0f, {-30, -20, -10}, "vorpx", 3},
      {"negative fraction", -20.5f, {-30.5f, -20.5f, -10.5f}, "DM", 3},
      {"zero against zero", 0.0f, {-1, 0, 1}, "DM", 2},
      {"just above a whole number, nudged", 20.00005f, {10, 20, 30}, "DM", 2},
      {"just above a whole number, no nudge", 20.00005f, {10, 20, 30}, "vorpx", 3},
      {"above the last quantile", 31.0f, {10, 20, 30}, "DM", 4},
      {"below the first quantile", 9.0f, {10, 20, 30}, "DM", 1},
  };
  // Levels 10/50/70 % give the distinct masses 0.1, 0.4, 0.2, 0.3; a single
  // hit in bin k gives I = -ln p_k (mpmath), which tells the bin.
  const double binInfo[] = {0, 2.302585093, 0.9162907319, 1.609437912, 1.203972804};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // T1 has no realisation, so S1 is the only seed item and its bin has share 1.
    auto c = CaseBuilder()
                 .quantiles({0.1f, 0.5f, 0.7f})
                 .expert("A")
                 .item("S1", "UNI", r.realization)
                 .item("T1", "UNI")
                 .assess("A", "S1", r.q)
                 .assess("A", "T1", r.q)
                 .build();
    test::PrepareRun(*c, r.dm);
    const TEngine eng = test::QuietEngine(r.dm);
    // Bins count from 1; entry 0 of binInfo is a filler.
    EXPECT_NEAR(EmpiricalRelInfo(*c, eng, 1), binInfo[r.bin], 1e-6);
  }
}

TEST(CalibrationTail, OldTablesAtTheirEdges) {
  struct Row {
    const char* name;
    int n;
    float s;
    float expected;
  };
  // A statistic on a table point takes that point's tail, and one between two points takes the
  // next smaller tail: for n = 3, 2.366 gives 0.5 but 2.367 gives 0.49. Beyond the last point the
  // last tail stays. The other rows write the tail as 1.0L minus a float level, because 1 - 0.95f
  // rounds to a different float than 0.05f and the comparison is exact.
  const Row rows[] = {
      {"n 3 at the last point", 3, 21.1075f, 0.0001f},
      {"n 3 above the last point", 3, 21.2f, 0.0001f},
      {"n 3 at 2.366", 3, 2.366f, 0.5f},
      {"n 3 just above 2.366", 3, 2.367f, 0.49f},
      {"n 3 zero", 3, 0.0f, 0.9999f},
      {"n 3 between the 4th and 5th point", 3, 0.1f, 0.99f},
      {"n 3 at 0.0717218", 3, 0.0717218f, 0.995f},
      {"n 3 at 11.3449", 3, 11.3449f, 0.01f},
      {"n 3 at 12.8382", 3, 12.8382f, 0.005f},
      {"n 1 at 3.84146", 1, 3.84146f, static_cast<float>(1.0L - 0.95f)},
      {"n 2 at zero", 2, 0.0f, static_cast<float>(1.0L - 0.0001f)},
      {"n 4 between 0.5 and 0.6", 4, 3.5f, static_cast<float>(1.0L - 0.6f)},
      {"n 5 above the 22nd point", 5, 22.2f, static_cast<float>(1.0L - 0.9999f)},
      {"n 5 at the 22nd point", 5, 22.1053f, static_cast<float>(1.0L - 0.9995f)},
      // Without a row the levels are compared with P(S): P(6, 5.3) = 0.49405,
      // P(6, 5.4) = 0.50638 (mpmath).
      {"n 6 below the median", 6, 5.3f, static_cast<float>(1.0L - 0.5f)},
      {"n 6 above the median", 6, 5.4f, static_cast<float>(1.0L - 0.6f)},
      {"n 6 far out", 6, 1000.0f, static_cast<float>(1.0L - 0.9999f)},
  };
  auto c = CaseBuilder().build();
  c->Settings.ChiSquareNew = false;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(CalibrationTail(*c, r.n, r.s), r.expected);
  }
}

TEST(CalibrationTail, NewIsTheUpperChiSquareTail) {
  // ChiSquareNew is not set here, so this also relies on the new tail being the default of a built
  // case.
  auto c = CaseBuilder().build();
  // Upper tails from mpmath: chi2(3) at 7.81473 is 0.05; chi2(2) at 3 is e^-1.5.
  EXPECT_NEAR(CalibrationTail(*c, 3, 7.81473f), 0.05, 1e-6);
  EXPECT_NEAR(CalibrationTail(*c, 2, 3.0f), 0.2231301601, 1e-7);
  // Zero gives exactly 1 here, where the old table stops at 0.9999.
  EXPECT_EQ(CalibrationTail(*c, 3, 0.0f), 1.0f);
}

TEST(CalibrationScore, CutOffKeepsALevelEqualToTheScore) {
  auto c = BinCountCase({1, 4, 4, 1});
  test::PrepareRun(*c);
  TEngine eng = test::QuietEngine();
  const float score = CalibrationScore(*c, eng, 1);
  c->Settings.SigLevelInForce = score;
  EXPECT_EQ(CalibrationScore(*c, eng, 1), score);
  // The next float above the score is the smallest level that must cut it off, which pins the
  // comparison as strict.
  c->Settings.SigLevelInForce = std::nextafter(score, 1.0f);
  EXPECT_EQ(CalibrationScore(*c, eng, 1), 0.0f);
  // The cut-off affects the returned value alone; the record keeps the uncut calibration.
  EXPECT_EQ(c->Experts[1]->Calibration, score);
  // The DM's score is its calibration without the cut-off.
  EXPECT_EQ(CalibrationScore(*c, eng, test::Dm(*c)), c->Experts[test::Dm(*c)]->Calibration);
  EXPECT_EQ(CalibrationScore(*c, eng, test::Dm(*c) + 1), 0.0f);  // no record
}

TEST(CalibrationScore, MinimumSeedCountScalesEveryStatistic) {
  // Ten seed assessments (hits 1 4 4 1); the statistic takes N_min instead.
  auto c = BinCountCase({1, 4, 4, 1});
  test::PrepareRun(*c);
  TEngine eng = test::QuietEngine();
  // Set after PrepareRun, which leaves its own count in this setting.
  c->Settings.MinSeedCount = 2;
  // S = 2 * 2 * 0.0444030 = 0.177612; upper tail from mpmath 0.9811199.
  EXPECT_NEAR(CalibrationScore(*c, eng, 1), 0.9811199, 2e-6);
  // With the switch off the expert's own ten assessments count again: S = 2 * 10 * 0.0444030 =
  // 0.88806.
  c->Settings.UseMinSeedCount = false;
  EXPECT_NEAR(CalibrationScore(*c, eng, 1), 0.8283082, 2e-6);
  c->Settings.UseMinSeedCount = true;
  // A count of 0 makes the statistic 0 whatever the hits, so the result is the top of each tail: 1
  // from the new one, 0.9999 from the table.
  c->Settings.MinSeedCount = 0;
  EXPECT_EQ(CalibrationScore(*c, eng, 1), 1.0f);
  c->Settings.ChiSquareNew = false;
  EXPECT_EQ(CalibrationScore(*c, eng, 1), 0.9999f);
}

TEST(UpdateMinSeedCount, RecountsTheDmAndTakesItsCount) {
  auto c = CaseBuilder()
               .expert("A")
               .expert("B")
               .item("S1", "UNI", 1.5f)
               .item("S2", "UNI", 2.5f)
               .item("S3", "UNI", 3.5f)
               .assess("A", "S1", {1, 2, 3})
               .assess("A", "S2", {1, 2, 3})
               .assess("A", "S3", {1, 2, 3})
               .assess("B", "S1", {1, 2, 3})
               .assess("B", "S2", {1, 2, 3})
               .assess("B", "S3", {1, 2, 3})
               .build();
  test::PrepareRun(*c);
  EXPECT_EQ(c->Settings.MinSeedCount, 3);
  TExpertRec& dm = *c->Experts[test::Dm(*c)];
  // The DM's second assessment is not increasing: it is not a valid seed assessment.
  for (int j = 1; j <= 3; ++j) {
    TAssessRec* d = AssessmentOf(*c, test::Dm(*c), j);
    d->Values[1] = 1;
    d->Values[2] = 2;
    d->Values[3] = 3;
  }
  // The values become 1, 2, 2: equal neighbours are enough to make an assessment invalid.
  AssessmentOf(*c, test::Dm(*c), 2)->Values[3] = 2;
  // A stale count that must be overwritten, which shows that the DM's assessments are really
  // counted again.
  dm.SeedCount = 99;
  // A and B have three valid seed assessments each and the DM now two, so the minimum for the case
  // drops from 3 to 2.
  EXPECT_EQ(UpdateMinSeedCount(*c), 2);
  EXPECT_EQ(dm.SeedCount, 2);
  EXPECT_EQ(dm.ValidCount, 2);
  EXPECT_EQ(dm.MinSeedCount, 2);
  EXPECT_EQ(c->Settings.MinSeedCount, 2);
}

}  // namespace
}  // namespace orvane
