/*
 * Supplies a fixed panel, whole or reduced, and an independent calculation of a robustness row to
 * check results against. The panel goes through CaseBuilder, either leaving out named items and
 * experts or keeping them marked as filtered. A row is then worked out from two cases that have
 * already been run, the full one and the reduced one, by comparing their decision makers item by
 * item. The comparison of rows is exact, so the arithmetic here has to round in the same way as
 * the code under test.
 */
#include "support/RobustnessPanel.h"

#include <gtest/gtest.h>

#include <optional>
#include <span>

#include "case/Utils.h"
#include "engine/RunCalc.h"
#include "support/CaseBuilder.h"

namespace orvane::test {
namespace {

// The panel: four experts, five seed items and two target items, LOG and UNI.
struct ItemRow {
  const char* id;
  const char* scale;
  // Empty for a target item.
  std::optional<float> realization;
};
// Targets sit between the seed items, so leaving an item out shifts the slots behind it: without
// S2, T1 moves from slot 3 to slot 2.
const ItemRow kItems[] = {
    {"S1", "UNI", 15.0f}, {"S2", "LOG", 0.8f},  {"T1", "UNI", std::nullopt},
    {"S3", "UNI", 4.2f},  {"S4", "LOG", 70.0f}, {"T2", "LOG", std::nullopt},
    {"S5", "UNI", 33.0f},
};
const char* const kExperts[] = {"A", "B", "C", "D"};
// Quantiles 5/50/95 of each expert (rows) for each item (columns, as kItems).
const float kValues[4][7][3] = {
    {{10, 15.5f, 20},
     {0.2f, 0.9f, 3},
     {1, 2, 3},
     {3, 4, 6},
     {50, 65, 80},
     {10, 40, 90},
     {25, 31, 40}},
    {{12, 16, 22},
     {0.5f, 0.7f, 1.1f},
     {1.5f, 2.5f, 3.5f},
     {1, 2.5f, 3.5f},
     {60, 72, 90},
     {5, 8, 30},
     {20, 35, 38}},
    {{5, 9, 30},
     {0.05f, 1.5f, 9},
     {0.5f, 2.2f, 5},
     {2, 4.5f, 9},
     {40, 75, 100},
     {2, 20, 200},
     {10, 30, 60}},
    {{14, 15.2f, 17},
     {0.6f, 0.85f, 1.2f},
     {2, 2.4f, 2.8f},
     {3.9f, 4.3f, 4.6f},
     {66, 71, 74},
     {30, 35, 41},
     {31, 33.5f, 36}},
};

}  // namespace

// An id in `marks` must not also be in `without`, because the builder throws for an id that was
// never declared.
std::unique_ptr<TCase> RobustnessPanel(const std::set<std::string>& without,
                                       const std::set<std::string>& marks) {
  CaseBuilder b;
  for (const auto& it : kItems)
    if (!without.count(it.id)) b.item(it.id, it.scale, it.realization);
  for (const char* e : kExperts)
    if (!without.count(e)) b.expert(e);
  for (int e = 0; e < 4; ++e) {
    // The tables are indexed by original position, so left-out rows and columns are skipped rather
    // than renumbered.
    if (without.count(kExperts[e])) continue;
    for (int i = 0; i < 7; ++i) {
      if (without.count(kItems[i].id)) continue;
      b.assess(kExperts[e], kItems[i].id, {kValues[e][i][0], kValues[e][i][1], kValues[e][i][2]});
    }
  }
  for (const auto& m : marks) {
    // The first letter tells items from experts: item ids here start with S or T, expert ids are A
    // to D.
    if (m[0] == 'S' || m[0] == 'T')
      b.filteredItem(m);
    else
      b.filteredExpert(m);
  }
  return b.build();
}

TRobustRec RowAgainstFullDm(const TCase& full, const TCase& reduced,
                            const std::set<std::string>& skip) {
  // The decision maker is read from the slot just after the counted experts, so both cases must
  // have been run and still hold theirs.
  const TExpertRec& rdm = *reduced.Experts[reduced.ExpertCount + 1];
  TRobustRec r;
  r.RelInfoTotal = rdm.MeanInfoTotal;
  r.RelInfoRealiz = rdm.MeanInfoRealiz;
  r.CombinedScore = rdm.UnnormWeight;
  float total = 0, realiz = 0;
  int all = 0, seeds = 0;
  for (int i = 1; full.Items[i]; ++i) {
    const TItemRec& item = *full.Items[i];
    if (skip.count(item.Id.str())) continue;
    // Matches by id, since the same item may have another slot in the reduced case. If it is
    // absent the search stops at the empty slot and the item is passed over.
    int j = 1;
    while (reduced.Items[j] && reduced.Items[j]->Id != item.Id) ++j;
    const TAssessRec* f = AssessmentOf(full, full.ExpertCount + 1, i);
    const TAssessRec* d =
        reduced.Items[j] ? AssessmentOf(reduced, reduced.ExpertCount + 1, j) : nullptr;
    // Only items that both decision makers assessed validly enter the sums and the counts.
    if (!f || !d || !f->Valid || !d->Valid) continue;
    // Relative information is not symmetric, so the order matters: the reduced case's quantiles
    // come first and the full case's last. Masses and intrinsic range are taken from the full
    // case.
    const float rel =
        RelInfoBetween(full.Quantiles.Count, std::span<const float>(full.Quantiles.Mass),
                       std::span<const float>(d->Values), IsLogScale(item.Scale.str()),
                       item.IntrinsicHigh, item.IntrinsicLow, std::span<const float>(f->Values));
    ++all;
    total += rel;
    if (IsSeedItem(item)) {
      ++seeds;
      realiz += rel;
    }
  }
  // The sum is kept in float and only the division is done in long double; changing either can
  // alter the last bit. With no item counted the mean is 0 instead of a division by zero.
  r.RelInfoToDmTotal = all ? static_cast<float>(static_cast<long double>(total) / all) : 0.0f;
  r.RelInfoToDmRealiz = seeds ? static_cast<float>(static_cast<long double>(realiz) / seeds) : 0.0f;
  return r;
}

// Compares without tolerance, and a failing field does not stop the checks of the others.
void ExpectSameRow(const TRobustRec& got, const TRobustRec& want) {
  EXPECT_EQ(got.RelInfoToDmTotal, want.RelInfoToDmTotal);
  EXPECT_EQ(got.RelInfoToDmRealiz, want.RelInfoToDmRealiz);
  EXPECT_EQ(got.RelInfoTotal, want.RelInfoTotal);
  EXPECT_EQ(got.RelInfoRealiz, want.RelInfoRealiz);
  EXPECT_EQ(got.CombinedScore, want.CombinedScore);
}

}  // namespace orvane::test
