/*
 * Scores quantile estimates against realisations by walking the item slots from 1 to MaxItems,
 * passing over empty slots and items that are not seed items. A total looks up the record's
 * assessment of each seed item and adds up the single losses. Counting and looking up the n-th
 * seed item use the same walk, so both agree on the numbering.
 */
#include "sheets/Losses.h"

#include "case/Utils.h"

namespace orvane {

float QuantileLoss(const TCase& c, const TAssessRec* assessment, int j) {
  if (assessment == nullptr || assessment->Item == nullptr) return MissingThreshold;
  if (j < 1 || j > c.Quantiles.Count) return MissingThreshold;
  const TItemRec& item = *assessment->Item;
  if (!IsSeedItem(item) || !IsPresent(assessment->Values[j])) return MissingThreshold;
  const float above = static_cast<float>(6.0L * c.Quantiles.Levels[j]);
  const float below = static_cast<float>(6.0L - above);
  const long double x = item.Realization;
  const long double q = assessment->Values[j];
  // At level 0.05 and quantile 10, a realisation of 12 costs 2 * 0.3 = 0.6, one of 8 costs 2 * 5.7
  // = 11.4.
  return static_cast<float>(x > q ? (x - q) * above : (q - x) * below);
}

float TotalQuantileLoss(const TCase& c, TExpertRec* record, int j) {
  float total = 0.0f;
  for (int i = 1; i <= MaxItems; ++i) {
    const TItemRec* item = c.Items[i].get();
    if (item == nullptr || !IsSeedItem(*item)) continue;
    const TAssessRec* assessment = FindAssessment(record, item);
    if (assessment == nullptr) continue;
    // A loss that is missing (-999.5) is added as it is; the total is then
    // shown only while it stays above the marker.
    total = static_cast<float>(static_cast<long double>(total) + QuantileLoss(c, assessment, j));
  }
  return total;
}

int SeedItemCount(const TCase& c) {
  int count = 0;
  for (int i = 1; i <= MaxItems; ++i) {
    if (c.Items[i] && IsSeedItem(*c.Items[i])) ++count;
  }
  return count;
}

// An n of zero or less never counts down to 0 and gives 0 as well.
int NthSeedItem(const TCase& c, int n) {
  for (int i = 1; i <= MaxItems; ++i) {
    if (c.Items[i] && IsSeedItem(*c.Items[i]) && --n == 0) return i;
  }
  return 0;
}

}  // namespace orvane
