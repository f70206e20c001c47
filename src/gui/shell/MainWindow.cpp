/*
 * Runs the program's main window: it builds the actions, menus and tool bar, connects them to the
 * case commands, the run, the exports and the dialogs, and arranges the child windows in the work
 * space. The constructor goes from the actions to the menus that hold them, then to the case and
 * its commands, then to the connections. MainPrompts and MainCaseWindows are the way back from
 * TCaseCommands to the window. UpdateMenuItems works out the menu state from app_, the open
 * windows and the focused grid, and ApplyMenuState puts it on the actions. runLocked_ holds back
 * the run and the study report while the run window has the lock.
 */
#include "gui/shell/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QProcess>
#include <QStandardPaths>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QUrl>

#include "app/CaseCommands.h"
#include "app/StudyReportExport.h"
#include "app/TileLayout.h"
#include "case/Utils.h"
#include "files/RFiles.h"
#include "files/Settings.h"
#include "gui/common/QtPrompts.h"
#include "gui/plots/PlotPainter.h"
#include "gui/reports/ItemsBoxDialog.h"
#include "gui/reports/RangeGraphWindow.h"
#include "gui/run/RunWindow.h"
#include "gui/sheets/ExpertsSheetWindow.h"
#include "gui/sheets/ItemsSheetWindow.h"
#include "gui/shell/AboutDialog.h"
#include "gui/shell/EditCommands.h"
#include "gui/shell/HelpWindow.h"
#include "gui/shell/NumberFormatDialog.h"
#include "gui/shell/QuantileSetDialog.h"
#include "reports/ExportCommands.h"
#include "reports/Questionnaire.h"
#include "reports/ReportText.h"

namespace orvane::gui {

namespace {

// The study report's plots, drawn as the plot windows save them as SVG. The
// report's work calls it on its own thread: painting on an SVG generator
// needs no window.
class SvgPlotDrawing final : public IPlotDrawing {
 public:
  std::string Svg(const TPlot& plot) override {
    const QByteArray svg =
        plots::PlotSvg(plot, QSize(plots::DefaultPlotWidth, plots::DefaultPlotHeight));
    // The length is passed explicitly, so the whole byte array is copied without looking for a
    // terminating zero.
    return std::string(svg.constData(), static_cast<std::size_t>(svg.size()));
  }
};

// The action becomes a direct child of the parent, which is how the loop at the end of
// CreateActions finds it. A null or empty hint leaves the status tip unset; the tool bar's tool
// tips are copied from that tip.
QAction* MakeAction(QObject* parent, const char* caption, const char* hint, bool enabled) {
  auto* a = new QAction(QString::fromLatin1(caption), parent);
  if (hint && *hint) a->setStatusTip(QString::fromLatin1(hint));
  a->setEnabled(enabled);
  return a;
}

// The prompts the case commands use: whatever the window's prompts are at
// the time of the question (the tests put scripted ones in).
class MainPrompts final : public IPrompts {
 public:
  explicit MainPrompts(MainWindow& main) : main_(main) {}
  void ShowMessage(const std::string& text, TBoxKind kind) override {
    main_.Prompts().ShowMessage(text, kind);
  }
  TButton Ask(const std::string& text, TBoxKind kind,
              const std::vector<TButton>& buttons) override {
    return main_.Prompts().Ask(text, kind, buttons);
  }
  std::optional<std::string> ChooseOpenFile(const std::string& initialName,
                                            const std::string& filter) override {
    return main_.Prompts().ChooseOpenFile(initialName, filter);
  }
  std::optional<std::string> ChooseSaveFile(const std::string& fileName,
                                            const std::string& filter) override {
    return main_.Prompts().ChooseSaveFile(fileName, filter);
  }
  void ShowWarnings(const std::vector<std::string>& warnings) override {
    main_.Prompts().ShowWarnings(warnings);
  }
  void BusyCursor(bool busy) override { main_.Prompts().BusyCursor(busy); }
  // The window sets its own title before passing it on, so the title is right whichever prompts
  // are in place. ShowStatus does the same with the status bar.
  void SetTitle(const std::string& title) override {
    main_.SetTitleText(FromMessage(title));
    main_.Prompts().SetTitle(title);
  }
  void RepaintMainWindow() override { main_.Prompts().RepaintMainWindow(); }
  void ShowStatus(const std::string& text) override {
    main_.ShowStatusText(FromMessage(text));
    main_.Prompts().ShowStatus(text);
  }
  bool RunLongWork(const std::string& what,
                   const std::function<void(const TStep& step)>& work) override {
    return main_.Prompts().RunLongWork(what, work);
  }

 private:
  MainWindow& main_;
};

// What the case commands ask of the child windows.
class MainCaseWindows final : public ICaseWindows {
 public:
  explicit MainCaseWindows(MainWindow& main) : main_(main) {}
  // The run window goes first, through its own call, and then the others from newest to oldest.
  // The list is a copy taken after that, so closing windows does not disturb the loop.
  void CloseChildWindows() override {
    main_.CloseRunWindow();
    // From the most recently created to the first; a window that refuses stays.
    const QList<QMdiSubWindow*> windows = main_.MdiArea()->subWindowList(QMdiArea::CreationOrder);
    // A window that refuses (Cancel to its question) ends the command there:
    // the windows before it stay as they were.
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
      // Closing one window may delete another that is still in the copied list. The guarded
      // pointer turns null then, and the test against ChildWindows passes over windows that do not
      // count as children.
      QPointer<QMdiSubWindow> w(*it);
      if (!w || !main_.ChildWindows().contains(w)) continue;
      if (!w->close()) return;
    }
  }
  bool CaseWindowsOpen() const override {
    return main_.ExpertsSheet() != nullptr || !main_.ItemsSheets().isEmpty();
  }
  bool ItemsWindowExists() const override { return main_.ItemsDataSheet() != nullptr; }
  void OpenExpertsWindow() override { main_.OpenCaseExpertsWindow(); }
  // The view is put back to the data mode, with exporting off, before the sheet opens, so a mode
  // left from showing results is not in force for it.
  void OpenItemsWindow() override {
    main_.View().ResultMode = ResultData;
    main_.View().ItemsExporting = false;
    main_.OpenItemsDataSheet();
  }
  bool ItemsWindowActive() const override { return main_.View().Flags.ItemsSheetActive; }
  bool ExpertsWindowExists() const override { return main_.ExpertsSheet() != nullptr; }
  // Without an experts sheet nothing changes, so the active flag is not set for a window that does
  // not exist. Otherwise the view goes back to the data view, the children are invalidated and
  // only then are the sheets repainted.
  void RebuildExpertsWindow() override {
    ExpertsSheetWindow* sheet = main_.ExpertsSheet();
    if (!sheet) return;
    main_.View().Flags.ExpertsSheetActive = true;
    main_.View().ExpertsView = ExpertsDataView;
    main_.View().LayoutExpertsView = -1;
    main_.InvalidateChildren();
    main_.RepaintSheets();
  }
  void KillUndos() override { main_.KillUndos(); }
  // The Save button is switched off at once; UpdateMenuItems then sets it again, together with the
  // menu's Save item, from the state of the case.
  void SaveFinished() override {
    main_.SaveBtn->setEnabled(false);
    main_.UpdateMenuItems();
    main_.update();
    main_.RepaintSheets();
  }
  TResultsListener* ResultsListener() override { return &main_; }

