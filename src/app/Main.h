// The program-wide state of the desktop program and the rules of the main
// window's menus, without the window: the one case, the view state shared by
// the sheets and the run window, the number format, the table of items sheets,
// the output channel of the text exports and the remembered case file; and
// which menu commands are enabled for a given state of the child windows.
#pragma once

#include <string>
#include <vector>

#include "app/FLPDlg.h"
#include "case/Globals.h"
#include "case/ViewState.h"
#include "distributions/DistribForm.h"
#include "reports/OutputChannel.h"
#include "sheets/SheetTable.h"

namespace orvane {

inline constexpr const char* BaseTitle = "Orvane v1.0";

// Everything the windows of the program share. One value, owned by the main
// window and passed by reference; it is neither copied nor moved.
struct TApp {
  TCase Case;
  TViewState View;
  TNumFormat Format;
  TSheetTable Sheets;
  TOutputChannel Output;
  // The working state of the distribution parameters dialog, which the items
  // sheets fill on a right-click.
  TDistribForm DistribForm;
  // The initial file name of the experts open dialog: the last case file of
  // the previous run of the program, afterwards the last name chosen in it.
  std::string OpenDialogName;
  // The cases opened last, newest first, for the File menu.
  std::vector<std::string> RecentCases;
  // The main window's title as the commands last set it.
  std::string Title = BaseTitle;
  // Set when the main window starts closing; the menu updates then do nothing.
  bool Closing = false;

  TApp() = default;
  TApp(const TApp&) = delete;
  TApp& operator=(const TApp&) = delete;
};

// ResetCase: the run settings back to their new-case values, the set-aside
// items and the robustness list of hidden items emptied, the output channel's
// line ends switched on. Forgetting the sheets and the range graph windows is
// the window's part.
void ResetCase(TApp& app);

// What the menu updates read besides the window flags.
struct TMenuInputs {
  TWindowFlags Flags;
  int ChildCount = 0;                 // child windows of the main window
  bool RangeGraphOpen = false;        // a range graph window exists
  bool CopySolutionEnabled = false;   // set by the Edit menu's update
  bool AssessmentsModified = false;   // FileData.Files[1].Modified
  bool RealisationsModified = false;  // FileData.Files[2].Modified
  bool HasItem = false;               // item slot 1 is filled
  // A cell's editor holds typed text that goes in when the cell is left (or
  // a command starts): Save is offered for it already.
  bool PendingEdit = false;
  Int16 ResultMode = ResultData;
  Int16 ExpertsView = ExpertsDataView;
};

// How many cases the File menu lists.
inline constexpr std::size_t MaxRecentCases = 8;
// The case of `path` goes to the top of the list (once; paths compare as
// they are, a file system tells letter case apart), which keeps at most
// MaxRecentCases entries.
void NoteRecentCase(std::vector<std::string>& recent, const std::string& path);
// The File menu's caption of entry n (1-based): "&1 reactor.dtt".
std::string RecentCaseCaption(std::size_t n, const std::string& path);

TMenuInputs MenuInputsOf(const TApp& app, int childCount, bool rangeGraphOpen,
                         bool copySolutionEnabled);

// The enabled states the File and Window menu updates and UpdateMenuItems give.
struct TMenuState {
  // File menu
  bool Save = false;  // "&Save Case" and the Save button
  bool Merge = false;
  bool Close = false;
  bool SaveAs = false;
  bool SaveRangeGraph = false;
  bool ExportAsText = false;
  bool DMSolution = false;
  bool ExpertScores = false;
  bool RobustnessExperts = false;
  bool RobustnessItems = false;
  bool CopySolution = false;
  bool Questionnaire = false;
  bool ExportSpaceDelimited = false;
  bool Quantiles = false;
  bool StudyReport = false;  // "Export Study &Report...": a case with experts to run
  // Calculate, Edit
  bool Calculate = false;  // "&Calculate" and the Calculate button
  bool Edit = false;
  // Window menu
  bool Cascade = false;  // also Tile, Arrange Icons and Minimize All
  bool OpenItemsWindow = false;
  bool OpenExpertsWindow = false;
  // Menu bar
  bool Items = false;
  bool Experts = false;
  bool Assessments = false;

  friend bool operator==(const TMenuState&, const TMenuState&) = default;
};

// The states before the first update, as the window is built.
TMenuState InitialMenuState();
// The File menu update, then Calculate, Edit, the Window menu update and the
// menu bar's own commands, for the given inputs.
TMenuState UpdateMenuItems(const TMenuInputs& in);

}  // namespace orvane
