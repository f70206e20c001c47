// Creating, inserting and removing records: the shifting and gap closing that
// keep every slot array occupied from slot 1 on and every expert's assessment
// list aligned with expert 1's, and the decision-maker records.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "case/Utils.h"
#include "support/CaseBuilder.h"
#include "support/CaseQueries.h"

namespace orvane {
namespace {

using test::CaseBuilder;
using test::CountOccupied;
using test::ExpertIds;
using test::Ids;
using test::ItemIds;

// Five items I1..I5 and experts A, B, each with its item number as median.
std::unique_ptr<TCase> FiveItemCase() {
  CaseBuilder b;
  b.expert("A").expert("B");
  for (int i = 1; i <= 5; ++i) {
    const std::string id = test::NumberedId("I", i);
    // The factor 10 tells the experts apart: for I3, A holds 3 as Values[2] and B holds 30.
    b.item(id, "UNI").assess("A", id, {0, float(i), 10}).assess("B", id, {0, float(10 * i), 100});
  }
  // The experts are left uncounted, so ExpertCount is 0. Tests that need a decision maker above
  // them set it to 2 first.
  return b.build();
}

// The item ids that an expert's assessment list refers to, in list order;
// "-" for an assessment without item, stopping at the first empty slot.
std::vector<std::string> ListItems(const TExpertRec& x) {
  std::vector<std::string> ids;
  // Anything behind a gap is not listed, so lists that may have one are checked with AssessmentOf
  // or CountOccupied instead.
  for (int s = 1; s <= MaxAssessments && x.Assess[s]; ++s) {
    ids.push_back(x.Assess[s]->Item ? x.Assess[s]->Item->Id.str() : "-");
  }
  return ids;
}

TEST(NewRecords, StartWithTheirCreationDefaults) {
  TCase c;
  // Overlong text is cut, not refused: ids of items to 14 characters and full names to 173. Slot 3
  // may be filled while 1 and 2 are empty, since this call does not close gaps.
  TItemRec* item = NewItemAt(c, "ABCDEFGHIJKLMNOPQ", std::string(200, 'n'), 3);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->Id, "ABCDEFGHIJKLMN");
  EXPECT_EQ(item->FullName.size(), 173u);
  EXPECT_EQ(item->Scale, "LOG");
  EXPECT_EQ(item->Realization, MissingValue);
  EXPECT_FALSE(item->Filtered || item->HasRealization || item->FullNameWritten);

  // Experts have tighter limits, 8 characters for the id and 50 for the full name. Slot 1032 is
  // still valid, 1033 is refused.
  TExpertRec* expert = NewExpertAt(c, "LongExpertId", std::string(60, 'x'), 1032);
  ASSERT_NE(expert, nullptr);
  EXPECT_EQ(expert->Id, "LongExpe");
  EXPECT_EQ(expert->FullName.size(), 50u);
  EXPECT_EQ(expert->UserWeight, MissingThreshold);
  EXPECT_EQ(expert->UnnormWeight, MissingThreshold);
  EXPECT_EQ(CountOccupied(*expert), 0);

  TAssessRec* a = NewAssessmentAt(*expert, 1000);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->Item, nullptr);
  EXPECT_EQ(a->Distrib.Kind, 11);
  for (int k = 1; k <= MaxQuantiles; ++k) EXPECT_EQ(a->Values[k], MissingValue);
}

TEST(NewRecords, RefuseOccupiedOrInvalidSlots) {
  TCase c;
  ASSERT_NE(NewItemAt(c, "A", "", 1), nullptr);
  TItemRec* first = c.Items[1].get();
  EXPECT_EQ(NewItemAt(c, "B", "", 1), nullptr);
  EXPECT_EQ(c.Items[1].get(), first);  // the record in the slot survives
  // Slot numbers start at 1, so 0 is refused like a number past the end.
  EXPECT_EQ(NewItemAt(c, "B", "", 0), nullptr);
  EXPECT_EQ(NewItemAt(c, "B", "", 1001), nullptr);
  EXPECT_EQ(NewExpertAt(c, "E", "", 1033), nullptr);
  TExpertRec x;
  EXPECT_EQ(NewAssessmentAt(x, 0), nullptr);
  EXPECT_EQ(NewAssessmentAt(x, 1001), nullptr);
}

