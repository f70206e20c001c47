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
  // The experts' unnormalised global weights of that run ([1..ExpertCount]),
  // the contents of the side file "weightsw.dat"; empty when the run computed
  // no global weights.
  std::vector<float> GlobalWeights;
  // A leave-k-out analysis (K above 1), which keeps its rows here rather
  // than in the records.
  std::shared_ptr<const TLeaveOut> LeaveOut;
};

// The whole JSON document of a batch run: case, error, message, then the
// results (levels, settings, significance_level, experts, decision_maker,
// items) and robustness (null when absent).
nlohmann::ordered_json BatchRunJson(const std::string& caseName, const TBatchRunResult& r);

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
// A stored single with 9 significant digits (exact when read back as a
// single), or null when it is missing (not above -999.5) or not finite.
nlohmann::ordered_json JsonFloat(float value);

// The name of a weight method as the batch program writes it: "global",
// "equal", "item", "user".
std::string WeightMethodWord(Int16 method);

// levels, settings, significance_level, experts, decision_maker and items of
// the case as it is.
nlohmann::ordered_json ResultsJson(const TCase& c);
// The quantile levels (fractions) and the run settings in force.
nlohmann::ordered_json LevelsJson(const TCase& c);
nlohmann::ordered_json SettingsJson(const TCase& c);

// --- The results as CSV tables ------------------------------------------------------
// The tables of a batch run's JSON document, each a file name and its text:
// experts.csv (the experts' scores and weights, then the DM's), dm_quantiles.csv
// (the DM's quantiles, a column per level), items.csv (realisations and
// intrinsic ranges), robustness.csv (when the document has robustness rows)
// and settings.csv (the case, the levels and the run settings). Every number
// is the stored single in its shortest text; null is an empty cell; text is
// the case's 8-bit text.
struct TResultsTable {
  std::string Name;
  std::string Text;
};
std::vector<TResultsTable> ResultsCsv(const nlohmann::ordered_json& document);
// The file names ResultsCsv gives, with or without the robustness table.
std::vector<std::string> ResultsCsvNames(bool robustness);
// {"on": "items"|"experts", "rows": [...]} of the last robustness analysis.
nlohmann::ordered_json RobustnessJson(const TCase& c);
// The same for a leave-k-out analysis: {"on", "leave_out", "possible_sets",
// "sampled", "seed", "failed", "rows" (each with its "id", the records joined
// by "+", and "left_out", their ids), "totals": {"worst", "median"}}.
nlohmann::ordered_json LeaveOutJson(const TLeaveOut& l);

}  // namespace orvane
