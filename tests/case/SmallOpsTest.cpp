// Identifiers, scale words, the two missing-value tests, quantile masses, the
// tolerant comparisons and the run-state reset.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <vector>

#include "case/Utils.h"
#include "support/CaseBuilder.h"

namespace orvane {
namespace {

using test::CaseBuilder;

TEST(SameId, ComparesCaseInsensitivelyAndNeverMatchesEmpty) {
  struct Row {
    const char* a;
    const char* b;
    bool same;
  };
  // Only the letters A to Z fold. '[' and '{', like '@' and '`', differ by 0x20 just as upper and
  // lower case do, so folding by that bit alone would wrongly match them. A trailing blank counts
  // as a difference.
  const Row rows[] = {
      {"S1", "S1", true},      {"s1", "S1", true}, {"Abc_z", "aBC_Z", true}, {"S1", "S12", false},
      {"S1 ", "S1", false},    {"", "", false},    {"", "A", false},         {"A", "", false},
      {"\xe9", "\xc9", false},  // 8-bit letters are not folded
      {"[", "{", false},       {"@", "`", false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(std::string(r.a) + " / " + r.b);
    EXPECT_EQ(SameId(r.a, r.b), r.same);
  }
}

TEST(ScaleWords, LogIsRecognisedAndUnknownWordsBecomeLog) {
  struct Row {
    const char* word;
    bool isLog;
    const char* normalised;
  };
  // A known word keeps its spelling, so "log" is not turned into capitals, and an empty word stays
  // empty. IsLogScale judges the word as given: "X" is not LOG until NormaliseScale has replaced
  // it.
  const Row rows[] = {
      {"LOG", true, "LOG"},  {"log", true, "log"}, {"Uni", false, "Uni"}, {"UNI", false, "UNI"},
      {"LIN", false, "LOG"}, {"X", false, "LOG"},  {"", false, ""},       {"LOGX", false, "LOG"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.word);
    EXPECT_EQ(IsLogScale(r.word), r.isLog);
    EXPECT_EQ(NormaliseScale(r.word), r.normalised);
  }
}

TEST(MissingValues, PresentAndNotMarkerTestsDiffer) {
  struct Row {
    float v;
    bool present;
    bool notMarker;
  };
  // IsPresent works as a lower limit: -999.45 passes, -999.5 and everything listed below it fail.
  // IsNotMarker rejects a narrow band around the marker, so -1000 passes it while -999.4 does not.
  // Swapping one test for the other changes the result for such values.
  const Row rows[] = {
      {MissingValue, false, false}, {-999.5f, false, false}, {-999.55f, false, false},
      {-999.4f, true, false},       {-999.45f, true, false}, {-1000.0f, false, true},
      {-999.3f, true, true},        {0.0f, true, true},      {-2000.0f, false, true},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.v);
    EXPECT_EQ(IsPresent(r.v), r.present);
    EXPECT_EQ(IsNotMarker(r.v), r.notMarker);
  }
}

TEST(SeedItem, NeedsFlagAndPresentRealisation) {
  TItemRec item;
  EXPECT_FALSE(IsSeedItem(item));
  item.Realization = 3.0f;
  EXPECT_FALSE(IsSeedItem(item));  // value without the flag
  item.HasRealization = true;
  EXPECT_TRUE(IsSeedItem(item));
  // The flag is still set here; the missing value alone is enough to disqualify the item.
  item.Realization = -999.5f;
  EXPECT_FALSE(IsSeedItem(item));
}

TEST(QuantileSet, MassesAreSingleRoundedDifferences) {
  // Expected bit patterns worked out by hand from the single-precision levels.
  struct Row {
    const char* name;
    std::vector<float> levels;
    std::vector<std::uint32_t> bits;
  };
  // n levels give n + 1 masses: the first level, the steps between neighbours, and 1 minus the
  // last level. For 5/50/95 that is 0.05, 0.45, 0.45, 0.05. The two outer masses differ by three
  // units in the last place, because 1 - 0.95f carries the rounding error of 0.95f.
  const Row rows[] = {
      {"default 5/50/95", {0.05f, 0.5f, 0.95f}, {0x3D4CCCCD, 0x3EE66666, 0x3EE66666, 0x3D4CCCD0}},
      {"10/50/90", {0.1f, 0.5f, 0.9f}, {0x3DCCCCCD, 0x3ECCCCCD, 0x3ECCCCCC, 0x3DCCCCD0}},
      {"one level", {0.25f}, {0x3E800000, 0x3F400000}},
      {"equal neighbours", {0.5f, 0.5f}, {0x3F000000, 0x00000000, 0x3F000000}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    TQuantileSet q;
    q.Count = static_cast<Int16>(r.levels.size());
    for (std::size_t k = 0; k < r.levels.size(); ++k) q.Levels[k + 1] = r.levels[k];
    q.Mass.fill(7.0f);  // stale values beyond NQ+1 must go
    UpdateMasses(q);
    for (std::size_t k = 0; k < r.bits.size(); ++k) {
      EXPECT_EQ(std::bit_cast<std::uint32_t>(q.Mass[k + 1]), r.bits[k]) << "mass " << k + 1;
    }
    // With one level, masses 1 and 2 are in use and slot 3 must have gone from 7 to 0.
    EXPECT_EQ(q.Mass[r.bits.size() + 1], 0.0f);
  }
}

TEST(TolerantComparison, ToleranceIsRelativeAndRoundedToSingle) {
  // Single 1e-9 is 9.99999971718e-10 and single 1e-16 is 1.00000001686e-16, so
  // a difference of 0.99999998e-9 at x = 1 lies outside the rounded tolerance.
  struct Row {
    const char* name;
    // The two rows at the edge of the tolerance differ by 8e-17, less than the spacing of double
    // just above 1 (2.2e-16), so the values need a wider type to stay distinct.
    long double x, y;
    bool nearly, greater;
  };
  // The tolerance is scaled by x, not by y: at x = 1000 it is about 1e-6, so a gap of 0.9e-6 still
  // passes. For x = 0 a fixed 1e-16 takes over, and for y = 0 there is no tolerance. With x = -1
  // the limit of IsClearlyGreater is about -1e-9, so a difference of 0 exceeds it and both
  // functions return true; callers cannot treat them as opposites.
  const Row rows[] = {
      {"equal", 1.0L, 1.0L, true, false},
      {"well inside", 1.0L, 1.0L + 0.5e-9L, true, false},
      {"inside rounded tol", 1.0L, 1.0L + 0.9999999e-9L, true, false},
      {"outside rounded tol", 1.0L, 1.0L + 0.99999998e-9L, false, false},
      {"x above y beyond tol", 1.0L + 1.1e-9L, 1.0L, false, true},
      {"x above y within tol", 1.0L + 0.5e-9L, 1.0L, true, false},
      {"scales with x", 1000.0L, 1000.0L - 0.9e-6L, true, false},
      {"x is zero", 0.0L, 0.9e-16L, true, false},
      {"x is zero, y beyond", 0.0L, 1.1e-16L, false, false},
      {"zero above tiny negative", 0.0L, -1.1e-16L, false, true},
      {"y is zero tests x exactly", 1e-30L, 0.0L, false, true},
      // The tolerance of IsClearlyGreater carries the sign of x.
      {"negative x equal", -1.0L, -1.0L, true, true},
      {"negative x slightly below", -1.0L, -1.0L + 0.5e-9L, true, true},
      {"negative x clearly below", -1.0L, -1.0L + 2e-9L, false, false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(IsNearlyEqual(r.x, r.y), r.nearly);
    EXPECT_EQ(IsClearlyGreater(r.x, r.y), r.greater);
  }
}

TEST(RunState, ResetRestoresNewCaseValuesOnly) {
  auto c = CaseBuilder().item("S1").expert("A").build();
  TRunSettings& s = c->Settings;
  // The settings get values other than those expected after the reset, so a field it skipped would
  // show. SeedItemCount and RunError are set to prove that they survive.
  s.WeightMethod = WeightUser;
  s.CalibrationPower = 0.5f;
  s.IntrinsicRange = 0.3f;
  s.SignificanceLevel = 0.2f;
  s.SigLevelLow = 0.1f;
  s.SigLevelHigh = 0.7f;
  s.DmOptimisation = false;
  s.Discrepancy = s.BayesianUpdates = s.RobustnessOnExperts = s.RobustnessDone = true;
  s.ChiSquareNew = s.InfoNew = s.UseMinSeedCount = false;
  s.SeedItemCount = 7;
  s.RunError = ItemCode(3);
  c->ExpertCount = 1;
  c->DmCounter = 5;
  c->ItemFilterOn = c->ExpertFilterOn = false;
  // The mode ends with the reset: an assessment the update rewrote gets its
  // own answers back.
  TAssessRec& a = *c->Experts[1]->Assess[1];
  a.Values[1] = a.Values[2] = a.Values[3] = 42.0f;
  // OwnValues is the one-based number of the record's entry in the snapshot, and 0 means it has
  // none. The reset uses it to replace 42 by 1, 2, 3 and then clears it.
  a.OwnValues = 1;
  c->ValueSnapshot = TValueSnapshot::Of(3, {1.0f, 2.0f, 3.0f});

  ResetRunState(*c);

  EXPECT_EQ(s.WeightMethod, WeightGlobal);
  EXPECT_EQ(s.CalibrationPower, 1.0f);
  EXPECT_EQ(s.IntrinsicRange, 0.1f);
  EXPECT_EQ(s.SignificanceLevel, -1.0f);
  EXPECT_EQ(s.SigLevelLow, 0.0f);
  EXPECT_EQ(s.SigLevelHigh, 1.0f);
  EXPECT_TRUE(s.DmOptimisation);
  EXPECT_FALSE(s.Discrepancy || s.BayesianUpdates || s.RobustnessOnExperts || s.RobustnessDone);
  EXPECT_TRUE(s.ChiSquareNew && s.InfoNew && s.UseMinSeedCount);
  EXPECT_EQ(s.SeedItemCount, 7);  // set by the check, not by the reset
  EXPECT_EQ(s.RunError, 3);
  EXPECT_EQ(c->ExpertCount, 0);
  EXPECT_EQ(c->DmCounter, 0);
  EXPECT_TRUE(c->ItemFilterOn && c->ExpertFilterOn);
  EXPECT_TRUE(c->ValueSnapshot.empty());
  EXPECT_EQ(a.Values[1], 1.0f);
  EXPECT_EQ(a.Values[3], 3.0f);
  EXPECT_EQ(a.OwnValues, 0);
  EXPECT_NE(c->Experts[1], nullptr);  // records are not moved
  EXPECT_NE(c->Items[1], nullptr);
}

TEST(CaseCommands, ClearUserWeightsOnlyForCountedExperts) {
  auto c = CaseBuilder().item("S1").expert("A").expert("B").userWeight("A", 0.4f).build();
  c->Experts[2]->UnnormWeight = 0.7f;
  ClearUserWeights(*c);  // not counted yet: nothing changes
  EXPECT_EQ(c->Experts[1]->UserWeight, 0.4f);
  EXPECT_EQ(c->Experts[2]->UnnormWeight, 0.7f);

  // The count bounds the experts reached: 0 leaves both alone, 2 covers A and B.
  c->ExpertCount = 2;
  ClearUserWeights(*c);
  for (int e = 1; e <= 2; ++e) {
    EXPECT_EQ(c->Experts[e]->UserWeight, MissingThreshold);
    EXPECT_EQ(c->Experts[e]->UnnormWeight, MissingThreshold);
  }
}

TEST(CaseCommands, SetAllScalesMarksBothFilesModified) {
  auto c = CaseBuilder().item("S1", "LOG").item("S2", "uni").build();
  SetAllScales(*c, ScaleUni);
  // The stored word is always in capitals here, whatever was typed before, as the second item's
  // "uni" shows.
  EXPECT_EQ(c->Items[1]->Scale, "UNI");
  EXPECT_EQ(c->Items[2]->Scale, "UNI");
  EXPECT_TRUE(c->FileData.Files[FileAssessments].Modified);
  EXPECT_TRUE(c->FileData.Files[FileRealisations].Modified);
  SetAllScales(*c, ScaleLog);
  EXPECT_EQ(c->Items[2]->Scale, "LOG");
}

}  // namespace
}  // namespace orvane
