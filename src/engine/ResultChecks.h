// What the results of a finished run must be before anyone reads them: every
// item's intrinsic range holds the values it was built from, the decision
// maker's quantiles do not decrease and lie in the range, no information is
// negative and every score and weight is a finite number.
#pragma once

#include <optional>
#include <string>

#include "case/Globals.h"
#include "engine/RunCalc.h"

namespace orvane {

// The first result of the run that breaks one of the rules: the record (an
// expert, or the DM at ExpertCount + 1; 0 when the rule is about an item
// alone), the item slot (0 when the rule is about a record alone) and which
// rule it breaks.
struct TInvalidResult {
  int Expert = 0;
  int Item = 0;
  std::string Rule;
};

// Checks the run whose DM is at ExpertCount + 1, over the items and records
// the run used (items up to the first empty slot, experts 1 .. ExpertCount).
// Without `everyAssessment` the experts' assessments are left out (their
// informations and item weights, and whether each lies in the range): the
// check then costs little more than a pass over the items and records.
std::optional<TInvalidResult> FindInvalidResult(const TCase& c, const TEngine& eng,
                                                bool everyAssessment = true);

// The first item whose intrinsic range is not finite or does not hold the
// values of the experts' valid assessments (and the realisation).
std::optional<TInvalidResult> FindRangeProblem(const TCase& c, const TEngine& eng);

// The problem to report for a result that breaks a rule.
TPrecisionProblem ProblemOf(const TCase& c, const TInvalidResult& r);

}  // namespace orvane
