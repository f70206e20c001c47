// The run sequence: one complete computation of scores, weights and the
// decision maker into the DM record at ExpertCount + 1, reported by an error
// code. Also the engine's run-scoped state.
#include "engine/RunEngine.h"

#include <cmath>
#include <string>

#include "case/Utils.h"
#include "engine/Calibration.h"
#include "engine/Combine.h"
#include "engine/Discrepancy.h"
#include "engine/EngineState.h"
#include "engine/Information.h"
#include "engine/Optimise.h"
#include "engine/Precision.h"
#include "engine/ResultChecks.h"
#include "engine/Weights.h"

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

TEngine::TEngine() : state_(std::make_unique<TEngineState>()) {}

TEngineState& TEngine::State() const {
  if (state_ == nullptr) state_ = std::make_unique<TEngineState>();
  return *state_;
}
const std::optional<TPrecisionProblem>& TEngine::Problem() const { return State().Problem; }

bool TEngine::NudgeOn() const { return DmName.find(NudgeOffMark) == std::string::npos; }

TEngine::~TEngine() = default;
TEngine::TEngine(TEngine&&) noexcept = default;
TEngine& TEngine::operator=(TEngine&&) noexcept = default;

TRunCode RunEngine(TCase& c, TEngine& eng) {
  TRunSettings& s = c.Settings;
  TRunCode code = RunOk;
  eng.State().Problem.reset();
  eng.WeightsFailure = {};
  eng.SearchStop = {};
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
    if (code == RunOk) CombineDecisionMaker(c, eng);
  }
  if (code != RunOk) {
    if (code > 0 || code == ErrAllWeightsZero)
      eng.WeightsFailure = WeightsFailureOf(c, code, s.SigLevelInForce);
    return code;
  }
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
