// The scoring engine: calibration and information scores, intrinsic ranges,
// global, item, equal and user weights, the decision-maker combination and its
// optimisation over the significance level, discrepancies, Bayesian updates and
// the run sequence RunEngine that ties them together. Every routine works on
// the case it is given; run-scoped state lives in a TEngine the caller owns.
// Each part has a header of its own; this one brings in all of them.
#pragma once

#include "engine/Bayes.h"
#include "engine/Calibration.h"
#include "engine/Combine.h"
#include "engine/Discrepancy.h"
#include "engine/Information.h"
#include "engine/Optimise.h"
#include "engine/RunEngine.h"
#include "engine/Weights.h"
