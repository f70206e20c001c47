// View rules, grid geometry, captions and header information of an items
// sheet. The cells themselves are built in ItemsCells.cpp.
#include "sheets/ItSheet.h"

#include <algorithm>

#include "case/Utils.h"
#include "sheets/CellText.h"
#include "sheets/Losses.h"

namespace orvane {
namespace {

// Widths in characters. ItemsColWidth uses them for the screen and ItemsExportWidth for the
// report, except that the report takes neither NrWidth nor ScaleWidth.
constexpr int NrWidth = 4;
constexpr int IdWidth = 14;
constexpr int ScaleWidth = 3;
constexpr int FullNameWidth = 173;
constexpr int ItemsDataColumns = 7;
constexpr int RobustnessColumns = 7;
constexpr int SolutionCaptionLength = 23;

// Brings its own leading blank, so UpdateCaption can append it directly. An empty name adds
// nothing, not a pair of empty quotes.
std::string FullNameSuffix(const TExpertRec& record) {
  if (record.FullName.empty()) return {};
  return " \" " + record.FullName.str() + " \" ";
}

}  // namespace

// Compares addresses, not contents: a copy of a decision maker's record is not recognised. Slots
// count from 1, and the scan starts just after the experts.
bool IsDecisionMakerRecord(const TCase& c, const TExpertRec* record) {
  if (record == nullptr || c.ExpertCount <= 0) return false;
  for (int s = c.ExpertCount + 1; s <= MaxExpertSlots; ++s) {
    if (c.Experts[s].get() == record) return true;
  }
  return false;
}

TItemsSheetModel::TItemsSheetModel(TCase& c, TViewState& view, const TNumFormat& format,
                                   TExpertRec* bound)
    : BoundRecord(bound), case_(c), view_(view), format_(format) {
  IsDMSheet = IsDecisionMakerRecord(c, bound);
  // The && also guards the pointer: IsDMSheet is false for a null `bound`, so DmSettings is not
  // read then.
  IsRobustnessSheet = IsDMSheet && bound->DmSettings.RobustnessDone;
}

// The order of the tests decides. A sheet without a record stays the items data view even in loss
// mode, while loss mode overrides both decision maker flags. Any view other than ItemsData
// therefore implies a non-null BoundRecord, which UpdateCaption relies on.
TItemsView TItemsSheetModel::View() const {
  if (BoundRecord == nullptr) return TItemsView::ItemsData;
  if (IsLossView()) return TItemsView::BilinearLosses;
  if (IsRobustnessSheet) return TItemsView::Robustness;
  if (IsDMSheet) return TItemsView::Solution;
  return TItemsView::Assessments;
}

int TItemsSheetModel::ItemCount() const {
  int count = 0;
  for (int i = 1; i <= MaxItems; ++i) count += case_.Items[i] != nullptr;
  return count;
}

int TItemsSheetModel::SetAsideCount() const {
  int count = 0;
  for (int i = 1; i <= MaxItems; ++i) count += case_.ItemsSetAside[i] != nullptr;
  return count;
}

bool TItemsSheetModel::ShowsSetAside() const {
  const TItemsView v = View();
  return v == TItemsView::ItemsData || v == TItemsView::Assessments;
}

const TItemRec* TItemsSheetModel::ShownItem(int row) const {
  if (row < 1 || row > MaxItems) return nullptr;
  if (!ShowsSetAside() || SetAsideCount() == 0) {
    const int slot = ItemOfRow(row);
    return slot != 0 ? case_.Items[slot].get() : nullptr;
  }
  // A set-aside item keeps the slot it came from; the others fill the slots
  // between in their order.
  int compact = 0;
  // Example: with slots 2 and 4 set aside, row 3 passes one slot that is not set aside (slot 1),
  // so compact is 1 and the row shows Items[2]. Row 4 shows ItemsSetAside[4], and row 5 shows
  // Items[3].
  for (int full = 1; full <= row; ++full) {
    if (full == row) {
      if (case_.ItemsSetAside[full]) return case_.ItemsSetAside[full].get();
      return compact + 1 <= MaxItems ? case_.Items[compact + 1].get() : nullptr;
    }
    if (!case_.ItemsSetAside[full]) ++compact;
  }
  return nullptr;
}

int TItemsSheetModel::ItemsNumCols() const {
  switch (View()) {
    case TItemsView::ItemsData:
      return ItemsDataColumns;
    case TItemsView::Robustness:
      return RobustnessColumns;
    default:
      // With 3 quantiles this gives 8 columns: the quantiles take columns 3 to 5 and the full name
      // column 7.
      return QuantileCount() + 5;
  }
}

int TItemsSheetModel::ItemsNumRows() const {
  switch (View()) {
    case TItemsView::BilinearLosses:
      return SeedItemCount(case_) + 1;  // the total row
    case TItemsView::Robustness:
      return ItemCount() + 1;  // the "None" row
    default:
      return ItemCount() + (ShowsSetAside() ? SetAsideCount() : 0);
  }
}

int TItemsSheetModel::FixedRows() const { return View() == TItemsView::Robustness ? 2 : 1; }

int TItemsSheetModel::GridRowCount() const {
  if (View() == TItemsView::Robustness) return ItemsNumRows() + 2;
  // At least one row stays below the heading, even when there is nothing to list.
  return std::max(ItemsNumRows() + 1, 2);
}

int TItemsSheetModel::FullNameColumn() const {
  switch (View()) {
    case TItemsView::ItemsData:
      return 6;
    case TItemsView::Robustness:
      // Matches no valid column, so the comparisons with FullNameColumn() fail in this view.
      return -1;
    default:
      return QuantileCount() + 4;
  }
}

int TItemsSheetModel::ItemsColWidth(int col) const {
  if (col < 0 || col >= ItemsNumCols()) return 0;
  const bool robustness = View() == TItemsView::Robustness;
  if (col == 0) return NrWidth;
  if (col == 1) return IdWidth;
  if (col == 2) return robustness ? format_.FieldWidth : ScaleWidth;
  if (col == FullNameColumn()) return FullNameWidth;
  // The hidden columns keep their index and still count in ItemsNumCols, so column numbers mean
  // the same in both modes.
  if (View() == TItemsView::ItemsData && !BayesianMode() && (col == 3 || col == 5)) return 0;
  return format_.FieldWidth;
}

int TItemsSheetModel::ItemsColPixels(int col, int fontSize) const {
  const int chars = ItemsColWidth(col);
  // Without this exit a hidden column would get (0 + 1) x (fontSize - 1) pixels, 11 at 12 points,
  // and ColVisible would report it as shown.
  if (chars == 0) return 0;
  const int k = col == 1 ? 0 : col == FullNameColumn() ? -6 : -1;
  // At 8 points the Id column gets 15 x 8 = 120 pixels, the full name 174 x 2 = 348 and the row
  // number 5 x 7 = 35.
  int pixels = (chars + 1) * (fontSize + k);
  if (col == 2 && View() != TItemsView::Robustness) pixels += 4;
  return pixels;
}

// Unlike ItemsColWidth, this does not give 0 for the columns hidden outside Bayesian mode: they
// keep the field width.
int TItemsSheetModel::ItemsExportWidth(int col) const {
  if (col <= 0 || col >= ItemsNumCols()) return sheets::NoExportWidth;
  if (col == 1) return IdWidth;
  if (col == FullNameColumn()) return FullNameWidth;
  if (col == 2 && View() != TItemsView::Robustness) return 5;
  return format_.FieldWidth;
}

int TItemsSheetModel::ItemOfRow(int row) const {
  switch (View()) {
    case TItemsView::Robustness:
      // Two heading rows precede the items here, so row 2 is slot 1; the default case has one
      // heading row, so row and slot agree.
      return row >= 2 && row - 1 <= MaxItems && case_.Items[row - 1] ? row - 1 : 0;
    case TItemsView::BilinearLosses:
      return row >= 1 ? NthSeedItem(case_, row) : 0;
    default:
      return row >= 1 && row <= MaxItems && case_.Items[row] ? row : 0;
  }
}

bool TItemsSheetModel::TrulyFiltered(int itemSlot) const {
  // A set-aside item, shown in its own row of a data view, is one that
  // filtering excludes.
  if (ShowsSetAside() && itemSlot >= 1 && itemSlot <= MaxItems && case_.ItemsSetAside[itemSlot])
    return case_.ItemFilterOn;
  if (itemSlot < 1 || itemSlot > MaxItems) return false;
  const TItemRec* item = case_.Items[itemSlot].get();
  if (item == nullptr || !item->Filtered || !case_.ItemFilterOn) return false;
  // Outside the robustness view, an item that also stands in RobustHiddenItems under its own slot
  // does not count as filtered.
  return View() == TItemsView::Robustness || case_.RobustHiddenItems[itemSlot] != item;
}

float TItemsSheetModel::TotalQuantileLoss(int j) const {
  // The qualifier is needed because the member of the same name hides the free function.
  return orvane::TotalQuantileLoss(case_, BoundRecord, j);
}

bool TItemsSheetModel::CanSelectCell(int col, int /*row*/) const {
  switch (View()) {
    case TItemsView::ItemsData:
      return true;
    case TItemsView::Assessments:
      return col >= 3 && col <= QuantileCount() + 2;
    default:
      return false;
  }
}

int TItemsSheetModel::ConstrainCursor(int col) const {
  // The inner max keeps the upper bound from falling below 3 when there are no quantiles, since
  // std::clamp requires ordered bounds. With 3 quantiles, column 7 becomes 5.
  if (BoundRecord != nullptr) return std::clamp(col, 3, std::max(3, QuantileCount() + 2));
  if (BayesianMode() && col == 4) return 3;  // the realisation is not edited in Bayesian mode
  return col;
}

std::string TItemsSheetModel::UpdateCaption() const {
  const TItemsView view = View();
  if (view == TItemsView::ItemsData) {
    std::string caption = "Realisations data: " + case_.FileData.CaseName;
    if (BayesianMode()) caption += " (Bayesian Updates mode)";
    return caption;
  }
  std::string caption;
  if (view == TItemsView::Assessments || view == TItemsView::BilinearLosses) {
    caption =
        view == TItemsView::Assessments ? "Assessments" : "Bilinear losses of quantile estimates";
    caption += " for the Expert: " + BoundRecord->Id.str();
    if (BoundRecord->Id.empty()) caption += "???";
    if (BayesianMode()) caption += " (Bayesian mode: READ-ONLY)";
  } else if (view == TItemsView::Robustness) {
    caption = "Robustness analysis / items";
  } else {
    // The cut covers the prefix too: "Solution for : " takes 15 of the 23 characters, which leaves
    // 8 for the Id. The full name is appended afterwards and is not cut.
    caption = ("Solution for : " + BoundRecord->Id.str()).substr(0, SolutionCaptionLength);
  }
  return caption + FullNameSuffix(*BoundRecord);
}

THeaderInfo TItemsSheetModel::HeaderInfo() const {
  THeaderInfo info;
  info.Kind = TSheetKind::Items;
  // Returns with Present still false, so no header lines are written for experts' sheets, the
  // items data sheet or losses.
  if (!IsDMSheet || IsLossView() || BoundRecord == nullptr) return info;
  info.Present = true;
  info.Title = IsRobustnessSheet
                   ? "Robustness analysis on seed Items"
                   : "Resulting solution (combined DM distribution of values assessed by experts)";
  SetHeaderSettings(info, BoundRecord->DmSettings);
  info.Outdated = view_.ResultsOutdated;
  return info;
}

}  // namespace orvane
