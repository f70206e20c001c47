// Intrinsic ranges of the items and information scores: every assessment is
// read as the minimal-information distribution on the item's intrinsic range
// and scored by its relative information to the uniform (UNI) or log-uniform
// (LOG) background; means over all items and over the seed items.
#include <algorithm>
#include <cmath>
#include <limits>
#include <span>
#include <vector>

#include "case/Utils.h"
#include "engine/EngineState.h"
#include "engine/RunCalc.h"

namespace orvane {
namespace {

constexpr float kFloor = 1e-13f;

float ToFloat(long double x) { return static_cast<float>(x); }

bool IsDm(const TCase& c, int e) { return e == c.ExpertCount + 1; }

TItemRec* ItemAt(const TCase& c, int j) {
  return j >= 1 && j <= MaxItems ? c.Items[j].get() : nullptr;
}

// A point of an assessment on the item's working scale, before the widths
// between points are rounded to float.
long double WorkingPoint(float x, bool isLog, bool nudgeOn) {
  const float v = NudgeInteger(x, nudgeOn);
  if (isLog) return std::log(static_cast<long double>(std::max(kFloor, v)));
  return v;
}

// A width beyond the largest single (a range from near -3.4e38 to near
// +3.4e38) is kept at the largest single: an infinite width would make the
// information inf - inf.
float Width(long double upper, long double lower) {
  return ToFloat(std::min<long double>(upper - lower, std::numeric_limits<float>::max()));
}

// p * ln(p / d), taking the limit 0 for a bin without mass.
float MassTerm(float mass, float width) {
  if (mass == 0) return 0.0f;
  const float d = std::max(kFloor, width);
  const float t = ToFloat(static_cast<long double>(mass) / d);
  return ToFloat(mass * std::log(static_cast<long double>(t)));
}

}  // namespace

TItemRange IntrinsicRangeOf(const TItemRec& item, const TRunSettings& s, float overshoot,
                            bool nudgeOn, int n, std::span<const TAssessRec* const> valid) {
  const bool isLog = IsLogScale(item.Scale.str());
  const bool infoNew = s.InfoNew;
  // Under "New" only LOG items need a positive lower end (its logarithm is
  // taken); a UNI item keeps zero or negative quantiles inside its range.
  const bool floorLowest = !infoNew || isLog;
  float lo = item.RangeMin;
  float hi = item.RangeMax;
  bool first = true;
  for (const TAssessRec* a : valid) {
    const float low = NudgeInteger(a->Values[1], nudgeOn);
    const float high = NudgeInteger(a->Values[n], nudgeOn);
    if (first || low < lo) lo = floorLowest ? std::max(kFloor, low) : low;
    if (first || high > hi) hi = high;
    first = false;
  }
  if (item.HasRealization && item.Realization > MissingThreshold) {
    lo = std::min(lo, item.Realization);
    hi = std::max(hi, item.Realization);
  }
  const bool logRange = infoNew && isLog;
  if (logRange) {
    // A realisation at or below zero would make the logarithm undefined.
    if (lo < kFloor) lo = kFloor;
    lo = ToFloat(std::log(static_cast<long double>(lo)));
    hi = ToFloat(std::log(static_cast<long double>(hi)));
  }
  const float w = ToFloat((static_cast<long double>(hi) - lo) * overshoot);
  float low = ToFloat(static_cast<long double>(lo) - w);
  if (!infoNew && low < kFloor) low = kFloor;
  float high = ToFloat(static_cast<long double>(hi) + w);
  if (logRange) {
    low = ToFloat(std::exp(static_cast<long double>(low)));
    high = ToFloat(std::exp(static_cast<long double>(high)));
  }
  // The overshoot of values near the range of a single can leave it; the
  // ends then stay at the largest finite single (and, on the logarithmic
  // scale, above zero), or every information of the item would be a NaN.
  constexpr float kLargest = std::numeric_limits<float>::max();
  high = std::clamp(high, -kLargest, kLargest);
  low = std::clamp(low, -kLargest, kLargest);
  if (logRange && low <= 0.0f) low = std::numeric_limits<float>::denorm_min();
  return {low, high, lo, hi};
}

void ComputeIntrinsicRange(TCase& c, const TEngine& eng, int j, float overshoot) {
  TItemRec* item = ItemAt(c, j);
  if (item == nullptr) return;
  std::vector<const TAssessRec*> valid;
  valid.reserve(static_cast<std::size_t>(std::max<int>(c.ExpertCount, 0)));
  for (int e = 1; e <= c.ExpertCount; ++e) {
    const TAssessRec* a = AssessmentOf(c, e, j);
    if (a != nullptr && a->Valid) valid.push_back(a);
  }
  const TItemRange r =
      IntrinsicRangeOf(*item, c.Settings, overshoot, eng.NudgeOn(), c.Quantiles.Count, valid);
  item->IntrinsicLow = r.Low;
  item->IntrinsicHigh = r.High;
  item->RangeMin = r.RangeMin;
  item->RangeMax = r.RangeMax;
}

void ComputeAllIntrinsicRanges(TCase& c, const TEngine& eng) {
  for (int j = 1; j <= MaxItems && c.Items[j] != nullptr; ++j) {
    ComputeIntrinsicRange(c, eng, j, c.Settings.IntrinsicRange);
  }
}

namespace {

// The item's ends on the working scale and the first term of every
// information of it; within a run taken from the run's table when computed
// there for the same item record and range.
const TRunCache::TItemEnds& EndsOf(const TEngine& eng, int j, const TItemRec& item,
                                   TRunCache::TItemEnds& local) {
  TRunCache& run = eng.State().Run;
  TRunCache::TItemEnds& ends = run.Active ? run.Ends[j] : local;
  if (ends.Item == &item && ends.Low == BitsOf(item.IntrinsicLow) &&
      ends.High == BitsOf(item.IntrinsicHigh))
    return ends;
  static_cast<TInformationEnds&>(ends) = InformationEnds(item, eng.NudgeOn());
  ends.Low = BitsOf(item.IntrinsicLow);
  ends.High = BitsOf(item.IntrinsicHigh);
  ends.Item = &item;
  return ends;
}

}  // namespace

TInformationEnds InformationEnds(const TItemRec& item, bool nudgeOn) {
  return InformationEnds(item.IntrinsicLow, item.IntrinsicHigh, IsLogScale(item.Scale.str()),
                         nudgeOn);
}

TInformationEnds InformationEnds(float intrinsicLow, float intrinsicHigh, bool isLog,
                                 bool nudgeOn) {
  TInformationEnds ends;
  ends.IsLog = isLog;
  ends.Lower = WorkingPoint(intrinsicLow, ends.IsLog, nudgeOn);
  ends.Upper = WorkingPoint(intrinsicHigh, ends.IsLog, nudgeOn);
  // A range of zero width (one quantile, every expert giving the same value)
  // is floored like a bin of zero width, so the logarithm stays finite.
  const float range = std::max(kFloor, Width(ends.Upper, ends.Lower));
  ends.First = ToFloat(std::log(static_cast<long double>(range)));
  return ends;
}

namespace {

// The information of the points w[0..n+1] on the working scale.
float InformationOfPoints(const long double* w, const TQuantileSet& q,
                          const TInformationEnds& ends) {
  const int n = q.Count;
  float info = ends.First;
  for (int k = 1; k <= n + 1; ++k) {
    const float term = MassTerm(q.Mass[k], Width(w[k], w[k - 1]));
    info = ToFloat(static_cast<long double>(info) + term);
  }
  return info;
}

}  // namespace

float InformationOfWorking(const float* working, const TQuantileSet& q,
                           const TInformationEnds& ends) {
  const int n = q.Count;
  long double w[MaxQuantiles + 2];
  w[0] = ends.Lower;
  for (int k = 1; k <= n; ++k) w[k] = working[k];
  w[n + 1] = ends.Upper;
  return InformationOfPoints(w, q, ends);
}

float InformationOfValues(const float* values, const TQuantileSet& q, const TInformationEnds& ends,
                          bool nudgeOn) {
  const int n = q.Count;
  long double w[MaxQuantiles + 2];
  w[0] = ends.Lower;
  for (int k = 1; k <= n; ++k) w[k] = WorkingPoint(values[k], ends.IsLog, nudgeOn);
  w[n + 1] = ends.Upper;
  return InformationOfPoints(w, q, ends);
}

float ItemInformation(TCase& c, const TEngine& eng, int e, int j) {
  TAssessRec* a = AssessmentOf(c, e, j);
  if (a == nullptr || !a->Valid || a->Item == nullptr) return 0.0f;
  const TItemRec& item = *a->Item;
  const int n = c.Quantiles.Count;
  TRunCache::TItemEnds local;
  const TRunCache::TItemEnds& ends = EndsOf(eng, j, item, local);
  a->Values[0] = item.IntrinsicLow;
  a->Values[n + 1] = item.IntrinsicHigh;
  return InformationOfValues(a->Values.data(), c.Quantiles, ends, eng.NudgeOn());
}

float ItemInformationOf(TCase& c, const TEngine& eng, int e, int j) {
  if (IsDm(c, e)) return ItemInformation(c, eng, e, j);
  const TAssessRec* a = AssessmentOf(c, e, j);
  return a == nullptr ? 0.0f : a->RelInfo;
}

namespace {

// ItemInformation of an expert's valid assessment a, taken from the values a
// robustness analysis keeps when the assessment, its item's range and scale
// are those it was computed from; the intrinsic ends are stored as a fresh
// computation stores them.
float KeptItemInformation(TCase& c, const TEngine& eng, int e, int j, TAssessRec& a) {
  TAnalysisCache& kept = eng.State().Analysis;
  const TItemRec& item = *a.Item;
  const int n = c.Quantiles.Count;
  const bool isLog = IsLogScale(item.Scale.str());
  const auto [it, added] = kept.Infos.try_emplace(&a);
  TAnalysisCache::TInfo& entry = it->second;
  bool same = !added && entry.Item == &item && entry.Low == BitsOf(item.IntrinsicLow) &&
              entry.High == BitsOf(item.IntrinsicHigh) && entry.IsLog == isLog;
  for (int k = 1; same && k <= n; ++k) same = entry.Values[k] == BitsOf(a.Values[k]);
  if (same) {
    a.Values[0] = item.IntrinsicLow;
    a.Values[n + 1] = item.IntrinsicHigh;
    return entry.Info;
  }
  entry.Item = &item;
  entry.Low = BitsOf(item.IntrinsicLow);
  entry.High = BitsOf(item.IntrinsicHigh);
  entry.IsLog = isLog;
  for (int k = 1; k <= n; ++k) entry.Values[k] = BitsOf(a.Values[k]);
  entry.Info = ItemInformation(c, eng, e, j);
  return entry.Info;
}

}  // namespace

void ComputeItemInformations(TCase& c, const TEngine& eng) {
  const bool kept = eng.State().Analysis.Active;
  for (int e = 1; e <= c.ExpertCount; ++e) {
    if (c.Experts[e] == nullptr) continue;
    for (int j = 1; j <= MaxItems; ++j) {
      TAssessRec* a = AssessmentOf(c, e, j);
      if (a == nullptr || a->Item == nullptr) continue;
      a->RelInfo =
          kept && a->Valid ? KeptItemInformation(c, eng, e, j, *a) : ItemInformation(c, eng, e, j);
    }
  }
}

float MeanInformation(TCase& c, const TEngine& eng, int e) {
  if (e < 1 || e > MaxExpertSlots || c.Experts[e] == nullptr) return 0.0f;
  TExpertRec& x = *c.Experts[e];
  TRunCache& cache = eng.State().Run;
  const bool cached = cache.Active && e <= c.ExpertCount;
  if (cached && cache.MeanKnown[e]) {
    // The experts' informations are fixed within a run; the stored RelInfo
    // values are the ones a fresh pass would store again.
    x.MeanInfoRealiz = cache.MeanRealiz[e];
    x.MeanInfoTotal = cache.MeanTotal[e];
    return x.MeanInfoRealiz;
  }
  x.MeanInfoRealiz = 0.0f;
  float all = 0.0f;
  float seeds = 0.0f;
  for (int j = 1; j <= MaxItems; ++j) {
    TAssessRec* a = AssessmentOf(c, e, j);
    if (a == nullptr || a->Item == nullptr) continue;
    const float v = ItemInformationOf(c, eng, e, j);
    a->RelInfo = v;
    all = ToFloat(static_cast<long double>(all) + v);
    if (a->Item->Realization > MissingThreshold)
      seeds = ToFloat(static_cast<long double>(seeds) + v);
  }
  if (x.SeedCount != 0) x.MeanInfoRealiz = ToFloat(static_cast<long double>(seeds) / x.SeedCount);
  x.MeanInfoTotal =
      x.ValidCount == 0 ? 0.0f : ToFloat(static_cast<long double>(all) / x.ValidCount);
  if (cached) {
    cache.MeanRealiz[e] = x.MeanInfoRealiz;
    cache.MeanTotal[e] = x.MeanInfoTotal;
    cache.MeanKnown[e] = 1;
  }
  return x.MeanInfoRealiz;
}

float MeanSeedInformation(TCase& c, const TEngine& eng, int e) {
  if (e < 1 || e > MaxExpertSlots || c.Experts[e] == nullptr) return 0.0f;
  TExpertRec& x = *c.Experts[e];
  x.MeanInfoRealiz = 0.0f;
  float seeds = 0.0f;
  for (int j = 1; j <= MaxItems; ++j) {
    TAssessRec* a = AssessmentOf(c, e, j);
    if (a == nullptr || a->Item == nullptr || !(a->Item->Realization > MissingThreshold)) continue;
    const float v = ItemInformationOf(c, eng, e, j);
    a->RelInfo = v;
    seeds = ToFloat(static_cast<long double>(seeds) + v);
  }
  if (x.SeedCount != 0) x.MeanInfoRealiz = ToFloat(static_cast<long double>(seeds) / x.SeedCount);
  return x.MeanInfoRealiz;
}

}  // namespace orvane
