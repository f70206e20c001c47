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

// The number format changed: every items sheet and the experts sheet rebuild
// their layouts when next painted, since column widths follow the field width.
void InvalidateGrids(TViewState& view);

// What the window has to do after a sheet closed.
struct TCloseEffects {
  bool CloseRunWindow = false;  // the items data sheet closed without an experts sheet
};

// Closes the sheet in `slot`: it leaves the table; a robustness sheet undoes
// the robustness marks; leaving a slot above ExpertCount makes the first
// expert current (or the expert the last check stopped at, when its sheet is
// open); the items data sheet clears its flags and, without an experts sheet,
// frees the items of the case.
TCloseEffects CloseItemsSheet(TCase& c, TViewState& view, TSheetTable& table, int slot);

}  // namespace orvane
