/*
 * Keeps typed values row by row and turns them into text at the moment a cell is asked for. Two
 * heading rows come before the data, so grid row 2 is data row 0. The number format is held by
 * reference: it must outlive the table, and a change to it shows in the next cell read.
 */
#include "reports/ResultTable.h"

#include <cmath>

#include "case/Utils.h"
#include "sheets/CellText.h"

namespace orvane {

TResultTable::TResultTable(std::vector<TTableColumn> columns, THeaderInfo header,
                           const TNumFormat& format)
    : columns_(std::move(columns)), header_(std::move(header)), format_(format) {}

void TResultTable::AddRow(std::vector<TTableValue> values) {
  // A short row is filled with empty values and a long one cut, so every column index is valid in
  // every row.
  values.resize(columns_.size());
  rows_.push_back(std::move(values));
}

const TTableValue& TResultTable::Value(int col, int r) const {
  return rows_[static_cast<std::size_t>(r)][static_cast<std::size_t>(col)];
}

int TResultTable::ColWidthChars(int col) const {
  if (col < 0 || col >= ColCount()) return 0;
  return Width(columns_[static_cast<std::size_t>(col)].Chars);
}

int TResultTable::ColWidthPixels(int col, int fontSize) const {
  const int chars = ColWidthChars(col);
  // Ten characters at font size 12 give 11 * 10 = 110 pixels.
  return chars == 0 ? 0 : (chars + 1) * (fontSize - 2);
}

TCell TResultTable::Cell(int col, int row, TCellForm form) const {
  if (col < 0 || col >= ColCount() || row < 0 || row >= RowCount()) return {};
  const TTableColumn& column = columns_[static_cast<std::size_t>(col)];
  // Export form needs both the caller's request and the table's export flag.
  const bool exporting = form == TCellForm::Export && exporting_;
  // NoWidth is tested first because Width would turn -1 into the field width.
  const int exportWidth = column.ExportWidth == TTableColumn::NoWidth ? sheets::NoExportWidth
                                                                      : Width(column.ExportWidth);
  TCell cell;
  if (row < 2) {
    cell.Text = sheets::ForForm(column.Heading[row], exportWidth, exporting);
    cell.Bold = true;
    return cell;
  }
  const TTableValue& v = Value(col, row - 2);
  switch (v.Kind) {
    case TTableValue::Text:
      cell.Text = v.Words;
      break;
    case TTableValue::Real:
      if (std::isfinite(v.Number) && IsPresent(v.Number))
        cell.Text = FormatNumber(v.Number, format_);
      break;
    case TTableValue::Count:
      cell.Text = sheets::RightAligned(v.Whole, Width(column.Chars));
      break;
    case TTableValue::Empty:
      break;
  }
  cell.Text = sheets::ForForm(std::move(cell.Text), exportWidth, exporting);
  return cell;
}

}  // namespace orvane
