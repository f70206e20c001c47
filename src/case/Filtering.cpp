// Setting filtered items and experts aside and putting them back in their old
// slots, and naming or dropping unnamed rows.
#include "case/Filtering.h"

#include <algorithm>
#include <cstdio>

#include "case/Utils.h"

namespace orvane {

namespace {

// An empty string counts as blank, and so do control characters such as tabs. The cast keeps bytes
// from 0x80 up from comparing as negative, so accented letters count as text.
bool IsTrimmedEmpty(std::string_view s) {
  return std::all_of(s.begin(), s.end(),
                     [](char ch) { return static_cast<unsigned char>(ch) <= ' '; });
}

// The number is padded with blanks to three places, so slot 7 gives "_item  7" before the cut to
// maxLength.
std::string SlotName(const char* prefix, int slot, std::size_t maxLength) {
  char text[32];
  std::snprintf(text, sizeof text, "%s%3d", prefix, slot);
  return std::string(text).substr(0, maxLength);
}

// Returns 0 when slots 1..last are all empty, which makes a caller's loop from 1 run zero times.
int LastOccupied(std::span<const std::unique_ptr<TItemRec>> slots, int last) {
  for (int i = last; i >= 1; --i) {
    if (slots[i]) return i;
  }
  return 0;
}

int LastOccupiedExpert(const TCase& c, int last) {
  for (int i = last; i >= 1; --i) {
    if (c.Experts[i]) return i;
  }
  return 0;
}

// One pass of NameOrDropEmptyItems; true when it dropped an item.
bool NameOrDropItemsPass(TCase& c) {
  for (int i = 1; i <= MaxItems; ++i) {
    TItemRec* item = c.Items[i].get();
    if (!item) continue;
    if (item->Id.empty()) {
      // A blank row in slot 1 matches neither branch, so it stays without an id.
      if (!IsTrimmedEmpty(item->FullName) || item->HasRealization) {
        item->Id = SlotName("_item", i, ItemIdLen);
      } else if (i > 1) {
        // Goes by slot number, so it must run while slot i still holds this item.
        DeleteAssessmentsOfItem(c, i);
        RemoveItems(c, true, i, i, nullptr);
        return true;
      }
    } else if (item->Id.str().starts_with("_item")) {
      // A generated name follows its row: after a move from slot 8 to 7 the number is rewritten.
      item->Id = SlotName("_item", i, ItemIdLen);
    }
  }
  return false;
}

// One pass of NameOrDropEmptyExperts; true when it dropped an expert.
bool NameOrDropExpertsPass(TCase& c) {
  bool namedSeen = false;
  // Runs downwards so that namedSeen tells whether a higher slot has an id of its own. With ids in
  // slots 1 and 3 only and no full names, slot 4 is dropped, but slot 2 is named.
  for (int i = MaxExperts; i >= 1; --i) {
    TExpertRec* expert = c.Experts[i].get();
    if (!expert) continue;
    if (expert->Id.str().starts_with("_exp ")) {
      expert->Id = SlotName("_exp ", i, ExpertIdLen);
    } else if (!expert->Id.empty()) {
      namedSeen = true;
    } else if (IsTrimmedEmpty(expert->FullName) && !namedSeen) {
      RemoveExperts(c, i, i, TExpertSlots(c.Experts), nullptr);
      return true;
    } else {
      expert->Id = SlotName("_exp ", i, ExpertIdLen);
    }
  }
  return false;
}

}  // namespace

// --- Filtering -------------------------------------------------------------------

void SetAsideFilteredItems(TCase& c) {
  if (!c.ItemFilterOn) return;
  // A second call would otherwise overwrite, and so free, records already waiting.
  if (std::any_of(c.ItemsSetAside.begin(), c.ItemsSetAside.end(),
                  [](const auto& p) { return p != nullptr; })) {
    return;
  }
  const int last = LastOccupied(c.Items, MaxItems);
  for (int i = 1; i <= last; ++i) {
    if (c.Items[i] && c.Items[i]->Filtered) c.ItemsSetAside[i] = std::move(c.Items[i]);
  }
  // Closing the gaps waits until the loop ends, because the index in ItemsSetAside records the old
  // slot.
  CompactItems(c, 1);
}

int RestoreItems(TCase& c) {
  int count = 0;
  // Ascending order matters: an old slot number is right only once the lower rows are back.
  for (int i = 1; i <= MaxItems; ++i) {
    if (!c.ItemsSetAside[i]) continue;
    // A record that finds no free slot stays set aside rather than being freed
    // while assessments still refer to it.
    if (InsertItems(c, i, i, i, TItemSlots(c.ItemsSetAside)) > 0) ++count;
  }
  return count;
}

void SetAsideFilteredExperts(TCase& c) {
  if (!c.ExpertFilterOn) return;
  const int n = c.ExpertCount > 0 ? std::min<int>(c.ExpertCount, MaxExperts) : MaxExperts;
  for (int i = 1; i <= n; ++i) {
    if (c.ExpertsSetAside[i]) return;
  }
  const int last = LastOccupiedExpert(c, n);
  for (int i = 1; i <= last; ++i) {
    if (!c.Experts[i] || !c.Experts[i]->Filtered) continue;
    c.ExpertsSetAside[i] = std::move(c.Experts[i]);
    // n was fixed before the loop, so lowering the count does not shorten the search.
    if (c.ExpertCount > 0) --c.ExpertCount;
  }
  CompactExperts(c, 1);
}

void RestoreExperts(TCase& c) {
  for (int i = 1; i <= MaxExperts; ++i) {
    if (c.ExpertsSetAside[i]) InsertExperts(c, i, i, i, TExpertSlots(c.ExpertsSetAside));
  }
}

// --- Naming and dropping unnamed rows ------------------------------------------

bool NameOrDropEmptyItems(TCase& c) {
  bool dropped = false;
  while (NameOrDropItemsPass(c)) dropped = true;
  return dropped;
}

bool NameOrDropEmptyExperts(TCase& c) {
  // Each pass stops at its first drop, so passes repeat until one drops nothing and has numbered
  // the remaining rows.
  bool dropped = false;
  while (NameOrDropExpertsPass(c)) dropped = true;
  return dropped;
}

}  // namespace orvane
