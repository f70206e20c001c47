#include "case/CaseCopy.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace orvane {

// The copy and the way back name every field of the case and of the view
// state. A field added to one of them must be copied here too; these checks
// make that impossible to miss.
// The undo records of the row commands are not copied: a run drops them
// before it starts, and the way back leaves the case's own as they are. The
// swallowed-key flags of the view state belong to the windows and stay.
static_assert(sizeof(TCase) == 75512, "a new field of TCase: copy it in CopyCaseFields");
static_assert(sizeof(TViewState) == 32, "a new field of TViewState: decide in TakeBackView");

namespace {

template <class T, class Map>
T* Mapped(const Map& map, T* p) {
  if (!p) return nullptr;
  const auto it = map.find(p);
  return it == map.end() ? p : it->second;
}

// The fields of the case that are neither slot arrays nor pointers.
void CopyCaseFields(TCase& to, const TCase& from) {
  to.FileData = from.FileData;
  to.HeaderLine = from.HeaderLine;
  to.Quantiles = from.Quantiles;
  to.ExpertCount = from.ExpertCount;
  to.DmCounter = from.DmCounter;
  to.ItemFilterOn = from.ItemFilterOn;
  to.ExpertFilterOn = from.ExpertFilterOn;
  to.AssessMap = from.AssessMap;
  to.ValueSnapshot = from.ValueSnapshot;
  to.Settings = from.Settings;
  to.CheckedExpert = from.CheckedExpert;
  to.CheckedSlot = from.CheckedSlot;
}

template <class Slots, class Map>
void CopyItemSlots(const Slots& from, Slots& to, Map& map) {
  for (std::size_t s = 0; s < from.size(); ++s) {
    if (!from[s]) continue;
    to[s] = std::make_unique<TItemRec>(*from[s]);
    map[from[s].get()] = to[s].get();
  }
}

template <class Slots, class ItemMap, class ExpertMap, class AssessPairs>
void CopyExpertSlots(const Slots& from, Slots& to, const ItemMap& items, ExpertMap& experts,
                     AssessPairs& assessments) {
  for (std::size_t s = 0; s < from.size(); ++s) {
    if (!from[s]) continue;
    const TExpertRec& x = *from[s];
    auto y = std::make_unique<TExpertRec>();
    CopyExpertFields(*y, x);
    for (std::size_t k = 0; k < x.Assess.size(); ++k) {
      if (!x.Assess[k]) continue;
      y->Assess[k] = std::make_unique<TAssessRec>(*x.Assess[k]);
      y->Assess[k]->Item = Mapped(items, x.Assess[k]->Item);
      assessments.emplace_back(y->Assess[k].get(), x.Assess[k].get());
    }
    experts[from[s].get()] = y.get();
    to[s] = std::move(y);
  }
}

// Takes every record out of the case's arrays, keyed by address.
template <class Slots, class T>
void Release(Slots& slots, std::unordered_map<const T*, std::unique_ptr<T>>& pool) {
  for (auto& p : slots)
    if (p) {
      const T* key = p.get();
      pool[key] = std::move(p);
    }
}

// The record of the case that `copied` stands for, taken out of the pool; a
// record new in the copy is taken over as it is.
template <class T>
std::unique_ptr<T> Claim(std::unique_ptr<T>& copied, const std::unordered_map<const T*, T*>& back,
                         std::unordered_map<const T*, std::unique_ptr<T>>& pool) {
  const auto it = back.find(copied.get());
  if (it == back.end()) return std::move(copied);
  const auto own = pool.find(it->second);
  if (own == pool.end()) return std::move(copied);
  std::unique_ptr<T> p = std::move(own->second);
  pool.erase(own);
  return p;
}

template <class T>
std::unordered_map<const T*, T*> Inverse(const std::unordered_map<const T*, T*>& m) {
  std::unordered_map<const T*, T*> inv;
  inv.reserve(m.size());
  for (const auto& [own, copied] : m) inv[copied] = const_cast<T*>(own);
  return inv;
}

// The copy's assessment list into the case's record: an assessment that
// stands for one of the record's own keeps that one's address, wherever the
// command moved it in the list; each points at the item it stands for.
void TakeBackAssessments(TExpertRec& own, TExpertRec& copied, const TCaseCopy& copy,
                         const TTakenBack& map) {
  std::unordered_map<const TAssessRec*, std::unique_ptr<TAssessRec>> pool;
  Release(own.Assess, pool);
  for (std::size_t k = 0; k < own.Assess.size(); ++k) {
    std::unique_ptr<TAssessRec>& b = copied.Assess[k];
    if (!b) continue;
    std::unique_ptr<TAssessRec> a;
    const auto it = pool.find(copy.OwnAssessment(b.get()));
    if (it != pool.end()) {
      a = std::move(it->second);
      pool.erase(it);
      *a = *b;
    } else {
      a = std::move(b);
    }
    a->Item = map.Item(a->Item);
    own.Assess[k] = std::move(a);
  }
}

}  // namespace

