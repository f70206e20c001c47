#include "gui/sheets/SheetGrid.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include "gui/common/QtPrompts.h"
#include "sheets/CellEdit.h"

namespace orvane::gui {

// --- The cell editor -------------------------------------------------------------------

QWidget* CellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& /*option*/,
                                    const QModelIndex& /*index*/) const {
  auto* editor = new QLineEdit(parent);
  editor->setFrame(false);
  if (auto* grid = qobject_cast<SheetGrid*>(parent ? parent->parentWidget() : nullptr))
    grid->EditorCreated(editor);
  return editor;
}

void CellDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
  if (auto* line = qobject_cast<QLineEdit*>(editor)) {
    line->setText(index.data(Qt::EditRole).toString());
    line->selectAll();
  }
}

void CellDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                const QModelIndex& index) const {
  // An editor the user did not type into hands nothing over when it closes.
  auto* line = qobject_cast<QLineEdit*>(editor);
  if (line && line->isModified()) model->setData(index, line->text(), Qt::EditRole);
}

void ShowRefusalHint(IPrompts& prompts, const std::string& text) {
  const std::string hint = RefusedNumberHint(text);
  if (!hint.empty()) prompts.ShowStatus(hint);
}

// --- Header information ----------------------------------------------------------------

HeaderInfoPanel::HeaderInfoPanel(QWidget* parent) : QWidget(parent) {
  QFont f = font();
  f.setFamily(QStringLiteral("Monospace"));
  f.setStyleHint(QFont::TypeWriter);
  setFont(f);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void HeaderInfoPanel::SetLines(const std::vector<std::string>& lines) {
  QStringList next;
  for (const std::string& l : lines) next << FromCase(l);
  if (next == lines_) return;
  lines_ = next;
  updateGeometry();
  update();
}

QSize HeaderInfoPanel::sizeHint() const {
  const QFontMetrics fm(font());
  int width = 0;
  for (const QString& l : lines_) width = std::max(width, fm.horizontalAdvance(l));
  return {width + 8, static_cast<int>(lines_.size()) * fm.lineSpacing() + 6};
}

void HeaderInfoPanel::paintEvent(QPaintEvent* /*event*/) {
  QPainter p(this);
  const QFontMetrics fm(font());
  int y = 3 + fm.ascent();
  for (const QString& l : lines_) {
    p.drawText(4, y, l);
    y += fm.lineSpacing();
  }
}

// --- The grid -------------------------------------------------------------------------------

SheetGrid::SheetGrid(QWidget* parent) : QTableView(parent), delegate_(new CellDelegate(this)) {
  setItemDelegate(delegate_);
  verticalHeader()->hide();
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
  horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  horizontalHeader()->setHighlightSections(false);
  horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  horizontalHeader()->setMinimumSectionSize(0);
  setWordWrap(false);
  setTabKeyNavigation(true);
  setCornerButtonEnabled(false);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  ApplyModes();
}

void SheetGrid::SetGridModel(GridTableModel* model) {
  gridModel_ = model;
  setModel(model);
}

void SheetGrid::SetColumnPixels(const std::vector<int>& pixels) {
  if (!gridModel_) return;
  const int cols = gridModel_->columnCount();
  for (int c = 0; c < cols; ++c) {
    const int px = c < static_cast<int>(pixels.size()) ? pixels[static_cast<std::size_t>(c)] : 0;
    const bool hidden = px <= 8;
    setColumnHidden(c, hidden);
    if (hidden) continue;
    // The widths count characters of the cells; a heading in the bold
    // proportional font can be wider ("Normaliz.weight"), and is never cut.
    const QString heading = gridModel_->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    const QVariant font = gridModel_->headerData(c, Qt::Horizontal, Qt::FontRole);
    const QFontMetrics fm(font.isValid() ? font.value<QFont>() : horizontalHeader()->font());
    int headingPx = 0;
    for (const QString& line : heading.split('\n'))
      headingPx = std::max(headingPx, fm.horizontalAdvance(line));
    setColumnWidth(c, std::max(px, headingPx + 10));
  }
}

void SheetGrid::ApplyModes() {
  if (cellMode_) {
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // The editor opens on the current cell of the focused grid (see
    // currentChanged), and with the first key typed into a cell.
    setEditTriggers(editingAllowed_
                        ? (QAbstractItemView::DoubleClicked | QAbstractItemView::AnyKeyPressed |
                           QAbstractItemView::EditKeyPressed)
                        : QAbstractItemView::NoEditTriggers);
  } else {
    DropEditor();
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
  }
}

void SheetGrid::SetCellMode(bool on) {
  if (cellMode_ == on) {
    if (on) OpenEditor();
    return;
  }
  cellMode_ = on;
  ApplyModes();
  const QModelIndex current = currentIndex();
  if (selectionModel()) {
    if (on) {
      selectionModel()->select(current, QItemSelectionModel::ClearAndSelect);
      OpenEditor();
    } else if (current.isValid()) {
      selectionModel()->select(current,
                               QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
  }
  viewport()->update();
}

void SheetGrid::SetEditingAllowed(bool on) {
  if (editingAllowed_ == on) return;
  editingAllowed_ = on;
  if (!on) DropEditor();
  ApplyModes();
}

TCursorPos SheetGrid::Cursor() const {
  const QModelIndex i = currentIndex();
  if (!i.isValid() || !gridModel_) return {};
  return {gridModel_->GridRow(i.row()), i.column()};
}

QModelIndex SheetGrid::IndexOf(TCursorPos pos) const {
  if (!gridModel_) return {};
  const int row = gridModel_->ModelRow(pos.Row);
  if (row < 0 || row >= gridModel_->rowCount() || pos.Col < 0 ||
      pos.Col >= gridModel_->columnCount())
    return {};
  return gridModel_->index(row, pos.Col);
}

void SheetGrid::SetCursor(TCursorPos pos) {
  const QModelIndex i = IndexOf(pos);
  if (!i.isValid() || !selectionModel()) return;
  if (i == currentIndex()) {
    OpenEditor();
    return;
  }
  const auto flags = cellMode_ ? QItemSelectionModel::ClearAndSelect
                               : QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows;
  selectionModel()->setCurrentIndex(i, flags);
  scrollTo(i);
}

void SheetGrid::SelectRows(int first, int last) {
  if (!gridModel_ || !selectionModel()) return;
  const QModelIndex a = IndexOf({first, 0});
  const QModelIndex b = IndexOf({last, std::max(0, gridModel_->columnCount() - 1)});
  if (!a.isValid() || !b.isValid()) return;
  selectionModel()->setCurrentIndex(IndexOf({first, std::max(0, Cursor().Col)}),
                                    QItemSelectionModel::NoUpdate);
  selectionModel()->select(QItemSelection(a, b), QItemSelectionModel::ClearAndSelect);
  anchorRow_ = first;
}

void SheetGrid::ScrollToStart() {
  horizontalScrollBar()->setValue(0);
  // A cursor placed before the window took its size scrolled the table to
  // reach its cell; with the size in place the start shows again.
  QTimer::singleShot(0, this, [this] {
    horizontalScrollBar()->setValue(0);
    if (currentIndex().isValid()) scrollTo(currentIndex());
  });
}

void SheetGrid::ExtendRowSelection(int row) {
  if (!gridModel_ || !selectionModel()) return;
  const int anchor = anchorRow_ >= gridModel_->FixedRows() ? anchorRow_ : row;
  const int first = std::min(anchor, row);
  const int last = std::max(anchor, row);
  const QModelIndex a = IndexOf({first, 0});
  const QModelIndex b = IndexOf({last, std::max(0, gridModel_->columnCount() - 1)});
  if (!a.isValid() || !b.isValid()) return;
  selectionModel()->setCurrentIndex(IndexOf({row, std::max(0, Cursor().Col)}),
                                    QItemSelectionModel::NoUpdate);
  selectionModel()->select(QItemSelection(a, b), QItemSelectionModel::ClearAndSelect);
  anchorRow_ = anchor;
}

TRowRange SheetGrid::SelectedRows() const {
  TRowRange range;
  if (!gridModel_ || !selectionModel()) return range;
  if (cellMode_) {
    const TCursorPos c = Cursor();
    if (c.Row > 0) range = {c.Row, c.Row};
    return range;
  }
  int first = -1, last = -1;
  for (const QItemSelectionRange& r : selectionModel()->selection()) {
    if (first < 0 || r.top() < first) first = r.top();
    if (r.bottom() > last) last = r.bottom();
  }
  if (first < 0) {
    const TCursorPos c = Cursor();
    if (c.Row > 0) range = {c.Row, c.Row};
    return range;
  }
  return {gridModel_->GridRow(first), gridModel_->GridRow(last)};
}

void SheetGrid::DropEditor() {
  if (state() != QAbstractItemView::EditingState || !watchedEditor_) return;
  QWidget* editor = watchedEditor_;
  watchedEditor_ = nullptr;
  QAbstractItemView::closeEditor(editor, QAbstractItemDelegate::NoHint);
}

bool SheetGrid::CommitEditor() {
  auto* line = qobject_cast<QLineEdit*>(watchedEditor_.data());
  if (state() != QAbstractItemView::EditingState || !line || !line->isModified()) return false;
  commitData(line);
  // The editor shows what the cell holds now: the stored value, or the old
  // one when the text was refused.
  delegate_->setEditorData(line, currentIndex());
  line->setModified(false);
  return true;
}

bool SheetGrid::HasFocusWithin() const {
  const QWidget* f = QApplication::focusWidget();
  return f && (f == this || isAncestorOf(f));
}

void SheetGrid::OpenEditor() {
  if (!cellMode_ || !editingAllowed_ || state() == QAbstractItemView::EditingState) return;
  // Only the grid the user works in shows its editor: an editor takes the
  // focus, and two grids would take it from each other.
  if (!HasFocusWithin()) return;
  const QModelIndex i = currentIndex();
  // The protected form: the public one warns on stderr when the cell cannot
  // take an editor now (a hidden column, a view that is being laid out).
  if (i.isValid() && (i.flags() & Qt::ItemIsEditable)) edit(i, AllEditTriggers, nullptr);
}

bool SheetGrid::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
  if (!cellMode_ || !editingAllowed_) return false;
  return QTableView::edit(index, trigger, event);
}

void SheetGrid::EditorCreated(QWidget* editor) {
  watchedEditor_ = editor;
  editor->installEventFilter(this);
  if (auto* line = qobject_cast<QLineEdit*>(editor)) {
    connect(line, &QLineEdit::textEdited, this, [this] {
      if (handlers_.EditorTextEdited) handlers_.EditorTextEdited();
    });
  }
}

bool SheetGrid::EditorModified() const {
  auto* line = qobject_cast<QLineEdit*>(watchedEditor_.data());
  return state() == QAbstractItemView::EditingState && line && line->isModified();
}

void SheetGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
  if (editor == watchedEditor_) watchedEditor_ = nullptr;
  if (hint == QAbstractItemDelegate::EditNextItem ||
      hint == QAbstractItemDelegate::EditPreviousItem) {
    // Tab and Shift+Tab: the move is the grid's own, and the new current cell
    // opens its editor (currentChanged); the view's own move would open a
    // second one, which fails with a warning.
    QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
    const QModelIndex to = moveCursor(
        hint == QAbstractItemDelegate::EditNextItem ? MoveNext : MovePrevious, Qt::NoModifier);
    if (to.isValid() && to != currentIndex()) {
      setCurrentIndex(to);
    } else {
      OpenEditor();
    }
    return;
  }
  QTableView::closeEditor(editor, hint);
  // In cell mode the editor is always open: after Enter or Esc it opens again
  // on the current cell (a Tab opens it on the next cell by itself; an editor
  // that lost the focus stays closed until the grid has it again).
  if (cellMode_ && (hint == QAbstractItemDelegate::SubmitModelCache ||
                    hint == QAbstractItemDelegate::RevertModelCache)) {
    QTimer::singleShot(0, this, [this] { OpenEditor(); });
  }
}

void SheetGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  QTableView::currentChanged(current, previous);
  if (cellMode_ && current.isValid() && selectionModel())
    selectionModel()->select(current, QItemSelectionModel::ClearAndSelect);
  if (cellMode_ && current.isValid() && state() != QAbstractItemView::EditingState) OpenEditor();
}