 private:
  MainWindow& main_;
};

}  // namespace

// The order matters here: each step uses objects made by the ones before it, and the signals
// connected on the way can reach this window from that moment on.
MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent), app_(std::make_unique<TApp>()), mdi_(new QMdiArea(this)) {
  // Prompts() falls back on qtPrompts_ whenever no other prompts are set, and it dereferences the
  // pointer without a test, so this object has to exist before the first question or message.
  qtPrompts_ = std::make_unique<QtPrompts>(this, [this](const QString& t) { SetTitleText(t); });
  qtClipboard_ = std::make_unique<QtClipboard>();
  app_->Output.Clipboard = qtClipboard_.get();
  programFolder_ = QCoreApplication::applicationDirPath();

  SetTitleText(QString::fromLatin1(BaseTitle));
  mdi_->setObjectName(QStringLiteral("MdiArea"));
  setCentralWidget(mdi_);
  setAcceptDrops(true);
  // Windows larger than the work space make it scroll rather than grow the
  // main window past the screen (Tile with wide sheets did).
  mdi_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  mdi_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // Every window of the work space carries the program's icon: a window's
  // title bar shows the generic one unless the icon is set on it.
  mdi_->viewport()->installEventFilter(this);
  statusBar()->setObjectName(QStringLiteral("StatusBar"));

  CreateActions();
  CreateMenus();
  CreateToolBar();
  // This needs the actions, the two export submenus, the Edit menu and the tool bar's buttons, so
  // it comes after all three Create calls.
  ApplyMenuState(InitialMenuState());

  app_->Closing = false;
  ResetCase(*app_);
  // The prompts and the window adapter are made before the commands, which are handed both by
  // reference. They have to stay in place for as long as commands_ is used.
  commandPrompts_ = std::make_unique<MainPrompts>(*this);
  caseWindows_ = std::make_unique<MainCaseWindows>(*this);
  commands_ = std::make_unique<TCaseCommands>(*app_, *commandPrompts_, *caseWindows_);
  // The folder of the executable itself, whatever its path holds.
  SetSettingsFolders(FromPath(ProgramFolderOf(ToPath(QCoreApplication::applicationFilePath()))),
                     QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation));

  connect(mdi_, &QMdiArea::subWindowActivated, this, &MainWindow::ChildActivated);
  // The state depends on where the focus is, since a grid with an open editor counts as a pending
  // edit; each change of focus therefore works it out again.
  connect(qApp, &QApplication::focusChanged, this,
          [this](QWidget*, QWidget*) { UpdateMenuItems(); });

  // The Wire calls come after CreateActions, which has already connected CommitPendingEdit to each
  // action. Qt calls slots in the order of their connection, so a half-typed cell is taken over
  // before the command itself runs.
  WireCaseCommands();
  WireRunAndExports();
  WireDialogs();
  // The focus signal is connected before this call, so UpdateMenuItems can be reached while
  // editCommands_ is still null; that is why it tests the pointer.
  WireEditCommands();
  WirePlots();
}

MainWindow::~MainWindow() {
  // With Closing set, UpdateMenuItems returns at once. It can still be called below, from the
  // handler tied to the run window's destruction.
  app_->Closing = true;
  // The application object outlives this window, and the work space signals activation while its
  // windows go. Cutting both connections first keeps those signals from reaching a window that is
  // being taken apart.
  disconnect(qApp, nullptr, this, nullptr);
  disconnect(mdi_, nullptr, this, nullptr);
  // The child windows go before the state they show.
  for (QMdiSubWindow* w : mdi_->subWindowList()) delete w;
}

// The two folders are kept because closeEvent writes the settings back to the same places. The
// open dialog's name changes only if a last case was stored, while the list of recent cases is
// replaced in any case.
void MainWindow::SetSettingsFolders(const QString& programFolder, const QString& fallbackFolder) {
  settingsProgramFolder_ = programFolder;
  settingsFallbackFolder_ = fallbackFolder;
  // SaveRestorePath(true): the open dialog starts at the last case file.
  const TSettingsFile settings(ToPath(programFolder), ToPath(fallbackFolder));
  if (const auto last = settings.Restore()) app_->OpenDialogName = *last;
  app_->RecentCases = settings.RestoreRecent();
}

// The menus are brought up to date whether or not the file opened; the result tells the caller
// which it was.
bool MainWindow::OpenCaseAtStart(const QString& path) {
  const bool ok = commands_->OpenCaseFile(ToPath(path));
  UpdateMenuItems();
  return ok;
}

// Looked up anew at each call, so prompts set later take effect for the next question without
// anything being connected again.
IPrompts& MainWindow::Prompts() { return prompts_ ? *prompts_ : *qtPrompts_; }

void MainWindow::SetTitleText(const QString& title) {
  // "[*]" is where the window shows its modified mark.
  setWindowTitle(title + QStringLiteral("[*]"));
}

// Undoes what SetTitleText adds: a title set as "Study" is stored as "Study[*]" and comes back as
// "Study", whether or not the modified mark is showing.
QString MainWindow::TitleText() const {
  QString t = windowTitle();
  t.remove(QStringLiteral("[*]"));
  return t;
}

// The text disappears after 10,000 milliseconds, that is ten seconds, or earlier when another
// message replaces it.
void MainWindow::ShowStatusText(const QString& text) { statusBar()->showMessage(text, 10000); }

IClipboard& MainWindow::Clipboard() { return *qtClipboard_; }

