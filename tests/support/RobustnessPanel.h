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

}  // namespace orvane::test
