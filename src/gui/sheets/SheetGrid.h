// The grid of a sheet window: a QTableView over GridTableModel that works in
// the sheets' two modes (cell mode: the editor always open on the current
// cell; row mode: whole rows and ranges selected, nothing edited), hands the
// sheet's keys as they are pressed, and every mouse press, click and double
// click (also those on the open editor) to its sheet, and lets the sheet
// decide where a cursor move ends. Cells are grid coordinates here. A key
// release does nothing: the release of a key pressed in a dialog reaches the
// grid that gets the focus back, and must not act there.
#pragma once

#include <QPointer>
#include <QStyledItemDelegate>
#include <QTableView>
#include <functional>
#include <vector>

#include "case/Prompts.h"
#include "gui/sheets/GridTableModel.h"
#include "sheets/GridSource.h"
#include "sheets/ItSheet.h"

namespace orvane::gui {

// A cursor move of the grid, before the sheet's rules apply.
enum class GridMove { Next, Previous, Left, Right, Up, Down, Home, End, PageUp, PageDown, Other };

// A key pressed in the grid or its editor. The platform's sequences are told
// by their meaning: Copy comes as Ctrl+C, Cut as Ctrl+X, Paste as Ctrl+V and
// Undo as Ctrl+Z, whatever keys the platform binds them to.
struct GridKey {
  int Key = 0;
  Qt::KeyboardModifiers Modifiers;
  bool EditorOpen = false;
  // The grid has moved its cursor for this key already (Up, Down).
  bool Moved = false;
};

struct GridMouse {
  int Col = -1;  // -1: outside the cells
  int Row = -1;  // grid row; -1 outside
  Qt::MouseButton Button = Qt::NoButton;
  Qt::KeyboardModifiers Modifiers;
  QPoint GlobalPos;
};

// What the sheet answers for its grid.
struct GridHandlers {
  // Where a move from `from` ends (grid coordinates); `proposed` is where the
  // plain grid would go.
  std::function<TCursorPos(GridMove move, TCursorPos from, TCursorPos proposed)> Move;
  // True when the sheet took the key (it goes no further).
  std::function<bool(const GridKey&)> KeyPressed;
  std::function<void(const GridMouse&)> MousePressed;
  std::function<void(const GridMouse&)> MouseReleased;
  std::function<void(const GridMouse&)> Clicked;
  std::function<void(const GridMouse&)> DoubleClicked;
  // The selected rows changed (grid rows; 0 when nothing is selected).
  std::function<void(TRowRange)> SelectionChanged;
  // Cell mode: a character was typed on the current cell, which takes no
  // editor; true when the sheet told the user why (the key goes no further).
  std::function<bool(TCursorPos)> TypedIntoReadOnlyCell;
  // The user typed into the open editor (its text goes in when the cell is left).
  std::function<void()> EditorTextEdited;
};

// The cell editor: a line edit whose text goes to the records when the cell
// is left (Tab, Enter, another cell, another window): a number typed digit by
// digit is read whole, never as the prefix typed so far.
class CellDelegate final : public QStyledItemDelegate {
  Q_OBJECT

 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const override;
  void setEditorData(QWidget* editor, const QModelIndex& index) const override;
  void setModelData(QWidget* editor, QAbstractItemModel* model,
                    const QModelIndex& index) const override;
};

// A number cell refused `text`: the status bar says why when there is a hint
// for it (a comma for the decimal point).
void ShowRefusalHint(IPrompts& prompts, const std::string& text);

// The header information lines painted above a result table.
class HeaderInfoPanel final : public QWidget {
  Q_OBJECT

 public:
  explicit HeaderInfoPanel(QWidget* parent = nullptr);
  void SetLines(const std::vector<std::string>& lines);
  const QStringList& Lines() const { return lines_; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QStringList lines_;
};

class SheetGrid final : public QTableView {
  Q_OBJECT

