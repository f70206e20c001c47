// The text reports a batch run appends to its report file: the expert scores
// table and the newest decision maker's solution (and, when asked, its
// bilinear losses) after the run, the robustness table after an analysis.
// Each table is laid out as the sheet showing it would export it.
#pragma once

#include <string>

#include "case/Globals.h"
#include "case/NumFormat.h"
#include "case/ViewState.h"
#include "reports/TextReport.h"

namespace orvane {

struct TBatchReportSettings {
  TNumFormat Format;
  bool BilinearLosses = false;
  std::string CaseName;
  TDateSource Date;  // empty: the user's short date
};

// The expert scores and the solution of the decision maker in slot
// ExpertCount + 1 (then its bilinear losses), each a boxed report on the
// open channel. False when there is no decision maker.
bool WriteRunReports(TCase& c, TViewState& view, TOutputChannel& out,
                     const TBatchReportSettings& s);

// The robustness table of the last analysis: on experts (the experts sheet's
// robustness view) or on items (the decision maker's robustness sheet).
bool WriteRobustnessReport(TCase& c, TViewState& view, TOutputChannel& out,
                           const TBatchReportSettings& s);

}  // namespace orvane
