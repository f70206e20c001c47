// The row commands of the items data sheet and the experts sheet: which key
// does what in which view, the confirmation before rows are deleted, where
// the cursor goes and which file is marked modified. The records themselves
// move in Undo.cpp.
#include "sheets/RowCommands.h"

#include <algorithm>

#include "case/Utils.h"

namespace orvane {
namespace {

bool IsInsertKey(TSheetKey key) {
  return key == TSheetKey::Enter || key == TSheetKey::Insert || key == TSheetKey::V;
}

// Keys that are not row commands at all in the state they meet: Shift+Insert
// while a cell is edited is the editor's paste, V without Ctrl or Alt a letter.
bool IgnoredInsertKey(TSheetKey key, TKeyShift shift, bool editing) {
  if (key == TSheetKey::Insert && shift.Shift && editing) return true;
  // Either modifier makes V a paste; InsertItemRow and InsertExpertRow then treat it like any
  // other insert key.
  return key == TSheetKey::V && !shift.Ctrl && !shift.Alt;
}

// The selected rows, first to last whichever way they were selected.
TRowRange Ordered(TRowRange r) {
  // After the swap a 0 at either end stands in First, and the callers take it as no usable
  // selection.
  if (r.First > r.Last) std::swap(r.First, r.Last);
  return r;
}

// Callers assign this over their whole effects record, so further flags such as InvalidateChildren
// have to be set afterwards.
TRowEffects Changed(TCursorPos cursor) {
  TRowEffects fx;
  fx.Result = fx.RowsChanged = fx.Repaint = true;
  fx.Cursor = cursor;
  return fx;
}

}  // namespace

// One row gives a space where several give the "s", as in "Cut item rows?".
std::string DeleteRowsQuestion(const char* what, bool cut, int rows) {
  return std::string(cut ? "Cut" : "Delete") + " " + what + " row" + (rows > 1 ? "s" : " ") + "?";
}

TRowCommands::TRowCommands(TCase& c, TViewState& view, TSheetTable& sheets, IPrompts& prompts,
                           TRowListener* listener)
    : case_(c), view_(view), sheets_(sheets), prompts_(prompts), listener_(listener) {}

void TRowCommands::CloseSheetsOf(const TExpertRec* record) {
  // The items data sheet has no bound record either, so a null record would match it and close it.
  if (record == nullptr) return;
  for (int slot = 0; slot < SheetSlots; ++slot) {
    if (!sheets_[slot] || sheets_[slot]->BoundRecord != record) continue;
    if (listener_) listener_->CloseItemsSheetWindow(slot);
    // The slot is tested again because the listener may already have emptied it while closing the
    // window. Whatever is still there is closed here, also when there is no listener.
    if (sheets_[slot]) CloseItemsSheet(case_, view_, sheets_, slot);
  }
}

// --- Items data sheet ----------------------------------------------------------------

TRowEffects TRowCommands::InsertItemRow(TItemsSheetModel& sheet, TSheetKey key, TKeyShift shift,
                                        TCursorPos cursor) {
  // Inserts or pastes a row where the view allows it, and otherwise lets Enter move the cursor.
  // The assessments view is let in for that movement only, as rows are created just in the items
  // data view.
  TRowEffects fx;
  const TItemsView v = sheet.View();
  if (v != TItemsView::ItemsData && v != TItemsView::Assessments) return fx;
  const bool editing = sheet.CellMode;
  if (!IsInsertKey(key) || IgnoredInsertKey(key, shift, editing)) return fx;
  // Enter creates a row only from the last grid row and moves on elsewhere; Insert and V work from
  // any row. In Bayesian mode none of them does, so there Enter always moves.
  const bool rowCommand = v == TItemsView::ItemsData && !sheet.BayesianMode() &&
                          (key != TSheetKey::Enter || cursor.Row == sheet.GridRowCount() - 1);
  if (rowCommand) {
    const bool alt = shift.Alt && cursor.Row != 0;
    // The new row goes below the cursor, or with Alt at the cursor's own row: from row 3 that is 4
    // or 3. In the heading row Alt has no effect and the new row is row 1. The upper limit allows
    // one place after the last record.
    const int at = std::clamp(alt ? cursor.Row : cursor.Row + 1, 1, CountItemRecords(case_) + 1);
    // Insert pastes while a cell is edited and creates a row in row mode; V always pastes.
    const bool paste = key == TSheetKey::V || (key == TSheetKey::Insert && editing);
    const int done = RecordItemsUndo(case_, paste ? TUndoKind::Paste : TUndoKind::Create, at, 1);
    // When nothing was inserted, for instance because there was nothing to paste, no file is
    // marked and Enter may still move the cursor below.
    if (done > 0) {
      MarkModified(FileAssessments);
      MarkModified(FileRealisations);
      fx = Changed({at, 1});
      fx.InvalidateChildren = true;
      return fx;
    }
  }
  if (key == TSheetKey::Enter) {
    // An Enter that creates nothing moves on along the editable cells.
    const TCursorPos to = sheet.EnterMove(cursor);
    // The cursor is set only if it really moves, so an Enter that stays in place is reported as
    // not handled.
    if (!(to == cursor)) fx.Cursor = to;
    fx.Result = fx.Cursor.has_value();
  }
  return fx;
}

TRowEffects TRowCommands::DeleteItemRows(TItemsSheetModel& sheet, TSheetKey key, TKeyShift shift,
                                         TCursorPos cursor) {
  // Checks the key and the view, asks, deletes through the undo record and then repairs the cursor
  // and selection. Until the undo record is made, each return leaves the items as they were.
  TRowEffects fx;
  if (sheet.CellMode || (key == TSheetKey::X && !shift.Ctrl)) {
    fx.Result = true;  // the editor's key, or a letter
    return fx;
  }
  if (key != TSheetKey::Delete && key != TSheetKey::X) return fx;
  if (sheet.BoundRecord != nullptr || sheet.IsLossView() || sheet.BayesianMode()) return fx;
  const TRowRange sel = Ordered(sheet.Selected);
  // A selection that touches row 0, the heading row, deletes nothing.
  if (sel.First == 0 || sel.Last == 0) return fx;
  const bool cut = key == TSheetKey::X;
  const int rows = sel.Last - sel.First + 1;
  // Set before the question, since the key that answers it may be released over the sheet.
  // ItemsKeyUp then swallows that Enter instead of inserting a row.
  view_.ItemsSwallowNextKey = true;
  if (prompts_.Ask(DeleteRowsQuestion("item", cut, rows), TBoxKind::Confirmation,
                   {TButton::Yes, TButton::No}) != TButton::Yes) {
    return fx;
  }
  // This call also removes the rows. A result of 0 means that nothing went, so neither files nor
  // cursor change.
  if (RecordItemsUndo(case_, cut ? TUndoKind::Cut : TUndoKind::Delete, sel.First, rows) == 0) {
    return fx;
  }
  // The grid is already shorter here. Deleting rows 4 and 5 of five leaves rows 1 to 3, so the
  // cursor goes to 3; deleting 2 and 3 leaves it at 2.
  int row = std::min(sel.First, sheet.GridRowCount() - 1);
  if (CountItemRecords(case_) == 0) {
    // Not part of the undo record: the sheet always keeps one row.
    InsertItem(case_, "", "", 1);
    row = 1;
  }
  // Both files: the experts' assessments of the deleted items go too.
  MarkModified(FileAssessments);
  MarkModified(FileRealisations);
  // No result mode is recorded any more, so the sheets sharing this state build their layout anew
  // for the changed rows.
  view_.LayoutResultMode = -1;
  sheet.Selected = {row, row};
  fx = Changed({row, cursor.Col});
  fx.InvalidateChildren = true;
  return fx;
}

TRowEffects TRowCommands::UndoItems(TItemsSheetModel& sheet, TCursorPos cursor) {
  // Only the items data view can undo. The cursor goes to the first row concerned, and nothing
  // happens when no undo is stored.
  TRowEffects fx;
  if (sheet.View() != TItemsView::ItemsData) return fx;
  const TUndone done = ApplyItemsUndo(case_);
  if (done.Kind == TUndoKind::None) return fx;
  int row = done.First;
  // Undoing a creation or paste takes rows away and may take the last one, so the blank row is put
  // back as after a deletion.
  if (done.Kind == TUndoKind::Create || done.Kind == TUndoKind::Paste) {
    if (CountItemRecords(case_) == 0) {
      InsertItem(case_, "", "", 1);
      row = 1;
    }
  }
  // The recorded row may lie past the end once rows are gone, so it is brought back into the data
  // rows.
  row = std::clamp(row, 1, sheet.GridRowCount() - 1);
  view_.LayoutResultMode = -1;
  sheet.Selected = {row, row};
  fx = Changed({row, cursor.Col});
  fx.InvalidateChildren = true;
  return fx;
}

// --- Experts sheet ---------------------------------------------------------------------

TRowEffects TRowCommands::InsertExpertRow(TExpertsSheetModel& sheet, TSheetKey key, TKeyShift shift,
                                          TCursorPos cursor) {
  // Like InsertItemRow, but for the data view of the experts and with a simpler Enter, which goes
  // down a row instead of along the cells.
  TRowEffects fx;
  if (sheet.View() != ExpertsDataView) return fx;
  const bool editing = sheet.CellMode;
  if (!IsInsertKey(key) || IgnoredInsertKey(key, shift, editing)) return fx;
  if (key != TSheetKey::Enter || cursor.Row == sheet.GridRowCount() - 1) {
    const bool alt = shift.Alt && cursor.Row != 0;
    const int at = std::clamp(alt ? cursor.Row : cursor.Row + 1, 1, sheet.ExpertsNumRows() + 1);
    const bool paste = key == TSheetKey::V || (key == TSheetKey::Insert && editing);
    // Read before the insertion, so that a change of the expert count made by it can't hide that
    // the layout needs rebuilding.
    const bool hadResults = case_.ExpertCount > 0;
    const int done = RecordExpertsUndo(case_, view_, listener_,
                                       paste ? TUndoKind::Paste : TUndoKind::Create, at, 1, true);
    if (done > 0) {
      MarkModified(FileAssessments);
      fx = Changed({at, 1});
      fx.Relayout = hadResults;
    }
  } else {
    // Enter above the last row creates nothing and goes to the first editable column of the row
    // that EnterMoveRow gives.
    fx.Cursor = TCursorPos{sheet.EnterMoveRow(cursor.Row), 1};
    fx.Result = true;
  }
  // Editing is switched on in either case, even when no row could be created, so that typing can
  // go on at once.
  sheet.CellMode = true;
  fx.CellMode = true;
  return fx;
}

TRowEffects TRowCommands::DeleteExpertRows(TExpertsSheetModel& sheet, TSheetKey key,
                                           TKeyShift shift, TCursorPos cursor) {
  // Works in the data and scores views, whose rows map to records differently. Sheets of the
  // doomed records are closed before the records go, and the current expert is chosen anew after
  // that.
  TRowEffects fx;
  if (sheet.CellMode || (key == TSheetKey::X && !shift.Ctrl)) {
    fx.Result = true;
    return fx;
  }
  if (key != TSheetKey::Delete && key != TSheetKey::X) return fx;
  const Int16 view = sheet.View();
  if (view == ExpertsRobustnessView) return fx;
  const TRowRange sel = Ordered(sheet.Selected);
  if (sel.First == 0 || sel.Last == 0) return fx;
  // In the scores view only decision makers' rows (after the experts' rows
  // E + 1 and before) can go: an expert deleted there would leave results
  // that no longer match the experts.
  const int e = case_.ExpertCount;
  // In the scores view a row shows the slot one lower. With four experts the first decision maker
  // has slot 5 and row 6, which is e + 2.
  if (view == ExpertsScoresView && (e == 0 || sel.First < e + 2)) return fx;
  const bool cut = key == TSheetKey::X;
  const int rows = sel.Last - sel.First + 1;
  // As for the items: the Enter that answers the question must not reach the sheet as a request
  // for a new row.
  view_.ExpertsSwallowNextKey = true;
  if (prompts_.Ask(DeleteRowsQuestion("expert", cut, rows), TBoxKind::Confirmation,
                   {TButton::Yes, TButton::No}) != TButton::Yes) {
    return fx;
  }
  const bool dataView = view == ExpertsDataView;
  // From here on first is a record slot, while sel still holds grid rows; in the data view the two
  // are equal.
  const int first = dataView ? sel.First : sel.First - 1;
  // Open sheets point to these records without owning them, so they are closed while the records
  // still exist. Slots outside 1 to MaxExpertSlots are passed over.
  for (int r = first; r < first + rows && r <= MaxExpertSlots; ++r) {
    if (r >= 1) CloseSheetsOf(case_.Experts[r].get());
  }
  // Taken before the deletion, because the cursor rule below compares the selection with the old
  // end of the grid.
  const int lastRow = sheet.GridRowCount() - 1;
  const bool hadResults = dataView && e > 0;
  if (RecordExpertsUndo(case_, view_, listener_, cut ? TUndoKind::Cut : TUndoKind::Delete, first,
                        rows, dataView) == 0) {
    return fx;
  }
  // A deletion that reaches the end moves the cursor to the row above; otherwise it stays where
  // the next row moves up. With five data rows, deleting 4 and 5 gives 3, deleting 2 and 3 gives
  // 2. Heading rows are never chosen.
  int row = std::max(sel.Last >= lastRow ? sel.First - 1 : sel.First, sheet.FixedRows());
  // The data view always keeps a row to type in, so an emptied list gets a blank expert.
  if (dataView && !case_.Experts[1]) {
    InsertExpert(case_, "", "", 1);
    row = 1;
  }
  row = std::min(row, std::max(sheet.GridRowCount() - 1, sheet.FixedRows()));
  MarkModified(FileAssessments);
  // The former current expert may be among those deleted, so the pointer is replaced by the record
  // now under the cursor, or by none for a row without a record.
  const int record = sheet.RecordOfRow(row);
  view_.CurrentExpert = record != 0 ? case_.Experts[record].get() : nullptr;
  sheet.Selected = {row, row};
  fx = Changed({row, cursor.Col});
  fx.Relayout = hadResults;
  // Row and slot are the same number in the data view, so the row can be passed on as the slot.
  if (dataView) fx.RefreshSheetSlot = row;
  return fx;
}

bool TRowCommands::CanUndoExperts(const TExpertsSheetModel& sheet) const {
  return ExpertsUndoable(case_, sheet.View());
}

TRowEffects TRowCommands::UndoExperts(TExpertsSheetModel& sheet, TCursorPos cursor) {
  // Undoes the last change to the experts if it belongs to the view shown, which CanUndoExperts
  // decides.
  TRowEffects fx;
  if (!CanUndoExperts(sheet)) return fx;
  const TExpertsUndo& u = case_.ExpertsUndo;
  // Undoing a creation or paste removes the placed records, so their sheets are closed first. The
  // list is read before ApplyExpertsUndo, which may change the undo record that u refers to.
  if (u.Kind == TUndoKind::Create || u.Kind == TUndoKind::Paste) {
    for (int k = 0; k < u.Count; ++k) CloseSheetsOf(u.Placed[k]);
  }
  const TUndone done = ApplyExpertsUndo(case_, &view_);
  if (done.Kind == TUndoKind::None) return fx;
  const bool dataView = sheet.View() == ExpertsDataView;
  // The scores view shows a slot one row lower down, the reverse of the step in DeleteExpertRows.
  int row = dataView ? done.First : done.First + 1;
  if (dataView && !case_.Experts[1]) {
    InsertExpert(case_, "", "", 1);
    row = 1;
  }
  // The upper limit is raised to the first data row when the grid has none, because std::clamp
  // requires a lower limit no greater than the upper one.
  row = std::clamp(row, sheet.FixedRows(), std::max(sheet.GridRowCount() - 1, sheet.FixedRows()));
  // A current expert that outlived the undo is kept; a new one is taken from the cursor's row only
  // when there is none.
  if (view_.CurrentExpert == nullptr) {
    const int record = sheet.RecordOfRow(row);
    view_.CurrentExpert = record != 0 ? case_.Experts[record].get() : nullptr;
  }
  view_.LayoutResultMode = -1;
  sheet.Selected = {row, row};
  fx = Changed({row, cursor.Col});
  fx.InvalidateChildren = true;
  return fx;
}

// --- Exclusion, filtering and row mode ------------------------------------------------

TRowEffects TRowCommands::ToggleItemExclusion(TItemsSheetModel& sheet) {
  TRowEffects fx;
  // The marks stay fixed while robustness results exist, and they can be changed only in row mode,
  // where a selection of rows is meant.
  if (sheet.View() != TItemsView::ItemsData || case_.Settings.RobustnessDone || sheet.CellMode) {
    return fx;
  }
  const TRowRange sel = Ordered(sheet.Selected);
  if (sel.First == 0 || sel.Last == 0) return fx;
  int flipped = 0;
  for (int row = sel.First; row <= sel.Last; ++row) {
    if (const int slot = sheet.ItemOfRow(row)) {
      // Each row is inverted by itself, so a mixed selection stays mixed: excluded and included
      // become included and excluded.
      case_.Items[slot]->Filtered = !case_.Items[slot]->Filtered;
      ++flipped;
    }
  }
  if (flipped > 0) MarkModified(FileRealisations);  // the marks are stored there
  fx.Result = flipped > 0;
  fx.Repaint = fx.InvalidateChildren = true;
  return fx;
}

TRowEffects TRowCommands::ToggleExpertExclusion(TExpertsSheetModel& sheet) {
  TRowEffects fx;
  // Unlike for items, robustness results don't block the change here, and the marks are stored
  // with the assessments.
  if (sheet.View() != ExpertsDataView || sheet.CellMode) return fx;
  const TRowRange sel = Ordered(sheet.Selected);
  if (sel.First == 0 || sel.Last == 0) return fx;
  int flipped = 0;
  for (int row = sel.First; row <= sel.Last; ++row) {
    if (const int slot = sheet.RecordOfRow(row)) {
      case_.Experts[slot]->Filtered = !case_.Experts[slot]->Filtered;
      ++flipped;
    }
  }
  if (flipped > 0) MarkModified(FileAssessments);
  fx.Result = flipped > 0;
  fx.Repaint = true;
  return fx;
}

TRowEffects TRowCommands::ToggleItemFiltering() {
  // Turns the effect of the marks on or off for all items and leaves the marks alone, so no file
  // is marked modified.
  case_.ItemFilterOn = !case_.ItemFilterOn;
  TRowEffects fx;
  fx.Result = fx.Repaint = fx.InvalidateChildren = true;
  return fx;
}

TRowEffects TRowCommands::ToggleExpertFiltering() {
  case_.ExpertFilterOn = !case_.ExpertFilterOn;
  TRowEffects fx;
  fx.Result = fx.Repaint = true;
  // Experts a results view set aside are back as soon as filtering is off,
  // so that the next run counts them as the switch says.
  const bool aside = std::any_of(case_.ExpertsSetAside.begin(), case_.ExpertsSetAside.end(),
                                 [](const auto& x) { return x != nullptr; });
  // Restoring adds rows, so the grid is counted and laid out again. Turning the filter on sets
  // nobody aside here and needs just the repaint.
  if (!case_.ExpertFilterOn && aside) {
    RestoreExperts(case_);
    fx.RowsChanged = fx.Relayout = true;
  }
  return fx;
}

TRowEffects TRowCommands::ToggleRowMode(TItemsSheetModel& sheet) {
  TRowEffects fx;
  if (sheet.View() != TItemsView::ItemsData) return fx;
  sheet.CellMode = !sheet.CellMode;
  fx.CellMode = sheet.CellMode;
  // Row mode and cell mode differ in where the cursor may stand, so its column is checked after
  // the switch.
  fx.Result = fx.ConstrainCursor = true;
  return fx;
}

TRowEffects TRowCommands::ToggleRowMode(TExpertsSheetModel& sheet) {
  TRowEffects fx;
  if (sheet.View() != ExpertsDataView) return fx;
  sheet.CellMode = !sheet.CellMode;
  fx.CellMode = sheet.CellMode;
  fx.Result = true;
  return fx;
}

// --- Edit menu ------------------------------------------------------------------------------

TRowEffects TRowCommands::EditCommand(TEditCommand cmd, TItemsSheetModel& sheet,
                                      TCursorPos cursor) {
  // A menu command has no key state of its own. X and V count as commands only with a modifier, so
  // Ctrl is supplied; without it Cut and Paste would be taken for typed letters.
  const TKeyShift ctrl{false, true, false};
  switch (cmd) {
    case TEditCommand::Undo:
      return UndoItems(sheet, cursor);
    case TEditCommand::Cut:
      return DeleteItemRows(sheet, TSheetKey::X, ctrl, cursor);
    case TEditCommand::Clear:
      // Delete needs no modifier, but it still works in row mode only, as with the key itself.
      return DeleteItemRows(sheet, TSheetKey::Delete, {}, cursor);
    case TEditCommand::Paste:
      return InsertItemRow(sheet, TSheetKey::V, ctrl, cursor);
    case TEditCommand::ToggleRowMode:
      return ToggleRowMode(sheet);
    case TEditCommand::Filtering:
      return ToggleItemFiltering();
    case TEditCommand::FilterOnOff:
      return ToggleItemExclusion(sheet);
  }
  return {};
}

TRowEffects TRowCommands::EditCommand(TEditCommand cmd, TExpertsSheetModel& sheet,
                                      TCursorPos cursor) {
  const TKeyShift ctrl{false, true, false};
  switch (cmd) {
    case TEditCommand::Undo:
      return UndoExperts(sheet, cursor);
    case TEditCommand::Cut:
      return DeleteExpertRows(sheet, TSheetKey::X, ctrl, cursor);
    case TEditCommand::Clear:
      return DeleteExpertRows(sheet, TSheetKey::Delete, {}, cursor);
    case TEditCommand::Paste:
      return InsertExpertRow(sheet, TSheetKey::V, ctrl, cursor);
    case TEditCommand::ToggleRowMode:
      return ToggleRowMode(sheet);
    case TEditCommand::Filtering:
      return ToggleExpertFiltering();
    case TEditCommand::FilterOnOff:
      return ToggleExpertExclusion(sheet);
  }
  return {};
}

// --- Keys ---------------------------------------------------------------------------------

TRowEffects TRowCommands::ItemsKeyUp(TItemsSheetModel& sheet, TSheetKey key, TKeyShift shift,
                                     TCursorPos cursor) {
  // Sends a released key to its command. Views other than items data and assessments ignore all
  // keys here, and the commands make their own further checks of view and mode.
  TRowEffects fx;
  const TItemsView v = sheet.View();
  if (v != TItemsView::ItemsData && v != TItemsView::Assessments) return fx;
  const bool dataView = v == TItemsView::ItemsData;
  switch (key) {
    case TSheetKey::Enter:
    case TSheetKey::Insert:
    case TSheetKey::V:
      // The flag left by the delete question uses up one insert key and is then cleared, so the
      // next one works normally.
      if (view_.ItemsSwallowNextKey) {
        view_.ItemsSwallowNextKey = false;
        fx.Result = true;
        return fx;
      }
      return InsertItemRow(sheet, key, shift, cursor);
    case TSheetKey::Delete:
    case TSheetKey::X:
      // No test of the view is needed, as DeleteItemRows itself turns away sheets bound to a
      // record.
      return DeleteItemRows(sheet, key, shift, cursor);
    case TSheetKey::Z:
      if (shift.Ctrl) return UndoItems(sheet, cursor);
      return fx;
    case TSheetKey::F2:
      // F2 always goes to cell mode, also when it is already on, while F3 switches back and forth.
      sheet.CellMode = true;
      fx.CellMode = true;
      fx.Result = fx.ConstrainCursor = true;
      return fx;
    case TSheetKey::F3:
      return dataView ? ToggleRowMode(sheet) : fx;
    case TSheetKey::F4:
      return dataView ? ToggleItemExclusion(sheet) : fx;
    case TSheetKey::F5:
      // Filtering concerns the whole case, so this key also works in the assessments view.
      return ToggleItemFiltering();
    case TSheetKey::Other:
      break;
  }
  return fx;
}

TRowEffects TRowCommands::ExpertsKeyUp(TExpertsSheetModel& sheet, TSheetKey key, TKeyShift shift,
                                       TCursorPos cursor) {
  TRowEffects fx;
  const bool dataView = sheet.View() == ExpertsDataView;
  switch (key) {
    case TSheetKey::Enter:
    case TSheetKey::Insert:
    case TSheetKey::V:
      // Rows are inserted in the data view alone. The test stands here and not at the top, because
      // Delete, undo and filtering have a use in the scores view too.
      if (!dataView) return fx;
      if (view_.ExpertsSwallowNextKey) {
        view_.ExpertsSwallowNextKey = false;
        fx.Result = true;
        return fx;
      }
      return InsertExpertRow(sheet, key, shift, cursor);
    case TSheetKey::Delete:
    case TSheetKey::X:
      return DeleteExpertRows(sheet, key, shift, cursor);
    case TSheetKey::Z:
      if (shift.Ctrl) return UndoExperts(sheet, cursor);
      return fx;
    case TSheetKey::F2:
      if (!dataView) return fx;
      sheet.CellMode = true;
      fx.CellMode = true;
      fx.Result = true;
      return fx;
    case TSheetKey::F3:
      // ToggleRowMode tests the view itself, so other views fall through without effect.
      return ToggleRowMode(sheet);
    case TSheetKey::F4:
      return dataView ? ToggleExpertExclusion(sheet) : fx;
    case TSheetKey::F5:
      return ToggleExpertFiltering();
    case TSheetKey::Other:
      break;
  }
  return fx;
}

}  // namespace orvane
