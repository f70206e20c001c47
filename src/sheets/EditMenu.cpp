// The Edit menu's states: the undo record of the target sheet's kind names
// the Undo command, row mode enables the row commands, and the filtering
// switch of that kind names the filtering entry.
#include "sheets/EditMenu.h"

#include "sheets/Undo.h"

namespace orvane {
namespace {

// The Undo caption for a kind of command; a record of neither kind reads
// "&Undo", as after an undo.
std::string UndoCaption(TUndoKind kind) {
  switch (kind) {
    case TUndoKind::Create:
      return "&Undo Create";
    case TUndoKind::Paste:
      return "&Undo Paste";
    case TUndoKind::Delete:
      return "&Undo Del";
    case TUndoKind::Cut:
      return "&Undo Cut";
    case TUndoKind::None:
      break;
  }
  return "&Undo";
}

}  // namespace

TEditTarget EditTargetOf(const TWindowFlags& flags) {
  if (flags.ExpertsSheetActive) return TEditTarget::Experts;
  if (flags.ItemsSheetActive) return TEditTarget::Items;
  return TEditTarget::None;
}

void DisableEditCommands(TEditMenu& menu) {
  menu.Cut.Enabled = menu.Clear.Enabled = menu.Paste.Enabled = menu.Undo.Enabled = false;
}

void UpdateEditMenu(TEditMenu& menu, const TCase& c, const TViewState& view,
                    const TItemsSheetModel& sheet) {
  menu.FilterOnOff.Enabled = false;
  menu.ToggleRowMode.Enabled = true;
  if (sheet.BoundRecord != nullptr) {
    DisableEditCommands(menu);
    return;
  }
  menu.Filtering.Checked = c.ItemFilterOn;
  const TUndoKind kind = c.ItemsUndo.Kind;
  menu.Undo.Caption = UndoCaption(kind);
  menu.Undo.Enabled = false;
  menu.Paste.Enabled = kind == TUndoKind::Cut;  // a cut waits to be pasted
  if (sheet.CellMode) {
    DisableEditCommands(menu);
    return;
  }
  menu.FilterOnOff.Enabled = c.ItemFilterOn && view.ResultMode == ResultData;
  menu.Cut.Enabled = menu.Clear.Enabled = true;
  if (kind != TUndoKind::None) {
    menu.Undo.Enabled = true;
    menu.Undo.Caption += " Items (Ctrl-Z)";
  }
}

void UpdateEditMenu(TEditMenu& menu, const TCase& c, const TViewState& /*view*/,
                    const TExpertsSheetModel& sheet, int currentRow) {
  menu.FilterOnOff.Enabled = false;
  menu.ToggleRowMode.Enabled = true;
  menu.Undo.Caption.clear();
  const Int16 v = sheet.View();
  const int e = c.ExpertCount;
  const bool scores = v == ExpertsScoresView;
  // Rows 2 to E + 1 of the scores view show the experts; the decision makers follow.
  if (v == ExpertsRobustnessView || (scores && currentRow <= e + 1)) {
    DisableEditCommands(menu);
    return;
  }
  menu.Filtering.Checked = c.ExpertFilterOn;
  const TExpertsUndo& u = c.ExpertsUndo;
  if (!scores) {
    if (u.Kind != TUndoKind::None) menu.Undo.Caption = UndoCaption(u.Kind);
    menu.Paste.Enabled = u.Kind == TUndoKind::Cut;
  } else {
    // Only deleted or cut decision makers can be brought back here.
    if (u.Waiting()) menu.Undo.Caption = UndoCaption(u.Kind);
    menu.Paste.Enabled = false;
  }
  menu.Undo.Enabled = false;
  if (sheet.CellMode) {
    DisableEditCommands(menu);
    return;
  }
  menu.FilterOnOff.Enabled = c.ExpertFilterOn && !scores;
  menu.Cut.Enabled = !scores;
  menu.Clear.Enabled = true;
  if (ExpertsUndoable(c, v)) {
    menu.Undo.Enabled = true;
    menu.Undo.Caption += " Experts (Ctrl-Z)";
  }
}

void Edit1Click(TEditMenu& menu, const TCase& c, const TViewState& view,
                const TEditSheets& sheets) {
  const TWindowFlags& flags = view.Flags;
  menu.ToggleRowMode.Enabled = true;
  menu.CopySolution = flags.BoundSheetActive &&
                      (view.ResultMode == ResultSolution || view.ResultMode == ResultBilinearLoss);
  const TEditTarget target = EditTargetOf(flags);
  bool active = false;
  bool rowMode = false;
  bool filterOn = false;
  if (target == TEditTarget::Experts && sheets.Experts) {
    UpdateEditMenu(menu, c, view, *sheets.Experts, sheets.ExpertsRow);
    active = true;
    rowMode = !sheets.Experts->CellMode;
    filterOn = c.ExpertFilterOn;
  } else if (target == TEditTarget::Items && sheets.Items) {
    UpdateEditMenu(menu, c, view, *sheets.Items);
    active = true;
    rowMode = !sheets.Items->CellMode;
    filterOn = c.ItemFilterOn;
  } else {
    menu.ToggleRowMode.Enabled = false;
    menu.FilterOnOff.Enabled = false;
    DisableEditCommands(menu);
  }
  menu.Filtering.Checked = false;
  menu.Filtering.Enabled = active && rowMode;
  if (active)
    menu.Filtering.Caption = std::string(filterOn ? "&Dis" : "&En") + "able filtering (F5)";
  menu.ScalesToUni.Enabled = menu.ScalesToLog.Enabled =
      flags.ItemsSheetOpen && flags.ItemsSheetActive;
  menu.ClearUserWeights.Enabled = flags.ExpertsSheetOpen && c.Settings.WeightMethod == WeightUser;
}

}  // namespace orvane
