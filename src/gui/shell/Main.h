// The main window of the desktop program: the frame around the child windows
// (sheets, run window, range graphs), its menus, tool bar and status bar. It
// owns the program-wide state (TApp) and routes every command to the core;
// the enabled states of its commands come from the core's menu rules.
#pragma once

#include <QMainWindow>
#include <QMdiSubWindow>
#include <QPointer>
#include <functional>
#include <memory>

#include "app/Main.h"
#include "case/Prompts.h"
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

class TQtPrompts;
class TQtClipboard;
class TRangeGraphs;
class TRunDlgFrm;
class TEditCommands;
class TPlotWindow;
class TItemsSheet;
class TExpertsSheet;
struct TGridKey;

class TMainForm : public QMainWindow, public TRunListener {
  Q_OBJECT

 public:
  explicit TMainForm(QWidget* parent = nullptr);
  ~TMainForm() override;

  // --- The program-wide state -------------------------------------------------
  QMdiArea* MdiArea() const { return mdi_; }
  TApp& App() { return *app_; }
  TCase& Case() { return app_->Case; }
  TViewState& View() { return app_->View; }
  TNumFormat& Format() { return app_->Format; }
  TSheetTable& Sheets() { return app_->Sheets; }
  TOutputChannel& Output() { return app_->Output; }
  IPrompts& Prompts();
  IClipboard& Clipboard();
  // The prompts the commands use; tests put scripted answers here. Not owned;
  // nullptr goes back to the real dialogs.
  void SetPrompts(IPrompts* prompts) { prompts_ = prompts; }
  // What the core's commands ask through: whatever Prompts() is at the time
  // of the question, the window's title kept in step.
  IPrompts& CommandPrompts() { return *commandPrompts_; }

  // Whether "Copy &Solution To Clipboard" is enabled: the Edit menu's update
  // sets it (the rule of the text report's owner).
  void SetCopySolutionEnabled(bool on) { copySolutionEnabled_ = on; }
  // Whether a range graph window exists; the range graph windows set it.
  void SetRangeGraphOpen(bool open) { rangeGraphOpen_ = open; }
  bool Closing() const { return app_->Closing; }

  // Shows the window at its start size: most of the screen.
  void ShowAtStart();

  // The case commands (opening, saving, merging, closing) of this window.
  TCaseCommands& Commands() { return *commands_; }
  // The row commands of the sheets' keys and the Edit menu.
  TEditCommands& EditCommands() { return *editCommands_; }
  // `orvane CASEFILE`: opens the case as if it had been chosen in the open dialog.
  bool OpenCaseAtStart(const QString& path);
  // The settings file is read at start and written at the end in these folders
  // (the program's folder, else the user's configuration folder).
  void SetSettingsFolders(const QString& programFolder, const QString& fallbackFolder);

  // --- The sheets ------------------------------------------------------------------
  TExpertsSheet* ExpertsSheet() const;
  // The window of the case's items data sheet (table slot 0), if open.
  TItemsSheet* ItemsDataSheet() const;
  // The window showing this items sheet model, if any.
  TItemsSheet* SheetWindowOf(const TItemsSheetModel* model) const;
  QList<TItemsSheet*> ItemsSheets() const;
  // The child windows that are not closing.
  QList<QMdiSubWindow*> ChildWindows() const;
  // What the sheets' layouts depend on: the grid font, its row height and the
  // size of the work space.
  TScreenMetrics Screen() const;

  // Opens the window of the model in table slot `slot`.
  TItemsSheet* OpenItemsSheet(int slot);
  // The case's items data sheet, made for the case and put into slot 0.
  TItemsSheet* OpenItemsDataSheet();
  TExpertsSheet* OpenExpertsSheet();
  // The experts window of a case, with its items window: ResetCase first.
  void OpenCaseExpertsWindow();
  void BringToFront(QMdiSubWindow* window);
  // Where a newly opened window goes, next to the one it was opened from.
  void PlaceNewWindow(QMdiSubWindow* window, QMdiSubWindow* from);

  // The menu commands "Open Items Window", "Open &Experts Window", "&Assessments".
  void OpenItemsWindowCommand();
  void OpenExpertsWindowCommand();
  void AssessmentsCommand();

  // InvalidateChildren: every open items sheet recounts its rows and repaints.
  void InvalidateChildren();
  // Every sheet repaints from the records (but `except`).
  void RepaintSheets(QMdiSubWindow* except);

  // A sheet is about to close (deactivated when active) and has closed.
  void SheetClosing(QMdiSubWindow* sheet);
  void SheetClosed();