TEST(InsertItem, ShiftsLaterItemsAndGivesEveryExpertAnEmptyAssessment) {
  auto c = FiveItemCase();
  TItemRec* third = c->Items[3].get();
  // The new item takes slot 3 in the item array and in both assessment lists. Shifting them
  // together keeps each answer with its item.
  ASSERT_EQ(InsertItem(*c, "N", "new item", 3), 3);
  EXPECT_EQ(ItemIds(*c), (Ids{"I1", "I2", "N", "I3", "I4", "I5"}));
  EXPECT_EQ(c->Items[4].get(), third);
  for (int e = 1; e <= 2; ++e) {
    SCOPED_TRACE(e);
    EXPECT_EQ(ListItems(*c->Experts[e]), (Ids{"I1", "I2", "N", "I3", "I4", "I5"}));
    EXPECT_EQ(c->Experts[e]->Assess[3]->Values[2], MissingValue);
    EXPECT_EQ(c->Experts[e]->Assess[4]->Values[2], e == 1 ? 3.0f : 30.0f);  // moved with its item
  }
}

TEST(InsertItem, LeavesDecisionMakersAboveTheExpertsAlone) {
  auto c = FiveItemCase();
  // Counting the experts first puts the decision maker in slot 3, outside the range that receives
  // an assessment of a new item.
  c->ExpertCount = 2;
  ASSERT_TRUE(CreateDecisionMaker(*c, ""));
  ASSERT_EQ(InsertItem(*c, "N", "", 6), 6);
  EXPECT_EQ(CountOccupied(*c->Experts[1]), 6);
  EXPECT_EQ(CountOccupied(*c->Experts[3]), 5);
}

TEST(InsertItem, FailsWhenAllSlotsAreTaken) {
  TCase c;
  // With no slot free, an insertion at the top would push the last record out. It returns 0 and
  // shifts nothing, so both I1 and I1000 must still be in place.
  for (int i = 1; i <= MaxItems; ++i) NewItemAt(c, test::NumberedId("I", i), "", i);
  EXPECT_EQ(InsertItem(c, "X", "", 1), 0);
  EXPECT_EQ(c.Items[1]->Id, "I1");
  EXPECT_EQ(c.Items[MaxItems]->Id, "I1000");
}

TEST(InsertAssessmentSlot, DoesNothingOnAFullList) {
  auto c = CaseBuilder().item("S1").build();
  TExpertRec x;
  for (int s = 1; s <= MaxAssessments; ++s) NewAssessmentAt(x, s);
  TAssessRec* first = x.Assess[1].get();
  // The full list must be left entirely as it was: the first record neither moves nor gets an item
  // assigned.
  InsertAssessmentSlot(*c, x, 1, 1, true);
  EXPECT_EQ(x.Assess[1].get(), first);
  EXPECT_EQ(first->Item, nullptr);
}

TEST(InsertExpert, IntoACaseWithoutItemsAlsoMakesAFirstItem) {
  TCase c;
  ASSERT_EQ(InsertExpert(c, "A", "Alice", 1), 1);
  ASSERT_NE(c.Items[1], nullptr);
  EXPECT_TRUE(c.Items[1]->Id.empty());
  EXPECT_EQ(c.Items[2], nullptr);
  // An empty string stands for an item whose id is empty; a missing item would show as "-". The
  // expert's only assessment therefore refers to the item made along with it.
  EXPECT_EQ(ListItems(*c.Experts[1]), (Ids{""}));
  EXPECT_EQ(c.Experts[1]->Assess[1]->Item, c.Items[1].get());
}

TEST(InsertExpert, AtTheTopShiftsAndCountsWhenExpertsAreCounted) {
  auto c = FiveItemCase();
  // A count above 0 means the experts are counted, so the insertion has to raise it from 2 to 3.
  c->ExpertCount = 2;
  ASSERT_EQ(InsertExpert(*c, "N", "", 1), 1);
  EXPECT_EQ(ExpertIds(*c), (Ids{"N", "A", "B"}));
  EXPECT_EQ(c->ExpertCount, 3);
  EXPECT_EQ(ListItems(*c->Experts[1]), (Ids{"I1", "I2", "I3", "I4", "I5"}));
  EXPECT_EQ(c->Experts[1]->Assess[1]->Values[1], MissingValue);
}

