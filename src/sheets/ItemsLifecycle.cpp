// Creation, activation, deactivation and painting of an items sheet: the
// window flags, the result mode the sheet switches to, the records set aside
// or restored, and when the layout is rebuilt.
#include "case/Utils.h"
#include "sheets/ItSheet.h"

namespace orvane {

// A bound record makes this an expert's or decision maker's sheet, without one it is the items
// sheet; the flags are set so that just one of the two kinds counts as active.
TItemsSheetEffects TItemsSheetModel::FormCreate(const TScreenMetrics& screen) {
  TWindowFlags& flags = view_.Flags;
  if (BoundRecord != nullptr) {
    flags.BoundSheetOpen = flags.BoundSheetActive = true;
    flags.ItemsSheetActive = false;
  } else {
    flags.ItemsSheetOpen = flags.ItemsSheetActive = true;
    flags.BoundSheetActive = false;
  }
  flags.ExpertsSheetActive = false;

  TItemsSheetEffects fx;
  // Must be read before RebuildLayout, which sets LayoutResultMode to the current mode and would
  // make the two equal.
  const bool modeDiffers = view_.LayoutResultMode != view_.ResultMode;
  fx.Layout = RebuildLayout(screen);
  const TItemsView v = View();
  // The cursor starts on the first row below the headings, in the column most likely to be filled
  // in: the first quantile (3), the realization (4) in Bayesian mode, else the id (1).
  fx.CursorRow = FixedRows();
  fx.CursorCol = 1;
  if (v == TItemsView::Assessments || v == TItemsView::BilinearLosses) fx.CursorCol = 3;
  if (v == TItemsView::ItemsData && BayesianMode()) fx.CursorCol = 4;
  CellMode = true;
  fx.InvalidateChildren = IsDMSheet && v == TItemsView::BilinearLosses && modeDiffers;
  // Undoes what RebuildLayout has just recorded, so that LayoutStale holds and the next activation
  // or paint lays the sheet out again.
  view_.LayoutResultMode = -1;
  fx.Caption = UpdateCaption();
  return fx;
}

// Rebinds the sheet to the current expert and returns true only when the record really changed.
bool TItemsSheetModel::FollowCurrentExpert() {
  TExpertRec* current = view_.CurrentExpert;
  if (current == nullptr || current == BoundRecord) return false;
  CellMode = true;  // row mode and back: the editor closes
  // A late edit from the grid would otherwise be committed to the new expert's record; SetEditText
  // drops it and clears the flag.
  view_.ItemsSkipNextEdit = true;
  BoundRecord = current;
  return true;
}

// Only the items sheet does this. A true result means the rows may have changed, so callers
// repaint.
bool TItemsSheetModel::FixEmptyRows() {
  if (BoundRecord != nullptr) return false;
  return NameOrDropEmptyItems(case_);
}

// Settles the record first, then the result mode and the items set aside, and the layout last,
// because the layout depends on all of these.
TItemsSheetEffects TItemsSheetModel::FormActivate(const TScreenMetrics& screen) {
  TItemsSheetEffects fx;
  TWindowFlags& flags = view_.Flags;
  if (IsDMSheet || IsDecisionMakerRecord(case_, view_.CurrentExpert)) {
    view_.CurrentExpert = BoundRecord;
  } else if (BoundRecord != nullptr && FollowCurrentExpert()) {
    // The next expert's assessments start at the first quantile of the first
    // row, not where the last expert's editing ended.
    fx.CursorRow = 1;
    fx.CursorCol = 3;
  }

  bool restoredIntoBoundSheet = false;
  if (BoundRecord != nullptr) {
    flags.BoundSheetActive = true;
    flags.ItemsSheetActive = false;
    if (IsDMSheet) {
      fx.EditingOff = true;
      SetAsideFilteredItems(case_);
      if (view_.ResultMode != ResultBilinearLoss) {
        view_.ResultMode =
            BoundRecord->DmSettings.RobustnessDone ? ResultRobustness : ResultSolution;
      }
    } else {
      view_.ItemsExporting = false;
      if (view_.ResultMode != ResultBilinearLoss) view_.ResultMode = ResultData;
      fx.ConstrainCursor = true;
      // Restored items change the row count even when the result mode stays the same, so
      // LayoutStale alone would not notice them.
      restoredIntoBoundSheet = RestoreItems(case_) > 0;
    }
  } else {
    view_.ItemsExporting = false;
    view_.ResultMode = ResultData;
    // RestoreItems has to stay the left operand: on the right it would be skipped whenever the
    // mode differs.
    if (RestoreItems(case_) > 0 || view_.LayoutResultMode != view_.ResultMode) {
      fx.InvalidateChildren = true;
      fx.Layout = RebuildLayout(screen);
    }
    if (FixEmptyRows()) {
      fx.Repaint = fx.InvalidateChildren = true;
      fx.Layout = RebuildLayout(screen);
    }
    flags.ItemsSheetActive = true;
    flags.BoundSheetActive = false;
  }
  if (LayoutStale() || restoredIntoBoundSheet) fx.Layout = RebuildLayout(screen);
  flags.ExpertsSheetActive = false;
  fx.Caption = UpdateCaption();
  return fx;
}

// The items sheet tidies its empty rows on leaving, but asks only for a repaint; no layout is
// built here.
TItemsSheetEffects TItemsSheetModel::FormDeactivate() {
  TItemsSheetEffects fx;
  if (BoundRecord != nullptr) {
    view_.Flags.BoundSheetActive = false;
    return fx;
  }
  if (FixEmptyRows()) {
    fx.Repaint = fx.InvalidateChildren = true;
  }
  view_.Flags.ItemsSheetActive = false;
  return fx;
}

// Either rebuilds the layout or fits the grid to the window, not both, since AdjustHeight relies
// on the natural width of a current layout.
TItemsSheetEffects TItemsSheetModel::FormPaint(const TScreenMetrics& screen, int windowWidth,
                                               int windowHeight, int gridWidth) {
  TItemsSheetEffects fx;
  fx.Caption = UpdateCaption();
  if (LayoutStale()) {
    fx.Layout = RebuildLayout(screen);
  } else {
    fx.Resize = AdjustHeight(screen, windowWidth, windowHeight, gridWidth);
  }
  const TItemsView v = View();
  if (v == TItemsView::Solution || v == TItemsView::Robustness) {
    fx.EditingOff = true;
    fx.PaintHeaderInfo = true;
  }
  return fx;
}

}  // namespace orvane
