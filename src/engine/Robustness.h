// The robustness analysis: after a full run, one reduced run per expert or per
// seed item with that record left out, each compared with the full run's DM.
// Also the clearing of all results (DropDecisionMakers) and of the marks the
// analysis on items puts on the items without realisation.
#pragma once

#include <string>

#include "case/Globals.h"
#include "case/ViewState.h"
#include "engine/RunCalc.h"

namespace orvane {

// Window effects of clearing results and of the analysis; the defaults do
// nothing.
class TResultsListener {
 public:
  virtual ~TResultsListener() = default;
  // An items sheet bound to this decision maker is to be closed.
  virtual void CloseDmSheets(const TExpertRec& /*dm*/) {}
  // The experts window left its result view for the data view: its layout is
  // to be rebuilt and the window and grid repainted.
  virtual void ExpertsViewReset() {}
};

// Copies the run settings into the DmSettings of the record at dmIndex.
void FillMakerSettings(TCase& c, int dmIndex);

// The relative information of the scratch DM (slot ExpertCount + 1, reached
// through `reduced`) to the full DM (slot ExpertCount + 2, reached through
// AssessMap), over all items and over the seed items, skipping item slot s
// (0: none). Fills RelInfoToDmTotal and RelInfoToDmRealiz of r.
// Returns the slot of the first item whose relative information is infinite
// (a bin of the quantile set without mass, where the other DM has mass), or 0.
int RobustnessDistance(const TCase& c, TRobustRec& r, int s, const TAssessMap& reduced);

// The reduced runs of the analysis. Call right after a successful full run,
// with the full DM as the newest DM (slot ExpertCount + 1) and the assessment
// map of that run in AssessMap. Every reduced run sees exactly the experts and
// items of the full run minus the one left out; afterwards every record is back
// in its slot with its marks, and the full DM is again the newest. Returns 0,
// or the engine's error code of the reduced run that failed (the loop ends
// there; on items the caller shows that code's message).
// Progress goes to eng.Work: before each reduced run (done of total, with the
// caption "Filtering Expert: " or "Filtering Item: " and the record's id) and
// once all are done (total of total, no caption); the candidate levels of a
// reduced run repeat that step. When the callback says stop, the analysis
// ends with ErrCancelled, the records back in their slots, the results of
// the rows it came to written; the caller puts the case back.
TRunCode RobustnessOnExperts(TCase& c, TEngine& eng);
TRunCode RobustnessOnItems(TCase& c, TEngine& eng);

// RunEngine with exceptions absorbed into ErrEngineException.
TRunCode RunEngineAbsorbing(TCase& c, TEngine& eng);

// Undoes the marks of the robustness list of hidden items: each listed item is
// back in the item list, unmarked, and the list is empty.
void ClearRobustnessMarks(TCase& c);

// Deletes every decision maker and clears all results: their sheets are
// closed, the experts view returns to the data view, the robustness marks are
// undone and every set-aside item is back in its slot.
void DropDecisionMakers(TCase& c, TViewState* view = nullptr, TResultsListener* listener = nullptr);

}  // namespace orvane
