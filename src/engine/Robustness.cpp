#include "engine/Robustness.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <vector>

#include "case/Utils.h"
#include "engine/EngineState.h"
#include "engine/Precision.h"
#include "engine/ReducedRuns.h"

namespace orvane {

namespace {

TExpertRec* NewestDm(TCase& c) { return c.Experts[c.ExpertCount + 1].get(); }

// The scratch DM of the reduced runs: made like a run's DM but not counted, so
// it sits at ExpertCount + 1 with the full DM right above it.
bool CreateScratchDm(TCase& c) {
  const TExpertRec* full = c.Experts[c.ExpertCount + 1].get();
  const bool ok = CreateDecisionMaker(c, "");
  c.DmCounter -= 1;
  if (ok) return true;
  // A record made before the failure goes again; the full DM stays.
  const int slot = c.ExpertCount + 1;
  if (c.Experts[slot] && c.Experts[slot].get() != full)
    RemoveExperts(c, slot, slot, TExpertSlots(c.Experts), nullptr);
  return false;
}

void DeleteScratchDm(TCase& c) {
  const int slot = c.ExpertCount + 1;
  if (c.Experts[slot]) RemoveExperts(c, slot, slot, TExpertSlots(c.Experts), nullptr);
}

void StoreReducedScores(const TExpertRec& scratch, TRobustRec& r) {
  r.RelInfoTotal = scratch.MeanInfoTotal;
  r.RelInfoRealiz = scratch.MeanInfoRealiz;
  // The scratch DM's combined score from FinishWeights; under optimisation it
  // equals the best DM score of the reduced run.
  r.CombinedScore = scratch.UnnormWeight;
}

// After a reduced run the item ranges go back to those of all the experts of
// the full run. In Bayesian-updates mode the runs never change them.
void RangesOfFullRun(TCase& c, const TEngine& eng) {
  if (!c.Settings.BayesianUpdates && !eng.KeepIntrinsicRanges) ComputeAllIntrinsicRanges(c, eng);
}

// For the length of one analysis the engine keeps the values that the reduced
// runs share (each used again only while its inputs are unchanged); they are
// dropped when the analysis ends, however it ends.
class TKeptAcrossRuns {
 public:
  explicit TKeptAcrossRuns(TEngine& eng) : kept_(eng.State().Analysis) {
    kept_.Clear();
    kept_.Active = true;
  }
  ~TKeptAcrossRuns() {
    kept_.Active = false;
    kept_.Clear();
  }
  TKeptAcrossRuns(const TKeptAcrossRuns&) = delete;
  TKeptAcrossRuns& operator=(const TKeptAcrossRuns&) = delete;

 private:
  TAnalysisCache& kept_;
};

// The steps of an analysis go to the callback of the engine the analysis was
// given; while a reduced run runs, its candidate levels ask that callback
// again with the analysis's step, so what is shown stays the reduced runs'.
class TAnalysisSteps : public TWorkCallback {
 public:
  TAnalysisSteps(TEngine& eng, int total) : eng_(eng), outer_(eng.Work), total_(total) {
    eng.Work = this;
  }
  ~TAnalysisSteps() override { eng_.Work = outer_; }
  TAnalysisSteps(const TAnalysisSteps&) = delete;
  TAnalysisSteps& operator=(const TAnalysisSteps&) = delete;

  // done reduced runs are finished and the one named `what` starts.
  bool Start(int done, std::string what) {
    done_ = done;
    what_ = std::move(what);
    return Ask();
  }
  bool Step(int, int, const std::string&) override { return Ask(); }

 private:
  bool Ask() { return outer_ == nullptr || outer_->Step(done_, total_, what_); }

  TEngine& eng_;
  TWorkCallback* outer_;
  int total_;
  int done_ = 0;
  std::string what_;
};

int SeedItemCount(const TCase& c) {
  int n = 0;
  for (int q = 1; q <= MaxItems && c.Items[q]; ++q)
    if (IsSeedItem(*c.Items[q])) ++n;
  return n;
}

TRunCode ReducedRun(TCase& c, TEngine& eng, const TAssessMap& reduced) {
  c.Settings.InfoCacheValid = false;
  CheckAll(c);
  c.ActiveMap = &reduced;
  c.Settings.RunError = RunOk;
  c.Settings.RunError = RunEngineAbsorbing(c, eng);
  FillMakerSettings(c, c.ExpertCount + 1);
  c.ActiveMap = &c.AssessMap;
  return c.Settings.RunError;
}

// While the analysis on items runs, exactly the left-out item counts as
// filtered: the items of the full run lose their marks for the time being and
// item filtering is on; the items that the user's filtering set aside stay
// aside and marked. Everything is put back as it was afterwards.
class TItemMarks {
 public:
  explicit TItemMarks(TCase& c) : c_(c), filterOn_(c.ItemFilterOn) {
    for (int i = 1; i <= MaxItems; ++i) {
      if (TItemRec* it = c.Items[i].get()) {
        marks_.push_back({it, it->Filtered});
        it->Filtered = false;
      }
      if (TItemRec* it = c.ItemsSetAside[i].get()) {
        marks_.push_back({it, it->Filtered});
        it->Filtered = true;
      }
    }
    c.ItemFilterOn = true;
  }
  ~TItemMarks() {
    for (const auto& [item, mark] : marks_) item->Filtered = mark;
    c_.ItemFilterOn = filterOn_;
  }
  TItemMarks(const TItemMarks&) = delete;
  TItemMarks& operator=(const TItemMarks&) = delete;

