// What an edited cell does in each sheet: which commit rule the cell's column
// uses, which file of the case it marks, and the cases where nothing happens.
#include "case/Utils.h"
#include "engine/Robustness.h"
#include "sheets/CellEdit.h"
#include "sheets/ExpSheet.h"
#include "sheets/ItSheet.h"

namespace orvane {

// Moves right, then to the first editable column of the next row, and stays put at the end. On a
// bound sheet with 3 quantiles, column 5 leads to column 3 one row down; on the items sheet,
// column 6 leads to column 1.
TCursorPos TItemsSheetModel::EnterMove(TCursorPos from) const {
  const bool bound = BoundRecord != nullptr;
  const int last = bound ? QuantileCount() + 2 : 6;
  const int first = bound ? 3 : 1;
  int col = from.Col + 1;
  // The bound columns are blank outside Bayesian mode, so Enter goes from 2 to 4 and from 4 to 6.
  if (!bound && !BayesianMode() && (col == 3 || col == 5)) ++col;
  if (from.Col < last && col <= last) return {from.Row, col};
  // Counts at least one row, so that an empty sheet still lets the cursor go from row 0 to row 1.
  if (from.Row < std::max(ItemsNumRows(), 1)) return {from.Row + 1, first};
  return from;
}

bool TItemsSheetModel::IsNumberCell(int col, int row) const {
  if (ItemOfRow(row) == 0) return false;
  const TItemsView v = View();
  if (v == TItemsView::ItemsData) return col >= 3 && col <= 5;
  return v == TItemsView::Assessments && col >= 3 && col <= QuantileCount() + 2;
}

// Returns whether the sheet should repaint, which can be true although the edit itself was
// ignored. The checks run from the view to the row to the item, and only then is the column's
// commit rule chosen.
bool TItemsSheetModel::SetEditText(int col, int row, std::string_view text) {
  bool repaint = false;
  // Editing makes robustness results out of date, so their marks go first. A pending stale edit is
  // exempt, or the layout change that shows the results would wipe them.
  if (case_.Settings.RobustnessDone && !view_.ItemsSkipNextEdit) {
    ClearRobustnessMarks(case_);
    repaint = true;
  }
  const TItemsView v = View();
  if (v == TItemsView::Robustness || v == TItemsView::BilinearLosses) return repaint;
  if (row <= 0 || col <= 0 || row > MaxItems) return repaint;
  const int slot = ItemOfRow(row);
  if (slot == 0) return repaint;
  const int mark = BoundRecord != nullptr ? FileAssessments : FileRealisations;
  // Spent only once the edit has reached a row with an item; an edit that returned earlier leaves
  // the flag set.
  if (view_.ItemsSkipNextEdit) {
    view_.ItemsSkipNextEdit = false;
    return repaint;
  }
  // The text of a filtered item cannot be changed.
  if (TrulyFiltered(slot)) return repaint;

  TItemRec& item = *case_.Items[slot];
  const int nq = QuantileCount();
  const bool data = v == TItemsView::ItemsData;
  // An item's id and full name are in both files: renaming marks both, or the
  // old item would come back with the assessments on reopening.
  const auto markBoth = [this] {
    case_.FileData.Files[FileAssessments].Modified = true;
    case_.FileData.Files[FileRealisations].Modified = true;
  };
  if (col == 1) {
    if (CommitItemId(case_, slot, text, mark)) markBoth();
  } else if (col == 2) {
    CommitItemScale(case_, item, text);
  } else if (col == FullNameColumn()) {
    if (CommitItemFullName(case_, item, text, mark)) markBoth();
  } else if (data && col == 4) {
    CommitRealization(case_, item, text, mark);
  } else if (data && col == 3) {
    if (BayesianMode()) CommitLowerBound(item, text);
  } else if (data && col == 5) {
    if (BayesianMode()) CommitUpperBound(item, text);
  } else if (v == TItemsView::Assessments && col >= 3 && col <= nq + 2) {
    if (QuantilesReadOnly()) return false;
    // Column 3 holds quantile 1, hence the - 2. An item without an assessment by this record is
    // left alone.
    if (TAssessRec* a = FindAssessment(BoundRecord, &item))
      CommitQuantile(case_, *a, col - 2, text, mark);
  }
  return true;
}

// The result views are read-only. In the data view an edit is committed by column, and a skipped
// or unknown one returns false.
bool TExpertsSheetModel::SetEditText(int col, int row, std::string_view text, int currentRow) {
  if (IsResultView()) return false;
  if (row <= 0 || col <= 0 || row > MaxExperts) return false;
  const int slot = RecordOfRow(row);
  if (slot == 0) return false;
  if (view_.ExpertsSkipNextEdit) {
    view_.ExpertsSkipNextEdit = false;
    return false;
  }
  TExpertRec& x = *case_.Experts[slot];
  switch (col) {
    case 1:
      CommitExpertId(case_, slot, text);
      break;
    case 2:
      CommitUserWeight(x, text);
      break;
    case 3:
      CommitExpertFullName(case_, x, text);
      break;
    default:
      return false;
  }
  // The current expert follows the cursor's row, which may differ from the edited row. A row
  // without a record keeps the current expert as it was.
  if (!x.Id.empty()) {
    if (const int current = RecordOfRow(currentRow))
      view_.CurrentExpert = case_.Experts[current].get();
  }
  return true;
}

// Stops at the last row; row 0 stays where it is too.
int TExpertsSheetModel::EnterMoveRow(int row) const {
  return row >= 1 && row < ExpertsNumRows() ? row + 1 : row;
}

}  // namespace orvane
