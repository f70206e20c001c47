// The geometry of a sheet's grid and window as the layout rules give it, in
// pixels, so that a window only has to apply it: column widths, the natural
// width, grid and window sizes, fixed rows and where the cursor goes.
#pragma once

#include <vector>

namespace orvane {

// What the layout depends on outside the case: the grid's font size and row
// height, and the client size of the main window the sheet lives in.
struct TScreenMetrics {
  int FontSize = 8;
  int RowHeight = 19;
  int MainWidth = 1024;
  int MainHeight = 768;
};

struct TGridLayout {
  std::vector<int> ColPixels;
  int NaturalWidth = 0;  // what the columns need
  int GridWidth = 0;
  int GridHeight = 0;
  int GridTop = 5;
  int RowCount = 0;  // grid rows, fixed rows included
  int FixedRows = 1;
  int WindowWidth = 0;
  int WindowHeight = 0;
  int CursorRow = 1;  // 0 leaves the cursor where it is
  bool CellMode = true;
  bool EditingAllowed = true;  // editing and row selection of the grid
  bool SkipNextEdit = false;   // the grid may post a stale edit while the layout changes
  // The columns 0 .. InSight-1 that the window shows whole when it opens
  // (the Full Name column of an expert's or decision maker's sheet starts
  // off-screen, the Realization before it is in sight); 0: all of them.
  int InSight = 0;
};

// Grid size after the user resized the window (AdjustHeight).
struct TGridSize {
  int Width = 0;
  int Height = 0;
};

}  // namespace orvane
