// The analyses of the batch program beyond a run: crossval (out-of-sample
// validation of the weights on splits of the seed items) and compare (one
// decision maker per weight method). Both print JSON, or with --report boxed
// text tables, and with --csv DIR write CSV tables.
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "batch/BatchAnalyses.h"
#include "cli/CaseArgument.h"
#include "cli/Commands.h"
#include "cli/OptionChecks.h"
#include "cli/OutputFiles.h"
#include "cli/ProgressLine.h"
#include "cli/ReportOptions.h"
#include "cli/RunOptions.h"
#include "files/SafeWrite.h"
#include "reports/AnalysisReports.h"

namespace orvane::cli {

namespace {

// --report FILE (or - for stdout) and --csv DIR of an analysis.
struct AnalysisOutputs {
  // Empty means no report was asked for, "-" means stdout, and anything else is a file path. The
  // value "-" also keeps the JSON off stdout, so that the two never mix there.
  std::string report;
  NumberOptions number;
  std::string csvDir;
  bool csvSafe = false;
  bool overwrite = false;
  bool progress = false;
  bool quiet = false;
};

// The options are bound to the fields of `o` by reference and filled in when the command line is
// parsed, so `o` must outlive this call. RegisterAnalysisCommands sees to that with shared
// ownership.
void AddAnalysisOutputs(CLI::App* cmd, AnalysisOutputs& o) {
  cmd->add_option("--report", o.report,
                  "append the boxed text tables to FILE (with --overwrite: replace it; - for "
                  "stdout, instead of the JSON)");
  AddNumberOptions(cmd, o.number);
  cmd->add_option("--csv", o.csvDir, "also write the results as CSV tables into the folder DIR");
  cmd->add_flag("--csv-safe", o.csvSafe, CsvSafeHelp);
  cmd->add_flag("--overwrite", o.overwrite,
                "replace CSV files that exist, and the --report file instead of appending to it");
  cmd->add_flag("--progress", o.progress, "show the progress line on stderr");
  cmd->add_flag("--quiet", o.quiet, "no progress line");
}

// The CSV tables into the folder, which is made when it does not exist. An
// existing file is replaced only with --overwrite; the tables are written all
// or none.
int WriteCsvTables(const std::vector<TCsvTable>& tables, const AnalysisOutputs& o) {
  // Without --csv there is nothing to write, which counts as success, so both commands can end
  // with this call unconditionally.
  if (o.csvDir.empty()) return ExitOk;
  std::error_code ec;
  // With the error_code overload a failure becomes a message and an exit code instead of an
  // exception. A folder that is already there is no error.
  std::filesystem::create_directories(o.csvDir, ec);
  if (ec) {
    std::cerr << "Cannot create " << o.csvDir << ": " << ec.message() << '\n';
    return ExitRefused;
  }
  std::vector<std::string> paths;
  for (const TCsvTable& t : tables)
    paths.push_back((std::filesystem::path(o.csvDir) / t.FileName).string());
  int rc = ExitOk;
  // The names of all tables are tested before the first writer is made, so a refusal comes before
  // any table is written.
  if (RefuseExisting(paths, o.overwrite, rc)) return rc;
  std::vector<std::unique_ptr<SafeFileWriter>> writers;
  std::vector<SafeFileWriter*> all;
  // Must come before the Text() calls in the loop, because the tables are turned into text only
  // there.
  StartCsvTables(o.csvSafe);
  for (std::size_t i = 0; i < tables.size(); ++i) {
    writers.push_back(std::make_unique<SafeFileWriter>(paths[i], ReplaceMode(o.overwrite)));
    writers.back()->Write(tables[i].Text());
    // `writers` owns the objects and `all` only points at them. Growing `writers` moves the
    // unique_ptrs but not the writers themselves, so the pointers stay valid up to the commit.
    all.push_back(writers.back().get());
  }
  const TWriteResult w = CommitTogether(all);
  if (!w.Ok) return ReportWriteFailure(w);
  // Reached only once the commit has succeeded, so nothing is said about tables that were not
  // written.
  SayFormulaCells();
  return ExitOk;
}

// Opens the report channel before the work starts, so that a report file
// that cannot be opened stops the command at once.
// `created` says whether the file was made by opening it.
bool OpenReport(const AnalysisOutputs& o, TOutputChannel& out, bool& created) {
  created = false;
  // Success with nothing attached to `out`; the commands test the report option again before they
  // write a report.
  if (o.report.empty()) return true;
  if (o.report == "-") {
    out.AttachStream(stdout);
    return true;
  }
  std::error_code ec;
  // Asked before the open, since opening creates the file and the answer would then be lost. With
  // --overwrite it is false even for a new file, so AbandonReport leaves that case alone.
  created = !o.overwrite && !std::filesystem::exists(o.report, ec);
  if (out.OpenFile(o.report, !o.overwrite)) return true;
  created = false;
  std::cerr << out.ErrorText() << '\n';  // "Cannot open {path}: ..."
  return false;
}

// A refused analysis writes no report: a file that opening it made goes
// again (one that was there keeps its bytes; a replacement is dropped).
void AbandonReport(const AnalysisOutputs& o, bool created) {
  std::error_code ec;
  // Both conditions are needed: a file that was empty before the command has `created` false and
  // stays, and one that has received bytes is kept as well. If the size cannot be read, nothing is
  // removed.
  if (created && std::filesystem::file_size(o.report, ec) == 0 && !ec)
    std::filesystem::remove(o.report, ec);
}

// A failure to write the file is reported here at the latest, and the commands then stop before
// the CSV tables. Without a report, or with one on stdout, there is no file to close.
int CloseReport(const AnalysisOutputs& o, TOutputChannel& out) {
  if (o.report.empty() || o.report == "-") return ExitOk;
  if (out.CloseFile()) return ExitOk;
  std::cerr << out.ErrorText() << '\n';  // "Cannot write {path}: ..."
  return ExitRefused;
}

// The options an analysis takes from the run options but has no use for,
// one warning each, with those of a run (OptionWarnings) that apply to it.
std::vector<std::string> AnalysisWarnings(const RunOptions& o, const TCase& c,
                                          const char* command) {
  // As a std::string the name can be joined with + and compared by its text below; two const char
  // pointers would be compared by address.
  const std::string name = command;
  std::vector<std::string> w;
  if (!o.weightsFile.empty())
    w.push_back("--weights-file has no effect: " + name + " writes no weights file");
  if (o.discrepancy)
    w.push_back("--discrepancy has no effect: " + name + " shows no discrepancies");
  // crossval takes its weights and optimisation from the run options, so the warnings of a run
  // apply to it unchanged.
  if (name != "compare") {
    for (std::string& more : OptionWarnings(o, c)) w.push_back(std::move(more));
    return w;
  }
  // compare chooses the weights and the optimisation row by row, and its
  // rows without optimisation run at --alpha.
  if (!o.weights.empty()) w.push_back("--weights has no effect: compare runs every weight method");
  // One warning covers both options. It names --no-optimisation if that is set, otherwise
  // --optimisation.
  if (o.noOptimisation || o.optimisation)
    w.push_back(std::string(o.noOptimisation ? "--no-optimisation" : "--optimisation") +
                " has no effect: compare runs global and item weights with and without DM "
                "optimisation");
  if (!o.userWeights.empty())
    w.push_back("--user-weight has no effect: compare runs no user weights");
  // The remaining warnings are judged on a copy without the options that compare replaces row by
  // row, so that none is given about a combination compare never runs. The caller's options stay
  // as they were.
  RunOptions rest = o;
  rest.weights.clear();
  rest.userWeights.clear();
  rest.alpha.reset();
  for (std::string& more : OptionWarnings(rest, c)) w.push_back(std::move(more));
  return w;
}

// Warnings go to stderr, which leaves stdout as a single JSON document or report.
void SayWarnings(const std::vector<std::string>& warnings) {
  for (const std::string& w : warnings) std::cerr << "Warning: " << w << '\n';
}

// --- crossval -----------------------------------------------------------------------

struct CrossValArgs {
  std::string caseArg;
  RunOptions run;
  // Kept as typed; CrossValCommand parses it, so a bad size ends with ExitUsage before the case is
  // loaded.
  std::string train;
  // Unset leaves the default of the batch options in place.
  std::optional<double> trainFraction;
  int maxSplits = DefaultMaxSplits;
  std::uint64_t seed = DefaultSplitSeed;
  int threads = 0;
  AnalysisOutputs outputs;
};

// Cheap refusals come first: options are converted before the case is loaded, and the report is
// opened before the long computation. Afterwards the JSON is printed, then the report written and
// closed, then the CSV tables written; the first step that fails decides the exit code.
int CrossValCommand(const CrossValArgs& a) {
  std::string message;
  const auto batch = ToBatchRunOptions(a.run, message);
  if (!batch) {
    std::cerr << message << '\n';
    return ExitUsage;
  }
  TBatchCrossValOptions o;
  o.Run = *batch;
  if (!a.train.empty()) {
    o.Train = ParseTrainSizes(a.train);
    if (!o.Train) {
      std::cerr << TrainSizesMessage(a.train) << '\n';
      return ExitUsage;
    }
  }
  if (a.trainFraction) o.TrainFraction = *a.trainFraction;
  o.CrossVal.MaxSplits = a.maxSplits;
  o.CrossVal.Seed = a.seed;
  o.CrossVal.Threads = a.threads;

  auto c = std::make_unique<TCase>();
  TProvenance provenance;
  if (const int rc = LoadWithProvenance(*c, a.caseArg, "crossval", provenance); rc != ExitOk)
    return rc;
  SayWarnings(AnalysisWarnings(a.run, *c, "crossval"));
  TOutputChannel out;
  bool created = false;
  if (!OpenReport(a.outputs, out, created)) return ExitRefused;
  TProgressLine progress(TProgressLine::Wanted(a.outputs.progress, a.outputs.quiet));
  // Only borrowed: `progress` must live until the analysis returns.
  o.CrossVal.Work = &progress;
  TViewState view;
  const TBatchCrossVal r = PerformBatchCrossValidation(*c, view, o);
  // Ends the progress line before any message follows on stderr, where both are shown.
  progress.Finish();
  if (!r.Ok()) std::cerr << r.Message() << '\n';
  // A failed full run does not fail the command: the splits still have results, so this is only a
  // warning.
  if (r.Ok() && !r.Run.Ok)
    std::cerr << "Warning: the full run failed (" << FailureMessage(r.Run.Code, r.Run.Message)
              << "); every split was run as a training run of its own\n";
  // Built and printed for a refused analysis too, so a reader of stdout still gets a document
  // along with the nonzero exit code.
  const nlohmann::ordered_json document = CrossValJson(provenance, r);
  if (a.outputs.report != "-") std::cout << DumpJson(document) << '\n';
  if (!r.Ok()) {
    AbandonReport(a.outputs, created);
    // An unknown expert comes from what the user typed and so counts as a usage error; other
    // failures are refusals.
    return r.Code() == BatchUnknownExpert ? ExitUsage : ExitRefused;
  }
  const TRunSettings& s = c->Settings;
  if (!a.outputs.report.empty()) {
    const TCrossValHeader h{s.BayesianUpdates, s.WeightMethod, s.DmOptimisation, r.SigLevel,
                            s.CalibrationPower};
    WriteCrossValReport(r.CrossVal, h, out, c->FileData.CaseName, FormatOf(a.outputs.number), {});
  }
  if (const int rc = CloseReport(a.outputs, out); rc != ExitOk) return rc;
  return WriteCsvTables(CrossValCsv(r, document), a.outputs);
}

// --- compare ------------------------------------------------------------------------

struct CompareArgs {
  std::string caseArg;
  RunOptions run;
  AnalysisOutputs outputs;
};

// Follows the same order as CrossValCommand, with one difference in failures: a single row may
// fail while the comparison as a whole succeeds.
int CompareCommand(const CompareArgs& a) {
  std::string message;
  const auto batch = ToBatchRunOptions(a.run, message);
  if (!batch) {
    std::cerr << message << '\n';
    return ExitUsage;
  }
  auto c = std::make_unique<TCase>();
  TProvenance provenance;
  if (const int rc = LoadWithProvenance(*c, a.caseArg, "compare", provenance); rc != ExitOk)
    return rc;
  SayWarnings(AnalysisWarnings(a.run, *c, "compare"));
  TOutputChannel out;
  bool created = false;
  if (!OpenReport(a.outputs, out, created)) return ExitRefused;
  TProgressLine progress(TProgressLine::Wanted(a.outputs.progress, a.outputs.quiet));
  TViewState view;
  const TBatchCompare r = PerformBatchCompare(*c, view, *batch, &progress);
  progress.Finish();
  if (!r.Ok()) std::cerr << r.Message << '\n';
  const nlohmann::ordered_json document = CompareJson(provenance, r);
  if (a.outputs.report != "-") std::cout << DumpJson(document) << '\n';
  if (!r.Ok()) {
    AbandonReport(a.outputs, created);
    return r.Code == BatchUnknownExpert ? ExitUsage : ExitRefused;
  }
  // A failed row is reported but leaves the exit code alone. With an empty message and code 3, the
  // line ends in "the run stopped with code 3".
  for (const TCompareRow& row : r.Comparison.Rows)
    if (!row.Ok())
      std::cerr << row.Method << " weights: "
                << (row.Message.empty() ? "the run stopped with code " + std::to_string(row.Code)
                                        : row.Message)
                << '\n';
  if (!a.outputs.report.empty())
    WriteCompareReport(r.Comparison, c->Settings.BayesianUpdates, c->Settings.CalibrationPower, out,
                       c->FileData.CaseName, FormatOf(a.outputs.number), {});
  if (const int rc = CloseReport(a.outputs, out); rc != ExitOk) return rc;
  return WriteCsvTables(CompareCsv(r, document), a.outputs);
}

}  // namespace

void RegisterAnalysisCommands(CLI::App& app, CliContext& ctx) {
  auto* cv = app.add_subcommand(
      "crossval",
      "Cross-validate the weights: score the DM built on training seed items on the other "
      "seed items, against the equal-weight DM");
  // Parsing writes into this object after the function has returned. The callback holds a copy of
  // the pointer and so keeps it alive as long as the command exists.
  auto cva = std::make_shared<CrossValArgs>();
  AddCaseArgument(cv, cva->caseArg);
  AddRunOptions(cv, cva->run, false);
  // Kept in a variable so that --train-fraction can exclude it; giving both is a parse error.
  auto* train = cv->add_option("--train", cva->train,
                               "training size K, a range A..B or a list (N: the number of seed "
                               "items, as in 2..N-1)");
  cv->add_option("--train-fraction", cva->trainFraction,
                 "training size as a fraction of the seed items, rounded down (default 0.8)")
      ->check(NumberFrom(0.0, 1.0))
      ->excludes(train);
  cv->add_option("--max-splits", cva->maxSplits,
                 "at most this many splits; beyond it a random sample (default 2000)")
      ->check(WholeNumberFrom(1, MaxSplitsLimit));
  cv->add_option("--seed", cva->seed, "seed of the random sample of splits (default 20181)")
      ->check(WholeNumberFrom(0, UINT64_MAX));
  cv->add_option("--threads", cva->threads,
                 "threads for the splits (default, or 0: the machine's cores)")
      ->check(ThreadsCheck());
  AddAnalysisOutputs(cv, cva->outputs);
  // The callback returns nothing, so the exit code travels through `ctx`, which is held by
  // reference and must outlive the parsing.
  cv->callback([&ctx, cva] { ctx.exitCode = CrossValCommand(*cva); });

  auto* cmp = app.add_subcommand(
      "compare",
      "Run equal, global and item weights (without and with DM optimisation) on one case and "
      "print one row per DM");
  auto cmpa = std::make_shared<CompareArgs>();
  AddCaseArgument(cmp, cmpa->caseArg);
  AddRunOptions(cmp, cmpa->run, false);
  AddAnalysisOutputs(cmp, cmpa->outputs);
  cmp->callback([&ctx, cmpa] { ctx.exitCode = CompareCommand(*cmpa); });
}

}  // namespace orvane::cli
