// The report command of the batch program: the study report of a case as one
// self-contained HTML page, its plots drawn by the plots library.
#ifdef ORVANE_PLOTS

#include <iostream>
#include <memory>
#include <string>

#include "batch/StudyReport.h"
#include "cli/CaseArgument.h"
#include "cli/Commands.h"
#include "cli/OutputFiles.h"
#include "cli/RunOptions.h"
#include "files/SafeWrite.h"
#include "gui/plots/PlotFile.h"

namespace orvane::cli {

namespace {

// Lets the study report draw its plots without knowing the plots library; each comes back as SVG
// text at a fixed 900 by 600.
class TPlotsLibraryDrawing : public IPlotDrawing {
 public:
  std::string Svg(const TPlot& plot) override { return plots::DrawPlotFile(plot, "svg", 900, 600); }
};

struct StudyArgs {
  std::string caseArg;
  RunOptions run;
  std::string out;
  std::string analyses;
  bool overwrite = false;
};

// The length test comes first because the subtraction is unsigned and would wrap for a text
// shorter than the ending. Case counts: "page.HTML" does not end with ".html".
bool EndsWith(const std::string& s, const std::string& end) {
  return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

// The option texts and the output file are tested before MakeStudyReport does the long work. That
// call takes the case argument rather than a loaded case, so a case that cannot be read shows up
// in its result.
int StudyCommand(const StudyArgs& a) {
  if (!EndsWith(a.out, ".html") && !EndsWith(a.out, ".htm")) {
    std::cerr << "--out: the study report is an HTML page, FILE.html; got \"" << a.out << "\"\n";
    return ExitUsage;
  }
  TStudyOptions o;
  // Without --analyses the field keeps its default, which the help gives as all parts.
  if (!a.analyses.empty()) {
    std::string unknown;
    const auto parts = ParseStudyAnalyses(a.analyses, unknown);
    if (!parts) {
      std::cerr << "--analyses: \"" << unknown
                << "\" is none of scores, quantiles, robustness, "
                   "compare, crossval, plots\n";
      return ExitUsage;
    }
    o.Analyses = *parts;
  }
  std::string message;
  const auto batch = ToBatchRunOptions(a.run, message);
  if (!batch) {
    std::cerr << message << '\n';
    return ExitUsage;
  }
  o.Run = *batch;
  // An existing page stops the command here; ReplaceMode applies the same overwrite choice again
  // at the write.
  if (int rc = ExitOk; RefuseExisting({a.out}, a.overwrite, rc)) return rc;
  TPlotsLibraryDrawing drawing;
  const TStudyReport r = MakeStudyReport(a.caseArg, o, &drawing);
  if (!r.Ok) {
    std::cerr << r.Message << '\n';
    // An engine exception that left no page at all exits as a failed load; other failures exit as
    // refusals.
    return r.Html.empty() && r.Code == ErrEngineException ? ExitLoadFailed : ExitRefused;
  }
  const TWriteResult w = ReplaceFileContents(a.out, r.Html, ReplaceMode(a.overwrite));
  if (!w.Ok) return ReportWriteFailure(w);
  std::cout << a.out << '\n';
  return ExitOk;
}

}  // namespace

// The callback shares ownership of a, whose fields CLI11 fills after this function has returned.
// The robustness options are left out: here robustness is one of the parts named in --analyses.
void RegisterStudyCommand(CLI::App& app, CliContext& ctx) {
  auto a = std::make_shared<StudyArgs>();
  auto* cmd = app.add_subcommand(
      "report",
      "Write the study report of a case: one self-contained HTML page with the case, the "
      "settings and inputs, the scores, the DM, robustness, the comparison of weight methods, "
      "cross-validation and the plots");
  AddCaseArgument(cmd, a->caseArg);
  AddRunOptions(cmd, a->run, false);
  cmd->add_option("--out", a->out, "the page, FILE.html")->required();
  cmd->add_option("--analyses", a->analyses,
                  "the parts besides the case and its settings, comma-separated: scores, "
                  "quantiles, robustness, compare, crossval, plots (default all)")
      ->type_name("LIST");
  cmd->add_flag("--overwrite", a->overwrite, "replace an existing --out file");
  cmd->callback([&ctx, a] { ctx.exitCode = StudyCommand(*a); });
}

}  // namespace orvane::cli

#endif  // ORVANE_PLOTS
