// Creation, activation, deactivation and painting of the experts sheet, and
// the opening of an expert's or decision maker's items sheet from its rows.
#include <algorithm>

#include "case/Utils.h"
#include "sheets/ExpSheet.h"

namespace orvane {

// Keeps the experts sheet in step with the chosen view as its window is created, activated,
// painted and deactivated, and opens items sheets from its rows. The lifecycle methods change the
// model and the shared flags themselves and return the window's part of the work as effects.
// FormActivate and FormPaint compare ExpertsView with LayoutExpertsView and, on a difference, run
// EnterView, which sets filtered experts aside for result views or restores them for the data
// view. That has to precede FormAdjust, which records the new view and so ends the difference.
void TExpertsSheetModel::EnterView() {
  if (IsResultView()) {
    SetAsideFilteredExperts(case_);
    CellMode = View() == ExpertsRobustnessView;
  } else {
    RestoreExperts(case_);
    CellMode = true;
  }
}

TExpertsSheetEffects TExpertsSheetModel::FormCreate(const TScreenMetrics& screen) {
  // A new sheet starts with nothing set aside; anything still there goes back
  // to its slot rather than being dropped.
  RestoreExperts(case_);
  view_.LayoutExpertsView = -1;
  TWindowFlags& flags = view_.Flags;
  flags.ExpertsSheetOpen = flags.ExpertsSheetActive = true;
  flags.ItemsSheetActive = flags.BoundSheetActive = false;
  TExpertsSheetEffects fx;
  fx.Layout = FormAdjust(screen);
  fx.DropUndo = true;
  fx.Caption = DrawCaption();
  LastAssessmentsSlot = 0;
  return fx;
}

TExpertsSheetEffects TExpertsSheetModel::FormActivate(const TScreenMetrics& screen) {
  TExpertsSheetEffects fx;
  fx.Caption = DrawCaption();
  if (view_.ExpertsView != view_.LayoutExpertsView) {
    fx.DropUndo = true;
    EnterView();
  }
  if (LayoutStale()) fx.Layout = FormAdjust(screen);
  TWindowFlags& flags = view_.Flags;
  flags.ExpertsSheetActive = true;
  flags.ItemsSheetActive = flags.BoundSheetActive = false;
  // FindExpRow numbers rows as the data view does, so a second heading row has to be added: a
  // current expert found in slot 3 gives row 3 in the data view and row 4 in a result view.
  fx.SelectRow = FindExpRow() + FixedRows() - 1;
  return fx;
}

TExpertsSheetEffects TExpertsSheetModel::FormDeactivate(const TScreenMetrics& screen) {
  TExpertsSheetEffects fx;
  const int e = case_.ExpertCount;
  // With three experts and one decision maker the grid has 2 + 4 = 6 rows, which equals e + 3; a
  // second decision maker makes 7 and passes the test.
  if (View() == ExpertsScoresView && e > 0 && GridRowCount() > e + 3) {
    CellMode = false;  // more than one decision maker: row mode
    fx.Repaint = true;
  }
  if (View() != ExpertsRobustnessView && NameOrDropEmptyExperts(case_)) {
    fx.Repaint = true;
    fx.Layout = FormAdjust(screen);
    // The current row may have been one of the empty rows dropped.
    const auto& slots = case_.Experts;
    if (std::none_of(slots.begin(), slots.end(),
                     [this](const auto& x) { return x.get() == view_.CurrentExpert; })) {
      // CurrentExpert is a plain pointer to a record owned by the slots, so it is cleared once no
      // slot holds that record.
      view_.CurrentExpert = nullptr;
    }
  }
  view_.Flags.ExpertsSheetActive = false;
  return fx;
}

TExpertsSheetEffects TExpertsSheetModel::FormPaint(const TScreenMetrics& screen) {
  TExpertsSheetEffects fx;
  fx.Caption = DrawCaption();
  fx.PaintHeaderInfo = IsResultView();
  const bool viewChanged = view_.ExpertsView != view_.LayoutExpertsView;
  if (viewChanged) {
    fx.DropUndo = true;
    EnterView();
  }
  const int e = case_.ExpertCount;
  if (View() == ExpertsScoresView && e > 0 && case_.Experts[e + 1]) {
    view_.CurrentExpert = case_.Experts[e].get();  // the last expert
  }
  if (LayoutStale()) {
    if (!IsResultView()) {
      fx.SelectRow = 1;
      if (view_.CurrentExpert == nullptr) view_.CurrentExpert = case_.Experts[1].get();
    }
    fx.Layout = FormAdjust(screen);
  }
  return fx;
}

TOpenSheetResult TExpertsSheetModel::OpenAssessmentsSheet(TSheetTable& table, int itemRow,
                                                          int currentRow, int pressRow) {
  TOpenSheetResult result;
  if (currentRow < FixedRows()) return result;
  const int e = case_.ExpertCount;
  const int record = RecordOfRow(currentRow);
  if (IsResultView()) {
    // Decision-maker rows begin at e + 2, row 5 for three experts. Both the current row and the
    // pressed row must lie there, so a press on a heading or an expert row opens nothing.
    if (currentRow < e + 2 || pressRow < e + 2 || record == 0) return result;
    if (const int slot = FindDMSheet(case_, table, record)) {
      result.Action = TOpenSheetResult::BroughtToFront;
      result.Slot = slot;
      return result;
    }
  }
  if (record == 0) return result;
  TExpertRec* expert = case_.Experts[record].get();
  view_.CurrentExpert = expert;
  result.ItemRow = itemRow;

  const int last = LastAssessmentsSlot;
  // Data-view rows equal record slots, which is why currentRow can index the table directly in
  // this branch.
  if (!IsResultView() && last >= 1 && last <= MaxExperts && table[last]) {
    // the open assessments sheet moves to this row's slot and rebinds on activation
    if (last != currentRow)
      table[currentRow] = std::move(table[last]);
    else
      view_.LayoutExpertsView = -1;
    result.Action = TOpenSheetResult::Moved;
    result.Slot = currentRow;
    LastAssessmentsSlot = currentRow;
    return result;
  }
  if (expert->Id.empty()) {
    result.Action = TOpenSheetResult::Refused;
    result.Message = MsgSpecifyExpertId;
    // CurrentExpert has already changed by now; only the cursor row for the items sheet is taken
    // back.
    result.ItemRow = 0;
    return result;
  }
  const int slot = IsResultView() ? FreeDMSheetSlot(table) : currentRow;
  table[slot] = std::make_unique<TItemsSheetModel>(case_, view_, format_, expert);
  result.Action = TOpenSheetResult::Created;
  result.Slot = slot;
  // A decision maker's sheet is not remembered here as the one to move at the next opening.
  if (!IsResultView()) LastAssessmentsSlot = currentRow;
  return result;
}

}  // namespace orvane