  // --- Hooks of the other windows -------------------------------------------------
  // The row commands' keys (Enter, Insert, V, Delete, X, Ctrl+Z, F3, F4, F5 ...)
  // on a sheet's key release; true when the handler acted and the sheet does
  // nothing more with the key.
  using TRowKeyHandler = std::function<bool(QMdiSubWindow* sheet, const TGridKey& key)>;
  void SetRowKeyHandler(TRowKeyHandler handler) { rowKey_ = std::move(handler); }
  bool RowKey(QMdiSubWindow* sheet, const TGridKey& key);
  // The undo records of the sheet kinds are dropped (a close query, a new view,
  // a save, a run); KillUndos drops both.
  void SetUndoDroppers(std::function<void()> items, std::function<void()> experts) {
    dropItemsUndo_ = std::move(items);
    dropExpertsUndo_ = std::move(experts);
  }
  void DropItemsUndo();
  void DropExpertsUndo();
  void KillUndos();
  // A distribution family was chosen on an items sheet: the parameters dialog opens.
  void SetDistributionDialogOpener(std::function<void(TItemsSheet&)> open) {
    distributionDialog_ = std::move(open);
  }
  void OpenDistributionDialog(TItemsSheet& sheet);
  // The run window closes (with the case's items window, or the experts window).
  void SetRunWindowCloser(std::function<void()> close) { closeRunWindow_ = std::move(close); }
  void CloseRunWindow();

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

  // --- beyond: the Graphics menu and the plot windows --------------------------------
  QMenu* Graphics1 = nullptr;
  QAction* ItemPlot1 = nullptr;
  QAction* DmPlot1 = nullptr;
  QAction* ScoresPlot1 = nullptr;
  QAction* RobustnessPlot1 = nullptr;
  // Opens the plot window of a kind (one per kind), or brings it to the front
  // and refreshes it.
  TPlotWindow* OpenPlotWindow(TPlotKind kind);
  TPlotWindow* PlotWindow(TPlotKind kind) const;
  // Every plot window shows the case's results again.
  void RefreshPlots();
  // The analysis windows the run window opens: the comparison of weight
  // methods, cross-validation, leave-k-out robustness (K > 1).
  QWidget* OpenCompareWindow();
  QWidget* OpenCrossValWindow();
  QWidget* OpenLeaveOutWindow(bool onExperts, int k);

  // "Run &Tandris": the program's folder, where the companion program is looked for.
  void SetProgramFolder(const QString& folder) { programFolder_ = folder; }
  const QString& ProgramFolder() const { return programFolder_; }

  // --- runwin: the run window and the range graph windows ------------------------
  // The run window, while it exists.
  TRunDlgFrm* RunWindow() const;
  QMdiSubWindow* RunSubWindow() const { return runSub_; }
  TRangeGraphs& RangeGraphs() { return *rangeGraphs_; }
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
  // Recomputes the enabled states of the commands (nothing while closing).
  void UpdateMenuItems();
  // The number format changed: every sheet rebuilds its layout and repaints.
  void InvalidateGrids();
  // Every sheet repaints from the records.
  void RepaintSheets();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void CreateActions();
  void CreateMenus();
  void CreateToolBar();
  void ApplyMenuState(const TMenuState& s);
  void WindowMenuAboutToShow();
  void RunApp(const QString& name, const QString& alternative);
  void ChildActivated(QMdiSubWindow* window);
  void Activate(QMdiSubWindow* window);
  void Deactivate(QMdiSubWindow* window);
  void ChangeAllScales(int scale);

  // Each engineer's commands are wired in a function of their own.
  void WireShell();
  void WireRunWindow();
  void WireDialogs();
  void WireEditCommands();
  void WirePlots();
  void WireRunAnalyses(TRunDlgFrm* frm);

  // runwin
  void LockForRun(bool locked);
  void ExportItemsCommand(TExportKind kind);
  QPointer<QMdiSubWindow> runSub_;
  std::unique_ptr<TRangeGraphs> rangeGraphs_;
  bool runLocked_ = false;

  std::unique_ptr<TApp> app_;
  QMdiArea* mdi_ = nullptr;
  std::unique_ptr<TQtPrompts> qtPrompts_;
  TEditCommands* editCommands_ = nullptr;  // a child QObject
  std::unique_ptr<TQtClipboard> qtClipboard_;
  IPrompts* prompts_ = nullptr;
  QString programFolder_;
  bool copySolutionEnabled_ = false;
  bool rangeGraphOpen_ = false;
  QList<QAction*> windowListActions_;

  std::unique_ptr<IPrompts> commandPrompts_;
  std::unique_ptr<ICaseWindows> caseWindows_;
  std::unique_ptr<TCaseCommands> commands_;
  QString settingsProgramFolder_;
  QString settingsFallbackFolder_;
  QPointer<QMdiSubWindow> activeChild_;
  QPointer<TExpertsSheet> expertsSheet_;
  TRowKeyHandler rowKey_;
  std::function<void()> dropItemsUndo_;
  std::function<void()> dropExpertsUndo_;
  std::function<void(TItemsSheet&)> distributionDialog_;
  std::function<void()> closeRunWindow_;
};

}  // namespace orvane::gui
