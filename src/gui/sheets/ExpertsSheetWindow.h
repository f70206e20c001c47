// The experts sheet window: an MDI child around the grid of the experts
// sheet model (experts data, expert scores, robustness on experts). It binds
// keys, mouse and edits to the core model, opens an expert's assessments
// sheet or a decision maker's solution sheet from its rows, and closes the
// case when it closes.
#pragma once

#include <QMdiSubWindow>
#include <memory>

#include "gui/sheets/SheetGrid.h"
#include "sheets/ExpSheet.h"

namespace orvane::gui {

class SheetHost;
class GridTableModel;

class ExpertsSheetWindow final : public QMdiSubWindow {
  Q_OBJECT

 public:
  explicit ExpertsSheetWindow(SheetHost& host);
  ~ExpertsSheetWindow() override;

  TExpertsSheetModel& Model() { return *model_; }
  SheetGrid* ExpertsGrid() const { return grid_; }
  GridTableModel* GridModel() const { return gridModel_; }
  HeaderInfoPanel* HeaderPanel() const { return header_; }
  bool IsClosed() const { return closed_; }

  void FormCreate();
  void FormActivate();
  void FormDeactivate();
  // FormPaint: caption, header lines, the layout when the view changed.
  void Refresh();
  void Recount();

  void SetMyEditor(bool on);
  void ToggleRowMode();
  void CopyToClipboard();

  // Opens, reuses or brings to the front the items sheet of the current row's
  // record; `itemRow` > 0 puts that sheet's cursor on the item row.
  void OpenAssessmentsSheet(int itemRow);
  // The grid row showing the current record (FindExpRow in this view).
  int CurrentExpertRow() const;
  // Selects a grid row (row mode in the scores view, else the cursor).
  void SelectRow(int row);

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void Apply(const TExpertsSheetEffects& fx);
  void ApplyLayout(const TGridLayout& layout);
  void UpdateHeader();
  TCursorPos Move(GridMove move, TCursorPos from, TCursorPos proposed) const;
  bool KeyPressed(const GridKey& key);
  void MousePressed(const GridMouse& m);
  void MouseReleased(const GridMouse& m);
  void DoubleClicked(const GridMouse& m);
  // The record of the grid's current row became current: its assessments
  // sheet and the items data sheet show it.
  void CurrentRowChosen();

  SheetHost& host_;
  std::unique_ptr<TExpertsSheetModel> model_;
  QWidget* body_ = nullptr;
  HeaderInfoPanel* header_ = nullptr;
  SheetGrid* grid_ = nullptr;
  GridTableModel* gridModel_ = nullptr;
  int pressRow_ = 0;
  bool closed_ = false;
};

}  // namespace orvane::gui
