#include "engine/LeaveOut.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <new>
#include <span>
#include <thread>

#include "case/RunView.h"
#include "case/Utils.h"
#include "engine/Robustness.h"
#include "engine/RunSummary.h"

namespace orvane {

namespace {

float ToFloat(long double x) { return static_cast<float>(x); }

std::string Trimmed(const std::string& s) {
  const auto first = s.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

TLeaveOut Refusal(TRunCode code, std::string message) {
  TLeaveOut r;
  r.Code = code;
  r.Message = std::move(message);
  return r;
}

// The relative information of the reduced DM (newest record of `view`) to the
// full DM (newest record of `c`) item by item, over the items of the full run
// that the view kept, on the full run's ranges: as RobustnessDistance compares
// a reduced run without one item.
void Distance(const TCase& c, const TCase& view, const std::vector<char>& itemLeft, TRobustRec& r) {
  r.RelInfoToDmTotal = 0;
  r.RelInfoToDmRealiz = 0;
  const int n = c.Quantiles.Count;
  const std::span<const float> mass(c.Quantiles.Mass);
  int all = 0, seeds = 0;
  float total = 0, realiz = 0;
  int p = 0;
  for (int k = 1; k <= MaxItems && c.Items[k]; ++k) {
    if (itemLeft[static_cast<std::size_t>(k)]) continue;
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
  if (all > 0) total = ToFloat(static_cast<long double>(total) / all);
  if (seeds > 0) realiz = ToFloat(static_cast<long double>(realiz) / seeds);
  r.RelInfoToDmTotal = total;
  r.RelInfoToDmRealiz = realiz;
}

// The records a set leaves out and the reduced run without them.
class TReducedRun {
 public:
  TReducedRun(const TCase& c, const TEngine& eng, bool onExperts,
              const std::vector<const TExpertRec*>& experts,
              const std::vector<const TItemRec*>& items, const std::atomic<bool>& stop)
      : c_(c), onExperts_(onExperts), experts_(experts), items_(items), stop_(stop) {
    eng_.DmName = eng.DmName;
    eng_.Work = &stop_;
  }

  TLeaveOutRow Run(const std::vector<int>& left) {
    TLeaveOutRow row;
    row.Left = left;
    TLeftOut out;
    std::vector<char> itemLeft(MaxItems + 1, 0);
    for (const int k : left) {
      if (onExperts_) {
        out.Experts.push_back(experts_[static_cast<std::size_t>(k)]);
      } else {
        const TItemRec* item = items_[static_cast<std::size_t>(k)];
        out.Items.push_back(item);
        itemLeft[static_cast<std::size_t>(SlotOfItem(c_, item))] = 1;
      }
    }
    auto view = RunViewOf(c_, out);
    TCase& v = *view;
    TRunSettings& s = v.Settings;
    s.RobustnessDone = true;  // a reduced run makes no discrepancies
    s.InfoCacheValid = false;
    s.RunError = RunOk;
    s.BestDmScore = 0;
    CheckAll(v);
    BuildAssessMap(v);
    if (!CreateDecisionMaker(v, "")) {
      row.Code = ErrEngineException;
      return row;
    }
    row.Code = RunEngineAbsorbing(v, eng_);
    if (row.Code != RunOk) return row;
    Distance(c_, v, itemLeft, row.Row);
    const TExpertRec& dm = *v.Experts[v.ExpertCount + 1];
    row.Row.RelInfoTotal = dm.MeanInfoTotal;
    row.Row.RelInfoRealiz = dm.MeanInfoRealiz;
    row.Row.CombinedScore = dm.UnnormWeight;
    row.Calibration = RobustCalibration(row.Row, !onExperts_);
    return row;
  }

 private:
  class TStop : public TWorkCallback {
   public:
    explicit TStop(const std::atomic<bool>& stop) : stop_(stop) {}
    bool Step(int, int, const std::string&) override {
      return !stop_.load(std::memory_order_relaxed);
    }

   private:
    const std::atomic<bool>& stop_;
  };

  const TCase& c_;
  bool onExperts_;
  const std::vector<const TExpertRec*>& experts_;
  const std::vector<const TItemRec*>& items_;
  TEngine eng_;
  TStop stop_;
};

float Median(std::vector<float> v) {
  std::sort(v.begin(), v.end());
  const std::size_t mid = v.size() / 2;
  if (v.size() % 2) return v[mid];
  return ToFloat((static_cast<long double>(v[mid - 1]) + v[mid]) / 2);
}

void Total(TLeaveOut& l) {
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

}  // namespace

std::string LeftOutText(const TLeaveOut& l, const TLeaveOutRow& row) {
  std::string text;
  for (const int k : row.Left) {
    if (!text.empty()) text += '+';
    text += l.Records[static_cast<std::size_t>(k)];
  }
  return text;
}

TLeaveOut LeaveOut(const TCase& c, const TEngine& eng, const TLeaveOutOptions& o) {
  std::vector<const TExpertRec*> experts;
  std::vector<const TItemRec*> items;
  TLeaveOut result;
  result.OnExperts = o.OnExperts;
  result.K = o.K;
  if (o.OnExperts) {
    for (int e = 1; e <= c.ExpertCount && c.Experts[e]; ++e) {
      experts.push_back(c.Experts[e].get());
      result.Records.push_back(Trimmed(c.Experts[e]->Id.str()));
    }
  } else {
    for (int i = 1; i <= MaxItems && c.Items[i]; ++i) {
      if (!IsSeedItem(*c.Items[i])) continue;
      items.push_back(c.Items[i].get());
      result.Records.push_back(Trimmed(c.Items[i]->Id.str()));
    }
  }
  const int n = static_cast<int>(result.Records.size());
  if (o.K < 1 || o.K > n - 1)
    return Refusal(LeaveOutBadSize, "Leaving out " + std::to_string(o.K) + " of " +
                                        std::to_string(n) +
                                        (o.OnExperts ? " experts" : " seed items") +
                                        " is not possible: at least 1 and at most " +
                                        std::to_string(std::max(0, n - 1)));
  std::vector<std::vector<int>> sets;
  try {
    sets = TrainingSets(n, o.K, o.MaxSets, o.Seed, &result.Sampled);
  } catch (const std::bad_alloc&) {
    return Refusal(ErrEngineException,
                   "Not enough memory to complete the calculations. Calculations cancelled.");
  }
  result.Seed = o.Seed;
  result.PossibleSets = SubsetCount(n, o.K);
  result.Rows.resize(sets.size());

  std::atomic<bool> stop{false};
  std::atomic<bool> failed{false};
  std::atomic<std::size_t> next{0};
  std::mutex progressMutex;
  int done = 0;
  const int total = static_cast<int>(sets.size());
  const std::string what = std::string("Leaving out ") + std::to_string(o.K) +
                           (o.OnExperts ? " experts" : " seed items");
  auto report = [&](bool finished) {
    if (o.Work == nullptr) return;
    std::lock_guard<std::mutex> lock(progressMutex);
    if (finished) ++done;
    if (!o.Work->Step(done, total, done == total ? std::string() : what))
      stop.store(true, std::memory_order_relaxed);
  };
  report(false);
  auto work = [&] {
    try {
      TReducedRun run(c, eng, o.OnExperts, experts, items, stop);
      for (;;) {
        if (stop.load(std::memory_order_relaxed)) return;
        const std::size_t j = next.fetch_add(1);
        if (j >= sets.size()) return;
        result.Rows[j] = run.Run(sets[j]);
        report(true);
      }
    } catch (...) {
      failed.store(true);
      stop.store(true);
    }
  };
  int threads = o.Threads > 0 ? o.Threads : static_cast<int>(std::thread::hardware_concurrency());
  threads = std::clamp(threads, 1, std::max(1, total));
  if (threads == 1) {
    work();
  } else {
    std::vector<std::jthread> pool;
    for (int t = 0; t < threads; ++t) pool.emplace_back(work);
  }
  if (failed.load())
    return Refusal(ErrEngineException,
                   "Not enough memory to complete the calculations. Calculations cancelled.");
  if (stop.load()) return Refusal(ErrCancelled, "");
  Total(result);
  return result;
}

}  // namespace orvane
