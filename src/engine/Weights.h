// The experts' weights: global weights from their calibration and mean
// information, item weights from their information on each item, equal and
// user weights, and the normalised weights the decision maker is made with.
#pragma once

#include "case/Globals.h"
#include "engine/RunEngine.h"

namespace orvane {

struct TEngine;

float ExpertScore(TCase& c, const TEngine& eng, int e);
float ItemScore(TCase& c, const TEngine& eng, int e, int j);
// Returns 0, ErrAllWeightsZero or the last item assessed only by experts of
// global weight 0.
TRunCode GlobalWeights(TCase& c, TEngine& eng);
TRunCode ItemWeights(TCase& c, TEngine& eng);
// The failure of the weights just computed at `level` with this code (an item
// code, or ErrAllWeightsZero): the item it is about, which under item weights
// is the first whose weights are all 0.
TWeightsFailure WeightsFailureOf(const TCase& c, TRunCode code, float level);
// True when the user weights are usable; completes missing ones. code gets
// 0 or one of ErrUserWeight*/ErrNoUserWeights.
bool CheckUserWeights(TCase& c, TRunCode& code);
void EqualWeights(TCase& c);

// Once the DM is combined: the DM scored as an expert is, and every record's
// weight normalised over the experts and the DM (per item under item weights).
void FinishWeights(TCase& c, TEngine& eng);

}  // namespace orvane
