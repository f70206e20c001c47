// Calibration: the nudge of whole numbers as the engine reads quantiles, the
// bins the realisations fall in, the empirical relative information of the
// bin counts and its chi-square tail, the experts' and the DM's calibration.
#pragma once

#include <array>
#include <cmath>
#include <limits>

#include "case/Globals.h"
#include "engine/Precision.h"

namespace orvane {

struct TEngine;

// A decision-maker name containing this text switches the integer nudge off.
inline constexpr const char* NudgeOffMark = "vorpx";

// A whole number x becomes x + x*1e-5 (1e-5 for 0), rounded to float, while the
// nudge is on; anything else is returned unchanged.
inline float NudgeInteger(float x, bool nudgeOn) {
  if (!nudgeOn || !std::isfinite(x) || std::trunc(x) != x) return x;
  if (x == 0) return 1e-5f;
  const float nudged = ToFloat(Extended(x) + x * 1e-5L);
  // Whole numbers near the end of the single range would leave it: they stay
  // at the largest finite single of their sign.
  if (std::isinf(nudged)) return std::copysign(std::numeric_limits<float>::max(), x);
  return nudged;
}
float NudgeInteger(const TEngine& eng, float x);

// The values x[1..n] of one assessment, ascending, as the engine reads them:
// each through NudgeInteger, except that a whole number keeps its value where
// the nudge would carry it to or past the next value (the previous one for a
// negative number, which moves down), or past `upper` (`lower`) beyond the
// last (first) value. Every float from 2^24 up is whole, and quantiles a few
// units in the last place apart would otherwise come out in the wrong order.
// Writes y[1..n].
void NudgedSequence(const float* x, int n, bool nudgeOn, float lower, float upper, float* y);
// An assessment's quantiles as read within its item's intrinsic range (which
// the range's own computation, unbounded, leaves them inside anyway; Bayesian
// updates can move them next to its ends).
void NudgedQuantiles(const TAssessRec& a, int n, bool nudgeOn, float* y);
void NudgedQuantilesUnbounded(const TAssessRec& a, int n, bool nudgeOn, float* y);
// y[1] and y[n] of NudgedQuantilesUnbounded alone.
inline float NudgedFirst(const TAssessRec& a, int n, bool nudgeOn) {
  const float x = a.Values[1];
  const float v = NudgeInteger(x, nudgeOn);
  return v > x && n > 1 && !(v < a.Values[2]) ? x : v;
}
inline float NudgedLast(const TAssessRec& a, int n, bool nudgeOn) {
  const float x = a.Values[n];
  const float v = NudgeInteger(x, nudgeOn);
  return v < x && n > 1 && !(v > a.Values[n - 1]) ? x : v;
}

// The empirical relative information of record e's bin counts on the seed
// items; stored in EmpiricalInfo and returned.
float EmpiricalRelInfo(TCase& c, const TEngine& eng, int e);
// The same value without storing it.
float EmpiricalRelInfoValue(const TCase& c, const TEngine& eng, int e);

// The chi-square tail of the statistic for n quantiles ("New" or "Old" after
// Settings.ChiSquareNew).
float CalibrationTail(const TCase& c, int n, float statistic);

// Calibration of record e (1 .. ExpertCount + 1); CalibrationInWeight for an
// expert, Calibration for the DM; 0 when the record does not exist.
float CalibrationScore(TCase& c, const TEngine& eng, int e);

// The smallest SeedCount over the experts and the DM (whose counts are redone).
Int32 UpdateMinSeedCount(TCase& c);

// Bin counts of realisations, [1..n+1].
using TBinCounts = std::array<int, MaxQuantiles + 2>;
// The bin of a realisation among the quantiles values[1..n]: the first
// quantile it does not clearly exceed (n + 1 when it exceeds them all).
int BinOf(float r, const float* values, int n, bool nudgeOn);
// The empirical relative information of bin counts over `seeds` seed items.
float EmpiricalInfoOfCounts(const TBinCounts& counts, int seeds, const TQuantileSet& q);
// The calibration statistic 2 * power * N * I (0 without seeds).
float CalibrationStatistic(float power, long double seeds, float info);
// CalibrationTail with the chi-square variant given.
float CalibrationTail(bool chiSquareNew, int n, float statistic);

}  // namespace orvane
