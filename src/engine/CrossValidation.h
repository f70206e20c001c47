// Out-of-sample validation of the weights: the seed items are split into a
// training set, on which the experts are scored and the weights formed as a
// run forms them (with the significance level optimised on the training set
// when the run optimises), and a test set, on which the decision maker built
// with those weights is scored next to the equal-weight decision maker of the
// same experts. The intrinsic ranges are those of the whole case throughout.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "case/Globals.h"
#include "engine/Progress.h"
#include "engine/RunCalc.h"

namespace orvane {

inline constexpr int DefaultMaxSplits = 2000;
inline constexpr std::uint64_t DefaultSplitSeed = 20181;
inline constexpr double DefaultTrainFraction = 0.8;
// The memory the views of the case the threads of an analysis work on may
// take together: fewer threads run at once than asked where as many views
// would not fit (at the full size of 1000 experts and items a view takes
// about 240 MB).
inline constexpr std::size_t DefaultViewsBudget = std::size_t{512} << 20;

// A decision maker's scores on the test items it has quantiles for (a valid
// assessment): its calibration from its bin counts on them, with their count
// as N, its mean information over them and their product. Items 0: it has
// quantiles for no test item, and no score.
struct TTestScores {
  float Calibration = 0;
  float Information = 0;
  float Combined = 0;
  int Items = 0;
};

struct TSplitResult {
  // The test items of the split, as positions (0-based, ascending) in
  // TCrossValidation::SeedIds; the training set is every other seed item.
  std::vector<int> Test;
  // RunOk, or the engine's code of the training run, which then left no scores.
  TRunCode Code = RunOk;
  // The significance level in force on the training set.
  float SigLevel = 0;
  // The experts with weight in the training run (ExpertsWithWeight).
  int WeightedExperts = 0;
  // The largest calibration of an expert on the training set: the upper
  // bound of a typed significance level, for the message of a failed run;
  // and what else failed it: its weights (with the item, numbered as in a
  // run of the case, and its id) and the values single precision could not
  // score.
  float SigLevelHigh = 0;
  TWeightsFailure Failure;
  std::optional<TPrecisionProblem> Problem;
  TTestScores Performance;
  TTestScores Equal;
  // Performance over equal; NaN where the equal score is 0.
  float CalibrationRatio = 0;
  float InformationRatio = 0;
  float CombinedRatio = 0;

  bool Ok() const { return Code == RunOk; }
  // Both decision makers were scored on some test item: the split counts in
  // the totals.
  bool Scored() const { return Ok() && Performance.Items > 0 && Equal.Items > 0; }
  // The performance DM's combined score is above the equal-weight DM's.
  bool PerformanceHigher() const { return Scored() && Performance.Combined > Equal.Combined; }
};

// Mean, median, sample standard deviation (0 for a single value), smallest
// and largest of the values that are numbers; Count of them (0: all NaN).
struct TSummary {
  int Count = 0;
  float Mean = 0;
  float Median = 0;
  float Sd = 0;
  float Min = 0;
  float Max = 0;
};
TSummary Summarise(const std::vector<float>& values);

struct TTrainSizeResult {
  int Train = 0;
  int Test = 0;
  // The number of ways to choose the training set, C(N, K) (rounded when it
  // is beyond 2^64), and whether the splits are a sample of them.
  long double PossibleSplits = 0;
  bool Sampled = false;
  std::uint64_t Seed = 0;  // the seed the sample was drawn with
  std::vector<TSplitResult> Splits;

  // Over the splits whose training run succeeded and whose decision makers
  // both had quantiles for some test item; the others are counted apart.
  int Failed = 0;
  int Unscored = 0;
  TSummary CalibrationRatio, InformationRatio, CombinedRatio;
  TSummary Performance[3], Equal[3];  // calibration, information, combined
  int PerformanceHigher = 0;
};

struct TCrossValOptions {
  std::vector<int> TrainSizes;  // K values, each 1 .. N - 1
  int MaxSplits = DefaultMaxSplits;
  std::uint64_t Seed = DefaultSplitSeed;
  // Threads for the splits; 0 takes the machine's cores. The results are the
  // same for any number.
  int Threads = 0;
  std::size_t ViewsBudget = DefaultViewsBudget;
  // Progress after every split (done of total, with the training size), and
  // a way to stop: false ends the work with ErrCancelled and no results. Called
  // from the threads of the splits, one call at a time.
  TWorkCallback* Work = nullptr;
};

struct TCrossValidation {
  TRunCode Code = RunOk;  // RunOk, a refusal (CrossVal*), ErrCancelled or ErrEngineException
  std::string Message;    // the refusal's text
  std::vector<std::string> SeedIds;  // the seed items taking part, in item order
  std::vector<TTrainSizeResult> Sizes;
};

// The training size a fraction gives for n seed items: F * n rounded down (a
// product within 1e-9 of a whole number counts as that number, so 0.7 of 10
// is 7), at least 1 and at most n - 1.
int TrainSizeOfFraction(double fraction, int seeds);

// The seed items a cross-validation of `c` splits: those that take part in a
// run of the case.
int CrossValSeedCount(const TCase& c);

// Why a case with these run settings and n seed items cannot be
// cross-validated with these training sizes (the refusals of CrossValidate,
// which come before any run); Code RunOk when it can.
TCrossValidation CrossValRefusal(const TRunSettings& settings, int n,
                                 const std::vector<int>& sizes);

// Whether a run that ended with this code got to the engine and failed there
// (its weights, a typed level out of range, values single precision cannot
// score): each training run of the splits may fare otherwise, so the splits
// are made all the same. A refusal before the engine applies to them all.
bool FailedInTheEngine(TRunCode code);

// Cross-validates the weights of a run of `c`: its experts, items and run
// settings (weight method global or item, optimisation, significance level,
// power, overshoot, chi-square and information variants) as a run takes them,
// the intrinsic ranges computed once with every seed item, and the nudge of
// eng's DM name. The case has passed the checks a run makes; it is not
// changed. Refused (with a message) for other weight methods, in
// Bayesian-updates mode, with fewer than 2 seed items and for a training size
// outside 1 .. N - 1. An allocation that fails ends it with
// ErrEngineException and the memory message, no results.
TCrossValidation CrossValidate(const TCase& c, const TEngine& eng, const TCrossValOptions& o);

// C(n, k), rounded when it is beyond 2^64.
long double SubsetCount(int n, int k);

// The training sets of the splits of one size, each ascending (0-based seed
// positions): all of them in lexicographic order when there are at most
// maxSplits, else maxSplits distinct ones drawn with the seed.
std::vector<std::vector<int>> TrainingSets(int seeds, int train, int maxSplits, std::uint64_t seed,
                                           bool* sampled = nullptr);

}  // namespace orvane