// The enabled flags given here are starting values. ApplyMenuState overwrites them for the actions
// it covers, right after the menus are built; the rest, such as Close All and the Edit menu's row
// commands, keep theirs until other code changes them.
void MainWindow::CreateActions() {
  NewItemFileClick = MakeAction(this, "&New Case", "Create a new case file (.rls)", true);
  OpenASCIIItemsfle1 = MakeAction(this, "&Open Case", "Open Case file (.rls & .dtt)", true);
  MergeAssessmentsFile1 = MakeAction(this, "&Merge Assessments File", "", true);
  FileCloseItem = MakeAction(this, "&Close", "Close current file", true);
  FileSaveItem = MakeAction(this, "&Save Case", "Save current files", false);
  FileSaveAsItem = MakeAction(this, "Save &As...", "Save current file as...", false);
  SaveRangeGraph1 = MakeAction(this, "Save Range&Graph", "", true);
  DMSolution1 = MakeAction(this, "&DM Solution", "", true);
  ExpertScores = MakeAction(this, "Expert &Scores", "", true);
  RobustnessExperts1 = MakeAction(this, "Robustness/&Experts", "", true);
  RobustnessItems1 = MakeAction(this, "Robustness/&Items", "", true);
  CopySolutionToClipboard1 = MakeAction(this, "&Copy Solution To Clipboard", "", false);
  Questionnaire1 = MakeAction(this, "&Questionnaire", "", true);
  Quantiles1 = MakeAction(this, "&Quantiles", "", true);
  Distributions1 = MakeAction(this, "&Distributions", "", true);
  ExportStudyReport1 = MakeAction(this, "Export Study &Report...",
                                  "One HTML page with the case, its scores, the decision maker, "
                                  "robustness, the weight methods compared, cross-validation and "
                                  "the plots",
                                  false);
  FileExitItem = MakeAction(this, "E&xit", "Exit the application", true);

  Items1 = MakeAction(this, "&Items", "", true);
  Experts1 = MakeAction(this, "E&xperts", "", false);
  Assessments1 = MakeAction(this, "&Assessments", "", false);

  UndoCtrlZ1 = MakeAction(this, "&Undo (Ctrl-Z)", "", false);
  CutCntrlX1 = MakeAction(this, "&Cut (Ctrl-X)", "", false);
  ClearDel1 = MakeAction(this, "Cle&ar (Del)", "", false);
  PasteCtrlV1 = MakeAction(this, "&Paste (Ctrl-V)", "", false);
  ToggleEditormode1 = MakeAction(this, "&Toggle Row mode (F3)", "", true);
  // Filtering is on for a new case.
  EnableFiltering1 = MakeAction(this, "&Disable filtering (F5)", "", true);
  FilterOnOff1 = MakeAction(this, "&Filter Experts/Items (F4)", "", false);
  Changefloatingpointformat1 = MakeAction(this, "Change floating point f&ormat", "", true);
  ChangeallscalestoUNI1 = MakeAction(this, "Change all scales to U&NI", "", true);
  ChangeallscalestoLOG1 = MakeAction(this, "Change all scales to &LOG", "", true);
  ClearallUserWeights1 = MakeAction(this, "Clear all User &Weights", "", true);

  CalculateItem = MakeAction(this, "&Calculate", "", false);

  WindowCascadeItem = MakeAction(this, "&Cascade", "Arrange windows to overlap", true);
  WindowTileItem = MakeAction(this, "&Tile", "Arrange windows without overlap", true);
  WindowArrangeItem =
      MakeAction(this, "&Arrange Icons", "Arrange window icons at bottom of main window", true);
  WindowMinimizeItem = MakeAction(this, "&Minimize All", "Minimize all windows", true);
  CloseAllWindows = MakeAction(this, "Clo&se All", "", true);
  OpenExpertsWindow1 = MakeAction(this, "Open &Experts Window", "", false);
  OpenItemsWindow1 = MakeAction(this, "Open &Items Window", "", false);
  RunTandris1 = MakeAction(this, "&Run Tandris", "", true);

  AboutWORVANE1 = MakeAction(this, "&About ORVANE", "", true);
  WORVANEHelp1 = MakeAction(this, "ORVANE &Help", "", true);

  // The platform's keys for the commands every program has; none is one of
  // the sheets' keys (F2 to F5, Ctrl+C, Ctrl+X, Ctrl+V, Ctrl+Z).
  NewItemFileClick->setShortcut(QKeySequence::New);
  OpenASCIIItemsfle1->setShortcut(QKeySequence::Open);
  FileSaveItem->setShortcut(QKeySequence::Save);
  // The key is spelled out because Qt's standard Save As sequence has no binding on some
  // platforms.
  FileSaveAsItem->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
  // Ctrl+W and Ctrl+F4 close the active window through its own system menu.
  FileExitItem->setShortcut(QKeySequence::Quit);
  WORVANEHelp1->setShortcut(QKeySequence::HelpContents);

  QStyle* st = style();
  // The tool bar has actions of its own beside the menu's. A state or a command that both share
  // has to be given to both: Save goes to FileSaveItem and SaveBtn, Calculate to CalculateItem and
  // RunButton.
  NewFileButton = MakeAction(this, "New Case", "New Case", true);
  NewFileButton->setIcon(st->standardIcon(QStyle::SP_FileIcon));
  OpenBtn = MakeAction(this, "Open Case File", "Open Case File", true);
  OpenBtn->setIcon(st->standardIcon(QStyle::SP_DialogOpenButton));
  SaveBtn = MakeAction(this, "Save", "Save", false);
  SaveBtn->setIcon(st->standardIcon(QStyle::SP_DialogSaveButton));
  RunButton = MakeAction(this, "Calculate", "Calculate", false);
  RunButton->setIcon(st->standardIcon(QStyle::SP_MediaPlay));
  GraphicsButton = MakeAction(this, "Graphics", "Graphics", false);
  GraphicsButton->setVisible(false);
  PrintButton = MakeAction(this, "Print", "Print", false);
  PrintButton->setVisible(false);
  ExitBtn = MakeAction(this, "Exit", "Exit", true);
  ExitBtn->setIcon(st->standardIcon(QStyle::SP_DialogCloseButton));
  for (QAction* a :
       {NewFileButton, OpenBtn, SaveBtn, RunButton, GraphicsButton, PrintButton, ExitBtn})
    a->setToolTip(a->statusTip());
  // A command takes what is still typed in a cell first, as leaving the cell
  // would: this connection comes before the command's own.
  for (QAction* a : findChildren<QAction*>(Qt::FindDirectChildrenOnly))
    connect(a, &QAction::triggered, this, &MainWindow::CommitPendingEdit);
}

// The focus inside a cell usually lies on the editor, a widget within the grid, so the search
// climbs from the focused widget through its parents and returns the nearest grid. The result is
// null when nothing has the focus or no grid encloses it.
SheetGrid* MainWindow::FocusedGrid() const {
  for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget())
    if (auto* grid = qobject_cast<SheetGrid*>(w)) return grid;
  return nullptr;
}

// Does nothing when the focus is outside a grid. Code that acts on the case without going through
// an action made in CreateActions has to call this itself, as closeEvent, dropEvent and the recent
// cases do.
void MainWindow::CommitPendingEdit() {
  if (SheetGrid* grid = FocusedGrid()) grid->CommitEditor();
}

