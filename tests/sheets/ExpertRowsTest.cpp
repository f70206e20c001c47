// The row commands of the experts sheet: rows created, deleted, cut, pasted
// and undone in the data view, the results of the last run cleared first,
// decision makers deleted in the scores view, and the sheets of records that
// leave the array.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RowFixture.h"
#include "files/RFiles.h"
#include "sheets/Undo.h"

namespace orvane {
namespace {

using test::ExpertIds;
using test::Ids;
using test::RowFixture;

constexpr TKeyShift kNone{};
constexpr TKeyShift kCtrl{false, true, false};

// Answers for the run window and the sheets: RESET through the run window
// when one is open, and every sheet the commands close.
struct RecordingRowListener : TRowListener, TResultsListener {
  TRunDlg* RunWindow = nullptr;
  int Resets = 0;
  std::vector<int> ClosedSlots;
  std::vector<std::string> ClosedDmSheets;

  bool ResetRunWindow() override {
    if (RunWindow == nullptr) return false;
    ++Resets;
    RunWindow->ResetRunDialog();
    return true;
  }
  void CloseItemsSheetWindow(int slot) override { ClosedSlots.push_back(slot); }
  TResultsListener* Results() override { return this; }
  void CloseDmSheets(const TExpertRec& dm) override { ClosedDmSheets.push_back(dm.Id.str()); }
};

struct ExpertCase {
  const char* name;
  int first, last;
  bool cut;
  const char* question;
  Ids left;
  int cursorRow;
};

const ExpertCase kExpertCases[] = {
    {"delete row 2", 2, 2, false, "Delete expert row ?", {"A", "C"}, 2},
    {"cut rows 1 and 2", 1, 2, true, "Cut expert rows?", {"C"}, 1},
    {"the last row", 3, 3, false, "Delete expert row ?", {"A", "B"}, 2},
    {"every row", 1, 3, false, "Delete expert rows?", {""}, 1},
};

TEST(ExpertRows, DeletedExpertsComeBackInTheirSlotsWithTheirAssessments) {
  for (const ExpertCase& k : kExpertCases) {
    SCOPED_TRACE(k.name);
    RowFixture f;
    const std::vector<TExpertRec*> pointers = f.ExpertPointers();
    f.SelectExperts(k.first, k.last);
    f.prompts.answer(TButton::Yes);
    const TRowEffects fx = f.rows->ExpertsKeyUp(
        *f.experts, k.cut ? TSheetKey::X : TSheetKey::Delete, k.cut ? kCtrl : kNone, {k.first, 1});
    EXPECT_EQ(f.prompts.Questions, std::vector<std::string>{k.question});
    EXPECT_TRUE(fx.Result && fx.RowsChanged);
    EXPECT_EQ(fx.Cursor->Row, k.cursorRow);
    EXPECT_EQ(fx.RefreshSheetSlot, k.cursorRow);
    EXPECT_EQ(ExpertIds(*f.c), k.left);
    // The record in the cursor row is the current one.
    EXPECT_EQ(f.view.CurrentExpert, f.c->Experts[k.cursorRow].get());
    EXPECT_TRUE(f.Modified(FileAssessments));
    EXPECT_FALSE(f.Modified(FileRealisations));
    test::ExpectConsistent(*f.c);

    f.rows->ExpertsKeyUp(*f.experts, TSheetKey::Enter, kNone, {1, 1});  // the answer's release
    const TRowEffects undo = f.rows->ExpertsKeyUp(*f.experts, TSheetKey::Z, kCtrl, {1, 1});
    EXPECT_TRUE(undo.Result);
    EXPECT_EQ(undo.Cursor->Row, k.first);
    for (int e = 0; e < 3; ++e) EXPECT_EQ(f.c->Experts[e + 1].get(), pointers[e]);
    test::ExpectConsistent(*f.c);
    test::ExpectMapReadsEveryItem(*f.c);
  }
}

// Cut, paste after row 3, undo: back on the pending cut, then where it was.
TEST(ExpertRows, CutPasteAndUndoMoveTheExpertsAndLoseNothing) {
  RowFixture f;
  const std::vector<TExpertRec*> pointers = f.ExpertPointers();
  f.SelectExperts(1, 1);
  f.prompts.answer(TButton::Yes);
  f.rows->DeleteExpertRows(*f.experts, TSheetKey::X, kCtrl, {1, 1});
  const TRowEffects paste = f.rows->InsertExpertRow(*f.experts, TSheetKey::V, kCtrl, {2, 1});
  EXPECT_TRUE(paste.Result);
  EXPECT_EQ(paste.CellMode, true);
  EXPECT_EQ(ExpertIds(*f.c), (Ids{"B", "C", "A"}));
  test::ExpectMapReadsEveryItem(*f.c);
  f.rows->UndoExperts(*f.experts, {3, 1});
  EXPECT_EQ(ExpertIds(*f.c), (Ids{"B", "C"}));
  EXPECT_EQ(f.c->ExpertsUndo.Kind, TUndoKind::Cut);
  f.rows->UndoExperts(*f.experts, {1, 1});
  EXPECT_EQ(f.ExpertPointers(), pointers);
  test::ExpectConsistent(*f.c);
}

// Creating an expert row after a run: the decision makers go, whether or not
// the run window is open, so that they are neither written nor scored as
// experts. With the window open its RESET does it.
TEST(ExpertRows, CreatingARowAfterARunDropsTheDecisionMakers) {
  for (const bool windowOpen : {false, true}) {
    SCOPED_TRACE(windowOpen ? "run window open" : "run window closed");
    RowFixture f;
    TRunDlg dlg(*f.c, f.view, nullptr);
    ASSERT_TRUE(f.Run(dlg)) << dlg.LastMessage;
    ASSERT_TRUE(f.Run(dlg)) << dlg.LastMessage;
    ASSERT_EQ(ExpertIds(*f.c).size(), 5u);  // three experts, two decision makers
    f.view.ExpertsView = ExpertsDataView;
    RecordingRowListener listener;
    if (windowOpen) listener.RunWindow = &dlg;
    TRowCommands rows(*f.c, f.view, f.sheets, f.prompts, &listener);

    const TRowEffects fx = rows.ExpertsKeyUp(*f.experts, TSheetKey::Enter, kNone, {3, 1});
    EXPECT_TRUE(fx.RowsChanged && fx.Relayout);
    EXPECT_EQ(ExpertIds(*f.c), (Ids{"A", "B", "C", ""}));
    EXPECT_EQ(f.c->ExpertCount, 0);
    EXPECT_EQ(f.c->DmCounter, 0);
    EXPECT_EQ(f.c->Settings.WeightMethod, WeightGlobal);  // the new-case settings
    EXPECT_EQ(listener.Resets, windowOpen ? 1 : 0);
    if (!windowOpen) {
      EXPECT_EQ(listener.ClosedDmSheets.size(), 2u);
    }
    const std::string dtt = AssessmentsText(*f.c);
    EXPECT_EQ(dtt.find("DMaker"), std::string::npos);
    test::ExpectConsistent(*f.c);
    // The creation can be undone like any other.
    rows.UndoExperts(*f.experts, {4, 1});
    EXPECT_EQ(ExpertIds(*f.c), (Ids{"A", "B", "C"}));
  }
}

// The run window's RESET marks the experts layout for rebuilding; the sheet
// stays in its data view all the same, so the next paint keeps the new undo
// record rather than dropping it as for a change of view.
TEST(ExpertRows, DeletingAfterARunDropsTheDecisionMakersFirst) {
  RowFixture f;
  TRunDlg dlg(*f.c, f.view, nullptr);
  ASSERT_TRUE(f.Run(dlg)) << dlg.LastMessage;
  f.view.ExpertsView = ExpertsDataView;
  f.experts->FormPaint(TScreenMetrics{});  // the data view's layout
  ASSERT_EQ(f.view.LayoutExpertsView, ExpertsDataView);
  RecordingRowListener listener;
  listener.RunWindow = &dlg;
  TRowCommands rows(*f.c, f.view, f.sheets, f.prompts, &listener);
  f.SelectExperts(2, 2);
  f.prompts.answer(TButton::Yes);
  rows.DeleteExpertRows(*f.experts, TSheetKey::Delete, kNone, {2, 1});
  EXPECT_EQ(listener.Resets, 1);
  EXPECT_EQ(ExpertIds(*f.c), (Ids{"A", "C"}));
  EXPECT_EQ(f.c->ExpertCount, 0);
  EXPECT_FALSE(f.experts->FormPaint(TScreenMetrics{}).DropUndo);
  EXPECT_EQ(f.c->ExpertsUndo.Kind, TUndoKind::Delete);
  rows.UndoExperts(*f.experts, {2, 1});
  EXPECT_EQ(ExpertIds(*f.c), (Ids{"A", "B", "C"}));
  EXPECT_EQ(f.c->ExpertCount, 0);
  test::ExpectConsistent(*f.c);
}

// In the scores view the decision makers' rows (after row E + 1) can be
// deleted and the deletion undone; ExpertCount and DmCounter come back.
TEST(ExpertRows, DecisionMakersAreDeletedInTheScoresView) {
  RowFixture f;
  TRunDlg dlg(*f.c, f.view, nullptr);
  ASSERT_TRUE(f.Run(dlg));
  ASSERT_TRUE(f.Run(dlg));
  ASSERT_EQ(f.view.ExpertsView, ExpertsScoresView);
  const std::vector<TExpertRec*> pointers = f.ExpertPointers();
  RecordingRowListener listener;
  TRowCommands rows(*f.c, f.view, f.sheets, f.prompts, &listener);
  // The newer decision maker (slot 4, row 5) has a sheet open in a DM slot.
  f.sheets[FirstDmSheetSlot] =
      std::make_unique<TItemsSheetModel>(*f.c, f.view, f.format, f.c->Experts[4].get());

  // Rows of experts cannot go here: nothing is asked.
  f.SelectExperts(4, 5);
  EXPECT_FALSE(rows.DeleteExpertRows(*f.experts, TSheetKey::Delete, kNone, {4, 1}).Result);
  EXPECT_TRUE(f.prompts.Questions.empty());

  f.SelectExperts(5, 6);
  f.prompts.answer(TButton::Yes);
  EXPECT_TRUE(rows.DeleteExpertRows(*f.experts, TSheetKey::Delete, kNone, {5, 1}).Result);
  EXPECT_EQ(ExpertIds(*f.c), (Ids{"A", "B", "C"}));
  EXPECT_EQ(listener.ClosedSlots, std::vector<int>{FirstDmSheetSlot});
  EXPECT_EQ(f.sheets[FirstDmSheetSlot], nullptr);
  EXPECT_EQ(f.c->ExpertCount, 0);  // no record follows the experts
  EXPECT_EQ(f.c->DmCounter, 0);

  EXPECT_TRUE(rows.CanUndoExperts(*f.experts));
  EXPECT_TRUE(rows.UndoExperts(*f.experts, {5, 1}).Result);
  EXPECT_EQ(f.ExpertPointers(), pointers);
  EXPECT_EQ(f.c->ExpertCount, 3);
  EXPECT_EQ(f.c->DmCounter, 2);
  test::ExpectConsistent(*f.c);

  // In the robustness view nothing is deleted or undone.
  f.view.ExpertsView = ExpertsRobustnessView;
  EXPECT_FALSE(rows.DeleteExpertRows(*f.experts, TSheetKey::Delete, kNone, {5, 1}).Result);
  EXPECT_FALSE(rows.CanUndoExperts(*f.experts));
}

// Deleting the only decision maker uncounts the experts; Bayesian updates
// still give every expert its own quantiles back when the mode goes off.
TEST(ExpertRows, DeletingTheDecisionMakerKeepsTheBayesianSnapshotRestorable) {
  RowFixture f;
  TRunDlg dlg(*f.c, f.view, nullptr);
  ASSERT_TRUE(CalculateCheckPassed(CalculateCheck(*f.c, nullptr)));
  ASSERT_TRUE(dlg.SetBayesianUpdates(true));
  ASSERT_NE(FindAssessment(f.c->Experts[1].get(), f.c->Items[1].get())->Values[1],
            test::Quantile(1, 1, 1));  // the update moved expert A's quantiles
  ASSERT_TRUE(f.Run(dlg)) << dlg.LastMessage;
  ASSERT_EQ(ExpertIds(*f.c).size(), 4u);
  f.SelectExperts(5, 5);
  f.prompts.answer(TButton::Yes);
  ASSERT_TRUE(f.rows->DeleteExpertRows(*f.experts, TSheetKey::Delete, kNone, {5, 1}).Result);
  EXPECT_EQ(f.c->ExpertCount, 0);
  EXPECT_EQ(f.c->DmCounter, 0);
  KillUndos(*f.c, &f.view);
  ASSERT_TRUE(dlg.SetBayesianUpdates(false));
  test::ExpectConsistent(*f.c);  // every quantile is the expert's own again
  for (int e = 1; e <= 3; ++e) {
    for (int i = 1; i <= test::kItems; ++i) {
      const TAssessRec* a = FindAssessment(f.c->Experts[e].get(), f.c->Items[i].get());
      for (int k = 1; k <= 3; ++k) EXPECT_EQ(a->Values[k], test::Quantile(e, i, k));
    }
  }
}

// The sheet of an expert that leaves the array closes, wherever it sits in
// the table, and the current expert never points at a record that is gone.
TEST(ExpertRows, SheetsOfRecordsThatLeaveTheArrayClose) {
  RowFixture f;
  RecordingRowListener listener;
  TRowCommands rows(*f.c, f.view, f.sheets, f.prompts, &listener);
  f.sheets[5] = std::make_unique<TItemsSheetModel>(*f.c, f.view, f.format, f.c->Experts[2].get());
  f.SelectExperts(2, 2);
  f.prompts.answer(TButton::Yes);
  rows.DeleteExpertRows(*f.experts, TSheetKey::Delete, kNone, {2, 1});
  EXPECT_EQ(listener.ClosedSlots, std::vector<int>{5});
  EXPECT_EQ(f.sheets[5], nullptr);

  rows.ExpertsKeyUp(*f.experts, TSheetKey::Enter, kNone, {1, 1});     // the answer's release
  rows.InsertExpertRow(*f.experts, TSheetKey::Enter, kNone, {2, 1});  // a new row 3
  TExpertRec* created = f.c->Experts[3].get();
  ASSERT_EQ(created->Id.str(), "");
  f.sheets[3] = std::make_unique<TItemsSheetModel>(*f.c, f.view, f.format, created);
  f.view.CurrentExpert = created;
  rows.UndoExperts(*f.experts, {3, 1});
  EXPECT_EQ(f.sheets[3], nullptr);
  EXPECT_NE(f.view.CurrentExpert, created);
  EXPECT_EQ(ExpertIds(*f.c), (Ids{"A", "C"}));
}

// An assessments sheet stays in the slot of the row it was opened from while
// rows above it are deleted, so the first decision maker's slot, where the
// check of a second run stops, can hold an open sheet. Clearing the results
// closes the decision makers' sheets; the expert made current then is never
// a decision maker about to be freed.
TEST(ExpertRows, ClearingTheResultsLeavesNoDecisionMakerCurrent) {
  RowFixture f;
  f.sheets[3] = std::make_unique<TItemsSheetModel>(*f.c, f.view, f.format, f.c->Experts[3].get());
  f.SelectExperts(1, 1);
  f.prompts.answer(TButton::Yes);
  f.rows->DeleteExpertRows(*f.experts, TSheetKey::Delete, kNone, {1, 1});
  ASSERT_NE(f.sheets[3], nullptr);  // C's sheet, C now in row 2
  TRunDlg dlg(*f.c, f.view, nullptr);
  ASSERT_TRUE(f.Run(dlg)) << dlg.LastMessage;
  ASSERT_TRUE(f.Run(dlg)) << dlg.LastMessage;
  ASSERT_EQ(f.c->ExpertCount, 2);
  ASSERT_EQ(f.c->CheckedExpert, 3);
  TExpertRec* dm = f.c->Experts[3].get();
  f.sheets[FirstDmSheetSlot] = std::make_unique<TItemsSheetModel>(*f.c, f.view, f.format, dm);

  struct Closer : TResultsListener {
    RowFixture& f;
    explicit Closer(RowFixture& fixture) : f(fixture) {}
    void CloseDmSheets(const TExpertRec& record) override {
      for (int slot = FirstDmSheetSlot; slot <= LastDmSheetSlot; ++slot) {
        if (f.sheets[slot] && f.sheets[slot]->BoundRecord == &record)
          CloseItemsSheet(*f.c, f.view, f.sheets, slot);
      }
    }
  } closer(f);
  DropDecisionMakers(*f.c, &f.view, &closer);
  EXPECT_EQ(f.sheets[FirstDmSheetSlot], nullptr);
  EXPECT_EQ(f.view.CurrentExpert, f.c->Experts[1].get());
}

TEST(ExpertRows, ACreationOnAFullArrayChangesNothing) {
  test::CaseBuilder b;
  b.item("I1", "UNI");
  for (int e = 1; e <= MaxExperts; ++e) b.expert(test::NumberedId("E", e));
  RowFixture f(b);
  f.experts->CellMode = false;
  const TRowEffects fx = f.rows->InsertExpertRow(*f.experts, TSheetKey::Insert, kNone, {5, 1});
  EXPECT_FALSE(fx.RowsChanged);
  EXPECT_EQ(ExpertIds(*f.c).size(), static_cast<std::size_t>(MaxExperts));
  EXPECT_EQ(f.c->ExpertsUndo.Kind, TUndoKind::None);
  EXPECT_FALSE(f.Modified(FileAssessments));
}

}  // namespace
}  // namespace orvane
