// The assessment check before a run: validity marks, counts and the codes of
// the first problem found, with its position.
#include <gtest/gtest.h>

#include <vector>

#include "case/Utils.h"
#include "support/CaseBuilder.h"

namespace orvane {
namespace {

using test::CaseBuilder;
using V = std::vector<float>;

// Two seed items S1 (UNI, 5) and S2 (LOG, 20) and a target item T1 (LOG).
// Expert A has good values everywhere; expert B's S2 values come from the row.
CaseBuilder ThreeItems(const V& bS2, const char* s2Scale = "LOG") {
  CaseBuilder b;
  b.item("S1", "UNI", 5.0f).item("S2", s2Scale, 20.0f).item("T1").expert("A").expert("B");
  b.assess("A", "S1", {1, 4, 9}).assess("A", "S2", {10, 15, 25}).assess("A", "T1", {1, 2, 3});
  b.assess("B", "S1", {2, 6, 9}).assess("B", "S2", bS2).assess("B", "T1", {1, 2, 3});
  return b;
}

TEST(CheckAll, ReportsTheFirstProblemWithItsPosition) {
  struct Row {
    const char* name;
    V values;
    const char* scale;
    int code;
    int slot;
    bool valid;
  };
  const Row rows[] = {
      {"good values", {10, 15, 25}, "LOG", 2, 3, true},
      {"equal neighbours", {1, 1, 2}, "LOG", -4, 2, false},
      {"decreasing", {3, 2, 1}, "UNI", -4, 2, false},
      {"non-positive on LOG before the increase test", {-1, 0, 1}, "LOG", -8, 2, false},
      {"non-positive on UNI is fine", {-1, 0, 1}, "UNI", 2, 3, true},
      {"zero on LOG", {0, 1, 2}, "log", -8, 2, false},
      {"one value missing: invalid, no error", {1, MissingValue, 3}, "LOG", 2, 3, false},
      {"-1000 is a value", {-1000, 1, 2}, "UNI", 2, 3, true},
      {"-999.45 counts as missing", {-999.45f, 1, 2}, "UNI", 2, 3, false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    auto c = ThreeItems(r.values, r.scale).build();
    const int code = CheckAll(*c);
    EXPECT_EQ(code, r.code);
    EXPECT_EQ(c->CheckedExpert, 2);
    EXPECT_EQ(c->CheckedSlot, r.slot);
    EXPECT_EQ(c->Experts[2]->Assess[2]->Valid, r.valid);
    EXPECT_EQ(c->ExpertCount, code < 0 ? 0 : 2);  // a failed check leaves the experts uncounted
  }
}

TEST(CheckAll, CountsValidAndSeedAssessments) {
  auto c = ThreeItems({1, MissingValue, 3}).build();
  ASSERT_EQ(CheckAll(*c), 2);
  const TExpertRec& a = *c->Experts[1];
  const TExpertRec& b = *c->Experts[2];
  EXPECT_EQ(a.ValidCount, 3);
  EXPECT_EQ(a.SeedCount, 2);
  EXPECT_EQ(b.ValidCount, 2);
  EXPECT_EQ(b.SeedCount, 1);
  EXPECT_EQ(c->Settings.SeedItemCount, 2);
  EXPECT_EQ(c->Settings.SeedAssessCount, 4);  // invalid seed assessments count here
  EXPECT_EQ(c->Settings.MinSeedCount, 1);

  // Counts are reset by CheckAll, so a second check gives the same numbers.
  ASSERT_EQ(CheckAll(*c), 2);
  EXPECT_EQ(a.ValidCount, 3);
  EXPECT_EQ(c->Settings.SeedAssessCount, 4);
}

TEST(CheckAll, TooFewSeedsGiveMinusFive) {
  struct Row {
    const char* name;
    CaseBuilder builder;
    int code;
  };
  Row rows[] = {
      {"one seed item assessed by everyone",
       CaseBuilder()
           .item("S1", "UNI", 5)
           .item("T1")
           .expert("A")
           .expert("B")
           .assess("A", "S1", {1, 4, 9})
           .assess("B", "S1", {1, 4, 9})
           .assess("A", "T1", {1, 2, 3})
           .assess("B", "T1", {1, 2, 3}),
       -5},
      {"two seed items, one expert, one assessment of a seed",
       CaseBuilder()
           .item("S1", "UNI", 5)
           .item("S2", "UNI")
           .item("T1")
           .expert("A")
           .assess("A", "S1", {1, 4, 9})
           .assess("A", "T1", {1, 2, 3}),
       -5},
      {"two seeds, one expert assessing both",
       CaseBuilder()
           .item("S1", "UNI", 5)
           .item("S2", "UNI", 3)
           .expert("A")
           .assess("A", "S1", {1, 4, 9})
           .assess("A", "S2", {1, 4, 9}),
       1},
      // Invalid seed assessments count in SeedAssessCount, so this is 0, not -5.
      {"no valid assessment at all",
       CaseBuilder().item("S1", "UNI", 5).item("S2", "UNI", 3).expert("A"), 0},
  };
  for (auto& r : rows) {
    SCOPED_TRACE(r.name);
    auto c = r.builder.build();
    EXPECT_EQ(CheckAll(*c), r.code);
    EXPECT_GT(c->ExpertCount, 0);  // the run may still start: the experts are counted
  }
}

TEST(CheckAll, EmptyExpertIdGivesMinusOneAndChangesNothing) {
  auto c = ThreeItems({10, 15, 25}).build();
  c->Experts[2]->Id = "";
  c->Experts[1]->ValidCount = 9;
  EXPECT_EQ(CheckAll(*c), -1);
  EXPECT_EQ(c->ExpertCount, 0);
  EXPECT_EQ(c->Experts[1]->ValidCount, 9);
  EXPECT_EQ(c->CheckedExpert, 0);
}

TEST(CheckAll, EmptyItemIdGivesMinusTwoUnlessTheItemIsFiltered) {
  auto c = ThreeItems({10, 15, 25}).build();
  c->Items[3]->Id = "";
  EXPECT_EQ(CheckAll(*c), -2);
  EXPECT_EQ(c->CheckedExpert, 1);
  EXPECT_EQ(c->CheckedSlot, 3);

  c->Items[3]->Filtered = true;
  EXPECT_EQ(CheckAll(*c), 2);
  c->ItemFilterOn = false;
  EXPECT_EQ(CheckAll(*c), -2);
}

TEST(CheckAll, FilteredItemsAreSkippedButCountAsValid) {
  // B's bad S2 values are not looked at while S2 is filtered out.
  auto c = ThreeItems({3, 2, 1}).filteredItem("S2").build();
  ASSERT_EQ(CheckAll(*c), 2);  // S2 still counts as a seed item
  EXPECT_EQ(c->Settings.SeedItemCount, 2);
  EXPECT_TRUE(c->Experts[2]->Assess[2]->Valid);
  EXPECT_EQ(c->Experts[2]->ValidCount, 2);
  EXPECT_EQ(c->Experts[2]->SeedCount, 1);
  EXPECT_EQ(c->Settings.SeedAssessCount, 2);
  EXPECT_EQ(CheckExpert(*c, 2), 3);  // filtered ones count in the result
}

TEST(CheckAll, AnAssessmentWithoutItemInSlotOneGivesMinusThree) {
  auto c = ThreeItems({10, 15, 25}).build();
  c->Experts[2]->Assess[1]->Item = nullptr;
  EXPECT_EQ(CheckAll(*c), -3);
  EXPECT_EQ(c->CheckedExpert, 2);
  // Later in the list it only ends the list.
  auto d = ThreeItems({10, 15, 25}).build();
  d->Experts[2]->Assess[3]->Item = nullptr;
  EXPECT_EQ(CheckAll(*d), 2);
  EXPECT_EQ(d->Experts[2]->ValidCount, 2);
}

TEST(CheckAll, ClosesGapsInTheListsFirst) {
  auto c = ThreeItems({10, 15, 25}).build();
  c->Experts[1]->Assess[1].reset();  // a gap at slot 1 would otherwise look like -3
  EXPECT_EQ(CheckAll(*c), 2);
  EXPECT_EQ(c->Experts[1]->ValidCount, 2);
}

TEST(CheckAll, CountedExpertsStopBeforeTheDecisionMakers) {
  auto c = ThreeItems({10, 15, 25}).countExperts().build();
  ASSERT_TRUE(CreateDecisionMaker(*c, "DM"));
  // The decision maker's values are all missing; it must not be looked at.
  EXPECT_EQ(CheckAll(*c), 2);
  EXPECT_EQ(c->ExpertCount, 2);
  EXPECT_TRUE(c->Experts[3]->Assess[1]->Valid);  // left as CreateDecisionMaker marked it
}

TEST(CheckExpert, DecisionMakerValuesOnlyBecomeInvalid) {
  struct Row {
    const char* name;
    V values;
    const char* scale;
  };
  const Row rows[] = {
      {"equal neighbours", {1, 1, 2}, "UNI"},
      {"non-positive on LOG", {-1, 0, 1}, "LOG"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    auto c = ThreeItems({10, 15, 25}, r.scale).countExperts().build();
    ASSERT_TRUE(CreateDecisionMaker(*c, "DM"));
    TExpertRec& dm = *c->Experts[3];
    for (int s = 1; s <= 3; ++s) {
      for (int k = 1; k <= 3; ++k) dm.Assess[s]->Values[k] = float(k);
    }
    for (int k = 1; k <= 3; ++k) dm.Assess[2]->Values[k] = r.values[k - 1];
    EXPECT_EQ(CheckExpert(*c, 3), 2);
    EXPECT_FALSE(dm.Assess[2]->Valid);
    EXPECT_TRUE(dm.Assess[3]->Valid);
    EXPECT_EQ(dm.ValidCount, 2);
  }
}

TEST(CheckExpert, AddsToTheCountsWithoutResetting) {
  auto c = ThreeItems({10, 15, 25}).countExperts().build();
  EXPECT_EQ(CheckExpert(*c, 1), 3);
  EXPECT_EQ(CheckExpert(*c, 1), 3);
  EXPECT_EQ(c->Experts[1]->ValidCount, 6);
  EXPECT_EQ(c->Experts[1]->SeedCount, 4);
  EXPECT_EQ(c->Settings.SeedAssessCount, 4);
  EXPECT_EQ(CheckExpert(*c, 7), 0);  // no record there
}

}  // namespace
}  // namespace orvane
