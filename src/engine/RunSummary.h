// What a finished run says in a few numbers beyond its records: the analyses
// that compare runs (cross-validation, the comparison of weight methods) read
// them the same way.
#pragma once

#include "case/Globals.h"

namespace orvane {

// The experts 1 .. ExpertCount that carry weight in the last run: under
// global weights an unnormalised weight above 0, under item weights a weight
// above 0 on some item, under equal and user weights a weight above 0.
int ExpertsWithWeight(const TCase& c);

// The calibration of a reduced decision maker as the robustness tables show
// it: its combined score over its mean information over the seed items, that
// information taken as 1e-9 when it is below on items; NaN (an empty cell)
// when the information is 0.
float RobustCalibration(const TRobustRec& r, bool onItems);

}  // namespace orvane
