// The main window of the desktop program: the frame around the child windows
// (sheets, run window, range graphs), its menus, tool bar and status bar. It
// owns the program-wide state (TApp) and routes every command to the core;
// the enabled states of its commands come from the core's menu rules.
#pragma once

#include <QMainWindow>
#include <QMdiSubWindow>
#include <QPointer>
#include <memory>

#include "reports/ItemsBox.h"
#include "run/RunDlg.h"
#include "shell/Main.h"
#include "shell/Prompts.h"

class QAction;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QToolBar;

namespace orvane::gui {

class TQtPrompts;
class TQtClipboard;
class TRangeGraphs;
class TRunDlgFrm;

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

  // Whether "Copy &Solution To Clipboard" is enabled: the Edit menu's update
  // sets it (the rule of the text report's owner).
  void SetCopySolutionEnabled(bool on) { copySolutionEnabled_ = on; }
  // Whether a range graph window exists; the range graph windows set it.
  void SetRangeGraphOpen(bool open) { rangeGraphOpen_ = open; }
  bool Closing() const { return app_->Closing; }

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

  // Each engineer's commands are wired in a function of their own.
  void WireShell();
  void WireRunWindow();
  void WireDialogs();
  void WireEditCommands();

  // runwin
  void LockForRun(bool locked);
  void ExportItemsCommand(TExportKind kind);
  QPointer<QMdiSubWindow> runSub_;
  std::unique_ptr<TRangeGraphs> rangeGraphs_;
  bool runLocked_ = false;

  std::unique_ptr<TApp> app_;
  QMdiArea* mdi_ = nullptr;
  std::unique_ptr<TQtPrompts> qtPrompts_;
  std::unique_ptr<TQtClipboard> qtClipboard_;
  IPrompts* prompts_ = nullptr;
  QString programFolder_;
  bool copySolutionEnabled_ = false;
  bool rangeGraphOpen_ = false;
  QList<QAction*> windowListActions_;
};

}  // namespace orvane::gui
