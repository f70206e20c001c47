// The backup that a cancelled command puts back: whatever the store
// operations did meanwhile (records freed, made, moved, set aside, values
// changed), the case is afterwards the backed-up one field by field, and the
// records that survived are the same objects.
#include <gtest/gtest.h>

#include "case/CaseBackup.h"
#include "case/Utils.h"
#include "support/CaseBuilder.h"
#include "support/CaseDump.h"

namespace orvane {
namespace {

using test::CaseBuilder;

std::unique_ptr<TCase> Sample() {
  auto c = CaseBuilder()
               .item("S1", "UNI", 15.0f)
               .item("S2", "LOG", 0.8f)
               .item("T1", "UNI")
               .item("T2", "LOG")
               .expert("A")
               .expert("B")
               .expert("C")
               .assess("A", "S1", {10, 15.5f, 20})
               .assess("A", "S2", {0.2f, 0.9f, 3})
               .assess("B", "S1", {12, 16, 22})
               .assess("C", "T2", {5, 8, 30})
               .filteredItem("T1")
               .filteredExpert("C")
               .build();
  CheckAll(*c);
  BuildAssessMap(*c);
  EXPECT_TRUE(CreateDecisionMaker(*c, "Old"));
  c->Experts[1]->Assess[1]->Distrib.Kind = 3;
  c->Experts[1]->Assess[1]->Distrib.Param[2] = 0.25;
  c->ValueSnapshot = TValueSnapshot::Of(1, {1.5f, 2.5f});
  c->Experts[1]->Assess[2]->OwnValues = 2;
  SetAsideFilteredItems(*c);  // T1 goes aside, C stays: a mix of places
  c->RobustHiddenItems[3] = c->Items[3].get();
  c->Items[3]->Filtered = true;
  return c;
}

TEST(CaseBackup, PutsBackEveryFieldAndKeepsTheSurvivingRecords) {
  auto c = Sample();
  const auto before = test::CaseDump(*c);
  TItemRec* s1 = c->Items[1].get();
  TExpertRec* a = c->Experts[1].get();
  TAssessRec* a1 = a->Assess[1].get();
  TExpertRec* oldDm = c->Experts[4].get();
  TCaseBackup backup(*c);

  // What commands do: values change, records are set aside, decision makers
  // freed and made, an item and its assessments freed, a record moves.
  a->Calibration = 0.5f;
  a1->Values[2] = 99;
  a1->Valid = !a1->Valid;
  a1->OwnValues = 7;
  s1->IntrinsicHigh = 123;
  c->Settings.SigLevelInForce = 0.25f;
  c->ValueSnapshot.clear();
  c->RobustHiddenItems.fill(nullptr);
  SetAsideFilteredExperts(*c);
  RemoveExperts(*c, c->ExpertCount + 1, c->ExpertCount + 1, TExpertSlots(c->Experts), nullptr);
  ASSERT_TRUE(CreateDecisionMaker(*c, "New"));
  RemoveItems(*c, false, 2, 2, nullptr);
  std::swap(a->Assess[1], a->Assess[2]);
  c->ActiveMap = nullptr;

  backup.Restore(*c);
  const auto after = test::CaseDump(*c);
  EXPECT_TRUE(after == before) << test::DumpDifferences(before, after);
  EXPECT_EQ(c->Items[1].get(), s1);
  EXPECT_EQ(c->Experts[1].get(), a);
  EXPECT_EQ(a->Assess[1].get(), a1) << "the assessment is back in its slot";
  EXPECT_EQ(c->ActiveMap, &c->AssessMap);
  // The freed DM and item came back as new records, and the pointers to them
  // with them.
  TExpertRec* dm = backup.Restored(oldDm);
  ASSERT_NE(dm, nullptr);
  EXPECT_EQ(c->Experts[4].get(), dm);
  EXPECT_EQ(dm->Id, "Old");
  EXPECT_EQ(backup.Restored(a), a);
  EXPECT_EQ(c->Experts[1]->Assess[2]->Item, c->Items[2].get());
  EXPECT_EQ(c->RobustHiddenItems[3], c->Items[3].get());
}

TEST(CaseBackup, EmptyCaseComesBackEmpty) {
  TCase c;
  const auto before = test::CaseDump(c);
  TCaseBackup backup(c);
  NewItemAt(c, "I", "", 1);
  NewExpertAt(c, "E", "", 1);
  c.ExpertCount = 1;
  backup.Restore(c);
  EXPECT_TRUE(test::CaseDump(c) == before);
  EXPECT_EQ(c.Items[1], nullptr);
  EXPECT_EQ(c.Experts[1], nullptr);
}

}  // namespace
}  // namespace orvane