TEST(InsertExpert, UncountedAppendGetsAssessments) {
  auto c = FiveItemCase();
  ASSERT_EQ(InsertExpert(*c, "C", "", 3), 3);
  // 0 stands for uncounted and stays 0, although the new expert gets a full list of assessments.
  EXPECT_EQ(c->ExpertCount, 0);
  EXPECT_EQ(ListItems(*c->Experts[3]), (Ids{"I1", "I2", "I3", "I4", "I5"}));
}

TEST(DecisionMaker, NewestLandsJustAboveTheExperts) {
  auto c = FiveItemCase();
  InsertExpert(*c, "C", "", 3);
  InsertExpert(*c, "D", "", 4);
  // The four experts were added uncounted, so the count is set afterwards. It decides where
  // decision makers go: slot 5 is the first above the experts.
  c->ExpertCount = 4;
  BuildAssessMap(*c);
  ASSERT_TRUE(CreateDecisionMaker(*c, ""));
  ASSERT_TRUE(CreateDecisionMaker(*c, "   "));
  // The second one takes slot 5 and pushes the first to 6. A name of blanks counts as no name, so
  // both get a default one from the counter.
  EXPECT_EQ(ExpertIds(*c), (Ids{"A", "B", "C", "D", "DMaker 2", "DMaker 1"}));
  EXPECT_EQ(c->ExpertCount, 4);
  EXPECT_EQ(c->DmCounter, 2);
  for (int slot : {5, 6}) {
    SCOPED_TRACE(slot);
    const TExpertRec& dm = *c->Experts[slot];
    EXPECT_EQ(ListItems(dm), (Ids{"I1", "I2", "I3", "I4", "I5"}));
    for (int s = 1; s <= 5; ++s) {
      EXPECT_TRUE(dm.Assess[s]->Valid);
      // Each list slot points to the very item record that expert 1 has there, so one map serves
      // experts and decision makers alike.
      EXPECT_EQ(dm.Assess[s]->Item, c->Experts[1]->Assess[s]->Item);
    }
    EXPECT_FALSE(dm.Filtered);
  }
}

