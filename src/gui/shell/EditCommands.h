// The row commands on the desktop: the sheets' keys as they are pressed
// (Enter, Insert, V, Delete, X, Ctrl+Z, F4, F5) and the main window's Edit menu reach the core's
// row commands on the active data sheet, and the Edit menu shows the states
// and captions the core computes. Binding only: every rule is in the core.
#pragma once

#include <QObject>

#include "gui/sheets/SheetGrid.h"
#include "sheets/EditMenu.h"
#include "sheets/RowCommands.h"

class QAction;
class QMdiSubWindow;

namespace orvane::gui {

class MainWindow;
class ItemsSheetWindow;
class ExpertsSheetWindow;

class EditCommands final : public QObject, public TRowListener {
  Q_OBJECT

 public:
  explicit EditCommands(MainWindow& main);

  // A key pressed in a sheet; true when a row command took it.
  bool RowKey(QMdiSubWindow* sheet, const GridKey& key);
  // The Edit menu's states and captions for the active sheet (the menu opens,
  // or the commands' states are brought up to date).
  void UpdateEditMenu();
  // One of the Edit menu's commands on its target sheet.
  void EditCommand(TEditCommand cmd);

  const TEditMenu& Menu() const { return menu_; }
  TRowCommands& Rows() { return rows_; }

  // TRowListener
  bool ResetRunWindow() override;
  void CloseItemsSheetWindow(int slot) override;
  TResultsListener* Results() override;

 private:
  void Apply(ItemsSheetWindow& sheet, const TRowEffects& fx);
  void Apply(ExpertsSheetWindow& sheet, const TRowEffects& fx);
  void ApplyMenu();
  void ForgetSwallowedKeys();
  void NoteChange();

  MainWindow& main_;
  TRowCommands rows_;
  TEditMenu menu_;
};

}  // namespace orvane::gui
