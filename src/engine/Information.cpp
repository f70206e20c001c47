// Intrinsic ranges of the items and information scores: every assessment is
// read as the minimal-information distribution on the item's intrinsic range
// and scored by its relative information to the uniform (UNI) or log-uniform
// (LOG) background; means over all items and over the seed items.
#include "engine/Information.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>
#include <utility>
#include <vector>

#include "case/Utils.h"
#include "engine/Calibration.h"
#include "engine/Combine.h"
#include "engine/EngineState.h"
#include "engine/Precision.h"
#include "engine/RunEngine.h"

namespace orvane {
namespace {

bool IsDm(const TCase& c, int e) { return e == c.ExpertCount + 1; }

TItemRec* ItemAt(const TCase& c, int j) {
  return j >= 1 && j <= MaxItems ? c.Items[j].get() : nullptr;
}

// A width on the working scale in units of `unit` (a power of two), rounded
// to float; kept at the largest single, since an infinite width would make
// the information inf - inf.
float Width(long double upper, long double lower, long double unit) {
  return ToFloat(std::min<long double>((upper - lower) * unit, std::numeric_limits<float>::max()));
}

// The information does not depend on the unit of the working scale, so an
// item whose range is wider than the largest single (values near +-3.4e38) is
// scored in the power of two that brings its range just below (2^126 to
// 2^127; small widths keep their digits), and one so narrow that the floor of
// 1e-13, meant for bins of zero width, would take every width (values near
// 1e-20), in the power of two that brings its range to between 1 and 2.
// Every other item keeps unit 1, and so the very same numbers.
long double UnitScale(long double range) {
  constexpr long double kNarrow = 0x1p-20L;
  if (!(range > 0)) return 1.0L;
  if (range > std::numeric_limits<float>::max()) return std::ldexp(1.0L, 126 - std::ilogb(range));
  if (range < kNarrow) return std::ldexp(1.0L, -std::ilogb(range));
  return 1.0L;
}

// The nearest end below `least` (the smallest value the range holds) that is
// also below `leastRead` (the smallest quantile as read) on the working
// scale; on the LOG scale a few units in the last place of the logarithm.
float JustBelow(float least, float leastRead, bool isLog) {
  constexpr float kInf = std::numeric_limits<float>::infinity();
  const float below = std::nextafter(least, -kInf);
  if (!isLog) return below;
  const float target = WorkingFloat(leastRead, true);
  float t = target;
  float low = below;
  for (int i = 0; i < 64 && !(low <= least && WorkingFloat(low, true) < target); ++i) {
    t = std::nextafter(t, -kInf);
    low = std::min(ToFloat(std::exp(Extended(t))), below);
  }
  return low;
}

float JustAbove(float most, float mostRead, bool isLog) {
  constexpr float kInf = std::numeric_limits<float>::infinity();
  const float above = std::nextafter(most, kInf);
  if (!isLog) return above;
  const float target = WorkingFloat(mostRead, true);
  float t = target;
  float high = above;
  for (int i = 0; i < 64 && !(high >= most && WorkingFloat(high, true) > target); ++i) {
    t = std::nextafter(t, kInf);
    high = std::max(ToFloat(std::exp(Extended(t))), above);
  }
  return high;
}

// ln of the range's width (in the item's unit), the first term of every
// information of the item. A range of zero width (one quantile, every expert
// giving the same value) is floored like a bin of zero width, so the
// logarithm stays finite.
float FirstTerm(long double upper, long double lower, long double unit) {
  const float range = std::max(kFloor, Width(upper, lower, unit));
  return ToFloat(std::log(Extended(range)));
}

// Whether the rules' floor at 1e-13 (LOG items, and every item under "Old")
// leaves a value of the item out of its range; the first assessment that has
// one, or nullptr and `realisation` set when it is the realisation.
const TAssessRec* FloorCut(const TItemRec& item, bool infoNew, bool nudgeOn, int n,
                           std::span<const TAssessRec* const> valid, bool& realisation) {
  realisation = false;
  const bool isLog = IsLogScale(item.Scale.str());
  if (!isLog && infoNew) return nullptr;
  for (const TAssessRec* a : valid) {
    // The nudge moves a positive value up, so a value well above the floor
    // stays above it; only values next to it are read through the logarithm.
    const float v = a->Values[1];
    const bool below =
        isLog ? v < 1.001f * kFloor &&
                    WorkingFloat(NudgedFirst(*a, n, nudgeOn), true) <= WorkingFloat(kFloor, true)
              : v <= kFloor;
    if (below) return a;
  }
  realisation = !valid.empty() && IsSeedItem(item) && item.Realization <= kFloor;
  return nullptr;
}

// p * ln(p / d), taking the limit 0 for a bin without mass.
float MassTerm(float mass, float width) {
  if (mass == 0) return 0.0f;
  const float d = std::max(kFloor, width);
  const float t = ToFloat(Extended(mass) / d);
  return ToFloat(mass * std::log(Extended(t)));
}

// What an item's range must hold: the least and largest value of the valid
// assessments (lo, hi; the realisation included), and the quantiles as given
// and as read.
struct TValueSpan {
  bool Empty = true;  // no valid assessment
  float Lo = 0, Hi = 0;
  float Least = std::numeric_limits<float>::infinity();
  float Most = -std::numeric_limits<float>::infinity();
  float LeastRead = std::numeric_limits<float>::infinity();
  float MostRead = -std::numeric_limits<float>::infinity();
};

// Under "New" only LOG items need a positive lower end (its logarithm is
// taken), so `floorLowest` is off for a UNI item, which keeps zero or
// negative quantiles inside its range.
TValueSpan SpanOf(const TItemRec& item, bool floorLowest, bool nudgeOn, int n,
                  std::span<const TAssessRec* const> valid) {
  TValueSpan v;
  v.Lo = item.RangeMin;
  v.Hi = item.RangeMax;
  for (const TAssessRec* a : valid) {
    const float low = NudgedFirst(*a, n, nudgeOn);
    const float high = NudgedLast(*a, n, nudgeOn);
    if (v.Empty || low < v.Lo) v.Lo = floorLowest ? std::max(kFloor, low) : low;
    if (v.Empty || high > v.Hi) v.Hi = high;
    v.Empty = false;
    v.Least = std::min({v.Least, low, a->Values[1]});
    v.Most = std::max({v.Most, high, a->Values[n]});
    v.LeastRead = std::min(v.LeastRead, low);
    v.MostRead = std::max(v.MostRead, high);
  }
  if (item.HasRealization && item.Realization > MissingThreshold) {
    v.Lo = std::min(v.Lo, item.Realization);
    v.Hi = std::max(v.Hi, item.Realization);
    v.Least = std::min(v.Least, item.Realization);
    v.Most = std::max(v.Most, item.Realization);
  }
  return v;
}

constexpr float kLargest = std::numeric_limits<float>::max();

// [lo, hi] widened by the overshoot on each side: on the logarithmic scale for
// a LOG item under "New", where lo and hi become their logarithms. The ends
// stay finite singles, above zero on the logarithmic scale, or every
// information of the item would be a NaN.
std::pair<float, float> Overshot(float& lo, float& hi, float overshoot, bool infoNew,
                                 bool logRange) {
  if (logRange) {
    // A realisation at or below zero would make the logarithm undefined.
    if (lo < kFloor) lo = kFloor;
    lo = ToFloat(std::log(Extended(lo)));
    hi = ToFloat(std::log(Extended(hi)));
  }
  const float w = ToFloat((Extended(hi) - lo) * overshoot);
  float low = ToFloat(Extended(lo) - w);
  if (!infoNew && low < kFloor) low = kFloor;
  float high = ToFloat(Extended(hi) + w);
  if (logRange) {
    low = ToFloat(std::exp(Extended(low)));
    high = ToFloat(std::exp(Extended(high)));
  }
  high = std::clamp(high, -kLargest, kLargest);
  low = std::clamp(low, -kLargest, kLargest);
  if (logRange && low <= 0.0f) low = std::numeric_limits<float>::denorm_min();
  return {low, high};
}

}  // namespace

TItemRange IntrinsicRangeOf(const TItemRec& item, const TRunSettings& s, float overshoot,
                            bool nudgeOn, int n, std::span<const TAssessRec* const> valid) {
  const bool isLog = IsLogScale(item.Scale.str());
  const bool infoNew = s.InfoNew;
  const TValueSpan v = SpanOf(item, !infoNew || isLog, nudgeOn, n, valid);
  float lo = v.Lo, hi = v.Hi;
  auto [low, high] = Overshot(lo, hi, overshoot, infoNew, infoNew && isLog);
  bool realisationCut = false;
  const bool floorCuts =
      FloorCut(item, infoNew, nudgeOn, n, valid, realisationCut) != nullptr || realisationCut;
  if (!v.Empty && overshoot > 0 && !floorCuts) {
    // An overshoot below half a unit in the last place vanishes in the
    // rounding (quantiles a few units apart), and a whole lowest quantile is
    // read nudged above the value given: the range then ends just beyond
    // what it holds, so that the outer bins keep a width. (Without overshoot,
    // as the range graphs draw them, the range ends at the values; where the
    // floor leaves a value out, the run is refused.)
    if (!(low <= v.Least && WorkingFloat(low, isLog) < WorkingFloat(v.LeastRead, isLog)))
      low = std::clamp(JustBelow(v.Least, v.LeastRead, isLog), -kLargest, kLargest);
    if (!(high >= v.Most && WorkingFloat(high, isLog) > WorkingFloat(v.MostRead, isLog)))
      high = std::clamp(JustAbove(v.Most, v.MostRead, isLog), -kLargest, kLargest);
  }
  return {low, high, lo, hi};
}

bool NoteFloorProblems(const TCase& c, const TEngine& eng, int j) {
  const TItemRec* item = ItemAt(c, j);
  if (item == nullptr) return false;
  std::vector<const TAssessRec*> valid;
  for (int e = 1; e <= c.ExpertCount; ++e) {
    const TAssessRec* a = AssessmentOf(c, e, j);
    if (a != nullptr && a->Valid) valid.push_back(a);
  }
  bool realisation = false;
  const bool isLog = IsLogScale(item->Scale.str());
  if (const TAssessRec* a = FloorCut(*item, c.Settings.InfoNew, eng.NudgeOn(), c.Quantiles.Count,
                                     valid, realisation)) {
    int e = 1;
    while (e < c.ExpertCount && AssessmentOf(c, e, j) != a) ++e;
    NoteProblem(c, eng, e, j,
                isLog ? "quantiles at or below 1E-13 can`t be scored on the LOG scale"
                      : "values at or below 1E-13 can`t be scored with Inf Old");
    return true;
  }
  if (!realisation) return false;
  NoteProblem(c, eng, 0, j,
              isLog ? "a realisation at or below 1E-13 can`t be scored on the LOG scale"
                    : "a realisation at or below 1E-13 can`t be scored with Inf Old");
  return true;
}

void ComputeIntrinsicRange(TCase& c, const TEngine& eng, int j, float overshoot) {
  TItemRec* item = ItemAt(c, j);
  if (item == nullptr) return;
  std::vector<const TAssessRec*> valid;
  valid.reserve(std::max<int>(c.ExpertCount, 0));
  for (int e = 1; e <= c.ExpertCount; ++e) {
    const TAssessRec* a = AssessmentOf(c, e, j);
    if (a != nullptr && a->Valid) valid.push_back(a);
  }
  NoteFloorProblems(c, eng, j);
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
  ends.Lower = WorkingPoint(NudgeInteger(intrinsicLow, nudgeOn), isLog);
  ends.Upper = WorkingPoint(NudgeInteger(intrinsicHigh, nudgeOn), isLog);
  ends.LowerAsGiven = WorkingPoint(intrinsicLow, isLog);
  ends.UpperAsGiven = WorkingPoint(intrinsicHigh, isLog);
  ends.Unit = UnitScale(ends.Upper - ends.Lower);
  ends.First = FirstTerm(ends.Upper, ends.Lower, ends.Unit);
  return ends;
}

namespace {

// The information of the points w[0..n+1] on the working scale.
float InformationOfPoints(long double* w, const TQuantileSet& q, const TInformationEnds& ends) {
  const int n = q.Count;
  // The nudge of a whole end of the range keeps the order of the points too:
  // an end it would carry to or past the nearest quantile is read as it is.
  w[0] = ends.Lower < w[1] ? ends.Lower : ends.LowerAsGiven;
  w[n + 1] = ends.Upper > w[n] ? ends.Upper : ends.UpperAsGiven;
  float info = w[0] == ends.Lower && w[n + 1] == ends.Upper ? ends.First
                                                            : FirstTerm(w[n + 1], w[0], ends.Unit);
  for (int k = 1; k <= n + 1; ++k) {
    const float term = MassTerm(q.Mass[k], Width(w[k], w[k - 1], ends.Unit));
    info = Add(info, term);
  }
  // A relative information is never negative; a sum of rounded terms of
  // both signs can come out just below 0 for a distribution close to the
  // background.
  return std::max(info, 0.0f);
}

}  // namespace

float InformationOfWorking(const float* working, const TQuantileSet& q,
                           const TInformationEnds& ends) {
  const int n = q.Count;
  long double w[MaxQuantiles + 2];
  for (int k = 1; k <= n; ++k) w[k] = working[k];
  return InformationOfPoints(w, q, ends);
}

float InformationOfValues(const float* values, const TQuantileSet& q, const TInformationEnds& ends,
                          bool nudgeOn) {
  const int n = q.Count;
  constexpr float kInf = std::numeric_limits<float>::infinity();
  float y[MaxQuantiles + 2];
  NudgedSequence(values, n, nudgeOn, -kInf, kInf, y);
  long double w[MaxQuantiles + 2];
  for (int k = 1; k <= n; ++k) w[k] = WorkingPoint(y[k], ends.IsLog);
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
  TRunCache& run = eng.State().Run;
  if (!run.Active || !ends.IsLog || e > c.ExpertCount || j > MaxItems)
    return InformationOfValues(a->Values.data(), c.Quantiles, ends, eng.NudgeOn());
  // The logarithms of a LOG item's values are taken once in a run: its plan
  // reads them from here.
  constexpr float kInf = std::numeric_limits<float>::infinity();
  float y[MaxQuantiles + 2];
  NudgedSequence(a->Values.data(), n, eng.NudgeOn(), -kInf, kInf, y);
  long double w[MaxQuantiles + 2];
  for (int k = 1; k <= n; ++k) w[k] = WorkingPoint(y[k], true);
  TWorkingLogs& logs = run.Logs[j];
  const std::size_t experts = c.ExpertCount;
  const std::size_t count = n;
  if (logs.Known.empty()) {
    logs.Known.assign(experts, 0);
    logs.Bits.assign(experts * count, 0);
    logs.Log.assign(experts * count, 0.0f);
  }
  const std::size_t at = (e - 1) * count;
  for (int k = 1; k <= n; ++k) {
    logs.Bits[at + k - 1] = BitsOf(y[k]);
    logs.Log[at + k - 1] = ToFloat(w[k]);
  }
  logs.Known[e - 1] = 1;
  return InformationOfPoints(w, c.Quantiles, ends);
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
    all = Add(all, v);
    if (a->Item->Realization > MissingThreshold) seeds = Add(seeds, v);
  }
  if (x.SeedCount != 0) x.MeanInfoRealiz = ToFloat(Extended(seeds) / x.SeedCount);
  x.MeanInfoTotal = x.ValidCount == 0 ? 0.0f : ToFloat(Extended(all) / x.ValidCount);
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
    seeds = Add(seeds, v);
  }
  if (x.SeedCount != 0) x.MeanInfoRealiz = ToFloat(Extended(seeds) / x.SeedCount);
  return x.MeanInfoRealiz;
}

}  // namespace orvane
