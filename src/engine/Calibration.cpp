// Calibration scores: the integer nudge, the empirical relative information of
// an expert's bin counts on the seed items, the chi-square tail ("New") or the
// coarse tables ("Old") and the minimum seed count.
#include "engine/Calibration.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "case/Utils.h"
#include "engine/Distr.h"
#include "engine/EngineState.h"
#include "engine/Precision.h"
#include "engine/RunEngine.h"

namespace orvane {
namespace {

// Chi-square (3 degrees of freedom) quantiles at the levels 0.0001, 0.0005,
// 0.001, 0.005, 0.01, 0.02, 0.03, ..., 0.98, 0.99, 0.995, 0.999, 0.9995, 0.9999.
constexpr std::array<float, 108> kOldTable3 = {
    0,  // slot 0 unused
    0.00521483f, 0.015279f, 0.0242976f, 0.0717218f, 0.114832f, 0.185f,   0.245f, 0.3f,    0.352f,
    0.401f,      0.449f,    0.495f,     0.54f,      0.584f,    0.628f,   0.671f, 0.714f,  0.756f,
    0.798f,      0.839f,    0.881f,     0.922f,     0.964f,    1.005f,   1.047f, 1.088f,  1.129f,
    1.171f,      1.213f,    1.254f,     1.296f,     1.339f,    1.381f,   1.424f, 1.467f,  1.51f,
    1.553f,      1.597f,    1.642f,     1.686f,     1.731f,    1.777f,   1.823f, 1.869f,  1.916f,
    1.964f,      2.012f,    2.06f,      2.109f,     2.159f,    2.21f,    2.261f, 2.313f,  2.366f,
    2.42f,       2.474f,    2.529f,     2.586f,     2.643f,    2.701f,   2.761f, 2.821f,  2.883f,
    2.946f,      3.011f,    3.076f,     3.144f,     3.213f,    3.283f,   3.355f, 3.43f,   3.506f,
    3.584f,      3.665f,    3.748f,     3.834f,     3.922f,    4.014f,   4.108f, 4.207f,  4.309f,
    4.415f,      4.526f,    4.642f,     4.763f,     4.89f,     5.025f,   5.167f, 5.317f,  5.477f,
    5.649f,      5.833f,    6.033f,     6.251f,     6.491f,    6.759f,   7.06f,  7.407f,  7.815f,
    8.311f,      8.947f,    9.837f,     11.3449f,   12.8382f,  16.2662f, 17.73f, 21.1075f};

// Has to equal the last entry of kOldTable3. A statistic above it gets 0.0001, the same score as
// that entry.
constexpr float kOldTable3Max = 21.1075f;

// The 23 cumulative levels of the coarse rows and the rows for 1, 2, 4 and 5
// degrees of freedom (index 0 unused).
constexpr std::array<float, 24> kOldLevels = {
    0,    0.0001f, 0.0005f, 0.001f, 0.005f, 0.01f, 0.025f, 0.05f, 0.1f,   0.2f,   0.3f,    0.4f,
    0.5f, 0.6f,    0.7f,    0.8f,   0.9f,   0.95f, 0.975f, 0.99f, 0.995f, 0.999f, 0.9995f, 0.9999f};

using OldRow = std::array<float, 24>;
// Entry i of a row is the quantile at kOldLevels[i]; entry 17 here, 3.84146, belongs to 0.95. The
// entries must rise, since the lookup stops at the first one not below the statistic.
constexpr OldRow kOldRow1 = {
    0,           1.5708e-08f, 3.92699e-07f, 1.5708e-06f, 3.92704e-05f, 0.000157088f, 0.000982069f,
    0.00393214f, 0.0157908f,  0.0641847f,   0.148472f,   0.274996f,    0.454936f,    0.708326f,
    1.07419f,    1.64237f,    2.70554f,     3.84146f,    5.02389f,     6.6349f,      7.87944f,
    10.8276f,    12.1157f,    15.1367f};
constexpr OldRow kOldRow2 = {
    0,         0.00020001f, 0.00100025f, 0.002001f, 0.0100251f, 0.0201007f, 0.0506356f, 0.102587f,
    0.210721f, 0.446287f,   0.71335f,    1.02165f,  1.38629f,   1.83258f,   2.40795f,   3.21888f,
    4.60517f,  5.99146f,    7.37776f,    9.21034f,  10.5966f,   13.8155f,   15.2018f,   18.4207f};
constexpr OldRow kOldRow4 = {0,         0.0284185f, 0.063922f, 0.090804f, 0.206989f, 0.297109f,
                             0.484418f, 0.710723f,  1.063662f, 1.64878f,  2.1947f,   2.75284f,
                             3.35669f,  4.04463f,   4.87843f,  5.98862f,  7.77944f,  9.48773f,
                             11.1433f,  13.2767f,   14.8603f,  18.4668f,  19.9974f,  23.5127f};
constexpr OldRow kOldRow5 = {0,         0.0821774f, 0.158137f, 0.210213f, 0.411742f, 0.554298f,
                             0.831212f, 1.14548f,   1.61031f,  2.34253f,  2.99991f,  3.6555f,
                             4.35146f,  5.13187f,   6.06443f,  7.28928f,  9.23636f,  11.0705f,
                             12.8325f,  15.0863f,   16.7496f,  20.515f,   22.1053f,  25.7448f};

float OneMinusLevel(int i) { return ToFloat(1.0L - kOldLevels[i]); }

// Returns one minus the level of the first table entry not below s, so the score falls in steps.
float OldTailThree(float s) {
  if (s > kOldTable3Max) return 0.0001f;
  int i = 1;
  while (i < 107 && !(s <= kOldTable3[i])) ++i;
  static constexpr float kLow[] = {0, 0.9999f, 0.9995f, 0.999f, 0.995f};
  static constexpr float kHigh[] = {0.005f, 0.001f, 0.0005f, 0.0001f};
  if (i <= 4) return kLow[i];
  // Entries 5 to 103 stand for the whole percents 1 to 99, entry i for i - 4 percent. A statistic
  // of 7.8 stops at entry 99 (7.815, level 0.95) and gives 0.05.
  if (i <= 103) return ToFloat((104 - i) / 100.0L);
  return kHigh[i - 104];
}

const OldRow* OldRowFor(int n) {
  switch (n) {
    case 1:
      return &kOldRow1;
    case 2:
      return &kOldRow2;
    case 4:
      return &kOldRow4;
    case 5:
      return &kOldRow5;
    // Three degrees of freedom never need a row, as CalibrationTail sends them to the finer table.
    // For other counts null tells OldTailRow to use the distribution itself.
    default:
      return nullptr;
  }
}

// The coarse lookup: C = 1 - L(i) for the first of the first 22 points not below
// S. Above 5 degrees of freedom there is no row; the same lookup is made on
// the chi-square distribution itself (S <= Q(L) exactly when P(S) <= L).
float OldTailRow(int n, float s) {
  const OldRow* row = OldRowFor(n);
  int i = 1;
  if (row != nullptr) {
    while (i <= 22 && !(s <= (*row)[i])) ++i;
  } else {
    const long double p = s <= 0 ? 0.0L : ChiSquareCdf(n, s);
    while (i <= 22 && !(p <= kOldLevels[i])) ++i;
  }
  // When none of the 22 points stops the search, i is 23 and the score is 0.0001. With one degree
  // of freedom, s = 3 passes 2.70554, stops at point 17 and gives 0.05.
  return OneMinusLevel(i);
}

float NewTail(int n, float s) {
  // An infinite statistic comes from a hit in a bin of zero mass; its tail is 0 without calling
  // the distribution function.
  if (std::isinf(s)) return 0.0f;
  if (s <= 0) return 1.0f;  // rounding of a zero information; P(n, 0) is 0
  return ToFloat(1.0L - ChiSquareCdf(n, s));
}

bool RecordExists(const TCase& c, int e) {
  return e >= 1 && e <= MaxExpertSlots && c.Experts[e] != nullptr;
}

// Sorts the expert's usable realisations into bins. The frequencies are then taken over the stored
// SeedCount, not over the hits counted here, so that count must be current before the call.
float ComputeEmpiricalRelInfo(const TCase& c, const TEngine& eng, int e) {
  const int n = c.Quantiles.Count;
  const bool nudgeOn = eng.NudgeOn();
  TBinCounts counts{};
  for (int j = 1; j <= MaxItems; ++j) {
    const TAssessRec* a = AssessmentOf(c, e, j);
    if (a == nullptr || a->Item == nullptr || !a->Valid) continue;
    const float r = a->Item->Realization;
    // Written as a negated comparison so that a NaN realisation is skipped too.
    if (!(r > MissingThreshold)) continue;
    ++counts[BinOf(r, a->Values.data(), n, nudgeOn)];
  }
  return EmpiricalInfoOfCounts(counts, c.Experts[e]->SeedCount, c.Quantiles);
}

// The statistic with N the minimum seed count when it is used.
float Statistic(const TCase& c, int e, float info) {
  // The minimum replaces only the factor N; info still rests on the expert's own seed count. With
  // a minimum of 10, an expert with 20 seeds gets half its usual statistic, and so no lower a
  // score.
  const long double seeds =
      c.Settings.UseMinSeedCount ? c.Settings.MinSeedCount : c.Experts[e]->SeedCount;
  return CalibrationStatistic(c.Settings.CalibrationPower, seeds, info);
}

}  // namespace

// Gives a bin from 1 to n + 1; a realisation equal to a quantile stays in the bin below it. With
// nudged quantiles 10, 20 and 30, 25 falls in bin 3 and 35 in bin 4.
int BinOf(float r, const float* values, int n, bool nudgeOn) {
  constexpr float kInf = std::numeric_limits<float>::infinity();
  float y[MaxQuantiles + 2];
  NudgedSequence(values, n, nudgeOn, -kInf, kInf, y);
  int k = 1;
  while (k <= n && IsClearlyGreater(r, y[k])) ++k;
  return k;
}

// Sums f * ln(f / mass) over the bins. Masses 0.05, 0.45, 0.45, 0.05 with counts 1, 4, 4, 1 of 10
// seeds give 0.2 * ln 2 + 0.8 * ln(0.889), about 0.0444.
float EmpiricalInfoOfCounts(const TBinCounts& counts, int seeds, const TQuantileSet& q) {
  const int n = q.Count;
  float info = 0.0f;
  if (seeds <= 0) return info;
  for (int k = 1; k <= n + 1; ++k) {
    // An empty bin adds nothing; without this test 0 * log(0) would turn the sum into NaN.
    if (counts[k] == 0) continue;
    const long double freq = static_cast<long double>(counts[k]) / seeds;
    const long double mass = q.Mass[k];
    info = ToFloat(info + freq * std::log(counts[k] / (seeds * mass)));
  }
  // Never negative: frequencies equal to the masses can sum to just below 0.
  return std::max(info, 0.0f);
}

float CalibrationStatistic(float power, long double seeds, float info) {
  // No seeds, no evidence: the statistic is 0 even when a realisation fell
  // into a bin of zero mass (equal levels), whose information is infinite and
  // would make 0 * inf a NaN calibration.
  if (seeds == 0) return 0.0f;
  // With power 1, 10 seeds and information 0.0444 this is about 0.888, which the coarse table for
  // three degrees of freedom scores as 0.82.
  return ToFloat(2.0L * power * seeds * info);
}

float NudgeInteger(const TEngine& eng, float x) { return NudgeInteger(x, eng.NudgeOn()); }

// Writes only y[1..n]. Requantile relies on this, as it sets x[0] before the call. The arrays must
// not overlap, because x[k - 1] is read after y[k - 1] has been written.
void NudgedSequence(const float* x, int n, bool nudgeOn, float lower, float upper, float* y) {
  for (int k = 1; k <= n; ++k) {
    const float v = NudgeInteger(x[k], nudgeOn);
    // A nudged value is kept only strictly between its original neighbours, or the outer bound at
    // either end. If 4.9999 would become 5 and the next quantile is 5, it stays 4.9999, so the two
    // do not merge.
    const bool kept = v > x[k] ? v < (k == n ? upper : x[k + 1]) : v > (k == 1 ? lower : x[k - 1]);
    y[k] = kept ? v : x[k];
  }
}

// The item's intrinsic range must be computed beforehand, as BayesianUpdate does, because it
// limits the first and last quantiles.
void NudgedQuantiles(const TAssessRec& a, int n, bool nudgeOn, float* y) {
  if (a.Item == nullptr) return NudgedQuantilesUnbounded(a, n, nudgeOn, y);
  NudgedSequence(a.Values.data(), n, nudgeOn, a.Item->IntrinsicLow, a.Item->IntrinsicHigh, y);
}

void NudgedQuantilesUnbounded(const TAssessRec& a, int n, bool nudgeOn, float* y) {
  constexpr float kInf = std::numeric_limits<float>::infinity();
  NudgedSequence(a.Values.data(), n, nudgeOn, -kInf, kInf, y);
}

// The cache is keyed by expert alone, so quantiles, realisations, seed counts and the nudge must
// not change while it is active. Slot ExpertCount + 1 is not cached and is worked out anew on each
// call.
float EmpiricalRelInfoValue(const TCase& c, const TEngine& eng, int e) {
  if (!RecordExists(c, e)) return 0.0f;
  TRunCache& cache = eng.State().Run;
  const bool cached = cache.Active && e <= c.ExpertCount;
  if (cached && cache.EmpKnown[e]) return cache.EmpInfo[e];
  const float info = ComputeEmpiricalRelInfo(c, eng, e);
  if (cached) {
    cache.EmpInfo[e] = info;
    cache.EmpKnown[e] = 1;
  }
  return info;
}

float EmpiricalRelInfo(TCase& c, const TEngine& eng, int e) {
  if (!RecordExists(c, e)) return 0.0f;
  const float info = EmpiricalRelInfoValue(c, eng, e);
  c.Experts[e]->EmpiricalInfo = info;
  return info;
}

float CalibrationTail(const TCase& c, int n, float statistic) {
  return CalibrationTail(c.Settings.ChiSquareNew, n, statistic);
}

float CalibrationTail(bool chiSquareNew, int n, float statistic) {
  if (chiSquareNew) return NewTail(n, statistic);
  if (n == 3) return OldTailThree(statistic);
  return OldTailRow(n, statistic);
}

// Goes from information to statistic to tail, and stores both the full score and the one cut at
// the significance level in the expert's record.
float CalibrationScore(TCase& c, const TEngine& eng, int e) {
  if (!RecordExists(c, e)) return 0.0f;
  TExpertRec& x = *c.Experts[e];
  const float info = EmpiricalRelInfo(c, eng, e);
  const float s = Statistic(c, e, info);
  TRunCache& cache = eng.State().Run;
  float tail;
  // A changed statistic, say from another power or minimum seed count, forces a new tail. The tail
  // method and the number of quantiles are not compared, so they must stay fixed while the cache
  // is active.
  if (cache.Active && e <= c.ExpertCount && cache.TailKnown[e] && cache.TailStatistic[e] == s) {
    tail = cache.Tail[e];
  } else {
    tail = CalibrationTail(c, c.Quantiles.Count, s);
    if (cache.Active && e <= c.ExpertCount) {
      cache.TailKnown[e] = 1;
      cache.TailStatistic[e] = s;
      cache.Tail[e] = tail;
    }
  }
  x.Calibration = tail;
  // A score equal to the level is kept; at a level of 0.05, a score of 0.03 becomes 0.
  x.CalibrationInWeight = tail >= c.Settings.SigLevelInForce ? tail : 0.0f;
  // Slot ExpertCount + 1 gets its score back uncut, whatever the significance level.
  return e == c.ExpertCount + 1 ? x.Calibration : x.CalibrationInWeight;
}

// Takes the least stored SeedCount over the experts and slot ExpertCount + 1. With no records at
// all the result is 32767.
Int32 UpdateMinSeedCount(TCase& c) {
  Int32 least = std::numeric_limits<Int16>::max();  // where the check starts it
  const int dm = c.ExpertCount + 1;
  for (int e = 1; e <= dm && e <= MaxExpertSlots; ++e) {
    if (c.Experts[e] == nullptr) continue;
    TExpertRec& x = *c.Experts[e];
    // This slot's counts are cleared and checked again before they enter the minimum; the other
    // slots count as stored. It comes last, so the minimum written to its record covers every slot
    // visited.
    if (e == dm) {
      x.ValidCount = 0;
      x.SeedCount = 0;
      CheckExpert(c, e);
    }
    least = std::min(least, x.SeedCount);
    if (e == dm) x.MinSeedCount = least;
  }
  c.Settings.MinSeedCount = least;
  return least;
}

}  // namespace orvane
