// The run command of the batch program: reads a case as check does, runs the
// Calculate check and RUN (or a robustness analysis) and prints the results
// as JSON on stdout; messages go to stderr.
#include <iostream>
#include <memory>
#include <string>

#include "cli/CaseArgument.h"
#include "cli/Commands.h"
#include "cli/ReportOptions.h"
#include "cli/RunOptions.h"
#include "run/BatchRun.h"

namespace orvane::cli {

namespace {

struct RunArgs {
  std::string caseArg;
  RunOptions options;
  RunReportOptions reports;
  bool overwrite = false;
};

int RunCommand(const RunArgs& args) {
  if (const int rc = CheckWeightsFile(args.options, args.overwrite); rc != ExitOk) return rc;
  auto c = std::make_unique<TCase>();
  if (const int rc = LoadOrReport(*c, args.caseArg); rc != ExitOk) return rc;
  RunReports reports(args.reports, args.caseArg, args.options);
  if (!reports.Open()) return ExitRefused;
  TViewState view;
  const RunOutcome out = RunOnCase(*c, view, args.options);
  SayRunMessage(out, args.options);
  if (out.exitCode == ExitUsage) return ExitUsage;
  if (!reports.ToStdout())
    std::cout << BatchRunJson(c->FileData.CaseName, out.result).dump(2) << '\n';
  if (out.exitCode != ExitOk) return out.exitCode;
  if (const int rc = WriteWeightsFileIfAsked(args.options, out.result, args.overwrite);
      rc != ExitOk)
    return rc;
  return reports.Write(*c, view);
}

}  // namespace

void RegisterRunCommand(CLI::App& app, CliContext& ctx) {
  auto* run = app.add_subcommand(
      "run", "Check a case, run it (or a robustness analysis) and print the results as JSON");
  auto args = std::make_shared<RunArgs>();
  AddCaseArgument(run, args->caseArg);
  AddRunOptions(run, args->options);
  AddRunReportOptions(run, args->reports);
  run->add_flag("--overwrite", args->overwrite, "replace an existing --weights-file");
  run->callback([&ctx, args] { ctx.exitCode = RunCommand(*args); });
}

}  // namespace orvane::cli
