// The plot command of the batch program: runs the case as run does and draws
// one of the plots into a PNG image or an SVG document, offscreen (no display
// is needed). Only this command starts Qt, in the plots library.
#ifdef ORVANE_PLOTS

#include <iostream>
#include <memory>
#include <string>

#include "batch/BatchAnalyses.h"
#include "cli/CaseArgument.h"
#include "cli/Commands.h"
#include "cli/OptionChecks.h"
#include "cli/OutputFiles.h"
#include "cli/RunOptions.h"
#include "files/SafeWrite.h"
#include "gui/plots/PlotFile.h"
#include "reports/PlotData.h"

namespace orvane::cli {

namespace {

// The options as typed. size and train stay text until PlotCommand and CrossValPlot parse them, so
// their defaults go through the same parsing as a user's value.
struct PlotArgs {
  std::string kind;
  std::string caseArg;
  RunOptions run;
  std::string out;
  std::string item;
  std::string size = "900x600";
  std::string train = "1..N-1";
  bool noCaption = false;
  bool overwrite = false;
};

// Falls back to Item for any other word, "crossval" included, so a caller has to test for crossval
// before it relies on the kind.
TPlotKind KindOf(const std::string& word) {
  if (word == "dm") return TPlotKind::DmDistribution;
  if (word == "scores") return TPlotKind::Scores;
  if (word == "robustness") return TPlotKind::Robustness;
  return TPlotKind::Item;
}

struct PlotSize {
  int width = 0;
  int height = 0;
};

// Both numbers must use up their whole part of the text: "900x600" gives 900 and 600, while in
// "900x600px" stoi stops after 3 of the 5 characters of "600px" and the size is refused. size is
// written only on success.
bool ParseSize(const std::string& text, PlotSize& size) {
  const auto x = text.find('x');
  if (x == std::string::npos) return false;
  try {
    std::size_t used = 0;
    const int w = std::stoi(text.substr(0, x), &used);
    if (used != x) return false;
    const std::string rest = text.substr(x + 1);
    const int h = std::stoi(rest, &used);
    if (used != rest.size()) return false;
    // The bounds belong to the --size message in PlotCommand; change both together.
    if (w < 300 || h < 200 || w > 8000 || h > 8000) return false;
    size = {w, h};
    return true;
  } catch (...) {
    return false;
  }
}

// The ratio curve of a cross-validation over the training sizes of --train.
int CrossValPlot(TCase& c, const PlotArgs& a, const TProvenance& provenance, TPlotResult& plot,
                 std::string& caption) {
  std::string message;
  const auto batch = ToBatchRunOptions(a.run, message);
  if (!batch) {
    std::cerr << message << '\n';
    return ExitUsage;
  }
  TBatchCrossValOptions o;
  o.Run = *batch;
  // Whatever --robustness says, the runs inside the cross-validation do without a robustness
  // analysis.
  o.Run.Robustness = TRobustnessKind::None;
  o.Train = ParseTrainSizes(a.train);
  if (!o.Train) {
    std::cerr << TrainSizesMessage(a.train) << '\n';
    return ExitUsage;
  }
  // The run options' limit on sets and their seed do double duty here, as the limit and the seed
  // of the training splits.
  o.CrossVal.MaxSplits = a.run.maxSets;
  o.CrossVal.Seed = a.run.seed;
  TViewState view;
  const TBatchCrossVal r = PerformBatchCrossValidation(c, view, o);
  if (!r.Ok()) {
    std::cerr << r.Message() << '\n';
    // An unknown expert is a mistake in the options, so it gets the usage code; other failures
    // count as refused.
    return r.Code() == BatchUnknownExpert ? ExitUsage : ExitRefused;
  }
  caption = SettingsLine(CrossValJson(provenance, r));
  plot = CrossValCurvePlot(r.CrossVal);
  return ExitOk;
}

// Cheap checks come first (format, size, existing file), then the case is loaded and run, and the
// file is written last, so a mistake in the options costs no run. The arguments come by value
// because the robustness default is filled in here.
int PlotCommand(PlotArgs a) {
  const std::string format = plots::PlotFormatOf(a.out);
  if (format.empty()) {
    std::cerr << "--out: the file name must end in .png, .svg or .pdf, got \"" << a.out << "\"\n";
    return ExitUsage;
  }
  PlotSize size;
  if (!ParseSize(a.size, size)) {
    std::cerr << "--size: expected WIDTHxHEIGHT in pixels, 300x200 to 8000x8000, got \"" << a.size
              << "\"\n";
    return ExitUsage;
  }
  const bool crossval = a.kind == "crossval";
  const TPlotKind kind = KindOf(a.kind);
  // The test for crossval has to stand here, since KindOf gives Item for it too.
  const bool ofItem = !crossval && (kind == TPlotKind::Item || kind == TPlotKind::DmDistribution);
  if (!ofItem && !a.item.empty())
    std::cerr << "--item has no effect: the " << a.kind << " plot is not of one item\n";
  // A robustness plot needs the results of a robustness analysis, so one over the items is run
  // when the options name none.
  if (!crossval && kind == TPlotKind::Robustness && a.run.robustness.empty())
    a.run.robustness = "items";
  if (int rc = ExitOk; RefuseExisting({a.out}, a.overwrite, rc)) return rc;

  auto c = std::make_unique<TCase>();
  TProvenance provenance;
  if (const int rc = LoadWithProvenance(*c, a.caseArg, crossval ? "crossval" : "run", provenance);
      rc != ExitOk)
    return rc;
  TPlotResult plot;
  std::string caption;
  if (crossval) {
    const int rc = CrossValPlot(*c, a, provenance, plot, caption);
    if (rc != ExitOk) return rc;
  } else {
    TViewState view;
    const RunOutcome run = RunOnCase(*c, view, a.run);
    // The message is shown for a successful run as well, before the exit code decides whether to
    // go on.
    if (!run.result.Message.empty()) std::cerr << run.result.Message << '\n';
    if (run.exitCode != ExitOk) return run.exitCode;
    caption = SettingsLine(BatchRunJson(provenance, run.result));

    if (ofItem) {
      // Slots count from 1, so 0 is free to mean that no item has this id.
      const int slot = PlotItemSlot(*c, a.item);
      if (slot == 0) {
        std::cerr << "No item `" << a.item << "` in the case\n";
        return ExitUsage;
      }
      plot = kind == TPlotKind::Item ? ItemPlot(*c, slot) : DmDistributionPlot(*c, slot);
    } else if (kind == TPlotKind::Robustness && run.result.LeaveOut) {
      // Leave-k-out keeps its rows apart from the records; the full DM is the run's.
      const TExpertRec& dm = *c->Experts[c->ExpertCount + 1];
      // The DM's record sits one slot past the last expert, at ExpertCount + 1.
      plot = LeaveOutPlot(*run.result.LeaveOut, dm.Id.str(), dm.Calibration);
    } else {
      plot = kind == TPlotKind::Scores ? ScoresPlot(*c) : RobustnessPlot(*c);
    }
  }
  if (!plot.Ok) {
    std::cerr << plot.Message << '\n';
    return ExitRefused;
  }

  // The caption is set after all branches, so --no-caption works alike for every kind of plot.
  if (!a.noCaption) plot.Plot.Caption = caption;
  const std::string bytes = plots::DrawPlotFile(plot.Plot, format, size.width, size.height);
  // No bytes means that the drawing failed. Returning before the write leaves an existing file as
  // it was.
  if (bytes.empty()) {
    std::cerr << "Cannot draw the plot into " << a.out << '\n';
    return ExitRefused;
  }
  // The file may have appeared during the run, after RefuseExisting looked. Without --overwrite
  // the write is then refused too, with the same message and exit code.
  const TWriteResult w = ReplaceFileContents(a.out, bytes, ReplaceMode(a.overwrite));
  if (!w.Ok) return ReportWriteFailure(w);
  std::cout << a.out << '\n';
  return ExitOk;
}

}  // namespace

// The options are parsed into the fields of a after this function has returned, so a is shared
// with the callback, which keeps it alive until the command runs.
void RegisterPlotCommand(CLI::App& app, CliContext& ctx) {
  auto a = std::make_shared<PlotArgs>();
  auto* plot = app.add_subcommand(
      "plot",
      "Run a case and draw a plot of its results into a PNG, SVG or PDF file (no display "
      "needed)");
  plot->add_option("KIND", a->kind,
                   "item (the ranges of one item), dm (the DM's distribution of one item), scores "
                   "(calibration against information), robustness, crossval (the cross-validation "
                   "ratios against the training size)")
      ->required()
      ->check(CLI::IsMember({"item", "dm", "scores", "robustness", "crossval"}));
  AddCaseArgument(plot, a->caseArg);
  AddRunOptions(plot, a->run);
  plot->add_option("--out", a->out, "the picture: FILE.png, FILE.svg or FILE.pdf (vector)")
      ->required();
  plot->add_option("--item", a->item,
                   "item and dm plots: the item's id (default the first seed item)");
  plot->add_option("--size", a->size, "picture size in pixels, WIDTHxHEIGHT (default 900x600)");
  plot->add_option("--train", a->train,
                   "crossval: the training sizes, K, A..B or a list (default 1..N-1)");
  plot->add_flag("--no-caption", a->noCaption,
                 "leave out the small print naming the case, the settings and the version");
  plot->add_flag("--overwrite", a->overwrite, "replace an existing --out file");
  plot->callback([&ctx, a] { ctx.exitCode = PlotCommand(*a); });
}

}  // namespace orvane::cli

#endif  // ORVANE_PLOTS
