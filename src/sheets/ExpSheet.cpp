// Views, geometry, captions and cells of the experts sheet.
#include "sheets/ExpSheet.h"

#include "case/Utils.h"
#include "sheets/CellText.h"

namespace orvane {
namespace {

using sheets::ForForm;
using sheets::NonMarkerNumber;
using sheets::Number;
using sheets::PresentNumber;
using sheets::RightAligned;
using sheets::Trimmed;

// Six characters also match the blank cell that the result views put under the "Nr." heading when
// exporting.
constexpr int NrWidth = 6;
constexpr int IdExportWidth = 8;
constexpr int FullNameExportWidth = 50;
constexpr int SeedCountWidth = 4;
constexpr const char* NotAvailable = "   N/A ";

// Indexed as [row][col] for the two heading rows of the scores view. The last two columns are
// reached only while Settings.Discrepancy is on, so their order must stay in step with the cases
// of ScoresCell.
const char* const kScoresHeadings[2][11] = {
    {"   Nr.", " Id", "Calibr.", "Mean relative", "Mean relative", "Numb", "UnNormalized",
     "Normaliz.weight", "Normaliz.weight", "Rel.Inf to DM", "Rel.Inf to DM"},
    {"", "", "", " total   ", " realization ", "real", "weight ", "without DM", "with DM", "total ",
     "realiz."},
};
const char* const kRobustnessHeadings[2][7] = {
    {"   Nr.", " Id", "Rel.info/bgr.", "Rel.info/bgr.", "Calibr.", "Rel.info/or.DM",
     "Rel.info/or.DM"},
    {"", "excl.exp", " total   ", " realization ", "", " total   ", " realization "},
};
const char* const kDataHeadings[] = {"   Nr.", " Id", "User Weight", "  Full Name"};

}  // namespace

TExpertsSheetModel::TExpertsSheetModel(TCase& c, TViewState& view, const TNumFormat& format)
    : case_(c), view_(view), format_(format) {}

// A stored view value other than scores or robustness is read as the data view, so the other
// methods have just three views to handle.
Int16 TExpertsSheetModel::View() const {
  const Int16 v = view_.ExpertsView;
  return v == ExpertsScoresView || v == ExpertsRobustnessView ? v : ExpertsDataView;
}

// Slots start at 1, and empty ones up to `last` are passed over without being counted.
int TExpertsSheetModel::CountRecords(int last) const {
  int count = 0;
  for (int s = 1; s <= last; ++s) count += case_.Experts[s] != nullptr;
  return count;
}

int TExpertsSheetModel::ExpertsNumCols() const {
  if (View() == ExpertsScoresView) return case_.Settings.Discrepancy ? 11 : 9;
  return View() == ExpertsRobustnessView ? 7 : 4;
}

// The result is the index of the last row, with row 0 left out. With 4 experts and one decision
// maker the scores view gives 1 + 5 = 6: rows 0 and 1 are headings and slot 5 stands in row 6. The
// data view gives 4, since it has one heading row and shows no decision makers.
int TExpertsSheetModel::ExpertsNumRows() const {
  if (IsResultView()) return 1 + CountRecords(MaxExpertSlots);
  return CountRecords(case_.ExpertCount > 0 ? case_.ExpertCount : MaxExperts);
}

// Columns count from 1 here, while the cell, pixel and export methods count from 0. A width of 0
// means the column is hidden, as the user weights are when UserWeights() is false.
int TExpertsSheetModel::ExpertsColWidth(int col) const {
  if (col < 1 || col > ExpertsNumCols()) return 0;
  if (col == 1) return 4;
  if (col == 2) return 9;
  if (View() == ExpertsDataView) {
    if (col == 3) return UserWeights() ? format_.FieldWidth : 0;
    return 51;
  }
  if (View() == ExpertsScoresView && col == 6) return 4;
  return format_.FieldWidth;
}

int TExpertsSheetModel::ExpertsColPixels(int gridCol, int fontSize) const {
  const int col = gridCol + 1;
  const int chars = ExpertsColWidth(col);
  // A hidden column must leave here, because the extra character added below would give it a
  // visible width.
  if (chars == 0) return 0;
  int k = -2;
  if (View() == ExpertsDataView && col == 4) k = 1;
  if (View() == ExpertsDataView && col == 3) k = -1;
  // One character of margin is added, and k adjusts the pixels per character. At font size 10 the
  // id column takes (9 + 1) * (10 - 2) = 80 pixels and the full name (51 + 1) * (10 + 1) = 572.
  return (chars + 1) * (fontSize + k);
}

int TExpertsSheetModel::ExpertsExportWidth(int gridCol) const {
  // The number column is not fitted, as RightAligned has already padded it.
  if (gridCol <= 0 || gridCol >= ExpertsNumCols()) return sheets::NoExportWidth;
  if (gridCol == 1) return IdExportWidth;
  if (View() == ExpertsDataView && gridCol == 3) return FullNameExportWidth;
  if (View() == ExpertsScoresView && gridCol == 5) return SeedCountWidth;
  return format_.FieldWidth;
}

// Turns a grid row into a slot of Experts; 0 means the row has no record, so callers must test for
// it before indexing. Result views have two heading rows, which puts slot 1 in row 2, while in the
// data view row and slot are equal.
int TExpertsSheetModel::RecordOfRow(int row) const {
  int slot = 0;
  if (IsResultView()) {
    slot = row >= 2 ? row - 1 : 0;
    if (slot > MaxExpertSlots) slot = 0;
  } else {
    const int last = case_.ExpertCount > 0 ? case_.ExpertCount : MaxExperts;
    slot = row >= 1 && row <= last ? row : 0;
  }
  return slot != 0 && case_.Experts[slot] ? slot : 0;
}

// The Filtered flag stays on the record while filtering is switched off, but then has no effect on
// the display.
bool TExpertsSheetModel::ShownExcluded(const TExpertRec& record) const {
  return record.Filtered && case_.ExpertFilterOn;
}

std::string TExpertsSheetModel::ExpertsCellContents(int col, int row) const {
  return ExpertsCell(col, row, view_.ExpertsExporting).Text;
}

TCell TExpertsSheetModel::ExpertsCell(int col, int row, bool exporting) const {
  // The cell builders index the heading tables with col unchecked, so the range has to be tested
  // before they are called.
  if (col < 0 || col >= ExpertsNumCols() || row < 0) return {};
  TCell cell;
  switch (View()) {
    case ExpertsScoresView:
      cell = ScoresCell(col, row, exporting);
      break;
    case ExpertsRobustnessView:
      cell = RobustnessCell(col, row, exporting);
      break;
    default:
      cell = DataCell(col, row);
      break;
  }
  cell.Text = ForForm(std::move(cell.Text), ExpertsExportWidth(col), exporting);
  // Heading rows return before the record lookup, so they are never greyed.
  if (row < FixedRows()) {
    cell.Bold = true;
    return cell;
  }
  const int slot = RecordOfRow(row);
  cell.Bold = !IsResultView();
  if (slot != 0 && ShownExcluded(*case_.Experts[slot])) cell.Colour = TCellColour::Grey;
  return cell;
}

TCell TExpertsSheetModel::DataCell(int col, int row) const {
  if (case_.Experts[1] == nullptr) return {};  // no expert: nothing, headings included
  if (row == 0) return {kDataHeadings[col]};
  const int slot = RecordOfRow(row);
  if (slot == 0) return {};
  const TExpertRec& x = *case_.Experts[slot];
  switch (col) {
    case 0:
      return {RightAligned(row, NrWidth)};
    case 1:
      return {Trimmed(x.Id)};
    case 2:
      return {NonMarkerNumber(x.UserWeight, format_)};
    default:
      return {Trimmed(x.FullName)};
  }
}

TCell TExpertsSheetModel::ScoresCell(int col, int row, bool exporting) const {
  if (row <= 1) {
    // Column 0 gets no export fitting, so its blank second heading is padded by hand to keep the
    // columns after it aligned.
    if (row == 1 && col == 0 && exporting) return {"      "};
    return {kScoresHeadings[row][col]};
  }
  const int slot = RecordOfRow(row);
  if (slot == 0) return {};
  const TExpertRec& x = *case_.Experts[slot];
  const int e = case_.ExpertCount;
  switch (col) {
    case 0:
      return {RightAligned(slot, NrWidth)};
    case 1:
      return {Trimmed(x.Id)};
    case 2:
      return {Number(x.Calibration, format_)};
    case 3:
      return {Number(x.MeanInfoTotal, format_)};
    case 4:
      return {Number(x.MeanInfoRealiz, format_)};
    case 5:
      return {RightAligned(x.SeedCount, SeedCountWidth)};
    case 6:
      return {NonMarkerNumber(x.UnnormWeight, format_)};
    case 7:
      // after a run UserWeight holds the normalised weight without the DM
      if (e > 0 && slot > e) return {};
      return {NonMarkerNumber(x.UserWeight, format_)};
    case 8:
      return {Number(x.NormWeightDm, format_)};
    case 9:
      // A missing value is spelled out here, whereas the weight columns leave the cell empty.
      return {IsPresent(x.RelInfoToDmTotal) ? Number(x.RelInfoToDmTotal, format_) : NotAvailable};
    default:
      return {IsPresent(x.RelInfoToDmRealiz) ? Number(x.RelInfoToDmRealiz, format_) : NotAvailable};
  }
}

TCell TExpertsSheetModel::RobustnessCell(int col, int row, bool exporting) const {
  if (row <= 1) {
    if (row == 1 && col == 0 && exporting) return {"      "};
    return {kRobustnessHeadings[row][col]};
  }
  const int e = case_.ExpertCount;
  const int slot = RecordOfRow(row);
  if (slot == 0 || slot > e + 1) return {};  // one decision-maker row: record E + 1
  const TExpertRec& x = *case_.Experts[slot];
  if (col == 0) return {RightAligned(slot, NrWidth)};
  if (col == 1) return {Trimmed(x.Id)};
  if (slot == e + 1) {  // the decision maker's own scores
    switch (col) {
      case 2:
        return {Number(x.MeanInfoTotal, format_)};
      case 3:
        return {Number(x.MeanInfoRealiz, format_)};
      case 4:
        return {Number(x.Calibration, format_)};
      default:
        // The remaining columns compare a record with the decision maker, and its information
        // relative to itself is zero.
        return {Number(0.0f, format_)};
    }
  }
  const TRobustRec& r = x.Robust;
  switch (col) {
    case 2:
      return {Number(r.RelInfoTotal, format_)};
    case 3:
      return {Number(r.RelInfoRealiz, format_)};
    case 4:
      // The calibration is derived as the combined score divided by the information score, for
      // example 0.12 / 0.4 = 0.3. A zero divisor leaves the cell empty.
      if (r.RelInfoRealiz == 0) return {};
      return {
          Number(static_cast<float>(static_cast<long double>(r.CombinedScore) / r.RelInfoRealiz),
                 format_)};
    case 5:
      return {Number(r.RelInfoToDmTotal, format_)};
    default:
      return {Number(r.RelInfoToDmRealiz, format_)};
  }
}

std::string TExpertsSheetModel::DrawCaption() const {
  const std::string& name = case_.FileData.CaseName;
  switch (View()) {
    case ExpertsScoresView:
      return "Expert scores: " + name +
             (case_.Settings.Discrepancy ? " and Relative Inforamtion to DM" : "");
    case ExpertsRobustnessView:
      return "Robustness for Experts: " + name;
    default:
      return "Experts data: " + name;
  }
}

bool TExpertsSheetModel::CanSelectCell(int /*col*/, int row) const {
  switch (View()) {
    case ExpertsRobustnessView:
      return false;
    case ExpertsScoresView:
      // With 4 experts, rows 2 to 5 are theirs and row 6 is the first that can be selected.
      return row > case_.ExpertCount + 1;  // decision-maker rows only
    default:
      return true;
  }
}

int TExpertsSheetModel::FindExpRow() const {
  const int last = ExpertsNumRows();
  for (int r = 1; r <= last; ++r) {
    // Records are matched by address, not by id. The test for an empty slot keeps it from matching
    // a null CurrentExpert, which falls through to the last row instead.
    if (case_.Experts[r] && case_.Experts[r].get() == view_.CurrentExpert) return r;
  }
  return last;
}

// A move that lands on the hidden user weight column goes one further the same way: to column 1
// when moving left, otherwise to column 3.
int TExpertsSheetModel::SkipHiddenColumn(int col, int direction) const {
  if (View() != ExpertsDataView || UserWeights() || col != 2) return col;
  return col + (direction < 0 ? -1 : 1);
}

THeaderInfo TExpertsSheetModel::HeaderInfo() const {
  THeaderInfo info;
  info.Present = true;
  info.Kind = TSheetKind::Experts;
  if (View() == ExpertsScoresView) {
    info.Title = "Results of scoring experts";
    if (case_.Settings.Discrepancy) info.Title += " and Relative Information to the DM";
  } else if (View() == ExpertsRobustnessView) {
    info.Title = "Robustness analysis on Experts";
  }
  // The case's settings come first as the fallback for a case without a decision maker; the order
  // matters because the record's own settings must win.
  SetHeaderSettings(info, case_.Settings);
  // The scores are the last run's: its settings are said, also when the run
  // window's have changed since (Bayesian updates switched off after a run).
  // Each run puts its decision maker right after the experts.
  const int e = case_.ExpertCount;
  // The upper bound on e keeps the index e + 1 within the slots.
  if (e > 0 && e < MaxExpertSlots && case_.Experts[e + 1])
    SetHeaderSettings(info, case_.Experts[e + 1]->DmSettings);
  info.Outdated = view_.ResultsOutdated;
  return info;
}

}  // namespace orvane