void MainWindow::CreateMenus() {
  QMenuBar* bar = menuBar();
  bar->setObjectName(QStringLiteral("MainMenu1"));

  File1 = bar->addMenu(QStringLiteral("&File"));
  File1->menuAction()->setStatusTip(QStringLiteral("File related commands"));
  File1->addAction(NewItemFileClick);
  File1->addAction(OpenASCIIItemsfle1);
  File1->addAction(MergeAssessmentsFile1);
  File1->addAction(FileCloseItem);
  File1->addAction(FileSaveItem);
  File1->addAction(FileSaveAsItem);
  File1->addAction(SaveRangeGraph1);
  // "x" is Exit's key, as in every program: the text export takes "t".
  Exportastext1 = File1->addMenu(QStringLiteral("Export as &text"));
  Exportastext1->addAction(DMSolution1);
  Exportastext1->addAction(ExpertScores);
  Exportastext1->addAction(RobustnessExperts1);
  Exportastext1->addAction(RobustnessItems1);
  Exportastext1->addAction(CopySolutionToClipboard1);
  Exportastext1->addAction(Questionnaire1);
  // Disabling the menu's own action closes off the whole submenu, whatever the state of the
  // actions in it. ApplyMenuState later sets the submenu and its entries separately.
  Exportastext1->menuAction()->setEnabled(false);
  // Named by what it writes: the values are separated by tabs.
  ExportAsSpaceDelimited = File1->addMenu(QStringLiteral("&Export as tab delimited"));
  ExportAsSpaceDelimited->addAction(Quantiles1);
  ExportAsSpaceDelimited->addAction(Distributions1);
  ExportAsSpaceDelimited->menuAction()->setEnabled(false);
  File1->addAction(ExportStudyReport1);
  // Hidden until ShowRecentCases has something to list; otherwise two separators would stand side
  // by side above Exit.
  recentSeparator_ = File1->addSeparator();
  recentSeparator_->setVisible(false);
  // This is also the mark in front of which ShowRecentCases inserts its entries, so it has to stay
  // in the menu even while the list is empty.
  exitSeparator_ = File1->addSeparator();
  File1->addAction(FileExitItem);
  // The state is worked out again just before the menu appears, so text typed into a cell since
  // the last change of focus is counted.
  connect(File1, &QMenu::aboutToShow, this, [this] {
    UpdateMenuItems();
    ShowRecentCases();
  });

  // These three stand on the menu bar as plain commands without a menu below them, so a click runs
  // them directly.
  bar->addAction(Items1);
  bar->addAction(Experts1);
  bar->addAction(Assessments1);

  Edit1 = bar->addMenu(QStringLiteral("&Edit"));
  Edit1->addAction(UndoCtrlZ1);
  Edit1->addAction(CutCntrlX1);
  Edit1->addAction(ClearDel1);
  Edit1->addAction(PasteCtrlV1);
  Edit1->addAction(ToggleEditormode1);
  Edit1->addAction(EnableFiltering1);
  Edit1->addAction(FilterOnOff1);
  Edit1->addAction(Changefloatingpointformat1);
  Edit1->addAction(ChangeallscalestoUNI1);
  Edit1->addAction(ChangeallscalestoLOG1);
  Edit1->addAction(ClearallUserWeights1);

  bar->addAction(CalculateItem);

  Window1 = bar->addMenu(QStringLiteral("&Window"));
  Window1->menuAction()->setStatusTip(
      QStringLiteral("Window related commands such as Tile and Cascade"));
  Window1->addAction(WindowCascadeItem);
  Window1->addAction(WindowTileItem);
  Window1->addAction(WindowArrangeItem);
  Window1->addAction(WindowMinimizeItem);
  Window1->addAction(CloseAllWindows);
  Window1->addAction(OpenExpertsWindow1);
  Window1->addAction(OpenItemsWindow1);
  Window1->addAction(RunTandris1);
  connect(Window1, &QMenu::aboutToShow, this, &MainWindow::WindowMenuAboutToShow);

  Help1 = bar->addMenu(QStringLiteral("&Help"));
  Help1->menuAction()->setStatusTip(QStringLiteral("Help topics"));
  Help1->addAction(AboutWORVANE1);
  Help1->addAction(WORVANEHelp1);
}

void MainWindow::CreateToolBar() {
  SpeedPanel = addToolBar(QStringLiteral("Tool bar"));
  SpeedPanel->setObjectName(QStringLiteral("SpeedPanel"));
  SpeedPanel->setMovable(false);
  SpeedPanel->setIconSize(QSize(20, 20));
  SpeedPanel->addAction(NewFileButton);
  SpeedPanel->addAction(OpenBtn);
  SpeedPanel->addAction(SaveBtn);
  SpeedPanel->addSeparator();
  SpeedPanel->addAction(RunButton);
  SpeedPanel->addAction(GraphicsButton);
  SpeedPanel->addAction(PrintButton);
  SpeedPanel->addSeparator();
  SpeedPanel->addAction(ExitBtn);
}

// Only copies the fields to the actions; the rules behind them are applied by the code that fills
// TMenuState. A new action whose state follows the case needs a line here, and a second one if the
// tool bar shows it too.
void MainWindow::ApplyMenuState(const TMenuState& s) {
  FileSaveItem->setEnabled(s.Save);
  SaveBtn->setEnabled(s.Save);
  MergeAssessmentsFile1->setEnabled(s.Merge);
  FileCloseItem->setEnabled(s.Close);
  FileSaveAsItem->setEnabled(s.SaveAs);
  SaveRangeGraph1->setEnabled(s.SaveRangeGraph);
  DMSolution1->setEnabled(s.DMSolution);
  ExpertScores->setEnabled(s.ExpertScores);
  RobustnessExperts1->setEnabled(s.RobustnessExperts);
  RobustnessItems1->setEnabled(s.RobustnessItems);
  CopySolutionToClipboard1->setEnabled(s.CopySolution);
  Questionnaire1->setEnabled(s.Questionnaire);
  Exportastext1->menuAction()->setEnabled(s.ExportAsText);
  ExportAsSpaceDelimited->menuAction()->setEnabled(s.ExportSpaceDelimited);
  Quantiles1->setEnabled(s.Quantiles);
  ExportStudyReport1->setEnabled(s.StudyReport);
  CalculateItem->setEnabled(s.Calculate);
  RunButton->setEnabled(s.Calculate);
  Edit1->menuAction()->setEnabled(s.Edit);
  for (QAction* a : {WindowCascadeItem, WindowTileItem, WindowArrangeItem, WindowMinimizeItem})
    a->setEnabled(s.Cascade);
  OpenItemsWindow1->setEnabled(s.OpenItemsWindow);
  OpenExpertsWindow1->setEnabled(s.OpenExpertsWindow);
  Items1->setEnabled(s.Items);
  Experts1->setEnabled(s.Experts);
  Assessments1->setEnabled(s.Assessments);
}

