// The row commands of the items data sheet and the experts sheet as the keys
// and the Edit menu reach them: creating a row, pasting cut rows, deleting or
// cutting the selected rows after a confirmation, undoing the last command,
// flipping the exclusion marks of the selected rows, switching filtering and
// row mode. Each command changes the case and the sheet's model and says what
// the window has to do; the window applies that and repaints.
#pragma once

#include <optional>
#include <string>

#include "case/Globals.h"
#include "case/Prompts.h"
#include "case/ViewState.h"
#include "sheets/EditMenu.h"
#include "sheets/ExpSheet.h"
#include "sheets/ItSheet.h"
#include "sheets/SheetTable.h"
#include "sheets/Undo.h"

namespace orvane {

// The keys the sheets hand to the commands on release.
enum class TSheetKey { Enter, Insert, V, Delete, X, Z, F2, F3, F4, F5, Other };

struct TKeyShift {
  bool Shift = false;
  bool Ctrl = false;
  bool Alt = false;
};

// What the window does after a command; the case and the model have changed.
struct TRowEffects {
  // The command's answer: the key was handled, something was undone, the
  // rows changed (for the delete commands, as the keys expect, also true
  // when a key was ignored because a cell is being edited).
  bool Result = false;
  bool RowsChanged = false;         // records were added or removed: the grid recounts its rows
  bool InvalidateChildren = false;  // every open items sheet recounts its rows and repaints
  bool Repaint = false;             // this grid repaints
  bool Relayout = false;            // this sheet rebuilds its layout now
  bool ConstrainCursor = false;     // the cursor is kept on a cell that can be edited
  std::optional<TCursorPos> Cursor;
  std::optional<bool> CellMode;  // the sheet switches to cell mode (true) or row mode
  int RefreshSheetSlot = 0;      // > 0: the items sheet in that SheetTable slot repaints
};

// "{action} item row{s}?": "Delete" or "Cut", and "s" for more than one row,
// a blank otherwise ("Delete item row ?").
std::string DeleteRowsQuestion(const char* what, bool cut, int rows);

class TRowCommands {
 public:
  TRowCommands(TCase& c, TViewState& view, TSheetTable& sheets, IPrompts& prompts,
               TRowListener* listener = nullptr);

  TRowCommands(const TRowCommands&) = delete;
  TRowCommands& operator=(const TRowCommands&) = delete;

  // --- Items data sheet ---------------------------------------------------------
  // A sheet is in cell mode while its editor is open: there Insert pastes and
  // Delete edits the cell. The cursor is the grid's current cell.
  // Enter, Insert or V: create a row or paste the cut rows (Enter only on the
  // last row, in the items data view outside Bayesian updates mode; an Enter
  // that creates nothing moves the cursor on).
  TRowEffects InsertItemRow(TItemsSheetModel& sheet, TSheetKey key, TKeyShift shift,
                            TCursorPos cursor);
  // Delete, or X with Ctrl: delete or cut the selected rows after asking.
  TRowEffects DeleteItemRows(TItemsSheetModel& sheet, TSheetKey key, TKeyShift shift,
                             TCursorPos cursor);
  TRowEffects UndoItems(TItemsSheetModel& sheet, TCursorPos cursor);
  void DropItemsUndo() { orvane::DropItemsUndo(case_); }

  // --- Experts sheet --------------------------------------------------------------
  TRowEffects InsertExpertRow(TExpertsSheetModel& sheet, TSheetKey key, TKeyShift shift,
                              TCursorPos cursor);
  // In the scores view only decision-maker rows can be deleted.
  TRowEffects DeleteExpertRows(TExpertsSheetModel& sheet, TSheetKey key, TKeyShift shift,
                               TCursorPos cursor);
  // As ExpertsUndoable in the sheet's view.
  bool CanUndoExperts(const TExpertsSheetModel& sheet) const;
  TRowEffects UndoExperts(TExpertsSheetModel& sheet, TCursorPos cursor);
  void DropExpertsUndo() { orvane::DropExpertsUndo(case_, &view_); }

  void KillUndos() { orvane::KillUndos(case_, &view_); }

  // --- Exclusion, filtering and row mode ---------------------------------------
  // F4: flips the marks of the selected rows' records (rows without one are
  // skipped) in the data view, in row mode; items not while robustness
  // results exist. Marks the file that stores the marks.
  TRowEffects ToggleItemExclusion(TItemsSheetModel& sheet);
  TRowEffects ToggleExpertExclusion(TExpertsSheetModel& sheet);
  // F5. Expert filtering switched off puts the experts set aside back.
  TRowEffects ToggleItemFiltering();
  TRowEffects ToggleExpertFiltering();
  // F3 in the data views: row mode and cell mode.
  TRowEffects ToggleRowMode(TItemsSheetModel& sheet);
  TRowEffects ToggleRowMode(TExpertsSheetModel& sheet);

  // --- The Edit menu's commands on its target sheet ------------------------------
  // Undo; Cut is X with Ctrl, Clear is Delete, Paste is V with Ctrl; row mode,
  // the filtering switch of the sheet's kind and the exclusion marks.
  TRowEffects EditCommand(TEditCommand cmd, TItemsSheetModel& sheet, TCursorPos cursor);
  TRowEffects EditCommand(TEditCommand cmd, TExpertsSheetModel& sheet, TCursorPos cursor);

  // --- Keys, on release -----------------------------------------------------------
  TRowEffects ItemsKeyUp(TItemsSheetModel& sheet, TSheetKey key, TKeyShift shift,
                         TCursorPos cursor);
  TRowEffects ExpertsKeyUp(TExpertsSheetModel& sheet, TSheetKey key, TKeyShift shift,
                           TCursorPos cursor);

 private:
  void CloseSheetsOf(const TExpertRec* record);
  void MarkModified(int file) { case_.FileData.Files[file].Modified = true; }

  TCase& case_;
  TViewState& view_;
  TSheetTable& sheets_;
  IPrompts& prompts_;
  TRowListener* listener_;
};

}  // namespace orvane