void CopyExpertFields(TExpertRec& to, const TExpertRec& from) {
  static_cast<TExpertFields&>(to) = from;
}

TCaseCopy CopyCase(const TCase& c) {
  TCaseCopy out;
  out.Copy = std::make_unique<TCase>();
  TCase& d = *out.Copy;
  CopyCaseFields(d, c);
  CopyItemSlots(c.Items, d.Items, out.Items);
  CopyItemSlots(c.ItemsSetAside, d.ItemsSetAside, out.Items);
  CopyExpertSlots(c.Experts, d.Experts, out.Items, out.Experts, out.Assessments);
  CopyExpertSlots(c.ExpertsSetAside, d.ExpertsSetAside, out.Items, out.Experts, out.Assessments);
  std::sort(out.Assessments.begin(), out.Assessments.end());
  for (std::size_t i = 0; i < c.RobustHiddenItems.size(); ++i)
    d.RobustHiddenItems[i] = Mapped(out.Items, c.RobustHiddenItems[i]);
  d.ActiveMap = c.ActiveMap == &c.AssessMap ? &d.AssessMap : c.ActiveMap;
  return out;
}

TAssessRec* TCaseCopy::OwnAssessment(const TAssessRec* copied) const {
  const auto it = std::lower_bound(Assessments.begin(), Assessments.end(), copied,
                                   [](const std::pair<const TAssessRec*, TAssessRec*>& p,
                                      const TAssessRec* key) { return p.first < key; });
  return it != Assessments.end() && it->first == copied ? it->second : nullptr;
}

TExpertRec* TTakenBack::Expert(const TExpertRec* copyRecord) const {
  if (!copyRecord) return nullptr;
  const auto it = Experts.find(copyRecord);
  return it == Experts.end() ? nullptr : it->second;
}

TItemRec* TTakenBack::Item(const TItemRec* copyRecord) const {
  if (!copyRecord) return nullptr;
  const auto it = Items.find(copyRecord);
  // An item outside the copy was outside the case too: it stays as it was.
  return it == Items.end() ? const_cast<TItemRec*>(copyRecord) : it->second;
}

