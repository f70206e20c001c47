/*
 * Connects one items sheet model to its grid, header panel and main window. Input reaches the
 * handlers set up in the constructor, which ask or change the core model; the model's lifecycle
 * steps return effects, which Apply carries out on the window. Cell or row mode exists in both
 * model and grid, so changes to it go through SetMyEditor or are evened out in Apply. A
 * right-click stores the assessment that a later menu choice works on. Closing takes the grid
 * model away before the core model is released, then leaves closed_ set and model_ null until Qt
 * deletes the window.
 */
#include "gui/sheets/ItemsSheetWindow.h"

#include <QCloseEvent>
#include <QMenu>
#include <QScrollBar>

#include "app/CaseCommands.h"
#include "case/Utils.h"
#include "distributions/DistributionChoice.h"
#include "gui/common/QtPrompts.h"
#include "gui/sheets/GridTableModel.h"
#include "gui/sheets/SheetHost.h"
#include "reports/TextReport.h"

namespace orvane::gui {

ItemsSheetWindow::ItemsSheetWindow(SheetHost& host, TItemsSheetModel& model)
    : QMdiSubWindow(nullptr), host_(host), model_(&model) {
  setAttribute(Qt::WA_DeleteOnClose);
  setObjectName(model.BoundRecord == nullptr ? QStringLiteral("ItemsDataSheet")
                                             : QStringLiteral("ItemsSheet"));
  setWindowTitle(QStringLiteral("Items Data"));
  setStatusTip(QStringLiteral("Ctrl-C to copy the window contents to Clipboard"));

  const SheetBody body = MakeSheetBody(this, QStringLiteral("ItemsGrid"));
  body_ = body.Body;
  header_ = body.Header;
  grid_ = body.Grid;
  setWidget(body_);

  // The rules and several handlers test model_ because closeEvent clears it while this window,
  // which they capture, still exists.
  CellRules rules;
  rules.CanSelect = [this](int col, int row) { return model_ && model_->CanSelectCell(col, row); };
  rules.CanEdit = [this](int col, int row) {
    if (!model_ || col == 0 || row < model_->FixedRows()) return false;
    const TItemsView v = model_->View();
    // Read-only quantiles block editing in the assessments view alone. The items data view goes on
    // to the tests below, which also demand a selectable cell and a row that holds an item, since
    // ItemOfRow gives 0 for a row without one.
    if (v == TItemsView::Assessments && model_->QuantilesReadOnly()) return false;
    return (v == TItemsView::ItemsData || v == TItemsView::Assessments) &&
           model_->CanSelectCell(col, row) && model_->ItemOfRow(row) != 0;
  };
  rules.Commit = [this](int col, int row, const std::string& text) {
    if (!model_) return false;
    // The edit is applied before the hint is considered, and the hint does not alter the result:
    // the grid model hears only whether the records changed.
    const bool changed = model_->SetEditText(col, row, text);
    if (model_->IsNumberCell(col, row)) ShowRefusalHint(host_.Prompts(), text);
    return changed;
  };
  gridModel_ = new GridTableModel(model, rules, this);
  grid_->SetGridModel(gridModel_);
  connect(gridModel_, &GridTableModel::RecordsChanged, this, [this] {
    // Reached only after a commit that reported a change. This grid has to be repainted here
    // because setData emits no dataChanged; the host then repaints the other sheets.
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
  h.Clicked = [this](const GridMouse&) { ConstrainCursor(); };
  h.DoubleClicked = [this](const GridMouse& m) { DoubleClicked(m); };
  h.EditorTextEdited = [this] { host_.UpdateMenuItems(); };
  h.SelectionChanged = [this](TRowRange r) {
    if (model_) model_->Selected = r;
  };
  h.TypedIntoReadOnlyCell = [this](TCursorPos at) {
    // False means no message was shown: the sheet is editable, or the row has no item for the
    // message to concern.
    if (!model_ || !model_->QuantilesReadOnly() || model_->ItemOfRow(at.Row) == 0) return false;
    host_.Prompts().ShowMessage(BayesianReadOnlyMessage);
    return true;
  };
  grid_->SetHandlers(std::move(h));

  distributionMenu_ = new QMenu(this);
  distributionMenu_->setObjectName(QStringLiteral("DistributionMenu"));
  for (const TDistributionMenuEntry& e : DistributionMenuEntries) {
    QAction* a = distributionMenu_->addAction(QString::fromLatin1(e.Caption));
    a->setObjectName(QString::fromLatin1(e.Name));
    // The entry for no distribution is a plain command and carries no check mark. The kind stored
    // as the action's data lets ShowDistributionMenu match entries to the assessment's state.
    a->setCheckable(e.Kind != NoDistribution);
    a->setVisible(e.Visible);
    a->setData(e.Kind);
    const int kind = e.Kind;
    connect(a, &QAction::triggered, this, [this, kind] { ChooseFromMenu(kind); });
  }
}

// After a normal close gridModel_ is already null and the delete does nothing. For a window
// destroyed without closing, this must come before Qt deletes the children, and while the core
// model still exists, because the grid model's destructor unregisters from it.
ItemsSheetWindow::~ItemsSheetWindow() {
  // The grid model observes the core model: it goes first.
  if (grid_) grid_->setModel(nullptr);
  delete gridModel_;
  gridModel_ = nullptr;
}

// --- Lifecycle ------------------------------------------------------------------------------

void ItemsSheetWindow::FormCreate() {
  TItemsSheetEffects fx = model_->FormCreate(host_.Screen());
  Apply(fx);
  // Set after the effects, so a new sheet starts in cell mode whatever they asked for.
  grid_->SetCellMode(true);
  if (model_->BoundRecord == nullptr && !host_.View().Flags.ExpertsSheetOpen) move(0, 0);
}

// The order matters: the editor is dropped first, rows and layout are settled by Apply and
// Recount, and only then is an editor opened again on the cell that is current by that time.
void ItemsSheetWindow::FormActivate() {
  if (closed_) return;
  // A rebinding or a new layout changes what the editor's cell shows; the
  // records hold the editor's text already.
  grid_->DropEditor();
  Apply(model_->FormActivate(host_.Screen()));
  Recount();
  if (host_.DistributionForm().Accepted) host_.DistributionForm().Accepted = false;
  grid_->setFocus();
  grid_->OpenEditor();
}

void ItemsSheetWindow::FormDeactivate() {
  if (closed_) return;
  Apply(model_->FormDeactivate());
}

void ItemsSheetWindow::Refresh() {
  if (closed_) return;
  TItemsSheetEffects fx =
      model_->FormPaint(host_.Screen(), width(), height(), grid_->viewport()->width());
  fx.Resize.reset();  // the window's layout fits the grid to the window
  Apply(fx);
  Recount();
}

void ItemsSheetWindow::Recount() {
  if (closed_) return;
  gridModel_->Sync();
  UpdateHeader();
  grid_->viewport()->update();
}

void ItemsSheetWindow::Apply(const TItemsSheetEffects& fx) {
  // The grid never hands over a stale edit while its layout changes (the
  // editor is dropped first, its text is handed over only when the user
  // leaves the cell): a skip set for one would drop the user's next edit.
  host_.View().ItemsSkipNextEdit = false;
  if (!fx.Caption.empty()) setWindowTitle(FromCase(fx.Caption));
  // The layout comes before the other grid effects because ApplyLayout sets the editing
  // permission, the mode and the cursor itself. The steps below can then override it, for example
  // by switching editing off.
  if (fx.Layout) ApplyLayout(*fx.Layout);
  if (fx.EditingOff) grid_->SetEditingAllowed(false);
  // The model's mode (a view's own mode, row mode on leaving the scores view
  // with several decision makers) is the grid's.
  if (model_->CellMode != grid_->CellMode()) grid_->SetCellMode(model_->CellMode);
  if (fx.Repaint) Recount();
  if (fx.InvalidateChildren) host_.InvalidateChildren();
  if (fx.CursorRow > 0) {
    // A column of 0 or less in the effects means keep the present one, but not the number column:
    // from column 4 the cursor stays in 4, from column 0 it goes to 1.
    const int col = fx.CursorCol > 0 ? fx.CursorCol : std::max(1, grid_->Cursor().Col);
    grid_->SetCursor({fx.CursorRow, col});
  }
  if (fx.ConstrainCursor) ConstrainCursor();
  UpdateHeader();
}

void ItemsSheetWindow::ApplyLayout(const TGridLayout& layout) {
  grid_->DropEditor();
  // The grid model must know the new columns before widths are given to them. This may reset the
  // views and lose the current cell, which is why a missing cursor is put on the first data row
  // below.
  gridModel_->Sync();
  grid_->SetColumnPixels(layout.ColPixels);
  grid_->SetEditingAllowed(layout.EditingAllowed);
  grid_->SetCellMode(layout.CellMode);
  if (layout.CursorRow > 0) grid_->SetCursor({layout.CursorRow, std::max(1, grid_->Cursor().Col)});
  if (!grid_->currentIndex().isValid()) grid_->SetCursor({model_->FixedRows(), 1});
  UpdateHeader();
  // A maximized or minimized window keeps its size. Otherwise the header's height is added to the
  // layout's, so UpdateHeader has to run first to settle whether the header shows. A positive
  // InSight replaces the layout's width with one computed from the grid.
  if (!isMaximized() && !isMinimized()) {
    const int extra = header_->isVisible() ? header_->sizeHint().height() : 0;
    int width = layout.WindowWidth;
    if (layout.InSight > 0) width = WidthShowing(*grid_, layout.InSight, *this, *body_);
    resize(SizeInWorkspace(host_.Screen(), width, layout.WindowHeight + extra));
  }
  // The table starts at its first column, whatever the cursor's move scrolled.
  grid_->ScrollToStart();
}

void ItemsSheetWindow::UpdateHeader() {
  const TItemsView v = model_->View();
  // Other views get an empty list, which clears lines left from an earlier view as well as hiding
  // the panel.
  const bool shown = v == TItemsView::Solution || v == TItemsView::Robustness;
  header_->SetLines(shown ? HeaderInfoLines(model_->HeaderInfo(), host_.Format())
                          : std::vector<std::string>{});
  header_->setVisible(shown && !header_->Lines().isEmpty());
}

// --- Modes ----------------------------------------------------------------------------------

void ItemsSheetWindow::SetMyEditor(bool on) {
  // Model and grid are set together; if only one changed, the next Apply would force the model's
  // mode onto the grid.
  model_->SetMyEditor(on);
  grid_->SetCellMode(on);
}

void ItemsSheetWindow::ToggleRowMode() {
  if (model_->View() != TItemsView::ItemsData) return;
  SetMyEditor(!model_->CellMode);
  host_.UpdateMenuItems();
}

void ItemsSheetWindow::ConstrainCursor() {
  const TCursorPos pos = grid_->Cursor();
  if (pos.Row <= 0) return;
  // The model may answer with a column below 1, which is raised to 1. The cursor is set only when
  // the column really differs.
  int col = model_->ConstrainCursor(pos.Col);
  if (col < 1) col = 1;  // the number column is fixed
  if (col != pos.Col) grid_->SetCursor({pos.Row, col});
}

void ItemsSheetWindow::CopyToClipboard() {
  ExportGridAsText(*model_, ExportBoxedClipboard, host_.Output(), host_.Prompts(),
                   host_.Case().FileData.CaseName, host_.Format(), UserShortDate);
}

// --- Keys -----------------------------------------------------------------------------------

TCursorPos ItemsSheetWindow::Move(GridMove move, TCursorPos from, TCursorPos proposed) const {
  // The grid proposes a target and this returns the one to use, without moving anything itself.
  // Tab and Shift+Tab among assessments are left wholly to the model; other moves are adjusted by
  // direction first and constrained to a permitted column last.
  const TItemsSheetModel& m = *model_;
  const TItemsView v = m.View();
  const int lastCol = m.ItemsNumCols() - 1;
  TCursorPos to = proposed;
  if (v == TItemsView::Assessments && (move == GridMove::Next || move == GridMove::Previous))
    return m.TabInQuantiles(from, move == GridMove::Previous);
  switch (move) {
    case GridMove::Home:
      return {from.Row, m.HomeColumn()};
    case GridMove::End:
      return {from.Row, m.EndColumn()};
    case GridMove::Next:
    case GridMove::Right:
      if (to.Col == 0) to.Col = 1;
      // The limit keeps a skip inside the table: with 7 columns lastCol is 6, so a skip that
      // yields 7 stays on 6.
      if (v == TItemsView::ItemsData) to.Col = std::min(m.SkipColumn(to.Col, +1), lastCol);
      break;
    case GridMove::Previous:
    case GridMove::Left:
      // With 2 heading rows, Shift+Tab into column 0 from row 4 leads to the last column of row 3.
      // From row 2, the first data row, it stays in that row at column 1, as Left does in every
      // row.
      if (to.Col == 0) {
        // The number column is fixed: Shift+Tab goes on to the previous row's end.
        if (move == GridMove::Previous && from.Row > m.FixedRows())
          to = {from.Row - 1, lastCol};
        else
          to.Col = 1;
      }
      if (v == TItemsView::ItemsData) to.Col = std::max(m.SkipColumn(to.Col, -1), 1);
      break;
    default:
      break;
  }
  if (to.Col == 0) to.Col = 1;
  // Sheets not bound to a record, other than the items data view, skip this constraint, so their
  // cursor may rest on any column but the number column.
  if (m.BoundRecord != nullptr || v == TItemsView::ItemsData) to.Col = m.ConstrainCursor(to.Col);
  return to;
}

// The host gets the key first, and what it handles goes no further. Copying works in every view,
// while F2 and F3 belong to the two editable ones. F3 counts as handled among assessments too,
// though it changes nothing there.
bool ItemsSheetWindow::KeyPressed(const GridKey& key) {
  if (closed_) return false;
  if (host_.RowKey(this, key)) return true;
  const TItemsView v = model_->View();
  const bool ctrl = key.Modifiers & Qt::ControlModifier;
  if (key.Key == Qt::Key_C && ctrl) {
    CopyToClipboard();
    return true;
  }
  if (v != TItemsView::ItemsData && v != TItemsView::Assessments) return false;
  switch (key.Key) {
    case Qt::Key_F2:
      SetMyEditor(true);
      ConstrainCursor();
      return true;
    case Qt::Key_F3:
      if (v == TItemsView::ItemsData) {
        ToggleRowMode();
        ConstrainCursor();
      }
      return true;
    default:
      return false;
  }
}

// --- Mouse ----------------------------------------------------------------------------------

void ItemsSheetWindow::MousePressed(const GridMouse& m) {
  lastPress_ = m;
  if (m.Button != Qt::LeftButton || model_->View() != TItemsView::ItemsData) return;
  // Rows are picked by the number column or by Ctrl with any column. Presses on the headings, and
  // plain presses in other cells, change no mode here.
  if (m.Row >= model_->FixedRows() && (m.Col == 0 || (m.Modifiers & Qt::ControlModifier))) {
    // Shift extends the rows selected in row mode to this one.
    const bool extend = (m.Modifiers & Qt::ShiftModifier) && !model_->CellMode;
    ConstrainCursor();
    // Whether to extend was decided above because this call turns cell mode off: tested
    // afterwards, Shift would extend a selection even when coming from cell mode.
    SetMyEditor(false);
    if (extend)
      grid_->ExtendRowSelection(m.Row);
    else
      grid_->SelectRows(m.Row, m.Row);
    host_.UpdateMenuItems();
  }
}

void ItemsSheetWindow::MouseReleased(const GridMouse& m) {
  if (m.Button == Qt::RightButton) ShowDistributionMenu(m);
}

void ItemsSheetWindow::DoubleClicked(const GridMouse& m) {
  if (m.Row < model_->FixedRows()) return;
  const TItemsView v = model_->View();
  bool acts = false;
  // On a bound sheet only the quantile columns react: with 5 quantiles these are columns 3 to 7.
  if (model_->BoundRecord != nullptr)
    acts = m.Col >= 3 && m.Col <= model_->QuantileCount() + 2;
  else
    acts = v == TItemsView::ItemsData && m.Col >= 1;
  if (!acts) return;
  grid_->SetCursor({m.Row, m.Col});
  ConstrainCursor();
  SetMyEditor(true);
}

// --- The distribution menu ------------------------------------------------------------------

void ItemsSheetWindow::ShowDistributionMenu(const GridMouse& m) {
  if (m.Row < model_->FixedRows()) return;
  // The message appears only on a row with an item; elsewhere the model decides, and a null target
  // means no menu opens.
  if (model_->QuantilesReadOnly() && model_->ItemOfRow(m.Row) != 0) {
    host_.Prompts().ShowMessage(BayesianReadOnlyMessage);
    return;
  }
  TAssessRec* a = model_->DistributionTarget(m.Row);
  if (a == nullptr) return;
  const TDistributionMenuState state = DistributionMenuFor(*a);
  for (QAction* action : distributionMenu_->actions()) {
    const int kind = action->data().toInt();
    // The entry for no distribution is shown or hidden to suit the assessment, while the others
    // only have their check mark moved.
    if (kind == NoDistribution) {
      action->setVisible(state.NoneVisible);
    } else {
      action->setChecked(kind == state.CheckedKind);
    }
  }
  const int slot = model_->ItemOfRow(m.Row);
  // The dialog's data is prepared before the menu opens because popup returns at once. The choice
  // arrives later in ChooseFromMenu, which finds the record through menuTarget_.
  PrepareDistributionDialog(host_.DistributionForm(), host_.View(), model_->BoundRecord,
                            host_.Case().Items[slot].get(), *a);
  menuTarget_ = a;
  distributionMenu_->popup(m.GlobalPos);
}

void ItemsSheetWindow::ChooseFromMenu(int kind) {
  // The target is taken and cleared at once, so each right-click serves one choice at most, and an
  // action triggered without a fresh target does nothing.
  TAssessRec* a = menuTarget_;
  menuTarget_ = nullptr;
  if (a == nullptr || closed_) return;
  if (kind == NoDistribution) {
    ChooseNoDistribution(*a);
    return;
  }
  ChooseDistribution(*a, kind, model_->QuantileCount());
  SetMyEditor(true);
  host_.OpenDistributionDialog(*this);
  SetMyEditor(false);
  Recount();
  SetMyEditor(true);
}

// --- Closing --------------------------------------------------------------------------------

void ItemsSheetWindow::closeEvent(QCloseEvent* event) {
  // A close event that reaches an already closed window is accepted without repeating the steps
  // below, which need model_.
  if (closed_) {
    event->accept();
    return;
  }
  // Close query.
  if (model_->FixEmptyRows()) host_.InvalidateChildren();
  // Remembered now because IsItemsDataSheet reads model_, which is cleared before the answer is
  // needed again.
  const bool dataSheet = IsItemsDataSheet();
  if (dataSheet) {
    host_.DropItemsUndo();
    // A refusal leaves the window open and working: closed_ is still false and the grid model has
    // not been touched.
    if (!host_.Commands().AskSaveOnClose(FileRealisations)) {
      event->ignore();
      return;
    }
  }
  // Close.
  host_.SheetClosing(this);
  closed_ = true;
  // From here the order is fixed: the editor goes, the view lets go of its model, and the grid
  // model is deleted while its source still exists. Only after that may CloseItemsSheet release
  // the core model.
  grid_->DropEditor();
  grid_->setModel(nullptr);
  delete gridModel_;
  gridModel_ = nullptr;
  TSheetTable& table = host_.Sheets();
  // The slot is found by comparing pointers, so this must happen before model_ is cleared. If no
  // slot matches, it stays -1 and the effects keep their defaults.
  int slot = -1;
  for (int s = 0; s < SheetSlots; ++s)
    if (table[s].get() == model_) slot = s;
  model_ = nullptr;
  TCloseEffects fx;
  if (slot >= 0) fx = CloseItemsSheet(host_.Case(), host_.View(), table, slot);
  if (dataSheet && !host_.View().Flags.ExpertsSheetOpen) {
    // The case goes with its items window when no experts window holds it:
    // experts read with the items must not stay behind for the next case.
    FreeCase(host_.Case());
    // Cleared along with the case, so that the view keeps no pointer to an expert who went with
    // it.
    host_.View().CurrentExpert = nullptr;
  }
  if (fx.CloseRunWindow) host_.CloseRunWindow();
  QMdiSubWindow::closeEvent(event);
  event->accept();
  // Comes last, when the case, the table and this window's own state already reflect the close.
  host_.SheetClosed();
}

}  // namespace orvane::gui
