// The run options of the batch program, shared by the commands that run a
// case before they report on it (run, rangegraph): their registration on a
// subcommand and the run itself on a loaded case.
#pragma once

#include <CLI/CLI.hpp>
#include <optional>
#include <string>
#include <vector>

#include "batch/BatchRun.h"
#include "case/Globals.h"
#include "case/ViewState.h"
#include "engine/CrossValidation.h"

namespace orvane::cli {

struct RunOptions {
  std::string weights;                   // global|equal|item|user; "" keeps Global
  std::vector<std::string> userWeights;  // ID=W, repeatable
  bool noOptimisation = false;
  bool optimisation = false;             // --optimisation: asked for explicitly
  std::optional<std::string> alpha;      // the typed significance level
  std::optional<std::string> power;      // calibration power
  std::optional<std::string> overshoot;  // intrinsic range
  std::string chi2;                      // new|old
  std::string info;                      // new|old
  std::optional<std::string> dmName;
  bool discrepancy = false;
  bool bayes = false;
  std::string robustness;   // items|experts; "" for a plain RUN
  std::string weightsFile;  // --weights-file: where the global weights go
  int threads = 0;          // --threads (run): the robustness analyses' threads
  // --leave-out K: the robustness analysis leaves out K records at a time;
  // with more sets than --max-splits, a sample drawn with --seed.
  int leaveOut = 1;
  int maxSets = DefaultMaxSplits;
  std::uint64_t seed = DefaultSplitSeed;
};

// Adds the run options to a subcommand; --robustness only when asked.
void AddRunOptions(CLI::App* cmd, RunOptions& o, bool withRobustness = true);

// The outcome of a run on a loaded case.
struct RunOutcome {
  int exitCode = 0;  // ExitOk, ExitRefused, or ExitUsage for options the case refuses
  TBatchRunResult result;
};

// The run options as the batch run takes them; nullopt with the message for
// option texts that are not well-formed (a usage error).
std::optional<TBatchRunOptions> ToBatchRunOptions(const RunOptions& o, std::string& message);

// The Calculate check, then RUN (or the robustness analysis) with the options.
// Options that are not well-formed give ExitUsage and a message in
// result.Message without touching the case. With sayWarnings, an option that
// has no effect on this run says so on stderr first.
// The progress of the command goes to `progress` (cancelled when it says so).
RunOutcome RunOnCase(TCase& c, TViewState& view, const RunOptions& o, bool sayWarnings = true,
                     TWorkCallback* progress = nullptr);

// The options that have no effect on a run of this case, one warning each:
// --alpha while DM optimisation is on or with equal or user weights,
// --user-weight without --weights user, an expert given twice, a --dm-name
// that is cut or that is an expert's id.
std::vector<std::string> OptionWarnings(const RunOptions& o, const TCase& c);

// The run's message on stderr, with a hint where an option caused it; a
// failure without a message says its code. Where the DM optimisation stopped
// short of its highest level, a note says so first.
void SayRunMessage(const RunOutcome& out, const RunOptions& o);

// --weights-file before the run: refused (ExitNotReplaced) when the file
// exists and overwrite is not set. ExitOk otherwise.
int CheckWeightsFile(const RunOptions& o, bool overwrite);
// --weights-file after a successful run: the global weights of the run,
// written through the safe writer. ExitOk, or the failure's exit code.
int WriteWeightsFileIfAsked(const RunOptions& o, const TBatchRunResult& r, bool overwrite);

}  // namespace orvane::cli
