#include "gui/shell/EditCommands.h"

#include <QAction>
#include <QMdiSubWindow>
#include <QMenu>

#include "gui/common/QtPrompts.h"
#include "gui/run/RunWindow.h"
#include "gui/sheets/ExpertsSheetWindow.h"
#include "gui/sheets/ItemsSheetWindow.h"
#include "gui/shell/MainWindow.h"

namespace orvane::gui {
namespace {

// Both Enter keys give the same sheet key. A key without a mapping gives nullopt, on which RowKey
// returns false before it looks at the sheet.
std::optional<TSheetKey> SheetKeyOf(int key) {
  switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return TSheetKey::Enter;
    case Qt::Key_Insert:
      return TSheetKey::Insert;
    case Qt::Key_V:
      return TSheetKey::V;
    case Qt::Key_Delete:
      return TSheetKey::Delete;
    case Qt::Key_X:
      return TSheetKey::X;
    case Qt::Key_Z:
      return TSheetKey::Z;
    case Qt::Key_F4:
      return TSheetKey::F4;
    case Qt::Key_F5:
      return TSheetKey::F5;
    default:
      // F2 and F3 switch the sheet's mode in the sheet itself.
      return std::nullopt;
  }
}

// The flags are filled by position, so their order matters: Shift+Insert gives {true, false,
// false}.
TKeyShift ShiftOf(Qt::KeyboardModifiers m) {
  return {(m & Qt::ShiftModifier) != 0, (m & Qt::ControlModifier) != 0, (m & Qt::AltModifier) != 0};
}

void SetAction(QAction* action, const TMenuEntry& entry, bool checkable = false) {
  if (!action) return;
  action->setText(QString::fromLatin1(entry.Caption.c_str()));
  action->setEnabled(entry.Enabled);
  // The filtering entry shows its check mark only while it has one: an empty
  // box beside it would say nothing the caption does not.
  if (checkable) {
    action->setCheckable(entry.Checked);
    action->setChecked(entry.Checked);
  }
}

// The cursor goes to a row command's row: in row mode the row is selected.
void PlaceCursor(SheetGrid& grid, const TCursorPos& pos) {
  if (grid.CellMode())
    grid.SetCursor(pos);
  else
    grid.SelectRows(pos.Row, pos.Row);
}

}  // namespace

EditCommands::EditCommands(MainWindow& main)
    : QObject(&main),
      main_(main),
      // The delete confirmation goes to whatever prompts the window has at
      // the time of the question (the tests put scripted ones in).
      rows_(main.Case(), main.View(), main.Sheets(), main.CommandPrompts(), this) {
  connect(main_.Edit1, &QMenu::aboutToShow, this, [this] { UpdateEditMenu(); });
  const std::pair<QAction*, TEditCommand> commands[] = {
      {main_.UndoCtrlZ1, TEditCommand::Undo},
      {main_.CutCntrlX1, TEditCommand::Cut},
      {main_.ClearDel1, TEditCommand::Clear},
      {main_.PasteCtrlV1, TEditCommand::Paste},
      {main_.ToggleEditormode1, TEditCommand::ToggleRowMode},
      {main_.EnableFiltering1, TEditCommand::Filtering},
      {main_.FilterOnOff1, TEditCommand::FilterOnOff},
  };
  for (const auto& [action, cmd] : commands) {
    const TEditCommand c = cmd;
    connect(action, &QAction::triggered, this, [this, c] { EditCommand(c); });
  }
}

// --- Keys ----------------------------------------------------------------------------------

bool EditCommands::RowKey(QMdiSubWindow* window, const GridKey& key) {
  const std::optional<TSheetKey> k = SheetKeyOf(key.Key);
  if (!k) return false;
  const TKeyShift shift = ShiftOf(key.Modifiers);
  TRowEffects fx;
  if (auto* items = qobject_cast<ItemsSheetWindow*>(window)) {
    if (items->IsClosed()) return false;
    fx = rows_.ItemsKeyUp(items->Model(), *k, shift, items->ItemsGrid()->Cursor());
    Apply(*items, fx);
  } else if (auto* experts = qobject_cast<ExpertsSheetWindow*>(window)) {
    if (experts->IsClosed()) return false;
    fx = rows_.ExpertsKeyUp(experts->Model(), *k, shift, experts->ExpertsGrid()->Cursor());
    Apply(*experts, fx);
  } else {
    return false;
  }
  ForgetSwallowedKeys();
  if (fx.RowsChanged || (fx.Result && fx.Repaint)) NoteChange();
  main_.UpdateMenuItems();
  return fx.Result;
}

void EditCommands::NoteChange() {
  // Rows, marks or filtering changed: the result tables show an older case.
  main_.View().ResultsOutdated = true;
  main_.RepaintSheets();
}

void EditCommands::ForgetSwallowedKeys() {
  // The sheets act on a key's press, and the release of a key pressed in a
  // question box does nothing where it lands: no key is left to swallow after
  // a delete confirmation, and a flag left set would eat the next Enter.
  main_.View().ItemsSwallowNextKey = false;
  main_.View().ExpertsSwallowNextKey = false;
}

