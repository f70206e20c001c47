#include "batch/BatchReports.h"

#include "case/Utils.h"
#include "sheets/ExpSheet.h"
#include "sheets/ItSheet.h"

namespace orvane {

namespace {

TExpertRec* NewestDecisionMaker(const TCase& c) {
  if (c.ExpertCount <= 0 || c.ExpertCount + 1 > MaxExpertSlots) return nullptr;
  return c.Experts[c.ExpertCount + 1].get();
}

template <typename Slots>
bool HoldsAny(const Slots& slots) {
  for (const auto& slot : slots)
    if (slot) return true;
  return false;
}

// The experts sheet in a result view, with the filtered experts set aside as
// while the sheet is active there. Records a run left set aside stay so; only
// what was set aside here is put back.
void WriteExpertsTable(TCase& c, TViewState& view, Int16 expertsView, TOutputChannel& out,
                       const TBatchReportSettings& s) {
  const Int16 savedView = view.ExpertsView;
  view.ExpertsView = expertsView;
  const bool wereAside = HoldsAny(c.ExpertsSetAside);
  SetAsideFilteredExperts(c);
  TExpertsSheetModel sheet(c, view, s.Format);
  WriteGridReport(sheet, ExportBoxedFile, out, s.CaseName, s.Format, s.Date);
  if (!wereAside) RestoreExperts(c);
  view.ExpertsView = savedView;
}

// A sheet bound to the newest decision maker in `resultMode`, with the
// filtered items set aside as while that sheet is active (and put back only
// when they were set aside here).
bool WriteDecisionMakerTable(TCase& c, TViewState& view, Int16 resultMode, TOutputChannel& out,
                             const TBatchReportSettings& s) {
  TExpertRec* dm = NewestDecisionMaker(c);
  if (dm == nullptr) return false;
  const Int16 savedMode = view.ResultMode;
  view.ResultMode = resultMode;
  const bool wereAside = HoldsAny(c.ItemsSetAside);
  SetAsideFilteredItems(c);
  TItemsSheetModel sheet(c, view, s.Format, dm);
  WriteGridReport(sheet, ExportBoxedFile, out, s.CaseName, s.Format, s.Date);
  if (!wereAside) RestoreItems(c);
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
