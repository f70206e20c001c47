// The snapshot of the experts' own quantiles taken when Bayesian updates
// replace them, and putting them back into the records they came from.
#pragma once

#include "case/Globals.h"

namespace orvane {

// TakeSnapshot copies the quantiles of every assessment that the Bayesian
// update rewrites (experts 1..ExpertCount, through the assessment map) into
// ValueSnapshot and numbers each assessment with its entry; false when the
// storage cannot be had (nothing is numbered then). RestoreSnapshot gives
// every numbered assessment the case holds (in the slots, set aside, or
// waiting in the experts undo record) its own quantiles back wherever it is
// now, and releases the snapshot; records made meanwhile keep what they hold.
bool TakeSnapshot(TCase& c);
void RestoreSnapshot(TCase& c);
// The expert's own quantile k of the assessment: the snapshot's while
// Bayesian updates replace it, else the value the record holds.
float OwnValue(const TCase& c, const TAssessRec& a, int k);

}  // namespace orvane
