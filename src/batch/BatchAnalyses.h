// Cross-validation and the comparison of weight methods for the batch program:
// the Calculate check and the run window's controls set from the options as
// for a run, then the analysis; and their results as JSON.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "batch/BatchRun.h"
#include "case/Globals.h"
#include "case/ViewState.h"
#include "engine/CrossValidation.h"
#include "reports/CsvTable.h"
#include "run/Compare.h"

namespace orvane {

// --- Training sizes ----------------------------------------------------------------
// A training size as written: a number, or N (the number of seed items) less a
// number ("N-1"); and a range of them ("2..N-1", both ends included).
struct TSizeEnd {
  bool FromSeeds = false;  // N - Value when set, else Value
  int Value = 0;
};
struct TSizeRange {
  TSizeEnd First, Last;
};

// "8", "2..N-1", "3,5,7..9": the ranges of a --train text; nullopt when the
// text is not of that form.
std::optional<std::vector<TSizeRange>> ParseTrainSizes(const std::string& text);

// The training sizes the ranges name for n seed items, in the order written
// and without repeats. An empty range ("5..3") gives nullopt and a message.
std::optional<std::vector<int>> ResolveTrainSizes(const std::vector<TSizeRange>& ranges, int n,
                                                  std::string& message);

// --- Cross-validation ----------------------------------------------------------------
struct TBatchCrossValOptions {
  TBatchRunOptions Run;
  std::optional<std::vector<TSizeRange>> Train;  // --train; unset: the fraction
  double TrainFraction = DefaultTrainFraction;
  TCrossValOptions CrossVal;  // max splits, seed, threads, progress (sizes from the above)
};

struct TBatchCrossVal {
  // The refusals of cross-validation come first, before any run. Then the
  // RUN of the whole case, for reference: its outcome and the decision
  // maker's scores. A RUN refused before the engine refuses the command; one
  // that failed in the engine does not (FailedInTheEngine): each split is a
  // training run of its own.
  bool FullRunMade = false;
  TBatchRunResult Run;
  // Its Code is the command's: RunOk, or the refusal (also the full run's).
  TCrossValidation CrossVal;
  Int16 WeightMethod = WeightGlobal;
  bool Optimised = true;
  float SigLevel = 0;
  TTestScores FullDm;  // the whole case's DM on every seed item
  // The command's settings: the run's (RunSettingsJson), the training
  // sizes, the training fraction (null with --train), max splits and seed.
  nlohmann::ordered_json Settings;

  bool Ok() const { return CrossVal.Code == RunOk; }
  TRunCode Code() const { return CrossVal.Code; }
  const std::string& Message() const { return CrossVal.Message; }
};

TBatchCrossVal PerformBatchCrossValidation(TCase& c, TViewState& view,
                                           const TBatchCrossValOptions& o);

// The head (DocumentHead), error, message, the whole case's run, the seed
// items and one entry per training size with its totals and splits.
nlohmann::ordered_json CrossValJson(const TProvenance& p, const TBatchCrossVal& r);

// The CSV tables of --csv: crossval_sizes, crossval_totals, crossval_splits,
// crossval_full_run and settings (.csv) of the document; none when the
// command failed.
std::vector<TCsvTable> CrossValCsv(const TBatchCrossVal& r, const nlohmann::ordered_json& document);

// The message of a split whose training run failed.
std::string SplitMessage(const TSplitResult& r);

// --- Comparison of weight methods ------------------------------------------------------
struct TBatchCompare {
  TRunCode Code = RunOk;  // a refusal of the check or the options, or ErrCancelled
  std::string Message;
  TComparison Comparison;
  // The run's settings the methods share; weights and optimisation null.
  nlohmann::ordered_json Settings;

  bool Ok() const { return Code == RunOk; }
};

TBatchCompare PerformBatchCompare(TCase& c, TViewState& view, const TBatchRunOptions& o,
                                  TWorkCallback* work = nullptr);

// The head, error, message and one row per decision maker.
nlohmann::ordered_json CompareJson(const TProvenance& p, const TBatchCompare& r);

// The CSV tables of --csv: compare.csv, one row per decision maker, and
// settings.csv of the document.
std::vector<TCsvTable> CompareCsv(const TBatchCompare& r, const nlohmann::ordered_json& document);

}  // namespace orvane
