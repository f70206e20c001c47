// Records that wait outside the arrays (cut or deleted into an undo record,
// or set aside by filtering) still refer to items. When an item is freed they
// lose their assessment of it, and when an item is created they get one, so
// that they come back aligned and with no pointer to a freed item.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "RowFixture.h"
#include "sheets/Undo.h"

namespace orvane {
namespace {

using test::ExpertIds;
using test::Ids;
using test::ItemIds;
using test::NumberedIds;
using test::RowFixture;

constexpr TKeyShift kNone{};
constexpr TKeyShift kCtrl{false, true, false};
constexpr TKeyShift kAlt{false, false, true};

void DeleteItemRow(RowFixture& f, int row) {
  f.SelectItems(row, row);
  f.prompts.answer(TButton::Yes);
  ASSERT_TRUE(f.rows->DeleteItemRows(f.Items(), TSheetKey::Delete, kNone, {row, 1}).RowsChanged);
  f.view.ItemsSwallowNextKey = false;  // the answer's release
}

void CreateItemRow(RowFixture& f, int row, TKeyShift shift = kNone) {
  f.Items().CellMode = false;
  ASSERT_TRUE(f.rows->InsertItemRow(f.Items(), TSheetKey::Insert, shift, {row, 1}).RowsChanged);
}

void CutExperts(RowFixture& f, int first, int last) {
  f.SelectExperts(first, last);
  f.prompts.answer(TButton::Yes);
  ASSERT_TRUE(f.rows->DeleteExpertRows(*f.experts, TSheetKey::X, kCtrl, {first, 1}).RowsChanged);
  f.view.ExpertsSwallowNextKey = false;
}

struct Sequence {
  const char* name;
  std::function<void(RowFixture&)> before;  // before expert B is cut
  std::function<void(RowFixture&)> after;   // while B waits
  Ids items;                                // the items at the end
};

const Sequence kSequences[] = {
    {"a deletion made final by a creation",
     [](RowFixture&) {},
     [](RowFixture& f) {
       DeleteItemRow(f, 3);
       CreateItemRow(f, 9);
     },
     {"I1", "I2", "I4", "I5", "I6", "I7", "I8", "I9", "I10", ""}},
    {"an empty row dropped when the sheet is left",
     [](RowFixture& f) { CreateItemRow(f, 3, kAlt); },
     [](RowFixture& f) { EXPECT_TRUE(f.Items().FixEmptyRows()); },
     NumberedIds("I", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10})},
    {"the undo of a created item", [](RowFixture& f) { CreateItemRow(f, 10); },
     [](RowFixture& f) {
       EXPECT_TRUE(f.rows->UndoItems(f.Items(), {11, 1}).Result);
     },
     NumberedIds("I", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10})},
    {"a deleted item put back", [](RowFixture& f) { DeleteItemRow(f, 3); },
     [](RowFixture& f) {
       EXPECT_TRUE(f.rows->UndoItems(f.Items(), {3, 1}).Result);
     },
     NumberedIds("I", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10})},
    {"an item created while B waits",
     [](RowFixture&) {},
     [](RowFixture& f) { CreateItemRow(f, 4); },
     {"I1", "I2", "I3", "I4", "", "I5", "I6", "I7", "I8", "I9", "I10"}},
};

TEST(UndoStore, AnExpertWaitingInTheUndoRecordFollowsTheItems) {
  for (const Sequence& s : kSequences) {
    SCOPED_TRACE(s.name);
    RowFixture f;
    s.before(f);
    CutExperts(f, 2, 2);
    s.after(f);
    test::ExpectConsistent(*f.c);  // the waiting record included
    ASSERT_TRUE(f.rows->UndoExperts(*f.experts, {2, 1}).Result);
    EXPECT_EQ(ExpertIds(*f.c), (Ids{"A", "B", "C"}));
    EXPECT_EQ(ItemIds(*f.c), s.items);
    test::ExpectConsistent(*f.c);
    test::ExpectMapReadsEveryItem(*f.c);
    KillUndos(*f.c, &f.view);
    test::ExpectConsistent(*f.c);
  }
}