void SheetGrid::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) {
  QTableView::selectionChanged(selected, deselected);
  if (handlers_.SelectionChanged) handlers_.SelectionChanged(SelectedRows());
}

QModelIndex SheetGrid::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
  const QModelIndex proposed = QTableView::moveCursor(action, modifiers);
  if (!handlers_.Move || !gridModel_) return proposed;
  GridMove move = GridMove::Other;
  switch (action) {
    case MoveNext:
      move = GridMove::Next;
      break;
    case MovePrevious:
      move = GridMove::Previous;
      break;
    case MoveLeft:
      move = GridMove::Left;
      break;
    case MoveRight:
      move = GridMove::Right;
      break;
    case MoveUp:
      move = GridMove::Up;
      break;
    case MoveDown:
      move = GridMove::Down;
      break;
    case MoveHome:
      move = GridMove::Home;
      break;
    case MoveEnd:
      move = GridMove::End;
      break;
    case MovePageUp:
      move = GridMove::PageUp;
      break;
    case MovePageDown:
      move = GridMove::PageDown;
      break;
  }
  const TCursorPos from = Cursor();
  TCursorPos to = proposed.isValid()
                      ? TCursorPos{gridModel_->GridRow(proposed.row()), proposed.column()}
                      : from;
  to = handlers_.Move(move, from, to);
  const QModelIndex i = IndexOf(to);
  return i.isValid() ? i : proposed;
}