TEST(DecisionMaker, DefaultNameIsBuiltFromTheCounterAndCut) {
  struct Row {
    int counterBefore;
    const char* typed;
    const char* name;
  };
  // A default name is "DMaker" plus the raised counter in at least two places, cut to 8
  // characters: 9 becomes 10 and gives "DMaker10", and 99 becomes 100, whose last digit is cut
  // off. A typed name is cut as well but keeps a leading blank.
  const Row rows[] = {
      {0, "", "DMaker 1"},
      {8, "", "DMaker 9"},
      {9, "", "DMaker10"},
      {99, "", "DMaker10"},
      {0, "MyDecisionMaker", "MyDecisi"},
      {0, " x", " x"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    auto c = CaseBuilder().item("S1").expert("A").countExperts().build();
    c->DmCounter = static_cast<Int16>(r.counterBefore);
    ASSERT_TRUE(CreateDecisionMaker(*c, r.typed));
    EXPECT_EQ(c->Experts[2]->Id, r.name);
    // The counter also rises when a typed name is used, so numbers of default names can skip.
    EXPECT_EQ(c->DmCounter, r.counterBefore + 1);
  }
}

TEST(DecisionMaker, FollowsTheMapWhenExpertOneListsItemsOutOfOrder) {
  auto c = FiveItemCase();
  c->ExpertCount = 2;
  // Expert 1 (and, aligned with it, expert 2) holds I2 before I1.
  for (int e = 1; e <= 2; ++e) std::swap(c->Experts[e]->Assess[1], c->Experts[e]->Assess[2]);
  // The map leads from an item slot to a list slot. I1 is item 1 but sits in list slot 2, hence
  // entry 1 is 2 and entry 2 is 1. It must be rebuilt before the decision maker is created.
  BuildAssessMap(*c);
  EXPECT_EQ(c->AssessMap[1], 2);
  EXPECT_EQ(c->AssessMap[2], 1);
  ASSERT_TRUE(CreateDecisionMaker(*c, "DM"));
  EXPECT_EQ(ListItems(*c->Experts[3]), (Ids{"I2", "I1", "I3", "I4", "I5"}));
  EXPECT_EQ(AssessmentOf(*c, 3, 1)->Item->Id, "I1");
}

TEST(DecisionMaker, FailsWhenNoExpertSlotIsFree) {
  auto c = CaseBuilder().item("S1").expert("A").countExperts().build();
  // Fills the slots from 2 to the last one, so the shift above the single expert has no room.
  for (int e = 2; e <= MaxExpertSlots; ++e) NewExpertAt(*c, "X", "", e);
  EXPECT_FALSE(CreateDecisionMaker(*c, ""));
  // The counter has moved on although no record was made, so the next default name leaves out a
  // number.
  EXPECT_EQ(c->DmCounter, 1);
  EXPECT_EQ(c->ExpertCount, 1);
}

TEST(AssessMap, MapsItemSlotsThroughExpertOne) {
  auto c = FiveItemCase();
  EXPECT_EQ(AssessmentOf(*c, 2, 4)->Values[2], 40.0f);
  EXPECT_EQ(AssessmentOf(*c, 2, 6), nullptr);  // map entry 0
  EXPECT_EQ(AssessmentOf(*c, 3, 1), nullptr);  // no expert there
  EXPECT_EQ(AssessmentOf(*c, 0, 1), nullptr);
  EXPECT_EQ(AssessmentOf(*c, 1, 0), nullptr);
  EXPECT_EQ(AssessmentOf(*c, 1, 1001), nullptr);

  TAssessMap reduced{};
  // Leaves out item 2 and moves the later entries down: item positions 1 to 4 lead to list slots
  // 1, 3, 4, 5, and position 5 gets 0 for none.
  BuildReducedMap(*c, 2, reduced);
  EXPECT_EQ((std::vector<int>{reduced[1], reduced[2], reduced[3], reduced[4], reduced[5]}),
            (std::vector<int>{1, 3, 4, 5, 0}));
  // There is no item 1000 in this case, so leaving it out keeps all five entries.
  BuildReducedMap(*c, 1000, reduced);
  EXPECT_EQ(reduced[5], 5);
  EXPECT_EQ(reduced[1000], 0);
  // AssessmentOf reads through this pointer. With item 1 left out, position 1 leads to list slot 2
  // and so to I2.
  c->ActiveMap = &reduced;
  BuildReducedMap(*c, 1, reduced);
  EXPECT_EQ(AssessmentOf(*c, 1, 1)->Item->Id, "I2");
  // Also points ActiveMap back at the case's own map. That matters because the reduced map is a
  // local variable, and the case must not go on using it after it is gone.
  BuildAssessMap(*c);
  EXPECT_EQ(c->ActiveMap, &c->AssessMap);
}

TEST(Lookups, FindAssessmentAndSlotOfItem) {
  auto c = FiveItemCase();
  // Searches the list by item record, not through the map; a null expert or item gives null.
  EXPECT_EQ(FindAssessment(c->Experts[2].get(), c->Items[3].get())->Values[2], 30.0f);
  EXPECT_EQ(FindAssessment(nullptr, c->Items[3].get()), nullptr);
  EXPECT_EQ(FindAssessment(c->Experts[2].get(), nullptr), nullptr);
  EXPECT_EQ(SlotOfItem(*c, c->Items[4].get()), 4);
  // A record outside the item array has no slot, which is reported as 0.
  TItemRec stranger;
  EXPECT_EQ(SlotOfItem(*c, &stranger), 0);
}

TEST(RemoveItems, FreesAssessmentsAndClosesEveryGap) {
  auto c = FiveItemCase();
  // With false and no target the records are freed, and the assessments of I2 and I3 go with them.
  // I4 moves from slot 4 to 2 in the items and in both lists.
  RemoveItems(*c, false, 2, 3, nullptr);
  EXPECT_EQ(ItemIds(*c), (Ids{"I1", "I4", "I5"}));
  for (int e = 1; e <= 2; ++e) {
    EXPECT_EQ(ListItems(*c->Experts[e]), (Ids{"I1", "I4", "I5"}));
    EXPECT_EQ(CountOccupied(*c->Experts[e]), 3);
  }
  EXPECT_EQ(c->Experts[2]->Assess[2]->Values[2], 40.0f);
}

TEST(RemoveItems, AlsoRemovesTheDecisionMakersAssessments) {
  // A decision maker above slot 1000 must not keep pointing at a freed item.
  auto c = FiveItemCase();
  // Slots 3 to 1000 are empty, so a removal that stopped at the first empty expert slot would miss
  // this record.
  NewExpertAt(*c, "DM", "", 1001);
  for (int s = 1; s <= 5; ++s) NewAssessmentAt(*c->Experts[1001], s)->Item = c->Items[s].get();
  RemoveItems(*c, false, 5, 5, nullptr);
  EXPECT_EQ(ListItems(*c->Experts[1001]), (Ids{"I1", "I2", "I3", "I4"}));
}

TEST(RemoveItems, IntoABufferAndBackRestoresTheOrder) {
  auto c = FiveItemCase();
  // One entry more than there are items, because the buffer uses the same one-based numbers as the
  // case: I3 goes to entry 3.
  std::array<std::unique_ptr<TItemRec>, MaxItems + 1> buffer;
  TItemSlots target(buffer);
  RemoveItems(*c, true, 2, 4, &target);
  EXPECT_EQ(ItemIds(*c), (Ids{"I1", "I5"}));
  EXPECT_EQ(buffer[3]->Id, "I3");
  EXPECT_EQ(CountOccupied(*c->Experts[1]), 5);  // assessments stay in place
  // Arguments are the target slot, then the first and last buffer entry. The result counts the
  // items placed, and ownership of each goes back to the case, which leaves its entry null.
  EXPECT_EQ(InsertItems(*c, 2, 2, 4, target), 3);
  EXPECT_EQ(ItemIds(*c), (Ids{"I1", "I2", "I3", "I4", "I5"}));
  EXPECT_EQ(buffer[3], nullptr);
}

TEST(InsertItems, StopsAtTheFirstItemThatFindsNoSlot) {
  TCase c;
  // Leaves exactly one slot free. P1 takes it, the empty entry 2 needs none, and P3 finds no room,
  // so the result is 1.
  for (int i = 1; i <= MaxItems - 1; ++i) NewItemAt(c, "I", "", i);
  std::array<std::unique_ptr<TItemRec>, 4> buffer;
  buffer[1] = std::make_unique<TItemRec>();
  buffer[2] = nullptr;  // empty entries are skipped
  buffer[3] = std::make_unique<TItemRec>();
  buffer[1]->Id = "P1";
  buffer[3]->Id = "P3";
  EXPECT_EQ(InsertItems(c, 1, 1, 3, TItemSlots(buffer)), 1);
  EXPECT_EQ(c.Items[1]->Id, "P1");
  ASSERT_NE(buffer[3], nullptr);  // not placed, still owned by the buffer
  EXPECT_EQ(InsertItems(c, 1, 2, 2, TItemSlots(buffer)), 0);
}

TEST(DeleteAssessmentsOf, FindsAssessmentsInAnyOrder) {
  auto c = FiveItemCase();
  TExpertRec& a = *c->Experts[1];
  std::swap(a.Assess[1], a.Assess[5]);  // I5 first, I1 last
  // The window starts at entry 0, so indexes 1 to 5 equal the item slots. Matching goes by item
  // record, so the swapped order in the list does not matter.
  DeleteAssessmentsOf(a, 1, 5, TItemSlots(c->Items).subspan(0, 6));
  EXPECT_EQ(CountOccupied(a), 0);

  auto d = FiveItemCase();
  // A window of the item slots: entry 2 of it is item slot 4.
  DeleteAssessmentsOf(*d->Experts[2], 2, 2, TItemSlots(d->Items).subspan(2, 3));
  EXPECT_EQ(ListItems(*d->Experts[2]), (Ids{"I1", "I2", "I3", "I5"}));
}

TEST(RemoveExperts, AdjustsTheExpertCount) {
  struct Row {
    const char* name;
    int count, from, to, after;
    Ids left;
  };
  // The count drops by the part of the range that lies within the counted experts. With a count of
  // 4, removing 3 to 5 takes two experts and one record above them, which leaves 2.
  const Row rows[] = {
      {"uncounted stays 0", 0, 2, 2, 0, {"E1", "E3", "E4", "E5"}},
      {"inside the experts", 4, 2, 3, 2, {"E1", "E4", "E5"}},
      {"range past the experts", 4, 3, 5, 2, {"E1", "E2"}},
      {"only a decision maker", 4, 5, 5, 4, {"E1", "E2", "E3", "E4"}},
      {"all experts", 4, 1, 4, 0, {"E5"}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    CaseBuilder b;
    b.item("S1");
    for (int e = 1; e <= 5; ++e) b.expert(test::NumberedId("E", e));
    auto c = b.build();
    // A count of 4 makes E5 the record above the experts, where a decision maker would be.
    c->ExpertCount = static_cast<Int16>(r.count);
    RemoveExperts(*c, r.from, r.to, TExpertSlots(c->Experts), nullptr);
    EXPECT_EQ(c->ExpertCount, r.after);
    EXPECT_EQ(ExpertIds(*c), r.left);
  }
}

TEST(RemoveExperts, IntoABufferAndBackWithInsertExperts) {
  auto c = CaseBuilder().item("S1").expert("A").expert("B").expert("C").countExperts().build();
  std::array<std::unique_ptr<TExpertRec>, MaxExperts + 1> buffer;
  TExpertSlots target(buffer);
  // Given a target, the records are handed over to the buffer under their own slot numbers, ready
  // for InsertExperts.
  RemoveExperts(*c, 1, 2, TExpertSlots(c->Experts), &target);
  EXPECT_EQ(ExpertIds(*c), (Ids{"C"}));
  EXPECT_EQ(c->ExpertCount, 1);
  EXPECT_EQ(InsertExperts(*c, 1, 1, 2, target), 2);
  EXPECT_EQ(ExpertIds(*c), (Ids{"A", "B", "C"}));
  EXPECT_EQ(c->ExpertCount, 3);
}

TEST(Compact, ClosesGapsFromTheGivenSlotOnly) {
  auto c = FiveItemCase();
  // The records are moved out but kept alive by these locals, because the assessments still point
  // to them.
  auto i2 = std::move(c->Items[2]);
  auto i4 = std::move(c->Items[4]);
  CompactItems(*c, 3);  // the gap at slot 2 stays, the one at 4 closes
  EXPECT_EQ(c->Items[2], nullptr);
  EXPECT_EQ(c->Items[3]->Id, "I3");
  EXPECT_EQ(c->Items[4]->Id, "I5");
  EXPECT_EQ(c->Items[5], nullptr);
  CompactItems(*c, 1);
  EXPECT_EQ(ItemIds(*c), (Ids{"I1", "I3", "I5"}));
  EXPECT_NE(i2, nullptr);  // compacting moves, it never frees
}

}  // namespace
}  // namespace orvane

