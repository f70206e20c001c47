// The main window of the desktop program: the frame around the child windows
// (sheets, run window, range graphs), its menus, tool bar and status bar. It
// owns the program-wide state (TApp) and routes every command to the core;
// the enabled states of its commands come from the core's menu rules.
#pragma once

#include <QMainWindow>
#include <QMdiSubWindow>
#include <QPointer>
#include <memory>

#include "app/Main.h"
#include "case/Prompts.h"
#include "gui/sheets/SheetHost.h"
#include "reports/ItemsBox.h"
#include "reports/PlotData.h"
#include "run/RunDlg.h"

class QAction;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QToolBar;

namespace orvane {
class TCaseCommands;
class ICaseWindows;
}  // namespace orvane

namespace orvane::gui {

class QtPrompts;
class QtClipboard;
class RangeGraphWindows;
class RunWindow;
class EditCommands;
class PlotWindow;
class ItemsSheetWindow;
class ExpertsSheetWindow;
class SheetGrid;

class MainWindow : public QMainWindow, public SheetHost, public TRunListener {
  Q_OBJECT

 public:
  explicit MainWindow(QWidget* parent = nullptr);
  ~MainWindow() override;

  // --- The program-wide state ---------------------------------------------------
  QMdiArea* MdiArea() const { return mdi_; }
  TApp& App() { return *app_; }
  TCase& Case() override { return app_->Case; }
  TViewState& View() override { return app_->View; }
  TNumFormat& Format() override { return app_->Format; }
  TSheetTable& Sheets() override { return app_->Sheets; }
  TOutputChannel& Output() override { return app_->Output; }
  TDistribForm& DistributionForm() override { return app_->DistribForm; }
  IPrompts& Prompts() override;
  // The real dialogs, whatever Prompts() is.
  QtPrompts& Dialogs() { return *qtPrompts_; }
  IClipboard& Clipboard();
  // The prompts the commands use; tests put scripted answers here. Not owned;
  // nullptr goes back to the real dialogs.
  void SetPrompts(IPrompts* prompts) { prompts_ = prompts; }
  // What the core's commands ask through: whatever Prompts() is at the time
  // of the question, the window's title kept in step.
  IPrompts& CommandPrompts() { return *commandPrompts_; }

  // Whether "&Copy Solution To Clipboard" is enabled: the Edit menu's update
  // sets it (the rule of the text report's owner).
  void SetCopySolutionEnabled(bool on) { copySolutionEnabled_ = on; }
  // Whether a range graph window exists; the range graph windows set it.
  void SetRangeGraphOpen(bool open) { rangeGraphOpen_ = open; }
  bool Closing() const { return app_->Closing; }

  // The title as the commands set it, without the place of the modified mark.
  void SetTitleText(const QString& title);
  QString TitleText() const;
  // A line in the status bar for a few seconds: what a command did.
  void ShowStatusText(const QString& text);

  // Shows the window at its start size: most of the screen.
  void ShowAtStart();

  // The case commands (opening, saving, merging, closing) of this window.
  TCaseCommands& Commands() override { return *commands_; }
  // The row commands of the sheets' keys and the Edit menu.
  EditCommands& Edits() { return *editCommands_; }
  // `orvane CASEFILE`: opens the case as if it had been chosen in the open dialog.
  bool OpenCaseAtStart(const QString& path);
  // The settings file is read at start and written at the end in these folders
  // (the program's folder, else the user's configuration folder).
  void SetSettingsFolders(const QString& programFolder, const QString& fallbackFolder);

  // --- The sheets -----------------------------------------------------------------
  ExpertsSheetWindow* ExpertsSheet() const;
  ItemsSheetWindow* ItemsDataSheet() const override;
  ItemsSheetWindow* SheetWindowOf(const TItemsSheetModel* model) const override;
  QList<ItemsSheetWindow*> ItemsSheets() const;
  // The child windows that are not closing.
  QList<QMdiSubWindow*> ChildWindows() const;
  TScreenMetrics Screen() const override;

  ItemsSheetWindow* OpenItemsSheet(int slot) override;
  // The case's items data sheet, made for the case and put into slot 0.
  ItemsSheetWindow* OpenItemsDataSheet();
  ExpertsSheetWindow* OpenExpertsSheet();
  // The experts window of a case, with its items window: ResetCase first.
  void OpenCaseExpertsWindow();
  void BringToFront(QMdiSubWindow* window) override;
  // Where a newly opened window goes, next to the one it was opened from.
  void PlaceNewWindow(QMdiSubWindow* window, QMdiSubWindow* from);

  // The menu commands "Open &Items Window", "Open &Experts Window", "&Assessments".
  void OpenItemsWindowCommand();
  void OpenExpertsWindowCommand();
  void AssessmentsCommand();