namespace {

template <class T>
using TPool = std::unordered_map<const T*, std::unique_ptr<T>>;
template <class T>
using TBack = std::unordered_map<const T*, T*>;

// The item records of the copy's slots back into the same slots of the case:
// each the case's own record where it had one, given the copy's values, else
// the copy's own.
template <class Slots>
void TakeItemsBack(Slots& from, Slots& to, const TBack<TItemRec>& back, TPool<TItemRec>& pool,
                   TTakenBack& map) {
  for (std::size_t s = 0; s < from.size(); ++s) {
    if (!from[s]) continue;
    const TItemRec* key = from[s].get();
    std::unique_ptr<TItemRec> own = Claim(from[s], back, pool);
    if (own.get() != key) *own = *key;
    map.Items[key] = own.get();
    to[s] = std::move(own);
  }
}

// The expert records likewise, each with the slot of its copy, so that their
// fields and assessments follow once every record's new address is known.
using TExpertPairs = std::vector<std::pair<TExpertRec*, std::unique_ptr<TExpertRec>*>>;
template <class Slots>
void TakeExpertsBack(Slots& from, Slots& to, const TBack<TExpertRec>& back, TPool<TExpertRec>& pool,
                     TTakenBack& map, TExpertPairs& pairs) {
  for (std::size_t s = 0; s < from.size(); ++s) {
    if (!from[s]) continue;
    const TExpertRec* key = from[s].get();
    std::unique_ptr<TExpertRec> own = Claim(from[s], back, pool);
    map.Experts[key] = own.get();
    to[s] = std::move(own);
    pairs.emplace_back(to[s].get(), &from[s]);
  }
}

// The experts' fields and assessments from their copies; a record the copy
// handed over whole keeps them, and only its assessments' items change.
void FillExpertsBack(const TExpertPairs& pairs, const TCaseCopy& copy, const TTakenBack& map) {
  for (const auto& [own, copied] : pairs) {
    if (*copied) {
      CopyExpertFields(*own, **copied);
      TakeBackAssessments(*own, **copied, copy, map);
    } else {
      for (auto& a : own->Assess)
        if (a) a->Item = map.Item(a->Item);
    }
  }
}

}  // namespace

TTakenBack TakeBack(TCase& c, TCaseCopy& copy) {
  TCase& d = *copy.Copy;
  TPool<TItemRec> items;
  TPool<TExpertRec> experts;
  Release(c.Items, items);
  Release(c.ItemsSetAside, items);
  Release(c.Experts, experts);
  Release(c.ExpertsSetAside, experts);

  TTakenBack map;
  const TBack<TItemRec> itemsBack = Inverse(copy.Items);
  TakeItemsBack(d.Items, c.Items, itemsBack, items, map);
  TakeItemsBack(d.ItemsSetAside, c.ItemsSetAside, itemsBack, items, map);
  // Claimed first, so that every record's new address is known before the
  // assessments are pointed at their items.
  const TBack<TExpertRec> expertsBack = Inverse(copy.Experts);
  TExpertPairs pairs;
  TakeExpertsBack(d.Experts, c.Experts, expertsBack, experts, map, pairs);
  TakeExpertsBack(d.ExpertsSetAside, c.ExpertsSetAside, expertsBack, experts, map, pairs);
  FillExpertsBack(pairs, copy, map);

  CopyCaseFields(c, d);
  for (std::size_t i = 0; i < d.RobustHiddenItems.size(); ++i)
    c.RobustHiddenItems[i] = map.Item(d.RobustHiddenItems[i]);
  c.ActiveMap = d.ActiveMap == &d.AssessMap ? &c.AssessMap : d.ActiveMap;

  // Records of the case that the copy no longer holds go with the pools; the
  // copy itself goes now, holding only what it did not hand over.
  copy.Copy.reset();
  copy.Items.clear();
  copy.Experts.clear();
  copy.Assessments.clear();
  return map;
}

TViewState CopyView(const TViewState& view, const TCaseCopy& copy) {
  TViewState v = view;
  v.CurrentExpert = Mapped(copy.Experts, view.CurrentExpert);
  return v;
}

void TakeBackView(TViewState& view, const TViewState& copy, const TTakenBack& map) {
  view.ResultMode = copy.ResultMode;
  view.LayoutResultMode = copy.LayoutResultMode;
  view.ExpertsView = copy.ExpertsView;
  view.LayoutExpertsView = copy.LayoutExpertsView;
  view.ItemsExporting = copy.ItemsExporting;
  view.ExpertsExporting = copy.ExpertsExporting;
  view.ResultsOutdated = copy.ResultsOutdated;
  view.CurrentExpert = map.Expert(copy.CurrentExpert);
}

}  // namespace orvane
