// The codes of runs, in one list: 0 success; the engine's failures; the run
// control's refusals; the batch program's own. The numbers are what the batch
// program prints and what the run window maps to messages, so they never
// change. A positive code j is not listed: it names item j, which no expert
// with non-zero weight assessed (ItemCode).
#pragma once

#include "case/Defs.h"

namespace orvane {

enum TRunCode : Int16 {
  RunOk = 0,

  // --- The engine (RunEngine and the weight routines) ---------------------------
  ErrAllWeightsZero = -1,
  ErrSigLevelOutOfRange = -7,
  ErrUserWeightOne = -8,
  ErrNoUserWeights = -9,
  ErrUserWeightOutside = -10,
  ErrUserWeightSum = -11,
  // An exception (out of memory, say) escaped the engine; the run failed.
  ErrEngineException = -20,
  // The work was stopped by its progress-and-cancel callback (TEngine::Work).
  ErrCancelled = -21,
  // Values that single precision cannot score under the rules, and results
  // that came out as no valid numbers; TEngine::Problem() says which.
  ErrNotComputable = -22,
  ErrInvalidResult = -23,

  // --- The run control: RUN refused at step s of its check gives -(100 + s) ------
  RunRefusedNoActiveExperts = -100,
  RunRefusedCalPower = -101,
  RunRefusedIntRange = -102,
  RunRefusedNoRealisations = -103,
  RunRefusedExpert = -104,
  RunRefusedOptimisation = -105,
  RunRefusedCheck = -111,
  RunRefusedNoMemory = -113,

  // --- The Calculate check in the batch program: its code c that stops a run
  // becomes BatchCheckBase + c (BatchCheckBase itself for c = 0, "no active
  // experts"); a case without any expert gives CalculateNoExperts.
  BatchCheckBase = -200,
  CalculateNoExperts = -210,

  // --- The robustness buttons' refusals -------------------------------------------
  RobRefusedItemsEqual = -301,
  RobRefusedItemsUser = -302,
  RobRefusedExpertsUser = -303,

  // --- The batch program: an expert id of a user weight that names no expert, a
  // refused switch to Bayesian updates, a check that --strict fails on its
  // warnings.
  BatchUnknownExpert = -401,
  BatchBayesRefused = -402,
  BatchStrictRefused = -403,

  // --- Cross-validation, leave-k-out robustness and the comparison of weight
  // methods: their refusals.
  CrossValRefusedWeights = -501,
  CrossValRefusedBayes = -502,
  CrossValTooFewSeeds = -503,
  CrossValBadTrainSize = -504,
  LeaveOutBadSize = -511,
};

// The message of ErrEngineException when an allocation failed.
inline constexpr const char* NoMemoryMessage =
    "Not enough memory to complete the calculations. Calculations cancelled.";

// The code that names item slot j (1 .. MaxItems).
constexpr TRunCode ItemCode(int j) { return static_cast<TRunCode>(j); }

// The batch code of a Calculate check code c (c <= 0, not -5).
constexpr TRunCode BatchCheckCode(int c) { return static_cast<TRunCode>(BatchCheckBase + c); }

}  // namespace orvane