void SheetGrid::focusInEvent(QFocusEvent* event) {
  QTableView::focusInEvent(event);
  OpenEditor();
}

GridKey SheetGrid::SheetKeyOf(QKeyEvent* event, bool editorOpen) {
  GridKey k{event->key(), event->modifiers(), editorOpen, false};
  const auto as = [&k](int key) {
    k.Key = key;
    k.Modifiers = Qt::ControlModifier;
  };
  if (event->matches(QKeySequence::Copy))
    as(Qt::Key_C);
  else if (event->matches(QKeySequence::Cut))
    as(Qt::Key_X);
  else if (event->matches(QKeySequence::Paste))
    as(Qt::Key_V);
  else if (event->matches(QKeySequence::Undo))
    as(Qt::Key_Z);
  return k;
}

bool SheetGrid::ReportKey(const GridKey& key) {
  return handlers_.KeyPressed && handlers_.KeyPressed(key);
}

void SheetGrid::keyPressEvent(QKeyEvent* event) {
  const bool printable = event->text().size() == 1 && event->text()[0].isPrint() &&
                         !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
  switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
      // The grid moves; the sheet hears of Up and Down after the move.
      QTableView::keyPressEvent(event);
      if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down)
        ReportKey({event->key(), event->modifiers(), EditorOpen(), true});
      return;
    default:
      break;
  }
  // A letter typed in row mode starts no search: V and X are commands there.
  if (!cellMode_ && printable) {
    ReportKey(SheetKeyOf(event, false));
    event->accept();
    return;
  }
  if (cellMode_ && printable && !EditorOpen() && handlers_.TypedIntoReadOnlyCell &&
      currentIndex().isValid() && !(currentIndex().flags() & Qt::ItemIsEditable) &&
      handlers_.TypedIntoReadOnlyCell(Cursor())) {
    event->accept();
    return;
  }
  if (!printable) {
    const GridKey key = SheetKeyOf(event, false);
    // Enter is the sheet's in every mode: it never opens an editor here.
    if (ReportKey(key) || key.Key == Qt::Key_Return || key.Key == Qt::Key_Enter ||
        (key.Key == Qt::Key_C && key.Modifiers == Qt::ControlModifier)) {
      event->accept();
      return;
    }
  }
  QTableView::keyPressEvent(event);
}

