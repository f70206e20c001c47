#include "reports/BatchReports.h"

#include "case/Utils.h"
#include "sheets/ExpSheet.h"
#include "sheets/ItSheet.h"

namespace orvane {

namespace {

TExpertRec* NewestDecisionMaker(const TCase& c) {
  if (c.ExpertCount <= 0 || c.ExpertCount + 1 > MaxExpertSlots) return nullptr;
  return c.Experts[c.ExpertCount + 1].get();
}

// The experts sheet in a result view, with the filtered experts set aside as
// while the sheet is active there.
void WriteExpertsTable(TCase& c, TViewState& view, Int16 expertsView, TOutputChannel& out,
                       const TBatchReportSettings& s) {
  const Int16 savedView = view.ExpertsView;
  view.ExpertsView = expertsView;
  SetAsideFilteredExperts(c);
  TExpertsSheetModel sheet(c, view, s.Format);
  WriteGridReport(sheet, ExportBoxedFile, out, s.CaseName, s.Format, s.Date);
  RestoreExperts(c);
  view.ExpertsView = savedView;
}

// A sheet bound to the newest decision maker in `resultMode`, with the
// filtered items set aside as while that sheet is active.
bool WriteDecisionMakerTable(TCase& c, TViewState& view, Int16 resultMode, TOutputChannel& out,
                             const TBatchReportSettings& s) {
  TExpertRec* dm = NewestDecisionMaker(c);
  if (dm == nullptr) return false;
  const Int16 savedMode = view.ResultMode;
  view.ResultMode = resultMode;
  SetAsideFilteredItems(c);
  TItemsSheetModel sheet(c, view, s.Format, dm);
  WriteGridReport(sheet, ExportBoxedFile, out, s.CaseName, s.Format, s.Date);
  RestoreItems(c);
  view.ResultMode = savedMode;
  return true;
}

}  // namespace

bool WriteRunReports(TCase& c, TViewState& view, TOutputChannel& out,
                     const TBatchReportSettings& s) {
  if (NewestDecisionMaker(c) == nullptr) return false;
  WriteExpertsTable(c, view, ExpertsScoresView, out, s);
  WriteDecisionMakerTable(c, view, ResultSolution, out, s);
  if (s.BilinearLosses) WriteDecisionMakerTable(c, view, ResultBilinearLoss, out, s);
  return true;
}

bool WriteRobustnessReport(TCase& c, TViewState& view, TOutputChannel& out,
                           const TBatchReportSettings& s) {
  TExpertRec* dm = NewestDecisionMaker(c);
  if (dm == nullptr || !dm->DmSettings.RobustnessDone) return false;
  if (dm->DmSettings.RobustnessOnExperts) {
    WriteExpertsTable(c, view, ExpertsRobustnessView, out, s);
    return true;
  }
  return WriteDecisionMakerTable(c, view, ResultRobustness, out, s);
}

}  // namespace orvane
