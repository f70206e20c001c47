// The scoring engine: calibration and information scores, intrinsic ranges,
// global, item, equal and user weights, the decision-maker combination and its
// optimisation over the significance level, discrepancies, Bayesian updates and
// the run sequence RunEngine that ties them together. Every routine works on
// the case it is given; run-scoped state lives in a TEngine the caller owns.
#pragma once

#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "case/Globals.h"
#include "engine/Precision.h"
#include "engine/Progress.h"

namespace orvane {

// A decision-maker name containing this text switches the integer nudge off.
inline constexpr const char* NudgeOffMark = "vorpx";

// Points and intervals of one item's combination: at most 25 quantiles of 1000
// experts plus the two intrinsic ends.
inline constexpr int MaxCombinePoints = MaxQuantiles * MaxExperts + 2;

// The interval table of one item's combination: interval t (1 .. Count) runs
// from Low[t] to High[t] on the working scale with density Density[t].
struct TIntervalTable {
  int Count = 0;               // m + 1
  std::vector<float> Low;      // [1..Count]
  std::vector<float> High;     // [1..Count]
  std::vector<float> Density;  // [1..Count]

  void Reset(int count);
};

struct TEngineState;  // scratch space and per-run caches, engine-internal

// Why a run was refused with ErrNotComputable or ErrInvalidResult: the expert
// (or decision maker) and the item concerned, by id as they were when it was
// found ("" when it is not about one), and what single precision could not
// give.
struct TPrecisionProblem {
  std::string ExpertId;
  bool IsDecisionMaker = false;
  std::string ItemId;
  std::string What;
};

// Run-scoped engine state, owned by the caller (the run control) and passed to
// every engine routine that needs more than the case.
struct TEngine {
  // The DM name of the current run (up to 8 characters).
  std::string DmName;
  // Add every expert density to every interval it covers one by one instead of
  // the sweep; the results differ only in rounding. Used as a reference.
  bool LiteralCombination = false;
  // The experts' unnormalised global weights ([1..ExpertCount], [0] unused)
  // of the last global-weights computation, the contents of the side file:
  // within RunEngine those of its last computation, kept when it ends (also
  // when it ends in an error). Empty when the last run computed none.
  std::vector<float> LastGlobalWeights;
  // Keep the items' intrinsic ranges as they are instead of computing them at
  // the start of a run: cross-validation scores every split on the ranges of
  // the whole case, whichever seed items its training set holds.
  bool KeepIntrinsicRanges = false;
  // Optimise with OptimiseDecisionMaker, level by level, instead of the
  // incremental search (also with LiteralCombination). Used as a reference.
  bool StepwiseOptimisation = false;
  // Make the reduced runs of a robustness analysis one by one on the case,
  // as written, instead of from the full run on several threads. Used as a
  // reference.
  bool StepwiseAnalysis = false;

  // Progress and cancel of long work: asked between candidate levels of the
  // optimisation and between the reduced runs of a robustness analysis;
  // nullptr runs everything to the end.
  TWorkCallback* Work = nullptr;
  // Threads for the reduced runs of a robustness analysis and the items of a
  // run; 0 takes the machine's cores. The results are the same for any number.
  int Threads = 0;

  // Candidate significance levels, ascending (BuildCandidateLevels).
  std::vector<float> CandidateLevels;

  TEngine();
  ~TEngine();
  TEngine(TEngine&&) noexcept;
  TEngine& operator=(TEngine&&) noexcept;

  // The integer nudge is on unless the DM name contains NudgeOffMark.
  bool NudgeOn() const;
  Int16 CandidateCount() const { return static_cast<Int16>(CandidateLevels.size()); }
  // The engine-internal state; a moved-from engine gets a fresh one.
  TEngineState& State() const;
  // What refused the last run with ErrNotComputable or ErrInvalidResult.
  const std::optional<TPrecisionProblem>& Problem() const;