namespace orvane {
namespace {

TEST(AlignAssessments, FollowsExpertOneAndKeepsEveryRecord) {
  auto c = FiveItemCase();
  TExpertRec& b = *c->Experts[2];
  TAssessRec* b3 = b.Assess[3].get();
  // B lost its assessment of I2 and holds I5 before I4.
  b.Assess[2].reset();
  std::swap(b.Assess[4], b.Assess[5]);
  // Expert 1's list sets the order. B gets an empty assessment of I2 in slot 2, and its I4 and I5
  // trade places; expert 1 stays as it is.
  ASSERT_TRUE(AlignAssessments(*c));
  EXPECT_EQ(ListItems(b), (Ids{"I1", "I2", "I3", "I4", "I5"}));
  EXPECT_EQ(b.Assess[3].get(), b3);                 // existing records are moved, not copied
  EXPECT_EQ(b.Assess[2]->Values[2], MissingValue);  // the missing one is made empty
  EXPECT_EQ(b.Assess[4]->Values[2], 40.0f);
  EXPECT_EQ(ListItems(*c->Experts[1]), (Ids{"I1", "I2", "I3", "I4", "I5"}));
}

TEST(AlignAssessments, ItemsExpertOneLacksComeLastForEveryone) {
  auto c = FiveItemCase();
  c->Experts[1]->Assess[1].reset();  // expert 1 has no I1
  // Expert 1's gap closes, so I2 to I5 take list slots 1 to 4. I1 then gets an empty assessment at
  // the end of expert 1's list, and B's own assessment of it moves to the same slot.
  ASSERT_TRUE(AlignAssessments(*c));
  for (int e = 1; e <= 2; ++e) {
    EXPECT_EQ(ListItems(*c->Experts[e]), (Ids{"I2", "I3", "I4", "I5", "I1"}));
  }
  // Item 1 is now found in list slot 5, which the old map does not know. Through the new one B's
  // answer of 10 comes back.
  BuildAssessMap(*c);
  EXPECT_EQ(AssessmentOf(*c, 2, 1)->Values[2], 10.0f);
}

TEST(AlignAssessments, LeavesDecisionMakersAndAlignedCasesAlone) {
  auto c = FiveItemCase();
  c->ExpertCount = 2;
  ASSERT_TRUE(CreateDecisionMaker(*c, "DM"));
  std::swap(c->Experts[3]->Assess[1], c->Experts[3]->Assess[2]);
  TAssessRec* a1 = c->Experts[1]->Assess[1].get();
  // Only the counted experts are put in order, so the swap in the decision maker's list has to
  // survive.
  ASSERT_TRUE(AlignAssessments(*c));
  EXPECT_EQ(c->Experts[1]->Assess[1].get(), a1);
  EXPECT_EQ(ListItems(*c->Experts[3]), (Ids{"I2", "I1", "I3", "I4", "I5"}));
}

}  // namespace
}  // namespace orvane

