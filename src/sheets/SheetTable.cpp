/*
 * Finds the slots of decision-maker sheets and closes items sheets together with the case data
 * that depends on them. The table owns its models, a null entry is a free slot, and the lookups
 * answer 0 when nothing matches. Closing a sheet can also move the current expert and, once both
 * main sheets are closed, empty the items.
 */
#include "sheets/SheetTable.h"

#include "case/Utils.h"
#include "engine/Robustness.h"

namespace orvane {

// Matching is by id, so a sheet bound to another record with the same id is found too;
// FindSheetOfRecord compares the pointers instead.
int FindDMSheet(const TCase& c, const TSheetTable& table, int index) {
  if (index < 1 || index > MaxExpertSlots || c.Experts[index] == nullptr) return 0;
  const std::string& id = c.Experts[index]->Id.str();
  for (int s = FirstDmSheetSlot; s <= LastDmSheetSlot; ++s) {
    const TItemsSheetModel* sheet = table[s].get();
    if (sheet && sheet->BoundRecord && sheet->BoundRecord->Id.str() == id) return s;
  }
  return 0;
}

int FreeDMSheetSlot(const TSheetTable& table) {
  // The last slot is not tested: it is the answer when the others are taken, even if it is
  // occupied.
  for (int s = FirstDmSheetSlot; s < LastDmSheetSlot; ++s) {
    if (table[s] == nullptr) return s;
  }
  return LastDmSheetSlot;
}

int FindSheetOfRecord(const TSheetTable& table, const TExpertRec* record) {
  if (record == nullptr) return 0;
  for (int s = FirstDmSheetSlot; s <= LastDmSheetSlot; ++s) {
    if (table[s] && table[s]->BoundRecord == record) return s;
  }
  return 0;
}

void InvalidateGrids(TViewState& view) {
  view.LayoutResultMode = -1;
  view.LayoutExpertsView = -1;
}

TCloseEffects CloseItemsSheet(TCase& c, TViewState& view, TSheetTable& table, int slot) {
  TCloseEffects fx;
  if (slot < 0 || slot >= SheetSlots || table[slot] == nullptr) return fx;
  // Moving the model out empties the slot at once, yet keeps it alive for the checks below.
  const std::unique_ptr<TItemsSheetModel> sheet = std::move(table[slot]);
  if (sheet->IsRobustnessSheet) ClearRobustnessMarks(c);
  if (slot > c.ExpertCount) {
    // The check stops on the first decision maker's slot when every expert
    // passed; only an expert, which outlives the decision makers, becomes current.
    const int checked = c.CheckedExpert;
    const int experts = c.ExpertCount > 0 ? c.ExpertCount : MaxExperts;
    const bool checkedOpen = checked >= 1 && checked <= experts && table[checked] != nullptr;
    view.CurrentExpert = c.Experts[checkedOpen ? checked : 1].get();
  }
  if (sheet->BoundRecord == nullptr) {
    view.Flags.ItemsSheetOpen = view.Flags.ItemsSheetActive = false;
    if (!view.Flags.ExpertsSheetOpen) {
      fx.CloseRunWindow = true;
      RemoveItems(c, false, 1, MaxItems, nullptr);
    }
  }
  return fx;
}

}  // namespace orvane
