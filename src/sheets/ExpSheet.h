// The model of the experts sheet without its window: its three views
// (experts data, expert scores, robustness on experts), their columns, rows
// and captions, and the text and colour of every cell in screen form and in
// the fitted export form.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "case/Globals.h"
#include "case/NumFormat.h"
#include "case/ViewState.h"
#include "sheets/GridSource.h"
#include "sheets/ItSheet.h"
#include "sheets/SheetTable.h"

namespace orvane {

// What the window has to do after a lifecycle step of the experts sheet.
struct TExpertsSheetEffects {
  std::string Caption;
  std::optional<TGridLayout> Layout;  // a rebuilt layout to apply
  bool Repaint = false;
  bool PaintHeaderInfo = false;
  bool DropUndo = false;  // the experts undo record is dropped
  int SelectRow = 0;      // 0: the selection stays
};

// The outcome of OpenAssessmentsSheet.
struct TOpenSheetResult {
  enum Kind { Nothing, BroughtToFront, Moved, Created, Refused };
  Kind Action = Nothing;
  int Slot = 0;         // the SheetTable slot of the sheet concerned
  int ItemRow = 0;      // the row the sheet's cursor goes to (0: unchanged)
  std::string Message;  // Refused: the text to show
};

inline constexpr const char* MsgSpecifyExpertId = "Please specify Expert`s Id first";

class TExpertsSheetModel : public TGridSource {
 public:
  TExpertsSheetModel(TCase& c, TViewState& view, const TNumFormat& format);

  // Per-sheet state.
  bool CellMode = true;
  TRowRange Selected;
  int LastAssessmentsSlot = 0;  // SheetTable slot of the last assessments sheet opened

  void SetMyEditor(bool on) { CellMode = on; }

  Int16 View() const;  // ExpertsDataView, ExpertsScoresView or ExpertsRobustnessView
  bool IsResultView() const { return View() != ExpertsDataView; }
  bool UserWeights() const { return case_.Settings.WeightMethod == WeightUser; }

  int ExpertsNumCols() const;
  int ExpertsNumRows() const;
  int GridRowCount() const { return ExpertsNumRows() + 1; }
  // Width in characters of a 1-based column (column 1 is grid column 0).
  int ExpertsColWidth(int col) const;
  int ExpertsColPixels(int gridCol, int fontSize = DefaultGridFontSize) const;
  int ExpertsExportWidth(int gridCol) const;

  // The experts-array slot a grid row shows; 0 for heading rows and rows
  // without a record.
  int RecordOfRow(int row) const;
  bool ShownExcluded(const TExpertRec& record) const;

  // The cell in the form the experts sheet's Exporting flag asks for.
  std::string ExpertsCellContents(int col, int row) const;
  TCell ExpertsCell(int col, int row, bool exporting) const;

  std::string DrawCaption() const;

  // Builds the layout for the current view (FormAdjust) and records the view
  // and weight method it was built for.
  TGridLayout FormAdjust(const TScreenMetrics& screen);
  bool LayoutStale() const;
  // The grid size after a resize of the window; none before the first layout
  // of a sheet that showed a result view.
  std::optional<TGridSize> AdjustHeight(const TScreenMetrics& screen, int windowWidth,
                                        int windowHeight, int gridWidth) const;
  bool CanSelectCell(int col, int row) const;
  // The first data row showing CurrentExpert (data view numbering), else the
  // last data row.
  int FindExpRow() const;
  // Tab and the arrow keys step over the hidden user-weight column.
  int SkipHiddenColumn(int col, int direction) const;

  // ExpertsGridSetEditText: the editor's text for grid cell (col, row) goes
  // into the record by the rules of the column; afterwards the record of the
  // grid's current row becomes current when the edited record has an id.
  // True when the sheets are to repaint.
  bool SetEditText(int col, int row, std::string_view text, int currentRow);
  // The user weight is the data view's one number cell.
  bool IsNumberCell(int col) const { return col == 2 && !IsResultView(); }
  // Enter on a data row other than the last: the next row (else `row`).
  int EnterMoveRow(int row) const;

  // Lifecycle of the window.
  TExpertsSheetEffects FormCreate(const TScreenMetrics& screen);
  TExpertsSheetEffects FormActivate(const TScreenMetrics& screen);
  TExpertsSheetEffects FormDeactivate(const TScreenMetrics& screen);
  TExpertsSheetEffects FormPaint(const TScreenMetrics& screen);

  // Opens, reuses or brings to the front the items sheet of the record in
  // grid row `currentRow`; `pressRow` is the row of the last mouse press.
  TOpenSheetResult OpenAssessmentsSheet(TSheetTable& table, int itemRow, int currentRow,
                                        int pressRow);

  // TGridSource
  TSheetKind Kind() const override { return TSheetKind::Experts; }
  int ColCount() const override { return ExpertsNumCols(); }
  int RowCount() const override { return GridRowCount(); }
  int FixedRows() const override { return IsResultView() ? 2 : 1; }
  int ColWidthChars(int col) const override { return ExpertsColWidth(col + 1); }
  int ColWidthPixels(int col, int fontSize) const override {
    return ExpertsColPixels(col, fontSize);
  }
  TCell Cell(int col, int row, TCellForm form) const override {
    return ExpertsCell(col, row, form == TCellForm::Export);
  }
  TRowRange Selection() const override { return Selected; }
  bool ShowsResultView() const override { return IsResultView(); }
  THeaderInfo HeaderInfo() const override;
  void SetExporting(bool on) override { view_.ExpertsExporting = on; }
  bool IsExporting() const override { return view_.ExpertsExporting; }

 private:
  int CountRecords(int last) const;
  // The filtering step when the view changed: set aside for the result
  // views, restored for the data view.
  void EnterView();
  TCell DataCell(int col, int row) const;
  TCell ScoresCell(int col, int row, bool exporting) const;
  TCell RobustnessCell(int col, int row, bool exporting) const;

  TCase& case_;
  TViewState& view_;
  const TNumFormat& format_;
  bool layoutBuilt_ = false;
  Int16 layoutWeightMethod_ = 0;
  int naturalWidth_ = 0;
};

}  // namespace orvane
