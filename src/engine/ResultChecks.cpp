#include "engine/ResultChecks.h"

#include <algorithm>
#include <cmath>

#include "case/Utils.h"

namespace orvane {
namespace {

using Found = std::optional<TInvalidResult>;

Found Broken(int e, int j, const char* rule) { return TInvalidResult{e, j, rule}; }

bool NonNegative(float x) { return std::isfinite(x) && x >= 0; }

// The range of item j holds every quantile of the experts' valid assessments,
// as given and as the engine reads them (whole numbers nudged), and the
// realisation.
Found CheckRange(const TCase& c, const TEngine& eng, int j, bool everyAssessment) {
  const TItemRec& item = *c.Items[j];
  // A filtered item takes no part in a run (the check passes its assessments
  // unread); the robustness analysis on items leaves such marks in place.
  if (item.Filtered && c.ItemFilterOn) return std::nullopt;
  const float low = item.IntrinsicLow;
  const float high = item.IntrinsicHigh;
  const int n = c.Quantiles.Count;
  bool used = false;
  for (int e = 1; e <= c.ExpertCount; ++e) {
    const TAssessRec* a = AssessmentOf(c, e, j);
    if (a == nullptr || a->Item == nullptr || !a->Valid) continue;
    used = true;
    if (!everyAssessment) break;
    float y[MaxQuantiles + 2];
    NudgedQuantiles(*a, n, eng.NudgeOn(), y);
    for (int k = 1; k <= n; ++k) {
      const float v = a->Values[k];
      const float read = y[k];
      if (!(low <= std::min(v, read) && std::max(v, read) <= high))
        return Broken(e, j, "the intrinsic range leaves out a quantile");
    }
  }
  if (!used) return std::nullopt;  // nothing was computed on the range
  if (!(std::isfinite(low) && std::isfinite(high) && low < high))
    return Broken(0, j, "the intrinsic range is empty or not finite");
  if (IsSeedItem(item) && !(low <= item.Realization && item.Realization <= high))
    return Broken(0, j, "the intrinsic range leaves out the realisation");
  return std::nullopt;
}

Found CheckDmAssessment(const TCase& c, int dm, int j) {
  const TAssessRec* d = AssessmentOf(c, dm, j);
  if (d == nullptr || d->Item == nullptr) return std::nullopt;
  const TItemRec& item = *d->Item;
  const int n = c.Quantiles.Count;
  // A DM that copies its sole expert copies an incomplete assessment too,
  // which is shown as missing.
  for (int k = 1; k <= n; ++k) {
    if (!IsNotMarker(d->Values[k])) return std::nullopt;
  }
  for (int k = 1; k <= n; ++k) {
    const float v = d->Values[k];
    if (!std::isfinite(v)) return Broken(dm, j, "a quantile of the decision maker is not finite");
    if (k > 1 && v < d->Values[k - 1])
      return Broken(dm, j, "the decision maker's quantiles decrease");
    if (!(item.IntrinsicLow <= v && v <= item.IntrinsicHigh))
      return Broken(dm, j, "a quantile of the decision maker lies outside the intrinsic range");
  }
  if (d->Valid && !NonNegative(d->RelInfo))
    return Broken(dm, j, "the decision maker's information is negative or not finite");
  return std::nullopt;
}

Found CheckAssessments(const TCase& c, int e) {
  const bool itemWeights = c.Settings.WeightMethod == WeightItem;
  for (int j = 1; j <= MaxItems && c.Items[j]; ++j) {
    const TAssessRec* a = AssessmentOf(c, e, j);
    if (a == nullptr || a->Item == nullptr || !a->Valid) continue;
    if (!NonNegative(a->RelInfo)) return Broken(e, j, "an information is negative or not finite");
    if (itemWeights && !(NonNegative(a->ItemWeight) && NonNegative(a->ItemWeightNorm)))
      return Broken(e, j, "an item weight is negative or not finite");
  }
  return std::nullopt;
}

// A weight or score that the run stores, or the marker of none.
bool WeightOrNone(float x) { return NonNegative(x) || !IsNotMarker(x); }

Found CheckRecord(const TCase& c, int e, bool everyAssessment) {
  const TExpertRec& x = *c.Experts[e];
  if (!(x.Calibration >= 0 && x.Calibration <= 1))
    return Broken(e, 0, "the calibration score is not a probability");
  // A realisation in a bin the expert gave no mass (equal levels) has an
  // infinite empirical information, rightly: its calibration is 0.
  if (!(x.EmpiricalInfo >= 0) || !NonNegative(x.MeanInfoRealiz) || !NonNegative(x.MeanInfoTotal))
    return Broken(e, 0, "a mean information is negative or not finite");
  if (!WeightOrNone(x.UnnormWeight) || !NonNegative(x.NormWeightDm) || !WeightOrNone(x.UserWeight))
    return Broken(e, 0, "a weight is negative or not finite");
  if (!WeightOrNone(x.RelInfoToDmTotal) || !WeightOrNone(x.RelInfoToDmRealiz))
    return Broken(e, 0, "a relative information to the decision maker is negative or not finite");
  return everyAssessment ? CheckAssessments(c, e) : std::nullopt;
}

}  // namespace

std::optional<TInvalidResult> FindInvalidResult(const TCase& c, const TEngine& eng,
                                                bool everyAssessment) {
  const int dm = c.ExpertCount + 1;
  for (int j = 1; j <= MaxItems && c.Items[j]; ++j) {
    if (Found f = CheckRange(c, eng, j, everyAssessment)) return f;
  }
  for (int e = 1; e <= c.ExpertCount; ++e) {
    if (!c.Experts[e]) continue;
    if (Found f = CheckRecord(c, e, everyAssessment)) return f;
  }
  if (dm <= MaxExpertSlots && c.Experts[dm]) {
    for (int j = 1; j <= MaxItems && c.Items[j]; ++j) {
      if (Found f = CheckDmAssessment(c, dm, j)) return f;
    }
    if (Found f = CheckRecord(c, dm, true)) return f;
  }
  return std::nullopt;
}

std::optional<TInvalidResult> FindRangeProblem(const TCase& c, const TEngine& eng) {
  for (int j = 1; j <= MaxItems && c.Items[j]; ++j) {
    if (Found f = CheckRange(c, eng, j, true)) return f;
  }
  return std::nullopt;
}

TPrecisionProblem ProblemOf(const TCase& c, const TInvalidResult& r) {
  TPrecisionProblem p;
  if (r.Expert >= 1 && r.Expert <= MaxExpertSlots && c.Experts[r.Expert]) {
    p.ExpertId = c.Experts[r.Expert]->Id.str();
    p.IsDecisionMaker = r.Expert > c.ExpertCount;
  }
  if (r.Item >= 1 && r.Item <= MaxItems && c.Items[r.Item]) p.ItemId = c.Items[r.Item]->Id.str();
  p.What = r.Rule;
  return p;
}

}  // namespace orvane
