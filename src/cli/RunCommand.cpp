// The run command of the batch program: reads a case as check does, runs the
// Calculate check and RUN (or a robustness analysis) and prints the results
// as JSON on stdout; messages go to stderr.
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

#include "batch/BatchRun.h"
#include "case/CLocale.h"
#include "cli/CaseArgument.h"
#include "cli/Commands.h"
#include "cli/OptionChecks.h"
#include "cli/OutputFiles.h"
#include "cli/ProgressLine.h"
#include "cli/ReportOptions.h"
#include "cli/RunOptions.h"

namespace orvane::cli {

namespace {

// The parsed command line of one run. CLI11 writes straight into these fields, and the single
// overwrite flag governs the weights file, the CSV tables and the report file alike.
struct RunArgs {
  std::string caseArg;
  RunOptions options;
  RunReportOptions reports;
  std::string csvDir;  // --csv DIR
  bool csvSafe = false;
  bool overwrite = false;
  bool progress = false;
  bool quiet = false;
};

// The paths RunCommand tests for existing files before the run. The argument is true for
// --robustness items or experts, so the names asked for fit the kind of run.
std::vector<std::string> CsvPaths(const RunArgs& args) {
  std::vector<std::string> paths;
  for (const std::string& name : ResultsCsvNames(!args.options.robustness.empty()))
    paths.push_back((std::filesystem::path(args.csvDir) / name).string());
  return paths;
}

// The results as CSV tables in the folder (made when missing), all or none.
int WriteResultsCsv(const RunArgs& args, const nlohmann::ordered_json& document) {
  // With an error_code the call does not throw, and a folder that is already there leaves ec
  // clear, so ec and not the returned bool tells success from failure.
  std::error_code ec;
  std::filesystem::create_directories(args.csvDir, ec);
  if (ec) {
    std::cerr << "Cannot create " << args.csvDir << ": " << CSystemMessage(ec.value()) << '\n';
    return ExitRefused;
  }
  // writers owns the objects while all lends plain pointers to CommitTogether; these stay valid
  // when the vector grows because each writer lives on the heap.
  std::vector<std::unique_ptr<SafeFileWriter>> writers;
  std::vector<SafeFileWriter*> all;
  StartCsvTables(args.csvSafe);
  for (const TResultsTable& t : ResultsCsv(document)) {
    writers.push_back(std::make_unique<SafeFileWriter>(
        (std::filesystem::path(args.csvDir) / t.Name).string(), ReplaceMode(args.overwrite)));
    writers.back()->Write(t.Text);
    all.push_back(writers.back().get());
  }
  const TWriteResult w = CommitTogether(all);
  if (!w.Ok) return ReportWriteFailure(w);
  SayFormulaCells();
  return ExitOk;
}

// Existing output files are tested before the case is loaded, and the report file is opened before
// the run, so that a long analysis is not spent on output that will be refused. A refused run
// still prints its JSON unless the report has stdout; a usage error prints none.
int RunCommand(const RunArgs& args) {
  if (const int rc = CheckWeightsFile(args.options, args.overwrite); rc != ExitOk) return rc;
  if (int rc = ExitOk; !args.csvDir.empty() && RefuseExisting(CsvPaths(args), args.overwrite, rc))
    return rc;
  auto c = std::make_unique<TCase>();
  TProvenance provenance;
  if (const int rc = LoadWithProvenance(*c, args.caseArg, "run", provenance); rc != ExitOk)
    return rc;
  // A copy, because args is const and --overwrite is parsed into RunArgs rather than into the
  // report options.
  RunReportOptions reportOptions = args.reports;
  reportOptions.overwrite = args.overwrite;
  RunReports reports(reportOptions, args.caseArg, args.options);
  if (!reports.Open()) return ExitRefused;
  TViewState view;
  TProgressLine progress(TProgressLine::Wanted(args.progress, args.quiet));
  const RunOutcome out = RunOnCase(*c, view, args.options, true, &progress);
  progress.Finish();
  // A refused run writes no report, and leaves no report file it made.
  if (out.exitCode != ExitOk) reports.Abandon();
  SayRunMessage(out, args.options);
  if (out.exitCode == ExitUsage) return ExitUsage;
  const nlohmann::ordered_json document = BatchRunJson(provenance, out.result);
  // With --report - the reports take stdout, so the JSON is left out to keep the two from mixing.
  if (!reports.ToStdout()) std::cout << DumpJson(document) << '\n';
  if (out.exitCode != ExitOk) return out.exitCode;
  if (!args.csvDir.empty()) {
    if (const int rc = WriteResultsCsv(args, document); rc != ExitOk) {
      reports.Abandon();
      return rc;
    }
  }
  // Comes after the CSV tables are committed: a failure here abandons the report but leaves those
  // tables in place.
  if (const int rc = WriteWeightsFileIfAsked(args.options, out.result, args.overwrite);
      rc != ExitOk) {
    reports.Abandon();
    return rc;
  }
  reports.SetLeaveOut(out.result.LeaveOut);
  return reports.Write(*c, view);
}

}  // namespace

// CLI11 keeps references to the fields and calls the callback after this function has returned, so
// the lambda shares ownership of args. ctx is held by reference and must outlive the parsing.
void RegisterRunCommand(CLI::App& app, CliContext& ctx) {
  auto* run = app.add_subcommand(
      "run", "Check a case, run it (or a robustness analysis) and print the results as JSON");
  auto args = std::make_shared<RunArgs>();
  AddCaseArgument(run, args->caseArg);
  AddRunOptions(run, args->options);
  AddRunReportOptions(run, args->reports);
  run->add_option("--csv", args->csvDir,
                  "also write the results as CSV tables into DIR (made when missing): "
                  "experts.csv, dm_quantiles.csv, items.csv, robustness.csv with --robustness, "
                  "settings.csv")
      ->type_name("DIR");
  run->add_flag("--csv-safe", args->csvSafe, CsvSafeHelp);
  run->add_flag("--overwrite", args->overwrite,
                "replace an existing --weights-file or the tables of an earlier --csv, and the "
                "--report file instead of appending to it");
  run->add_option("--threads", args->options.threads,
                  "threads for the robustness analysis (default, or 0: the machine's cores)")
      ->check(ThreadsCheck());
  run->add_flag("--progress", args->progress, "show the progress line on stderr");
  run->add_flag("--quiet", args->quiet, "no progress line");
  run->callback([&ctx, args] { ctx.exitCode = RunCommand(*args); });
}

}  // namespace orvane::cli