 private:
  TCase& c_;
  bool filterOn_;
  std::vector<std::pair<TItemRec*, bool>> marks_;
};

// The items without realisation are marked and listed so that the results
// view of the analysis shows the seed items only.
void HideItemsWithoutRealisation(TCase& c) {
  for (int q = 1; q <= MaxItems; ++q) {
    TItemRec* item = c.Items[q].get();
    c.RobustHiddenItems[q] = nullptr;
    // The set-aside items are not in this array; their slots there say
    // nothing of the item that moved up into slot q.
    if (!item || IsSeedItem(*item)) continue;
    // An item the user marked (it took part while item filtering was off)
    // keeps its mark and is not listed, so clearing the list cannot drop it.
    if (item->Filtered) continue;
    item->Filtered = true;
    c.RobustHiddenItems[q] = item;
  }
}

int SlotIn(std::span<const std::unique_ptr<TItemRec>> slots, const TItemRec* item) {
  for (int i = 1; i < static_cast<int>(slots.size()); ++i)
    if (slots[i].get() == item) return i;
  return 0;
}

}  // namespace

void FillMakerSettings(TCase& c, int dmIndex) {
  TExpertRec* dm = (dmIndex >= 1 && dmIndex <= MaxExpertSlots) ? c.Experts[dmIndex].get() : nullptr;
  if (!dm) return;
  const TRunSettings& s = c.Settings;
  dm->DmSettings = {s.RobustnessDone,  s.Discrepancy,      s.DmOptimisation,
                    s.BayesianUpdates, s.SigLevelInForce,  s.RobustnessOnExperts,
                    s.WeightMethod,    s.CalibrationPower, s.IntrinsicRange};
}

TRunCode RunEngineAbsorbing(TCase& c, TEngine& eng) {
  try {
    return RunEngine(c, eng);
  } catch (...) {
    // RunEngine drops its per-run scratch state itself when it is left.
    return ErrEngineException;
  }
}

int RobustnessDistance(const TCase& c, TRobustRec& r, int s, const TAssessMap& reduced) {
  r.RelInfoToDmTotal = 0;
  r.RelInfoToDmRealiz = 0;
  const TExpertRec* scratch = c.Experts[c.ExpertCount + 1].get();
  const TExpertRec* full = c.Experts[c.ExpertCount + 2].get();
  if (!scratch || !full) return 0;
  int infinite = 0;
  const int n = c.Quantiles.Count;
  const std::span<const float> mass(c.Quantiles.Mass);
  int all = 0;
  int seeds = 0;
  float total = 0;
  float realiz = 0;
  int p = 0;
  for (int k = 1; k <= MaxItems; ++k) {
    if (k == s) continue;
    ++p;
    const TAssessRec* f = full->Assess[c.AssessMap[k]].get();
    if (!f || !f->Item) break;
    const TAssessRec* d = scratch->Assess[reduced[p]].get();
    if (!d || !d->Valid || !f->Valid) continue;
    const TItemRec& item = *f->Item;
    const float rel =
        RelInfoBetween(n, mass, std::span<const float>(d->Values), IsLogScale(item.Scale.str()),
                       item.IntrinsicHigh, item.IntrinsicLow, std::span<const float>(f->Values));
    if (infinite == 0 && !std::isfinite(rel)) infinite = k;
    ++all;
    total += rel;
    if (IsSeedItem(item)) {
      ++seeds;
      realiz += rel;
    }
  }
  if (all > 0) total = ToFloat(Extended(total) / all);
  if (seeds > 0) realiz = ToFloat(Extended(realiz) / seeds);
  r.RelInfoToDmTotal = total;
  r.RelInfoToDmRealiz = realiz;
  return infinite;
}

namespace {

// The reduced run without expert q, made on the case as written: the expert
// waits in a side slot, the engine runs, the expert comes back and the ranges
// are those of all experts again; the row is stored when the run succeeded.
TRunCode ExpertRowOnTheCase(TCase& c, TEngine& eng, int q, const TAssessMap& reduced,
                            TExpertSlots& sideSlots) {
  ++eng.State().RowsOnTheCase;
  if (c.ExpertCount == 1) {
    // Without the only expert nothing can be weighted, and an expert count
    // of 0 would make the check take the DM records for experts.
    return c.Settings.RunError = ErrAllWeightsZero;
  }
  RemoveExperts(c, q, q, TExpertSlots(c.Experts), &sideSlots);
  const TRunCode error = ReducedRun(c, eng, reduced);
  InsertExperts(c, q, q, q, sideSlots);
  if (error != RunOk) return error;
  RangesOfFullRun(c, eng);
  TRobustRec& r = c.Experts[q]->Robust;
  if (const int j = RobustnessDistance(c, r, 0, reduced)) {
    NoteProblem(c, eng, q, j, kInfiniteRelInfo);
    return ErrNotComputable;
  }
  StoreReducedScores(*NewestDm(c), r);
  return RunOk;
}

// The same without seed item q (its marks suspended by TItemMarks).
TRunCode ItemRowOnTheCase(TCase& c, TEngine& eng, int q, TAssessMap& reduced,
                          TItemSlots& sideSlots) {
  ++eng.State().RowsOnTheCase;
  TItemRec& item = *c.Items[q];
  item.Filtered = true;
  RemoveItems(c, true, q, q, &sideSlots);
  BuildReducedMap(c, q, reduced);
  TRunCode error = ReducedRun(c, eng, reduced);
  InsertItems(c, q, q, q, sideSlots);
  item.Filtered = false;
  // The reduced run numbered the items without q; the case numbers them with it.
  auto caseSlot = [q](int j) { return j >= q ? j + 1 : j; };
  if (error > 0) error = ItemCode(caseSlot(error));
  if (eng.WeightsFailure.Item > 0) eng.WeightsFailure.Item = caseSlot(eng.WeightsFailure.Item);
  if (error != RunOk) return error;
  RangesOfFullRun(c, eng);
  if (const int j = RobustnessDistance(c, item.Robust, q, reduced)) {
    NoteProblem(c, eng, 0, j, kInfiniteRelInfo);
    return ErrNotComputable;
  }
  StoreReducedScores(*NewestDm(c), item.Robust);
  return RunOk;
}

// The rows computed without the case, stored in order up to the first failing
// run; a run they left to the case is made there, and so is a run that
// failed, so that its failure is known as the engine reports it on the case
// (the item it names, the bounds of a level). Returns the analysis's code,
// with the slot of the record whose run failed in `failed`.
template <typename RowOnTheCase, typename Store>
TRunCode StoreRows(const TReducedRuns& runs, const RowOnTheCase& onTheCase, const Store& store,
                   int& failed) {
  if (runs.Cancelled) return ErrCancelled;
  for (std::size_t r = 0; r < runs.Rows.size(); ++r) {
    const TReducedRow& row = runs.Rows[r];
    const int slot = runs.Records[r];
    const bool onCase = row.Deferred || row.Code != RunOk;
    const TRunCode error = onCase ? onTheCase(slot) : row.Code;
    if (error != RunOk) {
      failed = slot;
      return error;
    }
    if (!onCase) store(slot, row.Row);
  }
  return RunOk;
}

}  // namespace

TRunCode RobustnessOnExperts(TCase& c, TEngine& eng) {
  if (!CreateScratchDm(c)) return ErrEngineException;
  TKeptAcrossRuns kept(eng);
  TAnalysisSteps steps(eng, c.ExpertCount);
  const TAssessMap reduced = c.AssessMap;  // the items stay; only an expert goes
  // The left-out expert waits in a side slot of its own, so that the experts
  // the user's filtering set aside stay where they are.
  std::vector<std::unique_ptr<TExpertRec>> side(MaxExpertSlots + 1);
  TExpertSlots sideSlots(side);
  TRunCode error = RunOk;
  const int experts = c.ExpertCount;
  eng.FailedReducedRun.clear();
  eng.State().RowsOnTheCase = 0;
  TReducedRuns runs;
  if (!eng.StepwiseAnalysis) {
    runs = ComputeReducedRuns(c, eng, true, [&steps](int done, const std::string& what) {
      return steps.Start(done, what);
    });
  }
  int failed = 0;
  if (runs.Applies) {
    error = StoreRows(
        runs, [&](int q) { return ExpertRowOnTheCase(c, eng, q, reduced, sideSlots); },
        [&](int q, const TRobustRec& row) { c.Experts[q]->Robust = row; }, failed);
  } else {
    for (int q = 1; q <= experts && c.Experts[q]; ++q) {
      if (!steps.Start(q - 1, "Filtering Expert: " + c.Experts[q]->Id.str())) {
        error = ErrCancelled;
        break;
      }
      error = ExpertRowOnTheCase(c, eng, q, reduced, sideSlots);
      if (error != RunOk) {
        failed = q;
        break;
      }
    }
  }
  if (error == RunOk && !steps.Start(experts, {})) error = ErrCancelled;
  if (error != RunOk && error != ErrCancelled) {
    c.Settings.RunError = error;
    if (failed > 0) eng.FailedReducedRun = std::string(TrimSpaces(c.Experts[failed]->Id.str()));
  }
  DeleteScratchDm(c);
  return error;
}

TRunCode RobustnessOnItems(TCase& c, TEngine& eng) {
  if (!CreateScratchDm(c)) return ErrEngineException;
  TKeptAcrossRuns kept(eng);
  const int seeds = SeedItemCount(c);
  TAnalysisSteps steps(eng, seeds);
  // The reduced maps are built from the map of the full run, which stays in
  // AssessMap for the whole analysis.
  TAssessMap reduced{};
  std::vector<std::unique_ptr<TItemRec>> side(MaxItems + 1);
  TItemSlots sideSlots(side);
  TRunCode error = RunOk;
  int failed = 0;
  eng.FailedReducedRun.clear();
  eng.State().RowsOnTheCase = 0;
  TReducedRuns runs;
  if (!eng.StepwiseAnalysis) {
    runs = ComputeReducedRuns(c, eng, false, [&steps](int done, const std::string& what) {
      return steps.Start(done, what);
    });
  }
  {
    TItemMarks marks(c);
    if (runs.Applies) {
      error = StoreRows(
          runs, [&](int q) { return ItemRowOnTheCase(c, eng, q, reduced, sideSlots); },
          [&](int q, const TRobustRec& row) { c.Items[q]->Robust = row; }, failed);
    } else {
      int done = 0;
      for (int q = 1; q <= MaxItems && c.Items[q]; ++q) {
        if (!IsSeedItem(*c.Items[q])) continue;
        if (!steps.Start(done, "Filtering Item: " + c.Items[q]->Id.str())) {
          error = ErrCancelled;
          break;
        }
        ++done;
        error = ItemRowOnTheCase(c, eng, q, reduced, sideSlots);
        if (error != RunOk) {
          failed = q;
          break;
        }
      }
    }
  }
  if (error == RunOk && !steps.Start(seeds, {})) error = ErrCancelled;
  if (error != RunOk && error != ErrCancelled) {
    c.Settings.RunError = error;
    if (failed > 0) eng.FailedReducedRun = std::string(TrimSpaces(c.Items[failed]->Id.str()));
  }
  DeleteScratchDm(c);
  HideItemsWithoutRealisation(c);
  return error;
}

void ClearRobustnessMarks(TCase& c) {
  for (int i = 1; i <= MaxItems; ++i) {
    TItemRec* item = c.RobustHiddenItems[i];
    if (!item) continue;
    c.RobustHiddenItems[i] = nullptr;
    // A listed item that a results view set aside comes back to the slot it
    // left; one that is in the item list (wherever it is now) stays there.
    if (!SlotIn(c.Items, item)) {
      if (const int j = SlotIn(c.ItemsSetAside, item)) {
        // The items still aside before it hold no place in the array: its
        // slot there is j less those, so that no gap opens and the order
        // comes back whole when the others are restored.
        int before = 0;
        for (int k = 1; k < j; ++k) before += c.ItemsSetAside[k] != nullptr;
        int count = 0;
        while (count < MaxItems && c.Items[count + 1]) ++count;
        InsertItems(c, std::min(j - before, count + 1), j, j, TItemSlots(c.ItemsSetAside));
      }
    }
    item->Filtered = false;
  }
}

void DropDecisionMakers(TCase& c, TViewState* view, TResultsListener* listener) {
  if (c.ExpertCount > 0) {
    const int first = c.ExpertCount + 1;
    int last = first - 1;
    while (last + 1 <= MaxExpertSlots && c.Experts[last + 1]) {
      ++last;
      if (listener) listener->CloseDmSheets(*c.Experts[last]);
      if (view && view->CurrentExpert == c.Experts[last].get()) view->CurrentExpert = nullptr;
    }
    if (last >= first) {
      RemoveExperts(c, first, last, TExpertSlots(c.Experts), nullptr);
      c.DmCounter = static_cast<Int16>(c.DmCounter - (last - first + 1));
      if (c.DmCounter < 0) c.DmCounter = 0;
    }
    if (view && view->ExpertsView != ExpertsDataView) {
      view->LayoutExpertsView = -1;
      view->ExpertsView = ExpertsDataView;
      if (listener) listener->ExpertsViewReset();
    }
  }
  // Every set-aside item goes back first, so that the listed items are found
  // in the item list and none can be put in twice.
  RestoreItems(c);
  ClearRobustnessMarks(c);
  c.RobustHiddenItems.fill(nullptr);
}

}  // namespace orvane
