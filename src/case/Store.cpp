// Creating, finding, inserting and removing records of the case, with the
// shifting and gap closing that keep every slot array occupied from slot 1 on,
// the assessment map, and the decision-maker record.
#include "case/Store.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <cstdio>
#include <new>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "case/SlotOps.h"
#include "case/Utils.h"

namespace orvane {

namespace {

bool InRange(int slot, int last) { return slot >= 1 && slot <= last; }

template <typename T>
std::unique_ptr<T> MakeRecord() {
  try {
    return std::make_unique<T>();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

std::unique_ptr<TItemRec> MakeItem(std::string_view id, std::string_view fullName) {
  auto item = MakeRecord<TItemRec>();
  if (item) {
    item->Id = id;
    item->FullName = fullName;
  }
  return item;
}

std::unique_ptr<TExpertRec> MakeExpert(std::string_view id, std::string_view fullName) {
  auto expert = MakeRecord<TExpertRec>();
  if (expert) {
    expert->Id = id;
    expert->FullName = fullName;
  }
  return expert;
}

TItemSlots ItemSlotsOf(TCase& c) { return TItemSlots(c.Items); }
TExpertSlots ExpertSlotsOf(TCase& c) { return TExpertSlots(c.Experts); }
std::span<std::unique_ptr<TAssessRec>> AssessSlotsOf(TExpertRec& x) { return x.Assess; }

// Puts a record into slot `at`, moving the slots from `at` up to the first
// free one up by one. Returns false (and changes nothing) when no slot from
// `at` to `last` is free.
template <typename T>
bool PlaceShifting(std::span<std::unique_ptr<T>> slots, int at, int last,
                   std::unique_ptr<T> record) {
  const int j = slot_ops::FirstEmpty(slots, at, last);
  if (j == 0) return false;
  slot_ops::ShiftUp(slots, at, j);
  slots[at] = std::move(record);
  return true;
}

// Frees the assessment of `item` searched from `start` (wrapping round to
// slot 1), returning its slot, or 0 when the expert has none.
int FreeAssessmentOf(TExpertRec& x, const TItemRec* item, int start) {
  for (int pass = 0; pass < 2; ++pass) {
    const int from = pass == 0 ? start : 1;
    const int to = pass == 0 ? MaxAssessments : start - 1;
    for (int s = from; s <= to; ++s) {
      if (x.Assess[s] && x.Assess[s]->Item == item) {
        x.Assess[s].reset();
        return s;
      }
    }
  }
  return 0;
}

// Moves every assessment from slot `at` on up by one, empty slots included,
// leaving `at` empty; nothing happens when the last slot is occupied.
void OpenSlotKeepingGaps(TExpertRec& x, int at) {
  int last = MaxAssessments;
  while (last >= at && !x.Assess[last]) --last;
  if (last < at || last == MaxAssessments) return;
  slot_ops::ShiftUp(std::span<std::unique_ptr<TAssessRec>>(x.Assess), at, last + 1);
}

// A record of the experts undo buffer at `index` that was a decision maker
// when it was taken out.
bool IsBufferedDm(const TCase& c, int index) {
  const Int16 count = c.ExpertsUndo.ExpertCountBefore;
  return count > 0 && index > count;
}

std::string DefaultDmName(int counter) {
  char text[16];
  std::snprintf(text, sizeof text, "DMaker%2d", counter);
  return std::string(text).substr(0, ExpertIdLen);
}

bool IsBlank(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char ch) { return ch == ' '; });
}

}  // namespace

// --- Creating ----------------------------------------------------------------

TItemRec* NewItemAt(TCase& c, std::string_view id, std::string_view fullName, int slot) {
  if (!InRange(slot, MaxItems) || c.Items[slot]) return nullptr;
  c.Items[slot] = MakeItem(id, fullName);
  return c.Items[slot].get();
}

TExpertRec* NewExpertAt(TCase& c, std::string_view id, std::string_view fullName, int slot) {
  if (!InRange(slot, MaxExpertSlots) || c.Experts[slot]) return nullptr;
  c.Experts[slot] = MakeExpert(id, fullName);
  return c.Experts[slot].get();
}

TAssessRec* NewAssessmentAt(TExpertRec& expert, int slot) {
  if (!InRange(slot, MaxAssessments) || expert.Assess[slot]) return nullptr;
  expert.Assess[slot] = MakeRecord<TAssessRec>();
  return expert.Assess[slot].get();
}

// --- Lookups and maps --------------------------------------------------------

TAssessRec* FindAssessment(TExpertRec* expert, const TItemRec* item) {
  if (!expert || !item) return nullptr;
  for (int s = 1; s <= MaxAssessments; ++s) {
    if (expert->Assess[s] && expert->Assess[s]->Item == item) return expert->Assess[s].get();
  }
  return nullptr;
}

int CountItemRecords(const TCase& c) {
  int n = 0;
  while (n < MaxItems && c.Items[n + 1]) ++n;
  return n;
}

int CountExpertRecords(const TCase& c) {
  int n = 0;
  while (n < MaxExpertSlots && c.Experts[n + 1]) ++n;
  return n;
}

int SlotOfItem(const TCase& c, const TItemRec* item) {
  if (!item) return 0;
  for (int i = 1; i <= MaxItems && c.Items[i]; ++i) {
    if (c.Items[i].get() == item) return i;
  }
  return 0;
}

int SlotOfExpert(const TCase& c, const TExpertRec* record) {
  if (!record) return 0;
  for (int e = 1; e <= MaxExpertSlots && c.Experts[e]; ++e) {
    if (c.Experts[e].get() == record) return e;
  }
  return 0;
}

void BuildAssessMap(TCase& c) {
  const TExpertRec* first = c.Experts[1].get();
  if (!first) return;
  for (int i = 1; i <= MaxItems; ++i) {
    c.AssessMap[i] = 0;
    if (!c.Items[i]) continue;
    for (int j = 1; j <= MaxAssessments && first->Assess[j]; ++j) {
      if (first->Assess[j]->Item == c.Items[i].get()) {
        c.AssessMap[i] = static_cast<Int16>(j);
        break;
      }
    }
  }
  c.ActiveMap = &c.AssessMap;
}

void BuildReducedMap(const TCase& c, int leftOut, TAssessMap& target) {
  target[0] = 0;
  for (int i = 1; i < MaxItems; ++i) target[i] = i < leftOut ? c.AssessMap[i] : c.AssessMap[i + 1];
  target[MaxItems] = 0;
}

// --- Inserting -----------------------------------------------------------------

void InsertAssessmentSlot(TCase& c, TExpertRec& expert, int at, int itemSlot, bool create) {
  auto slots = AssessSlotsOf(expert);
  if (!InRange(at, MaxAssessments)) return;
  const int j = slot_ops::FirstEmpty(slots, at, MaxAssessments);
  if (j == 0) return;
  slot_ops::ShiftUp(slots, at, j);
  if (create) NewAssessmentAt(expert, at);
  if (expert.Assess[at])
    expert.Assess[at]->Item = InRange(itemSlot, MaxItems) ? c.Items[itemSlot].get() : nullptr;
}

int InsertItem(TCase& c, std::string_view id, std::string_view fullName, int at) {
  if (!InRange(at, MaxItems)) return 0;
  if (slot_ops::FirstEmpty(ItemSlotsOf(c), at, MaxItems) == 0) return 0;
  // The record is made before anything moves, so a failed allocation leaves
  // the items as they were instead of with a gap at `at`.
  auto item = MakeItem(id, fullName);
  if (!item) return 0;
  PlaceShifting(ItemSlotsOf(c), at, MaxItems, std::move(item));
  const int n = c.ExpertCount > 0 ? std::min<int>(c.ExpertCount, MaxExpertSlots) : MaxExperts;
  for (int e = 1; e <= n; ++e) {
    if (c.Experts[e]) InsertAssessmentSlot(c, *c.Experts[e], at, at, true);
  }
  // Decision makers get no assessment of the new item, but an empty slot for
  // it: their lists follow expert 1's slots, and without it every later
  // assessment would be read for the item before it.
  for (int e = n + 1; c.ExpertCount > 0 && e <= MaxExpertSlots; ++e) {
    if (c.Experts[e]) OpenSlotKeepingGaps(*c.Experts[e], at);
  }
  // Experts set aside by filtering and records waiting in the experts undo
  // record come back later; their lists stay in step with the others'.
  for (auto& x : c.ExpertsSetAside) {
    if (x) InsertAssessmentSlot(c, *x, at, at, true);
  }
  for (int e = 1; e <= MaxExpertSlots; ++e) {
    auto& x = c.ExpertsUndo.Buffer[e];
    if (!x) continue;
    if (IsBufferedDm(c, e))
      OpenSlotKeepingGaps(*x, at);
    else
      InsertAssessmentSlot(c, *x, at, at, true);
  }
  return at;
}

int InsertItems(TCase& c, int at, int from, int to, TItemSlots buffer) {
  int placed = 0;
  for (int i = std::max(from, 0); i <= to && i < static_cast<int>(buffer.size()); ++i) {
    if (!buffer[i]) continue;
    const int d = at + i - from;
    if (!InRange(d, MaxItems) || slot_ops::FirstEmpty(ItemSlotsOf(c), d, MaxItems) == 0) break;
    PlaceShifting(ItemSlotsOf(c), d, MaxItems, std::move(buffer[i]));
    placed = i - from + 1;
  }
  return placed;
}

namespace {

void AlignToExpert(TCase& c, TExpertRec& x, const TExpertRec& reference);

// The expert whose list a new expert in slot `at` follows; none when there
// is no other.
const TExpertRec* ListReference(const TCase& c, int at) {
  const int other = at == 1 ? 2 : 1;
  if (c.Experts[other]) return c.Experts[other].get();
  for (const auto& x : c.ExpertsSetAside) {
    if (x) return x.get();
  }
  for (int e = 1; e <= MaxExpertSlots; ++e) {
    if (c.ExpertsUndo.Buffer[e] && !IsBufferedDm(c, e)) return c.ExpertsUndo.Buffer[e].get();
  }
  return nullptr;
}

// The first expert of a case whose items partly wait outside the array (set
// aside by filtering, or deleted into the undo record) gets an empty
// assessment of each of them after the others, so that it has one when they
// come back; the experts made after it follow its list.
template <class Slots>
void GiveWaitingItems(TExpertRec& x, Slots& waiting) {
  for (auto& item : waiting) {
    if (!item) continue;
    const int s = slot_ops::FirstEmpty(AssessSlotsOf(x), 1, MaxAssessments);
    if (s == 0) return;
    if (TAssessRec* a = NewAssessmentAt(x, s)) a->Item = item.get();
  }
}

// Steps 1 to 3 of InsertExpert: the record in slot `at`, later ones moved up,
// a positive ExpertCount increased. None when no slot is free.
TExpertRec* PlaceExpertRecord(TCase& c, std::string_view id, std::string_view fullName, int at) {
  if (!InRange(at, MaxExpertSlots)) return nullptr;
  if (slot_ops::FirstEmpty(ExpertSlotsOf(c), at, MaxExpertSlots) == 0) return nullptr;
  auto made = MakeExpert(id, fullName);
  if (!made) return nullptr;
  TExpertRec* expert = made.get();
  PlaceShifting(ExpertSlotsOf(c), at, MaxExpertSlots, std::move(made));
  if (c.ExpertCount > 0) ++c.ExpertCount;
  return expert;
}

}  // namespace

int InsertExpert(TCase& c, std::string_view id, std::string_view fullName, int at) {
  TExpertRec* expert = PlaceExpertRecord(c, id, fullName, at);
  if (!expert) return 0;
  // A regular expert gets one new assessment per item; a decision maker
  // inserted just above the experts gets empty slots that the caller fills.
  const bool create = c.ExpertCount == 0 || at < c.ExpertCount;
  if (c.Items[1]) {
    for (int k = 1; k <= MaxItems; ++k) {
      if (c.Items[k]) InsertAssessmentSlot(c, *expert, k, k, create);
    }
  } else if (InsertItem(c, "", "", 1) == 0) {
    return 0;
  }
  // Pasted item rows leave the other experts' lists out of item order, and
  // items set aside keep their place in them; the new list follows theirs, as
  // the assessment map requires. Without another expert in the array, it
  // follows one that comes back later: set aside by filtering or waiting in
  // the undo record.
  if (const TExpertRec* reference = create ? ListReference(c, at) : nullptr) {
    AlignToExpert(c, *expert, *reference);
  } else if (create) {
    GiveWaitingItems(*expert, c.ItemsSetAside);
    GiveWaitingItems(*expert, c.ItemsUndo.Buffer);
  }
  return at;
}

int InsertExperts(TCase& c, int at, int from, int to, TExpertSlots buffer) {
  int placed = 0;
  for (int i = std::max(from, 0); i <= to && i < static_cast<int>(buffer.size()); ++i) {
    if (!buffer[i]) continue;
    const int d = at + i - from;
    if (!InRange(d, MaxExpertSlots) ||
        slot_ops::FirstEmpty(ExpertSlotsOf(c), d, MaxExpertSlots) == 0)
      break;
    PlaceShifting(ExpertSlotsOf(c), d, MaxExpertSlots, std::move(buffer[i]));
    placed = i - from + 1;
  }
  if (c.ExpertCount > 0) c.ExpertCount = static_cast<Int16>(c.ExpertCount + (to - from + 1));
  return placed;
}

// --- Removing and closing gaps -------------------------------------------------

void CompactAssessments(TExpertRec& expert, int from) {
  slot_ops::Compact(AssessSlotsOf(expert), from, MaxAssessments);
}

void CompactItems(TCase& c, int from) { slot_ops::Compact(ItemSlotsOf(c), from, MaxItems); }

void CompactExperts(TCase& c, int from) {
  slot_ops::Compact(ExpertSlotsOf(c), from, MaxExpertSlots);
}

void DeleteAssessmentsOf(TExpertRec& expert, int from, int to, TItemSlots items) {
  int start = 1;
  std::bitset<MaxAssessments + 1> freed;
  for (int i = std::max(from, 0); i <= to && i < static_cast<int>(items.size()); ++i) {
    if (!items[i]) continue;
    const int s = FreeAssessmentOf(expert, items[i].get(), start);
    start = s == 0 ? 1 : s;
    if (s != 0) freed.set(s);
  }
  // Only the freed slots close up. An expert's list has no other gaps, so
  // this is the plain gap closing; a decision maker's list keeps its empty
  // slots (items that were set aside when it was made) where they are
  // relative to its other assessments, so it stays aligned with expert 1's.
  int write = 0;
  for (int read = 1; read <= MaxAssessments; ++read) {
    if (freed.test(read)) {
      if (write == 0) write = read;
      continue;
    }
    if (write != 0) expert.Assess[write++] = std::move(expert.Assess[read]);
  }
}

namespace {

// The items whose assessments go, sorted so that a lookup needs no allocation.
class TItemSet {
 public:
  explicit TItemSet(std::span<const TItemRec* const> items) {
    for (const TItemRec* item : items) {
      if (item != nullptr && n_ < static_cast<int>(items_.size())) items_[n_++] = item;
    }
    std::sort(items_.begin(), items_.begin() + n_);
  }
  bool Holds(const TItemRec* item) const {
    return item != nullptr && std::binary_search(items_.begin(), items_.begin() + n_, item);
  }
  bool Empty() const { return n_ == 0; }

