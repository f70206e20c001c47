// The run sequence: RunEngine makes one complete computation of scores,
// weights and the decision maker into the DM record at ExpertCount + 1, on
// the case it is given; run-scoped state lives in a TEngine the caller owns.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "case/Globals.h"
#include "engine/Progress.h"

namespace orvane {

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

// Weights that failed at a significance level: no expert with weight
// assessed an item (an item code), or all weights zero (ErrAllWeightsZero;
// under item weights those of one item). The item by its slot in the run and
// its id as it was then (0 and "" when it is not about one item).
struct TWeightsFailure {
  TRunCode Code = RunOk;  // RunOk: none
  float Level = 0.0f;
  int Item = 0;
  std::string ItemId;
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
  // Let the incremental search place every item's DM quantiles at every
  // level and score every level, instead of reading the realisations' bins
  // from the mixtures' distribution functions and scoring only the levels
  // that can be chosen; the results are the same. Used as a reference.
  bool WalkedSearch = false;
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
  // The last run's weights failure that was its error (at level 0 of the
  // optimisation, or at the level of a run without it).
  TWeightsFailure WeightsFailure;
  // Where the DM optimisation of the last run stopped short of its highest
  // candidate level, at a level whose weights failed; the run kept the best
  // level below it. Code RunOk when every level was tried or the run did not
  // optimise.
  TWeightsFailure SearchStop;
  // The record left out by the reduced run that failed the last robustness
  // analysis, by id: an expert or a seed item ("" when none failed).
  std::string FailedReducedRun;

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

// One complete computation into the DM at ExpertCount + 1; returns the error code.
TRunCode RunEngine(TCase& c, TEngine& eng);

}  // namespace orvane
