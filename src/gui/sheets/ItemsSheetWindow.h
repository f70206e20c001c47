// The items sheet window: an MDI child around the grid of one
// TItemsSheetModel (the case's items data, an expert's assessments, a decision
// maker's solution, the robustness table on items or the bilinear losses).
// It binds keys, mouse and edits to the core model and applies the effects
// the model's lifecycle steps return; it keeps no cell of its own.
#pragma once

#include <QMdiSubWindow>

#include "gui/sheets/SheetGrid.h"
#include "sheets/ItSheet.h"

class QMenu;

namespace orvane::gui {

class SheetHost;
class GridTableModel;

class ItemsSheetWindow final : public QMdiSubWindow {
  Q_OBJECT

 public:
  // The window of the model in the main window's table of items sheets.
  ItemsSheetWindow(SheetHost& host, TItemsSheetModel& model);
  ~ItemsSheetWindow() override;

  TItemsSheetModel& Model() { return *model_; }
  const TItemsSheetModel& Model() const { return *model_; }
  SheetGrid* ItemsGrid() const { return grid_; }
  GridTableModel* GridModel() const { return gridModel_; }
  HeaderInfoPanel* HeaderPanel() const { return header_; }
  QMenu* DistributionMenu() const { return distributionMenu_; }
  bool IsItemsDataSheet() const { return model_ && model_->BoundRecord == nullptr; }
  // Closed windows wait for their deletion; their model is gone.
  bool IsClosed() const { return closed_; }

  // Lifecycle: creation, activation and deactivation by the main window.
  void FormCreate();
  void FormActivate();
  void FormDeactivate();
  // FormPaint: the caption, the layout when its inputs changed, the header
  // lines, and every cell drawn again from the records.
  void Refresh();
  // InvalidateChildren reached this sheet: it recounts its rows and repaints.
  void Recount();

  // SetMyEditor: cell mode (true) or row mode (false).
  void SetMyEditor(bool on);
  // F3 and "&Toggle Row mode (F3)": items data sheet only.
  void ToggleRowMode();
  // Ctrl+C: the sheet as boxed text on the clipboard.
  void CopyToClipboard();
  // The cursor column moved onto an editable one.
  void ConstrainCursor();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void Apply(const TItemsSheetEffects& fx);
  void ApplyLayout(const TGridLayout& layout);
  void UpdateHeader();
  TCursorPos Move(GridMove move, TCursorPos from, TCursorPos proposed) const;
  bool KeyPressed(const GridKey& key);
  void MousePressed(const GridMouse& m);
  void MouseReleased(const GridMouse& m);
  void DoubleClicked(const GridMouse& m);
  void ShowDistributionMenu(const GridMouse& m);
  void ChooseFromMenu(int kind);

  SheetHost& host_;
  TItemsSheetModel* model_;  // owned by the table of items sheets
  QWidget* body_ = nullptr;
  HeaderInfoPanel* header_ = nullptr;
  SheetGrid* grid_ = nullptr;
  GridTableModel* gridModel_ = nullptr;
  QMenu* distributionMenu_ = nullptr;
  TAssessRec* menuTarget_ = nullptr;  // the assessment under the last right-click
  GridMouse lastPress_;
  bool closed_ = false;
};

}  // namespace orvane::gui
