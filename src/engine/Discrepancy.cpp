// Discrepancy: the relative information of each expert's minimal-information
// distribution of an item to the decision maker's, and its means per record.
#include <cmath>

#include "case/Utils.h"
#include "engine/RunCalc.h"

namespace orvane {
namespace {

float ToFloat(long double x) { return static_cast<float>(x); }

// Breakpoints L, q1 .. qn, U of one distribution, on the logarithmic scale for
// a LOG item (no floor and no nudge here).
void Breakpoints(int n, std::span<const float> values, bool isLog, float upper, float lower,
                 float* out) {
  out[0] = lower;
  for (int k = 1; k <= n; ++k) out[k] = values[k];
  out[n + 1] = upper;
  if (!isLog) return;
  for (int k = 0; k <= n + 1; ++k) out[k] = ToFloat(std::log(static_cast<long double>(out[k])));
}

float Density(float mass, float upper, float lower) {
  return ToFloat(static_cast<long double>(mass) / ToFloat(static_cast<long double>(upper) - lower));
}

float AddSegment(float sum, float upper, float lower, float fa, float fb) {
  const float length = ToFloat(static_cast<long double>(upper) - lower);
  if (fa == 0) return sum;  // a bin without mass contributes nothing
  const long double term =
      static_cast<long double>(length) * fa * std::log(static_cast<long double>(fa) / fb);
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
  Breakpoints(n, a, isLog, upper, lower, x);
  Breakpoints(n, b, isLog, upper, lower, y);
  float sum = 0.0f;
  int j = 1;
  bool fromA = true;
  for (int k = 1; k <= n + 1; ++k) {
    const float fa = Density(mass[k], x[k], x[k - 1]);
    while (j <= n + 1 && y[j] < x[k]) {
      const float fb = Density(mass[j], y[j], y[j - 1]);
      sum = AddSegment(sum, y[j], fromA ? x[k - 1] : y[j - 1], fa, fb);
      ++j;
      fromA = false;
    }
    const int jj = j <= n + 1 ? j : n + 1;
    const float fb = Density(mass[jj], y[jj], y[jj - 1]);
    sum = AddSegment(sum, x[k], fromA ? x[k - 1] : y[jj - 1], fa, fb);
    fromA = true;
  }
  return sum;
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
      total = ToFloat(static_cast<long double>(total) + a->RelInfoToDm);
      ++all;
      if (IsSeed(*a->Item)) {
        seeds = ToFloat(static_cast<long double>(seeds) + a->RelInfoToDm);
        ++seedCount;
      }
    }
    if (all > 0) x.RelInfoToDmTotal = ToFloat(static_cast<long double>(total) / all);
    if (seedCount > 0) x.RelInfoToDmRealiz = ToFloat(static_cast<long double>(seeds) / seedCount);
  }
  if (dm <= MaxExpertSlots && c.Experts[dm] != nullptr) {
    c.Experts[dm]->RelInfoToDmTotal = 0.0f;
    c.Experts[dm]->RelInfoToDmRealiz = 0.0f;
  }
}

}  // namespace orvane
