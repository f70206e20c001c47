// A grid source built from literal cell texts, for the text report tests: the
// export form of a cell is its text as given, the screen form that text
// trimmed, so a test sees when the report asks for the wrong form.
#pragma once

#include <string>
#include <vector>

#include "sheets/GridSource.h"

namespace orvane::test {

class FakeGrid final : public TGridSource {
 public:
  FakeGrid(std::vector<std::vector<std::string>> rows, int fixedRows)
      : rows_(std::move(rows)),
        fixed_(fixedRows),
        widths_(rows_.empty() ? 0 : rows_[0].size(), 10) {}

  TSheetKind kind = TSheetKind::Experts;
  TRowRange selection;
  bool resultView = false;
  THeaderInfo header;
  bool exporting = false;
  int exportingCalls = 0;

  // Hides a column the way a narrowed grid column does: 8 pixels or less.
  void SetPixelWidth(int col, int pixels) { widths_[col] = pixels; }

  TSheetKind Kind() const override { return kind; }
  int ColCount() const override { return static_cast<int>(widths_.size()); }
  int RowCount() const override { return static_cast<int>(rows_.size()); }
  int FixedRows() const override { return fixed_; }
  int ColWidthChars(int col) const override { return widths_[col] > 8 ? widths_[col] : 0; }
  int ColWidthPixels(int col, int) const override { return widths_[col]; }
  TCell Cell(int col, int row, TCellForm form) const override {
    std::string text = rows_[row][col];
    if (form == TCellForm::Screen || !exporting) {
      const auto first = text.find_first_not_of(' ');
      const auto last = text.find_last_not_of(' ');
      text = first == std::string::npos ? "" : text.substr(first, last - first + 1);
    }
    return {text};
  }
  TRowRange Selection() const override { return selection; }
  bool ShowsResultView() const override { return resultView; }
  THeaderInfo HeaderInfo() const override { return header; }
  void SetExporting(bool on) override {
    exporting = on;
    ++exportingCalls;
  }
  bool IsExporting() const override { return exporting; }

 private:
  std::vector<std::vector<std::string>> rows_;
  int fixed_;
  std::vector<int> widths_;
};

}  // namespace orvane::test
