// What the sheet windows ask of the window that holds them, the main window:
// the program-wide state they show and edit, the other sheets, and the
// commands that reach beyond one sheet (the row keys, the undo records, the
// distribution dialog, closing). The sheets know the main window only
// through this, so that they stand below it.
#pragma once

#include "sheets/SheetTable.h"

class QMdiSubWindow;

namespace orvane {
struct TCase;
struct TViewState;
struct TNumFormat;
struct TScreenMetrics;
class TOutputChannel;
class IPrompts;
class TDistribForm;
class TCaseCommands;
}  // namespace orvane

namespace orvane::gui {

class ItemsSheetWindow;
struct GridKey;

class SheetHost {
 public:
  virtual ~SheetHost() = default;

  // --- The program-wide state ---------------------------------------------------
  virtual TCase& Case() = 0;
  virtual TViewState& View() = 0;
  virtual TNumFormat& Format() = 0;
  virtual TSheetTable& Sheets() = 0;
  virtual TOutputChannel& Output() = 0;
  virtual IPrompts& Prompts() = 0;
  // The distribution parameters dialog's state, which the items sheets'
  // distribution menu prepares.
  virtual TDistribForm& DistributionForm() = 0;
  // The case commands; a data sheet asks through them to save on closing.
  virtual TCaseCommands& Commands() = 0;
  // What the sheets' layouts depend on: the grid font, its row height and
  // the size of the work space.
  virtual TScreenMetrics Screen() const = 0;

  // --- The other sheets ---------------------------------------------------------
  // The window showing this items sheet model, if any.
  virtual ItemsSheetWindow* SheetWindowOf(const TItemsSheetModel* model) const = 0;
  // The window of the case's items data sheet (table slot 0), if open.
  virtual ItemsSheetWindow* ItemsDataSheet() const = 0;
  // Opens the window of the model in table slot `slot`.
  virtual ItemsSheetWindow* OpenItemsSheet(int slot) = 0;
  virtual void BringToFront(QMdiSubWindow* window) = 0;
  // Every sheet but `except` repaints from the records.
  virtual void RepaintSheets(QMdiSubWindow* except) = 0;
  // Every open items sheet recounts its rows and repaints.
  virtual void InvalidateChildren() = 0;
  // The enabled states of the commands are computed again.
  virtual void UpdateMenuItems() = 0;

  // --- What a sheet hands on ----------------------------------------------------
  // The row commands' keys as they are pressed; true when they took the key and
  // the sheet does nothing more with it.
  virtual bool RowKey(QMdiSubWindow* sheet, const GridKey& key) = 0;
  // The undo records of the items and the experts rows are dropped.
  virtual void DropItemsUndo() = 0;
  virtual void DropExpertsUndo() = 0;
  // A distribution family was chosen on the sheet: the parameters dialog opens.
  virtual void OpenDistributionDialog(ItemsSheetWindow& sheet) = 0;
  virtual void CloseRunWindow() = 0;
  // A sheet is about to close (deactivated when active), and has closed.
  virtual void SheetClosing(QMdiSubWindow* sheet) = 0;
  virtual void SheetClosed() = 0;

 protected:
  SheetHost() = default;
  SheetHost(const SheetHost&) = delete;
  SheetHost& operator=(const SheetHost&) = delete;
};

}  // namespace orvane::gui
