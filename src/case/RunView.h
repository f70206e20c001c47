// A case of its own holding what a run of another case works on: the analyses
// that repeat runs with some seed items hidden (cross-validation, the
// comparison of weight methods, leave-k-out robustness) work on such a view,
// one per thread, and leave the case they came from untouched.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "case/Globals.h"

namespace orvane {

// Whether an item of `c` takes part in a run: it is in the item list and not
// excluded by filtering (a mark of the robustness analysis does not exclude).
bool TakesPartInRun(const TCase& c, const TItemRec& item);

// Records of the case that a view leaves out besides those a run leaves out.
struct TLeftOut {
  std::vector<const TItemRec*> Items;
  std::vector<const TExpertRec*> Experts;
};

// The quantile set, the items and experts that take part in a run of `c`
// (neither set aside nor excluded by filtering; the marks a robustness
// analysis put on the items without realisation do not exclude them), each
// expert's assessments of those items in its own list order, the run settings
// and the file names. Decision makers, the set-aside records and the snapshot
// are not taken; the experts are counted and the assessment map is built. The
// item records keep their intrinsic ranges. The records in `leftOut` are not
// taken either. Throws std::bad_alloc.
std::unique_ptr<TCase> RunViewOf(const TCase& c, const TLeftOut& leftOut = {});

// About the memory a view of `c` takes: its records.
std::size_t ViewBytes(const TCase& c);

}  // namespace orvane
