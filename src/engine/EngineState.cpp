/*
 * Prepares and releases the tables a run fills as it goes, drops a robustness analysis's kept
 * values when their shared inputs change, and records a run's first problem.
 */
#include "engine/EngineState.h"

#include <array>
#include <cstdint>
#include <mutex>

#include "engine/ResultChecks.h"

namespace orvane {

void TRunCache::Start(int expertCount) {
  // Experts count from 1, so slot 0 is spare; the decision maker's record at expertCount + 1 has
  // no slot.
  const std::size_t size = expertCount + 1;
  EmpKnown.assign(size, 0);
  TailKnown.assign(size, 0);
  MeanKnown.assign(size, 0);
  EmpInfo.assign(size, 0.0f);
  TailStatistic.assign(size, 0.0f);
  Tail.assign(size, 0.0f);
  MeanRealiz.assign(size, 0.0f);
  MeanTotal.assign(size, 0.0f);
  PlanOf.assign(MaxItems + 1, nullptr);
  // Clearing first destroys earlier plans, which resize alone would keep.
  Plans.clear();
  Plans.resize(MaxItems + 1);
  Assessors.clear();
  Assessors.resize(MaxItems + 1);
  Ends.assign(MaxItems + 1, TItemEnds{});
  Logs.clear();
  Logs.resize(MaxItems + 1);
  Active = true;
}

void TRunCache::Stop() {
  // The per-expert tables keep their contents, so readers must test Active first.
  Active = false;
  PlanOf.clear();
  PlanOf.shrink_to_fit();
  Plans.clear();
  Plans.shrink_to_fit();
  Assessors.clear();
  Assessors.shrink_to_fit();
  Ends.clear();
  Ends.shrink_to_fit();
  Logs.clear();
  Logs.shrink_to_fit();
}

void TAnalysisCache::StartRun(const TCase& c, bool nudgeOn) {
  const int n = c.Quantiles.Count;
  std::array<std::uint32_t, MaxQuantiles + 2> mass{};
  for (int k = 1; k <= n + 1 && k < static_cast<int>(mass.size()); ++k)
    mass[k] = BitsOf(c.Quantiles.Mass[k]);
  if (n == Count && mass == Mass && nudgeOn == NudgeOn) return;
  // Clear resets Count to -1, so it must precede storing the new inputs.
  Clear();
  Count = n;
  Mass = mass;
  NudgeOn = nudgeOn;
}

void TAnalysisCache::Clear() {
  Count = -1;
  Infos.clear();
  Plans.clear();
}

void NoteProblem(const TCase& c, const TEngine& eng, int e, int j, const char* what) {
  TEngineState& st = eng.State();
  const std::lock_guard<std::mutex> hold(st.ProblemLock);
  // Testing and storing under one lock keeps a second thread from overwriting the first problem.
  if (!st.Problem) st.Problem = ProblemOf(c, TInvalidResult{e, j, what});
}

}  // namespace orvane
