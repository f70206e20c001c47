// The check of the assessments before a run: every assessment marked valid
// or not, the valid and seed assessments and the seed items counted, the first
// problem reported as a negative code.
#pragma once

#include "case/Globals.h"

namespace orvane {

int CheckExpert(TCase& c, int e);
int CheckAll(TCase& c);
// The check's verdict on the quantile values[1..n] of a decision maker's
// record (CheckExpert of a slot after the experts): no value missing, none
// at or below zero on the LOG scale, strictly increasing.
bool DecisionMakerValuesValid(const float* values, int n, bool logScale);

}  // namespace orvane