void SheetGrid::EnterInEditor(QWidget* editor, QKeyEvent* event) {
  // The text goes in first, then the sheet moves on from the cell (or adds
  // a row below the last one); where nothing moves, the editor opens again.
  if (auto* line = qobject_cast<QLineEdit*>(editor); line && line->isModified()) commitData(line);
  const TCursorPos before = Cursor();
  watchedEditor_ = nullptr;
  QAbstractItemView::closeEditor(editor, QAbstractItemDelegate::NoHint);
  ReportKey({event->key(), event->modifiers(), true, false});
  if (Cursor() == before || !EditorOpen()) OpenEditor();
}

void SheetGrid::ForwardEditorMouse(QWidget* editor, QMouseEvent* event) {
  // A press or double click on the editor is one on its cell: the sheet
  // hears of it as of one on the grid (an expert's id opens its assessments).
  Q_UNUSED(editor);
  const QPoint global = event->globalPosition().toPoint();
  const GridMouse m =
      MouseAt(viewport()->mapFromGlobal(global), event->button(), event->modifiers(), global);
  if (event->type() == QEvent::MouseButtonPress && handlers_.MousePressed)
    handlers_.MousePressed(m);
  // What a double click opens takes the focus, and the editor with it: that
  // happens once the editor is done with the click.
  if (event->type() == QEvent::MouseButtonDblClick && event->button() == Qt::LeftButton &&
      handlers_.DoubleClicked) {
    QTimer::singleShot(0, this, [this, m] {
      if (handlers_.DoubleClicked) handlers_.DoubleClicked(m);
    });
  }
}

