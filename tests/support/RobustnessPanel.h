// The small panel of the robustness tests: four experts, five seed items
// and two target items, LOG and UNI, with quantiles 5/50/95.
#pragma once

#include <memory>
#include <set>
#include <string>

#include "case/Globals.h"

namespace orvane::test {

// The panel without the records named in `without` (item or expert ids);
// the items and experts named in `filtered` carry the filter mark.
std::unique_ptr<TCase> RobustnessPanel(const std::set<std::string>& without = {},
                                       const std::set<std::string>& filtered = {});

// The row a reduced run gives, from a plain run of a copy without the records:
// the informations and combined score of `reduced`'s DM (its newest record),
// and that DM's relative information to `full`'s DM on the full run's ranges,
// item by item (matched by id) over the items of `full` not named in `skip`.
TRobustRec RowAgainstFullDm(const TCase& full, const TCase& reduced,
                            const std::set<std::string>& skip);

// The five values of two rows are the same.
void ExpectSameRow(const TRobustRec& got, const TRobustRec& want);

}  // namespace orvane::test