// An expert set aside while the scores view shows is in the same position.
TEST(UndoStore, AnExpertSetAsideByFilteringFollowsTheItems) {
  RowFixture f;
  f.c->Experts[2]->Filtered = true;
  f.c->ExpertCount = 3;
  SetAsideFilteredExperts(*f.c);
  ASSERT_EQ(ExpertIds(*f.c), (Ids{"A", "C"}));
  DeleteItemRow(f, 3);
  CreateItemRow(f, 5);  // I3 is destroyed for good
  DeleteItemRow(f, 1);
  EXPECT_TRUE(f.rows->UndoItems(f.Items(), {1, 1}).Result);
  test::ExpectConsistent(*f.c);
  RestoreExperts(*f.c);
  EXPECT_EQ(ExpertIds(*f.c), (Ids{"A", "B", "C"}));
  EXPECT_EQ(ItemIds(*f.c), (Ids{"I1", "I2", "I4", "I5", "I6", "", "I7", "I8", "I9", "I10"}));
  test::ExpectConsistent(*f.c);
  test::ExpectMapReadsEveryItem(*f.c);
}

// A decision maker's sheet set every item aside (all of them marked) while
// a row is created in the experts sheet: the case gets its unnamed first
// item, and the new expert's list follows the others', which keep the items
// that are aside.
TEST(UndoStore, AnExpertCreatedWhileEveryItemIsAsideFollowsTheOthers) {
  RowFixture f;
  for (int i = 1; i <= test::kItems; ++i) f.c->Items[i]->Filtered = true;
  SetAsideFilteredItems(*f.c);
  ASSERT_EQ(f.c->Items[1], nullptr);
  f.experts->CellMode = false;
  ASSERT_TRUE(f.rows->InsertExpertRow(*f.experts, TSheetKey::Insert, kNone, {3, 1}).RowsChanged);
  EXPECT_EQ(ItemIds(*f.c), (Ids{""}));
  RestoreItems(*f.c);
  EXPECT_EQ(ItemIds(*f.c).size(), static_cast<std::size_t>(test::kItems + 1));
  test::ExpectConsistent(*f.c);
  test::ExpectMapReadsEveryItem(*f.c);
}

// No expert left (the empty rows dropped when the sheet was left) while a
// deleted item waits: the first new expert gets an assessment of it too, so
// that the item comes back with an assessment for every expert.
TEST(UndoStore, TheFirstExpertOfAnEmptyPanelCoversTheWaitingItems) {
  RowFixture f;
  DeleteItemRow(f, 3);
  f.SelectExperts(1, 3);
  f.prompts.answer(TButton::Yes);
  ASSERT_TRUE(f.rows->DeleteExpertRows(*f.experts, TSheetKey::Delete, kNone, {1, 1}).RowsChanged);
  f.view.ExpertsSwallowNextKey = false;
  f.experts->CellMode = false;
  f.rows->InsertExpertRow(*f.experts, TSheetKey::Insert, kNone, {1, 1});  // the deletion is final
  f.experts->FormDeactivate(TScreenMetrics{});                            // the two empty rows go
  ASSERT_EQ(f.c->Experts[1], nullptr);
  f.experts->CellMode = false;
  f.rows->InsertExpertRow(*f.experts, TSheetKey::Insert, kNone, {0, 1});
  ASSERT_TRUE(f.rows->UndoItems(f.Items(), {3, 1}).Result);  // I3 is back
  f.experts->CellMode = false;
  f.rows->InsertExpertRow(*f.experts, TSheetKey::Insert, kNone, {1, 1});
  EXPECT_EQ(ItemIds(*f.c), NumberedIds("I", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  for (int e = 1; e <= 2; ++e) {
    for (int i = 1; i <= test::kItems; ++i)
      EXPECT_NE(FindAssessment(f.c->Experts[e].get(), f.c->Items[i].get()), nullptr);
  }
  test::ExpectConsistent(*f.c);
}

// Every expert cut while a deletion of items waits: the new empty expert
// that keeps the sheet's one row follows the waiting experts' lists.
TEST(UndoStore, TheRowThatReplacesEveryCutExpertFollowsTheWaitingLists) {
  RowFixture f;
  DeleteItemRow(f, 3);
  CutExperts(f, 1, 3);
  ASSERT_EQ(ExpertIds(*f.c), (Ids{""}));
  test::ExpectConsistent(*f.c);
  ASSERT_TRUE(f.rows->UndoExperts(*f.experts, {1, 1}).Result);
  EXPECT_EQ(ExpertIds(*f.c), (Ids{"A", "B", "C", ""}));
  ASSERT_TRUE(f.rows->UndoItems(f.Items(), {3, 1}).Result);
  test::ExpectConsistent(*f.c);
  test::ExpectMapReadsEveryItem(*f.c);
}

}  // namespace
}  // namespace orvane
