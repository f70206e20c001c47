// The File menu's "Export as text" commands and Ctrl+C in the sheets: which
// sheet each command exports, in which mode, and when it applies. A command
// whose condition does not hold does nothing.
#pragma once

#include "case/ViewState.h"
#include "reports/TextReport.h"
#include "sheets/ExpSheet.h"
#include "sheets/SheetTable.h"

namespace orvane {

enum class TExportCommand {
  DmSolution,         // "&DM Solution": boxed report of the active items sheet
  ExpertScores,       // "Expert &Scores": boxed report of the experts sheet
  RobustnessExperts,  // "Robustness/&Experts"
  RobustnessItems,    // "Robustness/&Items"
  CopySolution,       // "&Copy Solution To Clipboard": tab-separated rows
};

bool ExportCommandApplies(TExportCommand cmd, const TViewState& view);
int ExportCommandMode(TExportCommand cmd);
bool ExportsItemsSheet(TExportCommand cmd);

// The active items sheet: the sheet in the slot FindSheetOfRecord gives for
// the current record, or the items data sheet in slot 0 when there is none.
TItemsSheetModel* ActiveItemsSheet(const TSheetTable& table, const TViewState& view);

// Runs the command on its sheet; Cancelled when it does not apply (or the
// sheet is not open) as well as when no file was opened.
TOutputOutcome RunExportCommand(TExportCommand cmd, const TSheetTable& table,
                                TExpertsSheetModel* expertsSheet, const TViewState& view,
                                TOutputChannel& out, IOutputPrompts& prompts,
                                const std::string& caseName, const TNumFormat& format,
                                const TDateSource& date);

}  // namespace orvane
