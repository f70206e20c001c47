// Exclusion marks (F4), the filtering switches (F5) and row mode (F3, F2):
// which records a run leaves out, where they are while the results show, and
// which file remembers the marks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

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

std::vector<int> MarkedItems(const TCase& c) {
  std::vector<int> marked;
  for (int i = 1; i <= MaxItems && c.Items[i]; ++i) {
    if (c.Items[i]->Filtered) marked.push_back(i);
  }
  return marked;
}

struct MarkCase {
  const char* name;
  std::vector<int> markedBefore;
  int first, last;
  std::vector<int> markedAfter;
};

// Rows 11 and 12 hold no item and are skipped.
const MarkCase kMarkCases[] = {
    {"rows 2 to 4, row 3 marked", {3}, 2, 4, {2, 4}},
    {"selected upwards", {}, 4, 2, {2, 3, 4}},
    {"rows past the last item", {10}, 9, 12, {9}},
};

TEST(Exclusion, F4FlipsTheMarksOfTheSelectedItemsAndMarksTheRealisationsFile) {
  for (const MarkCase& k : kMarkCases) {
    SCOPED_TRACE(k.name);
    RowFixture f;
    for (int i : k.markedBefore) f.c->Items[i]->Filtered = true;
    f.SelectItems(k.first, k.last);
    const TRowEffects fx = f.rows->ItemsKeyUp(f.Items(), TSheetKey::F4, kNone, {k.first, 1});
    EXPECT_TRUE(fx.Result && fx.Repaint && fx.InvalidateChildren);
    EXPECT_EQ(MarkedItems(*f.c), k.markedAfter);
    EXPECT_TRUE(f.Modified(FileRealisations));  // the .rls file stores the marks
    EXPECT_FALSE(f.Modified(FileAssessments));
    EXPECT_EQ(ItemIds(*f.c).size(), static_cast<std::size_t>(test::kItems));
  }
}

TEST(Exclusion, F4DoesNothingWhereItemsCannotBeMarked) {
  struct Refusal {
    const char* name;
    bool robustnessDone, cellMode;
    TRowRange sel;
  };
  for (const Refusal& r : {Refusal{"robustness results exist", true, false, {2, 3}},
                           Refusal{"a cell is edited", false, true, {2, 2}},
                           Refusal{"the heading row is selected", false, false, {0, 3}}}) {
    SCOPED_TRACE(r.name);
    RowFixture f;
    f.c->Settings.RobustnessDone = r.robustnessDone;
    f.Items().CellMode = r.cellMode;
    f.Items().Selected = r.sel;
    EXPECT_FALSE(f.rows->ToggleItemExclusion(f.Items()).Result);
    EXPECT_TRUE(MarkedItems(*f.c).empty());
    EXPECT_FALSE(f.Modified(FileRealisations));
  }
  // In an assessments sheet F4 is not an exclusion at all.
  RowFixture f;
  TItemsSheetModel bound(*f.c, f.view, f.format, f.c->Experts[1].get());
  bound.CellMode = false;
  bound.Selected = {2, 3};
  EXPECT_FALSE(f.rows->ItemsKeyUp(bound, TSheetKey::F4, kNone, {2, 3}).Result);
  EXPECT_TRUE(MarkedItems(*f.c).empty());
}

TEST(Exclusion, F4OnExpertRowsMarksTheAssessmentsFile) {
  RowFixture f;
  f.SelectExperts(1, 2);
  EXPECT_TRUE(f.rows->ExpertsKeyUp(*f.experts, TSheetKey::F4, kNone, {1, 1}).Result);
  EXPECT_TRUE(f.c->Experts[1]->Filtered);
  EXPECT_TRUE(f.c->Experts[2]->Filtered);
  EXPECT_FALSE(f.c->Experts[3]->Filtered);
  EXPECT_TRUE(f.Modified(FileAssessments));
  EXPECT_FALSE(f.Modified(FileRealisations));
  // Shown grey while expert filtering is on, in the normal colour without it.
  EXPECT_EQ(f.experts->ExpertsCell(1, 1, false).Colour, TCellColour::Grey);
  f.rows->ExpertsKeyUp(*f.experts, TSheetKey::F5, kNone, {1, 1});
  EXPECT_FALSE(f.c->ExpertFilterOn);
  EXPECT_EQ(f.experts->ExpertsCell(1, 1, false).Colour, TCellColour::Normal);
}

