// Placeholder bodies of the engine routines; replaced topic by topic.
#include "engine/RunCalc.h"

namespace orvane {

// The arrays get two entries more than `count`, so every index from 0 to `count` + 1 is valid: a
// count of 3 gives five entries, 0 to 4. `assign` also overwrites what an earlier use left, so
// nothing old survives a reset to the same or a smaller count.
void TIntervalTable::Reset(int count) {
  Count = count;
  Low.assign(count + 2, 0.0f);
  High.assign(count + 2, 0.0f);
  Density.assign(count + 2, 0.0f);
}

void TCombineScratch::Invalidate() { Items.clear(); }

// On by default: the mark switches it off wherever it stands in `DmName`, not just at an end.
bool TEngine::NudgeOn() const { return DmName.find(NudgeOffMark) == std::string::npos; }

float NudgeInteger(float x, bool) { return x; }
// Takes the switch from the engine, so callers that hold an engine need not read `NudgeOn`
// themselves.
float NudgeInteger(const TEngine& eng, float x) { return NudgeInteger(x, eng.NudgeOn()); }
float EmpiricalRelInfo(TCase&, const TEngine&, int) { return 0; }
float EmpiricalRelInfoValue(const TCase&, const TEngine&, int) { return 0; }
float CalibrationTail(const TCase&, int, float) { return 0; }
float CalibrationScore(TCase&, const TEngine&, int) { return 0; }
Int16 UpdateMinSeedCount(TCase&) { return 0; }
void ComputeIntrinsicRange(TCase&, const TEngine&, int, float) {}
void ComputeAllIntrinsicRanges(TCase&, const TEngine&) {}
float ItemInformation(TCase&, const TEngine&, int, int) { return 0; }
float ItemInformationOf(TCase&, const TEngine&, int, int) { return 0; }
void ComputeItemInformations(TCase&, const TEngine&) {}
float MeanInformation(TCase&, const TEngine&, int) { return 0; }
float ExpertScore(TCase&, const TEngine&, int) { return 0; }
float ItemScore(TCase&, const TEngine&, int, int) { return 0; }
Int16 GlobalWeights(TCase&, TEngine&) { return 0; }
Int16 ItemWeights(TCase&, TEngine&) { return 0; }
// `code` is set as well as the result, because RunEngine returns `code` as the run's outcome when
// the check is false.
bool CheckUserWeights(TCase&, Int16& code) { code = 0; return true; }
void EqualWeights(TCase&) {}
std::string WeightsFileText(const TCase&) { return {}; }
void FlushWeightsFile(TEngine& eng) { eng.PendingWeightsFile.reset(); }
void CombineDecisionMaker(TCase&, TEngine&) {}
void DmQuantiles(const TCase&, const TIntervalTable&, TAssessRec&) {}
void FinishWeights(TCase&, TEngine&) {}
// Clearing the list keeps levels of an earlier run from being taken for those of this one.
void BuildCandidateLevels(TCase&, TEngine& eng) { eng.CandidateLevels.clear(); }
bool LevelInRange(TCase&, TEngine&, bool) { return true; }
Int16 OptimiseDecisionMaker(TCase&, TEngine&) { return 0; }
float RelInfoBetween(int, std::span<const float>, std::span<const float>, bool, float, float,
                     std::span<const float>) {
  return 0;
}
void ClearDiscrepancies(TCase&) {}
Int16 Discrepancies(TCase&) { return 0; }
void MeanDiscrepancies(TCase&) {}
void BayesianUpdate(TCase&, const TEngine&) {}
bool SwitchBayesianOn(TCase&, TEngine&) { return true; }
void SwitchBayesianOff(TCase&) {}
Int16 RunEngine(TCase&, TEngine&) { return 0; }

}  // namespace orvane