 public:
  explicit SheetGrid(QWidget* parent = nullptr);

  void SetHandlers(GridHandlers handlers) { handlers_ = std::move(handlers); }
  GridTableModel* GridModel() const { return gridModel_; }
  void SetGridModel(GridTableModel* model);

  // Column widths in pixels; 8 or less hides the column.
  void SetColumnPixels(const std::vector<int>& pixels);

  // SetMyEditor: cell mode (true) or row mode (false).
  void SetCellMode(bool on);
  bool CellMode() const { return cellMode_; }
  // Editing and row selection off (the result views) or on.
  void SetEditingAllowed(bool on);
  bool EditingAllowed() const { return editingAllowed_; }

  // The current cell in grid coordinates ({0, 0} when there is none).
  TCursorPos Cursor() const;
  void SetCursor(TCursorPos pos);
  // Selects the grid rows first..last (row mode) and makes first current.
  void SelectRows(int first, int last);
  TRowRange SelectedRows() const;
  bool EditorOpen() const { return state() == QAbstractItemView::EditingState; }
  // Closes an open editor without handing its text over: the sheet changes
  // under it (rebinding, a new layout). CommitEditor first hands it over.
  void DropEditor();
  // Hands the open editor's typed text to the records, and shows the cell as
  // stored (a refused text gives way to the old value); the editor stays.
  // False when there was nothing to hand over.
  bool CommitEditor();
  // The open editor holds typed text not yet handed over.
  bool EditorModified() const;
  // The table shows its first column, now and once the window has taken its
  // new size (the cursor's cell stays in sight).
  void ScrollToStart();
  // Row mode: the rows from the last selection's first row to `row`.
  void ExtendRowSelection(int row);
  // Opens the editor on the current cell in cell mode, when it can be edited
  // and the grid has the focus.
  void OpenEditor();
  bool HasFocusWithin() const;

  // The delegate made the editor of the current cell.
  void EditorCreated(QWidget* editor);

  // Grid cell under a point of the viewport.
  GridMouse MouseAt(const QPoint& viewportPos, Qt::MouseButton button, Qt::KeyboardModifiers mods,
                    const QPoint& globalPos) const;

 protected:
  using QTableView::edit;
  QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
  void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;

 private:
  void ApplyModes();
  QModelIndex IndexOf(TCursorPos pos) const;
  // The key as the sheet takes it, or 0 for a key that is not the sheet's.
  static GridKey SheetKeyOf(QKeyEvent* event, bool editorOpen);
  bool ReportKey(const GridKey& key);
  // Enter in the open editor: its text goes in, then the sheet moves on.
  void EnterInEditor(QWidget* editor, QKeyEvent* event);
  void ForwardEditorMouse(QWidget* editor, QMouseEvent* event);

  GridTableModel* gridModel_ = nullptr;
  CellDelegate* delegate_ = nullptr;
  GridHandlers handlers_;
  bool cellMode_ = true;
  bool editingAllowed_ = true;
  bool pressedOnCell_ = false;
  int anchorRow_ = 0;          // first row of the last row selection
  bool draggingRows_ = false;  // a press on the number column selects as it moves
  QPointer<QWidget> watchedEditor_;
};

// The body of a sheet window: the header lines, hidden until a view has
// some, over the grid, which takes the rest of the window.
struct SheetBody {
  QWidget* Body = nullptr;
  HeaderInfoPanel* Header = nullptr;
  SheetGrid* Grid = nullptr;
};
SheetBody MakeSheetBody(QWidget* window, const QString& gridName);

// A window size that fits the work space the sheets' layouts were built for.
QSize SizeInWorkspace(const TScreenMetrics& screen, int width, int height);
// The width of a sheet window whose grid shows its columns 0 .. columns-1
// whole, with the frames, the margins and a vertical scroll bar.
int WidthShowing(const SheetGrid& grid, int columns, const QWidget& window, const QWidget& body);

}  // namespace orvane::gui
