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

// The full run's settings and size; false when the reduced runs do not follow
// its weights, or the DMs of the analysis are not in place.
bool TakeSettings(const TCase& c, const TEngine& eng, bool onExperts, TBase& b) {
  const TRunSettings& s = c.Settings;
  if (s.WeightMethod == WeightUser || (!onExperts && s.WeightMethod == WeightEqual)) return false;
  const int experts = c.ExpertCount;
  const int full = experts + 2;
  if (experts < 1 || full > MaxExpertSlots || !c.Experts[experts + 1] || !c.Experts[full])
    return false;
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
  const std::size_t cells = items * experts;
  b.Cells.Record.assign(cells, nullptr);
  b.Cells.State.assign(cells, 0);
  b.Cells.Info.assign(cells, 0.0f);
  b.Item.assign(items + 1, {});
  b.Expert.assign(experts + 1, {});
  return true;
}

// Item j of the full run: its experts' records in the cells, the item as the
// searches see it and its DM records, marking the scratch DM's slot in
// `mapped`; false when a record there is of another item.
bool TakeItem(const TCase& c, TBase& b, int j, std::vector<char>& mapped) {
  TBase::TItem& it = b.Item[j];
  const TItemRec* item = c.Items[j].get();
  it.Rec = item;
  it.Caption = "Filtering Item: " + item->Id.str();
  it.Range = {item->IntrinsicLow, item->IntrinsicHigh, item->RangeMin, item->RangeMax};
  for (int e = 1; e <= b.Experts; ++e) {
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
  const bool inSlots = slot >= 1 && slot <= MaxAssessments;
  const TAssessRec* d = inSlots ? c.Experts[b.Experts + 1]->Assess[slot].get() : nullptr;
  if (d != nullptr) {
    if (d->Item != item) return false;
    mapped[slot] = 1;
    si.DmRecord = true;
    si.Read = item->Realization > MissingThreshold;
    si.Seed = IsSeedItem(*item);
  }
  it.FullDm = inSlots ? c.Experts[b.Experts + 2]->Assess[slot].get() : nullptr;
  return true;
}

// Expert e's counts, bin counts and scores of the full run.
void TakeExpert(const TCase& c, const TEngine& eng, TBase& b, int e) {
  const TExpertRec& x = *c.Experts[e];
  TBase::TExpert& ex = b.Expert[e];
  ex.Caption = "Filtering Expert: " + x.Id.str();
  ex.SeedCount = x.SeedCount;
  ex.ValidCount = x.ValidCount;
  ex.EmpiricalInfo = EmpiricalRelInfoValue(c, eng, e);
  float seedInfo = 0.0f;
  for (int j = 1; j <= b.Items; ++j) {
    const TAssessRec* a = b.Cells.Record[b.Cells.At(j, e)];
    if (a->Item->Realization > MissingThreshold)
      seedInfo = Add(seedInfo, b.Cells.Info[b.Cells.At(j, e)]);
    if (!a->Valid || !(a->Item->Realization > MissingThreshold)) continue;
    ++ex.Counts[BinOf(a->Item->Realization, a->Values.data(), b.N, b.NudgeOn)];
  }
  ex.MeanInfoRealiz = ex.SeedCount != 0 ? ToFloat(Extended(seedInfo) / ex.SeedCount) : 0.0f;
}

// The base of the analysis, false when the records are not laid out as the
// reduced runs follow them (every expert with a record of every item, the
// DM's records those of the run's items).
bool BuildBase(const TCase& c, const TEngine& eng, bool onExperts, TBase& b) {
  if (!TakeSettings(c, eng, onExperts, b)) return false;
  std::vector<char> mapped(MaxAssessments + 1, 0);
  for (int j = 1; j <= b.Items; ++j)
    if (!TakeItem(c, b, j, mapped)) return false;
  if (!DmCountsOnlyRunItems(c, *c.Experts[b.Experts + 1], mapped)) return false;
  for (int e = 1; e <= b.Experts; ++e) TakeExpert(c, eng, b, e);
  return true;
}

// The first and the last quantile of an assessment as read and as given.
std::array<float, 4> ExtremeValues(const TAssessRec& a, int n, bool nudgeOn) {
  return {NudgedFirst(a, n, nudgeOn), a.Values[1], NudgedLast(a, n, nudgeOn), a.Values[n]};
}

// Whether leaving out the valid assessment a leaves an extreme of its item.
bool AtAnExtreme(const TBase::TItem& it, const TAssessRec& a, int n, bool nudgeOn) {
  const std::array<float, 4> v = ExtremeValues(a, n, nudgeOn);
  for (int x = 0; x < 4; ++x) {
    const TBase::TItem::TExtreme& ext = it.Extremes[x];
    if (!(v[x] == ext.Value && ext.Count == 1) && !(x < 2 ? v[x] < ext.Value : v[x] > ext.Value))
      continue;
    return true;
  }
  return false;
}

// How many values of the records make each breakpoint of the plan one (the
// values as the breakpoints were made from them), and whether a plan without
// an expert must be built anew: the plan without an expert follows from this
// one when every breakpoint stays one as long as some record value makes it
// one, not so when the largest value (always a breakpoint) is made by no rule
// but that.
void CountMakers(const TBase& b, std::span<const TPlanRecord> records, TBase::TItem& it) {
  const TItemPlan& plan = it.Plan;
  it.Makers.assign(plan.Breaks.size(), 0);
  float read[MaxQuantiles + 2];
  for (const TPlanRecord& r : records) {
    NudgedQuantiles(*r.Record, b.N, b.NudgeOn, read);
    for (int k = 1; k <= b.N; ++k) {
      const float v = read[k];
      if (!AboveFloor(v) && !r.Record->Valid) continue;
      const auto at = std::lower_bound(plan.Breaks.begin(), plan.Breaks.end(), v);
      if (at != plan.Breaks.end() && *at == v) ++it.Makers[at - plan.Breaks.begin()];
    }
  }
  it.Rebuild = std::find(it.Makers.begin(), it.Makers.end(), 0) != it.Makers.end();
}

// The least first and the largest last quantile of item j's valid
// assessments, as read and as given, with how many give each.
void FindExtremes(const TBase& b, int j, TBase::TItem& it) {
  for (int e = 1; e <= b.Experts; ++e) {
    const TAssessRec* a = b.Cells.Record[b.Cells.At(j, e)];
    if (!a->Valid) continue;
    const std::array<float, 4> v = ExtremeValues(*a, b.N, b.NudgeOn);
    for (int x = 0; x < 4; ++x) {
      TBase::TItem::TExtreme& ext = it.Extremes[x];
      const bool further = x < 2 ? v[x] < ext.Value : v[x] > ext.Value;
      if (ext.Count == 0 || further) {
        ext = {v[x], 1};
      } else if (v[x] == ext.Value) {
        ++ext.Count;
      }
    }
  }
}

// Where each member's points end intervals of a kind, found as BuildPlanOf
// finds them.
void FindPointEnds(int n, TBase::TItem& it) {
  const TItemPlan& plan = it.Plan;
  it.PointEnd.assign(plan.Members.size() * n, 0);
  auto alone = [&plan](int t) {
    const float h = plan.High[t];
    const float before = t == 1 ? plan.Low[1] : plan.High[t - 1];
    return h != before && (t == plan.Count || h != plan.High[t + 1]);
  };
  for (std::size_t m = 0; m < plan.Members.size(); ++m) {
    const float* y = &plan.Points[m * (n + 2)];
    int start = 1;
    for (int k = 1; k <= n; ++k) {
      const int end = FindUpperEnd(plan.High, start, plan.Count, y[k]);
      if (end < plan.Count && plan.High[end] == y[k] && alone(end))
        it.PointEnd[m * n + k - 1] = end;
      if (end >= plan.Count) break;
      start = end + 1;
    }
  }
}

// The plan of item j with all experts, and on experts what a plan without one
// of them needs.
void BuildItemPlan(const TCase& c, TBase& b, int j, TPlanScratch& scratch) {
  TBase::TItem& it = b.Item[j];
  std::vector<TPlanRecord> records;
  for (int e = 1; e <= b.Experts; ++e) records.push_back({e, b.Cells.Record[b.Cells.At(j, e)]});
  BuildPlanOf(c.Quantiles, b.NudgeOn, it.Search.IsLog, it.Range.Low, it.Range.High, records,
              scratch, it.Plan);
  if (!b.OnExperts) return;
  CountMakers(b, records, it);
  FindExtremes(b, j, it);
  FindPointEnds(b.N, it);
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

// The plan of item j built anew from the records of every expert but q, which
// the run numbers without q.
const TItemPlan& RebuildWithout(const TBase& b, TScratch& s, int j, int q,
                                const TItemRange& range) {
  std::vector<TPlanRecord>& records = s.PlanScratch.Records;
  records.clear();
  for (int e = 1; e <= b.Experts; ++e)
    if (e != q) records.push_back({e < q ? e : e - 1, b.Cells.Record[b.Cells.At(j, e)]});
  BuildPlanOf(b.Case->Quantiles, b.NudgeOn, b.Item[j].Search.IsLog, range.Low, range.High, records,
              s.PlanScratch, s.Plan);
  return s.Plan;
}

// s.Makers: the makers of each breakpoint of item j without q's values.
// False when the largest value left would be a breakpoint by that rule alone
// (no value still makes it one): the plan is then built anew.
bool MakersWithout(const TBase& b, TScratch& s, int j, int q) {
  const TBase::TItem& it = b.Item[j];
  const std::vector<float>& breaks = it.Plan.Breaks;
  const int n = b.N;
  s.Makers = it.Makers;
  float largest = -std::numeric_limits<float>::infinity();
  float read[MaxQuantiles + 2];
  for (int e = 1; e <= b.Experts; ++e) {
    if (e == q) continue;
    NudgedQuantiles(*b.Cells.Record[b.Cells.At(j, e)], n, b.NudgeOn, read);
    for (int k = 1; k <= n; ++k) largest = std::max(largest, read[k]);
  }
  const TAssessRec* gone = b.Cells.Record[b.Cells.At(j, q)];
  NudgedQuantiles(*gone, n, b.NudgeOn, read);
  for (int k = 1; k <= n; ++k) {
    const float v = read[k];
    if (!AboveFloor(v) && !gone->Valid) continue;
    const auto at = std::lower_bound(breaks.begin(), breaks.end(), v);
    if (at != breaks.end() && *at == v) --s.Makers[at - breaks.begin()];
  }
  const auto at = std::lower_bound(breaks.begin(), breaks.end(), largest);
  return at != breaks.end() && *at == largest && s.Makers[at - breaks.begin()] != 0;
}

// The intervals of the plan without the breakpoints no value makes any more:
// interval t of the full plan (ending at breakpoint t - 1, or at U for the
// last) becomes interval Survivors[t]; the range's ends are the run's.
void MergeIntervals(const TItemPlan& base, bool isLog, const TItemRange& range, TScratch& s) {
  TItemPlan& plan = s.Plan;
  const int count = base.Count;
  s.Survivors.assign(count + 1, 0);
  plan.Breaks.clear();
  int kept = 0;
  for (int t = 1; t < count; ++t) {
    if (s.Makers[t - 1] > 0) {
      ++kept;
      plan.Breaks.push_back(base.Breaks[t - 1]);
    }
    s.Survivors[t] = kept;
  }
  plan.Count = kept + 1;
  s.Survivors[count] = plan.Count;
  plan.Low.assign(plan.Count + 1, 0.0f);
  plan.High.assign(plan.Count + 1, 0.0f);
  plan.Low[1] = WorkingFloat(range.Low, isLog);
  for (int t = 1; t < count; ++t)
    if (s.Makers[t - 1] > 0) plan.High[s.Survivors[t]] = base.High[t];
  plan.High[plan.Count] = WorkingFloat(range.High, isLog);
  for (int t = 2; t <= plan.Count; ++t) plan.Low[t] = plan.High[t - 1];
}

// The bins of a member with points y[0..n+1] among the merged intervals, as
// BuildPlanOf finds them: a point that alone ended an interval (ends[k - 1])
// ends the interval that one became; any other is looked for.
void MemberBins(int mine, int n, const float* y, const int* ends, TScratch& s) {
  TItemPlan& plan = s.Plan;
  int start = 1;
  for (int k = 1; k <= n + 1; ++k) {
    int end = plan.Count;
    if (k <= n) {
      const int was = ends[k - 1];
      end = was > 0 ? s.Survivors[was] : 0;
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
}

// The members but q, numbered without q, with their points on the merged
// intervals' ends, and their bins.
void MembersWithout(const TBase::TItem& it, int n, int q, TScratch& s) {
  const TItemPlan& base = it.Plan;
  TItemPlan& plan = s.Plan;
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
    const float* from = &base.Points[m * (n + 2)];
    plan.Points.insert(plan.Points.end(), from, from + n + 2);
    float* y = &plan.Points[first];
    y[0] = plan.Low[1];
    y[n + 1] = plan.High[plan.Count];
    MemberBins(mine, n, y, &it.PointEnd[m * n], s);
    plan.BinsFirst.push_back(static_cast<int>(plan.Bins.size()));
  }
}

// The plan of item j without expert q: the breakpoints only q made go, the
// intervals on either side of them merge, the members keep their points and
// bins, and the range's ends are the run's.
const TItemPlan& PlanWithout(const TBase& b, TScratch& s, int j, int q, const TItemRange& range) {
  const TBase::TItem& it = b.Item[j];
  if (it.Rebuild || !MakersWithout(b, s, j, q)) return RebuildWithout(b, s, j, q, range);
  MergeIntervals(it.Plan, it.Search.IsLog, range, s);
  MembersWithout(it, b.N, q, s);
  return s.Plan;
}

// The DM's quantiles of item position j of a reduced run into y[1..n].
void LoadDm(const std::vector<float>& values, int j, int n, float* y) {
  std::copy_n(&values[(j - 1) * n], n, y + 1);
}

// The reduced DM's informations and combined score as FinishWeights scores
// it; valid[j] says which of its records hold valid quantiles.
TRobustRec ReducedDmScores(const TBase& b, const TSearchData& d, const std::vector<float>& values,
                           Int32 expertsMin, std::vector<char>& valid) {
  const int n = b.N;
  const TQuantileSet& qs = b.Case->Quantiles;
  valid.assign(d.Items + 1, 0);
  Int32 seeds = 0, validCount = 0;
  float y[MaxQuantiles + 2];
  for (int j = 1; j <= d.Items; ++j) {
    const TSearchData::TItem& it = d.Item[j];
    if (!it.DmRecord) continue;
    LoadDm(values, j, n, y);
    valid[j] = DecisionMakerValuesValid(y, n, it.IsLog) ? 1 : 0;
    if (!valid[j]) continue;
    ++validCount;
    if (it.Seed) ++seeds;
  }
  const Int32 minSeedCount = std::min(expertsMin, seeds);
  TBinCounts counts{};
  float all = 0.0f, seedInfo = 0.0f;
  for (int j = 1; j <= d.Items; ++j) {
    const TSearchData::TItem& it = d.Item[j];
    if (!it.DmRecord) continue;
    float v = 0.0f;
    if (valid[j]) {
      LoadDm(values, j, n, y);
      v = InformationOfValues(y, qs, it.Ends, b.NudgeOn);
      if (it.Read) ++counts[BinOf(it.Realization, y, n, b.NudgeOn)];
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
  return r;
}

// RobustnessDistance: the reduced DM against the full DM on the full run's
// ranges, over all items and over the seed items.
void DistanceToFullDm(const TBase& b, const TSearchData& d, const std::vector<float>& values,
                      const std::vector<char>& valid, int leftOutItem, TRobustRec& r) {
  const int n = b.N;
  const std::span<const float> mass(b.Case->Quantiles.Mass);
  int compared = 0, seedsCompared = 0;
  float total = 0, realiz = 0;
  float y[MaxQuantiles + 2];
  float full[MaxQuantiles + 2];
  int p = 0;
  for (int k = 1; k <= b.Items; ++k) {
    if (k == leftOutItem) continue;
    ++p;
    const TBase::TItem& it = b.Item[k];
    const TAssessRec* f = it.FullDm;
    if (f == nullptr || f->Item == nullptr) break;
    if (!d.Item[p].DmRecord || !valid[p] || !f->Valid) continue;
    LoadDm(values, p, n, y);
    y[0] = 0;
    std::copy(f->Values.begin(), f->Values.begin() + n + 2, full);
    const float rel =
        RelInfoBetween(n, mass, std::span<const float>(y, n + 2), it.Search.IsLog, it.Range.High,
                       it.Range.Low, std::span<const float>(full, n + 2));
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
}

// The DM of a reduced run scored as FinishWeights scores it, and its
// relative information to the full DM.
TRobustRec ScoreReducedDm(const TBase& b, const TSearchData& d, const std::vector<float>& values,
                          Int32 expertsMin, int leftOutItem) {
  std::vector<char> valid;
  TRobustRec r = ReducedDmScores(b, d, values, expertsMin, valid);
  DistanceToFullDm(b, d, values, valid, leftOutItem, r);
  return r;
}

// Expert e and item position j of the run without q as the full run numbers
// them.
int BaseExpert(const TBase& b, int q, int e) { return b.OnExperts && e >= q ? e + 1 : e; }
int BaseItem(const TBase& b, int q, int j) { return !b.OnExperts && j >= q ? j + 1 : j; }

// The search data of the run without q: the run's settings, its size, and
// where its experts or items are among the full run's.
void StartSearchData(const TBase& b, int q, TSearchData& d) {
  const TRunSettings& st = b.Case->Settings;
  d = TSearchData{};
  d.Quantiles = &b.Case->Quantiles;
  d.Method = b.Method;
  d.Power = st.CalibrationPower;
  d.ChiSquareNew = st.ChiSquareNew;
  d.UseMinSeedCount = st.UseMinSeedCount;
  d.NudgeOn = b.NudgeOn;
  d.Cells = &b.Cells;
  d.Experts = b.OnExperts ? b.Experts - 1 : b.Experts;
  d.Items = b.OnExperts ? b.Items : b.Items - 1;
  if (b.OnExperts) {
    d.ExpertAt.resize(d.Experts + 1);
    for (int e = 1; e <= d.Experts; ++e) d.ExpertAt[e] = BaseExpert(b, q, e);
  } else {
    d.ItemAt.resize(d.Items + 1);
    for (int j = 1; j <= d.Items; ++j) d.ItemAt[j] = BaseItem(b, q, j);
  }
}

// The experts' seed counts and calibration information as CheckAll and the
// calibration give them without the left-out record; returns the least seed
// count, the check's MinSeedCount.
Int32 CountWithout(const TBase& b, int q, TSearchData& d) {
  const TQuantileSet& qs = b.Case->Quantiles;
  d.EmpiricalInfo.assign(d.Experts + 1, 0.0f);
  d.SeedCount.assign(d.Experts + 1, 0);
  d.MeanInfo.assign(d.Experts + 1, 0.0f);
  Int32 checkMin = 32767;
  for (int e = 1; e <= d.Experts; ++e) {
    const TBase::TExpert& ex = b.Expert[BaseExpert(b, q, e)];
    Int32 seeds = ex.SeedCount;
    float empirical = ex.EmpiricalInfo;
    if (!b.OnExperts) {
      const TAssessRec* a = b.Cells.Record[b.Cells.At(q, e)];
      TBinCounts counts = ex.Counts;
      if (a->Valid) {
        --seeds;
        if (a->Item->Realization > MissingThreshold)
          --counts[BinOf(a->Item->Realization, a->Values.data(), b.N, b.NudgeOn)];
      }
      empirical = EmpiricalInfoOfCounts(counts, seeds, qs);
    }
    d.SeedCount[e] = seeds;
    d.EmpiricalInfo[e] = empirical;
    checkMin = std::min(checkMin, seeds);
  }
  d.CheckMinSeedCount = checkMin;
  return checkMin;
}

// The run's range of item position j: the full run's, unless leaving out
// expert q leaves an extreme of the item and the ranges are not fixed.
TItemRange RangeWithout(const TBase& b, const TSearchData& d, int q, int j) {
  const TBase::TItem& it = b.Item[BaseItem(b, q, j)];
  if (!b.OnExperts || b.FixedRanges) return it.Range;
  const TAssessRec* gone = b.Cells.Record[b.Cells.At(j, q)];
  if (!gone->Valid || !AtAnExtreme(it, *gone, b.N, b.NudgeOn)) return it.Range;
  std::vector<const TAssessRec*> valid;
  for (int e = 1; e <= d.Experts; ++e) {
    const TAssessRec* a = d.RecordOf(j, e);
    if (a->Valid) valid.push_back(a);
  }
  const TRunSettings& st = b.Case->Settings;
  return IntrinsicRangeOf(*it.Rec, st, st.IntrinsicRange, b.NudgeOn, b.N, valid);
}

// The items of the run without q, their ranges and, where a range changes,
// their informations; true when some range changed.
bool RangesWithout(const TBase& b, int q, TScratch& s) {
  TSearchData& d = s.Data;
  d.Item.assign(d.Items + 1, {});
  s.Range.assign(d.Items + 1, {});
  s.Column.resize(d.Items + 1);
  d.InfoColumn.assign(d.Items + 1, nullptr);
  bool anyChanged = false;
  for (int j = 1; j <= d.Items; ++j) {
    const TBase::TItem& it = b.Item[BaseItem(b, q, j)];
    d.Item[j] = it.Search;
    const TItemRange range = RangeWithout(b, d, q, j);
    s.Range[j] = range;
    if (SameBits(range.Low, it.Range.Low) && SameBits(range.High, it.Range.High)) continue;
    anyChanged = true;
    TSearchData::TItem& si = d.Item[j];
    si.Ends = InformationEnds(range.Low, range.High, si.IsLog, b.NudgeOn);
    si.Low = range.Low;
    si.High = range.High;
    std::vector<float>& column = s.Column[j];
    column.assign(d.Experts + 1, 0.0f);
    for (int e = 1; e <= d.Experts; ++e) {
      const TAssessRec* a = d.RecordOf(j, e);
      if (a->Valid)
        column[e] = InformationOfValues(a->Values.data(), b.Case->Quantiles, si.Ends, b.NudgeOn);
    }
    d.InfoColumn[j] = column.data();
  }
  if (!anyChanged) d.InfoColumn.clear();
  return anyChanged;
}

// MeanInformation of each expert over the run's items: the full run's when
// an expert left out changed no range.
void MeanInformations(const TBase& b, int q, bool anyChanged, TSearchData& d) {
  for (int e = 1; e <= d.Experts; ++e) {
    if (b.OnExperts && !anyChanged) {
      d.MeanInfo[e] = b.Expert[BaseExpert(b, q, e)].MeanInfoRealiz;
      continue;
    }
    float seeds = 0.0f;
    for (int j = 1; j <= d.Items; ++j) {
      if (d.Item[j].Realization > MissingThreshold) seeds = Add(seeds, d.InfoOf(j, e));
    }
    const Int32 count = d.SeedCount[e];
    d.MeanInfo[e] = count != 0 ? ToFloat(Extended(seeds) / count) : 0.0f;
  }
}

// BuildCandidateLevels of the run.
void CandidateLevels(const TBase& b, Int32 checkMin, TSearchData& d) {
  const TRunSettings& st = b.Case->Settings;
  std::vector<float> scores;
  for (int e = 1; e <= d.Experts; ++e) {
    const long double seeds = st.UseMinSeedCount ? checkMin : d.SeedCount[e];
    scores.push_back(
        CandidateCalibration(seeds, st.CalibrationPower, d.EmpiricalInfo[e], st.ChiSquareNew, b.N));
  }
  d.Candidates = DistinctAscending(std::move(scores));
}

// Whether a step of the run ends the row: weights the incremental search
// does not follow defer it to the run on the case, an error is its code.
bool EndsTheRow(bool declined, TRunCode code, TReducedRow& out) {
  if (declined) {
    out.Deferred = true;
  } else if (code != RunOk) {
    out.Code = code;
  }
  return declined || code != RunOk;
}

// The level the run weights at: optimised, or the typed one (0 for equal
// weights), with the minimum seed count it leaves; false when the row ends
// there.
bool LevelOfRun(const TBase& b, const TSearchData& d, const std::atomic<bool>& stop, float& alpha,
                Int32& minSeedCount, TReducedRow& out) {
  alpha = 0.0f;
  minSeedCount = d.CheckMinSeedCount;
  if (b.Optimise) {
    const TSearchOutcome found =
        SearchLevels(d, [&stop](int, int) { return stop.load(std::memory_order_relaxed); });
    if (EndsTheRow(found.Declined, found.Code, out)) return false;
    alpha = found.BestLevel;
    minSeedCount = found.MinSeedCount;
  } else if (b.Method != WeightEqual) {
    const float high = d.Candidates.empty() ? 0.0f : d.Candidates.back();
    if (!(0.0f <= b.Typed && b.Typed <= high)) {
      out.Code = ErrSigLevelOutOfRange;
      return false;
    }
    alpha = b.Typed;
  }
  return true;
}

// The reduced run without expert or item q: the experts' counts and the
// items' ranges and informations without it, the candidate levels, the
// weights at the level found and the DM they make, scored.
TReducedRow ReducedRow(const TBase& b, TScratch& s, int q, const std::atomic<bool>& stop) {
  TReducedRow out;
  if (b.OnExperts && b.Experts == 1) {
    // Without the only expert nothing can be weighted.
    out.Code = ErrAllWeightsZero;
    return out;
  }
  TSearchData& d = s.Data;
  StartSearchData(b, q, d);
  const Int32 checkMin = CountWithout(b, q, d);
  MeanInformations(b, q, RangesWithout(b, q, s), d);
  d.Plan = [&b, &s, &d, q](int j) -> const TItemPlan& {
    if (!b.OnExperts) return b.Item[d.ItemAt[j]].Plan;
    return PlanWithout(b, s, j, q, s.Range[j]);
  };
  CandidateLevels(b, checkMin, d);
  float alpha = 0.0f;
  Int32 minSeedCount = checkMin;
  if (!LevelOfRun(b, d, stop, alpha, minSeedCount, out)) return out;
  const TLevelCombination combined = CombineAtLevel(d, alpha, minSeedCount, s.Values);
  if (EndsTheRow(combined.Declined, combined.Code, out)) return out;
  Int32 expertsMin = std::numeric_limits<Int16>::max();
  for (int e = 1; e <= d.Experts; ++e) expertsMin = std::min(expertsMin, d.SeedCount[e]);
  out.Row = ScoreReducedDm(b, d, s.Values, expertsMin, b.OnExperts ? 0 : q);
  // A relative information that came out infinite (a bin of the quantile set
  // without mass): the run on the case names it.
  if (!std::isfinite(out.Row.RelInfoToDmTotal) || !std::isfinite(out.Row.RelInfoToDmRealiz))
    out.Deferred = true;
  return out;
}

// The rows of the analysis: experts 1 .. Experts, or the seed items in slot
// order.
std::vector<int> RowsOf(const TBase& b) {
  std::vector<int> rows;
  if (b.OnExperts) {
    for (int e = 1; e <= b.Experts; ++e) rows.push_back(e);
  } else {
    for (int j = 1; j <= b.Items; ++j)
      if (IsSeedItem(*b.Item[j].Rec)) rows.push_back(j);
  }
  return rows;
}

// The steps go out as the serial analysis reports them: row k done and row
// k + 1 named, in order, as the rows before it are finished; a failed row
// ends the analysis there.
class TRowSteps {
 public:
  TRowSteps(const TBase& b, const TReducedRuns& runs, const TRowProgress& progress)
      : b_(b), runs_(runs), progress_(progress) {}

  const std::string& Caption(std::size_t r) const {
    const int row = runs_.Records[r];
    return b_.OnExperts ? b_.Expert[row].Caption : b_.Item[row].Caption;
  }

  // False stops the rows: a cancel, or a failed row (Failed()).
  bool Report(const std::vector<char>& done) {
    const std::size_t rows = runs_.Records.size();
    if (!started_) {
      started_ = true;
      if (!progress_(0, Caption(0))) return false;
    }
    bool moved = false;
    while (next_ < rows && done[next_]) {
      if (runs_.Rows[next_].Code != RunOk) {
        failed_ = true;
        return false;
      }
      ++next_;
      moved = true;
      if (next_ < rows && !progress_(static_cast<int>(next_), Caption(next_))) return false;
    }
    // Nothing new: the same step again, so that a cancel is heard.
    if (!moved && next_ < rows && !progress_(static_cast<int>(next_), Caption(next_))) return false;
    return true;
  }

  bool Failed() const { return failed_; }

 private:
  const TBase& b_;
  const TReducedRuns& runs_;
  const TRowProgress& progress_;
  std::size_t next_ = 0;
  bool started_ = false, failed_ = false;
};

// The plans of the full run, item by item on every thread; false when the
// progress says stop meanwhile.
bool BuildPlans(const TCase& c, const TEngine& eng, TBase& b, const TRowSteps& steps,
                const TRowProgress& progress, std::size_t rows) {
  std::atomic<bool> stop{false};
  const int threads = WorkerCount(eng.Threads, b.Items);
  std::vector<TPlanScratch> scratch(threads);
  ParallelFor(
      b.Items, threads, stop,
      [&](std::size_t i, int t) { BuildItemPlan(c, b, static_cast<int>(i) + 1, scratch[t]); },
      [&](const std::vector<char>&) {
        return progress(0, rows == 0 ? std::string() : steps.Caption(0));
      });
  return !stop.load();
}

// The reduced rows on every thread, each with the scratch of its thread; an
// exception fails its row. True when cancelled.
bool ComputeRows(const TBase& b, const TEngine& eng, TRowSteps& steps, TReducedRuns& out) {
  const std::size_t rows = out.Records.size();
  out.Rows.assign(rows, {});
  const int threads = WorkerCount(eng.Threads, rows);
  std::vector<TScratch> scratch(threads);
  std::atomic<bool> stop{false};
  bool cancelled = false;
  ParallelFor(
      rows, threads, stop,
      [&](std::size_t r, int t) {
        TReducedRow row;
        try {
          row = ReducedRow(b, scratch[t], out.Records[r], stop);
        } catch (...) {
          row = TReducedRow{};
          row.Code = ErrEngineException;
        }
        out.Rows[r] = row;
      },
      [&](const std::vector<char>& done) {
        if (steps.Report(done)) return true;
        cancelled = !steps.Failed();
        return false;
      });
  // The rows finished after the last look.
  if (!cancelled && !steps.Failed()) {
    const std::vector<char> all(rows, 1);
    if (!steps.Report(all)) cancelled = !steps.Failed();
  }
  return cancelled;
}

}  // namespace

TReducedRuns ComputeReducedRuns(const TCase& c, const TEngine& eng, bool onExperts,
                                const TRowProgress& progress) {
  TReducedRuns out;
  TBase b;
  if (!BuildBase(c, eng, onExperts, b)) return out;
  out.Applies = true;
  out.Records = RowsOf(b);
  TRowSteps steps(b, out, progress);
  if (!BuildPlans(c, eng, b, steps, progress, out.Records.size())) {
    out.Cancelled = true;
    return out;
  }
  out.Cancelled = ComputeRows(b, eng, steps, out);
  return out;
}

}  // namespace orvane