// Items 1 to 10, item 3 marked with F4: the run leaves it out, the decision
// maker has no assessment of it and the solution lists nine items; the items
// data sheet shows it again in row 3, grey. With item filtering off the same
// item takes part.
TEST(Exclusion, AMarkedItemIsLeftOutOfTheRunAndBackInItsSlotAfterwards) {
  for (const bool filterOn : {true, false}) {
    SCOPED_TRACE(filterOn ? "item filtering on" : "item filtering off");
    RowFixture f;
    f.SelectItems(3, 3);
    f.rows->ItemsKeyUp(f.Items(), TSheetKey::F4, kNone, {3, 1});
    if (!filterOn) f.rows->ItemsKeyUp(f.Items(), TSheetKey::F5, kNone, {3, 1});
    TItemRec* marked = f.c->Items[3].get();
    TRunDlg dlg(*f.c, f.view, nullptr);
    ASSERT_TRUE(f.Run(dlg)) << dlg.LastMessage;
    TExpertRec* dm = f.c->Experts[4].get();
    EXPECT_EQ(FindAssessment(dm, marked) == nullptr, filterOn);

    TItemsSheetModel solution(*f.c, f.view, f.format, dm);
    const TScreenMetrics screen;
    solution.FormActivate(screen);
    EXPECT_EQ(solution.ItemsNumRows(), filterOn ? 9 : 10);
    f.Items().FormActivate(screen);
    EXPECT_EQ(f.c->Items[3].get(), marked);
    EXPECT_EQ(ItemIds(*f.c), NumberedIds("I", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(f.Items().TrulyFiltered(3), filterOn);
    EXPECT_EQ(f.Items().ItemsCell(1, 3, false).Colour,
              filterOn ? TCellColour::Grey : TCellColour::Normal);
    EXPECT_TRUE(marked->Filtered);  // the mark stays either way
  }
}

// A marked expert is missing from the scores and ExpertCount is one less;
// switching expert filtering off there puts it back at once, so that the next
// run counts it as the switch says.
TEST(Exclusion, ExpertFilteringOffInTheScoresViewPutsTheMarkedExpertsBack) {
  RowFixture f;
  f.SelectExperts(2, 2);
  f.rows->ExpertsKeyUp(*f.experts, TSheetKey::F4, kNone, {2, 1});
  TRunDlg dlg(*f.c, f.view, nullptr);
  ASSERT_TRUE(f.Run(dlg)) << dlg.LastMessage;
  ASSERT_EQ(f.view.ExpertsView, ExpertsScoresView);
  EXPECT_EQ(f.c->ExpertCount, 2);
  const std::string dm = f.c->Experts[3]->Id.str();  // the decision maker follows
  EXPECT_EQ(ExpertIds(*f.c), (Ids{"A", "C", dm}));

  const TRowEffects fx = f.rows->ExpertsKeyUp(*f.experts, TSheetKey::F5, kNone, {4, 1});
  EXPECT_TRUE(fx.RowsChanged && fx.Relayout);
  EXPECT_EQ(ExpertIds(*f.c), (Ids{"A", "B", "C", dm}));
  EXPECT_EQ(f.c->ExpertCount, 3);
  ASSERT_TRUE(dlg.RunCase()) << dlg.LastMessage;
  EXPECT_EQ(f.c->ExpertCount, 3);
  EXPECT_EQ(f.c->Experts[2]->Id.str(), "B");
  EXPECT_GT(f.c->Experts[2]->UnnormWeight, 0);  // scored in this run

  // With filtering on again the data view shows B in its place, grey.
  f.rows->ExpertsKeyUp(*f.experts, TSheetKey::F5, kNone, {4, 1});
  f.view.ExpertsView = ExpertsDataView;
  f.experts->FormActivate(TScreenMetrics{});
  EXPECT_EQ(f.c->Experts[2]->Id.str(), "B");
  EXPECT_EQ(f.experts->ExpertsCell(1, 2, false).Colour, TCellColour::Grey);
}

// After a robustness analysis on items its sheet sets aside the items it
// marked (those without realisation) and the user's own marks. Closing it
// undoes the analysis's marks: its items come back, behind the user's marked
// item that is still aside, without a gap, and the order is whole once that
// one is back too.
TEST(Exclusion, ClosingTheRobustnessSheetPutsItsItemsBackWithoutAGap) {
  RowFixture f;
  f.SelectItems(2, 2);
  f.rows->ItemsKeyUp(f.Items(), TSheetKey::F4, kNone, {2, 1});
  ASSERT_TRUE(CalculateCheckPassed(CalculateCheck(*f.c, nullptr)));
  TRunDlg dlg(*f.c, f.view, nullptr);
  ASSERT_TRUE(dlg.RunCase()) << dlg.LastMessage;
  ASSERT_TRUE(dlg.RobustnessOnItems()) << dlg.LastMessage;
  TExpertRec* dm = f.c->Experts[f.c->ExpertCount + 1].get();
  ASSERT_TRUE(dm->DmSettings.RobustnessDone);
  f.sheets[FirstDmSheetSlot] = std::make_unique<TItemsSheetModel>(*f.c, f.view, f.format, dm);
  f.Items().FormActivate(TScreenMetrics{});  // a look at the items, then back
  f.sheets[FirstDmSheetSlot]->FormActivate(TScreenMetrics{});
  ASSERT_EQ(ItemIds(*f.c), NumberedIds("I", {1, 3, 4, 5, 6}));  // the seed items

  CloseItemsSheet(*f.c, f.view, f.sheets, FirstDmSheetSlot);
  EXPECT_EQ(ItemIds(*f.c), NumberedIds("I", {1, 3, 4, 5, 6, 7, 8, 9, 10}));
  f.Items().FormActivate(TScreenMetrics{});
  EXPECT_EQ(ItemIds(*f.c), NumberedIds("I", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  EXPECT_TRUE(f.c->Items[2]->Filtered);  // the user's mark stays
  for (int i = 7; i <= 10; ++i) EXPECT_FALSE(f.c->Items[i]->Filtered);
}

TEST(Exclusion, RowModeSwitchesInTheDataViewsOnly) {
  RowFixture f;
  ASSERT_TRUE(f.Items().CellMode);
  TRowEffects fx = f.rows->ItemsKeyUp(f.Items(), TSheetKey::F3, kNone, {1, 1});
  EXPECT_EQ(fx.CellMode, false);
  EXPECT_TRUE(fx.ConstrainCursor);
  EXPECT_FALSE(f.Items().CellMode);
  fx = f.rows->ItemsKeyUp(f.Items(), TSheetKey::F2, kNone, {1, 1});
  EXPECT_EQ(fx.CellMode, true);
  EXPECT_TRUE(f.Items().CellMode);

  TItemsSheetModel bound(*f.c, f.view, f.format, f.c->Experts[1].get());
  EXPECT_FALSE(f.rows->ItemsKeyUp(bound, TSheetKey::F3, kNone, {1, 3}).CellMode.has_value());
  EXPECT_TRUE(bound.CellMode);

  EXPECT_EQ(f.rows->ExpertsKeyUp(*f.experts, TSheetKey::F3, kNone, {1, 1}).CellMode, false);
  EXPECT_FALSE(f.experts->CellMode);
  f.view.ExpertsView = ExpertsScoresView;
  EXPECT_FALSE(f.rows->ExpertsKeyUp(*f.experts, TSheetKey::F3, kNone, {1, 1}).Result);
  EXPECT_FALSE(f.experts->CellMode);
}

}  // namespace
}  // namespace orvane