  void InvalidateChildren() override;
  void RepaintSheets(QMdiSubWindow* except) override;
  void SheetClosing(QMdiSubWindow* sheet) override;
  void SheetClosed() override;

  // The row commands' keys (Enter, Insert, V, Delete, X, Ctrl+Z, F4, F5) go to
  // the Edit menu's commands.
  bool RowKey(QMdiSubWindow* sheet, const GridKey& key) override;
  // The undo records of the sheet kinds are dropped (a close query, a new view,
  // a save, a run); KillUndos drops both.
  void DropItemsUndo() override;
  void DropExpertsUndo() override;
  void KillUndos();
  // The parameters dialog is modal, since its working state is the program's
  // one: a second right-click meanwhile would overwrite the saved distribution
  // of the first.
  void OpenDistributionDialog(ItemsSheetWindow& sheet) override;
  // The run window closes (with the case's items window, or the experts window).
  void CloseRunWindow() override;

  // --- TRunListener: the sheets' part -----------------------------------------------
  void ShowAssessment(int expertSlot, int assessSlot) override;
  void OpenExpertsWindow() override;
  void RefreshExpertsWindow(bool toFront, int cursorRow) override;
  void ShowExpertLosses() override;
  void DisplaySolution(TExpertRec& dm) override;
  void RedrawItemsWindows() override;
  void ShowItemsDataWindow() override;
  void FixEmptyRows() override;
  void CloseDmSheets(const TExpertRec& dm) override;
  void ExpertsViewReset() override;

  // --- Menu bar ---------------------------------------------------------------------
  QMenu* File1 = nullptr;
  QAction* NewItemFileClick = nullptr;
  QAction* OpenASCIIItemsfle1 = nullptr;
  QAction* MergeAssessmentsFile1 = nullptr;
  QAction* FileCloseItem = nullptr;
  QAction* FileSaveItem = nullptr;
  QAction* FileSaveAsItem = nullptr;
  QAction* SaveRangeGraph1 = nullptr;
  QMenu* Exportastext1 = nullptr;
  QAction* DMSolution1 = nullptr;
  QAction* ExpertScores = nullptr;
  QAction* RobustnessExperts1 = nullptr;
  QAction* RobustnessItems1 = nullptr;
  QAction* CopySolutionToClipboard1 = nullptr;
  QAction* Questionnaire1 = nullptr;
  QMenu* ExportAsSpaceDelimited = nullptr;
  QAction* Quantiles1 = nullptr;
  QAction* Distributions1 = nullptr;
  QAction* ExportStudyReport1 = nullptr;
  QAction* FileExitItem = nullptr;

  QAction* Items1 = nullptr;
  QAction* Experts1 = nullptr;
  QAction* Assessments1 = nullptr;

  QMenu* Edit1 = nullptr;
  QAction* UndoCtrlZ1 = nullptr;
  QAction* CutCntrlX1 = nullptr;
  QAction* ClearDel1 = nullptr;
  QAction* PasteCtrlV1 = nullptr;
  QAction* ToggleEditormode1 = nullptr;
  QAction* EnableFiltering1 = nullptr;
  QAction* FilterOnOff1 = nullptr;
  QAction* Changefloatingpointformat1 = nullptr;
  QAction* ChangeallscalestoUNI1 = nullptr;
  QAction* ChangeallscalestoLOG1 = nullptr;
  QAction* ClearallUserWeights1 = nullptr;

  QAction* CalculateItem = nullptr;

  QMenu* Window1 = nullptr;
  QAction* WindowCascadeItem = nullptr;
  QAction* WindowTileItem = nullptr;
  QAction* WindowArrangeItem = nullptr;
  QAction* WindowMinimizeItem = nullptr;
  QAction* CloseAllWindows = nullptr;
  QAction* OpenExpertsWindow1 = nullptr;
  QAction* OpenItemsWindow1 = nullptr;
  QAction* RunTandris1 = nullptr;

  QMenu* Help1 = nullptr;
  QAction* AboutWORVANE1 = nullptr;
  QAction* WORVANEHelp1 = nullptr;

  // --- Tool bar ---------------------------------------------------------------------
  QToolBar* SpeedPanel = nullptr;
  QAction* NewFileButton = nullptr;
  QAction* OpenBtn = nullptr;
  QAction* SaveBtn = nullptr;
  QAction* RunButton = nullptr;
  QAction* GraphicsButton = nullptr;
  QAction* PrintButton = nullptr;
  QAction* ExitBtn = nullptr;