// --- Effects -------------------------------------------------------------------------------

void EditCommands::Apply(ItemsSheetWindow& sheet, const TRowEffects& fx) {
  if (fx.CellMode) sheet.SetMyEditor(*fx.CellMode);
  if (fx.RowsChanged || fx.Repaint) sheet.Recount();
  if (fx.InvalidateChildren) main_.InvalidateChildren();
  if (fx.Cursor) PlaceCursor(*sheet.ItemsGrid(), *fx.Cursor);
  if (fx.ConstrainCursor) sheet.ConstrainCursor();
  if (fx.RowsChanged) main_.RepaintSheets(&sheet);
}

void EditCommands::Apply(ExpertsSheetWindow& sheet, const TRowEffects& fx) {
  if (fx.CellMode) sheet.SetMyEditor(*fx.CellMode);
  if (fx.Relayout) sheet.Refresh();
  if (fx.RowsChanged || fx.Repaint) sheet.Recount();
  if (fx.InvalidateChildren) main_.InvalidateChildren();
  if (fx.Cursor) PlaceCursor(*sheet.ExpertsGrid(), *fx.Cursor);
  if (fx.RefreshSheetSlot > 0) {
    if (ItemsSheetWindow* s = main_.SheetWindowOf(main_.Sheets()[fx.RefreshSheetSlot].get()))
      s->Refresh();
  }
  if (fx.RowsChanged) main_.RepaintSheets(&sheet);
}

// --- The Edit menu -------------------------------------------------------------------------

void EditCommands::UpdateEditMenu() {
  TEditSheets sheets;
  if (ItemsSheetWindow* items = main_.ItemsDataSheet()) sheets.Items = &items->Model();
  if (ExpertsSheetWindow* experts = main_.ExpertsSheet()) {
    sheets.Experts = &experts->Model();
    sheets.ExpertsRow = experts->ExpertsGrid()->Cursor().Row;
  }
  Edit1Click(menu_, main_.Case(), main_.View(), sheets);
  ApplyMenu();
}

void EditCommands::ApplyMenu() {
  SetAction(main_.UndoCtrlZ1, menu_.Undo);
  SetAction(main_.CutCntrlX1, menu_.Cut);
  SetAction(main_.ClearDel1, menu_.Clear);
  SetAction(main_.PasteCtrlV1, menu_.Paste);
  SetAction(main_.ToggleEditormode1, menu_.ToggleRowMode);
  SetAction(main_.EnableFiltering1, menu_.Filtering, true);
  SetAction(main_.FilterOnOff1, menu_.FilterOnOff);
  SetAction(main_.ChangeallscalestoUNI1, menu_.ScalesToUni);
  SetAction(main_.ChangeallscalestoLOG1, menu_.ScalesToLog);
  SetAction(main_.ClearallUserWeights1, menu_.ClearUserWeights);
}

void EditCommands::EditCommand(TEditCommand cmd) {
  switch (EditTargetOf(main_.View().Flags)) {
    case TEditTarget::Experts:
      if (ExpertsSheetWindow* sheet = main_.ExpertsSheet()) {
        if (cmd == TEditCommand::ToggleRowMode) {
          sheet->ToggleRowMode();
        } else {
          const TRowEffects fx =
              rows_.EditCommand(cmd, sheet->Model(), sheet->ExpertsGrid()->Cursor());
          Apply(*sheet, fx);
          if (fx.RowsChanged || (fx.Result && fx.Repaint)) NoteChange();
        }
      }
      break;
    case TEditTarget::Items:
      if (ItemsSheetWindow* sheet = main_.ItemsDataSheet()) {
        if (cmd == TEditCommand::ToggleRowMode) {
          sheet->ToggleRowMode();
          sheet->ConstrainCursor();
        } else {
          const TRowEffects fx =
              rows_.EditCommand(cmd, sheet->Model(), sheet->ItemsGrid()->Cursor());
          Apply(*sheet, fx);
          if (fx.RowsChanged || (fx.Result && fx.Repaint)) NoteChange();
        }
      }
      break;
    case TEditTarget::None:
      break;
  }
  ForgetSwallowedKeys();
  main_.UpdateMenuItems();
}

// --- What the commands ask of the windows ------------------------------------------------------

bool EditCommands::ResetRunWindow() {
  RunWindow* frm = main_.RunWindowIfOpen();
  if (frm == nullptr) return false;
  frm->Dlg().ResetRunDialog();
  frm->Sync();
  return true;
}

void EditCommands::CloseItemsSheetWindow(int slot) {
  if (slot < 0 || slot >= SheetSlots) return;
  if (ItemsSheetWindow* sheet = main_.SheetWindowOf(main_.Sheets()[slot].get())) sheet->close();
}

TResultsListener* EditCommands::Results() { return &main_; }

}  // namespace orvane::gui
