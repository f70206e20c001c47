// The run sequence: one complete computation of scores, weights and the
// decision maker into the DM record at ExpertCount + 1, reported by an error
// code. Also the engine's run-scoped state and its caches.
#include "case/Utils.h"
#include "engine/EngineState.h"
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
TEngine::~TEngine() = default;
TEngine::TEngine(TEngine&&) noexcept = default;
TEngine& TEngine::operator=(TEngine&&) noexcept = default;

TRunCode RunEngine(TCase& c, TEngine& eng) {
  TRunSettings& s = c.Settings;
  TRunCode code = RunOk;
  if (s.WeightMethod == WeightUser && !CheckUserWeights(c, code)) return code;
  RunScope scope(c, eng);
  if (!s.BayesianUpdates && !eng.KeepIntrinsicRanges) ComputeAllIntrinsicRanges(c, eng);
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
  FinishWeights(c, eng);
  if (s.RobustnessDone || !s.Discrepancy) return RunOk;
  Discrepancies(c);
  MeanDiscrepancies(c);
  return RunOk;
}

}  // namespace orvane
