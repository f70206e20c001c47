#include "cli/RunOptions.h"

#include <iostream>

#include "cli/Commands.h"
#include "cli/OutputFiles.h"
#include "engine/RunCalc.h"
#include "run/RunFields.h"

namespace orvane::cli {

namespace {

Int16 WeightMethodOf(const std::string& word) {
  if (word == "equal") return WeightEqual;
  if (word == "item") return WeightItem;
  if (word == "user") return WeightUser;
  return WeightGlobal;
}

RunOutcome Usage(std::string message) {
  RunOutcome out;
  out.exitCode = ExitUsage;
  out.result.Message = std::move(message);
  return out;
}

}  // namespace

void AddRunOptions(CLI::App* cmd, RunOptions& o, bool withRobustness) {
  cmd->add_option("--weights", o.weights, "weight method (default global)")
      ->check(CLI::IsMember({"global", "equal", "item", "user"}));
  cmd->add_option("--user-weight", o.userWeights, "user weight of an expert, ID=W (repeatable)")
      ->expected(1)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  cmd->add_flag("--no-optimisation", o.noOptimisation, "switch the DM optimisation off");
  cmd->add_option("--alpha", o.alpha, "significance level, as typed in the run window");
  cmd->add_option("--power", o.power, "calibration power (0.1 to 1.0)");
  cmd->add_option("--overshoot", o.overshoot, "overshoot k of the intrinsic range (0.01 to 100)");
  cmd->add_option("--chi2", o.chi2, "calibration variant")->check(CLI::IsMember({"new", "old"}));
  cmd->add_option("--info", o.info, "information variant")->check(CLI::IsMember({"new", "old"}));
  cmd->add_option("--dm-name", o.dmName, "name of the decision maker (at most 8 characters)");
  cmd->add_flag("--discrepancy", o.discrepancy, "relative information of the experts to the DM");
  cmd->add_flag("--bayes", o.bayes, "switch Bayesian updates on before the run");
  cmd->add_option("--weights-file", o.weightsFile,
                  "write the experts' global weights to FILE (the weightsw.dat side file); "
                  "global weights only");
  if (withRobustness)
    cmd->add_option("--robustness", o.robustness, "robustness analysis instead of a plain run")
        ->check(CLI::IsMember({"items", "experts"}));
}

std::optional<TBatchRunOptions> ToBatchRunOptions(const RunOptions& o, std::string& message) {
  TBatchRunOptions b;
  if (!o.weights.empty()) b.WeightMethod = WeightMethodOf(o.weights);
  for (const std::string& uw : o.userWeights) {
    const std::size_t eq = uw.find('=');
    const auto w = eq == std::string::npos ? std::nullopt : ParseFieldNumber(uw.substr(eq + 1));
    if (eq == 0 || !w) {
      message = "--user-weight: expected ID=W with a number W, got \"" + uw + "\"";
      return std::nullopt;
    }
    b.UserWeights.emplace_back(uw.substr(0, eq), *w);
  }
  b.NoOptimisation = o.noOptimisation;
  if (o.alpha) {
    if (ParseSignLevelText(*o.alpha).kind != TSignLevelText::Level) {
      message = "--alpha: expected a number of 0 or more, got \"" + *o.alpha + "\"";
      return std::nullopt;
    }
    b.SignificanceLevel = *o.alpha;
  }
  b.CalibrationPower = o.power;
  b.IntrinsicRange = o.overshoot;
  if (!o.chi2.empty()) b.ChiSquareNew = o.chi2 == "new";
  if (!o.info.empty()) b.InfoNew = o.info == "new";
  b.DmName = o.dmName;
  b.Discrepancy = o.discrepancy;
  b.BayesianUpdates = o.bayes;
  if (o.robustness == "items") b.Robustness = TRobustnessKind::Items;
  if (o.robustness == "experts") b.Robustness = TRobustnessKind::Experts;
  return b;
}

RunOutcome RunOnCase(TCase& c, TViewState& view, const RunOptions& o) {
  std::string message;
  const auto converted = ToBatchRunOptions(o, message);
  if (!converted) return Usage(std::move(message));
  const TBatchRunOptions& b = *converted;

  RunOutcome out;
  out.result = PerformBatchRun(c, view, b);
  if (out.result.Ok)
    out.exitCode = ExitOk;
  else if (out.result.Code == BatchUnknownExpert)
    out.exitCode = ExitUsage;
  else
    out.exitCode = ExitRefused;
  return out;
}

int CheckWeightsFile(const RunOptions& o, bool overwrite) {
  int rc = ExitOk;
  if (!o.weightsFile.empty()) RefuseExisting({o.weightsFile}, overwrite, rc);
  return rc;
}

int WriteWeightsFileIfAsked(const RunOptions& o, const TBatchRunResult& r, bool overwrite) {
  if (o.weightsFile.empty()) return ExitOk;
  if (r.GlobalWeights.empty()) {
    std::cerr << "--weights-file has no effect: the run computed no global weights; "
              << o.weightsFile << " was not written\n";
    return ExitOk;
  }
  const TWriteResult w = WriteWeightsFile(o.weightsFile, r.GlobalWeights, ReplaceMode(overwrite));
  return w.Ok ? ExitOk : ReportWriteFailure(w);
}

}  // namespace orvane::cli