// Collects what the rules depend on, lets the function of the same name in the outer namespace
// decide, and applies its answer. During closing it returns at once, since the windows it would
// count are going away.
void MainWindow::UpdateMenuItems() {
  if (app_->Closing) return;
  // The Edit menu's update first; then the text report's rule for
  // "&Copy Solution To Clipboard".
  if (editCommands_) editCommands_->UpdateEditMenu();
  // Worked out after the Edit menu's update, so for Copy Solution this value is the one that
  // reaches the menu inputs.
  copySolutionEnabled_ = ExportCommandApplies(TExportCommand::CopySolution, app_->View);
  const int children = static_cast<int>(ChildWindows().size());
  // The title's modified mark: unsaved changes of the case shown.
  const auto& files = app_->Case.FileData.Files;
  const TWindowFlags& f = app_->View.Flags;
  // The mark needs both an open sheet and a changed file. With a changed assessments file and the
  // items sheet open the title is marked; once all three sheet flags are off it is not, even if
  // the file's Modified flag is still set.
  setWindowModified((f.ItemsSheetOpen || f.ExpertsSheetOpen || f.BoundSheetOpen) &&
                    (files[FileAssessments].Modified || files[FileRealisations].Modified));
  TMenuInputs in = MenuInputsOf(*app_, children, rangeGraphOpen_, copySolutionEnabled_);
  // Text in an open editor has not reached the case yet, so the files' Modified flags know nothing
  // of it; it is handed to the rules as an input of its own.
  in.PendingEdit = FocusedGrid() && FocusedGrid()->EditorModified();
  ApplyMenuState(orvane::UpdateMenuItems(in));
}

void MainWindow::ArrangeWindows(bool tile) {
  // The arrangement is the work space's; the main window keeps its size (and
  // its status bar in sight) whatever the windows' own sizes ask for.
  const QSize size = this->size();
  // The minimum sizes of the children can push the main window larger, so its size is put back
  // after either arrangement, and only if it did change.
  if (tile) {
    TileChildWindows();
    if (this->size() != size) resize(size);
    return;
  }
  mdi_->cascadeSubWindows();
  const QRect room(QPoint(0, 0), mdi_->viewport()->size());
  for (QMdiSubWindow* w : mdi_->subWindowList()) {
    // A minimised or maximised window has no free geometry to fit; giving it one would disturb
    // that state.
    if (w->isMinimized() || w->isMaximized()) continue;
    QRect g = w->geometry();
    g.setWidth(std::min(g.width(), room.width()));
    g.setHeight(std::min(g.height(), room.height()));
    // The inner max keeps the upper limit from falling below 0, which std::clamp does not allow.
    // In a room 800 wide, a window of 500 at left 400 has the limit 300 and moves to 300; one of
    // 1000 was first cut to 800, so its limit and its left edge are 0.
    g.moveLeft(std::clamp(g.left(), 0, std::max(0, room.width() - g.width())));
    g.moveTop(std::clamp(g.top(), 0, std::max(0, room.height() - g.height())));
    w->setGeometry(g);
  }
  if (this->size() != size) resize(size);
}

// Lays the visible windows out by TileWindows, gives them their tiles, and then looks at the sizes
// they really took. If a window stayed larger than its tile, the layout is repeated with that
// knowledge.
void MainWindow::TileChildWindows() {
  // Qt's own tiling gives every window an equal tile, and a window that cannot
  // shrink to its tile (the run window) then covers its neighbours.
  QList<QMdiSubWindow*> windows;
  for (QMdiSubWindow* w : ChildWindows()) {
    if (!w->isVisible() || w->isMinimized()) continue;
    // A maximised window has to be restored first, or the tile's geometry would not show. Hidden
    // and minimised windows take no tile at all.
    if (w->isMaximized()) w->showNormal();
    windows << w;
  }
  const QSize room = mdi_->viewport()->size();
  std::vector<TTileSize> minimums;
  for (QMdiSubWindow* w : windows) {
    // Width and height are each the larger of the set minimum and the hinted one. The entries
    // follow the order of windows, and the loop below relies on the tiles coming back under the
    // same index.
    const QSize m = w->minimumSize().expandedTo(w->minimumSizeHint());
    minimums.push_back({m.width(), m.height()});
  }
  // A window whose size Qt keeps above the one given (a minimum not said in
  // its hints) is laid out again with that size as its minimum.
  for (int pass = 0; pass < 3; ++pass) {
    const std::vector<TTileRect> tiles = TileWindows({room.width(), room.height()}, minimums);
    bool again = false;
    for (qsizetype k = 0; k < windows.size(); ++k) {
      const TTileRect& t = tiles[static_cast<std::size_t>(k)];
      windows[k]->setGeometry(t.Left, t.Top, t.Width, t.Height);
      const QSize got = windows[k]->size();
      TTileSize& m = minimums[static_cast<std::size_t>(k)];
      // For example, a tile of 300 by 200 and a window that stays 420 by 200: the minimum rises to
      // at least 420 by 200, and the next pass gives room for it. Both sides are raised even if
      // only one was too large, and a minimum does not shrink between passes.
      if (got.width() > t.Width || got.height() > t.Height) {
        m = {std::max(m.Width, got.width()), std::max(m.Height, got.height())};
        again = true;
      }
    }
    if (!again) break;
  }
}

void MainWindow::ShowRecentCases() {
  // The cases opened last, between the exports and Exit.
  for (QAction* a : recentActions_) {
    // The old entries leave the menu at once, but their deletion waits for the event loop, so an
    // action is not destroyed while its own signal may still be running.
    File1->removeAction(a);
    a->deleteLater();
  }
  recentActions_.clear();
  const std::vector<std::string>& recent = app_->RecentCases;
  recentSeparator_->setVisible(!recent.empty());
  for (std::size_t n = 0; n < recent.size(); ++n) {
    // Captions and object names count from 1: the entry at index 0 becomes number 1 and is named
    // RecentCase1.
    auto* a = new QAction(FromPath(RecentCaseCaption(n + 1, recent[n])), File1);
    a->setStatusTip(FromPath(recent[n]));
    a->setObjectName(QStringLiteral("RecentCase%1").arg(n + 1));
    // The handler keeps its own copy of the path. Opening a case can change app_->RecentCases, and
    // a reference into that list could then point at nothing.
    const std::string path = recent[n];
    // These actions are made after the loop in CreateActions has run, so they lack its connection
    // to CommitPendingEdit and make the call themselves.
    connect(a, &QAction::triggered, this, [this, path] {
      CommitPendingEdit();
      commands_->OpenCaseFile(path);
      UpdateMenuItems();
    });
    // Each entry goes directly in front of the separator and therefore behind the one inserted
    // before it, which keeps the order of the list.
    File1->insertAction(exitSeparator_, a);
    recentActions_ << a;
  }
}

