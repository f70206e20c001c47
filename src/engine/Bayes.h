// Bayesian updates: each expert's quantiles re-derived from the bins its
// realisations fell in, with the mode switched on and off around a snapshot
// of the experts' own answers.
#pragma once

#include "case/Globals.h"

namespace orvane {

struct TEngine;

void BayesianUpdate(TCase& c, const TEngine& eng);
// Switching the mode on: snapshot and update; false (mode stays off) when the
// snapshot cannot be taken. The window side (sheets) is the caller's.
bool SwitchBayesianOn(TCase& c, TEngine& eng);
void SwitchBayesianOff(TCase& c);

}  // namespace orvane
