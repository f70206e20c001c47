// The DM optimisation: the candidate significance levels from the experts'
// calibrations, and the level whose decision maker scores best, searched
// level by level or incrementally (LevelSearch.h).
#pragma once

#include <vector>

#include "case/Globals.h"

namespace orvane {

struct TEngine;

// Global and item weights depend on the significance level; equal and user
// weights do not.
inline bool UsesLevels(Int16 method) { return method == WeightGlobal || method == WeightItem; }

void BuildCandidateLevels(TCase& c, TEngine& eng);
bool LevelInRange(TCase& c, TEngine& eng, bool rebuild);
// The optimisation as written: every candidate level weighted, combined and
// scored in turn. A level whose weights fail ends the search there and the
// best level below it is kept (TEngine::SearchStop says where); only a failure at
// the first level, alpha 0, is the run's error.
TRunCode OptimiseDecisionMaker(TCase& c, TEngine& eng);
// The same search made incrementally (LevelSearch.h), then the chosen level
// weighted and combined as OptimiseDecisionMaker leaves it; the scores of the
// levels differ only in rounding. Falls back to OptimiseDecisionMaker for
// weights it cannot follow. Within a run (RunEngine) only.
TRunCode OptimiseByLevelSearch(TCase& c, TEngine& eng);

// BuildCandidateLevels: an expert's calibration as a candidate level, and the
// candidates from the experts' ones.
float CandidateCalibration(long double seeds, float power, float info, bool chiSquareNew, int n);
std::vector<float> DistinctAscending(std::vector<float> scores);

// Whether a DM's seed count, which is counted over its slots, counts exactly
// its records of the run's items: mapped[slot] marks their slots, and every
// other record of the DM must be of an item the filter sets aside.
bool DmCountsOnlyRunItems(const TCase& c, const TExpertRec& dm, const std::vector<char>& mapped);

}  // namespace orvane
