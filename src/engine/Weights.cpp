// Weights of the experts: scores, global weights (handed to the caller for
// the side file), item weights, the check and completion of user weights,
// equal weights, and the restatement of every weight with the decision maker after a run.
#include "engine/Weights.h"

#include <cmath>
#include <string>
#include <vector>

#include "case/Utils.h"
#include "engine/Calibration.h"
#include "engine/EngineState.h"
#include "engine/Information.h"
#include "engine/Precision.h"
#include "engine/RunEngine.h"

namespace orvane {
namespace {

// The marker stored in UserWeight where no normalised weight without the DM applies.
constexpr float kNoUserWeight = MissingThreshold - MissingTolerance;

// Items are counted up to the first empty slot, so they must stand without gaps. The limit is
// tested first, which keeps the look-ahead within slot `MaxItems`.
int ItemCount(const TCase& c) {
  int j = 0;
  while (j < MaxItems && c.Items[j + 1] != nullptr) ++j;
  return j;
}

std::vector<float> ExpertUnnormWeights(const TCase& c) {
  // Slot 0 stays unused so that the index is the expert number; an empty expert slot keeps the
  // weight 0.
  std::vector<float> w(c.ExpertCount + 1, 0.0f);
  for (int e = 1; e <= c.ExpertCount; ++e) {
    if (c.Experts[e] != nullptr) w[e] = c.Experts[e]->UnnormWeight;
  }
  return w;
}

// The weights of the side file, handed to the caller: within a run they are
// kept once at its end, so the optimisation's many computations cost nothing.
void SideFile(const TCase& c, TEngine& eng) {
  TEngineState& st = eng.State();
  if (st.DeferWeightsFile) {
    // A later pass overwrites this copy, so the end of the run hands on the weights of the last
    // pass that got here.
    st.PendingWeights = ExpertUnnormWeights(c);
    st.WeightsPending = true;
    return;
  }
  eng.LastGlobalWeights = ExpertUnnormWeights(c);
}

// The weight scores of the experts at the level in force, computed once for a
// pass over the items (they do not change within it).
std::vector<float> CalibrationsInWeight(TCase& c, const TEngine& eng) {
  std::vector<float> cal(c.ExpertCount + 1, 0.0f);
  for (int e = 1; e <= c.ExpertCount; ++e) cal[e] = CalibrationScore(c, eng, e);
  return cal;
}

// True when item j was assessed and its valid assessors' weights sum to 0.
bool NoWeightOnItem(const TCase& c, int j) {
  float sum = 0.0f;
  bool assessed = false;
  for (int e = 1; e <= c.ExpertCount; ++e) {
    const TAssessRec* a = AssessmentOf(c, e, j);
    if (a == nullptr || a->Item == nullptr) continue;
    // Invalid assessments add nothing to the sum but can still mark the item as assessed, so an
    // item with invalid assessments alone gives true.
    if (a->Valid) sum = Add(sum, c.Experts[e]->UnnormWeight);
    if (a->Item == c.Items[j].get()) assessed = true;
  }
  return assessed && IsNearlyEqual(sum, 0);
}

// Built on the first request and then reused, so the validity of assessments must not change while
// the list is in use. `TRunCache::Start` replaces the lists for the next run.
const TItemAssessors& AssessorsOf(const TCase& c, TItemAssessors& list, int j) {
  if (list.Built) return list;
  list.Valid.clear();
  list.Assessed = false;
  for (int e = 1; e <= c.ExpertCount; ++e) {
    const TAssessRec* a = AssessmentOf(c, e, j);
    if (a == nullptr || a->Item == nullptr) continue;
    if (a->Valid) list.Valid.push_back(e);
    if (a->Item == c.Items[j].get()) list.Assessed = true;
  }
  list.Built = true;
  return list;
}

// The same test on the run's list of valid assessors. A float sum of weights
// that are all at least 0 is 0 exactly when every weight is 0, so with such
// weights the scan stops at the first weighted assessor.
bool NoWeightOnItem(const TCase& c, const TItemAssessors& list, bool weightsNonNegative) {
  if (!list.Assessed) return false;
  if (weightsNonNegative) {
    for (int e : list.Valid) {
      if (c.Experts[e]->UnnormWeight > 0) return false;
    }
    return true;
  }
  float sum = 0.0f;
  for (int e : list.Valid) sum = Add(sum, c.Experts[e]->UnnormWeight);
  return IsNearlyEqual(sum, 0);
}

bool WeightsNonNegative(const TCase& c) {
  for (int e = 1; e <= c.ExpertCount; ++e) {
    // Written as a negated comparison so that a NaN weight also gives false and sends the item
    // test to the full sum.
    if (!(c.Experts[e]->UnnormWeight >= 0)) return false;
  }
  return true;
}

}  // namespace

float ExpertScore(TCase& c, const TEngine& eng, int e) {
  const float calibration = CalibrationScore(c, eng, e);
  const float information = MeanInformation(c, eng, e);
  return ToFloat(Extended(calibration) * information);
}

float ItemScore(TCase& c, const TEngine& eng, int e, int j) {
  const float information = ItemInformationOf(c, eng, e, j);
  const float calibration = CalibrationScore(c, eng, e);
  return ToFloat(Extended(information) * calibration);
}

TRunCode GlobalWeights(TCase& c, TEngine& eng) {
  float total = 0.0f;
  for (int e = 1; e <= c.ExpertCount; ++e) {
    const float s = ExpertScore(c, eng, e);
    c.Experts[e]->UnnormWeight = s;
    total = Add(total, s);
  }
  if (total == 0) return ErrAllWeightsZero;
  TRunCode code = RunOk;
  TRunCache& cache = eng.State().Run;
  const bool nonNegative = WeightsNonNegative(c);
  for (int j = 1; j <= MaxItems && c.Items[j] != nullptr; ++j) {
    const bool zero = cache.Active
                          ? NoWeightOnItem(c, AssessorsOf(c, cache.Assessors[j], j), nonNegative)
                          : NoWeightOnItem(c, j);
    if (zero) code = ItemCode(j);
  }
  for (int e = 1; e <= c.ExpertCount; ++e) {
    TExpertRec& x = *c.Experts[e];
    x.UserWeight = ToFloat(Extended(x.UnnormWeight) / total);
  }
  SideFile(c, eng);
  return code;
}

TRunCode ItemWeights(TCase& c, TEngine& eng) {
  const std::vector<float> calibration = CalibrationsInWeight(c, eng);
  for (int i = 1; i <= MaxItems && c.Items[i] != nullptr; ++i) {
    float sum = 0.0f;
    for (int e = 1; e <= c.ExpertCount; ++e) {
      TAssessRec* a = AssessmentOf(c, e, i);
      if (a == nullptr || a->Item == nullptr) continue;
      // ItemScore with the expert's calibration of this pass.
      const float information = ItemInformationOf(c, eng, e, i);
      a->ItemWeight = ToFloat(Extended(information) * calibration[e]);
      sum = Add(sum, a->ItemWeight);
    }
    if (sum == 0) return ErrAllWeightsZero;
    for (int e = 1; e <= c.ExpertCount; ++e) {
      TAssessRec* a = AssessmentOf(c, e, i);
      if (a == nullptr || a->Item == nullptr) continue;
      a->ItemWeightNorm = ToFloat(Extended(a->ItemWeight) / sum);
    }
  }
  return RunOk;
}

TWeightsFailure WeightsFailureOf(const TCase& c, TRunCode code, float level) {
  TWeightsFailure f;
  f.Code = code;
  f.Level = level;
  if (code > 0) {
    f.Item = code;
  } else if (code == ErrAllWeightsZero && c.Settings.WeightMethod == WeightItem) {
    // ItemWeights stops at the first item whose weights sum to 0.
    for (int i = 1; i <= MaxItems && c.Items[i] != nullptr && f.Item == 0; ++i) {
      float sum = 0.0f;
      for (int e = 1; e <= c.ExpertCount; ++e) {
        const TAssessRec* a = AssessmentOf(c, e, i);
        if (a != nullptr && a->Item != nullptr) sum = Add(sum, a->ItemWeight);
      }
      if (sum == 0) f.Item = i;
    }
  }
  if (f.Item >= 1 && f.Item <= MaxItems && c.Items[f.Item] != nullptr)
    f.ItemId = std::string(TrimSpaces(c.Items[f.Item]->Id.str()));
  return f;
}

bool CheckUserWeights(TCase& c, TRunCode& code) {
  code = RunOk;
  float sum = 0.0f;
  int given = 0;
  int missing = 0;
  for (int e = 1; e <= c.ExpertCount; ++e) {
    const float w = c.Experts[e]->UserWeight;
    if (!IsNotMarker(w)) {
      ++missing;
      continue;
    }
    if (w == 1.0f) {
      code = ErrUserWeightOne;
      return false;
    }
    if (w > 1.0f || w < 0.0f) {
      code = ErrUserWeightOutside;
      return false;
    }
    sum = Add(sum, w);
    ++given;
  }
  if (given == 0) {
    code = ErrNoUserWeights;
    return false;
  }
  if ((std::fabs(Extended(sum) - 1) > 1e-5L && missing == 0) || sum > 1.0f) {
    code = ErrUserWeightSum;
    return false;
  }
  if (missing > 0) {
    const float share = ToFloat((1.0L - sum) / missing);
    for (int e = 1; e <= c.ExpertCount; ++e) {
      if (!IsNotMarker(c.Experts[e]->UserWeight)) c.Experts[e]->UserWeight = share;
    }
  }
  return true;
}

void EqualWeights(TCase& c) {
  // Keeps the division below from a count of 0.
  if (c.ExpertCount <= 0) return;
  const float share = ToFloat(1.0L / c.ExpertCount);
  for (int e = 1; e <= c.ExpertCount; ++e) c.Experts[e]->UserWeight = share;
}

void FinishWeights(TCase& c, TEngine& eng) {
  UpdateMinSeedCount(c);
  const int dm = c.ExpertCount + 1;
  const Int16 method = c.Settings.WeightMethod;
  const bool itemWeights = method == WeightItem;
  const int items = ItemCount(c);
  if (itemWeights) {
    const float dmCalibration = CalibrationScore(c, eng, dm);
    for (int i = 1; i <= items; ++i) {
      TAssessRec* d = AssessmentOf(c, dm, i);
      if (d != nullptr && d->Item != nullptr) {
        // ItemScore of the DM, its calibration computed once for all items.
        const float information = ItemInformationOf(c, eng, dm, i);
        d->ItemWeight = ToFloat(Extended(information) * dmCalibration);
      }
      float sum = 0.0f;
      for (int e = 1; e <= dm; ++e) {
        const TAssessRec* a = AssessmentOf(c, e, i);
        if (a != nullptr && a->Item != nullptr) sum = Add(sum, a->ItemWeight);
      }
      c.Items[i]->ItemWeightSum = sum;
    }
  }
  float total = 0.0f;
  for (int e = 1; e <= dm; ++e) {
    TExpertRec& x = *c.Experts[e];
    const float w = (method == WeightGlobal && e < dm) ? x.UnnormWeight : ExpertScore(c, eng, e);
    x.UnnormWeight = w;
    total = Add(total, w);
    if (itemWeights || e == dm) x.UserWeight = kNoUserWeight;
  }
  for (int e = 1; e <= dm; ++e) {
    TExpertRec& x = *c.Experts[e];
    x.NormWeightDm = total == 0 ? 0.0f : ToFloat(Extended(x.UnnormWeight) / total);
    if (!itemWeights) continue;
    for (int i = 1; i <= MaxItems; ++i) {
      TAssessRec* a = AssessmentOf(c, e, i);
      if (a == nullptr) break;
      if (a->Item == nullptr) continue;
      const float itemSum = a->Item->ItemWeightSum;
      a->ItemWeightNorm = itemSum == 0 ? 0.0f : ToFloat(Extended(a->ItemWeight) / itemSum);
    }
  }
}

}  // namespace orvane
