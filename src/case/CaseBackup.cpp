/*
 * Saves the values of a case together with the address of each record, and later rebuilds the case
 * around the records that still exist. The constructor flattens items, experts and assessments
 * into vectors. Restore empties the slots of the case into pools keyed by address, then refills
 * them: items first, because assessments and the hidden-item list must be pointed at the item
 * records that now stand, then experts, then plain fields. Restored answers from a table that the
 * expert step leaves behind.
 */
#include "case/CaseBackup.h"

#include <algorithm>
#include <memory>
#include <unordered_map>

namespace orvane {

namespace {

template <typename Record>
using TPool = std::unordered_map<const Record*, std::unique_ptr<Record>>;

template <typename Record, std::size_t N>
void MoveIntoPool(std::array<std::unique_ptr<Record>, N>& slots, TPool<Record>& pool) {
  // Moving out also nulls the slot, so a slot the backup has no record for stays empty after the
  // restore.
  for (auto& slot : slots) {
    if (!slot) continue;
    const Record* key = slot.get();
    pool.emplace(key, std::move(slot));
  }
}

// The record itself when it is still in the pool, else a new one.
template <typename Record>
std::unique_ptr<Record> Reclaim(TPool<Record>& pool, const Record* old) {
  // The old address serves purely as a key and is not dereferenced, since the command may have
  // freed that record.
  const auto it = pool.find(old);
  if (it == pool.end()) return std::make_unique<Record>();
  std::unique_ptr<Record> r = std::move(it->second);
  pool.erase(it);
  return r;
}

// The record that stands for an old item record after the restore: itself
// when the backup did not save it.
TItemRec* ItemFor(const std::unordered_map<const TItemRec*, TItemRec*>& itemNow, TItemRec* old) {
  const auto it = itemNow.find(old);
  return it == itemNow.end() ? old : it->second;
}

}  // namespace

TCaseBackup::TCaseBackup(const TCase& c)
    : fileData_(c.FileData),
      headerLine_(c.HeaderLine),
      quantiles_(c.Quantiles),
      expertCount_(c.ExpertCount),
      dmCounter_(c.DmCounter),
      itemFilterOn_(c.ItemFilterOn),
      expertFilterOn_(c.ExpertFilterOn),
      assessMap_(c.AssessMap),
      activeIsOwnMap_(c.ActiveMap == &c.AssessMap),
      activeMap_(c.ActiveMap),
      valueSnapshot_(c.ValueSnapshot),
      settings_(c.Settings),
      robustHiddenItems_(c.RobustHiddenItems),
      checkedExpert_(c.CheckedExpert),
      checkedSlot_(c.CheckedSlot) {
  for (int i = 1; i <= MaxItems; ++i) {
    if (const TItemRec* it = c.Items[i].get()) items_.push_back({TPlace::Items, i, it, *it});
    if (const TItemRec* it = c.ItemsSetAside[i].get())
      items_.push_back({TPlace::ItemsSetAside, i, it, *it});
  }
  // Counted beforehand so that the flat vector is allocated once instead of copying its records as
  // it grows.
  std::size_t assessments = 0;
  for (const auto& x : c.Experts)
    if (x)
      for (const auto& a : x->Assess) assessments += a ? 1 : 0;
  for (const auto& x : c.ExpertsSetAside)
    if (x)
      for (const auto& a : x->Assess) assessments += a ? 1 : 0;
  assessments_.reserve(assessments);
  auto saveExpert = [this](TPlace place, int slot, const TExpertRec& x) {
    // The assessments of an expert are the half-open range from FirstAssessment to EndAssessment:
    // with 3 for the first expert and 2 for the second, the ranges are 0 to 3 and 3 to 5.
    TSavedExpert saved{place, slot, &x, x, assessments_.size(), 0};
    for (int s = 1; s <= MaxAssessments; ++s)
      if (const TAssessRec* a = x.Assess[s].get()) assessments_.push_back({s, a, *a});
    saved.EndAssessment = assessments_.size();
    experts_.push_back(std::move(saved));
  };
  for (int e = 1; e <= MaxExpertSlots; ++e)
    if (c.Experts[e]) saveExpert(TPlace::Experts, e, *c.Experts[e]);
  for (int e = 1; e <= MaxExperts; ++e)
    if (c.ExpertsSetAside[e]) saveExpert(TPlace::ExpertsSetAside, e, *c.ExpertsSetAside[e]);
}

void TCaseBackup::Restore(TCase& c) {
  if (restored_) return;
  // Set before the work starts, so a restore that throws partway is not run again either.
  restored_ = true;
  // Every record the case holds now goes into a pool by identity; the saved
  // slots take theirs back from it, and what is left was made by the command.
  TPool<TItemRec> items;
  TPool<TExpertRec> experts;
  TPool<TAssessRec> assessments;
  MoveIntoPool(c.Items, items);
  MoveIntoPool(c.ItemsSetAside, items);
  MoveIntoPool(c.Experts, experts);
  MoveIntoPool(c.ExpertsSetAside, experts);
  // Experts must be pooled before this, as their lists are reached through the pool. It leaves
  // each list empty for refilling, and an assessment the command moved to another expert is still
  // found by its address.
  for (auto& [key, x] : experts) MoveIntoPool(x->Assess, assessments);
  const TItemsNow itemNow = RestoreItems(c, items);
  RestoreExperts(c, experts, assessments, itemNow);
  RestoreFields(c, itemNow);
  // The pools free what the command made when they go out of scope; no
  // restored record points into them.
}

TCaseBackup::TItemsNow TCaseBackup::RestoreItems(TCase& c, TPool<TItemRec>& pool) const {
  TItemsNow itemNow;
  for (const TSavedItem& saved : items_) {
    std::unique_ptr<TItemRec> r = Reclaim(pool, saved.Record);
    *r = saved.Value;
    // Recorded even when the address is unchanged; a freed item maps its old address to the new
    // record.
    itemNow[saved.Record] = r.get();
    auto& slots = saved.Place == TPlace::Items ? c.Items : c.ItemsSetAside;
    slots[saved.Slot] = std::move(r);
  }
  return itemNow;
}

void TCaseBackup::RestoreExperts(TCase& c, TPool<TExpertRec>& experts,
                                 TPool<TAssessRec>& assessments, const TItemsNow& itemNow) {
  restoredExperts_.clear();
  for (const TSavedExpert& saved : experts_) {
    std::unique_ptr<TExpertRec> x = Reclaim(experts, saved.Record);
    // Assigns the base part alone, leaving the assessment list, which owns its records, to the
    // loop below.
    static_cast<TExpertFields&>(*x) = saved.Value;
    for (std::size_t k = saved.FirstAssessment; k < saved.EndAssessment; ++k) {
      const TSavedAssessment& sa = assessments_[k];
      std::unique_ptr<TAssessRec> a = Reclaim(assessments, sa.Record);
      *a = sa.Value;
      // The saved pointer may name a freed item, so it is translated; a null one stays null.
      a->Item = ItemFor(itemNow, sa.Value.Item);
      x->Assess[sa.Slot] = std::move(a);
    }
    restoredExperts_.emplace_back(saved.Record, x.get());
    if (saved.Place == TPlace::Experts)
      c.Experts[saved.Slot] = std::move(x);
    else
      c.ExpertsSetAside[saved.Slot] = std::move(x);
  }
  // Sorted by old address for the binary search in Restored.
  std::sort(restoredExperts_.begin(), restoredExperts_.end());
}

void TCaseBackup::RestoreFields(TCase& c, const TItemsNow& itemNow) const {
  c.FileData = fileData_;
  c.HeaderLine = headerLine_;
  c.Quantiles = quantiles_;
  c.ExpertCount = expertCount_;
  c.DmCounter = dmCounter_;
  c.ItemFilterOn = itemFilterOn_;
  c.ExpertFilterOn = expertFilterOn_;
  c.AssessMap = assessMap_;
  // The map inside the case is pointed at afresh in the case being restored; a map held elsewhere
  // gets its saved pointer back.
  c.ActiveMap = activeIsOwnMap_ ? &c.AssessMap : activeMap_;
  c.ValueSnapshot = valueSnapshot_;
  c.Settings = settings_;
  for (int i = 0; i <= MaxItems; ++i)
    c.RobustHiddenItems[i] =
        robustHiddenItems_[i] ? ItemFor(itemNow, robustHiddenItems_[i]) : nullptr;
  c.CheckedExpert = checkedExpert_;
  c.CheckedSlot = checkedSlot_;
}

// Gives nullptr for every record until Restore has filled the table. The argument is compared by
// address alone, so a pointer to a freed record can be looked up.
TExpertRec* TCaseBackup::Restored(const TExpertRec* old) const {
  const auto it = std::lower_bound(restoredExperts_.begin(), restoredExperts_.end(), old,
                                   [](const std::pair<const TExpertRec*, TExpertRec*>& e,
                                      const TExpertRec* p) { return e.first < p; });
  return it != restoredExperts_.end() && it->first == old ? it->second : nullptr;
}

}  // namespace orvane