namespace orvane {
namespace {

// Two experts and a decision maker made while I3 was set aside, so the DM's
// list has no assessment in I3's slot; I3 is back in its slot afterwards.
std::unique_ptr<TCase> CaseWithDmMadeWhileI3SetAside() {
  auto c = FiveItemCase();
  c->ExpertCount = 2;
  c->Items[3]->Filtered = true;
  SetAsideFilteredItems(*c);
  // The map must be built between setting I3 aside and creating the decision maker, because the
  // new list is filled by it. It has no entry for I3, so list slot 3 stays empty instead of
  // closing up.
  BuildAssessMap(*c);
  EXPECT_TRUE(CreateDecisionMaker(*c, "DM"));
  EXPECT_EQ(c->Experts[3]->Assess[3], nullptr);
  // The map is not rebuilt here, so callers do that after their own change to the items.
  RestoreItems(*c);
  return c;
}

TEST(RemoveItems, ADecisionMakerWithASetAsideItemStaysAligned) {
  auto c = CaseWithDmMadeWhileI3SetAside();

  // List slot 2 closes for everyone, which moves the decision maker's gap for I3 from slot 3 to 2.
  // Closing that gap too would put its I4 and I5 one slot below those of expert 1.
  RemoveItems(*c, false, 2, 2, nullptr);
  BuildAssessMap(*c);
  EXPECT_EQ(ItemIds(*c), (Ids{"I1", "I3", "I4", "I5"}));
  EXPECT_EQ(AssessmentOf(*c, 3, 2), nullptr);  // still no assessment of I3
  for (int i : {1, 3, 4}) {
    SCOPED_TRACE(i);
    ASSERT_NE(AssessmentOf(*c, 3, i), nullptr);
    EXPECT_EQ(AssessmentOf(*c, 3, i)->Item, c->Items[i].get());
  }
}

}  // namespace
}  // namespace orvane

