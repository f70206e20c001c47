// Cursor rules of the items sheets' keys and the target of the distribution
// menu.
#include <algorithm>

#include "case/Utils.h"
#include "sheets/ItSheet.h"

namespace orvane {

// One step is enough, because the skipped columns never lie side by side. In Bayesian mode column
// 4 becomes 5 going right and 3 going left.
int TItemsSheetModel::SkipColumn(int col, int direction) const {
  if (View() != TItemsView::ItemsData) return col;
  const bool skipped = BayesianMode() ? col == 4 : (col == 3 || col == 5);
  return skipped ? col + (direction < 0 ? -1 : 1) : col;
}

// With three quantiles the cursor moves within columns 3 to 5. Tab from row 2, column 5 goes to
// row 3, column 3. Shift+Tab from row 1, column 3 wraps to the last row, column 5, whereas Tab in
// the last cell stays put.
TCursorPos TItemsSheetModel::TabInQuantiles(TCursorPos from, bool backwards) const {
  if (View() != TItemsView::Assessments) return from;
  const int first = 3;
  const int last = QuantileCount() + 2;
  // At least one row is assumed, so that an empty sheet can't send the cursor to the heading row.
  const int lastRow = std::max(ItemsNumRows(), 1);
  if (backwards) {
    if (from.Col > first) return {from.Row, from.Col - 1};
    return {from.Row > 1 ? from.Row - 1 : lastRow, last};
  }
  if (from.Col < last) return {from.Row, from.Col + 1};
  if (from.Row < lastRow) return {from.Row + 1, first};
  return from;
}

int TItemsSheetModel::HomeColumn() const { return BoundRecord == nullptr ? 1 : ConstrainCursor(2); }

int TItemsSheetModel::EndColumn() const {
  return BoundRecord == nullptr ? ItemsNumCols() - 1 : ConstrainCursor(QuantileCount() + 3);
}

// The losses view counts too, because a distribution can be attached from there and would change
// the same quantiles.
bool TItemsSheetModel::QuantilesReadOnly() const {
  const TItemsView v = View();
  return BayesianMode() && BoundRecord != nullptr && !IsDMSheet &&
         (v == TItemsView::Assessments || v == TItemsView::BilinearLosses);
}

TAssessRec* TItemsSheetModel::DistributionTarget(int row) const {
  const TItemsView v = View();
  if (IsDMSheet || (v != TItemsView::Assessments && v != TItemsView::BilinearLosses)) {
    return nullptr;
  }
  if (QuantilesReadOnly()) return nullptr;
  // Headings and the total row have slot 0 and therefore no target.
  const int slot = ItemOfRow(row);
  if (slot == 0) return nullptr;
  return FindAssessment(BoundRecord, case_.Items[slot].get());
}

}  // namespace orvane
