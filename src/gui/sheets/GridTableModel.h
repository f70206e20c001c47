// One table model for both sheet kinds: a QAbstractTableModel over the core's
// TGridSource. Every cell is asked of the core when it is drawn or edited;
// the model keeps only the row and column counts it last reported, and turns
// the sheet's change notifications into the signals the views repaint by.
// The sheet's fixed heading rows are the horizontal header; data rows follow.
#pragma once

#include <QAbstractTableModel>
#include <functional>
#include <string>

#include "sheets/GridSource.h"

namespace orvane::gui {

// What a cell allows, asked of the sheet's core model (grid coordinates).
struct CellRules {
  std::function<bool(int col, int row)> CanSelect;
  std::function<bool(int col, int row)> CanEdit;
  // The editor's text for the cell; true when the records may have changed.
  std::function<bool(int col, int row, const std::string& text)> Commit;
};

class GridTableModel final : public QAbstractTableModel, public IGridObserver {
  Q_OBJECT

 public:
  GridTableModel(TGridSource& source, CellRules rules, QObject* parent = nullptr);
  ~GridTableModel() override;

  TGridSource& Source() { return source_; }
  int FixedRows() const { return fixed_; }
  // Grid row of a model row and back.
  int GridRow(int modelRow) const { return modelRow + fixed_; }
  int ModelRow(int gridRow) const { return gridRow - fixed_; }

  // Brings the counts in step with the sheet (rows added or dropped at the
  // end, a new view) and repaints every cell.
  void Sync();

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;

  // IGridObserver
  void RowsInserted(int firstRow, int count) override;
  void RowsRemoved(int firstRow, int count) override;
  void CellsChanged(int firstRow, int lastRow) override;
  void LayoutChanged() override;

 Q_SIGNALS:
  // A commit changed the records: the other sheets repaint too.
  void RecordsChanged();

 private:
  int DataRows() const;

  TGridSource& source_;
  CellRules rules_;
  int rows_ = 0;  // data rows last reported
  int cols_ = 0;
  int fixed_ = 1;
};

}  // namespace orvane::gui
