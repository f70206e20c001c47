// File -> Export Study Report of the desktop program: the study report of the
// case as it is open, with the run window's settings while one is open (the
// case's run settings otherwise), made as long work off the window's thread
// from a copy of the case, then saved where the user chooses.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "batch/StudyReport.h"
#include "case/Prompts.h"
#include "reports/ReportText.h"
#include "run/RunDlg.h"

namespace orvane {

inline constexpr const char* StudyReportFilter = "HTML page (*.html)|*.html";

// The options of the report's runs: those the run window's controls hold,
// or without one (nullptr) the case's own run settings, as its last run
// left them.
TBatchRunOptions StudyRunOptions(const TCase& c, const TRunControls* runWindow);

// The case's files as they are on disk (none for a new case never saved),
// and whether the case holds changes that they lack.
struct TStudyInputs {
  std::vector<TInputFile> Files;
  bool Unsaved = false;
};
TStudyInputs StudyInputsOf(const TCase& c);

// The name the save dialog chose, as the page is written: ".html" added
// unless it ends in .html or .htm (in any letter case).
std::string StudyReportPath(std::string chosen);

struct TStudyExport : TOutputOutcome {
  std::string Path;  // the page written
};

// The command: a copy of the case taken here, its report made through
// prompts.RunLongWork ("Cancel" there, or a stop, ends it without a
// question), a refused run said in an error box; then the save dialog
// offering the case's name in its folder, the overwrite question for an
// existing file, the page written through the safe writer and the status
// line saying where. The case is left as it was. `drawing` draws the plots
// on the work's thread; the work keeps it while it runs.
TStudyExport ExportStudyReport(const TCase& c, const TRunControls* runWindow, IPrompts& prompts,
                               std::shared_ptr<IPlotDrawing> drawing);

}  // namespace orvane
