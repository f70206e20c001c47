// Engine-internal state behind TEngine: the scratch space of the combination,
// the per-item combination plans and the caches that are valid only while one
// RunEngine call runs (the experts' data do not change within a run).
#pragma once

#include <vector>

#include "engine/RunCalc.h"

namespace orvane {

// One item's combination plan, built once per run from the assessments: the
// interval ends on the working scale and, for every valid assessment, its own
// points and the intervals each of its bins covers. A bin that covers
// intervals start .. end adds its density to the running sum at `start` and
// takes it off again at end + 1; Terms lists these changes interval by
// interval, in the order in which the members and their bins come, so that
// the sums are formed exactly as a pass over the members would form them.
struct TItemPlan {
  bool Built = false;
  int Count = 0;                           // intervals 1 .. Count (m + 1)
  std::vector<float> Low, High;            // [1..Count]
  std::vector<int> Members;                // expert indices of the valid assessments
  std::vector<const TAssessRec*> Records;  // their assessments
  std::vector<float> Points;               // per member: Y0 .. Y(n+1)
  // The bins that cover at least one interval, member by member, as
  // member * (n + 1) + k - 1; BinsFirst[m] .. BinsFirst[m + 1] - 1 are member
  // m's.
  std::vector<int> Bins;
  std::vector<int> BinsFirst;
  // Terms[TermsFirst[t] .. TermsFirst[t + 1] - 1] change the density at
  // interval t: 2 * bin adds that bin's density, 2 * bin + 1 takes it off.
  std::vector<int> Terms;
  std::vector<int> TermsFirst;  // [1..Count+1]
};

// The experts 1 .. ExpertCount with a valid assessment of one item, in order,
// and whether any expert's record there is of the item itself.
struct TItemAssessors {
  bool Built = false;
  bool Assessed = false;
  std::vector<int> Valid;
};

struct TRunCache {
  bool Active = false;
  // Per expert, [1..ExpertCount]: the empirical information, the last
  // statistic with its tail, the two mean informations.
  std::vector<char> EmpKnown, TailKnown, MeanKnown;
  std::vector<float> EmpInfo, TailStatistic, Tail, MeanRealiz, MeanTotal;
  std::vector<TItemPlan> Plans;           // [1..MaxItems]
  std::vector<TItemAssessors> Assessors;  // [1..MaxItems]

  void Start(int expertCount);
  void Stop();
};

struct TEngineState {
  TRunCache Run;
  // The weights side file: while Defer is set, global weights keep the last
  // UnnormWeight values here and RunEngine writes them once at its end.
  bool DeferWeightsFile = false;
  bool WeightsPending = false;
  std::vector<float> PendingWeights;  // [1..ExpertCount]

  // Set while the optimisation tries a level: the DM's score reads only its
  // assessments of items with a realisation, so only those are combined; the
  // pass at the chosen level combines every item.
  bool ScoreItemsOnly = false;

  // Scratch of the combination.
  TIntervalTable Table;
  std::vector<float> Work;
  std::vector<float> Signed;  // per bin: its density and its negative
};

// MeanInfoRealiz of record e from its informations on the items with a
// realisation alone (RelInfo of those is stored; MeanInfoTotal is not
// touched). The same value as MeanInformation gives.
float MeanSeedInformation(TCase& c, const TEngine& eng, int e);

// Writes the side file for the given weights ([1..count]); errors are ignored.
void WriteWeightsFile(const TEngine& eng, const std::vector<float>& weights);

}  // namespace orvane
