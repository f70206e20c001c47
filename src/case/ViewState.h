// What the sheets and the run window share about the views: which result the
// sheets show, the current record and the window flags. A plain struct of the
// core, so that the run control and the cell builders work without windows.
#pragma once

#include "case/Globals.h"

namespace orvane {

// ExpertsView values.
inline constexpr Int16 ExpertsDataView = 0;
inline constexpr Int16 ExpertsScoresView = 2;
inline constexpr Int16 ExpertsRobustnessView = 4;

// ResultMode values.
inline constexpr Int16 ResultData = 0;
inline constexpr Int16 ResultSolution = 1;
inline constexpr Int16 ResultBilinearLoss = 3;
inline constexpr Int16 ResultRobustness = 4;

struct TWindowFlags {
  bool ItemsSheetOpen = false;
  bool ItemsSheetActive = false;
  bool BoundSheetOpen = false;
  bool BoundSheetActive = false;
  bool ExpertsSheetOpen = false;
  bool ExpertsSheetActive = false;
};

struct TViewState {
  Int16 ResultMode = ResultData;
  Int16 LayoutResultMode = -1;
  Int16 ExpertsView = ExpertsDataView;
  Int16 LayoutExpertsView = -1;
  TExpertRec* CurrentExpert = nullptr;  // not owned
  TWindowFlags Flags;
  bool ItemsExporting = false;    // the items sheets' export flag
  bool ExpertsExporting = false;  // the experts sheet's export flag
  // When set, the next cell-edit commit of that kind of sheet is ignored and
  // the flag cleared: the grid may post a stale edit while the layout changes.
  // Records changed after the last run: the result tables show that run,
  // not the case as it is now, and say so until the next RUN.
  bool ResultsOutdated = false;
  bool ItemsSkipNextEdit = false;
  bool ExpertsSkipNextEdit = false;
  // Set when a delete confirmation opens: the release of the key that
  // answered it reaches the sheet afterwards, and the next release of Enter,
  // Insert or V in that kind of sheet only clears the flag.
  bool ItemsSwallowNextKey = false;
  bool ExpertsSwallowNextKey = false;
};

}  // namespace orvane
