/*
 * Shows the experts of the case as a grid in a sub-window, either as editable data or as a
 * read-only result view with a header above it. The sheet model decides the rows, the selectable
 * cells and the mode; its Form calls return effects that Apply carries out on the window and grid.
 * The grid hands edits, keys and mouse events back through the rules and handlers set in the
 * constructor. Choosing a row sets the current expert in the view state shared through the host
 * and refreshes the items sheets. Closing this window frees the case, so its dependent windows
 * close first.
 */
#include "gui/sheets/ExpertsSheetWindow.h"

#include <QCloseEvent>
#include <QScrollBar>

#include "app/CaseCommands.h"
#include "gui/common/QtPrompts.h"
#include "gui/sheets/GridTableModel.h"
#include "gui/sheets/ItemsSheetWindow.h"
#include "gui/sheets/SheetHost.h"
#include "reports/TextReport.h"

namespace orvane::gui {

ExpertsSheetWindow::ExpertsSheetWindow(SheetHost& host)
    : QMdiSubWindow(nullptr),
      host_(host),
      model_(std::make_unique<TExpertsSheetModel>(host.Case(), host.View(), host.Format())) {
  // Qt deletes the window some time after an accepted close, so calls can still arrive in between;
  // closed_ turns them away.
  setAttribute(Qt::WA_DeleteOnClose);
  setObjectName(QStringLiteral("ExpertsSheet"));
  setWindowTitle(QStringLiteral("Experts Data"));
  setStatusTip(QStringLiteral("Ctrl-C to copy the window contents to Clipboard"));

  const SheetBody body = MakeSheetBody(this, QStringLiteral("ExpertsGrid"));
  body_ = body.Body;
  header_ = body.Header;
  grid_ = body.Grid;
  setWidget(body_);

  CellRules rules;
  rules.CanSelect = [this](int col, int row) { return model_->CanSelectCell(col, row); };
  // Column 0, row 0 and rows that map to record 0 take no edit, and a result view takes none at
  // all.
  rules.CanEdit = [this](int col, int row) {
    return !model_->IsResultView() && col >= 1 && row >= 1 && model_->RecordOfRow(row) != 0;
  };
  rules.Commit = [this](int col, int row, const std::string& text) {
    // The returned flag tells only whether the model changed; the hint for number columns gets the
    // typed text in either case.
    const bool changed = model_->SetEditText(col, row, text, grid_->Cursor().Row);
    if (model_->IsNumberCell(col)) ShowRefusalHint(host_.Prompts(), text);
    return changed;
  };
  gridModel_ = new GridTableModel(*model_, rules, this);
  grid_->SetGridModel(gridModel_);
  connect(gridModel_, &GridTableModel::RecordsChanged, this, [this] {
    // Edited records no longer match the computed results, so the flag is set before the sheets
    // repaint and the menus update.
    host_.View().ResultsOutdated = true;
    grid_->viewport()->update();
    host_.RepaintSheets(this);
    host_.UpdateMenuItems();
  });

  GridHandlers h;
  h.Move = [this](GridMove m, TCursorPos from, TCursorPos proposed) {
    return Move(m, from, proposed);
  };
  h.KeyPressed = [this](const GridKey& k) { return KeyPressed(k); };
  h.MousePressed = [this](const GridMouse& m) { MousePressed(m); };
  h.MouseReleased = [this](const GridMouse& m) { MouseReleased(m); };
  h.DoubleClicked = [this](const GridMouse& m) { DoubleClicked(m); };
  h.EditorTextEdited = [this] { host_.UpdateMenuItems(); };
  // Mirrors the grid's row selection into the model, which cannot see the grid.
  h.SelectionChanged = [this](TRowRange r) { model_->Selected = r; };
  grid_->SetHandlers(std::move(h));
}

// gridModel_ refers to *model_, and members are destroyed before child widgets, so the grid lets
// go of it and it is deleted here first. After an accepted close the pointer is already null and
// the delete does nothing.
ExpertsSheetWindow::~ExpertsSheetWindow() {
  if (grid_) grid_->setModel(nullptr);
  delete gridModel_;
  gridModel_ = nullptr;
}

// --- Lifecycle ------------------------------------------------------------------------------

void ExpertsSheetWindow::FormCreate() {
  // Read before Apply, so the placement depends on whether an items sheet was open before the
  // model set itself up.
  const bool itemsWindow = host_.View().Flags.ItemsSheetOpen;
  Apply(model_->FormCreate(host_.Screen()));
  if (!itemsWindow) move(0, 0);
  host_.DropExpertsUndo();
}

// The cell editor is dropped before the model may change the layout, and opened again only once
// the grid is up to date and has the focus.
void ExpertsSheetWindow::FormActivate() {
  if (closed_) return;
  grid_->DropEditor();
  Apply(model_->FormActivate(host_.Screen()));
  Recount();
  grid_->setFocus();
  grid_->OpenEditor();
}

void ExpertsSheetWindow::FormDeactivate() {
  if (closed_) return;
  Apply(model_->FormDeactivate(host_.Screen()));
}

// Asks the model for effects first; Recount alone only brings the grid and header in line with the
// model as it stands.
void ExpertsSheetWindow::Refresh() {
  if (closed_) return;
  Apply(model_->FormPaint(host_.Screen()));
  Recount();
}

void ExpertsSheetWindow::Recount() {
  if (closed_) return;
  gridModel_->Sync();
  UpdateHeader();
  grid_->viewport()->update();
}

void ExpertsSheetWindow::Apply(const TExpertsSheetEffects& fx) {
  // As for the items sheets: the grid hands over no stale edit to skip.
  host_.View().ExpertsSkipNextEdit = false;
  if (!fx.Caption.empty()) setWindowTitle(FromCase(fx.Caption));
  if (fx.DropUndo) host_.DropExpertsUndo();
  // The layout comes before the mode, repaint and row selection: it can set another cell mode, and
  // a row can be selected only once the grid has it.
  if (fx.Layout) ApplyLayout(*fx.Layout);
  // The model's mode (a view's own mode, row mode on leaving the scores view
  // with several decision makers) is the grid's.
  if (model_->CellMode != grid_->CellMode()) grid_->SetCellMode(model_->CellMode);
  if (fx.Repaint) Recount();
  if (fx.SelectRow > 0) SelectRow(fx.SelectRow);
  UpdateHeader();
}

void ExpertsSheetWindow::ApplyLayout(const TGridLayout& layout) {
  grid_->DropEditor();
  // The grid must know the new columns before their widths are set.
  gridModel_->Sync();
  grid_->SetColumnPixels(layout.ColPixels);
  grid_->SetEditingAllowed(layout.EditingAllowed);
  grid_->SetCellMode(layout.CellMode);
  if (layout.CursorRow > 0) SelectRow(layout.CursorRow);
  // Without a valid cursor the grid starts at the first row below the headings, in column 1.
  if (!grid_->currentIndex().isValid()) grid_->SetCursor({model_->FixedRows(), 1});
  UpdateHeader();
  // A maximized or minimized window keeps its size. Otherwise a visible header adds its height: a
  // layout height of 300 with a header of 40 asks for 340.
  if (!isMaximized() && !isMinimized()) {
    const int extra = header_->isVisible() ? header_->sizeHint().height() : 0;
    resize(SizeInWorkspace(host_.Screen(), layout.WindowWidth, layout.WindowHeight + extra));
  }
  // The table starts at its first column, whatever the cursor's move scrolled.
  grid_->ScrollToStart();
}

void ExpertsSheetWindow::UpdateHeader() {
  const bool shown = model_->IsResultView();
  // The data view passes an empty list, which clears lines left from a result view; a result view
  // without lines hides the header too.
  header_->SetLines(shown ? HeaderInfoLines(model_->HeaderInfo(), host_.Format())
                          : std::vector<std::string>{});
  header_->setVisible(shown && !header_->Lines().isEmpty());
}

void ExpertsSheetWindow::SelectRow(int row) {
  if (row < model_->FixedRows() || row >= model_->GridRowCount()) return;
  // A row that cannot be selected (an expert's in the scores view) keeps the
  // cursor where it is, as the grid refuses it.
  if (!model_->CanSelectCell(1, row) && model_->IsResultView()) return;
  // Cell mode keeps the cursor's column, but at least 1; row mode selects the whole row.
  if (model_->CellMode) {
    grid_->SetCursor({row, std::max(1, grid_->Cursor().Col)});
  } else {
    grid_->SelectRows(row, row);
  }
}

int ExpertsSheetWindow::CurrentExpertRow() const {
  // Turns a position counted from 1 into a grid row: position 3 is row 3 under one heading row and
  // row 4 under two.
  return model_->FindExpRow() + model_->FixedRows() - 1;
}

// --- Modes ----------------------------------------------------------------------------------

void ExpertsSheetWindow::SetMyEditor(bool on) {
  // Model and grid each hold the mode; they change together, or the next Apply would set the grid
  // back to the model's.
  model_->SetMyEditor(on);
  grid_->SetCellMode(on);
}

void ExpertsSheetWindow::ToggleRowMode() {
  if (model_->IsResultView()) return;
  SetMyEditor(!model_->CellMode);
  host_.UpdateMenuItems();
}

void ExpertsSheetWindow::CopyToClipboard() {
  ExportGridAsText(*model_, ExportBoxedClipboard, host_.Output(), host_.Prompts(),
                   host_.Case().FileData.CaseName, host_.Format(), UserShortDate);
}

// --- Keys -----------------------------------------------------------------------------------

TCursorPos ExpertsSheetWindow::Move(GridMove move, TCursorPos from, TCursorPos proposed) const {
  TCursorPos to = proposed;
  const int lastCol = model_->ExpertsNumCols() - 1;
  switch (move) {
    case GridMove::Next:
    case GridMove::Right:
      // Column 0 is no place for the cursor, so it becomes 1 before hidden columns are skipped.
      // With 6 columns the result is capped at 5.
      if (to.Col == 0) to.Col = 1;
      to.Col = std::min(model_->SkipHiddenColumn(to.Col, +1), lastCol);
      break;
    case GridMove::Previous:
    case GridMove::Left:
      // Stepping back into column 0 wraps to the end of the row above: from row 3 with one heading
      // row and 6 columns, Previous proposes row 2, column 5. Left, or Previous in the first data
      // row, stays in column 1.
      if (to.Col == 0) {
        if (move == GridMove::Previous && from.Row > model_->FixedRows())
          to = {from.Row - 1, lastCol};
        else
          to.Col = 1;
      }
      to.Col = std::max(model_->SkipHiddenColumn(to.Col, -1), 1);
      break;
    default:
      if (to.Col == 0) to.Col = 1;
      break;
  }
  return to;
}

void ExpertsSheetWindow::CurrentRowChosen() {
  const int row = grid_->Cursor().Row;
  const int record = model_->RecordOfRow(row);
  // Record 0 means the row holds no expert, so the current one stays.
  if (record == 0) return;
  host_.View().CurrentExpert = host_.Case().Experts[record].get();
  // Only in the data view does a row number double as the slot of that expert's sheet; in a result
  // view the slot is not looked up.
  if (!model_->IsResultView() && row >= 1 && row <= MaxExperts) {
    if (ItemsSheetWindow* sheet = host_.SheetWindowOf(host_.Sheets()[row].get())) sheet->Refresh();
  }
  if (ItemsSheetWindow* itemsData = host_.ItemsDataSheet()) itemsData->Refresh();
}

bool ExpertsSheetWindow::KeyPressed(const GridKey& key) {
  if (closed_) return false;
  if (key.Moved) {
    // Up and Down: the record of the new row becomes current.
    CurrentRowChosen();
    return true;
  }
  if (host_.RowKey(this, key)) return true;
  const bool ctrl = key.Modifiers & Qt::ControlModifier;
  const bool dataView = !model_->IsResultView();
  if (key.Key == Qt::Key_C && ctrl) {
    CopyToClipboard();
    return true;
  }
  switch (key.Key) {
    case Qt::Key_F2:
      // In a result view F2 and F3 change nothing but still count as handled.
      if (dataView) SetMyEditor(true);
      return true;
    case Qt::Key_F3:
      if (dataView) ToggleRowMode();
      return true;
    default:
      return false;
  }
}

// --- Mouse ----------------------------------------------------------------------------------

void ExpertsSheetWindow::MousePressed(const GridMouse& m) {
  // Kept for every press, whatever the button or row, because a double click and the opening of a
  // sheet use it later.
  pressRow_ = m.Row;
  if (m.Button != Qt::LeftButton || m.Row < model_->FixedRows()) return;
  if ((m.Col == 0 || (m.Modifiers & Qt::ControlModifier)) && model_->CanSelectCell(m.Col, m.Row)) {
    // Must be read before SetMyEditor(false) clears CellMode. Shift extends a selection made in
    // row mode; from cell mode it starts a new one-row selection.
    const bool extend = (m.Modifiers & Qt::ShiftModifier) && !model_->CellMode;
    SetMyEditor(false);
    if (extend)
      grid_->ExtendRowSelection(m.Row);
    else
      grid_->SelectRows(m.Row, m.Row);
    host_.UpdateMenuItems();
  }
}

void ExpertsSheetWindow::MouseReleased(const GridMouse& m) {
  if (m.Button != Qt::LeftButton || model_->IsResultView()) return;
  if (m.Row < 1 || m.Row >= model_->GridRowCount()) return;
  const int record = model_->RecordOfRow(m.Row);
  if (record == 0) return;
  // The row under the mouse counts here, not the cursor's.
  host_.View().CurrentExpert = host_.Case().Experts[record].get();
  if (m.Row <= MaxExperts) {
    if (ItemsSheetWindow* sheet = host_.SheetWindowOf(host_.Sheets()[m.Row].get()))
      sheet->Refresh();
  }
}

void ExpertsSheetWindow::DoubleClicked(const GridMouse& /*m*/) {
  // Works on the row of the last press; a negative row or one past the end opens nothing.
  if (pressRow_ < 0 || pressRow_ >= model_->GridRowCount()) return;
  // The cursor moves first, since OpenAssessmentsSheet reads its row from the grid.
  if (model_->CanSelectCell(1, pressRow_)) SelectRow(pressRow_);
  grid_->viewport()->update();
  OpenAssessmentsSheet(0);
}

void ExpertsSheetWindow::OpenAssessmentsSheet(int itemRow) {
  TSheetTable& table = host_.Sheets();
  const int current = grid_->Cursor().Row;
  // A sheet already in the slot this row's sheet goes to is reused, or (the
  // last decision-maker slot, when all are taken) closed: its model must not
  // be replaced under its window.
  if (!model_->IsResultView()) {
    // In the data view the row is the slot, so the model is pointed at the sheet already there.
    if (current >= 1 && current <= MaxExperts && table[current])
      model_->LastAssessmentsSlot = current;
  } else if (const int free = FreeDMSheetSlot(table); table[free]) {
    if (ItemsSheetWindow* old = host_.SheetWindowOf(table[free].get())) old->close();
  }
  const TOpenSheetResult r = model_->OpenAssessmentsSheet(table, itemRow, current, pressRow_);
  ItemsSheetWindow* sheet = nullptr;
  switch (r.Action) {
    case TOpenSheetResult::Nothing:
      return;
    case TOpenSheetResult::Refused:
      host_.Prompts().ShowMessage(r.Message);
      return;
    case TOpenSheetResult::BroughtToFront:
    case TOpenSheetResult::Moved:
      grid_->DropEditor();
      sheet = host_.SheetWindowOf(table[r.Slot].get());
      if (sheet) host_.BringToFront(sheet);
      break;
    case TOpenSheetResult::Created:
      grid_->DropEditor();
      sheet = host_.OpenItemsSheet(r.Slot);
      break;
  }
  // The refresh comes first so that the sheet is up to date when the cursor goes to the item's
  // row; 0 leaves the cursor alone.
  if (sheet && r.ItemRow > 0) {
    sheet->Refresh();
    sheet->ItemsGrid()->SetCursor({r.ItemRow, 3});
  }
}

// --- Closing --------------------------------------------------------------------------------

void ExpertsSheetWindow::closeEvent(QCloseEvent* event) {
  // Everything was freed by the first accepted close, so a repeated one just agrees.
  if (closed_) {
    event->accept();
    return;
  }
  host_.DropExpertsUndo();
  if (!host_.Commands().AskSaveOnClose(FileAssessments)) {
    event->ignore();
    return;
  }
  // The decision makers' sheets go first: they show records about to be freed.
  TSheetTable& table = host_.Sheets();
  for (int s = SheetSlots - 1; s >= 1; --s) {
    if (!table[s]) continue;
    ItemsSheetWindow* sheet = host_.SheetWindowOf(table[s].get());
    // One sheet that refuses stops the whole close, with the case still intact.
    if (sheet && !sheet->close()) {
      event->ignore();
      return;
    }
  }
  host_.CloseRunWindow();
  // The case's items window asks its own question; when it stays, so does the
  // case, and nothing is freed.
  if (ItemsSheetWindow* itemsData = host_.ItemsDataSheet()) {
    if (!itemsData->close()) {
      event->ignore();
      return;
    }
  }
  host_.SheetClosing(this);
  // Nothing can refuse from here on. The flag goes up before the teardown, and the grid model goes
  // before the case whose records it shows.
  closed_ = true;
  grid_->DropEditor();
  grid_->setModel(nullptr);
  delete gridModel_;
  gridModel_ = nullptr;
  FreeCase(host_.Case());
  TWindowFlags& f = host_.View().Flags;
  f.ExpertsSheetOpen = f.ExpertsSheetActive = f.BoundSheetOpen = f.BoundSheetActive = false;
  // The pointer does not own the expert and would dangle once the case is freed.
  host_.View().CurrentExpert = nullptr;
  host_.View().ExpertsView = ExpertsDataView;
  QMdiSubWindow::closeEvent(event);
  // The base class can ignore the event if the inner widget refuses; with the case gone, the close
  // has to stand.
  event->accept();
  host_.SheetClosed();
}

}  // namespace orvane::gui