bool SheetGrid::eventFilter(QObject* watched, QEvent* event) {
  auto* line = qobject_cast<QLineEdit*>(watched);
  if (line && watched == watchedEditor_ &&
      (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)) {
    ForwardEditorMouse(line, static_cast<QMouseEvent*>(event));
    return false;
  }
  if (line && event->type() == QEvent::ShortcutOverride) {
    // Copy in the editor is the sheet's copy of the whole table.
    if (static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy)) {
      event->accept();
      return true;
    }
  }
  if (line && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    switch (key->key()) {
      case Qt::Key_Return:
      case Qt::Key_Enter:
        EnterInEditor(line, key);
        return true;
      case Qt::Key_Insert:
      case Qt::Key_F2:
      case Qt::Key_F3:
      case Qt::Key_F4:
      case Qt::Key_F5:
        if (key->matches(QKeySequence::Paste) || key->matches(QKeySequence::Copy)) break;
        ReportKey({key->key(), key->modifiers(), true, false});
        return true;
      default:
        break;
    }
    if (key->matches(QKeySequence::Copy)) {
      ReportKey(SheetKeyOf(key, true));
      return true;
    }
    // Left at the start and Right at the end of the text leave the cell, as
    // the arrows do without an editor.
    const bool plain = !(key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier));
    const bool atStart = line->cursorPosition() == 0 && !line->hasSelectedText();
    const bool atEnd = line->cursorPosition() == line->text().size() && !line->hasSelectedText();
    if (plain &&
        ((key->key() == Qt::Key_Left && atStart) || (key->key() == Qt::Key_Right && atEnd))) {
      const QModelIndex to =
          moveCursor(key->key() == Qt::Key_Left ? MoveLeft : MoveRight, key->modifiers());
      if (to.isValid() && to != currentIndex()) {
        setCurrentIndex(to);
        return true;
      }
    }
  }
  return QTableView::eventFilter(watched, event);
}

