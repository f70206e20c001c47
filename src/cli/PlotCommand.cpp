// The plot command of the batch program: runs the case as run does and draws
// one of the plots into a PNG image or an SVG document, offscreen (no display
// is needed). Only this command starts Qt, in the plots library.
#ifdef ORVANE_PLOTS

#include <iostream>
#include <memory>
#include <string>

#include "cli/CaseArgument.h"
#include "cli/Commands.h"
#include "cli/OutputFiles.h"
#include "cli/RunOptions.h"
#include "files/SafeWrite.h"
#include "gui/plots/PlotFile.h"
#include "reports/PlotData.h"

namespace orvane::cli {

namespace {

struct PlotArgs {
  std::string kind;
  std::string caseArg;
  RunOptions run;
  std::string out;
  std::string item;
  std::string size = "900x600";
  bool overwrite = false;
};

// The word "item" takes the last return. Other words do not arrive here, because the KIND option
// accepts only the four names.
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

// Each number must use up its whole side of the first x: "900x600" gives 900 and 600, while
// "900x600x2" fails because stoi reads only 3 of the 5 characters in "600x2". stoi throws on an
// empty or overflowing number, which the catch turns into false. size is set only on success.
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
    if (w < 300 || h < 200 || w > 8000 || h > 8000) return false;
    size = {w, h};
    return true;
  } catch (...) {
    return false;
  }
}

// Takes the arguments by value because it may fill in the robustness option. The file name and
// size are checked first, so a mistyped option is reported before a case is loaded and run.
int PlotCommand(PlotArgs a) {
  const std::string format = plots::PlotFormatOf(a.out);
  if (format.empty()) {
    std::cerr << "--out: the file name must end in .png or .svg, got \"" << a.out << "\"\n";
    return ExitUsage;
  }
  PlotSize size;
  if (!ParseSize(a.size, size)) {
    std::cerr << "--size: expected WIDTHxHEIGHT in pixels, 300x200 to 8000x8000, got \"" << a.size
              << "\"\n";
    return ExitUsage;
  }
  const TPlotKind kind = KindOf(a.kind);
  const bool ofItem = kind == TPlotKind::Item || kind == TPlotKind::DmDistribution;
  // Only a notice: the plot is still drawn and the exit code is unaffected.
  if (!ofItem && !a.item.empty())
    std::cerr << "--item has no effect: the " << a.kind << " plot is not of one item\n";
  // A robustness plot needs a robustness analysis from the run, so one over items is requested
  // when the options name none.
  if (kind == TPlotKind::Robustness && a.run.robustness.empty()) a.run.robustness = "items";
  if (int rc = ExitOk; RefuseExisting({a.out}, a.overwrite, rc)) return rc;

  auto c = std::make_unique<TCase>();
  if (const int rc = LoadOrReport(*c, a.caseArg); rc != ExitOk) return rc;
  TViewState view;
  const RunOutcome run = RunOnCase(*c, view, a.run);
  // Printed before the exit code is looked at, so a message that comes with a successful run is
  // shown too.
  if (!run.result.Message.empty()) std::cerr << run.result.Message << '\n';
  if (run.exitCode != ExitOk) return run.exitCode;

  TPlotResult plot;
  if (ofItem) {
    const int slot = PlotItemSlot(*c, a.item);
    // Slot 0 means not found, as items are counted from 1; an unknown id is a usage error.
    if (slot == 0) {
      std::cerr << "No item `" << a.item << "` in the case\n";
      return ExitUsage;
    }
    plot = kind == TPlotKind::Item ? ItemPlot(*c, slot) : DmDistributionPlot(*c, slot);
  } else if (kind == TPlotKind::Robustness && run.result.LeaveOut) {
    // Leave-k-out keeps its rows apart from the records; the full DM is the run's.
    const TExpertRec& dm = *c->Experts[c->ExpertCount + 1];
    plot = LeaveOutPlot(*run.result.LeaveOut, dm.Id.str(), dm.Calibration);
  } else {
    plot = kind == TPlotKind::Scores ? ScoresPlot(*c) : RobustnessPlot(*c);
  }
  if (!plot.Ok) {
    std::cerr << plot.Message << '\n';
    return ExitRefused;
  }

  // The picture is drawn completely in memory first, so a failed drawing, seen as empty bytes,
  // leaves an existing file untouched.
  const std::string bytes = plots::DrawPlotFile(plot.Plot, format, size.width, size.height);
  if (bytes.empty()) {
    std::cerr << "Cannot draw the plot into " << a.out << '\n';
    return ExitRefused;
  }
  // The overwrite rule is applied again here, since a file of that name may have appeared during
  // the run.
  const TWriteResult w = ReplaceFileContents(a.out, bytes, ReplaceMode(a.overwrite));
  if (!w.Ok) return ReportWriteFailure(w);
  std::cout << a.out << '\n';
  return ExitOk;
}

}  // namespace

// The options write into the shared PlotArgs, which the callback's copy of the pointer keeps alive
// until parsing calls it. IsMember refuses an unknown KIND before PlotCommand can run.
void RegisterPlotCommand(CLI::App& app, CliContext& ctx) {
  auto a = std::make_shared<PlotArgs>();
  auto* plot = app.add_subcommand(
      "plot",
      "Run a case and draw a plot of its results into a PNG or SVG file (no display needed)");
  plot->add_option("KIND", a->kind,
                   "item (the ranges of one item), dm (the DM's distribution of one item), scores "
                   "(calibration against information), robustness")
      ->required()
      ->check(CLI::IsMember({"item", "dm", "scores", "robustness"}));
  AddCaseArgument(plot, a->caseArg);
  AddRunOptions(plot, a->run);
  plot->add_option("--out", a->out, "the picture: FILE.png or FILE.svg")->required();
  plot->add_option("--item", a->item,
                   "item and dm plots: the item's id (default the first seed item)");
  plot->add_option("--size", a->size, "picture size in pixels, WIDTHxHEIGHT (default 900x600)");
  plot->add_flag("--overwrite", a->overwrite, "replace an existing --out file");
  plot->callback([&ctx, a] { ctx.exitCode = PlotCommand(*a); });
}

}  // namespace orvane::cli

#endif  // ORVANE_PLOTS
