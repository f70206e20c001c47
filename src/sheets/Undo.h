// The record part of the sheets' row commands and their one-level undo:
// creating a row, pasting the rows of a pending cut, deleting or cutting rows
// into the undo buffer, undoing the last command and dropping the record,
// which destroys deleted and cut records for good. The key handling, cursor
// and confirmation around them are in RowCommands.h.
#pragma once

#include "case/Globals.h"
#include "case/ViewState.h"
#include "engine/Robustness.h"

namespace orvane {

// What the experts commands need from the windows; every call has a default
// that does nothing.
class TRowListener {
 public:
  virtual ~TRowListener() = default;
  // Applies the run window's RESET when the window is open; false when it is
  // not open (the commands then clear the results themselves).
  virtual bool ResetRunWindow() { return false; }
  // Closes the window of the items sheet in this SheetTable slot now. When it
  // returns, the slot should be empty; the commands empty it otherwise.
  virtual void CloseItemsSheetWindow(int /*slot*/) {}
  // Where clearing the results reports the decision makers' sheets it closes
  // and the experts view it leaves.
  virtual TResultsListener* Results() { return nullptr; }
};

// What an undo did: the kind of command it took back (None: nothing was
// undone) and where the records are now.
struct TUndone {
  TUndoKind Kind = TUndoKind::None;
  int First = 0;
  int Count = 0;
};

// The run window's RESET without the window: every decision maker dropped
// (their sheets closed through `listener`), Bayesian updates switched off
// with the quantiles restored, and the run settings back to the new-case
// values.
void ResetRunResults(TCase& c, TViewState& view, TResultsListener* listener);

// --- Items --------------------------------------------------------------------
// Create: a new empty item at `index` (at most one past the last item);
// returns its slot, 0 when the array is full. Paste: the items of a pending
// cut, from `index` on; returns how many were placed, 0 when no cut is
// pending or they do not all fit. Delete and cut: the items in index ..
// index + count - 1 move into the buffer (their assessments stay with the
// experts); returns how many moved. A command that returns 0 changed nothing,
// the undo record included. Robustness marks are undone first, and every
// kind but paste drops the previous record.
int RecordItemsUndo(TCase& c, TUndoKind kind, int index, int count);
// Undo of a create removes the created item with its assessments; of a
// paste, moves the pasted items back into the buffer, so the cut is pending
// again; of a delete or cut, puts the buffered items back at their former
// indices (nothing happens when they would not all fit).
TUndone ApplyItemsUndo(TCase& c);
// Deleted or cut items are destroyed for good, with every assessment of them.
void DropItemsUndo(TCase& c);

// --- Experts ------------------------------------------------------------------
// As for items, on the experts array (records 1..1032 with the decision
// makers). Create, delete and cut in the experts data view (`dataView`) first
// clear the results of the last run when ExpertCount is positive: the run
// window's RESET through `listener`, or ResetRunResults when that window is
// not open. Create refuses when 1000 experts exist. After a delete or cut
// that leaves no record after the experts, ExpertCount and DmCounter become
// 0.
int RecordExpertsUndo(TCase& c, TViewState& view, TRowListener* listener, TUndoKind kind, int index,
                      int count, bool dataView);
// Undo of a delete or cut also brings back ExpertCount and DmCounter; the
// current expert is cleared when the record it pointed to was freed.
TUndone ApplyExpertsUndo(TCase& c, TViewState* view = nullptr);
// Whether the experts sheet in view `expertsView` can undo the experts'
// record: not in the robustness view; in the scores view only a deletion
// whose first record index is at least ExpertCount - 1 (decision makers).
bool ExpertsUndoable(const TCase& c, Int16 expertsView);
// Deleted or cut records are destroyed for good, with their assessments.
void DropExpertsUndo(TCase& c, TViewState* view = nullptr);

// Both undo records dropped: saving the case and starting a run make
// deletions final.
void KillUndos(TCase& c, TViewState* view = nullptr);

}  // namespace orvane
