/*
 * Decides whether an export command fits the current view and, if so, sends its sheet as text to
 * the output channel. RunExportCommand tests the condition first, then picks the sheet and the
 * mode from the command alone, so the three helpers must agree on each command.
 */
#include "reports/ExportCommands.h"

namespace orvane {

bool ExportCommandApplies(TExportCommand cmd, const TViewState& view) {
  const TWindowFlags& f = view.Flags;
  switch (cmd) {
    case TExportCommand::DmSolution:
      return f.BoundSheetActive && view.ResultMode == ResultSolution;
    case TExportCommand::ExpertScores:
      return f.ExpertsSheetActive && view.ExpertsView == ExpertsScoresView;
    case TExportCommand::RobustnessExperts:
      return f.ExpertsSheetActive && view.ExpertsView == ExpertsRobustnessView;
    case TExportCommand::RobustnessItems:
      return f.BoundSheetActive && view.ResultMode == ResultRobustness;
    // The copy command also accepts the bilinear loss result, for which the boxed report of the
    // same sheet is not offered.
    case TExportCommand::CopySolution:
      return f.BoundSheetActive &&
             (view.ResultMode == ResultSolution || view.ResultMode == ResultBilinearLoss);
  }
  return false;
}

int ExportCommandMode(TExportCommand cmd) {
  return cmd == TExportCommand::CopySolution ? ExportTabbedClipboard : ExportBoxedFile;
}

bool ExportsItemsSheet(TExportCommand cmd) {
  return cmd != TExportCommand::ExpertScores && cmd != TExportCommand::RobustnessExperts;
}

TItemsSheetModel* ActiveItemsSheet(const TSheetTable& table, const TViewState& view) {
  // The slot is used as an index unchecked, and the table keeps ownership of the sheet.
  return table[FindSheetOfRecord(table, view.CurrentExpert)].get();
}

TOutputOutcome RunExportCommand(TExportCommand cmd, const TSheetTable& table,
                                TExpertsSheetModel* expertsSheet, const TViewState& view,
                                TOutputChannel& out, IOutputPrompts& prompts,
                                const std::string& caseName, const TNumFormat& format,
                                const TDateSource& date) {
  if (!ExportCommandApplies(cmd, view)) return TOutputOutcome::Cancel();
  // The cast gives both branches one base pointer type, without which the conditional would not
  // compile.
  TGridSource* sheet = ExportsItemsSheet(cmd)
                           ? static_cast<TGridSource*>(ActiveItemsSheet(table, view))
                           : expertsSheet;
  if (sheet == nullptr) return TOutputOutcome::Cancel();
  return ExportGridAsText(*sheet, ExportCommandMode(cmd), out, prompts, caseName, format, date);
}

}  // namespace orvane
