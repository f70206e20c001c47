// The table of open items sheets: slot 0 the items data sheet, slots 1 to
// 1000 the assessments sheets opened from the experts-sheet rows, slots 1001
// to 1032 the decision-maker sheets; and the lookups of those slots.
#pragma once

#include <array>
#include <memory>

#include "sheets/ItSheet.h"

namespace orvane {

inline constexpr int SheetSlots = 1033;
inline constexpr int FirstDmSheetSlot = 1001;
inline constexpr int LastDmSheetSlot = 1032;

using TSheetTable = std::array<std::unique_ptr<TItemsSheetModel>, SheetSlots>;

// The first decision-maker slot whose sheet's bound record has exactly the id
// (byte-wise, case-sensitive) of record `index`; 0 when none.
int FindDMSheet(const TCase& c, const TSheetTable& table, int index);
// The first empty decision-maker slot from 1001 to 1031, else 1032, which a
// new sheet then replaces.
int FreeDMSheetSlot(const TSheetTable& table);
// The decision-maker slot whose sheet is bound to exactly this record; 0 when none.
int FindSheetOfRecord(const TSheetTable& table, const TExpertRec* record);

}  // namespace orvane
