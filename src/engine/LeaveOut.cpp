#include "engine/LeaveOut.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <new>
#include <span>
#include <string>

#include "case/RunView.h"
#include "case/Utils.h"
#include "engine/EngineState.h"
#include "engine/ParallelFor.h"
#include "engine/Precision.h"
#include "engine/Progress.h"
#include "engine/RunSummary.h"

namespace orvane {

namespace {

TLeaveOut Refusal(TRunCode code, std::string message) {
  TLeaveOut r;
  r.Code = code;
  r.Message = std::move(message);
  return r;
}

// The relative information of the reduced DM (newest record of `view`, read
// through the view's active map) to the full DM (newest record of `c`) item by
// item, over the items of the full run the set keeps, on the full run's
// ranges: as RobustnessDistance compares a reduced run without one item.
void Distance(const TCase& c, const TCase& view, const std::vector<char>& itemLeft, TRobustRec& r) {
  r.RelInfoToDmTotal = 0;
  r.RelInfoToDmRealiz = 0;
  const int n = c.Quantiles.Count;
  const std::span<const float> mass(c.Quantiles.Mass);
  int all = 0, seeds = 0;
  float total = 0, realiz = 0;
  // itemLeft is by the view's slots: the items of c that take part, in order.
  int at = 0, p = 0;
  for (int k = 1; k <= MaxItems && c.Items[k]; ++k) {
    if (!TakesPartInRun(c, *c.Items[k])) continue;
    if (itemLeft[++at]) continue;
    ++p;
    const TAssessRec* f = AssessmentOf(c, c.ExpertCount + 1, k);
    if (f == nullptr || f->Item == nullptr) break;
    const TAssessRec* d = AssessmentOf(view, view.ExpertCount + 1, p);
    if (d == nullptr || !d->Valid || !f->Valid) continue;
    const TItemRec& item = *f->Item;
    const float rel =
        RelInfoBetween(n, mass, std::span<const float>(d->Values), IsLogScale(item.Scale.str()),
                       item.IntrinsicHigh, item.IntrinsicLow, std::span<const float>(f->Values));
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
}

// One thread's view of the case (the records of the full run, the scratch DM
// at ExpertCount + 1) and its engine. A set's records leave the view for a
// side array while its reduced run runs and come back to their slots after,
// as the robustness analysis moves its left-out record; the records keep
// their identity. Seed items left out change no range: the experts'
// informations stay those of the first run, and every item's plan is the one
// the threads share. Experts left out change plans and some ranges: the
// engine keeps the informations that do not depend on the set from one
// reduced run to the next (each used again only while its inputs are
// unchanged bit for bit), and makes each run's plans for that run.
class TReducedRun {
 public:
  TReducedRun(const TCase& c, const TEngine& eng, bool onExperts, const std::atomic<bool>& stop,
              const TSharedPlans* shared)
      : c_(c), view_(RunViewOf(c)), onExperts_(onExperts), stop_(stop) {
    eng_.DmName = eng.DmName;
    eng_.Work = &stop_;
    TCase& v = *view_;
    TRunSettings& s = v.Settings;
    s.RobustnessDone = true;  // a reduced run makes no discrepancies
    // Exactly the left-out items count as filtered while they are out.
    v.ItemFilterOn = true;
    CheckAll(v);
    BuildAssessMap(v);
    // The view holds at most the experts of a case: only memory can be
    // short for the scratch DM.
    if (!CreateDecisionMaker(v, "")) throw std::bad_alloc();
    v.DmCounter = 0;
    TAnalysisCache& kept = eng_.State().Analysis;
    kept.Clear();
    kept.Active = true;
    kept.KeepInfos = onExperts;
    kept.KeepPlans = false;
    if (shared != nullptr) UseSharedPlans(v, *shared, eng_);
    sideItems_.resize(MaxItems + 1);
    sideExperts_.resize(MaxExpertSlots + 1);
  }

  TCase& View() { return *view_; }
  const TEngine& Engine() const { return eng_; }

  TLeaveOutRow Run(const std::vector<int>& left, const std::vector<int>& slots) {
    TLeaveOutRow row;
    row.Left = left;
    TCase& v = *view_;
    std::vector<int> out;  // the view's slots of the set, ascending
    for (const int k : left) out.push_back(slots[k]);
    std::sort(out.begin(), out.end());
    std::vector<char> itemLeft(MaxItems + 1, 0);
    TAssessMap reduced = v.AssessMap;
    if (onExperts_) {
      for (auto it = out.rbegin(); it != out.rend(); ++it) {
        TExpertSlots side(sideExperts_);
        RemoveExperts(v, *it, *it, TExpertSlots(v.Experts), &side);
      }
    } else {
      for (const int q : out) itemLeft[q] = 1;
      int p = 0;
      for (int i = 1; i <= MaxItems; ++i)
        if (!itemLeft[i]) reduced[++p] = v.AssessMap[i];
      for (int i = p + 1; i <= MaxItems; ++i) reduced[i] = 0;
      for (auto it = out.rbegin(); it != out.rend(); ++it) {
        v.Items[*it]->Filtered = true;
        TItemSlots side(sideItems_);
        RemoveItems(v, true, *it, *it, &side);
      }
    }
    TRunSettings& s = v.Settings;
    s.InfoCacheValid = !onExperts_ && informed_;
    s.RunError = RunOk;
    s.BestDmScore = 0;
    CheckAll(v);
    v.ActiveMap = &reduced;
    // An allocation failure is not a failed set: it ends the analysis.
    row.Code = RunEngine(v, eng_);
    informed_ = s.InfoCacheValid;
    if (row.Code != RunOk) NoteFailure(itemLeft, row);
    if (row.Code == RunOk) {
      Distance(c_, v, itemLeft, row.Row);
      const TExpertRec& dm = *v.Experts[v.ExpertCount + 1];
      row.Row.RelInfoTotal = dm.MeanInfoTotal;
      row.Row.RelInfoRealiz = dm.MeanInfoRealiz;
      row.Row.CombinedScore = dm.UnnormWeight;
      row.Calibration = RobustCalibration(row.Row, !onExperts_);
    }
    v.ActiveMap = &v.AssessMap;
    for (const int q : out) {
      if (onExperts_) {
        InsertExperts(v, q, q, q, TExpertSlots(sideExperts_));
      } else {
        InsertItems(v, q, q, q, TItemSlots(sideItems_));
        v.Items[q]->Filtered = false;
      }
    }
    return row;
  }

 private:
  // The reduced run numbered the items without the set's; the full run
  // numbers them with it.
  static int FullRunSlot(const std::vector<char>& itemLeft, int j) {
    int kept = 0;
    for (int i = 1; i <= MaxItems; ++i)
      if (!itemLeft[i] && ++kept == j) return i;
    return j;
  }

  void NoteFailure(const std::vector<char>& itemLeft, TLeaveOutRow& row) const {
    row.Failure = eng_.WeightsFailure;
    row.SigLevelHigh = eng_.CandidateLevels.empty() ? 0.0f : eng_.CandidateLevels.back();
    row.Problem = eng_.Problem();
    if (onExperts_) return;
    if (row.Failure.Item > 0) row.Failure.Item = FullRunSlot(itemLeft, row.Failure.Item);
    if (row.Code > 0) row.Code = ItemCode(FullRunSlot(itemLeft, row.Code));
  }

  const TCase& c_;
  std::unique_ptr<TCase> view_;
  bool onExperts_;
  TEngine eng_;
  TStopCheck stop_;
  bool informed_ = false;  // the informations of the view's items are computed
  std::vector<std::unique_ptr<TItemRec>> sideItems_;
  std::vector<std::unique_ptr<TExpertRec>> sideExperts_;
};

float Median(std::vector<float> v) {
  std::sort(v.begin(), v.end());
  const std::size_t mid = v.size() / 2;
  if (v.size() % 2) return v[mid];
  return ToFloat((Extended(v[mid - 1]) + v[mid]) / 2);
}

}  // namespace

void TotalLeaveOut(TLeaveOut& l) {
  using TField = float TRobustRec::*;
  struct TColumn {
    TField Field;
    bool LargestIsWorst;
  };
  static const TColumn kColumns[] = {{&TRobustRec::RelInfoToDmTotal, true},
                                     {&TRobustRec::RelInfoToDmRealiz, true},
                                     {&TRobustRec::RelInfoTotal, false},
                                     {&TRobustRec::RelInfoRealiz, false},
                                     {&TRobustRec::CombinedScore, false}};
  std::vector<const TLeaveOutRow*> ok;
  for (const TLeaveOutRow& r : l.Rows) {
    if (r.Ok())
      ok.push_back(&r);
    else
      ++l.Failed;
  }
  l.Totals.Count = static_cast<int>(ok.size());
  if (ok.empty()) return;
  for (const TColumn& col : kColumns) {
    std::vector<float> v;
    for (const TLeaveOutRow* r : ok) v.push_back(r->Row.*col.Field);
    l.Totals.Worst.*col.Field = col.LargestIsWorst ? *std::max_element(v.begin(), v.end())
                                                   : *std::min_element(v.begin(), v.end());
    l.Totals.Median.*col.Field = Median(v);
  }
  std::vector<float> cal;
  for (const TLeaveOutRow* r : ok)
    if (!std::isnan(r->Calibration)) cal.push_back(r->Calibration);
  l.Totals.WorstCalibration =
      cal.empty() ? std::nanf("") : *std::min_element(cal.begin(), cal.end());
  l.Totals.MedianCalibration = cal.empty() ? std::nanf("") : Median(cal);
}

std::string LeftOutText(const TLeaveOut& l, const TLeaveOutRow& row) {
  std::string text;
  for (const int k : row.Left) {
    if (!text.empty()) text += '+';
    text += l.Records[k];
  }
  return text;
}

namespace {

// The records that can be left out, by id into result.Records, and their
// slots in a view of the case (which holds the case's records of the full run
// in the same order).
std::vector<int> LeavableRecords(const TCase& c, bool onExperts, TLeaveOut& result) {
  std::vector<int> slots;
  int at = 0;
  if (onExperts) {
    for (int e = 1; e <= c.ExpertCount && c.Experts[e]; ++e) {
      if (c.ExpertFilterOn && c.Experts[e]->Filtered) continue;
      slots.push_back(++at);
      result.Records.push_back(std::string(TrimSpaces(c.Experts[e]->Id.str())));
    }
    return slots;
  }
  for (int i = 1; i <= MaxItems && c.Items[i]; ++i) {
    if (!TakesPartInRun(c, *c.Items[i])) continue;
    ++at;
    if (!IsSeedItem(*c.Items[i])) continue;
    slots.push_back(at);
    result.Records.push_back(std::string(TrimSpaces(c.Items[i]->Id.str())));
  }
  return slots;
}

// About the memory of one thread: its view of the case, what its runs add
// and, on experts, its engine's informations (about as much as the view's
// assessments, of 200 bytes each).
std::size_t ThreadBytes(const TCase& c, bool onExperts) {
  const std::size_t view = ViewBytes(c);
  return view + view / 8 + (onExperts ? view : 0);
}

// The reduced runs of the sets on the threads, each thread on a view of the
// case of its own made on its first set, into result.Rows; the refusal that
// stopped them (an exception, a cancel), or Code RunOk. As many threads run
// at once as their views fit in the budget.
TLeaveOut RunSets(const TCase& c, const TEngine& eng, const TLeaveOutOptions& o,
                  const std::vector<std::vector<int>>& sets, const std::vector<int>& slots,
                  TLeaveOut& result) {
  std::atomic<bool> stop{false};
  std::atomic<bool> failed{false};
  TRunsProgress progress(o.Work, static_cast<int>(sets.size()), stop);
  const int workers = WorkerCount(o.Threads, sets.size());
  const std::size_t bytes = ThreadBytes(c, o.OnExperts);
  const int threads = ThreadsForViews(workers, bytes, o.ViewsBudget);
  const std::string what = std::string("Leaving out ") + std::to_string(o.K) +
                           (o.OnExperts ? " experts" : " seed items") +
                           FewerThreadsNote(threads, workers, bytes);
  progress.Start(what);
  std::vector<std::unique_ptr<TReducedRun>> runs(threads);
  // Seed items left out change no plan: the first view's are every thread's.
  TSharedPlans shared;
  if (!o.OnExperts) {
    runs[0] = std::make_unique<TReducedRun>(c, eng, false, stop, nullptr);
    MakeSharedPlans(runs[0]->View(), runs[0]->Engine(), shared);
    UseSharedPlans(runs[0]->View(), shared, runs[0]->Engine());
  }
  ParallelFor(sets.size(), threads, stop, [&](std::size_t j, int w) {
    try {
      std::unique_ptr<TReducedRun>& run = runs[w];
      if (run == nullptr)
        run = std::make_unique<TReducedRun>(c, eng, o.OnExperts, stop,
                                            o.OnExperts ? nullptr : &shared);
      result.Rows[j] = run->Run(sets[j], slots);
      progress.Finished(what);
    } catch (...) {
      failed.store(true);
      stop.store(true);
    }
  });
  if (failed.load()) return Refusal(ErrEngineException, NoMemoryMessage);
  if (stop.load()) return Refusal(ErrCancelled, "");
  return TLeaveOut{};
}

}  // namespace

namespace {

TLeaveOut LeaveOutSets(const TCase& c, const TEngine& eng, const TLeaveOutOptions& o) {
  TLeaveOut result;
  result.OnExperts = o.OnExperts;
  result.K = o.K;
  const std::vector<int> slots = LeavableRecords(c, o.OnExperts, result);
  const int n = static_cast<int>(result.Records.size());
  if (o.K < 1 || o.K > n - 1)
    return Refusal(LeaveOutBadSize, "Leaving out " + std::to_string(o.K) + " of " +
                                        std::to_string(n) +
                                        (o.OnExperts ? " experts" : " seed items") +
                                        " is not possible: at least 1 and at most " +
                                        std::to_string(std::max(0, n - 1)));
  std::vector<std::vector<int>> sets = TrainingSets(n, o.K, o.MaxSets, o.Seed, &result.Sampled);
  result.Seed = o.Seed;
  result.PossibleSets = SubsetCount(n, o.K);
  result.Rows.resize(sets.size());
  if (TLeaveOut stopped = RunSets(c, eng, o, sets, slots, result); stopped.Code != RunOk)
    return stopped;
  TotalLeaveOut(result);
  return result;
}

}  // namespace

TLeaveOut LeaveOut(const TCase& c, const TEngine& eng, const TLeaveOutOptions& o) {
  try {
    return LeaveOutSets(c, eng, o);
  } catch (const std::bad_alloc&) {
    return Refusal(ErrEngineException, NoMemoryMessage);
  }
}

}  // namespace orvane
