#include "engine/ReducedRuns.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <limits>
#include <span>

#include "case/Utils.h"
#include "engine/Calibration.h"
#include "engine/Discrepancy.h"
#include "engine/EngineState.h"
#include "engine/LevelSearch.h"
#include "engine/Optimise.h"
#include "engine/ParallelFor.h"
#include "engine/Precision.h"

namespace orvane {

namespace {

bool SameBits(float a, float b) { return BitsOf(a) == BitsOf(b); }

// What the reduced runs share: the full run's records and scores, read-only.
struct TBase {
  const TCase* Case = nullptr;
  bool OnExperts = false;
  int Experts = 0, Items = 0, N = 0;
  Int16 Method = WeightGlobal;
  bool Optimise = true, FixedRanges = false, NudgeOn = true;
  float Typed = 0.0f;  // the significance level typed, without optimisation

  TSearchData::TCells Cells;  // [item][expert] of the full run

  struct TItem {
    const TItemRec* Rec = nullptr;
    TSearchData::TItem Search;  // the item as the searches see it
    TItemRange Range;           // the full run's
    const TAssessRec* FullDm = nullptr;
    TItemPlan Plan;  // all experts, the full run's range
    // On experts: how many record values make each breakpoint one (Breaks
    // order), and whether a plan without an expert must be built anew.
    std::vector<int> Makers;
    bool Rebuild = false;
    // On experts: per member and quantile k (at member * n + k - 1), the
    // interval whose upper end is the member's point there when that end is
    // one of a kind (no other interval ends at the same point), else 0.
    std::vector<int> PointEnd;
    // On experts: the least first and the largest last quantile of the valid
    // assessments, as read (nudged) and as given, each with how many give it:
    // an expert at none of them alone leaves the range as it is.
    struct TExtreme {
      float Value = 0;
      int Count = 0;
    };
    std::array<TExtreme, 4> Extremes{};
    std::string Caption;
  };
  std::vector<TItem> Item;  // [1..Items]

