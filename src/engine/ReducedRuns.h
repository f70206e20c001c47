// The reduced runs of a robustness analysis computed from what the full run
// left in the case, without changing it: each reduced run is a function of
// the full run's records and of the record left out, so the runs go to
// several threads and give the same rows whatever their number. What does not
// change between the full run and a reduced run is taken over: on items the
// other items' ranges, informations and combination plans; on experts the
// experts' calibration counts, the informations of the items whose range
// stays, and each plan without the left-out expert's points.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/RunEngine.h"

namespace orvane {

struct TReducedRow {
  TRunCode Code = RunOk;
  // The run needs the step-by-step search (weights the incremental search
  // does not follow): the driver makes it on the case.
  bool Deferred = false;
  TRobustRec Row;
};

struct TReducedRuns {
  // False when the case is laid out in a way these runs do not follow; the
  // driver then makes every reduced run on the case as written.
  bool Applies = false;
  bool Cancelled = false;
  // In the driver's order: experts 1 .. ExpertCount, or the seed items in
  // slot order. A row after one that failed or was deferred may be missing.
  std::vector<TReducedRow> Rows;
  std::vector<int> Records;  // the expert or item slot of each row
};

// Called on the calling thread while the rows are computed: `done` rows are
// finished and the first unfinished one is named `what`. False stops them.
using TRowProgress = std::function<bool(int done, const std::string& what)>;

// Call right after the full run with the scratch DM made (at ExpertCount + 1,
// the full DM above it) and the map of the full run in AssessMap.
TReducedRuns ComputeReducedRuns(const TCase& c, const TEngine& eng, bool onExperts,
                                const TRowProgress& progress);

}  // namespace orvane
