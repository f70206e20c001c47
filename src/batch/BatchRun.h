// A run without windows for the batch program: the Calculate check, the run
// window's controls set as a user would set them, then RUN or a robustness
// analysis; and the results of the case as JSON, the way the result tables
// show them (a value a table shows empty or "N/A" is null).
#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "batch/Provenance.h"
#include "case/Globals.h"
#include "case/ViewState.h"
#include "engine/CrossValidation.h"
#include "engine/LeaveOut.h"
#include "engine/Progress.h"

namespace orvane {

class TRunDlg;

enum class TRobustnessKind { None, Items, Experts };

// The controls of the run window as typed texts and choices; unset ones keep
// what the window shows when it opens.
struct TBatchRunOptions {
  std::optional<Int16> WeightMethod;
  std::vector<std::pair<std::string, float>> UserWeights;  // expert id, weight
  bool NoOptimisation = false;
  std::optional<std::string> SignificanceLevel;  // the text typed in the level edit
  std::optional<std::string> CalibrationPower;   // the text of the power edit
  std::optional<std::string> IntrinsicRange;     // the text of the overshoot edit
  std::optional<bool> ChiSquareNew;
  std::optional<bool> InfoNew;
  std::optional<std::string> DmName;
  bool Discrepancy = false;
  bool BayesianUpdates = false;
  TRobustnessKind Robustness = TRobustnessKind::None;
  // Threads of the robustness analyses (0: the machine's cores), and where
  // the progress of the command goes (on this thread; false from it cancels).
  int Threads = 0;
  TWorkCallback* Work = nullptr;
  // With the robustness analysis: records left out together. Above 1 the
  // analysis is leave-k-out, after a RUN (every set, or MaxSets drawn with Seed).
  int LeaveOut = 1;
  int MaxSets = DefaultMaxSplits;
  std::uint64_t Seed = DefaultSplitSeed;
};

struct TBatchRunResult {
  bool Ok = false;
  TRunCode Code = RunOk;  // RunOk on success (case/RunCodes.h lists them all)
  std::string Message;    // the text of the message shown, "" when none
  // The run's results as captured when the run (for a robustness analysis:
  // its full run) had finished: significance_level, experts, decision_maker,
  // items. Robustness rows are added after the analysis.
  nlohmann::ordered_json Results;
  // The settings of the command as the run took them (the options over the
  // case's own settings): the document's "settings".
  nlohmann::ordered_json Settings;
  // The experts' unnormalised global weights of that run ([1..ExpertCount]),
  // the contents of the side file "weightsw.dat"; empty when the run computed
  // no global weights.
  std::vector<float> GlobalWeights;
  // A leave-k-out analysis (K above 1), which keeps its rows here rather
  // than in the records.
  std::shared_ptr<const TLeaveOut> LeaveOut;
};

// The whole JSON document of a batch run: the head (DocumentHead), error,
// message, then the results (levels, significance_level, experts,
// decision_maker, items, assessments) and robustness (null when absent).
nlohmann::ordered_json BatchRunJson(const TProvenance& p, const TBatchRunResult& r);
// The same for a case of that name read from no file.
nlohmann::ordered_json BatchRunJson(const std::string& caseName, const TBatchRunResult& r);

// The settings of a run with the options on the case, as the run window
// holds them once the options are set: weights, optimisation, alpha (the
// typed level, null while the optimisation chooses it), power, overshoot,
// chi2, info, dm_name, discrepancy, bayes, user_weights, robustness,
// leave_out, max_splits, seed (the last three null without robustness).
nlohmann::ordered_json RunSettingsJson(const TCase& c, const TBatchRunOptions& o);

// The message of a document's error: the message given, or for a failure
// that came without one, what stopped it ("The run stopped with code -21"):
// a document never has an error without a message.
std::string FailureMessage(TRunCode code, std::string_view message);

// "The case has no expert `Z`" (kind "expert" or "item"): the one wording of
// a name the batch program was given that the case does not hold.
std::string NoSuchRecordMessage(std::string_view kind, std::string_view id);

// Runs on a loaded case. The listener of the run sees nothing but messages.
TBatchRunResult PerformBatchRun(TCase& c, TViewState& view, const TBatchRunOptions& o);

// The run window's controls set as the options say, on a run window over a
// case that passed the Calculate check; nothing runs. A refusal (an unknown
// expert id, a failed switch to Bayesian updates) comes back as the result
// to report, without results.
std::optional<TBatchRunResult> ApplyBatchOptions(TRunDlg& dlg, const TBatchRunOptions& o);

// --- JSON of the results ----------------------------------------------------------
// The 8-bit text as UTF-8, each byte taken as the Latin-1 character of its
// code: every id and name goes into the JSON this way.
std::string Latin1ToUtf8(std::string_view bytes);
// And back: each character of the UTF-8 text (all of them Latin-1) as the
// byte of its code.
std::string Latin1FromUtf8(std::string_view utf8);
// A computed single in the shortest text that reads back as the same single
// (0.05, 79.81, -1188), or null when it is not finite. Missing is a property
// of an input, not of a result: a computed value at or below -999.5 is
// printed as it is.
nlohmann::ordered_json JsonFloat(float value);
// An input value (a quantile of an assessment, a realisation) as JsonFloat
// gives it, or null when it is missing: not above -999.5.
nlohmann::ordered_json JsonInputValue(float value);
// The document as text, laid out as nlohmann's dump(indent) lays it out, but
// every real in the shortest text that reads back as the same double (so a
// stored single's JsonFloat gives that single's shortest text), with ".0"
// after a whole number so that reals stay apart from counts.
std::string DumpJson(const nlohmann::ordered_json& j, int indent = 2);
// A count: an integer, or beyond 2^64 the whole number as a real.
nlohmann::ordered_json JsonCount(long double count);
// A JSON value as a CSV cell: null empty, a real in its shortest text as a
// single, text back in the case's bytes.
std::string JsonCellText(const nlohmann::ordered_json& v);

// The name of a weight method as the batch program writes it: "global",
// "equal", "item", "user".
std::string WeightMethodWord(Int16 method);

// levels, significance_level, experts, decision_maker, items and
// assessments of the case as it is.
nlohmann::ordered_json ResultsJson(const TCase& c);
// The quantile levels (fractions).
nlohmann::ordered_json LevelsJson(const TCase& c);
// The 101 points of the DM's distribution in percent: 0.25, 1, 2, ..., 99, 99.75.
nlohmann::ordered_json DistributionPercentsJson();

// --- The results as CSV tables ------------------------------------------------------
// The tables of a batch run's JSON document, each a file name and its text:
// experts.csv (the experts' scores, weights and bin counts, then the DM's),
// dm_quantiles.csv (the DM's quantiles, a column per level),
// dm_distribution.csv (the DM's 101 points per item, one row each),
// items.csv (realisations and intrinsic ranges), assessments.csv (one row
// per expert and item: quantiles, information, bin, weights),
// robustness.csv and robustness_totals.csv (when the document has
// robustness rows), results.csv (error, message, significance level) and
// settings.csv (the head of the document). Every number is the stored
// single in its shortest text; null is an empty cell; text is the case's
// 8-bit text.
struct TResultsTable {
  std::string Name;
  std::string Text;
};
std::vector<TResultsTable> ResultsCsv(const nlohmann::ordered_json& document);
// The file names ResultsCsv gives, with or without the robustness table.
std::vector<std::string> ResultsCsvNames(bool robustness);
// The last robustness analysis of the case as leave-k-out with K = 1: its
// rows are the records' robustness values, its totals taken over them.
TLeaveOut LeaveOneOutOf(const TCase& c);
// The robustness of the last analysis in the layout of leave-k-out.
nlohmann::ordered_json RobustnessJson(const TCase& c);
// A leave-k-out analysis: {"on", "leave_out", "possible_sets", "sampled",
// "seed", "failed", "rows" (each with its "set" number, its "id", the
// records joined by "+", "left_out", their ids, "error", "message" and the
// six values, null when its run failed), "totals": {"count", "worst",
// "median"}}.
nlohmann::ordered_json LeaveOutJson(const TLeaveOut& l);

}  // namespace orvane
