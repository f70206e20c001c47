// The quantiles of chosen experts and items in long form, for scripts: one
// row per expert, item and level, the level as a fraction, a missing value
// as an empty cell. The experts and items are those the export dialog's
// lists tick, in their order.
#pragma once

#include <string>

#include "case/Globals.h"
#include "reports/ItemsBox.h"

namespace orvane {

// The CSV text, "expert,item,level,value" and a row per quantile of each
// pair of a ticked expert and a ticked item it has an assessment of. `pairs`
// gets the number of such pairs.
std::string LongQuantilesCsv(const TCase& c, const TCheckList& experts, const TCheckList& items,
                             int* pairs = nullptr);

}  // namespace orvane
