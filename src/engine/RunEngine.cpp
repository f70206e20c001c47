// The run sequence: one complete computation of scores, weights and the
// decision maker into the DM record at ExpertCount + 1, reported by an error
// code. Also the engine's run-scoped state and its caches.
#include <cmath>

#include "case/Utils.h"
#include "engine/EngineState.h"
#include "engine/Precision.h"
#include "engine/ResultChecks.h"
#include "engine/RunCalc.h"

namespace orvane {
namespace {

// Caches valid for one run, and the side file's weights handed on once when
// it ends, also when an error or an exception leaves the run early.
class RunScope {
 public:
  RunScope(TCase& c, TEngine& eng) : eng_(eng) {
    TEngineState& st = eng.State();
    st.Run.Start(c.ExpertCount);
    if (st.Analysis.Active) st.Analysis.StartRun(c, eng.NudgeOn());
    st.ScoreItemsOnly = false;
    st.DeferWeightsFile = true;
    st.WeightsPending = false;
    eng.LastGlobalWeights.clear();
  }
  ~RunScope() {
    TEngineState& st = eng_.State();
    st.Run.Stop();
    st.ScoreItemsOnly = false;
    st.DeferWeightsFile = false;
    if (st.WeightsPending) {
      st.WeightsPending = false;
      eng_.LastGlobalWeights.swap(st.PendingWeights);
    }
  }
  RunScope(const RunScope&) = delete;
  RunScope& operator=(const RunScope&) = delete;

 private:
  TEngine& eng_;
};

bool UsesLevels(Int16 method) { return method == WeightGlobal || method == WeightItem; }

// An expert's relative information to the DM is infinite where the DM gives
// no mass (a bin of the quantile set without mass) and the expert does.
bool NoteInfiniteDiscrepancy(const TCase& c, const TEngine& eng) {
  for (int e = 1; e <= MaxExpertSlots && c.Experts[e]; ++e) {
    for (int j = 1; j <= MaxItems && c.Items[j]; ++j) {
      const TAssessRec* a = AssessmentOf(c, e, j);
      if (a == nullptr || a->Item == nullptr || !a->Valid || std::isfinite(a->RelInfoToDm))
        continue;
      NoteProblem(c, eng, e, j, kInfiniteRelInfo);
      return true;
    }
  }
  return false;
}

TRunCode WeightsWithoutOptimisation(TCase& c, TEngine& eng) {
  TRunSettings& s = c.Settings;
  switch (s.WeightMethod) {
    case WeightGlobal:
    case WeightItem:
      if (!LevelInRange(c, eng, false)) return ErrSigLevelOutOfRange;
      s.SigLevelInForce = s.SignificanceLevel;
      return s.WeightMethod == WeightGlobal ? GlobalWeights(c, eng) : ItemWeights(c, eng);
    case WeightEqual:
      s.SigLevelInForce = 0.0f;
      EqualWeights(c);
      return RunOk;
    default:
      s.SigLevelInForce = 0.0f;  // user weights were completed before
      return RunOk;
  }
}

}  // namespace

void TRunCache::Start(int expertCount) {
  const std::size_t size = static_cast<std::size_t>(expertCount) + 1;
  EmpKnown.assign(size, 0);
  TailKnown.assign(size, 0);
  MeanKnown.assign(size, 0);
  EmpInfo.assign(size, 0.0f);
  TailStatistic.assign(size, 0.0f);
  Tail.assign(size, 0.0f);
  MeanRealiz.assign(size, 0.0f);
  MeanTotal.assign(size, 0.0f);
  PlanOf.assign(MaxItems + 1, nullptr);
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

TEngine::TEngine() : state_(std::make_unique<TEngineState>()) {}

TEngineState& TEngine::State() const {
  if (state_ == nullptr) state_ = std::make_unique<TEngineState>();
  return *state_;
}
const std::optional<TPrecisionProblem>& TEngine::Problem() const { return State().Problem; }

void NoteProblem(const TCase& c, const TEngine& eng, int e, int j, const char* what) {
  TEngineState& st = eng.State();
  const std::lock_guard<std::mutex> hold(st.ProblemLock);
  if (!st.Problem) st.Problem = ProblemOf(c, TInvalidResult{e, j, what});
}

TEngine::~TEngine() = default;
TEngine::TEngine(TEngine&&) noexcept = default;
TEngine& TEngine::operator=(TEngine&&) noexcept = default;

TRunCode RunEngine(TCase& c, TEngine& eng) {
  TRunSettings& s = c.Settings;
  TRunCode code = RunOk;
  eng.State().Problem.reset();
  if (s.WeightMethod == WeightUser && !CheckUserWeights(c, code)) return code;
  RunScope scope(c, eng);
  if (!s.BayesianUpdates && !eng.KeepIntrinsicRanges) {
    ComputeAllIntrinsicRanges(c, eng);
  } else {
    // The ranges stay those of the update (or of the whole case); the values
    // they cannot hold are found all the same.
    for (int j = 1; j <= MaxItems && c.Items[j]; ++j) NoteFloorProblems(c, eng, j);
    if (const auto bad = FindRangeProblem(c, eng); bad && !eng.State().Problem) {
      NoteProblem(c, eng, bad->Expert, bad->Item,
                  s.BayesianUpdates
                      ? "the intrinsic range fixed when Bayesian updates were switched "
                        "on can`t hold the quantiles"
                      : "the intrinsic range of the whole case can`t hold the "
                        "quantiles");
    }
  }
  // Values that single precision cannot score under the rules are refused
  // here, before anything is computed on them.
  if (eng.State().Problem) return ErrNotComputable;
  if (!s.InfoCacheValid) {
    ComputeItemInformations(c, eng);
    s.InfoCacheValid = true;
  }
  const bool levels = UsesLevels(s.WeightMethod);
  if (levels) BuildCandidateLevels(c, eng);
  if (s.DmOptimisation && levels) {
    code = eng.StepwiseOptimisation || eng.LiteralCombination ? OptimiseDecisionMaker(c, eng)
                                                              : OptimiseByLevelSearch(c, eng);
  } else {
    code = WeightsWithoutOptimisation(c, eng);
    if (code != RunOk) return code;
    CombineDecisionMaker(c, eng);
  }
  if (code != RunOk) return code;
  if (eng.State().Problem) return ErrNotComputable;
  FinishWeights(c, eng);
  if (!s.RobustnessDone && s.Discrepancy) {
    Discrepancies(c);
    MeanDiscrepancies(c);
    if (NoteInfiniteDiscrepancy(c, eng)) return ErrNotComputable;
  }
  // The last guard: whatever slipped through, results that are no valid
  // numbers are never shown. While Bayesian updates fix the ranges, they are
  // checked against every assessment too.
  if (const auto bad = FindInvalidResult(c, eng, s.BayesianUpdates)) {
    eng.State().Problem = ProblemOf(c, *bad);
    return ErrInvalidResult;
  }
  return RunOk;
}

}  // namespace orvane
