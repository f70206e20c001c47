/*
 * Presents a core grid to Qt's item views, translating between model rows, which start at 0 below
 * the headings, and grid rows, which count the headings too. Reads go from data, headerData and
 * flags straight to the source or the rules; edits go from setData to the Commit rule. The source
 * reports its own changes through the observer calls, and those that touch rows or layout end in
 * Sync, which settles any difference left. After construction the stored counts change only
 * between the matching begin and end calls, because views rely on them agreeing with what was
 * announced.
 */
#include "gui/sheets/GridTableModel.h"

#include <QApplication>
#include <QBrush>
#include <QColor>
#include <QFont>
#include <QPalette>

#include "gui/common/QtPrompts.h"

namespace orvane::gui {

namespace {

// The heading rows in the smaller bold font of the headings.
QString Trimmed(const std::string& text) { return FromCase(text).trimmed(); }

}  // namespace

// The source is held by reference and must outlive this model, whose destructor still calls it to
// unregister. The counts are read before registering, so the first notification is measured
// against them.
GridTableModel::GridTableModel(TGridSource& source, CellRules rules, QObject* parent)
    : QAbstractTableModel(parent), source_(source), rules_(std::move(rules)) {
  fixed_ = source_.FixedRows();
  rows_ = DataRows();
  cols_ = source_.ColCount();
  source_.AddObserver(this);
}

GridTableModel::~GridTableModel() { source_.RemoveObserver(this); }

// A source with fewer rows than headings, say 1 row against 2 fixed ones, gives 0 and not -1.
int GridTableModel::DataRows() const {
  return std::max(0, source_.RowCount() - source_.FixedRows());
}

void GridTableModel::Sync() {
  const int fixed = source_.FixedRows();
  const int cols = source_.ColCount();
  const int rows = DataRows();
  // Another heading or column count changes what existing indexes mean, so the views are reset,
  // which also drops their current index and selection. A mere difference in rows keeps both where
  // it can.
  if (fixed != fixed_ || cols != cols_) {
    beginResetModel();
    fixed_ = fixed;
    cols_ = cols;
    rows_ = rows;
    endResetModel();
    return;
  }
  // The difference is reported at the end of the table: going from 5 rows to 8 announces rows 5 to
  // 7.
  if (rows > rows_) {
    beginInsertRows(QModelIndex(), rows_, rows - 1);
    rows_ = rows;
    endInsertRows();
  } else if (rows < rows_) {
    beginRemoveRows(QModelIndex(), rows, rows_ - 1);
    rows_ = rows;
    endRemoveRows();
  }
  // Equal counts do not mean equal content, so headings and cells are announced as changed even
  // when no row came or went.
  Q_EMIT headerDataChanged(Qt::Horizontal, 0, std::max(0, cols_ - 1));
  if (rows_ > 0 && cols_ > 0) Q_EMIT dataChanged(index(0, 0), index(rows_ - 1, cols_ - 1));
}

int GridTableModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : rows_;
}

int GridTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : cols_;
}