namespace orvane {
namespace {

TEST(InsertItem, ADecisionMakerKeepsFollowingExpertOne) {
  auto c = CaseWithDmMadeWhileI3SetAside();

  // The decision maker gets an empty slot 2 rather than an assessment, and its gap for I3 moves
  // from slot 3 to 4. Without the empty slot, its later assessments would be looked up one place
  // off.
  ASSERT_EQ(InsertItem(*c, "N", "", 2), 2);
  BuildAssessMap(*c);
  EXPECT_EQ(ItemIds(*c), (Ids{"I1", "N", "I2", "I3", "I4", "I5"}));
  EXPECT_EQ(AssessmentOf(*c, 3, 2), nullptr);  // no assessment of the new item
  EXPECT_EQ(AssessmentOf(*c, 3, 4), nullptr);  // nor of I3
  for (int i : {1, 3, 5, 6}) {
    SCOPED_TRACE(i);
    ASSERT_NE(AssessmentOf(*c, 3, i), nullptr);
    EXPECT_EQ(AssessmentOf(*c, 3, i)->Item, c->Items[i].get());
  }
}

}  // namespace
}  // namespace orvane

namespace orvane {
namespace {

TEST(DecisionMaker, WithEveryItemSetAsideMakesNoUnnamedItem) {
  auto c = CaseBuilder()
               .item("S1")
               .expert("A")
               .expert("B")
               .filteredItem("S1")
               .filteredExpert("B")
               .build();
  c->ExpertCount = 2;
  SetAsideFilteredItems(*c);
  SetAsideFilteredExperts(*c);
  BuildAssessMap(*c);
  // Inserting an expert into a case without items makes an unnamed first item. That must not
  // happen here, since S1 is only aside and needs its slot back.
  ASSERT_TRUE(CreateDecisionMaker(*c, "DM"));
  EXPECT_EQ(c->Items[1], nullptr);
  EXPECT_EQ(ExpertIds(*c), (Ids{"A", "DM"}));
  EXPECT_EQ(c->ExpertCount, 1);
  RestoreItems(*c);
  RestoreExperts(*c);
  EXPECT_EQ(ItemIds(*c), (Ids{"S1"}));
  // Both experts, including B which was aside meanwhile, still refer to S1 once everything is
  // back.
  EXPECT_EQ(ListItems(*c->Experts[1]), (Ids{"S1"}));
  EXPECT_EQ(ListItems(*c->Experts[2]), (Ids{"S1"}));
}

}  // namespace
}  // namespace orvane