void MainWindow::WindowMenuAboutToShow() {
  UpdateMenuItems();
  // The window list: the titles of the open child windows, the active one checked.
  for (QAction* a : windowListActions_) {
    Window1->removeAction(a);
    a->deleteLater();
  }
  windowListActions_.clear();
  const QList<QMdiSubWindow*> windows = ChildWindows();
  if (windows.isEmpty()) return;
  // The separator is kept in the same list as the entries, so the next opening of the menu removes
  // it with them; with no windows open neither is added.
  windowListActions_ << Window1->addSeparator();
  int n = 0;
  for (QMdiSubWindow* w : windows) {
    ++n;
    // Only the numbers 1 to 9 get an access key: window 3 reads "&3 Items", window 12 plain "12
    // Items". The number is filled in before the title, so a percent sign followed by a digit in a
    // title is not taken for a placeholder.
    const QString caption = n < 10 ? QStringLiteral("&%1 %2").arg(n).arg(w->windowTitle())
                                   : QStringLiteral("%1 %2").arg(n).arg(w->windowTitle());
    QAction* a = Window1->addAction(caption);
    a->setCheckable(true);
    a->setChecked(w == mdi_->activeSubWindow());
    // The window may be gone by the time the entry is chosen; the guarded pointer is null then,
    // and the handler does nothing.
    QPointer<QMdiSubWindow> target(w);
    connect(a, &QAction::triggered, this, [this, target] {
      if (!target) return;
      if (target->isMinimized()) target->showNormal();
      mdi_->setActiveSubWindow(target);
    });
    windowListActions_ << a;
  }
}

void MainWindow::InvalidateGrids() {
  orvane::InvalidateGrids(app_->View);
  RepaintSheets();
}

void MainWindow::RepaintSheets() { RepaintSheets(nullptr); }

void MainWindow::RunApp(const QString& name, const QString& alternative) {
  // The companion program is started from the program's folder; a Windows
  // name is also tried without its ".exe", as Linux programs have none.
  QStringList candidates;
  // The order of the candidates is the order of the attempts. "Tandris.exe" with
  // "tandris\Tandris.exe" gives Tandris.exe, Tandris, tandris/Tandris.exe and tandris/Tandris,
  // each below programFolder_. Backslashes are turned round because they do not separate folders
  // on Linux.
  for (const QString& n : {name, alternative}) {
    if (n.isEmpty()) continue;
    QString rel = n;
    rel.replace(QLatin1Char('\\'), QLatin1Char('/'));
    candidates << QDir(programFolder_).filePath(rel);
    if (rel.endsWith(QStringLiteral(".exe"), Qt::CaseInsensitive))
      candidates << QDir(programFolder_).filePath(rel.chopped(4));
  }
  for (const QString& path : candidates) {
    const QFileInfo info(path);
    if (!info.isFile() || !info.isExecutable()) continue;
    // The program runs on its own, with its own folder as the working directory, and is not tied
    // to the life of this one. If the start fails, the next candidate is tried; the message below
    // comes only after the last.
    if (QProcess::startDetached(info.absoluteFilePath(), {}, info.absolutePath())) return;
  }
  Prompts().ShowMessage(ToCase(name) + " file was not found, can`t start the program",
                        TBoxKind::Error);
}

void MainWindow::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // The window's first active control brings the commands up to date.
  UpdateMenuItems();
}

// Text still in a cell is committed first, so that the sheets' questions about saving take it into
// account. Nothing is written to the settings before the children have agreed to close.
void MainWindow::closeEvent(QCloseEvent* event) {
  CommitPendingEdit();
  // The children are asked first (the sheets ask to save); one refusal keeps
  // the program open.
  if (!commands_->CloseChildren()) {
    event->ignore();
    UpdateMenuItems();
    return;
  }
  // Closes what is still open after the children have been asked. The answers are not looked at,
  // so from here on no child can keep the program open.
  for (QMdiSubWindow* w : ChildWindows()) w->close();
  app_->Closing = true;
  app_->Case.ValueSnapshot.clear();
  // SaveRestorePath(false): the case file of this run, for the next one.
  const TSettingsFile settings(ToPath(settingsProgramFolder_), ToPath(settingsFallbackFolder_));
  // The case file's name is stored for the next start, where SetSettingsFolders reads it back as
  // the open dialog's name.
  settings.Save(app_->Case.FileData.CaseFile, app_->RecentCases);
  event->accept();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  // ChildPolished comes once the child is fully constructed. At ChildAdded the object may still be
  // a plain QWidget to the cast below, and the icon would not be set.
  if (watched == mdi_->viewport() && event->type() == QEvent::ChildPolished) {
    if (auto* w = qobject_cast<QMdiSubWindow*>(static_cast<QChildEvent*>(event)->child()))
      w->setWindowIcon(windowIcon());
  }
  // The event is not consumed: the base class decides, so the work space still gets it.
  return QMainWindow::eventFilter(watched, event);
}

// Only the ending is tested, in either case of letters, so "STUDY.DTT" is taken as well. One
// matching file among several is enough; without the acceptance Qt sends no drop event.
void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
  for (const QUrl& url : event->mimeData()->urls()) {
    const QString name = url.toLocalFile();
    if (name.endsWith(QStringLiteral(".dtt"), Qt::CaseInsensitive) ||
        name.endsWith(QStringLiteral(".rls"), Qt::CaseInsensitive)) {
      event->acceptProposedAction();
      return;
    }
  }
}

void MainWindow::dropEvent(QDropEvent* event) {
  // The first case file among the dropped ones opens, as File -> Open Case.
  for (const QUrl& url : event->mimeData()->urls()) {
    if (!url.isLocalFile()) continue;
    CommitPendingEdit();
    // A file that does not open passes the turn to the next one dropped. The loop ends at the
    // first success, so one drop opens at most one case.
    if (commands_->OpenDroppedFile(ToPath(url.toLocalFile()))) {
      event->acceptProposedAction();
      UpdateMenuItems();
      return;
    }
  }
}

