// The decision maker's combination: the weighted mixture of the experts'
// minimal-information distributions of an item, accumulated on the intervals
// between all their quantile values and inverted at the case's levels. The
// interval densities are summed with a sweep over the bins' first and last
// intervals; the literal interval-by-interval addition is kept as a reference.
#include "engine/Combine.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "case/Utils.h"
#include "engine/Calibration.h"
#include "engine/EngineState.h"
#include "engine/Precision.h"
#include "engine/RunEngine.h"

namespace orvane {
namespace {

constexpr const char* kTooClose =
    "the quantiles are too close together to be told apart in single precision";

float WeightOf(const TCase& c, int s, const TAssessRec& a) {
  return c.Settings.WeightMethod == WeightItem ? a.ItemWeightNorm : c.Experts[s]->UserWeight;
}

// The expert whose assessments the DM copies: under item weights one that
// carries the whole weight of every item it has a record of, otherwise one
// whose weight is 1. The last such expert wins; 0 when there is none.
int SoleExpert(const TCase& c) {
  int sole = 0;
  for (int s = 1; s <= c.ExpertCount; ++s) {
    if (c.Settings.WeightMethod == WeightItem) {
      bool all = false;
      for (int q = 1; q <= MaxItems; ++q) {
        const TAssessRec* a = AssessmentOf(c, s, q);
        if (a == nullptr || a->Item == nullptr) continue;
        if (!IsNearlyEqual(a->ItemWeightNorm, 1)) {
          all = false;
          break;
        }
        all = true;
      }
      if (all) sole = s;
    } else if (IsNearlyEqual(c.Experts[s]->UserWeight, 1)) {
      sole = s;
    }
  }
  return sole;
}

// The DM's score (its calibration and its mean information over the seed
// items) reads only its assessments of items with a realisation.
bool ReadByScore(const TAssessRec* d) {
  return d != nullptr && d->Item != nullptr && d->Item->Realization > MissingThreshold;
}

void CopySoleExpert(TCase& c, int sole) {
  const int dm = c.ExpertCount + 1;
  for (int q = 1; q <= MaxItems && c.Items[q] != nullptr; ++q) {
    TAssessRec* d = AssessmentOf(c, dm, q);
    if (d == nullptr) continue;
    const TAssessRec* a = AssessmentOf(c, sole, q);
    if (a != nullptr) {
      *d = *a;
    } else {
      d->Item = nullptr;
    }
  }
}

// A float's bits as an unsigned key that ascends with the value (for every
// float but NaN; -0 comes before +0).
std::uint32_t OrderKey(float v) {
  const std::uint32_t b = BitsOf(v);
  return (b & 0x80000000u) != 0 ? ~b : b | 0x80000000u;
}

float OfOrderKey(std::uint32_t k) {
  return std::bit_cast<float>((k & 0x80000000u) != 0 ? k & 0x7fffffffu : ~k);
}

// Sorts keys (value key << 32 | place) by their value keys, equal ones keeping
// their order: byte by byte from the lowest, skipping a byte all share.
void SortByValue(std::vector<std::uint64_t>& keys, std::vector<std::uint64_t>& spare) {
  const std::size_t size = keys.size();
  std::array<std::array<std::size_t, 256>, 4> count{};
  for (const std::uint64_t x : keys)
    for (int d = 0; d < 4; ++d) ++count[d][(x >> (32 + 8 * d)) & 255u];
  spare.resize(size);
  for (int d = 0; d < 4; ++d) {
    std::array<std::size_t, 256>& at = count[d];
    const int shift = 32 + 8 * d;
    if (at[(keys[0] >> shift) & 255u] == size) continue;
    std::size_t sum = 0;
    for (std::size_t& c : at) {
      const std::size_t here = c;
      c = sum;
      sum += here;
    }
    for (const std::uint64_t x : keys) spare[at[(x >> shift) & 255u]++] = x;
    keys.swap(spare);
  }
}

// Breakpoints where zeros or NaNs are among the values, as pairs of value and
// place sorted by value and then place.
void SortedBreakpoints(const std::vector<std::uint64_t>& keys, const std::vector<char>& lowValidAt,
                       TPlanScratch& scratch, std::vector<float>& out) {
  std::vector<std::pair<float, int>>& points = scratch.Points;
  std::vector<float>& lowValid = scratch.LowValid;
  points.clear();
  lowValid.clear();
  for (std::size_t at = 0; at < keys.size(); ++at) {
    const float v = OfOrderKey(static_cast<std::uint32_t>(keys[at] >> 32));
    points.emplace_back(v, static_cast<int>(at));
    if (lowValidAt[at]) lowValid.push_back(v);
  }
  std::sort(points.begin(), points.end());
  for (std::size_t i = 0; i + 1 < points.size(); ++i) {
    const float v = points[i].first;
    if (v < points[i + 1].first && AboveFloor(v)) out.push_back(v);
  }
  if (!points.empty()) out.push_back(points.back().first);
  if (!lowValid.empty()) {
    out.insert(out.end(), lowValid.begin(), lowValid.end());
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
  }
  std::vector<int>& rank = scratch.Rank;
  std::size_t b = 0;
  for (const auto& [v, at] : points) {
    while (b < out.size() && out[b] < v) ++b;
    if (b < out.size() && out[b] == v) rank[at] = static_cast<int>(b);
  }
}

// The breakpoints of an item: every distinct quantile value above 1e-13 of
// every assessment record, every distinct value of the valid assessments, and
// the largest value. Ascending, in value units (nudged). scratch.Rank gets,
// for value k of record r (at r * n + k - 1), the index of its breakpoint, or
// -1 when it is none.
void Breakpoints(int n, bool nudgeOn, std::span<const TPlanRecord> records, TPlanScratch& scratch,
                 std::vector<float>& out) {
  std::vector<std::uint64_t>& keys = scratch.Keys;
  std::vector<char>& lowValid = scratch.LowValidAt;
  keys.clear();
  lowValid.clear();
  out.clear();
  // Without zeros and NaNs two values are equal exactly when their bits are,
  // and the order of their keys is theirs: the values are sorted by their
  // keys, and equal ones stay in the order of their places.
  bool keyed = true;
  std::uint32_t slot = 0;
  float y[MaxQuantiles + 2];
  for (const TPlanRecord& r : records) {
    const TAssessRec* a = r.Record;
    NudgedQuantiles(*a, n, nudgeOn, y);
    for (int k = 1; k <= n; ++k, ++slot) {
      const float v = y[k];
      if (v == 0 || std::isnan(v)) keyed = false;
      keys.push_back(static_cast<std::uint64_t>(OrderKey(v)) << 32 | slot);
      lowValid.push_back(a->Valid && !AboveFloor(v) ? 1 : 0);
    }
  }
  std::vector<int>& rank = scratch.Rank;
  rank.assign(keys.size(), -1);
  if (keys.empty()) return;
  if (!keyed) return SortedBreakpoints(keys, lowValid, scratch, out);
  SortByValue(keys, scratch.Spare);
  // A run of equal values is a breakpoint when the value is above the floor,
  // a valid assessment gives it, or it is the largest.
  for (std::size_t i = 0; i < keys.size();) {
    const std::uint32_t key = static_cast<std::uint32_t>(keys[i] >> 32);
    const float v = OfOrderKey(key);
    bool breakpoint = AboveFloor(v);
    std::size_t end = i;
    for (; end < keys.size() && static_cast<std::uint32_t>(keys[end] >> 32) == key; ++end)
      if (lowValid[static_cast<std::uint32_t>(keys[end])]) breakpoint = true;
    if (breakpoint || end == keys.size()) {
      const int b = static_cast<int>(out.size());
      out.push_back(v);
      for (; i < end; ++i) rank[static_cast<std::uint32_t>(keys[i])] = b;
    }
    i = end;
  }
}

// The intervals between the breakpoints, on the working scale. Points of
// invalid records can lie outside the intrinsic range; their ends are taken
// at the range's end, so that no interval runs backwards.
void BuildIntervals(float intrinsicLow, float intrinsicHigh, bool isLog,
                    const std::vector<float>& breaks, std::vector<float>& low,
                    std::vector<float>& high, const TPlanScratch* known = nullptr) {
  const int count = static_cast<int>(breaks.size()) + 1;
  low.assign(count + 1, 0.0f);
  high.assign(count + 1, 0.0f);
  const float first = WorkingFloat(intrinsicLow, isLog);
  const float last = WorkingFloat(intrinsicHigh, isLog);
  float previous = first;
  auto working = [&](std::size_t b) {
    return known != nullptr && known->WorkingKnown[b] ? known->Working[b]
                                                      : WorkingFloat(breaks[b], isLog);
  };
  for (int t = 1; t <= count; ++t) {
    const float end = t < count ? std::clamp(working(t - 1), first, std::max(first, last)) : last;
    low[t] = previous;
    high[t] = end;
    previous = end;
  }
}

// An expert's own points Y0 .. Y(n+1) on the working scale.
void OwnPoints(const TItemRec& item, const TAssessRec& a, int n, bool isLog, bool nudgeOn,
               float* y) {
  y[0] = WorkingFloat(item.IntrinsicLow, isLog);
  NudgedQuantiles(a, n, nudgeOn, y);
  for (int k = 1; k <= n; ++k) y[k] = WorkingFloat(y[k], isLog);
  y[n + 1] = WorkingFloat(item.IntrinsicHigh, isLog);
}

// The level is reached inside interval i, so its quantile lies there; the
// single-precision sum `cum` can overshoot the level by a unit in its last
// place, which the interpolation, over an interval of little mass, would
// carry below the interval's start.
float WithinInterval(float value, float low, float high) {
  return std::clamp(value, low, std::max(low, high));
}

float BinDensity(float v, float mass, float upper, float lower) {
  return ToFloat(Extended(v) * mass / (Extended(upper) - lower));
}

}  // namespace

// The first interval at or after `from` whose upper end equals y (within the
// tolerance), searching up to `limit`; `limit` when there is none.
namespace {

// IsNearlyEqual(x, y) of two singles: a nonzero single's tolerance is below
// the spacing of singles, so only equal finite ones are nearly equal, and 0
// is nearly equal to anything below 1e-16 in size.
bool NearlyEqualSingles(float x, float y) {
  if (x == 0) return std::fabs(Extended(y)) < 1e-16f;
  return x == y && std::isfinite(x);
}

}  // namespace

int FindUpperEnd(const std::vector<float>& high, int from, int limit, float y) {
  // The interval ends before the last are ascending: search them by bisection.
  const int sortedEnd = limit - 1;  // high[from .. limit-1] are breakpoints
  if (from <= sortedEnd) {
    const auto first = high.begin() + from;
    const auto last = high.begin() + sortedEnd + 1;
    auto it = std::lower_bound(first, last, y);
    if (it != last && *it == y) {
      int pos = static_cast<int>(it - high.begin());
      while (pos - 1 >= from && NearlyEqualSingles(high[pos - 1], y)) --pos;
      return pos;
    }
  }
  for (int pos = from; pos <= limit; ++pos) {
    if (NearlyEqualSingles(high[pos], y)) return pos;
  }
  return limit;
}

namespace {

// Literal accumulation: each bin density added to every interval it covers.
void AddLiteral(const std::vector<float>& high, int count, const float* y, int n,
                const TQuantileSet& qs, float v, std::vector<float>& density) {
  int pos = 0;
  int start = 1;
  for (int k = 1; k <= n; ++k) {
    const float d = BinDensity(v, qs.Mass[k], y[k], y[k - 1]);
    do {
      ++pos;
    } while (pos < count && !IsNearlyEqual(high[pos], y[k]));
    for (int t = start; t <= pos; ++t) density[t] = Add(density[t], d);
    start = pos + 1;
    if (pos >= count) return;
  }
  const float d = BinDensity(v, qs.Mass[n + 1], y[n + 1], y[n]);
  for (int t = start; t <= count; ++t) density[t] = Add(density[t], d);
}

// OwnPoints for a plan: the valid assessment's values are breakpoints, so
// their working-scale points are interval ends already formed. rank[k - 1]
// is the breakpoint of value k (-1: none).
void PlanPoints(const TAssessRec& a, int n, bool isLog, bool nudgeOn, const int* rank,
                const TItemPlan& plan, float* y) {
  NudgedQuantiles(a, n, nudgeOn, y);
  y[0] = plan.Low[1];
  for (int k = 1; k <= n; ++k) {
    const float v = y[k];
    if (!isLog) {
      y[k] = v;
      continue;
    }
    const int b = rank[k - 1];
    y[k] = b >= 0 ? plan.High[b + 1] : WorkingFloat(v, true);
  }
  y[n + 1] = plan.High[plan.Count];
}

void BuildPlan(const TCase& c, int q, bool nudgeOn, TEngineState& st, TItemPlan& plan) {
  const TItemRec& item = *c.Items[q];
  std::vector<TPlanRecord>& records = st.Plan.Records;
  records.clear();
  for (int s = 1; s <= c.ExpertCount; ++s)
    if (const TAssessRec* a = AssessmentOf(c, s, q)) records.push_back({s, a});
  // The logarithms the experts' informations took in this run.
  const TWorkingLogs* logs =
      st.Run.Active && static_cast<std::size_t>(q) < st.Run.Logs.size() ? &st.Run.Logs[q] : nullptr;
  BuildPlanOf(c.Quantiles, nudgeOn, IsLogScale(item.Scale.str()), item.IntrinsicLow,
              item.IntrinsicHigh, records, st.Plan, plan, logs);
  // The plan holds them now; a plan made again takes them anew.
  if (logs != nullptr) st.Run.Logs[q] = TWorkingLogs{};
}

// Which breakpoints' points on the LOG scale are logarithms already taken:
// those of a value of the same bits.
void KnownWorking(int n, std::span<const TPlanRecord> records, const std::vector<float>& breaks,
                  const TWorkingLogs& logs, TPlanScratch& scratch) {
  scratch.Working.assign(breaks.size(), 0.0f);
  scratch.WorkingKnown.assign(breaks.size(), 0);
  const std::size_t count = n;
  for (std::size_t r = 0; r < records.size(); ++r) {
    const int e = records[r].Expert;
    if (e < 1 || static_cast<std::size_t>(e) > logs.Known.size() || !logs.Known[e - 1]) continue;
    const std::size_t at = (e - 1) * count;
    for (std::size_t k = 0; k < count; ++k) {
      const int b = scratch.Rank[r * count + k];
      if (b < 0 || logs.Bits[at + k] != BitsOf(breaks[b])) continue;
      scratch.Working[b] = logs.Log[at + k];
      scratch.WorkingKnown[b] = 1;
    }
  }
}

// DmQuantiles on the plan: the density of interval t is the running sum, in
// long double, of the density changes at intervals 1 .. t, rounded to float;
// intervals are formed only as far as the inversion walks.
void InvertPlan(const TQuantileSet& qs, const TItemPlan& plan,
                const std::vector<long double>& change, float* values) {
  const int n = qs.Count;
  const int count = plan.Count;
  long double running = 0.0L;
  float cum = 0.0f;
  float density = 0.0f;
  int i = 0;
  for (int j = 1; j <= n; ++j) {
    const float level = qs.Levels[j];
    while (cum <= level && i < count) {
      ++i;
      running += change[i];
      density = ToFloat(running);
      cum = ToFloat(Extended(cum) + (Extended(plan.High[i]) - plan.Low[i]) * density);
    }
    if (cum > level) {
      values[j] = WithinInterval(ToFloat(plan.High[i] - (Extended(cum) - level) / density),
                                 plan.Low[i], plan.High[i]);
    } else {
      const float previous = j == 1 ? plan.Low[1] : values[j - 1];
      values[j] = ToFloat((Extended(previous) + plan.High[i]) / 2);
    }
  }
}

float TotalWeight(const std::vector<float>& weights, int members) {
  float total = 0.0f;
  for (int m = 0; m < members; ++m) total = Add(total, weights[m]);
  return total;
}

// The change of the density at each interval, [1..Count]: every bin adds its
// density at its first interval and takes it off after its last, the changes
// at one interval summed in the order of the members and their bins. A bin's
// density is single precision at the members' normalised weights; a member
// without weight adds nothing.
int BinChanges(const TQuantileSet& qs, const TItemPlan& plan, const std::vector<float>& weights,
               std::vector<long double>& change) {
  const int n = qs.Count;
  const int members = static_cast<int>(plan.Members.size());
  int infinite = -1;
  const float total = TotalWeight(weights, members);
  change.assign(plan.Count + 2, 0.0L);
  if (total == 0) return infinite;
  for (int m = 0; m < members; ++m) {
    if (weights[m] == 0) continue;
    const float v = ToFloat(Extended(weights[m]) / total);
    const float* y = &plan.Points[m * (n + 2)];
    for (int b = plan.BinsFirst[m]; b < plan.BinsFirst[m + 1]; ++b) {
      const int k = plan.Bins[b] - m * (n + 1) + 1;
      const float dk = BinDensity(v, qs.Mass[k], y[k], y[k - 1]);
      if (infinite < 0 && !std::isfinite(dk)) infinite = m;
      change[plan.BinStart[b]] += dk;
      change[plan.BinEnd[b] + 1] += -dk;
    }
  }
  return infinite;
}

// True when the kept plan was built from exactly the item's present range and
// scale and the experts' present records of it.
bool SameInputs(const TCase& c, int q, bool isLog, const TAnalysisCache::TPlanInputs& in) {
  const TItemRec& item = *c.Items[q];
  if (!in.Complete || in.Low != BitsOf(item.IntrinsicLow) ||
      in.High != BitsOf(item.IntrinsicHigh) || in.IsLog != isLog)
    return false;
  const int n = c.Quantiles.Count;
  std::size_t r = 0;
  for (int s = 1; s <= c.ExpertCount; ++s) {
    const TAssessRec* a = AssessmentOf(c, s, q);
    if (a == nullptr) continue;
    if (r == in.Records.size() || in.Experts[r] != s || in.Records[r] != a ||
        in.Valid[r] != static_cast<char>(a->Valid))
      return false;
    const std::uint32_t* v = &in.Values[r * n];
    for (int k = 1; k <= n; ++k)
      if (v[k - 1] != BitsOf(a->Values[k])) return false;
    ++r;
  }
  return r == in.Records.size();
}

void RecordInputs(const TCase& c, int q, bool isLog, TAnalysisCache::TPlanInputs& in) {
  const TItemRec& item = *c.Items[q];
  const int n = c.Quantiles.Count;
  in.Low = BitsOf(item.IntrinsicLow);
  in.High = BitsOf(item.IntrinsicHigh);
  in.IsLog = isLog;
  in.Experts.clear();
  in.Records.clear();
  in.Valid.clear();
  in.Values.clear();
  for (int s = 1; s <= c.ExpertCount; ++s) {
    const TAssessRec* a = AssessmentOf(c, s, q);
    if (a == nullptr) continue;
    in.Experts.push_back(s);
    in.Records.push_back(a);
    in.Valid.push_back(static_cast<char>(a->Valid));
    for (int k = 1; k <= n; ++k) in.Values.push_back(BitsOf(a->Values[k]));
  }
}

// The plan of item position q for this run: within a robustness analysis the
// one kept for the item record, reused when its inputs are unchanged; else the
// run's own.
TItemPlan& PlanFor(TCase& c, TEngine& eng, int q) {
  TEngineState& st = eng.State();
  TItemPlan*& plan = st.Run.PlanOf[q];
  if (plan != nullptr) return *plan;
  TAnalysisCache& kept = st.Analysis;
  if (!kept.Active) {
    std::unique_ptr<TItemPlan>& own = st.Run.Plans[q];
    if (own == nullptr) own = std::make_unique<TItemPlan>();
    plan = own.get();
    BuildPlan(c, q, eng.NudgeOn(), st, *plan);
    return *plan;
  }
  const bool isLog = IsLogScale(c.Items[q]->Scale.str());
  const auto [it, added] = kept.Plans.try_emplace(c.Items[q].get());
  TAnalysisCache::TKeptPlan& entry = it->second;
  if (added || !SameInputs(c, q, isLog, entry.Inputs)) {
    // A build left by an exception leaves the entry incomplete, never reused.
    entry.Inputs.Complete = false;
    BuildPlan(c, q, eng.NudgeOn(), st, entry.Plan);
    RecordInputs(c, q, isLog, entry.Inputs);
    entry.Inputs.Complete = true;
  }
  plan = &entry.Plan;
  return *plan;
}

void CombineBySweep(TCase& c, TEngine& eng, int q, TAssessRec* d) {
  if (d == nullptr) return;  // nothing to write
  TEngineState& st = eng.State();
  TItemPlan local;
  TItemPlan* plan = &local;
  if (st.Run.Active) {
    plan = &PlanFor(c, eng, q);
  } else {
    BuildPlan(c, q, eng.NudgeOn(), st, local);
  }
  st.Work.resize(plan->Members.size());
  for (std::size_t m = 0; m < plan->Members.size(); ++m)
    st.Work[m] = WeightOf(c, plan->Members[m], *plan->Records[m]);
  const int infinite = SweepPlan(c.Quantiles, *plan, st.Work, st.Signed, d->Values.data());
  // A bin whose two points are one point on the working scale (LOG values
  // that differ by less than single precision resolves in their logarithms,
  // values next to the smallest single) has an infinite density: the DM
  // cannot be formed. (At a level the optimisation only tries, the DM's
  // quantiles there are no numbers and its score leaves the item out.)
  if (infinite >= 0 && !st.ScoreItemsOnly)
    NoteProblem(c, eng, plan->Members[infinite], q, kTooClose);
}

void CombineLiterally(TCase& c, TEngine& eng, int q, TAssessRec* d) {
  TEngineState& st = eng.State();
  const int n = c.Quantiles.Count;
  const bool nudgeOn = eng.NudgeOn();
  const TItemRec& item = *c.Items[q];
  const bool isLog = IsLogScale(item.Scale.str());
  float total = 0.0f;
  for (int s = 1; s <= c.ExpertCount; ++s) {
    const TAssessRec* a = AssessmentOf(c, s, q);
    if (a != nullptr && a->Valid) total = Add(total, WeightOf(c, s, *a));
  }
  std::vector<float> breaks;
  std::vector<TPlanRecord>& records = st.Plan.Records;
  records.clear();
  for (int s = 1; s <= c.ExpertCount; ++s)
    if (const TAssessRec* a = AssessmentOf(c, s, q)) records.push_back({s, a});
  Breakpoints(n, nudgeOn, records, st.Plan, breaks);
  TIntervalTable& table = st.Table;
  table.Reset(static_cast<int>(breaks.size()) + 1);
  BuildIntervals(item.IntrinsicLow, item.IntrinsicHigh, isLog, breaks, table.Low, table.High);
  table.Density.assign(table.Count + 1, 0.0f);
  float y[MaxQuantiles + 2];
  for (int s = 1; s <= c.ExpertCount; ++s) {
    const TAssessRec* a = AssessmentOf(c, s, q);
    if (a == nullptr || !a->Valid) continue;
    const float v = total == 0 ? 0.0f : ToFloat(Extended(WeightOf(c, s, *a)) / total);
    // An expert without weight adds nothing (0 * p / 0 would be a NaN where
    // two of its points are one on the working scale).
    if (v == 0) continue;
    OwnPoints(item, *a, n, isLog, nudgeOn, y);
    AddLiteral(table.High, table.Count, y, n, c.Quantiles, v, table.Density);
    for (int k = 1; k <= n + 1 && !st.ScoreItemsOnly; ++k) {
      if (!std::isfinite(BinDensity(v, c.Quantiles.Mass[k], y[k], y[k - 1]))) {
        NoteProblem(c, eng, s, q, kTooClose);
        break;
      }
    }
  }
  if (d == nullptr) return;
  if (total == 0) {
    for (int j = 1; j <= n; ++j) d->Values[j] = MissingValue;
    return;
  }
  DmQuantiles(c, table, *d);
}

}  // namespace

void BuildPlanOf(const TQuantileSet& qs, bool nudgeOn, bool isLog, float intrinsicLow,
                 float intrinsicHigh, std::span<const TPlanRecord> records, TPlanScratch& scratch,
                 TItemPlan& plan, const TWorkingLogs* logs) {
  const int n = qs.Count;
  std::vector<float>& breaks = plan.Breaks;
  Breakpoints(n, nudgeOn, records, scratch, breaks);
  const bool known = isLog && logs != nullptr && !logs->Known.empty();
  if (known) KnownWorking(n, records, breaks, *logs, scratch);
  BuildIntervals(intrinsicLow, intrinsicHigh, isLog, breaks, plan.Low, plan.High,
                 known ? &scratch : nullptr);
  plan.Count = static_cast<int>(breaks.size()) + 1;
  plan.Members.clear();
  plan.Records.clear();
  plan.Points.clear();
  plan.Bins.clear();
  plan.BinStart.clear();
  plan.BinEnd.clear();
  plan.BinsFirst.assign(1, 0);
  float y[MaxQuantiles + 2];
  const std::vector<int>& rank = scratch.Rank;
  for (std::size_t r = 0; r < records.size(); ++r) {
    const TAssessRec* a = records[r].Record;
    if (!a->Valid) continue;
    const int m = static_cast<int>(plan.Members.size());
    const int* ranks = &rank[r * n];
    PlanPoints(*a, n, isLog, nudgeOn, ranks, plan, y);
    plan.Members.push_back(records[r].Expert);
    plan.Records.push_back(a);
    plan.Points.insert(plan.Points.end(), y, y + n + 2);
    // Bin k covers the intervals after bin k-1's last up to the one ending at
    // Y(k); when a point is not found the bin runs to the last interval and
    // the later bins add nothing.
    int start = 1;
    for (int k = 1; k <= n + 1; ++k) {
      int end = plan.Count;
      if (k <= n) {
        // The interval that ends at the point's own breakpoint, when no
        // interval from `start` on ends there before it; else searched.
        const int t = ranks[k - 1] + 1;
        const bool first = t >= start && t < plan.Count && plan.High[t] == y[k] &&
                           (t == start || !NearlyEqualSingles(plan.High[t - 1], y[k]));
        end = first ? t : FindUpperEnd(plan.High, start, plan.Count, y[k]);
      }
      if (start <= end) {
        const int bin = m * (n + 1) + k - 1;
        plan.Bins.push_back(bin);
        plan.BinStart.push_back(start);
        plan.BinEnd.push_back(end);
      }
      if (end >= plan.Count) break;
      start = end + 1;
    }
    plan.BinsFirst.push_back(static_cast<int>(plan.Bins.size()));
  }
}

int SweepPlan(const TQuantileSet& qs, const TItemPlan& plan, const std::vector<float>& weights,
              std::vector<long double>& change, float* values) {
  const int infinite = BinChanges(qs, plan, weights, change);
  // Without weight on the item (no valid assessment of it, or user weights of
  // 0 on all who gave one) nothing is mixed, and the DM has no assessment of
  // the item: its quantiles are missing, not numbers made up from the range.
  if (TotalWeight(weights, static_cast<int>(plan.Members.size())) == 0) {
    for (int j = 1; j <= qs.Count; ++j) values[j] = MissingValue;
    return infinite;
  }
  InvertPlan(qs, plan, change, values);
  return infinite;
}

void ValuesOnItemScale(float* values, int n, bool isLog, bool nudgeOn, float low, float high) {
  if (!isLog || !IsNotMarker(values[1])) return;
  constexpr float kInf = std::numeric_limits<float>::infinity();
  float y[MaxQuantiles + 2];
  NudgedSequence(values, n, nudgeOn, -kInf, kInf, y);
  // Back from the logarithms, rounded to float twice, a value at an end of
  // the range can land a unit in the last place beyond it.
  for (int j = 1; j <= n; ++j) {
    values[j] = std::clamp(ToFloat(std::exp(Extended(y[j]))), low, std::max(low, high));
  }
}

const TItemPlan& RunPlanOf(TCase& c, TEngine& eng, int q) { return PlanFor(c, eng, q); }

void TIntervalTable::Reset(int count) {
  Count = count;
  Low.assign(count + 1, 0.0f);
  High.assign(count + 1, 0.0f);
  Density.assign(count + 1, 0.0f);
}

void CombineDecisionMaker(TCase& c, TEngine& eng) {
  const int sole = SoleExpert(c);
  if (sole != 0) {
    CopySoleExpert(c, sole);
    return;
  }
  const int dm = c.ExpertCount + 1;
  const int n = c.Quantiles.Count;
  for (int q = 1; q <= MaxItems && c.Items[q] != nullptr; ++q) {
    TAssessRec* d = AssessmentOf(c, dm, q);
    if (eng.State().ScoreItemsOnly && !ReadByScore(d)) continue;
    if (eng.LiteralCombination) {
      CombineLiterally(c, eng, q, d);
    } else {
      CombineBySweep(c, eng, q, d);
    }
    if (d != nullptr)
      ValuesOnItemScale(d->Values.data(), n, IsLogScale(c.Items[q]->Scale.str()), eng.NudgeOn(),
                        c.Items[q]->IntrinsicLow, c.Items[q]->IntrinsicHigh);
  }
}

void DmQuantiles(const TCase& c, const TIntervalTable& table, TAssessRec& d) {
  const int n = c.Quantiles.Count;
  const int count = table.Count;
  if (count < 1) return;
  float cum = 0.0f;
  int i = 0;
  for (int j = 1; j <= n; ++j) {
    const float level = c.Quantiles.Levels[j];
    while (cum <= level && i < count) {
      ++i;
      cum = ToFloat(Extended(cum) + (Extended(table.High[i]) - table.Low[i]) * table.Density[i]);
    }
    if (cum > level) {
      d.Values[j] =
          WithinInterval(ToFloat(table.High[i] - (Extended(cum) - level) / table.Density[i]),
                         table.Low[i], table.High[i]);
    } else {
      const float previous = j == 1 ? table.Low[1] : d.Values[j - 1];
      d.Values[j] = ToFloat((Extended(previous) + table.High[i]) / 2);
    }
  }
}

}  // namespace orvane
