// Bayesian updates: every expert's bin probabilities are revised with its hit
// counts on the seed items and its distribution is re-quantiled at the case's
// levels; the mode keeps a snapshot of the original quantiles to restore.
#include "engine/Bayes.h"

#include <algorithm>
#include <array>

#include "case/Utils.h"
#include "engine/Calibration.h"
#include "engine/Information.h"
#include "engine/Precision.h"
#include "engine/RunEngine.h"

namespace orvane {
namespace {

using Bins = std::array<float, MaxQuantiles + 2>;

// The expert's revised bin probabilities (c_k + 1) / (N + 1/p_k), normalised.
// Only the seed items a run scores count: an item excluded by filtering
// counts no more than a deleted one, whether or not it is set aside when the
// mode is switched on; and N is the number of hits counted here, not a seed
// count some earlier run (or a robustness analysis's reduced run) left.
Bins RevisedBins(const TCase& c, int e, bool nudgeOn) {
  const int n = c.Quantiles.Count;
  std::array<int, MaxQuantiles + 2> counts{};
  for (int j = 1; j <= MaxItems; ++j) {
    const TAssessRec* a = AssessmentOf(c, e, j);
    if (a == nullptr || a->Item == nullptr) break;
    const TItemRec& item = *a->Item;
    if (!item.HasRealization || !(item.Realization > MissingThreshold) || !a->Valid) continue;
    if (item.Filtered && c.ItemFilterOn) continue;
    float y[MaxQuantiles + 2];
    NudgedQuantiles(*a, n, nudgeOn, y);
    int k = 1;
    while (k <= n && !(item.Realization <= y[k])) ++k;
    ++counts[k];
  }
  int seeds = 0;
  for (int k = 1; k <= n + 1; ++k) seeds += counts[k];
  Bins p{};
  float sum = 0.0f;
  for (int k = 1; k <= n + 1; ++k) {
    p[k] = ToFloat((counts[k] + 1.0L) / (seeds + 1.0L / c.Quantiles.Mass[k]));
    sum = Add(sum, p[k]);
  }
  for (int k = 1; k <= n + 1; ++k) p[k] = ToFloat(Extended(p[k]) / sum);
  return p;
}

void Requantile(const TCase& c, TAssessRec& a, const Bins& p, bool nudgeOn) {
  const int n = c.Quantiles.Count;
  std::array<float, MaxQuantiles + 2> x{};
  x[0] = a.Item->IntrinsicLow;
  NudgedQuantiles(a, n, nudgeOn, x.data());
  x[n + 1] = a.Item->IntrinsicHigh;
  float cum = 0.0f;
  int i = 0;
  for (int m = 1; m <= n; ++m) {
    const float level = c.Quantiles.Levels[m];
    float keptCum;
    int keptI;
    do {
      keptCum = cum;
      keptI = i;
      ++i;
      cum = Add(cum, p[i]);
    } while (!(cum > level) && i < n + 1);
    const long double density = p[i] / (Extended(x[i]) - x[i - 1]);
    // The level is reached in bin i, so its quantile lies there; the single
    // sum `cum` can overshoot by a unit in its last place, which the
    // interpolation would carry out of the bin, even out of the range.
    a.Values[m] = std::clamp(ToFloat(x[i] - (Extended(cum) - level) / density),
                             std::min(x[i - 1], x[i]), std::max(x[i - 1], x[i]));
    cum = keptCum;
    i = keptI;
  }
}

}  // namespace

void BayesianUpdate(TCase& c, const TEngine& eng) {
  ComputeAllIntrinsicRanges(c, eng);
  const bool nudgeOn = eng.NudgeOn();
  for (int e = 1; e <= c.ExpertCount; ++e) {
    if (c.Experts[e] == nullptr) continue;
    const Bins p = RevisedBins(c, e, nudgeOn);
    for (int j = 1; j <= MaxItems; ++j) {
      TAssessRec* a = AssessmentOf(c, e, j);
      if (a == nullptr || a->Item == nullptr) break;
      if (a->Valid) Requantile(c, *a, p, nudgeOn);
    }
  }
}

bool SwitchBayesianOn(TCase& c, TEngine& eng) {
  c.Settings.BayesianUpdates = true;
  if (c.ExpertCount == 0) CheckAll(c);
  // The update reaches every assessment through the map, which only RUN
  // builds: after the Calculate check alone, or after items were added, moved
  // or removed, it would read the wrong records or none.
  BuildAssessMap(c);
  if (!TakeSnapshot(c)) {
    c.Settings.BayesianUpdates = false;
    return false;
  }
  BayesianUpdate(c, eng);
  c.Settings.InfoCacheValid = false;
  return true;
}

void SwitchBayesianOff(TCase& c) {
  RestoreSnapshot(c);
  c.Settings.BayesianUpdates = false;
}

}  // namespace orvane
