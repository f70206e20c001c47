// The model of an items sheet without its window: which of the five views it
// shows (items data, assessments, solution, robustness on items, bilinear
// losses), its columns, rows and captions, and the text and colour of every
// cell, in screen form and in the fitted export form.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "case/Globals.h"
#include "case/NumFormat.h"
#include "case/ViewState.h"
#include "sheets/GridSource.h"
#include "sheets/Layout.h"

namespace orvane {

enum class TItemsView { ItemsData, Assessments, Solution, Robustness, BilinearLosses };

// Column pixel widths are (characters + 1) x (font size + k); the grid's
// default font is 8 points.
inline constexpr int DefaultGridFontSize = 8;

// What the window has to do after a lifecycle step of its sheet; the model
// has already changed the case and the shared view state.
struct TItemsSheetEffects {
  std::string Caption;
  std::optional<TGridLayout> Layout;  // a rebuilt layout to apply
  std::optional<TGridSize> Resize;    // else a new grid size (AdjustHeight)
  bool InvalidateChildren = false;    // every open items sheet recounts its rows and repaints
  bool Repaint = false;
  bool ConstrainCursor = false;
  bool EditingOff = false;  // editing and row selection switched off
  bool PaintHeaderInfo = false;
  int CursorRow = 0;  // 0: the cursor stays
  int CursorCol = 0;
};

struct TCursorPos {
  int Row = 0;
  int Col = 0;
  friend bool operator==(const TCursorPos&, const TCursorPos&) = default;
};

// Shown when the user types into a quantile of an expert's assessments, or
// picks a distribution for one, while Bayesian updates are on.
inline constexpr const char* BayesianReadOnlyMessage =
    "Bayesian Updates are on: the assessments show the updated quantiles and can`t be "
    "changed. Untick Bayesian Updates in the run window to change the expert`s own answers.";

// True for a decision maker: a record after the experts. With no expert
// counted no record is one.
bool IsDecisionMakerRecord(const TCase& c, const TExpertRec* record);

class TItemsSheetModel : public TGridSource {
 public:
  // A sheet bound to `bound` (an expert or a decision maker), or the case's
  // items data sheet when `bound` is none. IsDMSheet and IsRobustnessSheet
  // are fixed here.
  TItemsSheetModel(TCase& c, TViewState& view, const TNumFormat& format, TExpertRec* bound);

  // Per-sheet state.
  TExpertRec* BoundRecord = nullptr;  // not owned
  bool IsDMSheet = false;
  bool IsRobustnessSheet = false;
  bool CellMode = true;
  TRowRange Selected;

  // An assessments sheet follows the current expert; the kind of sheet stays.
  void Rebind(TExpertRec* record) { BoundRecord = record; }
  void SetMyEditor(bool on) { CellMode = on; }

  TItemsView View() const;
  bool IsLossView() const { return view_.ResultMode == ResultBilinearLoss; }
  bool BayesianMode() const { return case_.Settings.BayesianUpdates; }
  // An expert's assessments in Bayesian updates mode: they show the updated
  // quantiles, so neither a typed value nor a distribution may change them
  // (switching the mode off puts the expert's own answers back, which would
  // silently undo such a change; saving writes the own answers).
  bool QuantilesReadOnly() const;
  int QuantileCount() const { return case_.Quantiles.Count; }

  int ItemsNumCols() const;
  int ItemsNumRows() const;
  int GridRowCount() const;
  // Width in characters of a 0-based column; 0 for a hidden one.
  int ItemsColWidth(int col) const;
  int ItemsColPixels(int col, int fontSize = DefaultGridFontSize) const;
  // Characters of the column in export form; NoExportWidth (-1) when the
  // cell keeps its own width.
  int ItemsExportWidth(int col) const;

  // The cell in the form the items sheets' Exporting flag asks for.
  TCell ItemsCellContents(int col, int row) const;
  TCell ItemsCell(int col, int row, bool exporting) const;

  // The item slot a grid row shows, 0 for heading, total and "None" rows.
  int ItemOfRow(int row) const;
  // The item a data row shows. The items data and assessments views show
  // every item in its own row, also while the items excluded by filtering
  // are set aside for a result window (the sheet may be in sight beside it);
  // the other views show the items as they stand in the case.
  const TItemRec* ShownItem(int row) const;
  int item_row(int row) const { return row; }
  bool TrulyFiltered(int itemSlot) const;

  float TotalQuantileLoss(int j) const;