GridMouse SheetGrid::MouseAt(const QPoint& viewportPos, Qt::MouseButton button,
                             Qt::KeyboardModifiers mods, const QPoint& globalPos) const {
  GridMouse m;
  m.Button = button;
  m.Modifiers = mods;
  m.GlobalPos = globalPos;
  const QModelIndex i = indexAt(viewportPos);
  if (i.isValid() && gridModel_) {
    m.Row = gridModel_->GridRow(i.row());
    m.Col = i.column();
  }
  return m;
}

void SheetGrid::mousePressEvent(QMouseEvent* event) {
  const GridMouse m = MouseAt(event->position().toPoint(), event->button(), event->modifiers(),
                              event->globalPosition().toPoint());
  pressedOnCell_ = m.Row >= 0;
  // The right button only opens the sheet's menu; the cursor stays.
  if (event->button() != Qt::RightButton) QTableView::mousePressEvent(event);
  if (handlers_.MousePressed) handlers_.MousePressed(m);
  // A press on the number column that selected rows goes on selecting while
  // the mouse moves with the button held.
  draggingRows_ = event->button() == Qt::LeftButton && m.Col == 0 && m.Row >= 0 && !cellMode_;
}

void SheetGrid::mouseMoveEvent(QMouseEvent* event) {
  if (draggingRows_ && (event->buttons() & Qt::LeftButton)) {
    const GridMouse m = MouseAt(event->position().toPoint(), Qt::LeftButton, event->modifiers(),
                                event->globalPosition().toPoint());
    if (m.Row >= 0) ExtendRowSelection(m.Row);
    return;
  }
  QTableView::mouseMoveEvent(event);
}

void SheetGrid::mouseReleaseEvent(QMouseEvent* event) {
  const GridMouse m = MouseAt(event->position().toPoint(), event->button(), event->modifiers(),
                              event->globalPosition().toPoint());
  if (event->button() != Qt::RightButton) QTableView::mouseReleaseEvent(event);
  if (handlers_.MouseReleased) handlers_.MouseReleased(m);
  if (event->button() == Qt::LeftButton && pressedOnCell_ && m.Row >= 0 && handlers_.Clicked)
    handlers_.Clicked(m);
  pressedOnCell_ = false;
  draggingRows_ = false;
}

void SheetGrid::mouseDoubleClickEvent(QMouseEvent* event) {
  const GridMouse m = MouseAt(event->position().toPoint(), event->button(), event->modifiers(),
                              event->globalPosition().toPoint());
  if (event->button() != Qt::RightButton) QTableView::mouseDoubleClickEvent(event);
  if (event->button() == Qt::LeftButton && handlers_.DoubleClicked) handlers_.DoubleClicked(m);
}

SheetBody MakeSheetBody(QWidget* window, const QString& gridName) {
  SheetBody b;
  b.Body = new QWidget(window);
  auto* layout = new QVBoxLayout(b.Body);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->setSpacing(4);
  b.Header = new HeaderInfoPanel(b.Body);
  b.Header->hide();
  b.Grid = new SheetGrid(b.Body);
  b.Grid->setObjectName(gridName);
  layout->addWidget(b.Header);
  layout->addWidget(b.Grid, 1);
  return b;
}

QSize SizeInWorkspace(const TScreenMetrics& screen, int width, int height) {
  return {std::max(120, std::min(width, screen.MainWidth)),
          std::max(80, std::min(height, screen.MainHeight))};
}

int WidthShowing(const SheetGrid& grid, int columns, const QWidget& window, const QWidget& body) {
  int width = 0;
  for (int c = 0; c < columns && grid.model() && c < grid.model()->columnCount(); ++c)
    if (!grid.isColumnHidden(c)) width += grid.columnWidth(c);
  const QStyle* st = grid.style();
  width += 2 * grid.frameWidth() + st->pixelMetric(QStyle::PM_ScrollBarExtent);
  const QMargins m = body.layout() ? body.layout()->contentsMargins() : QMargins();
  width += m.left() + m.right();
  // The window's own frame around its body.
  const int frame = window.isVisible() ? window.width() - body.width()
                                       : 2 * st->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth);
  return width + std::max(frame, 0) + 4;
}

}  // namespace orvane::gui
