// A generated study for the tests that need a case larger than a fixture:
// experts with their own bias and confidence give quantiles around the truth
// of every item.
#pragma once

#include <initializer_list>
#include <memory>

#include "case/Globals.h"

namespace orvane::test {

// A case of `experts` experts and `items` items (items 1, 3, 4, 5, 7, 8, ...
// are seed items: the odd ones and every fourth; LOG and UNI alternate),
// with quantiles at 5 %, 50 % and 95 % drawn from a fixed seed: the same
// arguments give the same case.
std::unique_ptr<TCase> GeneratedStudy(int experts, int items, unsigned seed = 7);

// A generated study whose best calibrated expert (by a run at level 0) left
// the questions of items `skipped` unanswered, as real panels do: at that
// expert's level it alone has weight. The case has passed the Calculate
// check; `best` gets the expert's slot.
struct TSkippedStudy {
  std::unique_ptr<TCase> Case;
  int Best = 0;
};
TSkippedStudy StudyWhoseBestExpertSkipped(int experts, int items, unsigned seed,
                                          std::initializer_list<int> skipped);

}  // namespace orvane::test