 private:
  mutable std::unique_ptr<TEngineState> state_;
};

// --- Calibration ----------------------------------------------------------------
// A whole number x becomes x + x*1e-5 (1e-5 for 0), rounded to float, while the
// nudge is on; anything else is returned unchanged.
inline float NudgeInteger(float x, bool nudgeOn) {
  if (!nudgeOn || !std::isfinite(x) || std::trunc(x) != x) return x;
  if (x == 0) return 1e-5f;
  const float nudged = ToFloat(Extended(x) + x * 1e-5L);
  // Whole numbers near the end of the single range would leave it: they stay
  // at the largest finite single of their sign.
  if (std::isinf(nudged)) return std::copysign(std::numeric_limits<float>::max(), x);
  return nudged;
}
float NudgeInteger(const TEngine& eng, float x);

// The values x[1..n] of one assessment, ascending, as the engine reads them:
// each through NudgeInteger, except that a whole number keeps its value where
// the nudge would carry it to or past the next value (the previous one for a
// negative number, which moves down), or past `upper` (`lower`) beyond the
// last (first) value. Every float from 2^24 up is whole, and quantiles a few
// units in the last place apart would otherwise come out in the wrong order.
// Writes y[1..n].
void NudgedSequence(const float* x, int n, bool nudgeOn, float lower, float upper, float* y);
// An assessment's quantiles as read within its item's intrinsic range (which
// the range's own computation, unbounded, leaves them inside anyway; Bayesian
// updates can move them next to its ends).
void NudgedQuantiles(const TAssessRec& a, int n, bool nudgeOn, float* y);
void NudgedQuantilesUnbounded(const TAssessRec& a, int n, bool nudgeOn, float* y);
// y[1] and y[n] of NudgedQuantilesUnbounded alone.
inline float NudgedFirst(const TAssessRec& a, int n, bool nudgeOn) {
  const float x = a.Values[1];
  const float v = NudgeInteger(x, nudgeOn);
  return v > x && n > 1 && !(v < a.Values[2]) ? x : v;
}
inline float NudgedLast(const TAssessRec& a, int n, bool nudgeOn) {
  const float x = a.Values[n];
  const float v = NudgeInteger(x, nudgeOn);
  return v < x && n > 1 && !(v > a.Values[n - 1]) ? x : v;
}

// The empirical relative information of record e's bin counts on the seed
// items; stored in EmpiricalInfo and returned.
float EmpiricalRelInfo(TCase& c, const TEngine& eng, int e);
// The same value without storing it.
float EmpiricalRelInfoValue(const TCase& c, const TEngine& eng, int e);

// The chi-square tail of the statistic for n quantiles ("New" or "Old" after
// Settings.ChiSquareNew).
float CalibrationTail(const TCase& c, int n, float statistic);

// Calibration of record e (1 .. ExpertCount + 1); CalibrationInWeight for an
// expert, Calibration for the DM; 0 when the record does not exist.
float CalibrationScore(TCase& c, const TEngine& eng, int e);

// The smallest SeedCount over the experts and the DM (whose counts are redone).
Int32 UpdateMinSeedCount(TCase& c);

// --- Intrinsic ranges and information ---------------------------------------------
void ComputeIntrinsicRange(TCase& c, const TEngine& eng, int j, float overshoot);
void ComputeAllIntrinsicRanges(TCase& c, const TEngine& eng);
float ItemInformation(TCase& c, const TEngine& eng, int e, int j);
float ItemInformationOf(TCase& c, const TEngine& eng, int e, int j);
void ComputeItemInformations(TCase& c, const TEngine& eng);
float MeanInformation(TCase& c, const TEngine& eng, int e);

// --- Weights ------------------------------------------------------------------------
float ExpertScore(TCase& c, const TEngine& eng, int e);
float ItemScore(TCase& c, const TEngine& eng, int e, int j);
// Returns 0, ErrAllWeightsZero or the last item assessed only by experts of
// global weight 0.
TRunCode GlobalWeights(TCase& c, TEngine& eng);
TRunCode ItemWeights(TCase& c, TEngine& eng);
// True when the user weights are usable; completes missing ones. code gets
// 0 or one of ErrUserWeight*/ErrNoUserWeights.
bool CheckUserWeights(TCase& c, TRunCode& code);
void EqualWeights(TCase& c);

// --- Decision maker --------------------------------------------------------------
void CombineDecisionMaker(TCase& c, TEngine& eng);
// Inverts the table at the case's levels into d.Values[1..n].
void DmQuantiles(const TCase& c, const TIntervalTable& table, TAssessRec& d);
void FinishWeights(TCase& c, TEngine& eng);

// --- Optimisation ----------------------------------------------------------------
void BuildCandidateLevels(TCase& c, TEngine& eng);
bool LevelInRange(TCase& c, TEngine& eng, bool rebuild);
// The optimisation as written: every candidate level weighted, combined and
// scored in turn.
TRunCode OptimiseDecisionMaker(TCase& c, TEngine& eng);
// The same search made incrementally (LevelSearch.h), then the chosen level
// weighted and combined as OptimiseDecisionMaker leaves it; the scores of the
// levels differ only in rounding. Falls back to OptimiseDecisionMaker for
// weights it cannot follow. Within a run (RunEngine) only.
TRunCode OptimiseByLevelSearch(TCase& c, TEngine& eng);

// --- Discrepancy -------------------------------------------------------------------
// Relative information of the distribution with quantiles a[1..n] to the one
// with quantiles b[1..n], both with masses mass[1..n+1] on [lower, upper];
// LOG items are compared on the logarithmic scale.
float RelInfoBetween(int n, std::span<const float> mass, std::span<const float> a, bool isLog,
                     float upper, float lower, std::span<const float> b);
void ClearDiscrepancies(TCase& c);
TRunCode Discrepancies(TCase& c);
void MeanDiscrepancies(TCase& c);

// --- Bayesian updates ---------------------------------------------------------------
void BayesianUpdate(TCase& c, const TEngine& eng);
// Switching the mode on: snapshot and update; false (mode stays off) when the
// snapshot cannot be taken. The window side (sheets) is the caller's.
bool SwitchBayesianOn(TCase& c, TEngine& eng);
void SwitchBayesianOff(TCase& c);

// --- Run sequence ---------------------------------------------------------------------
// One complete computation into the DM at ExpertCount + 1; returns the error code.
TRunCode RunEngine(TCase& c, TEngine& eng);

}  // namespace orvane
