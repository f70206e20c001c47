// The study report: one self-contained HTML page with what a reviewer of a
// study needs, made by the batch program from a case file and by the desktop
// program from the case it has open: the case, the
// settings and the inputs, the expert scores and weights, the decision
// maker's quantiles, robustness on items and on experts, the comparison of
// weight methods, a cross-validation summary and the plots, inline as SVG.
// The page loads nothing from elsewhere and prints on A4.
#pragma once

#include <string>
#include <vector>

#include "batch/BatchRun.h"
#include "reports/PlotData.h"

namespace orvane {

// Draws a plot as an SVG document; the batch program's comes from the plots
// library. An empty text leaves the figure out.
class IPlotDrawing {
 public:
  virtual ~IPlotDrawing() = default;
  virtual std::string Svg(const TPlot& plot) = 0;
};

// The parts of the report besides the case and its settings, which it
// always holds; by these words in --analyses.
inline const std::vector<std::string> StudyAnalyses = {"scores",  "quantiles", "robustness",
                                                       "compare", "crossval",  "plots"};

struct TStudyOptions {
  // The run's options, for every part. Its Work hears the progress of the
  // whole report (the parts one after another, some of them from the
  // threads of the cross-validation, one call at a time); false stops it.
  TBatchRunOptions Run;
  std::vector<std::string> Analyses = StudyAnalyses;  // the parts, in any order
};

struct TStudyReport {
  bool Ok = false;
  TRunCode Code = RunOk;  // of the case's run, which every part needs; ErrCancelled when stopped
  std::string Message;
  std::string Html;  // UTF-8
};

// "scores,plots": the parts named, or nullopt and the unknown word.
std::optional<std::vector<std::string>> ParseStudyAnalyses(const std::string& text,
                                                           std::string& unknown);

// Reads the case (as every command does) and makes the report; each part
// runs on a fresh copy of the case. A part whose analysis is refused says so
// in its place. Not Ok when the case cannot be read or its run is refused.
TStudyReport MakeStudyReport(const std::string& caseArg, const TStudyOptions& o,
                             IPlotDrawing* drawing);

// The same of a case in memory, which stays as it is: each part runs on a
// copy of it that starts as the case read again from its files would (no
// decision makers or results, the experts' own quantiles; the run settings
// and the filtering as they are). `files` are the case's files as they are
// on disk; with `unsaved` the page says that the case holds changes they
// do not.
TStudyReport MakeStudyReport(const TCase& c, const std::vector<TInputFile>& files, bool unsaved,
                             const TStudyOptions& o, IPlotDrawing* drawing);

// The SVG document as an element of an HTML page: without its XML
// declaration, sized by the page.
std::string InlineSvg(const std::string& svg);

}  // namespace orvane