namespace orvane {
namespace {

TEST(InsertExpert, FollowsTheOtherListsAfterPastedItemRows) {
  // Cut I2 and paste it after I4: the items move, the lists keep their order.
  auto c = FiveItemCase();
  std::array<std::unique_ptr<TItemRec>, MaxItems + 1> buffer;
  TItemSlots target(buffer);
  RemoveItems(*c, true, 2, 2, &target);
  // After the cut the items are I1, I3, I4, I5, so slot 4 is the place just behind I4.
  InsertItems(*c, 4, 2, 2, target);
  ASSERT_EQ(ItemIds(*c), (Ids{"I1", "I3", "I4", "I2", "I5"}));
  // Slot 1 is the harder case: the new expert becomes the one the map is built from, so it must
  // copy the list order of the expert now in slot 2, not the order of the items.
  for (int at : {1, 3}) {
    SCOPED_TRACE(at);
    ASSERT_EQ(InsertExpert(*c, "N", "", at), at);
    const int other = at == 1 ? 2 : 1;
    EXPECT_EQ(ListItems(*c->Experts[at]), ListItems(*c->Experts[other]));
    // Takes the new expert out again, so the second pass also starts with just A and B.
    RemoveExperts(*c, at, at, TExpertSlots(c->Experts), nullptr);
  }
}

}  // namespace
}  // namespace orvane

namespace orvane {
namespace {

TEST(RemoveItems, AnItemTheDecisionMakerNeverAssessedClosesItsSlotToo) {
  auto c = FiveItemCase();
  c->ExpertCount = 2;
  ASSERT_TRUE(CreateDecisionMaker(*c, "DM"));
  ASSERT_EQ(InsertItem(*c, "N", "", 2), 2);  // the DM gets an empty slot 2
  // The decision maker holds no assessment of N, so there is nothing to find by item. Its slot 2
  // has to close by position, or I2 to I5 would stay one slot above those of expert 1.
  RemoveItems(*c, false, 2, 2, nullptr);
  BuildAssessMap(*c);
  for (int i = 1; i <= 5; ++i) {
    SCOPED_TRACE(i);
    ASSERT_NE(AssessmentOf(*c, 3, i), nullptr);
    EXPECT_EQ(AssessmentOf(*c, 3, i)->Item, c->Items[i].get());
  }
}

}  // namespace
}  // namespace orvane