  // --- The Graphics menu and the plot windows ----------------------------------------
  QMenu* Graphics1 = nullptr;
  QAction* ItemPlot1 = nullptr;
  QAction* DmPlot1 = nullptr;
  QAction* ScoresPlot1 = nullptr;
  QAction* RobustnessPlot1 = nullptr;
  // Opens the plot window of a kind (one per kind), or brings it to the front
  // and refreshes it.
  PlotWindow* OpenPlotWindow(TPlotKind kind);
  PlotWindow* PlotWindowOf(TPlotKind kind) const;
  // Every plot window shows the case's results again.
  void RefreshPlots();
  // The analysis windows the run window opens: the comparison of weight
  // methods, cross-validation, leave-k-out robustness (K > 1).
  QWidget* OpenCompareWindow();
  QWidget* OpenCrossValWindow();
  QWidget* OpenLeaveOutWindow(bool onExperts, int k);

  // "&Run Tandris": the program's folder, where the companion program is looked for.
  void SetProgramFolder(const QString& folder) { programFolder_ = folder; }
  const QString& ProgramFolder() const { return programFolder_; }

  // --- The run window and the range graph windows ---------------------------------
  // The run window, while it exists.
  RunWindow* RunWindowIfOpen() const;
  QMdiSubWindow* RunSubWindow() const { return runSub_; }
  RangeGraphWindows& RangeGraphs() { return *rangeGraphs_; }
  // The run window's part of TRunListener.
  void ShowMessage(const std::string& text) override;
  void BusyCursor(bool busy) override;
  void RepaintMainWindow() override;
  void RunFinished(bool ok) override;
  void Progress(int done, int total, const std::string& what) override;
  void CloseRangeGraphs() override;
  void ShowRangeGraph(int kind, bool reuse) override;
  void DiscardUndoHistory() override;
  void ShowRunWindow() override;

 public Q_SLOTS:
  // The text typed into the focused sheet's cell editor goes to the records.
  void CommitPendingEdit();
  // The grid that has the focus, if a sheet's does.
  SheetGrid* FocusedGrid() const;
  // Recomputes the enabled states of the commands (nothing while closing).
  void UpdateMenuItems() override;
  // The number format changed: every sheet rebuilds its layout and repaints.
  void InvalidateGrids();
  // Every sheet repaints from the records.
  void RepaintSheets();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void CreateActions();
  void CreateMenus();
  void CreateToolBar();
  void ApplyMenuState(const TMenuState& s);
  void WindowMenuAboutToShow();
  // The File menu's list of the cases opened last.
  void ShowRecentCases();
  // Window -> Tile (true) and Cascade (false), inside the work space.
  void ArrangeWindows(bool tile);
  // The visible child windows side by side, none over another (TileWindows).
  void TileChildWindows();
  void RunApp(const QString& name, const QString& alternative);
  void ChildActivated(QMdiSubWindow* window);
  void Activate(QMdiSubWindow* window);
  void Deactivate(QMdiSubWindow* window);
  void ChangeAllScales(int scale);

  // The commands are wired by menu: the case commands and the Window menu;
  // the run, the range graphs and the exports; the dialogs; the Edit menu;
  // the Graphics menu; and the analyses a run window opens.
  void WireCaseCommands();
  void WireRunAndExports();
  void WireDialogs();
  void WireEditCommands();
  void WirePlots();
  void WireRunAnalyses(RunWindow* frm);

  // "&Quantiles" and "&Distributions": the export dialog of that kind.
  void ExportItemsCommand(TExportKind kind);
  // While the run window's command works the menus take no input.
  void LockForRun(bool locked);
  QPointer<QMdiSubWindow> runSub_;
  std::unique_ptr<RangeGraphWindows> rangeGraphs_;
  bool runLocked_ = false;

  std::unique_ptr<TApp> app_;
  QMdiArea* mdi_ = nullptr;
  std::unique_ptr<QtPrompts> qtPrompts_;
  EditCommands* editCommands_ = nullptr;  // a child QObject
  std::unique_ptr<QtClipboard> qtClipboard_;
  IPrompts* prompts_ = nullptr;
  QString programFolder_;
  bool copySolutionEnabled_ = false;
  bool rangeGraphOpen_ = false;
  QList<QAction*> windowListActions_;
  QList<QAction*> recentActions_;
  QAction* recentSeparator_ = nullptr;
  QAction* exitSeparator_ = nullptr;

  std::unique_ptr<IPrompts> commandPrompts_;
  std::unique_ptr<ICaseWindows> caseWindows_;
  std::unique_ptr<TCaseCommands> commands_;
  QString settingsProgramFolder_;
  QString settingsFallbackFolder_;
  QPointer<QMdiSubWindow> activeChild_;
  QPointer<ExpertsSheetWindow> expertsSheet_;
};

}  // namespace orvane::gui
