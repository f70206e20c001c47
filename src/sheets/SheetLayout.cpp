// Layout of the items sheets and the experts sheet: column pixel widths, grid
// and window sizes and the grid modes each view needs.
#include <algorithm>
#include <numeric>

#include "sheets/ExpSheet.h"
#include "sheets/ItSheet.h"

namespace orvane {
namespace {

// A grid may grow with its window, but not past the width its columns need.
int FittedGridWidth(int windowWidth, int gridWidth, int naturalWidth) {
  // 26 pixels go to the window's frame and margins. With a natural and grid width of 400, a window
  // of 500 gives 404 and a window of 380 gives 354.
  const int width = windowWidth - 26;
  if (width >= gridWidth && gridWidth >= naturalWidth) return naturalWidth + 4;
  return width;
}

}  // namespace

// --- Items sheets ---------------------------------------------------------------

TGridLayout TItemsSheetModel::RebuildLayout(const TScreenMetrics& screen) {
  // Computes the sizes and also updates the model: the closing assignments record what the layout
  // was built for, and LayoutStale and AdjustHeight depend on them.
  TGridLayout g;
  const TItemsView v = View();
  const bool robustness = v == TItemsView::Robustness;
  const bool withHeader = robustness || v == TItemsView::Solution;
  g.RowCount = GridRowCount();
  g.FixedRows = FixedRows();
  g.GridTop = withHeader ? 51 : 5;
  for (int col = 0; col < ItemsNumCols(); ++col) {
    g.ColPixels.push_back(ItemsColPixels(col, screen.FontSize));
  }
  const int sum = std::accumulate(g.ColPixels.begin(), g.ColPixels.end(), 0);
  g.NaturalWidth = sum + 26;
  g.GridWidth = g.NaturalWidth;
  // With columns adding up to 700 and a Full Name of 200, the grid becomes 430 wide. InSight then
  // tells the window which columns must still show whole.
  if (v != TItemsView::ItemsData && !robustness) {
    // the Full Name column starts off-screen
    g.GridWidth = sum - g.ColPixels[FullNameColumn()] - 70;
    g.InSight = FullNameColumn();
  }
  g.GridWidth = std::min(g.GridWidth, screen.MainWidth - 50);
  // Views with header information above the grid leave it less of the main window's height.
  const int limit = BoundRecord == nullptr ? screen.MainHeight - 140
                    : withHeader           ? screen.MainHeight - 196
                                           : screen.MainHeight - 150;
  // Two spare rows and 12 pixels are added: 12 rows of 19 pixels give 14 * 19 + 12 = 278, unless
  // the limit is lower.
  g.GridHeight = std::min((g.RowCount + 2) * screen.RowHeight + 12, limit);
  g.EditingAllowed = v == TItemsView::ItemsData || v == TItemsView::Assessments;
  g.CursorRow = 0;
  g.CellMode = CellMode;
  if (robustness) {
    // The flag is set in the layout and in the view state alike: an edit the grid posts during the
    // change would otherwise make SetEditText clear the robustness marks.
    g.SkipNextEdit = view_.ItemsSkipNextEdit = true;
    g.CursorRow = ItemsNumRows();
    g.CellMode = CellMode = true;
  }
  g.WindowWidth = g.GridWidth + 44;
  g.WindowHeight = g.GridHeight + (withHeader ? 82 : 36);

  // From here on LayoutStale compares against these values, so anything else that the layout comes
  // to depend on needs recording here as well.
  view_.LayoutResultMode = view_.ResultMode;
  layoutBayesian_ = BayesianMode();
  layoutBuilt_ = true;
  naturalWidth_ = g.NaturalWidth;
  return g;
}

// Stale until the first layout, and again after a change of result mode or Bayesian mode. A
// changed row count is not noticed, so code that adds or removes items has to ask for the rebuild
// itself.
bool TItemsSheetModel::LayoutStale() const {
  return !layoutBuilt_ || view_.LayoutResultMode != view_.ResultMode ||
         layoutBayesian_ != BayesianMode();
}

std::optional<TGridSize> TItemsSheetModel::AdjustHeight(const TScreenMetrics& screen,
                                                        int windowWidth, int windowHeight,
                                                        int gridWidth) const {
  // A bound sheet waits for its first layout, because the natural width is not known before that.
  if (BoundRecord != nullptr && !layoutBuilt_) return std::nullopt;
  const TItemsView v = View();
  const bool withHeader = v == TItemsView::Robustness || v == TItemsView::Solution;
  TGridSize size;
  // The grid shrinks with the window but gets no taller than its rows need: 12 rows of 19 pixels
  // in a window of 400 without a header give 278, not 360.
  size.Height =
      std::min(windowHeight - (withHeader ? 86 : 40), (GridRowCount() + 2) * screen.RowHeight + 12);
  size.Width = FittedGridWidth(windowWidth, gridWidth, naturalWidth_);
  return size;
}

// --- Experts sheet --------------------------------------------------------------

TGridLayout TExpertsSheetModel::FormAdjust(const TScreenMetrics& screen) {
  TGridLayout g;
  const bool result = IsResultView();
  g.FixedRows = FixedRows();
  g.GridTop = result ? 45 : 5;
  // A minimum of rows keeps an empty sheet from collapsing. AdjustHeight applies the same minimum
  // and has to stay in step.
  g.RowCount = std::max(GridRowCount(), result ? 3 : 2);
  for (int col = 0; col < ExpertsNumCols(); ++col) {
    g.ColPixels.push_back(ExpertsColPixels(col, screen.FontSize));
  }
  g.NaturalWidth = std::accumulate(g.ColPixels.begin(), g.ColPixels.end(), 0) + 34;
  g.GridWidth = std::min(g.NaturalWidth, screen.MainWidth - 50);
  const int height = (g.RowCount + 2) * screen.RowHeight;
  if (result) {
    // Result views cannot be edited, and a late edit from the data view must not reach a record.
    g.SkipNextEdit = view_.ExpertsSkipNextEdit = true;
    g.EditingAllowed = false;
    const int e = case_.ExpertCount;
    g.CursorRow = e > 0 ? e + 2 : 2;  // the first decision maker
    g.GridHeight = std::min(height, screen.MainHeight - 180);
    g.CellMode = View() == ExpertsRobustnessView;
    g.WindowHeight = g.GridHeight + 80;
  } else {
    g.CursorRow = 0;
    g.GridHeight = std::min(height, screen.MainHeight - 140);
    // With at least one expert the data view opens ready for editing; an empty one keeps the mode
    // it had.
    g.CellMode = ExpertsNumRows() >= 1 ? true : CellMode;
    g.WindowHeight = g.GridHeight + 40;
  }
  // The model takes over the mode given to the grid, so that both agree after the layout.
  CellMode = g.CellMode;
  g.WindowWidth = g.GridWidth + 25;

  view_.LayoutExpertsView = view_.ExpertsView;
  layoutWeightMethod_ = case_.Settings.WeightMethod;
  layoutBuilt_ = true;
  naturalWidth_ = g.NaturalWidth;
  return g;
}

// The weight method counts besides the view, so changing it in the settings leads to a new layout
// even when the view stays the same.
bool TExpertsSheetModel::LayoutStale() const {
  return !layoutBuilt_ || view_.LayoutExpertsView != view_.ExpertsView ||
         layoutWeightMethod_ != case_.Settings.WeightMethod;
}

std::optional<TGridSize> TExpertsSheetModel::AdjustHeight(const TScreenMetrics& screen,
                                                          int windowWidth, int windowHeight,
                                                          int gridWidth) const {
  const bool result = IsResultView();
  if (result && !layoutBuilt_) return std::nullopt;
  const int rows = std::max(GridRowCount(), result ? 3 : 2);
  TGridSize size;
  // Uses the row height without the 12 extra pixels of the items sheets, as FormAdjust does.
  size.Height = std::min(windowHeight - (result ? 80 : 40), (rows + 2) * screen.RowHeight);
  size.Width = FittedGridWidth(windowWidth, gridWidth, naturalWidth_);
  return size;
}

}  // namespace orvane
