// What activating, creating and closing the sheets does to the shared state:
// the result mode, the current expert, the window flags, the records set
// aside or restored, and which sheet an experts-sheet row opens.
#include <gtest/gtest.h>

#include "SheetFixture.h"
#include "sheets/ExpSheet.h"
#include "sheets/ItSheet.h"
#include "sheets/SheetTable.h"

namespace orvane {
namespace {

// The case and the view sit in a base class and the table is a member, so on teardown the sheets
// in the table go before the records they refer to.
struct Lifecycle : ::testing::Test, test::SheetCase {
  TScreenMetrics screen;
  TSheetTable table;
};

TEST_F(Lifecycle, CreationSetsTheFlagsOfTheSheetKind) {
  TItemsSheetModel data(*c, view, format, nullptr);
  data.FormCreate(screen);
  EXPECT_TRUE(view.Flags.ItemsSheetOpen);
  EXPECT_TRUE(view.Flags.ItemsSheetActive);
  EXPECT_FALSE(view.Flags.BoundSheetActive);
  EXPECT_EQ(view.LayoutResultMode, -1);  // every sheet rebuilds when next painted

  view.Flags.ExpertsSheetActive = true;
  TItemsSheetModel expert(*c, view, format, &Expert(1));
  const TItemsSheetEffects fx = expert.FormCreate(screen);
  EXPECT_TRUE(view.Flags.BoundSheetOpen);
  EXPECT_TRUE(view.Flags.BoundSheetActive);
  EXPECT_FALSE(view.Flags.ItemsSheetActive);
  EXPECT_FALSE(view.Flags.ExpertsSheetActive);
  EXPECT_EQ(fx.CursorRow, 1);
  EXPECT_EQ(fx.CursorCol, 3);
  EXPECT_TRUE(fx.Layout.has_value());
}

// Items 1 to 4, item 2 marked, filtering on: the solution sheet lists three
// rows numbered 1 to 3 (item 3 in row 2); the items data sheet shows all four
// again, item 2 in row 2 and grey.
TEST_F(Lifecycle, DecisionMakerSheetSetsFilteredItemsAsideUntilTheDataSheetIsActive) {
  TExpertRec& dm = AddDecisionMaker();
  c->Items[2]->Filtered = true;
  TItemsSheetModel data(*c, view, format, nullptr);
  TItemsSheetModel solution(*c, view, format, &dm);

  // Activation sets the marked item aside, so the rows close up: item 3, T1, is numbered 2 and
  // read from row 2. The record of item 2 is kept, and the data sheet's activation below puts it
  // back in slot 2.
  const TItemsSheetEffects fx = solution.FormActivate(screen);
  EXPECT_EQ(view.ResultMode, ResultSolution);
  EXPECT_EQ(view.CurrentExpert, &dm);
  EXPECT_TRUE(fx.EditingOff);
  EXPECT_EQ(solution.ItemsNumRows(), 3);
  EXPECT_EQ(solution.ItemsCellContents(0, 2).Text, "   2");
  EXPECT_EQ(solution.ItemsCellContents(1, 2).Text, "T1");
  EXPECT_EQ(solution.ItemsCellContents(3, 2).Text, "       0.5");  // the DM's 5% of T1
  EXPECT_EQ(solution.ItemsCellContents(1, 2).Colour, TCellColour::Normal);

  const TItemsSheetEffects back = data.FormActivate(screen);
  EXPECT_EQ(view.ResultMode, ResultData);
  EXPECT_TRUE(back.InvalidateChildren);
  EXPECT_TRUE(back.Layout.has_value());
  EXPECT_EQ(data.ItemsNumRows(), 4);
  EXPECT_EQ(data.ItemsCellContents(1, 2).Text, "S2");
  EXPECT_EQ(data.ItemsCellContents(1, 2).Colour, TCellColour::Grey);
  EXPECT_TRUE(view.Flags.ItemsSheetActive);
  EXPECT_FALSE(view.Flags.BoundSheetActive);
}

TEST_F(Lifecycle, ResultModeAfterActivation) {
  TExpertRec& dm = AddDecisionMaker();
  TItemsSheetModel expert(*c, view, format, &Expert(1));
  TItemsSheetModel solution(*c, view, format, &dm);
  struct Row {
    const char* name;
    TItemsSheetModel* sheet;
    bool robustness;
    Int16 before, after;
  };
  // The bilinear losses survive activation on either kind of sheet. The other modes tried here are
  // replaced by the one that fits the sheet: data for an expert, solution for a decision maker, or
  // robustness once RobustnessDone is set.
  const Row rows[] = {
      {"solution", &solution, false, ResultData, ResultSolution},
      {"robustness", &solution, true, ResultSolution, ResultRobustness},
      {"losses stay on a DM sheet", &solution, false, ResultBilinearLoss, ResultBilinearLoss},
      {"assessments", &expert, false, ResultSolution, ResultData},
      {"losses stay on an expert sheet", &expert, false, ResultBilinearLoss, ResultBilinearLoss},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    dm.DmSettings.RobustnessDone = r.robustness;
    view.ResultMode = r.before;
    // Keeps the expert sheet on its own record, since activation can rebind it to the current
    // expert.
    view.CurrentExpert = r.sheet->BoundRecord;
    r.sheet->FormActivate(screen);
    EXPECT_EQ(view.ResultMode, r.after);
  }
}

// A sheet opened while the losses are shown shows losses; after the items
// data sheet was active, the same sheet shows the assessments again.
TEST_F(Lifecycle, ItemsDataSheetEndsTheLossesView) {
  TItemsSheetModel data(*c, view, format, nullptr);
  view.ResultMode = ResultBilinearLoss;
  view.CurrentExpert = &Expert(1);
  TItemsSheetModel expert(*c, view, format, &Expert(1));
  expert.FormActivate(screen);
  EXPECT_EQ(expert.View(), TItemsView::BilinearLosses);
  // Activating the data sheet sets the shared view.ResultMode back to data, and the expert sheet
  // finds that value when it is activated next.
  data.FormActivate(screen);
  expert.FormActivate(screen);
  EXPECT_EQ(expert.View(), TItemsView::Assessments);
}

TEST_F(Lifecycle, AssessmentsSheetFollowsTheCurrentExpert) {
  TItemsSheetModel sheet(*c, view, format, &Expert(1));
  view.CurrentExpert = &Expert(2);
  sheet.CellMode = false;
  const TItemsSheetEffects fx = sheet.FormActivate(screen);
  EXPECT_EQ(sheet.BoundRecord, &Expert(2));
  EXPECT_EQ(fx.CursorRow, 1);
  EXPECT_TRUE(view.ItemsSkipNextEdit);
  EXPECT_TRUE(sheet.CellMode);
  EXPECT_EQ(fx.Caption, "Assessments for the Expert: B");
  // no current expert: the sheet keeps its record
  view.CurrentExpert = nullptr;
  EXPECT_FALSE(sheet.FollowCurrentExpert());
  EXPECT_EQ(sheet.BoundRecord, &Expert(2));
}

TEST_F(Lifecycle, ItemsDataSheetNamesOrDropsEmptyRowsOnDeactivation) {
  TItemsSheetModel data(*c, view, format, nullptr);
  data.FormActivate(screen);
  // Slot 4 also loses its realisation and the flag for it, so nothing is left to keep and the
  // record is dropped. Slot 3 keeps the flag, which is enough to save it under a name built from
  // the slot number, padded to three places.
  c->Items[4]->Id = "";
  c->Items[4]->Realization = MissingValue;
  c->Items[4]->HasRealization = false;
  c->Items[3]->Id = "";  // has its realisation flag: named after its slot
  const TItemsSheetEffects fx = data.FormDeactivate();
  EXPECT_FALSE(view.Flags.ItemsSheetActive);
  EXPECT_EQ(c->Items[4], nullptr);
  EXPECT_EQ(c->Items[3]->Id.str(), "_item  3");
  EXPECT_TRUE(fx.InvalidateChildren);
  EXPECT_TRUE(fx.Repaint);
}

struct OpeningSheets : Lifecycle {
  TExpertsSheetModel experts{*c, view, format};
};

TEST_F(OpeningSheets, DataRowOpensAnAssessmentsSheetInItsSlot) {
  // The first number comes back as the item row; the last two must name the same row for a sheet
  // to open. The call also makes the expert current and notes the slot in LastAssessmentsSlot.
  TOpenSheetResult r = experts.OpenAssessmentsSheet(table, 0, 1, 1);
  EXPECT_EQ(r.Action, TOpenSheetResult::Created);
  EXPECT_EQ(r.Slot, 1);
  ASSERT_TRUE(table[1]);
  EXPECT_EQ(table[1]->BoundRecord, &Expert(1));
  EXPECT_EQ(view.CurrentExpert, &Expert(1));
  EXPECT_EQ(experts.LastAssessmentsSlot, 1);

  // Double-clicking expert 2 reuses that window: it moves to slot 2 and
  // shows expert 2 once activated.
  r = experts.OpenAssessmentsSheet(table, 0, 2, 2);
  EXPECT_EQ(r.Action, TOpenSheetResult::Moved);
  EXPECT_EQ(r.Slot, 2);
  EXPECT_FALSE(table[1]);
  ASSERT_TRUE(table[2]);
  // Activation rebinds the moved window by following view.CurrentExpert, which opening the row has
  // set to expert 2.
  table[2]->FormActivate(screen);
  EXPECT_EQ(table[2]->BoundRecord, &Expert(2));
  EXPECT_EQ(experts.LastAssessmentsSlot, 2);

  // the same row again: the layout is rebuilt
  view.LayoutExpertsView = ExpertsDataView;
  // LayoutExpertsView held a valid view before this call, so the -1 below comes from opening the
  // same row again.
  r = experts.OpenAssessmentsSheet(table, 3, 2, 2);
  EXPECT_EQ(r.Action, TOpenSheetResult::Moved);
  EXPECT_EQ(r.ItemRow, 3);
  EXPECT_EQ(view.LayoutExpertsView, -1);
}

TEST_F(OpeningSheets, ExpertWithoutIdOpensNothing) {
  Expert(2).Id = "";
  const TOpenSheetResult r = experts.OpenAssessmentsSheet(table, 0, 2, 2);
  EXPECT_EQ(r.Action, TOpenSheetResult::Refused);
  EXPECT_EQ(r.Message, "Please specify Expert`s Id first");
  EXPECT_FALSE(table[2]);
  EXPECT_EQ(experts.OpenAssessmentsSheet(table, 0, 0, 0).Action, TOpenSheetResult::Nothing);
}

TEST_F(OpeningSheets, ResultViewsOpenOnlyDecisionMakerSheets) {
  AddDecisionMaker();
  view.ExpertsView = ExpertsScoresView;
  // rows 2 and 3 are the experts, row 4 the decision maker
  EXPECT_EQ(experts.OpenAssessmentsSheet(table, 0, 3, 3).Action, TOpenSheetResult::Nothing);
  // The two row arguments differ, 4 and 3, so nothing opens even though one of them is the
  // decision maker's row.
  EXPECT_EQ(experts.OpenAssessmentsSheet(table, 0, 4, 3).Action, TOpenSheetResult::Nothing);
  TOpenSheetResult r = experts.OpenAssessmentsSheet(table, 0, 4, 4);
  EXPECT_EQ(r.Action, TOpenSheetResult::Created);
  EXPECT_EQ(r.Slot, 1001);
  ASSERT_TRUE(table[1001]);
  EXPECT_TRUE(table[1001]->IsDMSheet);
  // Decision maker sheets have slots of their own, here 1001, so a second opening finds the window
  // in place and brings it to the front; it is not moved as the assessments window is.
  r = experts.OpenAssessmentsSheet(table, 0, 4, 4);
  EXPECT_EQ(r.Action, TOpenSheetResult::BroughtToFront);
  EXPECT_EQ(r.Slot, 1001);
}

TEST_F(OpeningSheets, ScoresViewSetsMarkedExpertsAsideAndTheDataViewRestoresThem) {
  AddDecisionMaker();
  Expert(1).Filtered = true;
  // Taken before the scores view moves the records, so that the check after the return can tell
  // that the same object is back in slot 1, not a copy.
  TExpertRec* first = &Expert(1);
  experts.FormCreate(screen);
  view.ExpertsView = ExpertsScoresView;
  experts.FormActivate(screen);
  // Two fixed rows come first, so row 2 holds the first remaining expert; with A set aside that is
  // B.
  EXPECT_EQ(experts.ExpertsCellContents(1, 2), "B");
  EXPECT_FALSE(experts.CellMode);  // row mode in the scores view
  EXPECT_TRUE(view.Flags.ExpertsSheetActive);
  view.ExpertsView = ExpertsDataView;
  const TExpertsSheetEffects fx = experts.FormActivate(screen);
  EXPECT_EQ(c->Experts[1].get(), first);
  EXPECT_EQ(experts.ExpertsCellContents(1, 1), "A");
  EXPECT_EQ(experts.Cell(1, 1, TCellForm::Screen).Colour, TCellColour::Grey);
  EXPECT_TRUE(fx.DropUndo);
  EXPECT_TRUE(experts.CellMode);
}

TEST_F(Lifecycle, ClosingTheRobustnessSheetUndoesTheRobustnessMarks) {
  TExpertRec& dm = AddDecisionMaker(true);
  table[1001] = std::make_unique<TItemsSheetModel>(*c, view, format, &dm);
  TItemRec* t1 = c->Items[3].get();
  t1->Filtered = true;
  // The same pointer at the same slot is what makes the mark one of the robustness analysis.
  // Closing the sheet then clears both the mark and the entry.
  c->RobustHiddenItems[3] = t1;
  view.CurrentExpert = &dm;
  // Closing destroys the sheet through its table slot. The decision maker was current, so the
  // current expert falls back to expert 1.
  CloseItemsSheet(*c, view, table, 1001);
  EXPECT_FALSE(table[1001]);
  EXPECT_FALSE(t1->Filtered);
  EXPECT_EQ(c->RobustHiddenItems[3], nullptr);
  EXPECT_EQ(view.CurrentExpert, &Expert(1));
}

TEST_F(Lifecycle, ClosingTheItemsDataSheetWithoutExpertsSheetFreesTheItems) {
  table[0] = std::make_unique<TItemsSheetModel>(*c, view, format, nullptr);
  view.Flags.ItemsSheetOpen = true;
  // With the experts sheet closed too, closing slot 0 also empties the case's items, so pointers
  // to them taken earlier must not be used afterwards.
  view.Flags.ExpertsSheetOpen = false;
  const TCloseEffects fx = CloseItemsSheet(*c, view, table, 0);
  EXPECT_TRUE(fx.CloseRunWindow);
  EXPECT_FALSE(view.Flags.ItemsSheetOpen);
  EXPECT_EQ(c->Items[1], nullptr);
}

}  // namespace
}  // namespace orvane