  // Selection and cursor rules of the grid.
  bool CanSelectCell(int col, int row) const;
  int ConstrainCursor(int col) const;

  // Keys. The grid moves the cursor first; these give where it ends.
  // Tab, Shift+Tab, Left and Right in the items data view step over the
  // hidden bound columns, and in Bayesian mode over the realisation.
  int SkipColumn(int col, int direction) const;
  // Tab and Shift+Tab in the assessments view from `from` (before the move):
  // leaving the quantile columns wraps to the next or previous row.
  TCursorPos TabInQuantiles(TCursorPos from, bool backwards) const;
  int HomeColumn() const;
  int EndColumn() const;

  // Enter that creates no row: the next column up to the last editable one
  // (the hidden bound columns stepped over), from there the first column of
  // the next row when there is one.
  TCursorPos EnterMove(TCursorPos from) const;

  // ItemsGridSetEditText: the editor's text for grid cell (col, row) goes into
  // the records by the rules of the cell's column; refused text changes
  // nothing. True when the sheets are to repaint.
  bool SetEditText(int col, int row, std::string_view text);

  // Whether the cell's text is read as a number (realisation, bounds,
  // quantiles), for the hint after a refused text.
  bool IsNumberCell(int col, int row) const;

  // The assessment a right-click in `row` attaches a distribution to: only in
  // the assessments and losses views of an expert outside Bayesian updates
  // mode; none elsewhere or when the expert has not assessed the row's item.
  TAssessRec* DistributionTarget(int row) const;

  std::string UpdateCaption() const;

  // Builds the layout for the current view and records the result mode and
  // Bayesian setting it was built for (LayoutResultMode is shared by all
  // items sheets).
  TGridLayout RebuildLayout(const TScreenMetrics& screen);
  // True when the view's inputs changed since the last layout.
  bool LayoutStale() const;
  // The grid size after a resize of the window; none before the first layout
  // of a sheet that showed a result view.
  std::optional<TGridSize> AdjustHeight(const TScreenMetrics& screen, int windowWidth,
                                        int windowHeight, int gridWidth) const;

  // Lifecycle of the window. Creation sets the window flags; the caller puts
  // the sheet into its SheetTable slot.
  TItemsSheetEffects FormCreate(const TScreenMetrics& screen);
  TItemsSheetEffects FormActivate(const TScreenMetrics& screen);
  TItemsSheetEffects FormDeactivate();
  TItemsSheetEffects FormPaint(const TScreenMetrics& screen, int windowWidth, int windowHeight,
                               int gridWidth);
  // An assessments sheet rebinds to CurrentExpert when that changed; true
  // when it did (cursor to row 1, SkipNextEdit set).
  bool FollowCurrentExpert();
  // Items data sheet: names or drops empty rows; true when an item was dropped.
  bool FixEmptyRows();

  // TGridSource
  TSheetKind Kind() const override { return TSheetKind::Items; }
  int ColCount() const override { return ItemsNumCols(); }
  int RowCount() const override { return GridRowCount(); }
  int FixedRows() const override;
  int ColWidthChars(int col) const override { return ItemsColWidth(col); }
  int ColWidthPixels(int col, int fontSize) const override { return ItemsColPixels(col, fontSize); }
  TCell Cell(int col, int row, TCellForm form) const override {
    return ItemsCell(col, row, form == TCellForm::Export);
  }
  TRowRange Selection() const override { return Selected; }
  bool ShowsResultView() const override { return view_.ResultMode != ResultData; }
  THeaderInfo HeaderInfo() const override;
  void SetExporting(bool on) override { view_.ItemsExporting = on; }
  bool IsExporting() const override { return view_.ItemsExporting; }

 private:
  int FullNameColumn() const;
  int ItemCount() const;
  // Items set aside by filtering, and whether this view lists them.
  int SetAsideCount() const;
  bool ShowsSetAside() const;
  TCell ItemsDataCell(int col, int row, bool exporting) const;
  TCell AssessmentCell(int col, int row, bool exporting) const;
  TCell LossCell(int col, int row, bool exporting) const;
  TCell RobustnessCell(int col, int row, bool exporting) const;
  TCell RealizationCell(const TItemRec& item) const;
  std::string QuantileHeading(int j) const;
  bool IsBoldColumn(int col) const;

  TCase& case_;
  TViewState& view_;
  const TNumFormat& format_;
  bool layoutBuilt_ = false;
  bool layoutBayesian_ = false;
  int naturalWidth_ = 0;
};

}  // namespace orvane
