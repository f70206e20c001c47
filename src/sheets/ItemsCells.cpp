// The cells of the items sheets: text and colour of every heading and data
// cell in each of the five views.
#include <cmath>

#include "case/Utils.h"
#include "sheets/CellText.h"
#include "sheets/ItSheet.h"
#include "sheets/Losses.h"

namespace orvane {
namespace {

using sheets::ForForm;
using sheets::PresentNumber;
using sheets::RightAligned;
using sheets::Trimmed;

// Width of the right-aligned row numbers, shared by the item views so that the numbers line up.
constexpr int NrWidth = 4;
// A robustness quotient divides by at least this.
constexpr long double MinRealizInfo = 1e-9L;

const char* const kItemsDataHeadings[] = {
    " Nr.", " Id", "Scale", " Lower Bound", " Realization", " Upper Bound", "  Full Name"};
// The first index is the heading row, the second the column. RobustnessCell indexes both rows with
// the column as it comes, so every column that ItemsNumCols() allows in this view needs an entry
// here.
const char* const kRobustnessHeadings[2][7] = {
    {" Nr.", " Id", "Rel.info/bgr.", "Rel.info/bgr.", "Calibr.", "Rel.info/or.DM",
     "Rel.info/or.DM"},
    {"", " of excl. item", "   total   ", " realization", "", "  total  ", " realization"},
};

}  // namespace

// Takes the exporting state from the view, so a caller of this overload gets the cell as the grid
// currently shows it.
TCell TItemsSheetModel::ItemsCellContents(int col, int row) const {
  return ItemsCell(col, row, view_.ItemsExporting);
}

// Builds the cell in two stages: the helper of the current view gives the text and any colour of
// its own, then width, bold and grey are applied here for all views alike. The range check comes
// first because the helpers index their heading tables with the column unchecked.
TCell TItemsSheetModel::ItemsCell(int col, int row, bool exporting) const {
  if (col < 0 || col >= ItemsNumCols() || row < 0) return {};
  TCell cell;
  switch (View()) {
    case TItemsView::ItemsData:
      cell = ItemsDataCell(col, row, exporting);
      break;
    case TItemsView::Assessments:
    case TItemsView::Solution:
      cell = AssessmentCell(col, row, exporting);
      break;
    case TItemsView::BilinearLosses:
      cell = LossCell(col, row, exporting);
      break;
    case TItemsView::Robustness:
      cell = RobustnessCell(col, row, exporting);
      break;
  }
  // Runs before the heading rows return, so headings are fitted to the export width as well as
  // data.
  cell.Text = ForForm(std::move(cell.Text), ItemsExportWidth(col), exporting);
  if (row < FixedRows()) {
    cell.Bold = true;
    return cell;
  }
  cell.Bold = IsBoldColumn(col);
  // Two tests for grey are needed because a row may show a record that has been set aside, which
  // the slot lookup of the other branch does not go by.
  if (ShowsSetAside()) {
    // By the record the row shows, which may be one set aside.
    const TItemRec* item = ShownItem(row);
    // The bound on the row is tested before the array is read. A record that sits in the hidden
    // table at its own row is not greyed, even when it is marked as filtered.
    const bool hidden = row <= MaxItems && case_.RobustHiddenItems[row] == item;
    if (item && item->Filtered && case_.ItemFilterOn && !hidden) cell.Colour = TCellColour::Grey;
  } else if (TrulyFiltered(ItemOfRow(row))) {
    cell.Colour = TCellColour::Grey;
  }
  return cell;
}

// Bold sets off the figures: in the data view all but Full Name (column 6), in the assessment,
// solution and loss views just the quantiles. With 3 quantiles those are columns 3 to 5.
bool TItemsSheetModel::IsBoldColumn(int col) const {
  switch (View()) {
    case TItemsView::ItemsData:
      return col != 6;
    case TItemsView::Robustness:
      return false;
    default:
      return col >= 3 && col <= QuantileCount() + 2;
  }
}

// Blank for an item that is not a seed item. A negative value on a log scale turns purple, since a
// logarithm needs positive values; ItemsCell may still replace the purple with grey for a filtered
// item.
TCell TItemsSheetModel::RealizationCell(const TItemRec& item) const {
  TCell cell;
  if (!IsSeedItem(item)) return cell;
  cell.Text = sheets::Number(item.Realization, format_);
  if (item.Realization < 0 && IsLogScale(item.Scale)) cell.Colour = TCellColour::Purple;
  return cell;
}

// Rounds to a whole percentage, so a level stored slightly off still reads well: 0.05 gives " 5%"
// after the leading blanks, and 0.025 gives " 3%". Callers pass column - 2, so j counts from 1.
std::string TItemsSheetModel::QuantileHeading(int j) const {
  const long percent = std::lround(100.0L * case_.Quantiles.Levels[j]);
  return "       " + RightAligned(percent, 2) + "%";
}

// Outside Bayesian mode the two bound columns stay in place but are blank, heading included, so
// the column numbers mean the same in both modes.
TCell TItemsSheetModel::ItemsDataCell(int col, int row, bool /*exporting*/) const {
  if (case_.Items[1] == nullptr) return {};  // a case without items shows nothing
  const bool bounds = BayesianMode();
  if (row == 0) {
    if (!bounds && (col == 3 || col == 5)) return {};
    return {kItemsDataHeadings[col]};
  }
  const TItemRec* shown = ShownItem(row);
  if (shown == nullptr) return {};
  const TItemRec& item = *shown;
  switch (col) {
    case 0:
      return {RightAligned(row, NrWidth)};
    case 1:
      return {Trimmed(item.Id)};
    case 2:
      return {Trimmed(item.Scale)};
    case 3:
      return {bounds ? PresentNumber(item.IntrinsicLow, format_) : std::string()};
    case 4:
      return RealizationCell(item);
    case 5:
      return {bounds ? PresentNumber(item.IntrinsicHigh, format_) : std::string()};
    default:
      return {Trimmed(item.FullName)};
  }
}

// The columns after Scale depend on the number of quantiles. With 3 of them, columns 3 to 5 hold
// quantiles 1 to 3, column 6 the realization and column 7 the full name.
TCell TItemsSheetModel::AssessmentCell(int col, int row, bool /*exporting*/) const {
  const int nq = QuantileCount();
  if (row == 0) {
    if (col == 0) return {" Nr."};
    if (col == 1) return {" Id"};
    if (col == 2) return {"Scale"};
    if (col <= nq + 2) return {QuantileHeading(col - 2)};
    return {col == nq + 3 ? " Realization" : "  Full Name"};
  }
  const TItemRec* shown = ShownItem(row);
  if (shown == nullptr) return {};
  const TItemRec& item = *shown;
  if (col == 0) return {RightAligned(row, NrWidth)};
  if (col == 1) return {Trimmed(item.Id)};
  if (col == 2) return {Trimmed(item.Scale)};
  if (col <= nq + 2) {
    // An item the record has not assessed leaves its quantile cells blank.
    const TAssessRec* a = FindAssessment(BoundRecord, &item);
    return {a ? PresentNumber(a->Values[col - 2], format_) : std::string()};
  }
  if (col == nq + 3) return RealizationCell(item);
  return {Trimmed(item.FullName)};
}

// Only the quantile columns and the total row differ from the assessment table; headings and the
// other columns come from AssessmentCell.
TCell TItemsSheetModel::LossCell(int col, int row, bool /*exporting*/) const {
  const int nq = QuantileCount();
  if (row == 0) return AssessmentCell(col, row, false);
  const int seedCount = SeedItemCount(case_);
  // With 4 seed items the total stands in row 5. It is handled before the slot lookup because it
  // belongs to no item.
  if (row == seedCount + 1) {  // the total row
    if (col == 0) return {RightAligned(row, NrWidth)};
    if (col == 1) return {"---- Total ----"};
    if (col >= 3 && col <= nq + 2) return {PresentNumber(TotalQuantileLoss(col - 2), format_)};
    return {};
  }
  const int slot = ItemOfRow(row);
  if (slot == 0) return {};
  if (col >= 3 && col <= nq + 2) {
    const TAssessRec* a = FindAssessment(BoundRecord, case_.Items[slot].get());
    return {a ? PresentNumber(QuantileLoss(case_, a, col - 2), format_) : std::string()};
  }
  return AssessmentCell(col, row, false);
}

// Rows 0 and 1 are headings and the row after the items is "None". With 10 items that is row 12,
// numbered 11.
TCell TItemsSheetModel::RobustnessCell(int col, int row, bool exporting) const {
  if (row == 0) return {kRobustnessHeadings[0][col]};
  if (row == 1) {
    if (col == 0 && exporting) return {"    "};
    return {kRobustnessHeadings[1][col]};
  }
  const int items = ItemCount();
  if (row == items + 2) {  // the "None" row: the decision maker's own scores
    const int e = case_.ExpertCount;
    // The decision maker's record follows the experts, at slot ExpertCount + 1. Without items,
    // experts or that record the whole row stays blank.
    const TExpertRec* dm = items > 0 && e > 0 ? case_.Experts[e + 1].get() : nullptr;
    if (dm == nullptr) return {};
    switch (col) {
      case 0:
        return {RightAligned(items + 1, NrWidth)};
      case 1:
        return {"None"};
      case 2:
        return {sheets::Number(dm->MeanInfoTotal, format_)};
      case 3:
        return {sheets::Number(dm->MeanInfoRealiz, format_)};
      case 4:
        return {sheets::Number(dm->Calibration, format_)};
      default:
        return {};
    }
  }
  const int slot = ItemOfRow(row);
  if (slot == 0) return {};
  const TItemRec& item = *case_.Items[slot];
  // Numbered by slot, not by row, because two heading rows come before the items here.
  if (col == 0) return {RightAligned(slot, NrWidth)};
  if (col == 1) return {Trimmed(item.Id)};
  // The analysis stores results only for seed items; other items have none.
  if (!IsSeedItem(item)) return {};
  const TRobustRec& r = item.Robust;
  switch (col) {
    case 2:
      return {sheets::Number(r.RelInfoTotal, format_)};
    case 3:
      return {sheets::Number(r.RelInfoRealiz, format_)};
    case 4: {
      // Without information there is no quotient to show, so the cell stays blank instead of
      // giving a huge number.
      if (r.RelInfoRealiz == 0) return {};
      // The column is the combined score divided by the information: 0.25 over 0.5 shows 0.5. An
      // information of 1e-12 is raised to 1e-9 before dividing, which bounds the result.
      const long double info = std::max<long double>(r.RelInfoRealiz, MinRealizInfo);
      return {sheets::Number(static_cast<float>(r.CombinedScore / info), format_)};
    }
    case 5:
      return {sheets::Number(r.RelInfoToDmTotal, format_)};
    default:
      return {sheets::Number(r.RelInfoToDmRealiz, format_)};
  }
}

}  // namespace orvane