  struct TExpert {
    Int32 SeedCount = 0, ValidCount = 0;
    float EmpiricalInfo = 0, MeanInfoRealiz = 0;
    TBinCounts Counts{};
    std::string Caption;
  };
  std::vector<TExpert> Expert;  // [1..Experts]
};

// The base of the analysis, false when the records are not laid out as the
// reduced runs follow them (every expert with a record of every item, the
// DM's records those of the run's items).
bool BuildBase(const TCase& c, const TEngine& eng, bool onExperts, TBase& b) {
  const TRunSettings& s = c.Settings;
  if (s.WeightMethod == WeightUser || (onExperts == false && s.WeightMethod == WeightEqual))
    return false;
  const int experts = c.ExpertCount;
  const int scratch = experts + 1;
  const int full = experts + 2;
  if (experts < 1 || full > MaxExpertSlots || !c.Experts[scratch] || !c.Experts[full]) return false;
  int items = 0;
  while (items < MaxItems && c.Items[items + 1]) ++items;
  if (items < 1) return false;
  b.Case = &c;
  b.OnExperts = onExperts;
  b.Experts = experts;
  b.Items = items;
  b.N = c.Quantiles.Count;
  b.Method = s.WeightMethod;
  b.Optimise = s.DmOptimisation && s.WeightMethod != WeightEqual;
  // Bayesian updates fix the ranges, and so may the engine's caller.
  b.FixedRanges = s.BayesianUpdates || eng.KeepIntrinsicRanges;
  b.NudgeOn = eng.NudgeOn();
  b.Typed = s.SignificanceLevel;
  b.Cells.Experts = experts;
  const std::size_t cells = static_cast<std::size_t>(items) * static_cast<std::size_t>(experts);
  b.Cells.Record.assign(cells, nullptr);
  b.Cells.State.assign(cells, 0);
  b.Cells.Info.assign(cells, 0.0f);
  b.Item.assign(static_cast<std::size_t>(items) + 1, {});
  b.Expert.assign(static_cast<std::size_t>(experts) + 1, {});
  const TExpertRec& dm = *c.Experts[scratch];
  const TExpertRec& fullDm = *c.Experts[full];
  std::vector<char> mapped(MaxAssessments + 1, 0);
  for (int j = 1; j <= items; ++j) {
    TBase::TItem& it = b.Item[static_cast<std::size_t>(j)];
    const TItemRec* item = c.Items[j].get();
    it.Rec = item;
    it.Caption = "Filtering Item: " + item->Id.str();
    it.Range = {item->IntrinsicLow, item->IntrinsicHigh, item->RangeMin, item->RangeMax};
    for (int e = 1; e <= experts; ++e) {
      const TAssessRec* a = AssessmentOf(c, e, j);
      if (a == nullptr || a->Item != item) return false;
      const std::size_t at = b.Cells.At(j, e);
      b.Cells.Record[at] = a;
      b.Cells.State[at] =
          static_cast<std::uint8_t>(TSearchData::HasItem | (a->Valid ? TSearchData::IsValid : 0));
      b.Cells.Info[at] = a->RelInfo;
    }
    TSearchData::TItem& si = it.Search;
    si.Assessed = true;
    si.IsLog = IsLogScale(item->Scale.str());
    si.Realization = item->Realization;
    si.Ends = InformationEnds(*item, b.NudgeOn);
    si.Low = item->IntrinsicLow;
    si.High = item->IntrinsicHigh;
    const int slot = c.AssessMap[j];
    const TAssessRec* d = slot >= 1 && slot <= MaxAssessments ? dm.Assess[slot].get() : nullptr;
    if (d != nullptr) {
      if (d->Item != item) return false;
      mapped[static_cast<std::size_t>(slot)] = 1;
      si.DmRecord = true;
      si.Read = item->Realization > MissingThreshold;
      si.Seed = IsSeedItem(*item);
    }
    const TAssessRec* f = slot >= 1 && slot <= MaxAssessments ? fullDm.Assess[slot].get() : nullptr;
    it.FullDm = f;
  }
  // The scratch DM's seed count is counted over its slots, where only its
  // records of the run's items may count.
  for (int slot = 1; slot <= MaxAssessments; ++slot) {
    const TAssessRec* a = dm.Assess[static_cast<std::size_t>(slot)].get();
    if (a == nullptr) continue;
    if (a->Item == nullptr) return false;
    if (mapped[static_cast<std::size_t>(slot)]) {
      if (a->Item->Id.empty()) return false;
      continue;
    }
    if (!(c.ItemFilterOn && a->Item->Filtered)) return false;
  }
  for (int e = 1; e <= experts; ++e) {
    const TExpertRec& x = *c.Experts[e];
    TBase::TExpert& ex = b.Expert[static_cast<std::size_t>(e)];
    ex.Caption = "Filtering Expert: " + x.Id.str();
    ex.SeedCount = x.SeedCount;
    ex.ValidCount = x.ValidCount;
    ex.EmpiricalInfo = EmpiricalRelInfoValue(c, eng, e);
    float seedInfo = 0.0f;
    for (int j = 1; j <= items; ++j) {
      const TAssessRec* a = b.Cells.Record[b.Cells.At(j, e)];
      if (a->Item->Realization > MissingThreshold)
        seedInfo = Add(seedInfo, b.Cells.Info[b.Cells.At(j, e)]);
      if (!a->Valid || !(a->Item->Realization > MissingThreshold)) continue;
      ++ex.Counts[static_cast<std::size_t>(
          BinOf(a->Item->Realization, a->Values.data(), b.N, b.NudgeOn))];
    }
    ex.MeanInfoRealiz = ex.SeedCount != 0 ? ToFloat(Extended(seedInfo) / ex.SeedCount) : 0.0f;
  }
  return true;
}

// The first and the last quantile of an assessment as read and as given.
std::array<float, 4> ExtremeValues(const TAssessRec& a, int n, bool nudgeOn) {
  return {NudgedFirst(a, n, nudgeOn), a.Values[1], NudgedLast(a, n, nudgeOn),
          a.Values[static_cast<std::size_t>(n)]};
}

// Whether leaving out the valid assessment a leaves an extreme of its item.
bool AtAnExtreme(const TBase::TItem& it, const TAssessRec& a, int n, bool nudgeOn) {
  const std::array<float, 4> v = ExtremeValues(a, n, nudgeOn);
  for (int x = 0; x < 4; ++x) {
    const TBase::TItem::TExtreme& ext = it.Extremes[static_cast<std::size_t>(x)];
    if (!(v[x] == ext.Value && ext.Count == 1) && !(x < 2 ? v[x] < ext.Value : v[x] > ext.Value))
      continue;
    return true;
  }
  return false;
}

// The plan of item j with all experts, and on experts what a plan without one
// of them needs: how many record values make each breakpoint one.
void BuildItemPlan(const TCase& c, TBase& b, int j, TPlanScratch& scratch) {
  TBase::TItem& it = b.Item[static_cast<std::size_t>(j)];
  std::vector<TPlanRecord> records;
  for (int e = 1; e <= b.Experts; ++e) records.push_back({e, b.Cells.Record[b.Cells.At(j, e)]});
  BuildPlanOf(c.Quantiles, b.NudgeOn, it.Search.IsLog, it.Range.Low, it.Range.High, records,
              scratch, it.Plan);
  if (!b.OnExperts) return;
  const TItemPlan& plan = it.Plan;
  it.Makers.assign(plan.Breaks.size(), 0);
  float read[MaxQuantiles + 2];
  for (const TPlanRecord& r : records) {
    // The values as the breakpoints were made from them.
    NudgedQuantiles(*r.Record, b.N, b.NudgeOn, read);
    for (int k = 1; k <= b.N; ++k) {
      const float v = read[k];
      if (!AboveFloor(v) && !r.Record->Valid) continue;
      const auto at = std::lower_bound(plan.Breaks.begin(), plan.Breaks.end(), v);
      if (at != plan.Breaks.end() && *at == v) ++it.Makers[at - plan.Breaks.begin()];
    }
  }
  // The plan without an expert follows from this one when every breakpoint
  // stays one as long as some record value makes it one: not so when the
  // largest value (always a breakpoint) is made by no rule but that.
  it.Rebuild = false;
  for (std::size_t t = 0; t < plan.Breaks.size() && !it.Rebuild; ++t)
    if (it.Makers[t] == 0) it.Rebuild = true;
  for (int e = 1; e <= b.Experts; ++e) {
    const TAssessRec* a = b.Cells.Record[b.Cells.At(j, e)];
    if (!a->Valid) continue;
    const std::array<float, 4> v = ExtremeValues(*a, b.N, b.NudgeOn);
    for (int x = 0; x < 4; ++x) {
      TBase::TItem::TExtreme& ext = it.Extremes[static_cast<std::size_t>(x)];
      const bool further = x < 2 ? v[x] < ext.Value : v[x] > ext.Value;
      if (ext.Count == 0 || further) {
        ext = {v[x], 1};
      } else if (v[x] == ext.Value) {
        ++ext.Count;
      }
    }
  }
  // Where each member's points end intervals, found as BuildPlanOf finds them.
  const int n = b.N;
  it.PointEnd.assign(plan.Members.size() * static_cast<std::size_t>(n), 0);
  auto alone = [&plan](int t) {
    const float h = plan.High[static_cast<std::size_t>(t)];
    const float before = t == 1 ? plan.Low[1] : plan.High[static_cast<std::size_t>(t - 1)];
    return h != before && (t == plan.Count || h != plan.High[static_cast<std::size_t>(t + 1)]);
  };
  for (std::size_t m = 0; m < plan.Members.size(); ++m) {
    const float* y = &plan.Points[m * static_cast<std::size_t>(n + 2)];
    int start = 1;
    for (int k = 1; k <= n; ++k) {
      const int end = FindUpperEnd(plan.High, start, plan.Count, y[k]);
      if (end < plan.Count && plan.High[static_cast<std::size_t>(end)] == y[k] && alone(end))
        it.PointEnd[m * static_cast<std::size_t>(n) + static_cast<std::size_t>(k - 1)] = end;
      if (end >= plan.Count) break;
      start = end + 1;
    }
  }
}

// One reduced run's working state, owned by the thread that makes it.
struct TScratch {
  TSearchData Data;
  std::vector<TItemRange> Range;           // [1..Items'] the run's ranges
  std::vector<std::vector<float>> Column;  // informations of items whose range changed
  std::vector<float> Values;               // the DM's quantiles
  TItemPlan Plan;                          // the last plan made without an expert
  TPlanScratch PlanScratch;
  std::vector<int> Survivors;  // breakpoint index -> interval index
  std::vector<int> Makers;
  int LeftOut = 0;
};

// The plan of item j without expert q: the breakpoints only q made go, the
// intervals on either side of them merge, the members keep their points and
// bins, and the range's ends are the run's.
const TItemPlan& PlanWithout(const TBase& b, TScratch& s, int j, int q, const TItemRange& range) {
  const TBase::TItem& it = b.Item[static_cast<std::size_t>(j)];
  const TItemPlan& base = it.Plan;
  TItemPlan& plan = s.Plan;
  const int n = b.N;
  auto rebuild = [&]() -> const TItemPlan& {
    std::vector<TPlanRecord>& records = s.PlanScratch.Records;
    records.clear();
    // The run numbers its experts without q.
    for (int e = 1; e <= b.Experts; ++e)
      if (e != q) records.push_back({e < q ? e : e - 1, b.Cells.Record[b.Cells.At(j, e)]});
    BuildPlanOf(b.Case->Quantiles, b.NudgeOn, it.Search.IsLog, range.Low, range.High, records,
                s.PlanScratch, plan);
    return plan;
  };
  if (it.Rebuild) return rebuild();
  // The breakpoints q's values made.
  s.Makers = it.Makers;
  const TAssessRec* gone = b.Cells.Record[b.Cells.At(j, q)];
  float largest = -std::numeric_limits<float>::infinity();
  float read[MaxQuantiles + 2];
  for (int e = 1; e <= b.Experts; ++e) {
    if (e == q) continue;
    NudgedQuantiles(*b.Cells.Record[b.Cells.At(j, e)], n, b.NudgeOn, read);
    for (int k = 1; k <= n; ++k) largest = std::max(largest, read[k]);
  }
  NudgedQuantiles(*gone, n, b.NudgeOn, read);
  for (int k = 1; k <= n; ++k) {
    const float v = read[k];
    if (!AboveFloor(v) && !gone->Valid) continue;
    const auto at = std::lower_bound(base.Breaks.begin(), base.Breaks.end(), v);
    if (at != base.Breaks.end() && *at == v) --s.Makers[at - base.Breaks.begin()];
  }
  // The largest value left is a breakpoint by that rule alone unless a value
  // still makes it one.
  {
    const auto at = std::lower_bound(base.Breaks.begin(), base.Breaks.end(), largest);
    if (at == base.Breaks.end() || *at != largest || s.Makers[at - base.Breaks.begin()] == 0)
      return rebuild();
  }
  // Interval t of the plan (ending at breakpoint t - 1, or at U for the last)
  // becomes interval Survivors[t].
  const int count = base.Count;
  s.Survivors.assign(static_cast<std::size_t>(count) + 1, 0);
  plan.Breaks.clear();
  int kept = 0;
  for (int t = 1; t < count; ++t) {
    if (s.Makers[static_cast<std::size_t>(t - 1)] > 0) {
      ++kept;
      plan.Breaks.push_back(base.Breaks[static_cast<std::size_t>(t - 1)]);
    }
    s.Survivors[static_cast<std::size_t>(t)] = kept;
  }
  plan.Count = kept + 1;
  s.Survivors[static_cast<std::size_t>(count)] = plan.Count;
  plan.Low.assign(static_cast<std::size_t>(plan.Count) + 1, 0.0f);
  plan.High.assign(static_cast<std::size_t>(plan.Count) + 1, 0.0f);
  const bool isLog = it.Search.IsLog;
  plan.Low[1] = WorkingFloat(range.Low, isLog);
  for (int t = 1; t < count; ++t)
    if (s.Makers[static_cast<std::size_t>(t - 1)] > 0)
      plan.High[static_cast<std::size_t>(s.Survivors[static_cast<std::size_t>(t)])] =
          base.High[static_cast<std::size_t>(t)];
  plan.High[static_cast<std::size_t>(plan.Count)] = WorkingFloat(range.High, isLog);
  for (int t = 2; t <= plan.Count; ++t)
    plan.Low[static_cast<std::size_t>(t)] = plan.High[static_cast<std::size_t>(t - 1)];
  // The members but q, with their points, and their bins found among the
  // intervals that are left as BuildPlanOf finds them.
  plan.Members.clear();
  plan.Records.clear();
  plan.Points.clear();
  plan.Bins.clear();
  plan.BinStart.clear();
  plan.BinEnd.clear();
  plan.BinsFirst.assign(1, 0);
  for (std::size_t m = 0; m < base.Members.size(); ++m) {
    const int member = base.Members[m];
    if (member == q) continue;
    const int mine = static_cast<int>(plan.Members.size());
    plan.Members.push_back(member < q ? member : member - 1);
    plan.Records.push_back(base.Records[m]);
    const std::size_t first = plan.Points.size();
    const float* from = &base.Points[m * static_cast<std::size_t>(n + 2)];
    plan.Points.insert(plan.Points.end(), from, from + n + 2);
    float* y = &plan.Points[first];
    y[0] = plan.Low[1];
    y[n + 1] = plan.High[static_cast<std::size_t>(plan.Count)];
    const int* ends = &it.PointEnd[m * static_cast<std::size_t>(n)];
    int start = 1;
    for (int k = 1; k <= n + 1; ++k) {
      int end = plan.Count;
      if (k <= n) {
        // A point that alone ended an interval ends the interval that
        // interval became; any other is looked for.
        const int was = ends[k - 1];
        end = was > 0 ? s.Survivors[static_cast<std::size_t>(was)] : 0;
        if (end < start) end = FindUpperEnd(plan.High, start, plan.Count, y[k]);
      }
      if (start <= end) {
        plan.Bins.push_back(mine * (n + 1) + k - 1);
        plan.BinStart.push_back(start);
        plan.BinEnd.push_back(end);
      }
      if (end >= plan.Count) break;
      start = end + 1;
    }
    plan.BinsFirst.push_back(static_cast<int>(plan.Bins.size()));
  }
  return plan;
}

// The DM of a reduced run scored as FinishWeights scores it, and its
// relative information to the full DM.
TRobustRec ScoreReducedDm(const TBase& b, const TSearchData& d, const std::vector<float>& values,
                          Int32 expertsMin, int leftOutItem) {
  const int n = b.N;
  const TQuantileSet& qs = b.Case->Quantiles;
  std::vector<char> valid(static_cast<std::size_t>(d.Items) + 1, 0);
  Int32 seeds = 0, validCount = 0;
  float buffer[MaxQuantiles + 2];
  auto load = [&](int j) {
    std::copy_n(&values[static_cast<std::size_t>(j - 1) * static_cast<std::size_t>(n)], n,
                buffer + 1);
  };
  for (int j = 1; j <= d.Items; ++j) {
    const TSearchData::TItem& it = d.Item[static_cast<std::size_t>(j)];
    if (!it.DmRecord) continue;
    load(j);
    valid[static_cast<std::size_t>(j)] = DecisionMakerValuesValid(buffer, n, it.IsLog) ? 1 : 0;
    if (!valid[static_cast<std::size_t>(j)]) continue;
    ++validCount;
    if (it.Seed) ++seeds;
  }
  const Int32 minSeedCount = std::min(expertsMin, seeds);
  TBinCounts counts{};
  float all = 0.0f, seedInfo = 0.0f;
  for (int j = 1; j <= d.Items; ++j) {
    const TSearchData::TItem& it = d.Item[static_cast<std::size_t>(j)];
    if (!it.DmRecord) continue;
    float v = 0.0f;
    if (valid[static_cast<std::size_t>(j)]) {
      load(j);
      v = InformationOfValues(buffer, qs, it.Ends, b.NudgeOn);
      if (it.Read) ++counts[static_cast<std::size_t>(BinOf(it.Realization, buffer, n, b.NudgeOn))];
    }
    all = Add(all, v);
    if (it.Read) seedInfo = Add(seedInfo, v);
  }
  const TRunSettings& s = b.Case->Settings;
  const float info = EmpiricalInfoOfCounts(counts, seeds, qs);
  const long double count = s.UseMinSeedCount ? minSeedCount : seeds;
  const float calibration =
      CalibrationTail(s.ChiSquareNew, n, CalibrationStatistic(s.CalibrationPower, count, info));
  TRobustRec r;
  r.RelInfoRealiz = seeds != 0 ? ToFloat(Extended(seedInfo) / seeds) : 0.0f;
  r.RelInfoTotal = validCount != 0 ? ToFloat(Extended(all) / validCount) : 0.0f;
  r.CombinedScore = ToFloat(Extended(calibration) * r.RelInfoRealiz);
  // RobustnessDistance: against the full DM on the full run's ranges.
  int compared = 0, seedsCompared = 0;
  float total = 0, realiz = 0;
  float full[MaxQuantiles + 2];
  int p = 0;
  for (int k = 1; k <= b.Items; ++k) {
    if (k == leftOutItem) continue;
    ++p;
    const TBase::TItem& it = b.Item[static_cast<std::size_t>(k)];
    const TAssessRec* f = it.FullDm;
    if (f == nullptr || f->Item == nullptr) break;
    if (!d.Item[static_cast<std::size_t>(p)].DmRecord || !valid[static_cast<std::size_t>(p)] ||
        !f->Valid)
      continue;
    load(p);
    buffer[0] = 0;
    std::copy(f->Values.begin(), f->Values.begin() + n + 2, full);
    const float rel = RelInfoBetween(
        n, std::span<const float>(qs.Mass),
        std::span<const float>(buffer, static_cast<std::size_t>(n) + 2), it.Search.IsLog,
        it.Range.High, it.Range.Low, std::span<const float>(full, static_cast<std::size_t>(n) + 2));
    ++compared;
    total += rel;
    if (IsSeedItem(*it.Rec)) {
      ++seedsCompared;
      realiz += rel;
    }
  }
  if (compared > 0) total = ToFloat(Extended(total) / compared);
  if (seedsCompared > 0) realiz = ToFloat(Extended(realiz) / seedsCompared);
  r.RelInfoToDmTotal = total;
  r.RelInfoToDmRealiz = realiz;
  return r;
}

// The reduced run without expert or item `leftOut`.
TReducedRow ReducedRow(const TBase& b, TScratch& s, int leftOut, const std::atomic<bool>& stop) {
  const TCase& c = *b.Case;
  const TRunSettings& st = c.Settings;
  const int n = b.N;
  TReducedRow out;
  TSearchData& d = s.Data;
  d = TSearchData{};
  d.Quantiles = &c.Quantiles;
  d.Method = b.Method;
  d.Power = st.CalibrationPower;
  d.ChiSquareNew = st.ChiSquareNew;
  d.UseMinSeedCount = st.UseMinSeedCount;
  d.NudgeOn = b.NudgeOn;
  d.Cells = &b.Cells;
  const bool onExperts = b.OnExperts;
  const int q = leftOut;
  if (onExperts && b.Experts == 1) {
    // Without the only expert nothing can be weighted.
    out.Code = ErrAllWeightsZero;
    return out;
  }
  d.Experts = onExperts ? b.Experts - 1 : b.Experts;
  d.Items = onExperts ? b.Items : b.Items - 1;
  auto baseExpert = [&](int e) { return onExperts && e >= q ? e + 1 : e; };
  auto baseItem = [&](int j) { return !onExperts && j >= q ? j + 1 : j; };
  if (onExperts) {
    d.ExpertAt.resize(static_cast<std::size_t>(d.Experts) + 1);
    for (int e = 1; e <= d.Experts; ++e) d.ExpertAt[static_cast<std::size_t>(e)] = baseExpert(e);
  } else {
    d.ItemAt.resize(static_cast<std::size_t>(d.Items) + 1);
    for (int j = 1; j <= d.Items; ++j) d.ItemAt[static_cast<std::size_t>(j)] = baseItem(j);
  }
  // The experts' counts and calibration information as CheckAll and the
  // calibration give them without the left-out record.
  d.EmpiricalInfo.assign(static_cast<std::size_t>(d.Experts) + 1, 0.0f);
  d.SeedCount.assign(static_cast<std::size_t>(d.Experts) + 1, 0);
  d.MeanInfo.assign(static_cast<std::size_t>(d.Experts) + 1, 0.0f);
  std::vector<Int32> validCount(static_cast<std::size_t>(d.Experts) + 1, 0);
  Int32 checkMin = 32767;
  for (int e = 1; e <= d.Experts; ++e) {
    const TBase::TExpert& ex = b.Expert[static_cast<std::size_t>(baseExpert(e))];
    Int32 seeds = ex.SeedCount;
    Int32 validOnes = ex.ValidCount;
    float empirical = ex.EmpiricalInfo;
    if (!onExperts) {
      const TAssessRec* a = b.Cells.Record[b.Cells.At(q, e)];
      if (a->Valid) {
        --seeds;
        --validOnes;
        TBinCounts counts = ex.Counts;
        if (a->Item->Realization > MissingThreshold)
          --counts[static_cast<std::size_t>(
              BinOf(a->Item->Realization, a->Values.data(), n, b.NudgeOn))];
        empirical = EmpiricalInfoOfCounts(counts, seeds, c.Quantiles);
      } else {
        empirical = EmpiricalInfoOfCounts(ex.Counts, seeds, c.Quantiles);
      }
    }
    d.SeedCount[static_cast<std::size_t>(e)] = seeds;
    validCount[static_cast<std::size_t>(e)] = validOnes;
    d.EmpiricalInfo[static_cast<std::size_t>(e)] = empirical;
    checkMin = std::min(checkMin, seeds);
  }
  d.CheckMinSeedCount = checkMin;
  // The items, their ranges and, where a range changes, their informations.
  d.Item.assign(static_cast<std::size_t>(d.Items) + 1, {});
  s.Range.assign(static_cast<std::size_t>(d.Items) + 1, {});
  s.Column.resize(static_cast<std::size_t>(d.Items) + 1);
  d.InfoColumn.assign(static_cast<std::size_t>(d.Items) + 1, nullptr);
  bool anyChanged = false;
  std::vector<const TAssessRec*> valid;
  for (int j = 1; j <= d.Items; ++j) {
    const TBase::TItem& it = b.Item[static_cast<std::size_t>(baseItem(j))];
    d.Item[static_cast<std::size_t>(j)] = it.Search;
    TItemRange range = it.Range;
    const TAssessRec* gone = onExperts ? b.Cells.Record[b.Cells.At(j, q)] : nullptr;
    if (onExperts && !b.FixedRanges && gone->Valid && AtAnExtreme(it, *gone, n, b.NudgeOn)) {
      valid.clear();
      for (int e = 1; e <= d.Experts; ++e) {
        const TAssessRec* a = d.RecordOf(j, e);
        if (a->Valid) valid.push_back(a);
      }
      range = IntrinsicRangeOf(*it.Rec, st, st.IntrinsicRange, b.NudgeOn, n, valid);
    }
    s.Range[static_cast<std::size_t>(j)] = range;
    if (SameBits(range.Low, it.Range.Low) && SameBits(range.High, it.Range.High)) continue;
    anyChanged = true;
    TSearchData::TItem& si = d.Item[static_cast<std::size_t>(j)];
    si.Ends = InformationEnds(range.Low, range.High, si.IsLog, b.NudgeOn);
    si.Low = range.Low;
    si.High = range.High;
    std::vector<float>& column = s.Column[static_cast<std::size_t>(j)];
    column.assign(static_cast<std::size_t>(d.Experts) + 1, 0.0f);
    for (int e = 1; e <= d.Experts; ++e) {
      const TAssessRec* a = d.RecordOf(j, e);
      if (a->Valid)
        column[static_cast<std::size_t>(e)] =
            InformationOfValues(a->Values.data(), c.Quantiles, si.Ends, b.NudgeOn);
    }
    d.InfoColumn[static_cast<std::size_t>(j)] = column.data();
  }
  if (!anyChanged) d.InfoColumn.clear();
  // MeanInformation of each expert over the run's items.
  for (int e = 1; e <= d.Experts; ++e) {
    const TBase::TExpert& ex = b.Expert[static_cast<std::size_t>(baseExpert(e))];
    if (onExperts && !anyChanged) {
      d.MeanInfo[static_cast<std::size_t>(e)] = ex.MeanInfoRealiz;
      continue;
    }
    float seeds = 0.0f;
    for (int j = 1; j <= d.Items; ++j) {
      if (d.Item[static_cast<std::size_t>(j)].Realization > MissingThreshold)
        seeds = Add(seeds, d.InfoOf(j, e));
    }
    const Int32 count = d.SeedCount[static_cast<std::size_t>(e)];
    d.MeanInfo[static_cast<std::size_t>(e)] = count != 0 ? ToFloat(Extended(seeds) / count) : 0.0f;
  }
  d.Plan = [&b, &s, &d, onExperts, q](int j) -> const TItemPlan& {
    if (!onExperts)
      return b.Item[static_cast<std::size_t>(d.ItemAt[static_cast<std::size_t>(j)])].Plan;
    return PlanWithout(b, s, j, q, s.Range[static_cast<std::size_t>(j)]);
  };
  // BuildCandidateLevels.
  std::vector<float> scores;
  for (int e = 1; e <= d.Experts; ++e) {
    const long double seeds =
        st.UseMinSeedCount ? checkMin : d.SeedCount[static_cast<std::size_t>(e)];
    scores.push_back(CandidateCalibration(seeds, st.CalibrationPower,
                                          d.EmpiricalInfo[static_cast<std::size_t>(e)],
                                          st.ChiSquareNew, n));
  }
  d.Candidates = DistinctAscending(std::move(scores));
  // The weights and the DM: optimised, or at the typed level (0 for equal
  // weights).
  float alpha = 0.0f;
  Int32 minSeedCount = checkMin;
  if (b.Optimise) {
    const TSearchOutcome found =
        SearchLevels(d, [&stop](int, int) { return stop.load(std::memory_order_relaxed); });
    if (found.Declined) {
      out.Deferred = true;
      return out;
    }
    if (found.Code != RunOk) {
      out.Code = found.Code;
      return out;
    }
    alpha = found.BestLevel;
    minSeedCount = found.MinSeedCount;
  } else if (b.Method != WeightEqual) {
    const float high = d.Candidates.empty() ? 0.0f : d.Candidates.back();
    if (!(0.0f <= b.Typed && b.Typed <= high)) {
      out.Code = ErrSigLevelOutOfRange;
      return out;
    }
    alpha = b.Typed;
  }
  const TLevelCombination combined = CombineAtLevel(d, alpha, minSeedCount, s.Values);
  if (combined.Declined) {
    out.Deferred = true;
    return out;
  }
  if (combined.Code != RunOk) {
    out.Code = combined.Code;
    return out;
  }
  Int32 expertsMin = std::numeric_limits<Int16>::max();
  for (int e = 1; e <= d.Experts; ++e)
    expertsMin = std::min(expertsMin, d.SeedCount[static_cast<std::size_t>(e)]);
  out.Row = ScoreReducedDm(b, d, s.Values, expertsMin, onExperts ? 0 : q);
  // A relative information that came out infinite (a bin of the quantile set
  // without mass): the run on the case names it.
  if (!std::isfinite(out.Row.RelInfoToDmTotal) || !std::isfinite(out.Row.RelInfoToDmRealiz))
    out.Deferred = true;
  return out;
}

}  // namespace

TReducedRuns ComputeReducedRuns(const TCase& c, const TEngine& eng, bool onExperts,
                                const TRowProgress& progress) {
  TReducedRuns out;
  TBase b;
  if (!BuildBase(c, eng, onExperts, b)) return out;
  out.Applies = true;
  std::vector<int>& rows = out.Records;
  if (onExperts) {
    for (int e = 1; e <= b.Experts; ++e) rows.push_back(e);
  } else {
    for (int j = 1; j <= b.Items; ++j)
      if (IsSeedItem(*b.Item[static_cast<std::size_t>(j)].Rec)) rows.push_back(j);
  }
  auto caption = [&](std::size_t r) -> const std::string& {
    return onExperts ? b.Expert[static_cast<std::size_t>(rows[r])].Caption
                     : b.Item[static_cast<std::size_t>(rows[r])].Caption;
  };
  std::atomic<bool> stop{false};
  // The plans of the full run, item by item on every thread.
  const int threads = WorkerCount(eng.Threads, static_cast<std::size_t>(b.Items));
  std::vector<TPlanScratch> planScratch(static_cast<std::size_t>(threads));
  ParallelFor(
      static_cast<std::size_t>(b.Items), threads, stop,
      [&](std::size_t i, int t) {
        BuildItemPlan(c, b, static_cast<int>(i) + 1, planScratch[static_cast<std::size_t>(t)]);
      },
      [&](const std::vector<char>&) {
        return progress(0, rows.empty() ? std::string() : caption(0));
      });
  if (stop.load()) {
    out.Cancelled = true;
    return out;
  }
  out.Rows.assign(rows.size(), {});
  const int rowThreads = WorkerCount(eng.Threads, rows.size());
  std::vector<TScratch> scratch(static_cast<std::size_t>(rowThreads));
  // The steps go out as the serial analysis reports them: row k done and row
  // k + 1 named, in order, as the rows before it are finished; a failed row
  // ends the analysis there.
  std::size_t next = 0;
  bool started = false, cancelled = false, failed = false;
  auto report = [&](const std::vector<char>& done) {
    if (!started) {
      started = true;
      if (!progress(0, caption(0))) return false;
    }
    bool moved = false;
    while (next < rows.size() && done[next]) {
      if (out.Rows[next].Code != RunOk) {
        failed = true;
        return false;
      }
      ++next;
      moved = true;
      if (next < rows.size() && !progress(static_cast<int>(next), caption(next))) return false;
    }
    // Nothing new: the same step again, so that a cancel is heard.
    if (!moved && next < rows.size() && !progress(static_cast<int>(next), caption(next)))
      return false;
    return true;
  };
  ParallelFor(
      rows.size(), rowThreads, stop,
      [&](std::size_t r, int t) {
        TReducedRow row;
        try {
          row = ReducedRow(b, scratch[static_cast<std::size_t>(t)], rows[r], stop);
        } catch (...) {
          row = TReducedRow{};
          row.Code = ErrEngineException;
        }
        out.Rows[r] = row;
      },
      [&](const std::vector<char>& done) {
        if (report(done)) return true;
        cancelled = !failed;
        return false;
      });
  // The rows finished after the last look.
  if (!cancelled && !failed) {
    std::vector<char> all(rows.size(), 1);
    if (!report(all)) cancelled = !failed;
  }
  out.Cancelled = cancelled;
  return out;
}

}  // namespace orvane