QVariant GridTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rows_ || index.column() >= cols_) return {};
  const int col = index.column();
  const int row = GridRow(index.row());
  switch (role) {
    case Qt::DisplayRole:
      return FromCase(source_.Cell(col, row, TCellForm::Screen).Text).trimmed();
    case Qt::EditRole:
      // The edit text of a cell is its display text, without the blanks that
      // align a number in its field.
      return Trimmed(source_.Cell(col, row, TCellForm::Screen).Text);
    case Qt::ForegroundRole: {
      const TCell cell = source_.Cell(col, row, TCellForm::Screen);
      switch (cell.Colour) {
        case TCellColour::Purple:
          return QBrush(QColor(128, 0, 128));
        case TCellColour::Grey:
          return QBrush(QApplication::palette().color(QPalette::Disabled, QPalette::WindowText));
        case TCellColour::Normal:
          break;
      }
      return QBrush(QApplication::palette().color(QPalette::Active, QPalette::WindowText));
    }
    case Qt::FontRole: {
      QFont font;
      font.setBold(source_.Cell(col, row, TCellForm::Screen).Bold);
      return font;
    }
    case Qt::BackgroundRole:
      // The number column is a fixed column, drawn like the headings.
      if (col == 0) return QBrush(QApplication::palette().color(QPalette::Button));
      return {};
    case Qt::TextAlignmentRole: {
      // The core pads numbers on the left to line them up in their field;
      // in a proportional font the same is done by aligning them right.
      const std::string text = source_.Cell(col, row, TCellForm::Screen).Text;
      // A leading blank is the sign of padding: "  3.5" goes right, "Name" goes left.
      const bool padded = !text.empty() && text.front() == ' ';
      return QVariant::fromValue((padded ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    }
    default:
      return {};
  }
}

QVariant GridTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= cols_) {
    // Row labels are grid rows: with 2 heading rows the first data row is labelled 2.
    if (orientation == Qt::Vertical && role == Qt::DisplayRole) return section + fixed_;
    return QAbstractTableModel::headerData(section, orientation, role);
  }
  switch (role) {
    case Qt::DisplayRole: {
      QStringList lines;
      for (int r = 0; r < fixed_; ++r)
        lines << FromCase(source_.Cell(section, r, TCellForm::Screen).Text).trimmed();
      return lines.join(QLatin1Char('\n'));
    }
    case Qt::TextAlignmentRole:
      return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::FontRole: {
      QFont font;
      font.setBold(true);
      // The floor also covers a font sized in pixels, for which pointSizeF returns -1.
      font.setPointSizeF(std::max(6.0, font.pointSizeF() - 1.0));
      return font;
    }
    default:
      return {};
  }
}

Qt::ItemFlags GridTableModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  const int col = index.column();
  const int row = GridRow(index.row());
  Qt::ItemFlags f = Qt::ItemIsEnabled;
  // A rule that was not supplied denies: the cell is then enabled but cannot be selected or
  // edited.
  if (rules_.CanSelect && rules_.CanSelect(col, row)) f |= Qt::ItemIsSelectable;
  if (rules_.CanEdit && rules_.CanEdit(col, row)) f |= Qt::ItemIsEditable;
  return f;
}

bool GridTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (role != Qt::EditRole || !index.isValid() || !rules_.Commit) return false;
  const int row = GridRow(index.row());
  if (!rules_.Commit(index.column(), row, ToCase(value.toString()))) return false;
  // No dataChanged: the view would put the stored text back into the editor
  // while the user is still typing in it. The sheet repaints its cells.
  Q_EMIT RecordsChanged();
  return true;
}

void GridTableModel::RowsInserted(int firstRow, int count) {
  // The caller gives a grid row: with 2 heading rows, grid row 5 is model row 3. Clamping to rows_
  // still permits an append.
  const int first = std::clamp(ModelRow(firstRow), 0, rows_);
  if (count <= 0) return;
  beginInsertRows(QModelIndex(), first, first + count - 1);
  rows_ += count;
  endInsertRows();
  Sync();
}

void GridTableModel::RowsRemoved(int firstRow, int count) {
  const int first = std::clamp(ModelRow(firstRow), 0, rows_);
  // Qt needs the removed rows to exist, so the count is cut: 4 rows from model row 3 of 5 removes
  // only 2.
  const int n = std::min(count, rows_ - first);
  if (n <= 0) return;
  beginRemoveRows(QModelIndex(), first, first + n - 1);
  rows_ -= n;
  endRemoveRows();
  Sync();
}

void GridTableModel::CellsChanged(int firstRow, int lastRow) {
  const int first = std::clamp(ModelRow(firstRow), 0, std::max(0, rows_ - 1));
  // The last row is kept from falling before the first. With no rows both become 0, and the test
  // below then emits nothing.
  const int last = std::clamp(ModelRow(lastRow), first, std::max(0, rows_ - 1));
  if (rows_ > 0 && cols_ > 0) Q_EMIT dataChanged(index(first, 0), index(last, cols_ - 1));
}

void GridTableModel::LayoutChanged() { Sync(); }

}  // namespace orvane::gui