 private:
  std::array<const TItemRec*, MaxItems + 1> items_{};
  int n_ = 0;
};

// Takes the assessments of the items out of one record's list and closes
// only the freed slots. A decision maker's list follows expert 1's slots and
// may have no assessment where expert 1 keeps such an item (it was set aside
// or new when the decision maker was made); that slot closes in its list as
// in the others, and its other empty slots stay where they are.
void DropAssessmentsOf(TExpertRec& x, const TItemSet& gone,
                       const std::bitset<MaxAssessments + 1>& firstSlots, bool dm) {
  std::bitset<MaxAssessments + 1> freed;
  for (int s = 1; s <= MaxAssessments; ++s) {
    const bool match = x.Assess[s] && gone.Holds(x.Assess[s]->Item);
    if (match || (dm && firstSlots.test(s) && !x.Assess[s])) {
      x.Assess[s].reset();
      freed.set(s);
    }
  }
  if (freed.none()) return;
  int write = 0;
  for (int read = 1; read <= MaxAssessments; ++read) {
    if (freed.test(read)) {
      if (write == 0) write = read;
      continue;
    }
    if (write != 0) x.Assess[write++] = std::move(x.Assess[read]);
  }
}

}  // namespace

void DeleteAssessmentsOfItemRecords(TCase& c, std::span<const TItemRec* const> items) {
  const TItemSet gone(items);
  if (gone.Empty()) return;
  std::bitset<MaxAssessments + 1> firstSlots;
  if (const TExpertRec* first = c.Experts[1].get()) {
    for (int s = 1; s <= MaxAssessments; ++s) {
      if (first->Assess[s] && gone.Holds(first->Assess[s]->Item)) firstSlots.set(s);
    }
  }
  // Decision makers above slot 1000, experts set aside by filtering and
  // records waiting in the experts undo record lose their assessments too, so
  // that no record keeps pointing at an item once it is freed.
  for (int e = 1; e <= MaxExpertSlots; ++e) {
    if (c.Experts[e])
      DropAssessmentsOf(*c.Experts[e], gone, firstSlots, c.ExpertCount > 0 && e > c.ExpertCount);
  }
  for (auto& x : c.ExpertsSetAside) {
    if (x) DropAssessmentsOf(*x, gone, firstSlots, false);
  }
  for (int e = 1; e <= MaxExpertSlots; ++e) {
    if (auto& x = c.ExpertsUndo.Buffer[e])
      DropAssessmentsOf(*x, gone, firstSlots, IsBufferedDm(c, e));
  }
}

void DeleteAssessmentsOfItemRecord(TCase& c, const TItemRec* item) {
  const TItemRec* const one[] = {item};
  DeleteAssessmentsOfItemRecords(c, one);
}

void DeleteAssessmentsOfItem(TCase& c, int itemSlot) {
  if (!InRange(itemSlot, MaxItems) || !c.Items[itemSlot]) return;
  DeleteAssessmentsOfItemRecord(c, c.Items[itemSlot].get());
}

void RemoveItems(TCase& c, bool keepAssessments, int from, int to, TItemSlots* target) {
  bool removed = false;
  for (int i = std::max(from, 1); i <= std::min(to, MaxItems); ++i) {
    if (!c.Items[i]) continue;
    if (target && i < static_cast<int>(target->size())) {
      (*target)[i] = std::move(c.Items[i]);
    } else {
      if (!keepAssessments) DeleteAssessmentsOfItem(c, i);
      c.ItemsUndo.ForgetPlaced(c.Items[i].get());
      c.Items[i].reset();
    }
    removed = true;
  }
  if (removed) CompactItems(c, from);
}

void RemoveExperts(TCase& c, int from, int to, TExpertSlots source, TExpertSlots* target) {
  for (int i = std::max(from, 0); i <= to && i < static_cast<int>(source.size()); ++i) {
    if (!source[i]) continue;
    if (target && i < static_cast<int>(target->size())) {
      (*target)[i] = std::move(source[i]);
    } else {
      c.ExpertsUndo.ForgetPlaced(source[i].get());
      source[i].reset();  // frees the expert with all its assessments
    }
  }
  const bool fromExperts = source.data() == c.Experts.data();
  if (fromExperts && !(from == 1 && to == MaxExperts)) CompactExperts(c, from);
  if (c.ExpertCount > 0 && c.ExpertCount >= from) {
    const int count = c.ExpertCount < to ? from - 1 : c.ExpertCount - (to - from + 1);
    c.ExpertCount = static_cast<Int16>(std::max(count, 0));
  }
}

// --- Aligning the assessment lists ----------------------------------------------

namespace {

// The item order all lists follow: expert 1's list, then the items it lacks.
std::vector<TItemRec*> ReferenceOrder(TCase& c, const TExpertRec& first) {
  std::vector<TItemRec*> order;
  std::unordered_set<const TItemRec*> seen;
  for (int s = 1; s <= MaxAssessments && first.Assess[s]; ++s) {
    TItemRec* item = first.Assess[s]->Item;
    if (item && seen.insert(item).second) order.push_back(item);
  }
  for (int i = 1; i <= MaxItems && c.Items[i]; ++i) {
    if (seen.insert(c.Items[i].get()).second) order.push_back(c.Items[i].get());
  }
  return order;
}

bool FollowsOrder(const TExpertRec& x, const std::vector<TItemRec*>& order) {
  for (std::size_t k = 0; k < order.size(); ++k) {
    const auto& a = x.Assess[k + 1];
    if (!a || a->Item != order[k]) return false;
  }
  return true;
}

// Rebuilds one list in the reference order; false on allocation failure, in
// which case the list is left as it was.
bool AlignList(TExpertRec& x, const std::vector<TItemRec*>& order) {
  if (order.size() > static_cast<std::size_t>(MaxAssessments)) return true;
  CompactAssessments(x, 1);
  if (FollowsOrder(x, order)) return true;
  try {
    std::unordered_map<const TItemRec*, int> firstSlot;
    for (int s = MaxAssessments; s >= 1; --s) {
      if (x.Assess[s] && x.Assess[s]->Item) firstSlot[x.Assess[s]->Item] = s;
    }
    std::vector<std::unique_ptr<TAssessRec>> made(order.size());
    for (std::size_t k = 0; k < order.size(); ++k) {
      if (firstSlot.count(order[k]) == 0) {
        made[k] = std::make_unique<TAssessRec>();
        made[k]->Item = order[k];
      }
    }
    std::vector<std::unique_ptr<TAssessRec>> list;
    list.reserve(MaxAssessments);
    for (std::size_t k = 0; k < order.size(); ++k) {
      const auto it = firstSlot.find(order[k]);
      list.push_back(it != firstSlot.end() ? std::move(x.Assess[it->second]) : std::move(made[k]));
    }
    for (int s = 1; s <= MaxAssessments; ++s) {
      if (x.Assess[s] && list.size() < static_cast<std::size_t>(MaxAssessments)) {
        list.push_back(std::move(x.Assess[s]));
      }
    }
    for (int s = 1; s <= MaxAssessments; ++s) {
      x.Assess[s] = static_cast<std::size_t>(s) <= list.size() ? std::move(list[s - 1]) : nullptr;
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

void AlignToExpert(TCase& c, TExpertRec& x, const TExpertRec& reference) {
  try {
    AlignList(x, ReferenceOrder(c, reference));
  } catch (const std::bad_alloc&) {
    // The list stays in item order: the check aligns it before a run.
  }
}

}  // namespace

bool AlignAssessments(TCase& c) {
  TExpertRec* first = c.Experts[1].get();
  if (!first) return true;
  CompactAssessments(*first, 1);
  if (first->Assess[1] && !first->Assess[1]->Item) return true;
  std::vector<TItemRec*> order;
  try {
    order = ReferenceOrder(c, *first);
  } catch (const std::bad_alloc&) {
    return false;
  }
  const int n = c.ExpertCount > 0 ? std::min<int>(c.ExpertCount, MaxExpertSlots) : MaxExperts;
  bool ok = true;
  for (int e = 1; e <= n && c.Experts[e]; ++e) {
    TExpertRec& x = *c.Experts[e];
    CompactAssessments(x, 1);
    if (x.Assess[1] && !x.Assess[1]->Item) continue;  // reported by the check as having no items
    ok = AlignList(x, order) && ok;
  }
  return ok;
}

// --- Decision maker ------------------------------------------------------------

bool CreateDecisionMaker(TCase& c, std::string_view name) {
  ++c.DmCounter;
  const std::string dmName =
      IsBlank(name) ? DefaultDmName(c.DmCounter) : std::string(name.substr(0, ExpertIdLen));
  const bool counted = c.ExpertCount > 0;
  // Without items (all of them set aside) the decision maker gets its record
  // only: InsertExpert would make an unnamed item that the experts set aside
  // never get an assessment of.
  const int slot = c.ExpertCount + 1;
  const bool placed = c.Items[1] ? InsertExpert(c, dmName, "", slot) != 0
                                 : PlaceExpertRecord(c, dmName, "", slot) != nullptr;
  if (!placed) return false;
  if (counted) --c.ExpertCount;
  TExpertRec& dm = *c.Experts[slot];
  for (auto& a : dm.Assess) {
    if (a) a->Item = nullptr;
  }
  bool ok = true;
  for (int i = 1; i <= MaxItems && c.Items[i]; ++i) {
    const int s = (*c.ActiveMap)[i];
    if (!InRange(s, MaxAssessments)) continue;  // expert 1 has no assessment of this item
    TAssessRec* a = dm.Assess[s] ? dm.Assess[s].get() : NewAssessmentAt(dm, s);
    if (!a) {
      ok = false;
      break;
    }
    a->Item = c.Items[i].get();
    a->Valid = true;
  }
  const TExpertRec* first = c.Experts[1].get();
  for (int s = 1; s <= MaxAssessments; ++s) {
    if (dm.Assess[s] && !dm.Assess[s]->Item && first && first->Assess[s]) {
      dm.Assess[s]->Item = first->Assess[s]->Item;
    }
  }
  dm.Filtered = false;
  return ok;
}

}  // namespace orvane
