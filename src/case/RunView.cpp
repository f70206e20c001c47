/*
 * Copies the part of a case that a run uses into a new case with its own records. Items are copied
 * first, and a map from source to copy then points the copied assessments at the new items and
 * drops those whose item was not taken. The size estimate walks the same slots without building
 * anything.
 */
#include "case/RunView.h"

#include <algorithm>
#include <unordered_map>

#include "case/Utils.h"

namespace orvane {

namespace {

bool ListedByRobustness(const TCase& c, const TItemRec* item) {
  for (const TItemRec* listed : c.RobustHiddenItems)
    if (listed == item) return true;
  return false;
}

}  // namespace

bool TakesPartInRun(const TCase& c, const TItemRec& item) {
  if (!(c.ItemFilterOn && item.Filtered)) return true;
  return ListedByRobustness(c, &item);
}

std::unique_ptr<TCase> RunViewOf(const TCase& c, const TLeftOut& leftOut) {
  auto isLeftOut = [](const auto& list, const auto* record) {
    return std::find(list.begin(), list.end(), record) != list.end();
  };
  auto view = std::make_unique<TCase>();
  view->FileData = c.FileData;
  view->HeaderLine = c.HeaderLine;
  view->Quantiles = c.Quantiles;
  view->ItemFilterOn = c.ItemFilterOn;
  view->ExpertFilterOn = c.ExpertFilterOn;
  view->Settings = c.Settings;
  TRunSettings& s = view->Settings;
  s.RobustnessDone = false;
  s.Discrepancy = false;
  s.InfoCacheValid = false;
  s.RunError = RunOk;

  std::unordered_map<const TItemRec*, TItemRec*> itemOf;
  int slot = 0;
  for (int i = 1; i <= MaxItems && c.Items[i]; ++i) {
    const TItemRec& item = *c.Items[i];
    if (!TakesPartInRun(c, item) || isLeftOut(leftOut.Items, &item)) continue;
    auto copy = std::make_unique<TItemRec>(item);
    // The view keeps ItemFilterOn but not RobustHiddenItems, so a mark left on an item taken for
    // robustness would exclude it from the view's own runs.
    copy->Filtered = false;
    itemOf.emplace(&item, copy.get());
    view->Items[++slot] = std::move(copy);
  }

  // With no count yet, every slot up to MaxExperts is tried; a positive count stops before the
  // decision makers above it.
  const int limit = c.ExpertCount > 0 ? c.ExpertCount : MaxExperts;
  int experts = 0;
  for (int e = 1; e <= limit && c.Experts[e]; ++e) {
    const TExpertRec& x = *c.Experts[e];
    if ((c.ExpertFilterOn && x.Filtered) || isLeftOut(leftOut.Experts, &x)) continue;
    auto copy = std::make_unique<TExpertRec>();
    // Only the plain fields are copied; the assessments are owned through unique_ptr and are
    // rebuilt one by one below.
    static_cast<TExpertFields&>(*copy) = x;
    copy->Filtered = false;
    int to = 0;
    for (int a = 1; a <= MaxAssessments && x.Assess[a]; ++a) {
      const TAssessRec& from = *x.Assess[a];
      if (from.Item == nullptr) break;
      const auto it = itemOf.find(from.Item);
      // The target slot does not advance, so the list closes up: with the item of slot 2 left out,
      // slots 1 and 3 become 1 and 2.
      if (it == itemOf.end()) continue;
      auto assessment = std::make_unique<TAssessRec>(from);
      assessment->Item = it->second;
      assessment->OwnValues = 0;  // the view has no snapshot
      copy->Assess[++to] = std::move(assessment);
    }
    view->Experts[++experts] = std::move(copy);
  }
  view->ExpertCount = static_cast<Int16>(experts);
  // Must follow the copying, as the map is read from the first expert's finished list.
  BuildAssessMap(*view);
  return view;
}

std::size_t ViewBytes(const TCase& c) {
  // What the heap adds to every record.
  constexpr std::size_t kOverhead = 16;
  std::size_t items = 0, experts = 0, assessments = 0;
  for (int i = 1; i <= MaxItems && c.Items[i]; ++i)
    if (TakesPartInRun(c, *c.Items[i])) ++items;
  const int limit = c.ExpertCount > 0 ? c.ExpertCount : MaxExperts;
  for (int e = 1; e <= limit && c.Experts[e]; ++e) {
    const TExpertRec& x = *c.Experts[e];
    if (c.ExpertFilterOn && x.Filtered) continue;
    ++experts;
    // Counts assessments of excluded items too, so the estimate can exceed what the view holds.
    for (int a = 1; a <= MaxAssessments && x.Assess[a] && x.Assess[a]->Item; ++a) ++assessments;
  }
  return sizeof(TCase) + items * (sizeof(TItemRec) + kOverhead) +
         experts * (sizeof(TExpertRec) + kOverhead) +
         assessments * (sizeof(TAssessRec) + kOverhead);
}

}  // namespace orvane
