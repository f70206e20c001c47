// What a sheet's grid looks like to the text report and to a future window:
// the columns and their widths, the rows, the cell texts in screen or export
// form with their colour, the selected rows and the header information.
// Both sheet models (experts sheet, items sheets) implement it.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "case/Defs.h"

namespace orvane {

enum class TSheetKind { Items, Experts };

// Screen: the cell as drawn. Export: every cell with an export width fitted
// to exactly that many characters, so that the columns of successive rows line
// up in the text report.
enum class TCellForm { Screen, Export };

// Normal: the window-text colour. Purple (RGB 128, 0, 128): a negative
// realisation on a LOG item. Grey (the inactive-caption-text colour): a record
// shown as excluded by filtering.
enum class TCellColour { Normal, Purple, Grey };

struct TCell {
  std::string Text;
  TCellColour Colour = TCellColour::Normal;
  bool Bold = false;  // data cells drawn in bold; heading rows are always bold

  friend bool operator==(const TCell&, const TCell&) = default;
};

// First and last selected grid rows (0 when nothing is selected).
struct TRowRange {
  int First = 0;
  int Last = 0;
};

// What the header information lines above a result table are made of. When
// Present is false no line is written. The settings are the run settings
// (experts sheet) or the bound decision maker's settings (items sheet).
struct THeaderInfo {
  bool Present = false;
  TSheetKind Kind = TSheetKind::Items;
  std::string Title;  // line 1; may be empty on the experts sheet
  bool BayesianUpdates = false;
  Int16 WeightMethod = WeightGlobal;
  bool DmOptimisation = false;
  float SignificanceLevel = 0;
  float CalibrationPower = 1;
  // The case changed after the run the table shows (a line says so).
  bool Outdated = false;
  // Tables of analyses say what they show in lines of their own, written
  // instead of the three lines above when there are any.
  std::vector<std::string> OwnLines;
};

// Takes the settings of the header lines from the run settings or from a
// decision maker's settings, which hold them under the same names.
template <class Settings>
void SetHeaderSettings(THeaderInfo& info, const Settings& s) {
  info.BayesianUpdates = s.BayesianUpdates;
  info.WeightMethod = s.WeightMethod;
  info.DmOptimisation = s.DmOptimisation;
  info.SignificanceLevel = s.SigLevelInForce;
  info.CalibrationPower = s.CalibrationPower;
}

// Told what changed in a sheet, so that every view of it repaints exactly that
// and none keeps a stale row count. Rows are grid rows.
class IGridObserver {
 public:
  virtual ~IGridObserver() = default;
  virtual void RowsInserted(int firstRow, int count) = 0;
  virtual void RowsRemoved(int firstRow, int count) = 0;
  virtual void CellsChanged(int firstRow, int lastRow) = 0;
  // Columns, widths, fixed rows or the view itself changed: everything is read again.
  virtual void LayoutChanged() = 0;
};

// Rows and columns are 0-based grid coordinates including the fixed heading
// rows. The answers always describe the sheet's current view.
class TGridSource {
 public:
  virtual ~TGridSource() = default;

  // Observers are not owned; an observer removes itself before it goes.
  void AddObserver(IGridObserver* o) { observers_.push_back(o); }
  void RemoveObserver(IGridObserver* o) {
    observers_.erase(std::remove(observers_.begin(), observers_.end(), o), observers_.end());
  }
  // What the commands that change a sheet's records announce.
  void NotifyRowsInserted(int firstRow, int count) {
    for (IGridObserver* o : Observers()) o->RowsInserted(firstRow, count);
  }
  void NotifyRowsRemoved(int firstRow, int count) {
    for (IGridObserver* o : Observers()) o->RowsRemoved(firstRow, count);
  }
  void NotifyCellsChanged(int firstRow, int lastRow) {
    for (IGridObserver* o : Observers()) o->CellsChanged(firstRow, lastRow);
  }
  void NotifyLayoutChanged() {
    for (IGridObserver* o : Observers()) o->LayoutChanged();
  }

  virtual TSheetKind Kind() const = 0;
  virtual int ColCount() const = 0;
  virtual int RowCount() const = 0;  // grid rows, fixed rows included
  virtual int FixedRows() const = 0;
  // Display width in characters; 0 for a hidden column.
  virtual int ColWidthChars(int col) const = 0;
  // Display width in pixels for a grid font of fontSize points; a column of 8
  // pixels or less counts as hidden.
  virtual int ColWidthPixels(int col, int fontSize) const = 0;
  bool ColVisible(int col, int fontSize = 8) const { return ColWidthPixels(col, fontSize) > 8; }

  virtual TCell Cell(int col, int row, TCellForm form) const = 0;
  std::string CellText(int col, int row, TCellForm form) const { return Cell(col, row, form).Text; }

  // The rows the user selected; the report honours them only outside result views.
  virtual TRowRange Selection() const = 0;
  virtual bool ShowsResultView() const = 0;

  virtual THeaderInfo HeaderInfo() const = 0;

  // The sheet kind's export flag (in the shared view state): while it is set,
  // the sheet's cell builder returns the export form.
  virtual void SetExporting(bool on) = 0;
  virtual bool IsExporting() const = 0;

 private:
  // A copy, so that an observer may remove itself while being told.
  std::vector<IGridObserver*> Observers() const { return observers_; }
  std::vector<IGridObserver*> observers_;
};

}  // namespace orvane
