// Bilinear losses of single quantiles and their totals over the seed items,
// against values worked out by hand with single rounding of 6p and 6 - 6p.
#include <gtest/gtest.h>

#include "SheetFixture.h"
#include "sheets/Losses.h"

namespace orvane {
namespace {

struct LossRow {
  const char* name;
  float realisation, quantile;
  int j;
  float expected;
};

// 6 x 0.95f rounds to 5.6999998f, 6 - that to 0.30000019f; 6 x 0.05f to 0.3f.
const LossRow kLossRows[] = {
    {"above the 95% quantile", 10, 8, 3, 11.3999996f},
    {"below the 5% quantile", 10, 12, 1, 11.3999996f},
    {"on the median", 10, 10, 2, 0},
    {"above the 5% quantile", 10, 8, 1, 0.6f},
    {"below the 95% quantile", 10, 12, 3, 0.6000004f},
    {"below the median", -2, -1, 2, 3},
    {"negative values above the median", -2, -2.5f, 2, 1.5f},
};

TEST(QuantileLoss, WeighsTheDistanceBySideOfTheRealisation) {
  auto c =
      test::CaseBuilder().item("S", "UNI", 0.0f).expert("A").assess("A", "S", {0, 0, 0}).build();
  TAssessRec& a = *c->Experts[1]->Assess[1];
  for (const auto& row : kLossRows) {
    SCOPED_TRACE(row.name);
    c->Items[1]->Realization = row.realisation;
    a.Values[row.j] = row.quantile;
    EXPECT_EQ(QuantileLoss(*c, &a, row.j), row.expected);
  }
}

TEST(QuantileLoss, MissingWithoutASeedItemOrAValue) {
  auto c =
      test::CaseBuilder().item("S", "UNI", 10.0f).expert("A").assess("A", "S", {8, 10, 12}).build();
  TAssessRec& a = *c->Experts[1]->Assess[1];
  ASSERT_EQ(QuantileLoss(*c, &a, 1), 0.6f);
  EXPECT_EQ(QuantileLoss(*c, nullptr, 1), MissingThreshold);
  EXPECT_EQ(QuantileLoss(*c, &a, 0), MissingThreshold);
  EXPECT_EQ(QuantileLoss(*c, &a, 4), MissingThreshold);
  a.Values[2] = MissingValue;
  EXPECT_EQ(QuantileLoss(*c, &a, 2), MissingThreshold);
  c->Items[1]->Realization = MissingValue;  // flag set, value cleared
  EXPECT_EQ(QuantileLoss(*c, &a, 1), MissingThreshold);
  c->Items[1]->Realization = 10;
  c->Items[1]->HasRealization = false;
  EXPECT_EQ(QuantileLoss(*c, &a, 1), MissingThreshold);
  a.Item = nullptr;
  EXPECT_EQ(QuantileLoss(*c, &a, 1), MissingThreshold);
}

struct Totals : ::testing::Test, test::SheetCase {};

TEST_F(Totals, SumOverTheAssessedSeedItemsInSingles) {
  // B: 0.3 + 0.15 + 0.0057 for the 5% quantile (hand-checked in single steps).
  EXPECT_EQ(TotalQuantileLoss(*c, &Expert(2), 1), 0.45570001f);
  EXPECT_EQ(TotalQuantileLoss(*c, &Expert(2), 2), 3.03f);
  // an item the record did not assess does not count
  Expert(2).Assess[4].reset();
  EXPECT_EQ(TotalQuantileLoss(*c, &Expert(2), 1), 0.45000002f);  // 0.3f + 0.15f in a single
}

// Expert A gave no values for S3: its missing loss (-999.5) enters the sum as
// it is, in single steps: 0.6 + 0.3 - 999.5 for the 5% quantile.
TEST_F(Totals, MissingLossIsAddedAsReturned) {
  const float fivePercent = (0.6f + 0.3f) + MissingThreshold;
  EXPECT_EQ(TotalQuantileLoss(*c, &Expert(1), 1), fivePercent);
  EXPECT_FLOAT_EQ(TotalQuantileLoss(*c, &Expert(1), 1), -998.6f);
  const float median = (0.0f + 1.5f) + MissingThreshold;
  EXPECT_EQ(TotalQuantileLoss(*c, &Expert(1), 2), median);
  EXPECT_EQ(TotalQuantileLoss(*c, nullptr, 1), 0.0f);
}

// Two missing losses bring the sum below the marker: the total is not shown.
TEST_F(Totals, TwoMissingLossesFallBelowTheMarker) {
  Expert(1).Assess[1]->Values[1] = MissingValue;
  EXPECT_LT(TotalQuantileLoss(*c, &Expert(1), 1), MissingThreshold);
}

TEST_F(Totals, SeedItemsAreNumberedInSlotOrder) {
  EXPECT_EQ(SeedItemCount(*c), 3);
  EXPECT_EQ(NthSeedItem(*c, 1), 1);
  EXPECT_EQ(NthSeedItem(*c, 2), 2);
  EXPECT_EQ(NthSeedItem(*c, 3), 4);  // T1 in slot 3 has no realisation
  EXPECT_EQ(NthSeedItem(*c, 4), 0);
  EXPECT_EQ(NthSeedItem(*c, 0), 0);
}

}  // namespace
}  // namespace orvane
