#include "sheets/SheetTable.h"

namespace orvane {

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

}  // namespace orvane
