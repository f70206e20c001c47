// Cases too large for CaseBuilder's lookups: a panel of generated experts on
// generated items, for the tests of counts that outgrow 16 bits.
#pragma once

#include <memory>

#include "case/Globals.h"

namespace orvane::test {

// `experts` experts E1.. on `seeds` seed items S1.. followed by `targets`
// items T1.., all UNI, quantiles 5/50/95. Every assessment is valid: expert e
// puts its median at the realisation shifted by ((e + i) % 5 - 2) and its
// 5 % and 95 % quantiles (e % 4 + 1) on either side, so the experts differ in
// calibration. The experts are not counted yet, as after reading a case.
std::unique_ptr<TCase> LargePanel(int experts, int seeds, int targets = 0);

}  // namespace orvane::test