// --- The case commands, the sheets' menu commands, the Window menu ----------------
void MainWindow::WireCaseCommands() {
  // The handlers keep a reference to the commands, so commands_ must not be replaced after this
  // call. The small helper is captured by value, because it is a local and the handlers outlive
  // this function.
  TCaseCommands& cmd = *commands_;
  const auto after = [this] { UpdateMenuItems(); };
  connect(NewItemFileClick, &QAction::triggered, this, [&cmd, after] {
    cmd.MakeNewItemsForm();
    after();
  });
  connect(NewFileButton, &QAction::triggered, this, [&cmd, after] {
    cmd.NewCaseButton();
    after();
  });
  for (QAction* open : {OpenASCIIItemsfle1, OpenBtn}) {
    connect(open, &QAction::triggered, this, [&cmd, after] {
      cmd.OpenCase();
      after();
    });
  }
  connect(MergeAssessmentsFile1, &QAction::triggered, this, [&cmd, after] {
    cmd.MergeAssessmentsFile();
    after();
  });
  connect(FileCloseItem, &QAction::triggered, this, [this] {
    // The work space may report no active window; Close then acts on the child remembered in
    // activeChild_. If there is none either, only the menus are updated.
    if (QMdiSubWindow* w = mdi_->activeSubWindow() ? mdi_->activeSubWindow() : activeChild_.data())
      w->close();
    UpdateMenuItems();
  });
  for (QAction* save : {FileSaveItem, SaveBtn}) {
    connect(save, &QAction::triggered, this, [&cmd, after] {
      // The argument tells the two saves apart: false for Save, true for Save As.
      cmd.FileSave(false);
      after();
    });
  }
  connect(FileSaveAsItem, &QAction::triggered, this, [&cmd, after] {
    cmd.FileSave(true);
    after();
  });
  connect(CloseAllWindows, &QAction::triggered, this, [&cmd, after] {
    cmd.CloseChildren();
    after();
  });
  for (QAction* items : {Items1, OpenItemsWindow1})
    connect(items, &QAction::triggered, this, &MainWindow::OpenItemsWindowCommand);
  for (QAction* experts : {Experts1, OpenExpertsWindow1})
    connect(experts, &QAction::triggered, this, &MainWindow::OpenExpertsWindowCommand);
  connect(Assessments1, &QAction::triggered, this, &MainWindow::AssessmentsCommand);
  connect(ChangeallscalestoUNI1, &QAction::triggered, this, [this] { ChangeAllScales(ScaleUni); });
  connect(ChangeallscalestoLOG1, &QAction::triggered, this, [this] { ChangeAllScales(ScaleLog); });
  connect(ClearallUserWeights1, &QAction::triggered, this, [this] {
    ClearUserWeights(Case());
    if (View().Flags.ExpertsSheetOpen && Case().Settings.WeightMethod == WeightUser)
      RepaintSheets();
  });

  connect(FileExitItem, &QAction::triggered, this, &QWidget::close);
  connect(ExitBtn, &QAction::triggered, this, &QWidget::close);
  connect(WindowCascadeItem, &QAction::triggered, this, [this] { ArrangeWindows(false); });
  connect(WindowTileItem, &QAction::triggered, this, [this] { ArrangeWindows(true); });
  // Lines the title bars up from the left in the order of the window list: three of width 160 land
  // at 0, 160 and 320. Each is placed by its own height, so the lower edges meet the bottom of the
  // work space.
  connect(WindowArrangeItem, &QAction::triggered, this, [this] {
    // Minimised windows line up along the bottom of the work space.
    int x = 0;
    const int bottom = mdi_->viewport()->height();
    for (QMdiSubWindow* w : mdi_->subWindowList()) {
      if (!w->isMinimized()) continue;
      w->move(x, bottom - w->height());
      x += w->width();
    }
  });
  connect(WindowMinimizeItem, &QAction::triggered, this, [this] {
    const QList<QMdiSubWindow*> windows = mdi_->subWindowList();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) (*it)->showMinimized();
  });
  connect(RunTandris1, &QAction::triggered, this, [this] {
    RunApp(QStringLiteral("Tandris.exe"), QStringLiteral("tandris\\Tandris.exe"));
  });
}

// --- The run, the range graphs, the exports -----------------------------------------
void MainWindow::WireRunAndExports() {
  rangeGraphs_ = std::make_unique<RangeGraphWindows>(*mdi_, Case(), Format(), this);
  connect(rangeGraphs_.get(), &RangeGraphWindows::Changed, this, [this] {
    SetRangeGraphOpen(rangeGraphs_->AnyOpen());
    UpdateMenuItems();
  });
  // A connection beside the one to ChildActivated, only for the run window. The signal also comes
  // with null when no window is active, which the first test filters out.
  connect(mdi_, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* w) {
    if (w && w == runSub_)
      if (RunWindow* frm = RunWindowIfOpen()) frm->Activated();
  });
  // The lock is tested in the handler itself, so a trigger that arrives in spite of the disabled
  // menu bar and tool bar does not start a second run.
  const auto calculate = [this] {
    if (!runLocked_) CalculateCheck(Case(), this);
  };
  connect(CalculateItem, &QAction::triggered, this, calculate);
  connect(RunButton, &QAction::triggered, this, calculate);
  connect(SaveRangeGraph1, &QAction::triggered, this, [this] {
    // A failure brings a message and a written file a line in the status bar; an outcome with any
    // other status passes in silence. The questionnaire and the text reports follow the same
    // pattern.
    const TOutputOutcome r = rangeGraphs_->Save(Output(), Prompts(), Case().FileData.CaseName);
    if (r.Status == TOutputOutcome::Failed) Prompts().ShowMessage(r.Error, TBoxKind::Error);
    if (r.Status == TOutputOutcome::Written)
      CommandPrompts().ShowStatus(WrittenStatus("The range graph", Output().Path()));
  });
  connect(Questionnaire1, &QAction::triggered, this, [this] {
    // Handed to ExportQuestionnaire, which receives the choice of quantiles as a callback. The
    // header line is parsed again only if the dialog was accepted; after Cancel the case keeps its
    // parsed state.
    const auto chooseQuantiles = [this](TCase& c) {
      QuantileSetDialog dlg(c, this);
      if (dlg.exec() == QDialog::Accepted) ParseHeaderLine(c, c.HeaderLine);
    };
    const TOutputOutcome r = ExportQuestionnaire(Case(), Output(), Prompts(), chooseQuantiles);
    if (r.Status == TOutputOutcome::Failed) Prompts().ShowMessage(r.Error, TBoxKind::Error);
    if (r.Status == TOutputOutcome::Written)
      CommandPrompts().ShowStatus(WrittenStatus("The questionnaire", Output().Path()));
  });
  const auto exportAsText = [this](TExportCommand cmd) {
    ExpertsSheetWindow* experts = ExpertsSheet();
    // The experts sheet's model is passed as null when that sheet is closed, so RunExportCommand
    // has to cope without it. CopySolution is reported with an empty path, because its text goes
    // to the clipboard and not to a file.
    const TOutputOutcome r =
        RunExportCommand(cmd, Sheets(), experts ? &experts->Model() : nullptr, View(), Output(),
                         Prompts(), Case().FileData.CaseName, Format(), UserShortDate);
    if (r.Status == TOutputOutcome::Failed) Prompts().ShowMessage(r.Error, TBoxKind::Error);
    if (r.Status == TOutputOutcome::Written)
      CommandPrompts().ShowStatus(
          WrittenStatus("The report", cmd == TExportCommand::CopySolution ? "" : Output().Path()));
  };
  const std::pair<QAction*, TExportCommand> reports[] = {
      {DMSolution1, TExportCommand::DmSolution},
      {ExpertScores, TExportCommand::ExpertScores},
      {RobustnessExperts1, TExportCommand::RobustnessExperts},
      {RobustnessItems1, TExportCommand::RobustnessItems},
      {CopySolutionToClipboard1, TExportCommand::CopySolution}};
  // The command is copied into each handler by name: a structured binding cannot be captured
  // directly before C++20, and the table itself is gone when this function returns.
  for (const auto& [action, cmd] : reports)
    connect(action, &QAction::triggered, this, [exportAsText, cmd = cmd] { exportAsText(cmd); });
  connect(ExportStudyReport1, &QAction::triggered, this, [this] {
    if (runLocked_) return;
    // The report can be made without a run window; the export then gets a null pointer in place of
    // the run's dialog state. The drawing is handed over as a shared pointer, so it lives as long
    // as the export's work holds it.
    RunWindow* frm = RunWindowIfOpen();
    ExportStudyReport(Case(), frm ? &frm->Dlg() : nullptr, CommandPrompts(),
                      std::make_shared<SvgPlotDrawing>());
    UpdateMenuItems();
  });
  connect(Quantiles1, &QAction::triggered, this,
          [this] { ExportItemsCommand(TExportKind::Quantiles); });
  connect(Distributions1, &QAction::triggered, this,
          [this] { ExportItemsCommand(TExportKind::Distributions); });
}

