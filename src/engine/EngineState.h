// Engine-internal state behind TEngine: the scratch space of the combination,
// the per-item combination plans and the caches that are valid only while one
// RunEngine call runs (the experts' data do not change within a run).
#pragma once

#include <vector>

#include "engine/RunCalc.h"

namespace orvane {

// One item's combination plan, built once per run from the assessments: the
// interval ends on the working scale and, for every valid assessment, its own
// points and the last interval each of its bins covers.
struct TItemPlan {
  bool Built = false;
  int Count = 0;                  // intervals 1 .. Count (m + 1)
  std::vector<float> Low, High;   // [1..Count]
  std::vector<int> Members;       // expert indices of the valid assessments
  std::vector<float> Points;      // per member: Y0 .. Y(n+1)
  std::vector<int> LastInterval;  // per member: bins 1 .. n+1, 0 = bin adds nothing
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

  // Scratch of the combination.
  TIntervalTable Table;
  std::vector<long double> Delta;
  std::vector<float> Work;
};

// Writes the side file for the given weights ([1..count]); errors are ignored.
void WriteWeightsFile(const TEngine& eng, const std::vector<float>& weights);

}  // namespace orvane
