// The main window's Edit menu as the active sheet sets it: the captions and
// enabled states of Undo, Cut, Clear and Paste, row mode, filtering and the
// exclusion command, and which sheet its commands act on.
#pragma once

#include <string>

#include "case/Globals.h"
#include "case/ViewState.h"
#include "sheets/ExpSheet.h"
#include "sheets/ItSheet.h"

namespace orvane {

struct TMenuEntry {
  std::string Caption;
  bool Enabled = false;
  bool Checked = false;
  friend bool operator==(const TMenuEntry&, const TMenuEntry&) = default;
};

// The entries with the captions and states the menu starts with.
struct TEditMenu {
  TMenuEntry Undo{"&Undo (Ctrl-Z)"};
  TMenuEntry Cut{"&Cut (Ctrl-X)"};
  TMenuEntry Clear{"Cle&ar (Del)"};
  TMenuEntry Paste{"&Paste (Ctrl-V)"};
  TMenuEntry ToggleRowMode{"&Toggle Row mode (F3)", true};
  TMenuEntry Filtering{"&Disable filtering (F5)", true};
  TMenuEntry FilterOnOff{"&Filter Experts/Items (F4)"};
  TMenuEntry ScalesToUni{"Change all scales to U&NI", true};
  TMenuEntry ScalesToLog{"Change all scales to &LOG", true};
  TMenuEntry ClearUserWeights{"Clear all User &Weights", true};
  // "&Copy Solution To Clipboard" of the File menu, which the Edit menu's
  // update enables.
  bool CopySolution = false;
  friend bool operator==(const TEditMenu&, const TEditMenu&) = default;
};

// The sheet the Edit menu's commands act on: the experts sheet while it is
// active, else the items data sheet while it is active, else none.
enum class TEditTarget { None, Items, Experts };
TEditTarget EditTargetOf(const TWindowFlags& flags);

// The Edit menu commands.
enum class TEditCommand { Undo, Cut, Clear, Paste, ToggleRowMode, Filtering, FilterOnOff };

// The update of the active sheet, run when it is created or activated and
// when the menu opens. `currentRow` is the experts grid's current row.
void UpdateEditMenu(TEditMenu& menu, const TCase& c, const TViewState& view,
                    const TItemsSheetModel& sheet);
void UpdateEditMenu(TEditMenu& menu, const TCase& c, const TViewState& view,
                    const TExpertsSheetModel& sheet, int currentRow);
// Cut, Clear, Paste and Undo disabled (a sheet was deactivated).
void DisableEditCommands(TEditMenu& menu);

// What the menu update reads of the two data sheets; none when absent.
struct TEditSheets {
  const TItemsSheetModel* Items = nullptr;  // the items data sheet
  const TExpertsSheetModel* Experts = nullptr;
  int ExpertsRow = 0;  // the experts grid's current row
};

// The Edit menu opens.
void Edit1Click(TEditMenu& menu, const TCase& c, const TViewState& view, const TEditSheets& sheets);

}  // namespace orvane
