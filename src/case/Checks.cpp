// The check of the assessments before a run: marks every assessment valid or
// not, counts valid and seed assessments and seed items, and reports the first
// problem as a negative code with its position in CheckedExpert/CheckedSlot.
#include "case/Checks.h"

#include <algorithm>

#include "case/Utils.h"

namespace orvane {

namespace {

// Checks the quantile values of one assessment; sets `a.Valid` and returns 0
// or the error code the values give for the record in slot e.
int CheckValues(const TCase& c, int e, TAssessRec& a) {
  const int nq = std::clamp<int>(c.Quantiles.Count, 0, MaxQuantiles);
  const bool logScale = IsLogScale(a.Item->Scale);
  const bool isExpert = e <= c.ExpertCount;
  for (int k = 1; k <= nq; ++k) {
    const float v = a.Values[k];
    if (!IsNotMarker(v)) {
      a.Valid = false;
      return 0;
    }
    if (v <= 0 && logScale) {
      a.Valid = false;
      if (isExpert) return -8;
      // A decision maker's record goes on to the increase test.
    }
    if (k >= 2 && !(v > a.Values[k - 1])) {
      a.Valid = false;
      if (isExpert || c.ExpertCount == 0) return -4;
    }
  }
  return 0;
}

}  // namespace

bool DecisionMakerValuesValid(const float* values, int n, bool logScale) {
  // CheckValues for a record after the experts: the test goes on past a value
  // at or below zero on the LOG scale and past a decrease, stopping only at a
  // missing value.
  bool valid = true;
  for (int k = 1; k <= n; ++k) {
    const float v = values[k];
    if (!IsNotMarker(v)) return false;
    if (v <= 0 && logScale) valid = false;
    if (k >= 2 && !(v > values[k - 1])) valid = false;
  }
  return valid;
}

namespace {

int CountSeedItems(const TCase& c) {
  int n = 0;
  for (int i = 1; i <= MaxItems && c.Items[i]; ++i) {
    if (IsSeedItem(*c.Items[i])) ++n;
  }
  return n;
}

}  // namespace

int CheckExpert(TCase& c, int e) {
  c.CheckedSlot = 0;
  if (e < 1 || e > MaxExpertSlots || !c.Experts[e]) return 0;
  TExpertRec& x = *c.Experts[e];
  int n = 0;
  int result = 0;
  for (int i = 1; i <= MaxAssessments; ++i) {
    if (!x.Assess[i]) continue;
    TAssessRec& a = *x.Assess[i];
    a.Valid = false;
    if (!a.Item) {
      if (i == 1) result = -3;
      break;
    }
    c.CheckedSlot = static_cast<Int16>(i);
    a.Valid = true;
    const TItemRec& item = *a.Item;
    if (!(c.ItemFilterOn && item.Filtered)) {
      if (item.Id.empty()) return -2;
      result = CheckValues(c, e, a);
      if (IsSeedItem(item)) {
        ++c.Settings.SeedAssessCount;
        if (a.Valid) ++x.SeedCount;
      }
      if (a.Valid) ++x.ValidCount;
    }
    if (result < 0) break;
    if (a.Valid) ++n;
  }
  return result < 0 ? result : n;
}

int CheckAll(TCase& c) {
  for (int i = 1; i <= MaxExperts; ++i) {
    if (c.Experts[i] && c.Experts[i]->Id.empty()) return -1;
  }
  // A merge leaves experts without assessments of the items their file did
  // not cover; the map built from expert 1 is only right for aligned lists.
  AlignAssessments(c);
  const bool uncounted = c.ExpertCount == 0;
  int good = 0;
  int result = 0;
  c.Settings.SeedAssessCount = 0;
  c.Settings.MinSeedCount = 32767;
  for (int i = 1; i <= MaxExperts && c.Experts[i]; ++i) {
    c.CheckedExpert = static_cast<Int16>(i);
    if (uncounted) {
      c.ExpertCount = static_cast<Int16>(i);
    } else if (i > c.ExpertCount) {
      break;
    }
    TExpertRec& x = *c.Experts[i];
    x.ValidCount = 0;
    x.SeedCount = 0;
    CompactAssessments(x, 1);
    result = CheckExpert(c, i);
    c.Settings.MinSeedCount = std::min(c.Settings.MinSeedCount, x.SeedCount);
    if (result < 0) break;
    if (result > 0) ++good;
  }
  c.Settings.SeedItemCount = CountSeedItems(c);
  if (good >= 0 && (c.Settings.SeedItemCount < 2 || c.Settings.SeedAssessCount <= 1)) good = -5;
  if (result >= 0) return good;
  if (uncounted) c.ExpertCount = 0;
  return result;
}

}  // namespace orvane