void MainWindow::ExportItemsCommand(TExportKind kind) {
  // The lists follow the slots: their gaps are closed first.
  CompactExperts(Case(), 1);
  CompactItems(Case(), 1);
  auto* dlg = new ItemsBoxDialog(Case(), kind, Format(), Output(), CommandPrompts(), this);
  // The dialog is not modal and this function returns while it is open, so it frees itself on
  // closing.
  dlg->setAttribute(Qt::WA_DeleteOnClose);
  // A dialog with nothing to offer is not shown and so is not closed either; the attribute above
  // would not free it, which is why it is deleted by hand.
  if (dlg->Model().ClosesAtOnce()) {
    delete dlg;
    return;
  }
  dlg->show();
  dlg->activateWindow();
}

// Null both when there is no run window and when its inner widget is not a RunWindow, so callers
// test the result before each use.
RunWindow* MainWindow::RunWindowIfOpen() const {
  return runSub_ ? qobject_cast<RunWindow*>(runSub_->widget()) : nullptr;
}

// Builds the run window on the first call and brings the existing one forward on later calls.
// Closing it deletes it, so the next call after that builds a new one.
void MainWindow::ShowRunWindow() {
  if (!runSub_) {
    auto* frm = new RunWindow(Case(), View(), *this);
    frm->SetLockHandler([this](bool locked) { LockForRun(locked); });
    WireRunAnalyses(frm);
    runSub_ =
        mdi_->addSubWindow(frm, Qt::SubWindow | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                    Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    runSub_->setObjectName(QStringLiteral("RunDlgFrm"));
    runSub_->setAttribute(Qt::WA_DeleteOnClose);
    runSub_->setWindowTitle(frm->windowTitle());
    // Stays disabled while it is being set up and placed; the lines after this block enable it,
    // for a new window and an existing one alike.
    runSub_->setEnabled(false);
    runSub_->adjustSize();
    // 20 pixels left of the work space's right edge.
    runSub_->move(std::max(0, mdi_->viewport()->width() - runSub_->width() - 20), 0);
    // Tied to the destruction and not to the closing, so that the window no longer exists when the
    // menus are worked out again.
    connect(runSub_, &QObject::destroyed, this, [this] {
      RepaintSheets();
      UpdateMenuItems();
    });
  }
  runSub_->setEnabled(true);
  runSub_->showNormal();
  // Making it active sends subWindowActivated, and the handler from WireRunAndExports then calls
  // the window's Activated. This needs runSub_ to be assigned already, since the handler compares
  // with it.
  mdi_->setActiveSubWindow(runSub_);
}

void MainWindow::CloseRunWindow() {
  if (runSub_) runSub_->close();
}

// The bars are disabled as widgets, which leaves the states of the single actions alone. They are
// worked out again on unlocking, because the run may have changed what applies.
void MainWindow::LockForRun(bool locked) {
  // Only the run window's Cancel takes input meanwhile (see BackgroundJob); the
  // menus and the tool bar show it.
  runLocked_ = locked;
  menuBar()->setEnabled(!locked);
  SpeedPanel->setEnabled(!locked);
  if (!locked) UpdateMenuItems();
}

void MainWindow::ShowMessage(const std::string& text) { Prompts().ShowMessage(text); }

void MainWindow::BusyCursor(bool busy) { Prompts().BusyCursor(busy); }

void MainWindow::RepaintMainWindow() {
  update();
  RepaintSheets();
}

void MainWindow::RunFinished(bool) { UpdateMenuItems(); }

// The two figures are not used; the text becomes the run window's title. An empty text leaves the
// last title standing, and without a run window the call does nothing.
void MainWindow::Progress(int, int, const std::string& what) {
  if (runSub_ && !what.empty()) runSub_->setWindowTitle(FromCase(what));
}

void MainWindow::CloseRangeGraphs() { rangeGraphs_->CloseAll(); }

void MainWindow::ShowRangeGraph(int kind, bool reuse) {
  if (RunWindow* frm = RunWindowIfOpen()) {
    rangeGraphs_->Show(kind, reuse, frm->Dlg().Engine(), Prompts());
  } else {
    // With no run window there are no results to draw on, so a freshly constructed engine stands
    // in. It lives only until this call ends.
    const TEngine engine;
    rangeGraphs_->Show(kind, reuse, engine, Prompts());
  }
}

void MainWindow::DiscardUndoHistory() { KillUndos(); }

// --- The dialogs: number format, about box, help -------------------------------------
void MainWindow::WireDialogs() {
  // The number format window closes itself when it loses the focus, so a new
  // one is made for each use.
  connect(Changefloatingpointformat1, &QAction::triggered, this, [this] {
    // The dialog works on the window's number format and is given InvalidateGrids to call, so the
    // open sheets can be redrawn with the changed format.
    auto* dialog = new NumberFormatDialog(
        Format(), [this] { InvalidateGrids(); }, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
    dialog->activateWindow();
  });
  // One about box at a time; the command brings an open one to the front.
  auto about = std::make_shared<QPointer<AboutDialog>>();
  // The handler holds a shared pointer to a guarded one: the handler's own copies are constant,
  // yet it has to store the new dialog. When the box closes it deletes itself, the guarded pointer
  // turns null, and the next use makes a new box.
  connect(AboutWORVANE1, &QAction::triggered, this, [this, about] {
    if (about->isNull()) {
      *about = new AboutDialog(this);
      (*about)->setAttribute(Qt::WA_DeleteOnClose);
    }
    (*about)->show();
    (*about)->raise();
    (*about)->activateWindow();
  });
  // The user guide in a window of its own beside the main window; the command
  // brings an open one to the front.
  auto help = std::make_shared<QPointer<HelpWindow>>();
  // Kept in the same way as the about box: while the guide is open the command finds it and raises
  // it, and after it has closed the pointer is null and a new window is made.
  connect(WORVANEHelp1, &QAction::triggered, this, [this, help] {
    if (help->isNull()) {
      *help = new HelpWindow(this);
      (*help)->setAttribute(Qt::WA_DeleteOnClose);
    }
    (*help)->show();
    (*help)->raise();
    (*help)->activateWindow();
  });
}

// --- The Edit menu's row commands, exclusion and filtering ---------------------------
void MainWindow::WireEditCommands() { editCommands_ = new EditCommands(*this); }

}  // namespace orvane::gui
