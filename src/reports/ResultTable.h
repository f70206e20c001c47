// A table of analysis results as a grid: the tables of cross-validation, the
// comparison of weight methods and leave-k-out robustness are built from their
// results, row by row, and shown by a window or written as a boxed text report
// like the result tables of the sheets. Numbers are kept as numbers and
// formatted in the program's number format whenever a cell is asked for.
#pragma once

#include <string>
#include <vector>

#include "case/NumFormat.h"
#include "sheets/GridSource.h"

namespace orvane {

struct TTableColumn {
  std::string Heading[2];
  // Characters of the column and of its export form; 0 takes the field width
  // of the number format. An export width of NoWidth leaves the cell as it is.
  int Chars = 0;
  int ExportWidth = 0;
  static constexpr int NoWidth = -1;
};

// A cell: empty, a text, a real (empty when it is NaN or missing) or a count
// right-aligned in the column.
struct TTableValue {
  enum TKind { Empty, Text, Real, Count };
  TKind Kind = Empty;
  std::string Words;
  float Number = 0;
  long Whole = 0;

  static TTableValue Of(std::string text) { return {Text, std::move(text), 0, 0}; }
  static TTableValue Of(float x) { return {Real, {}, x, 0}; }
  static TTableValue OfCount(long n) { return {Count, {}, 0, n}; }
};

class TResultTable final : public TGridSource {
 public:
  TResultTable(std::vector<TTableColumn> columns, THeaderInfo header, const TNumFormat& format);

  void AddRow(std::vector<TTableValue> values);
  const std::vector<TTableColumn>& Columns() const { return columns_; }
  // The value of data row r (0-based, headings not counted) in column col.
  const TTableValue& Value(int col, int r) const;
  int DataRows() const { return static_cast<int>(rows_.size()); }

  TSheetKind Kind() const override { return TSheetKind::Experts; }
  int ColCount() const override { return static_cast<int>(columns_.size()); }
  int RowCount() const override { return 2 + DataRows(); }
  int FixedRows() const override { return 2; }
  int ColWidthChars(int col) const override;
  int ColWidthPixels(int col, int fontSize) const override;
  TCell Cell(int col, int row, TCellForm form) const override;
  TRowRange Selection() const override { return {}; }
  bool ShowsResultView() const override { return true; }
  THeaderInfo HeaderInfo() const override { return header_; }
  void SetExporting(bool on) override { exporting_ = on; }
  bool IsExporting() const override { return exporting_; }

 private:
  int Width(int chars) const { return chars > 0 ? chars : format_.FieldWidth; }

  std::vector<TTableColumn> columns_;
  std::vector<std::vector<TTableValue>> rows_;
  THeaderInfo header_;
  const TNumFormat& format_;
  bool exporting_ = false;
};

}  // namespace orvane
