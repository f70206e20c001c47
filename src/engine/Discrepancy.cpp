// Discrepancy: the relative information of each expert's minimal-information
// distribution of an item to the decision maker's, and its means per record.
#include "engine/Discrepancy.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "case/Utils.h"
#include "engine/Precision.h"

namespace orvane {
namespace {

// Breakpoints L, q1 .. qn, U of one distribution, on the logarithmic scale for
// a LOG item (no floor and no nudge here), in units of `unit`.
void Breakpoints(int n, std::span<const float> values, bool isLog, float upper, float lower,
                 long double unit, float* out) {
  out[0] = lower;
  for (int k = 1; k <= n; ++k) out[k] = values[k];
  out[n + 1] = upper;
  for (int k = 0; k <= n + 1; ++k) {
    const long double x = isLog ? std::log(Extended(out[k])) : out[k];
    out[k] = ToFloat(x * unit);
  }
}

// The relative information does not depend on the unit of the working scale:
// a range wider than the largest single (values near +-3.4e38), whose widths
// would overflow, is measured in the power of two that brings it just below
// (2^126 to 2^127), so that small widths keep their digits. Every other
// range keeps unit 1, and so the very same numbers.
long double UnitOf(bool isLog, float upper, float lower) {
  const long double range =
      isLog ? std::log(Extended(upper)) - std::log(Extended(lower)) : Extended(upper) - lower;
  if (!(range > std::numeric_limits<float>::max())) return 1.0L;
  return std::ldexp(1.0L, 126 - std::ilogb(range));
}

// In single precision, as the rule has it; a bin so narrow (next to the
// smallest single) that its density overflows a single keeps the density in
// 80 bits, since the term length * f * ln(f / g) it enters stays finite.
long double Density(float mass, float upper, float lower) {
  const long double f = Extended(mass) / ToFloat(Extended(upper) - lower);
  const float rounded = ToFloat(f);
  return std::isinf(rounded) ? f : rounded;
}

// A segment of no length adds nothing, whatever the densities on it (the bin
// of no width that has one has an infinite density).
float AddSegment(float sum, float upper, float lower, long double fa, long double fb) {
  const float length = ToFloat(Extended(upper) - lower);
  if (fa == 0 || !(length > 0)) return sum;  // a bin without mass contributes nothing
  const long double term = Extended(length) * fa * std::log(fa / fb);
  return ToFloat(sum + term);
}

int LastExpertSlot(const TCase& c, int limit) {
  int e = 0;
  while (e < limit && c.Experts[e + 1] != nullptr) ++e;
  return e;
}

bool IsSeed(const TItemRec& item) {
  return item.HasRealization && item.Realization > MissingThreshold;
}

}  // namespace

float RelInfoBetween(int n, std::span<const float> mass, std::span<const float> a, bool isLog,
                     float upper, float lower, std::span<const float> b) {
  float x[MaxQuantiles + 2];
  float y[MaxQuantiles + 2];
  const long double unit = UnitOf(isLog, upper, lower);
  Breakpoints(n, a, isLog, upper, lower, unit, x);
  Breakpoints(n, b, isLog, upper, lower, unit, y);
  float sum = 0.0f;
  int j = 1;
  bool fromA = true;
  for (int k = 1; k <= n + 1; ++k) {
    const long double fa = Density(mass[k], x[k], x[k - 1]);
    while (j <= n + 1 && y[j] < x[k]) {
      const long double fb = Density(mass[j], y[j], y[j - 1]);
      sum = AddSegment(sum, y[j], fromA ? x[k - 1] : y[j - 1], fa, fb);
      ++j;
      fromA = false;
    }
    const int jj = j <= n + 1 ? j : n + 1;
    const long double fb = Density(mass[jj], y[jj], y[jj - 1]);
    sum = AddSegment(sum, x[k], fromA ? x[k - 1] : y[jj - 1], fa, fb);
    fromA = true;
  }
  // Never negative: for two distributions close to each other the rounded
  // terms of both signs can sum to just below 0.
  return std::max(sum, 0.0f);
}

void ClearDiscrepancies(TCase& c) {
  for (int e = 1; e <= MaxExpertSlots && c.Experts[e] != nullptr; ++e) {
    c.Experts[e]->RelInfoToDmTotal = MissingThreshold;
    c.Experts[e]->RelInfoToDmRealiz = MissingThreshold;
  }
}

TRunCode Discrepancies(TCase& c) {
  const int dm = c.ExpertCount + 1;
  const int last = LastExpertSlot(c, MaxExperts);
  const int n = c.Quantiles.Count;
  for (int e = 1; e <= last; ++e) {
    if (e == dm) continue;
    for (int j = 1; j <= MaxItems; ++j) {
      TAssessRec* a = AssessmentOf(c, e, j);
      if (a == nullptr || a->Item == nullptr) continue;
      a->RelInfoToDm = 0.0f;
      const TAssessRec* d = AssessmentOf(c, dm, j);
      if (d == nullptr || !a->Valid || !d->Valid) continue;
      const TItemRec& item = *a->Item;
      a->RelInfoToDm = RelInfoBetween(n, c.Quantiles.Mass, a->Values, IsLogScale(item.Scale.str()),
                                      item.IntrinsicHigh, item.IntrinsicLow, d->Values);
    }
  }
  return RunOk;
}

void MeanDiscrepancies(TCase& c) {
  const int dm = c.ExpertCount + 1;
  const int last = LastExpertSlot(c, MaxExperts);
  for (int e = 1; e <= last; ++e) {
    if (e == dm) continue;
    TExpertRec& x = *c.Experts[e];
    x.RelInfoToDmTotal = 0.0f;
    x.RelInfoToDmRealiz = 0.0f;
    float total = 0.0f, seeds = 0.0f;
    int all = 0, seedCount = 0;
    for (int j = 1; j <= MaxItems; ++j) {
      const TAssessRec* a = AssessmentOf(c, e, j);
      if (a == nullptr || a->Item == nullptr || !a->Valid) continue;
      total = Add(total, a->RelInfoToDm);
      ++all;
      if (IsSeed(*a->Item)) {
        seeds = Add(seeds, a->RelInfoToDm);
        ++seedCount;
      }
    }
    if (all > 0) x.RelInfoToDmTotal = ToFloat(Extended(total) / all);
    if (seedCount > 0) x.RelInfoToDmRealiz = ToFloat(Extended(seeds) / seedCount);
  }
  if (dm <= MaxExpertSlots && c.Experts[dm] != nullptr) {
    c.Experts[dm]->RelInfoToDmTotal = 0.0f;
    c.Experts[dm]->RelInfoToDmRealiz = 0.0f;
  }
}

}  // namespace orvane
