/*
 * Counts the experts that carry weight under the case's weight method and recovers a reduced
 * decision maker's calibration from its combined score; both only read the records.
 */
#include "engine/RunSummary.h"

#include <limits>

namespace orvane {

namespace {

bool HasItemWeight(const TExpertRec& x) {
  // The scan ends at the first empty slot, so the assessments must stand without gaps.
  for (int a = 1; a <= MaxAssessments && x.Assess[a]; ++a)
    if (x.Assess[a]->Item != nullptr && x.Assess[a]->ItemWeight > 0) return true;
  return false;
}

}  // namespace

float RobustCalibration(const TRobustRec& r, bool onItems) {
  // Tested before the floor below; otherwise a zero on items would become 1e-9.
  if (r.RelInfoRealiz == 0.0f) return std::numeric_limits<float>::quiet_NaN();
  long double info = r.RelInfoRealiz;
  if (onItems && info < 1e-9L) info = 1e-9L;
  return static_cast<float>(r.CombinedScore / info);
}

int ExpertsWithWeight(const TCase& c) {
  int n = 0;
  for (int e = 1; e <= c.ExpertCount; ++e) {
    const TExpertRec* x = c.Experts[e].get();
    if (x == nullptr) continue;
    switch (c.Settings.WeightMethod) {
      case WeightItem:
        n += HasItemWeight(*x);
        break;
      case WeightGlobal:
        n += x->UnnormWeight > 0;
        break;
      default:
        n += x->UserWeight > 0;
        break;
    }
  }
  return n;
}

}  // namespace orvane
