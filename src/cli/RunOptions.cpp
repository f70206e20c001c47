/*
 * Carries run options from the command line to the batch run and its outcome back to an exit code
 * and messages. CLI11 fills a RunOptions while parsing; RunOnCase converts it with
 * ToBatchRunOptions, prints the warnings if asked and runs the case, and SayRunMessage then
 * explains the outcome on stderr. The weights file is handled on both sides of the run: a test for
 * an existing file before it, the writing after it. Empty words mean that an option was not given
 * and leave the matching batch field as it was.
 */
#include "cli/RunOptions.h"

#include <iostream>

#include "case/Utils.h"
#include "cli/Commands.h"
#include "cli/OptionChecks.h"
#include "cli/OutputFiles.h"
#include "engine/RunCalc.h"
#include "files/WeightsFile.h"
#include "run/RunFields.h"

namespace orvane::cli {

namespace {

// The parser admits four words and the caller skips the empty one, so the last line stands for
// "global".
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

// The options are bound to the fields of o by reference, so o must outlive the parsing. Without
// withRobustness the last four options do not exist on the subcommand and their fields keep their
// defaults, which describe a plain run.
void AddRunOptions(CLI::App* cmd, RunOptions& o, bool withRobustness) {
  cmd->add_option("--weights", o.weights,
                  "weight method: global (the default), equal, item or user")
      ->check(CLI::IsMember({"global", "equal", "item", "user"}));
  // A vector option would by default go on taking the words after it, the case argument among
  // them. One value per use, with all uses collected, turns --user-weight A=0.3 --user-weight
  // B=0.2 into two entries.
  cmd->add_option("--user-weight", o.userWeights,
                  "weight W (0 to 1) of the expert ID, for --weights user; repeatable, the "
                  "experts without one share the rest")
      ->type_name("ID=W")
      ->expected(1)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  auto* noOpt = cmd->add_flag("--no-optimisation", o.noOptimisation,
                              "global and item weights at the significance level --alpha, "
                              "without DM optimisation");
  auto* opt = cmd->add_flag("--optimisation", o.optimisation,
                            "optimise the DM over the significance level: the default for global "
                            "and item weights, refused for equal and user weights");
  // Giving both flags is a parse error, so ToBatchRunOptions need not rank them.
  noOpt->excludes(opt);
  // Kept as typed text: ToBatchRunOptions tests it and can quote it in its message. The power and
  // overshoot texts are handed on without a test here.
  cmd->add_option("--alpha", o.alpha,
                  "significance level (0 or more, default 0): experts whose calibration is "
                  "below it get no weight; with --no-optimisation")
      ->type_name("NUMBER");
  cmd->add_option("--power", o.power, "calibration power, 0.1 to 1 (default 1)")
      ->type_name("NUMBER");
  cmd->add_option("--overshoot", o.overshoot,
                  "overshoot k of the intrinsic ranges, 0.01 to 100 (default 0.1)")
      ->type_name("NUMBER");
  cmd->add_option("--chi2", o.chi2, "calibration score: new (the default) or old")
      ->check(CLI::IsMember({"new", "old"}));
  cmd->add_option("--info", o.info, "information score: new (the default) or old")
      ->check(CLI::IsMember({"new", "old"}));
  cmd->add_option("--dm-name", o.dmName,
                  "name of the decision maker, at most 8 characters (default DMaker 1, 2, ...)")
      ->type_name("NAME");
  cmd->add_flag("--discrepancy", o.discrepancy,
                "the relative information of every expert to the DM");
  cmd->add_flag("--bayes", o.bayes, "Bayesian updates: switched on before the run");
  cmd->add_option("--weights-file", o.weightsFile,
                  "write the experts' unnormalised global weights to FILE (the weightsw.dat "
                  "side file); global weights only")
      ->type_name("FILE");
  if (withRobustness) {
    cmd->add_option("--robustness", o.robustness,
                    "a robustness analysis, leaving out one seed item or one expert at a time, "
                    "instead of a plain run")
        ->check(CLI::IsMember({"items", "experts"}));
    cmd->add_option("--leave-out", o.leaveOut,
                    "--robustness: seed items or experts left out together (default 1); above 1 "
                    "one row per set of them")
        ->type_name("K")
        ->check(WholeNumberFrom(1, MaxItems));
    cmd->add_option("--max-splits", o.maxSets,
                    "--leave-out: at most this many sets, beyond it a random sample (default "
                    "2000)")
        ->type_name("NUMBER")
        ->check(WholeNumberFrom(1, MaxSplitsLimit));
    cmd->add_option("--seed", o.seed,
                    "--leave-out: seed of the random sample of sets (default 20181)")
        ->type_name("NUMBER")
        ->check(WholeNumberFrom(0, UINT64_MAX));
  }
}

// Collects the warnings without changing an option or printing; RunOnCase calls it once the option
// texts have passed ToBatchRunOptions.
std::vector<std::string> OptionWarnings(const RunOptions& o, const TCase& c) {
  std::vector<std::string> w;
  const bool equalOrUser = o.weights == "equal" || o.weights == "user";
  // At most one of the two warnings applies. --alpha 0.05 with --weights equal gives the first;
  // --alpha 0.05 alone means global weights with optimisation on and gives the second; adding
  // --no-optimisation gives none.
  if (o.alpha && equalOrUser)
    w.push_back(
        "--alpha has no effect with equal or user weights, which use no significance "
        "level");
  else if (o.alpha && !o.noOptimisation)
    w.push_back(
        "--alpha has no effect while DM optimisation is on (the optimisation chooses "
        "the level); add --no-optimisation to run at it");
  // The default is 1, so an explicit --leave-out 1 looks the same as none and passes in silence.
  if (o.leaveOut > 1 && o.robustness.empty())
    w.push_back("--leave-out has no effect without --robustness items or experts");
  if (!o.userWeights.empty() && o.weights != "user")
    w.push_back("--user-weight has no effect without --weights user");
  // Each id is compared with those before it, and the break limits an entry to one warning: A
  // given three times warns twice. Ids are trimmed first, so "A =0.3" and "A=0.5" count as the
  // same expert.
  std::vector<std::string> seen;
  for (const std::string& uw : o.userWeights) {
    const std::string id(TrimSpaces(uw.substr(0, uw.find('='))));
    for (const std::string& earlier : seen) {
      if (SameId(earlier, id)) {
        w.push_back("--user-weight gives expert `" + id + "` more than once; the last one counts");
        break;
      }
    }
    seen.push_back(id);
  }
  if (o.dmName) {
    // The name is cut before it is compared with the experts, since a long name may match an id
    // just through the cut. At 8 characters "DecisionMaker" becomes "Decision".
    const std::string name = o.dmName->substr(0, ExpertIdLen);
    if (o.dmName->size() > name.size())
      w.push_back("--dm-name is cut to " + std::to_string(ExpertIdLen) + " characters: `" + name +
                  "`");
    // Experts are numbered from 1 and the first empty slot ends the list.
    for (int e = 1; e <= MaxExperts && c.Experts[e]; ++e) {
      if (SameId(TrimSpaces(c.Experts[e]->Id.str()), TrimSpaces(name))) {
        w.push_back("--dm-name `" + name +
                    "` is the id of an expert too: the decision maker and the expert will "
                    "share it");
        break;
      }
    }
  }
  return w;
}

// Sets message just when it returns nullopt. Threads and Work are left alone here; RunOnCase fills
// them in afterwards.
std::optional<TBatchRunOptions> ToBatchRunOptions(const RunOptions& o, std::string& message) {
  TBatchRunOptions b;
  if (!o.weights.empty()) b.WeightMethod = WeightMethodOf(o.weights);
  for (const std::string& uw : o.userWeights) {
    // Split at the first '=': "E1=0.25" gives eq 2, the id "E1" and the weight 0.25. "=0.25" fails
    // for its empty id, and "E1" because without a '=' there is no number.
    const std::size_t eq = uw.find('=');
    const auto w = eq == std::string::npos ? std::nullopt : ParseFieldNumber(uw.substr(eq + 1));
    if (eq == 0 || !w) {
      message = "--user-weight: expected ID=W with a number W, got \"" + uw + "\"";
      return std::nullopt;
    }
    b.UserWeights.emplace_back(uw.substr(0, eq), *w);
  }
  // Equal and user weights run without DM optimisation, as the run needs;
  // asked for all the same, it is refused as the run window refuses it.
  const bool equalOrUser = o.weights == "equal" || o.weights == "user";
  // Equal weights without a flag give true. With --optimisation they give false, so the conflict
  // reaches the run and is refused there instead of being settled silently here.
  b.NoOptimisation = o.noOptimisation || (equalOrUser && !o.optimisation);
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
  b.LeaveOut = o.leaveOut;
  b.MaxSets = o.maxSets;
  b.Seed = o.seed;
  return b;
}

RunOutcome RunOnCase(TCase& c, TViewState& view, const RunOptions& o, bool sayWarnings,
                     TWorkCallback* progress) {
  std::string message;
  auto converted = ToBatchRunOptions(o, message);
  if (!converted) return Usage(std::move(message));
  TBatchRunOptions& b = *converted;
  b.Threads = o.threads;
  b.Work = progress;

  if (sayWarnings)
    for (const std::string& w : OptionWarnings(o, c)) std::cerr << "Warning: " << w << '\n';
  RunOutcome out;
  out.result = PerformBatchRun(c, view, b);
  // An expert unknown to the case counts as a usage error, for which RunCommand prints no JSON;
  // other failures are refusals, whose results it still prints.
  if (out.result.Ok)
    out.exitCode = ExitOk;
  else if (out.result.Code == BatchUnknownExpert)
    out.exitCode = ExitUsage;
  else
    out.exitCode = ExitRefused;
  return out;
}

void SayRunMessage(const RunOutcome& out, const RunOptions& o) {
  const nlohmann::ordered_json& results = out.result.Results;
  // contains comes before the lookup because operator[] on a const JSON object must not be given a
  // missing key.
  if (results.is_object() && results.contains("optimisation_stop") &&
      results["optimisation_stop"].is_object())
    std::cerr << "Note: "
              << Latin1FromUtf8(results["optimisation_stop"]["message"].get<std::string>()) << '\n';
  if (!out.result.Message.empty()) {
    std::cerr << out.result.Message << '\n';
    if (out.result.Code == RunRefusedOptimisation && o.optimisation)
      std::cerr << "Equal and user weights run without DM optimisation: leave out "
                   "--optimisation, or choose --weights global or item\n";
  } else if (out.exitCode == ExitRefused) {
    // A failure the window passes over in silence (a reduced run of the
    // analysis on experts): the code at least says what stopped it.
    std::cerr << "The run stopped with code " << out.result.Code << '\n';
  }
}

int CheckWeightsFile(const RunOptions& o, bool overwrite) {
  int rc = ExitOk;
  if (!o.weightsFile.empty()) RefuseExisting({o.weightsFile}, overwrite, rc);
  return rc;
}

int WriteWeightsFileIfAsked(const RunOptions& o, const TBatchRunResult& r, bool overwrite) {
  if (o.weightsFile.empty()) return ExitOk;
  // Not a failure: the command goes on with ExitOk, and an existing file stays untouched even with
  // overwrite set.
  if (r.GlobalWeights.empty()) {
    std::cerr << "--weights-file has no effect: the run computed no global weights; "
              << o.weightsFile << " was not written\n";
    return ExitOk;
  }
  const TWriteResult w = WriteWeightsFile(o.weightsFile, r.GlobalWeights, ReplaceMode(overwrite));
  return w.Ok ? ExitOk : ReportWriteFailure(w);
}

}  // namespace orvane::cli
