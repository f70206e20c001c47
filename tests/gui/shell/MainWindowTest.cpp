// The main window: its menus, captions, hints and the enabled states the menu
// updates give.
#include <gtest/gtest.h>

#include <QAction>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <filesystem>

#include "case/Utils.h"
#include "files/CaseLoad.h"
#include "gui/common/QtPrompts.h"
#include "gui/run/RunWindow.h"
#include "gui/shell/MainWindow.h"
#include "support/GuiSupport.h"
#include "support/ScriptedPrompts.h"
#include "support/TestPaths.h"

namespace orvane::gui {
namespace {

// Drives the main window from construction to close. The first tests build a bare window and
// compare its menus, entries and enabled states with fixed lists. The later ones mostly use
// fixtures based on MainWindowFixture: they open a copied example case, act through menu entries,
// keys or dropped files, and then look at the child windows, the case in memory, the files on disk
// and the questions asked. Answers to questions are queued before the action that asks them, and
// Settle comes before results that depend on pending events are read.
std::string Text(const QString& s) { return s.toStdString(); }

TEST(MainWindow, StartsWithTheBaseTitleAndAnEmptyWorkspace) {
  MainWindow main;
  EXPECT_EQ(main.TitleText().toStdString(), "Orvane v1.0");
  // The pointer is dereferenced on the next line, so a null must end the test here.
  ASSERT_NE(main.MdiArea(), nullptr);
  EXPECT_TRUE(main.MdiArea()->subWindowList().isEmpty());
  EXPECT_EQ(main.Format().FieldWidth, 10);
  EXPECT_EQ(main.Format().Decimals, 4);
  EXPECT_EQ(main.Format().Letter, 'g');
  EXPECT_TRUE(main.Output().LineEnds);
}

// Comparing whole vectors fixes the number and order of the menus as well as their captions,
// access keys included.
TEST(MainWindow, MenuBarHoldsEveryMenuInOrder) {
  MainWindow main;
  std::vector<std::string> captions;
  for (QAction* a : main.menuBar()->actions()) captions.push_back(Text(a->text()));
  EXPECT_EQ(captions,
            (std::vector<std::string>{"&File", "&Items", "E&xperts", "&Assessments", "&Edit",
                                      "&Calculate", "&Graphics", "&Window", "&Help"}));
  // Read from the menu's action, which is what the menu bar shows; the QMenu widget has a separate
  // status tip property.
  EXPECT_EQ(Text(main.File1->menuAction()->statusTip()), "File related commands");
  EXPECT_EQ(Text(main.Window1->menuAction()->statusTip()),
            "Window related commands such as Tile and Cascade");
  EXPECT_EQ(Text(main.Help1->menuAction()->statusTip()), "Help topics");
}

// Expected look of one action. A pointer to member names the action without needing a window, so a
// single constant table serves the test.
struct EntryRow {
  QAction* MainWindow::*action;
  const char* caption;
  const char* hint;
  // State straight after construction; UpdateMenuItems later replaces some of these values.
  bool initially;
};

// Captions include the "&", so moving an access key to another letter fails here even if the words
// stay the same. An empty hint means that the action must have no status tip.
const EntryRow kEntries[] = {
    {&MainWindow::NewItemFileClick, "&New Case", "Create a new case file (.rls)", true},
    {&MainWindow::OpenASCIIItemsfle1, "&Open Case", "Open Case file (.rls & .dtt)", true},
    {&MainWindow::MergeAssessmentsFile1, "&Merge Assessments File", "", true},
    {&MainWindow::FileCloseItem, "&Close", "Close current file", true},
    {&MainWindow::FileSaveItem, "&Save Case", "Save current files", false},
    {&MainWindow::FileSaveAsItem, "Save &As...", "Save current file as...", false},
    {&MainWindow::SaveRangeGraph1, "Save Range&Graph", "", true},
    {&MainWindow::DMSolution1, "&DM Solution", "", true},
    {&MainWindow::ExpertScores, "Expert &Scores", "", true},
    {&MainWindow::RobustnessExperts1, "Robustness/&Experts", "", true},
    {&MainWindow::RobustnessItems1, "Robustness/&Items", "", true},
    {&MainWindow::CopySolutionToClipboard1, "&Copy Solution To Clipboard", "", false},
    {&MainWindow::Questionnaire1, "&Questionnaire", "", true},
    {&MainWindow::Quantiles1, "&Quantiles", "", true},
    {&MainWindow::Distributions1, "&Distributions", "", true},
    {&MainWindow::ExportStudyReport1, "Export Study &Report...",
     "One HTML page with the case, its scores, the decision maker, robustness, the weight methods "
     "compared, cross-validation and the plots",
     false},
    {&MainWindow::FileExitItem, "E&xit", "Exit the application", true},
    {&MainWindow::Items1, "&Items", "", true},
    {&MainWindow::Experts1, "E&xperts", "", false},
    {&MainWindow::Assessments1, "&Assessments", "", false},
    {&MainWindow::UndoCtrlZ1, "&Undo (Ctrl-Z)", "", false},
    {&MainWindow::CutCntrlX1, "&Cut (Ctrl-X)", "", false},
    {&MainWindow::ClearDel1, "Cle&ar (Del)", "", false},
    {&MainWindow::PasteCtrlV1, "&Paste (Ctrl-V)", "", false},
    {&MainWindow::ToggleEditormode1, "&Toggle Row mode (F3)", "", true},
    {&MainWindow::FilterOnOff1, "&Filter Experts/Items (F4)", "", false},
    {&MainWindow::Changefloatingpointformat1, "Change floating point f&ormat", "", true},
    {&MainWindow::ChangeallscalestoUNI1, "Change all scales to U&NI", "", true},
    {&MainWindow::ChangeallscalestoLOG1, "Change all scales to &LOG", "", true},
    {&MainWindow::ClearallUserWeights1, "Clear all User &Weights", "", true},
    {&MainWindow::CalculateItem, "&Calculate", "", false},
    {&MainWindow::WindowCascadeItem, "&Cascade", "Arrange windows to overlap", true},
    {&MainWindow::WindowTileItem, "&Tile", "Arrange windows without overlap", true},
    {&MainWindow::WindowArrangeItem, "&Arrange Icons",
     "Arrange window icons at bottom of main window", true},
    {&MainWindow::WindowMinimizeItem, "&Minimize All", "Minimize all windows", true},
    {&MainWindow::CloseAllWindows, "Clo&se All", "", true},
    {&MainWindow::OpenExpertsWindow1, "Open &Experts Window", "", false},
    {&MainWindow::OpenItemsWindow1, "Open &Items Window", "", false},
    {&MainWindow::RunTandris1, "&Run Tandris", "", true},
    {&MainWindow::AboutWORVANE1, "&About ORVANE", "", true},
    {&MainWindow::WORVANEHelp1, "ORVANE &Help", "", true},
    {&MainWindow::NewFileButton, "New Case", "New Case", true},
    {&MainWindow::OpenBtn, "Open Case File", "Open Case File", true},
    {&MainWindow::SaveBtn, "Save", "Save", false},
    {&MainWindow::RunButton, "Calculate", "Calculate", false},
    {&MainWindow::ExitBtn, "Exit", "Exit", true},
};

TEST(MainWindow, EveryEntryHasItsCaptionHintAndInitialState) {
  MainWindow main;
  for (const EntryRow& row : kEntries) {
    // Adds the caption to any failure message, since all rows share the same lines of code.
    SCOPED_TRACE(row.caption);
    QAction* a = main.*row.action;
    // A null action ends the whole test, not just this row, because the checks below would
    // dereference it.
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(Text(a->text()), row.caption);
    EXPECT_EQ(Text(a->statusTip()), row.hint);
    EXPECT_EQ(a->isEnabled(), row.initially);
  }
  // Disabling a submenu does not alter the flags of its entries: "&Quantiles" is expected enabled
  // in the table although the submenu that holds it is disabled here.
  EXPECT_FALSE(main.Exportastext1->menuAction()->isEnabled());
  EXPECT_FALSE(main.ExportAsSpaceDelimited->menuAction()->isEnabled());
  // The Graphics button opens the Graphics menu (tests/gui/graphics); Print
  // stays hidden.
  EXPECT_TRUE(main.GraphicsButton->isVisible());
  EXPECT_FALSE(main.PrintButton->isVisible());
}

// All actions of each submenu are listed, so an extra entry or a separator, which has an empty
// caption, would break the comparison.
TEST(MainWindow, SubmenusHoldTheirEntries) {
  MainWindow main;
  std::vector<std::string> text, delimited;
  for (QAction* a : main.Exportastext1->actions()) text.push_back(Text(a->text()));
  for (QAction* a : main.ExportAsSpaceDelimited->actions()) delimited.push_back(Text(a->text()));
  EXPECT_EQ(text, (std::vector<std::string>{"&DM Solution", "Expert &Scores", "Robustness/&Experts",
                                            "Robustness/&Items", "&Copy Solution To Clipboard",
                                            "&Questionnaire"}));
  EXPECT_EQ(delimited, (std::vector<std::string>{"&Quantiles", "&Distributions"}));
}

// Several values here differ from the initial ones: Merge and Close go from enabled to disabled,
// Experts and Assessments from disabled to enabled. The test therefore fails if the update does
// nothing.
TEST(MainWindow, TheFirstUpdateWithNoCaseLeavesOnlyTheCaseCommands) {
  MainWindow main;
  main.UpdateMenuItems();
  EXPECT_TRUE(main.NewItemFileClick->isEnabled());
  EXPECT_TRUE(main.OpenASCIIItemsfle1->isEnabled());
  EXPECT_FALSE(main.MergeAssessmentsFile1->isEnabled());
  EXPECT_FALSE(main.FileCloseItem->isEnabled());
  EXPECT_FALSE(main.FileSaveItem->isEnabled());
  EXPECT_FALSE(main.FileSaveAsItem->isEnabled());
  EXPECT_FALSE(main.CalculateItem->isEnabled());
  EXPECT_FALSE(main.RunButton->isEnabled());
  // The Edit menu opens (Alt+E must not fall to another menu) with nothing
  // to offer.
  EXPECT_TRUE(main.Edit1->menuAction()->isEnabled());
  EXPECT_FALSE(main.UndoCtrlZ1->isEnabled());
  EXPECT_FALSE(main.WindowCascadeItem->isEnabled());
  EXPECT_TRUE(main.Items1->isEnabled());
  EXPECT_TRUE(main.Experts1->isEnabled());
  EXPECT_TRUE(main.Assessments1->isEnabled());
  EXPECT_TRUE(main.FileExitItem->isEnabled());
}

// Merge is checked because it starts enabled and an ordinary update without a case disables it, so
// a state that is still enabled proves that the update was skipped.
TEST(MainWindow, NoUpdateWhileClosing) {
  MainWindow main;
  main.App().Closing = true;
  main.UpdateMenuItems();
  EXPECT_TRUE(main.MergeAssessmentsFile1->isEnabled());  // still the initial state
}

TEST(MainWindow, RunTandrisWithoutTheCompanionProgramSaysSo) {
  orvane::test::ScratchDir dir;
  // Constructed before the window and so destroyed after it, as the window is given its address.
  orvane::test::ScriptedPrompts prompts;
  MainWindow main;
  main.SetPrompts(&prompts);
  main.SetProgramFolder(QString::fromStdString(dir.path().string()));
  main.RunTandris1->trigger();
  EXPECT_EQ(prompts.Messages,
            (std::vector<std::string>{"Tandris.exe file was not found, can`t start the program"}));
}

TEST(MainWindow, RunTandrisStartsTheProgramInItsSubfolder) {
  orvane::test::ScratchDir dir;
  std::filesystem::create_directory(dir / "tandris");
  const auto marker = dir / "started";
  // A companion without ".exe", as a Linux build of it would be named.
  orvane::test::WriteFileBytes(dir / "tandris" / "Tandris",
                               "#!/bin/sh\ntouch '" + marker.string() + "'\n");
  // Without the execute bit the script could not be started as a program.
  std::filesystem::permissions(dir / "tandris" / "Tandris", std::filesystem::perms::owner_all);
  orvane::test::ScriptedPrompts prompts;
  MainWindow main;
  main.SetPrompts(&prompts);
  main.SetProgramFolder(QString::fromStdString(dir.path().string()));
  main.RunTandris1->trigger();
  EXPECT_TRUE(prompts.Messages.empty());
  // Starting the program does not wait for it, so the marker is polled: at most 100 waits of 20
  // ms, about two seconds, with events processed during each.
  for (int i = 0; i < 100 && !std::filesystem::exists(marker); ++i) QTest::qWait(20);
  EXPECT_TRUE(std::filesystem::exists(marker));
}

}  // namespace
}  // namespace orvane::gui

// --- The case commands on the menus --------------------------------------------------------

namespace orvane::gui::flows {

using test::Settle;
using test::TypeInto;

// Joins the window fixture to ::testing::Test, which TEST_F requires. The tests reach the window,
// the scripted prompts and the scratch folder as inherited members.
struct MainFlows : test::MainWindowFixture, ::testing::Test {
  // Answers the next modal dialog (the quantile set dialog) by pressing `button`.
  void AnswerNextDialog(const char* button) {
    // Must be armed before the action that opens the dialog, because that action does not return
    // until the dialog closes. The zero timer fires inside the dialog's own event loop. The lambda
    // keeps only the pointer `button`, so the text must live until then, as a string literal does.
    QTimer::singleShot(0, [button] {
      if (QWidget* dlg = QApplication::activeModalWidget()) {
        // The button is looked up by object name, not by its visible text. If no such button
        // exists, nothing is pressed.
        if (auto* b = dlg->findChild<QPushButton*>(QString::fromLatin1(button))) b->click();
      }
    });
  }
};

TEST_F(MainFlows, OpeningTheExampleEnablesTheCaseCommands) {
  Open(CopyExample());
  EXPECT_EQ(main.TitleText().toStdString(), "Orvane v1.0: reactor");
  // The items and the experts window, both opened by choosing the .dtt file.
  EXPECT_EQ(main.ChildWindows().size(), 2);
  main.UpdateMenuItems();
  EXPECT_TRUE(main.CalculateItem->isEnabled());
  EXPECT_TRUE(main.RunButton->isEnabled());
  // Nothing has been edited yet, so there is nothing to save, while saving under another name is
  // already possible.
  EXPECT_FALSE(main.FileSaveItem->isEnabled());
  EXPECT_TRUE(main.FileSaveAsItem->isEnabled());
  EXPECT_TRUE(main.MergeAssessmentsFile1->isEnabled());
  EXPECT_TRUE(main.FileCloseItem->isEnabled());
  EXPECT_TRUE(main.Exportastext1->menuAction()->isEnabled());
  EXPECT_TRUE(main.Edit1->menuAction()->isEnabled());
  EXPECT_TRUE(main.WindowCascadeItem->isEnabled());
}

TEST_F(MainFlows, AnEditThenSaveWritesTheCaseAndDisablesSave) {
  const std::string dtt = CopyExample();
  Open(dtt);
  main.BringToFront(main.ItemsDataSheet());
  // Grid row 3 shows Items[3] and column 1 its id, so the text typed here is the Id read back
  // after the save.
  TypeInto(main.ItemsDataSheet()->ItemsGrid(), 3, 1, "WeldFlaw");
  EXPECT_TRUE(main.FileSaveItem->isEnabled());
  EXPECT_TRUE(main.SaveBtn->isEnabled());
  main.FileSaveItem->trigger();
  Settle();
  EXPECT_FALSE(main.SaveBtn->isEnabled());
  EXPECT_EQ(main.TitleText().toStdString(), "Orvane v1.0: reactor");
  // The files are loaded into a second case, so the checks below see what was written and not what
  // the window still holds in memory.
  TCase back;
  ASSERT_EQ(LoadCasePair(back, dtt).Status, LoadStatus::Ok);
  EXPECT_EQ(back.Items[3]->Id.str(), "WeldFlaw");
  EXPECT_TRUE(back.Items[3]->HasRealization);  // the renamed seed item keeps its realisation
  // The first expert's assessment must still be found through the renamed item, which shows that
  // the saved assessments followed the new id.
  ASSERT_NE(FindAssessment(back.Experts[1].get(), back.Items[3].get()), nullptr);
  // Items are counted from 1 and the list ends at the first null. The old id must be gone
  // altogether, or the rename would have left a second item behind.
  for (int i = 1; back.Items[i]; ++i) EXPECT_NE(back.Items[i]->Id.str(), "WeldCrack");
}

TEST_F(MainFlows, CancelToTheSaveQuestionOfNewCaseKeepsTheCaseAndItsFiles) {
  const std::string dtt = CopyExample();
  Open(dtt);
  const std::string before = orvane::test::ReadFileBytes(dtt);
  main.BringToFront(main.ExpertsSheet());
  // Makes the case modified, so that New Case has something to ask about.
  TypeInto(main.ExpertsSheet()->ExpertsGrid(), 1, 3, "Anna Hansen");
  prompts.answer(TButton::Cancel);
  main.NewItemFileClick->trigger();
  Settle();
  // Cancel ends the command at the first question; no second one may follow.
  EXPECT_EQ(prompts.Questions.size(), 1u);
  EXPECT_EQ(orvane::test::ReadFileBytes(dtt), before);
  EXPECT_EQ(main.ChildWindows().size(), 2);
  EXPECT_EQ(main.Case().Experts[1]->FullName.str(), "Anna Hansen");
  // The edit still counts as unsaved after Cancel, which is why the second New Case below needs an
  // answer as well.
  EXPECT_TRUE(main.Case().FileData.Files[FileAssessments].Modified);
  // No drops the edit; the new case has its one unnamed item.
  prompts.answer(TButton::No);
  main.NewItemFileClick->trigger();
  Settle();
  EXPECT_EQ(orvane::test::ReadFileBytes(dtt), before);
  EXPECT_EQ(main.ChildWindows().size(), 1);
  EXPECT_EQ(main.Case().FileData.CaseName, "NONAME");
  // Slot 1 is the first item and the null in slot 2 ends the list, so the new case holds exactly
  // one item. No expert exists yet, hence the single child window.
  ASSERT_NE(main.Case().Items[1], nullptr);
  EXPECT_EQ(main.Case().Items[2], nullptr);
  EXPECT_EQ(main.Case().Experts[1], nullptr);
}

TEST_F(MainFlows, ABadLineShowsItsMessageAndLeavesNoCase) {
  const std::string dtt = CopyExample();
  std::string text = orvane::test::ReadFileBytes(dtt);
  const std::size_t line7 = [&] {
    std::size_t pos = 0;
    for (int i = 0; i < 6; ++i) pos = text.find("\r\n", pos) + 2;
    return pos;
  }();
  text.insert(line7, "not an assessment\r\n");
  orvane::test::WriteFileBytes(dtt, text);
  Open(dtt);
  ASSERT_EQ(prompts.Messages.size(), 1u);
  EXPECT_EQ(prompts.Messages[0], "Failed to load Experts file " + dtt +
                                     ". Check if this file exists and has proper format, at line "
                                     "7: the line has no scale (UNI or LOG) "
                                     "after the item id");
  EXPECT_TRUE(main.ChildWindows().isEmpty());
  EXPECT_EQ(main.TitleText().toStdString(), "Orvane v1.0");
  // The lines before the bad one were well formed, yet no item may remain from them: a failed load
  // leaves the case empty, not partly filled.
  EXPECT_EQ(main.Case().Items[1], nullptr);
  // The program stays usable: the example opens next.
  Open(CopyExample("other"));
  EXPECT_EQ(main.TitleText().toStdString(), "Orvane v1.0: other");
}

// Tests the command's own check as well as the menu state, since the two could disagree.
TEST_F(MainFlows, OpenItemsWindowOnTheActiveItemsSheetDoesNothing) {
  Open(CopyExample());
  ItemsSheetWindow* items = main.ItemsDataSheet();
  main.BringToFront(items);
  main.View().LayoutResultMode = 7;  // would change if the command acted
  main.UpdateMenuItems();
  EXPECT_FALSE(main.OpenItemsWindow1->isEnabled());
  // Called directly instead of through the action, which was just seen to be disabled. The value 7
  // set above has to survive the call.
  main.OpenItemsWindowCommand();
  EXPECT_EQ(main.View().LayoutResultMode, 7);
  EXPECT_EQ(main.MdiArea()->activeSubWindow(), items);
  // From the experts sheet it brings the items sheet to the front.
  main.BringToFront(main.ExpertsSheet());
  // The same request from another active window does act: it brings the existing items window
  // forward.
  main.Items1->trigger();
  Settle();
  EXPECT_EQ(main.MdiArea()->activeSubWindow(), items);
  EXPECT_EQ(main.View().CurrentExpert, nullptr);
}

TEST_F(MainFlows, MinimizeAllMinimisesEveryChild) {
  Open(CopyExample());
  main.WindowMinimizeItem->trigger();
  Settle();
  for (QMdiSubWindow* w : main.ChildWindows()) EXPECT_TRUE(w->isMinimized());
}

TEST_F(MainFlows, TheWindowMenuListsTheChildWindows) {
  Open(CopyExample());
  // The window list is filled when the menu is about to open. Emitting the signal gives that
  // without a popup on the screen.
  Q_EMIT main.Window1->aboutToShow();
  QStringList titles;
  // The window entries are checkable, which tells them apart from the fixed commands of this menu.
  for (QAction* a : main.Window1->actions())
    if (a->isCheckable()) titles << a->text();
  EXPECT_EQ(titles, (QStringList{"&1 Realisations data: reactor", "&2 Experts data: reactor"}));
}

TEST_F(MainFlows, OpenExpertsWindowWithoutExpertsAsksForTheQuantileSetFirst) {
  main.NewItemFileClick->trigger();
  Settle();
  ASSERT_EQ(main.ChildWindows().size(), 1);
  main.Case().HeaderLine = "";
  // Queued before the trigger, since the trigger stays inside the modal dialog until a button is
  // pressed.
  AnswerNextDialog("CancelButton");
  main.Experts1->trigger();
  Settle();
  // Cancel must leave no trace: no experts window, no expert, an unchanged header line and the
  // same number of windows.
  EXPECT_EQ(main.ExpertsSheet(), nullptr);
  EXPECT_EQ(main.Case().Experts[1], nullptr);
  EXPECT_EQ(main.Case().HeaderLine, "");
  EXPECT_EQ(main.ChildWindows().size(), 1);
  // OK with the default levels: one empty expert in a new experts window.
  AnswerNextDialog("OkButton");
  // Goes through the Window menu entry this time, so both ways of opening the experts window are
  // shown to ask for the quantile set.
  main.OpenExpertsWindow1->trigger();
  Settle();
  ASSERT_NE(main.ExpertsSheet(), nullptr);
  ASSERT_NE(main.Case().Experts[1], nullptr);
  EXPECT_TRUE(main.Case().Experts[1]->Id.empty());
  // The default set has three levels, accepted here by pressing OK without a change.
  EXPECT_EQ(main.Case().Quantiles.Count, 3);
  EXPECT_TRUE(main.Case().FileData.Files[FileAssessments].ConfirmClose);
  EXPECT_TRUE(main.CalculateItem->isEnabled());
}

TEST_F(MainFlows, ClosingTheProgramAsksTheSheetsAndWritesTheSettingsFile) {
  const std::string dtt = CopyExample();
  Open(dtt);
  prompts.answer(TButton::No);  // "Close the current case?"
  // close() returns false when the window refuses the close event. After No the sheets must still
  // be open and no settings file may have been written.
  EXPECT_FALSE(main.close());
  EXPECT_EQ(main.ChildWindows().size(), 2);
  EXPECT_FALSE(std::filesystem::exists(dir / "orvane.ini"));
  prompts.answer(TButton::Yes);
  // Now the close goes through and writes the settings. Only one case was opened, so its path
  // stands in the file twice: once as the last case and once as the only recent one.
  EXPECT_TRUE(main.close());
  // The last case file, then the recent cases.
  EXPECT_EQ(orvane::test::ReadFileBytes(dir / "orvane.ini"), dtt + "\r\n" + dtt + "\r\n");
  // The next start offers that file in the open dialog.
  MainWindow next;
  orvane::test::ScriptedPrompts nextPrompts;
  next.SetPrompts(&nextPrompts);
  next.SetSettingsFolders(QString::fromStdString(dir.path().string()), QString());
  // No file is chosen, as if the dialog were cancelled; the test only needs to see which file the
  // dialog offered.
  nextPrompts.file(std::nullopt);
  next.OpenASCIIItemsfle1->trigger();
  ASSERT_EQ(nextPrompts.Dialogs.size(), 1u);
  EXPECT_EQ(nextPrompts.Dialogs[0].first, dtt);
  // nextPrompts was declared after `next` and is destroyed first, so the window must let go of it
  // before the scope ends.
  next.SetPrompts(nullptr);
}

TEST_F(MainFlows, ChangeAllScalesMarksBothFilesAndRedrawsTheSheets) {
  Open(CopyExample());
  // The command is offered while the case's items window is the active one.
  main.BringToFront(main.ItemsDataSheet());
  Settle();
  // Answers the confirmation that the command asks for.
  prompts.answer(TButton::Yes);
  main.ChangeallscalestoUNI1->trigger();
  Settle();
  for (int i = 1; main.Case().Items[i]; ++i) EXPECT_EQ(main.Case().Items[i]->Scale.str(), "UNI");
  // The case is already checked above; this reads the scale column of the first item to show that
  // the open sheet was redrawn too.
  EXPECT_EQ(test::CellText(main.ItemsDataSheet()->ItemsGrid(), 1, 2), "UNI");
  EXPECT_TRUE(main.Case().FileData.Files[FileAssessments].Modified);
  EXPECT_TRUE(main.Case().FileData.Files[FileRealisations].Modified);
}

// The readers' warnings come in one box that lists them all.
TEST(QtPrompts, WarningsAreListedInOneBox) {
  QtPrompts prompts(nullptr, nullptr);
  QString shown;
  // ShowWarnings blocks until its box is closed, so the box has to be read and closed from a timer
  // armed beforehand. The text is copied out before close(), and without that close the call below
  // would not return.
  QTimer::singleShot(0, [&shown] {
    QWidget* box = QApplication::activeModalWidget();
    // Inside a lambda, ASSERT leaves only the lambda, not the test.
    ASSERT_NE(box, nullptr);
    shown = box->findChild<QPlainTextEdit*>(QStringLiteral("WarningsList"))->toPlainText();
    box->close();
  });
  prompts.ShowWarnings({"first warning", "second warning"});
  EXPECT_EQ(shown, "first warning\nsecond warning");
}

}  // namespace orvane::gui::flows

namespace orvane::gui::flows {
namespace {

// The access key of an entry: the character after its "&" (none for "&&").
QChar AccessKey(const QString& caption) {
  // Stops one short of the end, so caption[i + 1] always exists and a trailing "&" gives no key.
  for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != QLatin1Char('&')) continue;
    // A doubled "&" is a literal ampersand. Both characters are skipped, or the second would be
    // taken for a marker. In "A && &B" the pair at 2 and 3 is passed over and the "&" at 5 gives
    // "b".
    if (caption[i + 1] == QLatin1Char('&')) {
      ++i;
      continue;
    }
    // Lower case, because access keys ignore case: "&S" and "&s" would clash.
    return caption[i + 1].toLower();
  }
  // A null QChar stands for "no key" and is tested by the caller.
  return {};
}

// On the menu bar and in the File menu every entry has its own access key.
TEST(MainWindowKeys, EveryMenuHasDistinctAccessKeys) {
  MainWindow main;
  std::vector<std::pair<QString, QList<QAction*>>> menus = {
      {"menu bar", main.menuBar()->actions()}};
  for (QMenu* m : {main.File1, main.ExportAsSpaceDelimited, main.Help1, main.Graphics1})
    menus.push_back({m->title(), m->actions()});
  for (const auto& [name, actions] : menus) {
    SCOPED_TRACE(name.toStdString());
    // A new map for each menu: the same key may serve in two menus, but not twice in one.
    QMap<QChar, QString> seen;
    for (QAction* a : actions) {
      const QChar key = AccessKey(a->text());
      // Skips entries without a key, separators among them; otherwise two of these would look like
      // a clash.
      if (key.isNull()) continue;
      EXPECT_FALSE(seen.contains(key))
          << a->text().toStdString() << " and " << seen.value(key).toStdString();
      seen.insert(key, a->text());
    }
  }
}

struct MainKeys : test::MainWindowFixture, ::testing::Test {};

// Alt+E opens the Edit menu; the platform's keys reach the File commands.
TEST_F(MainKeys, AltEOpensEditAndTheCommonKeysReachTheirCommands) {
  Open(CopyExample());
  // Also while the run window is the active one, where the Edit menu has
  // nothing to offer.
  main.CalculateItem->trigger();
  Settle();
  // The key is tried from the items grid and then from the run window, so that the result does not
  // depend on which window is active.
  for (QWidget* at : {static_cast<QWidget*>(main.ItemsDataSheet()->ItemsGrid()),
                      static_cast<QWidget*>(main.RunWindowIfOpen())}) {
    if (at == main.ItemsDataSheet()->ItemsGrid()) main.BringToFront(main.ItemsDataSheet());
    Settle();
    at->setFocus();
    QTest::keyClick(at, Qt::Key_E, Qt::AltModifier);
    Settle();
    EXPECT_EQ(QApplication::activePopupWidget(), main.Edit1);
    // Alt+E must not land on the experts window, whose menu caption also begins with an E.
    EXPECT_EQ(main.ExpertsSheet()->isActiveWindow() &&
                  main.MdiArea()->activeSubWindow() == main.ExpertsSheet(),
              false);
    // An open popup takes the key presses, so it has to go before the next pass sends its own.
    if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    Settle();
  }
  // The standard keys are resolved by Qt for the platform the test runs on; only Save As is spelt
  // out.
  const struct {
    QAction* MainWindow::*action;
    QKeySequence keys;
  } shortcuts[] = {
      {&MainWindow::NewItemFileClick, QKeySequence::New},
      {&MainWindow::OpenASCIIItemsfle1, QKeySequence::Open},
      {&MainWindow::FileSaveItem, QKeySequence::Save},
      {&MainWindow::FileSaveAsItem, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)},
      {&MainWindow::WORVANEHelp1, QKeySequence::HelpContents},
  };
  for (const auto& s : shortcuts) {
    SCOPED_TRACE((main.*(s.action))->text().toStdString());
    // Looks for the key among all shortcuts of the action, so an action may have further ones.
    EXPECT_TRUE((main.*(s.action))->shortcuts().contains(s.keys));
  }
  // Ctrl+W closes the active window.
  const int windows = static_cast<int>(main.ChildWindows().size());
  main.BringToFront(main.ItemsDataSheet());
  Settle();
  EXPECT_TRUE(main.FileCloseItem->isEnabled());
  EXPECT_EQ(main.MdiArea()->activeSubWindow(), main.ItemsDataSheet());
  // Sent to whatever holds the focus, as a real key press would be. The items window was made
  // active just before, so one window, and not the program, is closed.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_W, Qt::ControlModifier);
  Settle();
  EXPECT_EQ(main.ChildWindows().size(), windows - 1);
}

}  // namespace
}  // namespace orvane::gui::flows

namespace orvane::gui::flows {
namespace {

// Reads the recent cases from the File menu. Its entries are told from the fixed commands by an
// object name of "RecentCase" and a number counted from 1.
struct RecentAndDropped : test::MainWindowFixture, ::testing::Test {
  QStringList RecentEntries() {
    // Opening the menu is what brings the list up to date, so the signal is emitted before the
    // entries are read.
    Q_EMIT main.File1->aboutToShow();
    QStringList out;
    for (QAction* a : main.File1->actions())
      if (a->objectName().startsWith(QStringLiteral("RecentCase"))) out << a->text();
    return out;
  }
  QAction* RecentEntry(int n) {
    // Finds only an entry that exists at the moment, and gives null otherwise.
    return main.File1->findChild<QAction*>(QStringLiteral("RecentCase%1").arg(n));
  }
};

// The File menu lists the cases opened last, newest first; an entry opens its
// case, and the list is there again at the next start.
TEST_F(RecentAndDropped, TheFileMenuListsTheLastCases) {
  const std::string reactor = CopyExample();
  const std::string other = CopyExample("other");
  Open(reactor);
  prompts.answer(TButton::Yes);  // "Close the current case?"
  Open(other);
  EXPECT_EQ(RecentEntries(), (QStringList{"&1 other.dtt", "&2 reactor.dtt"}));
  prompts.answer(TButton::Yes);
  // Opening the second entry moves it to the front instead of adding it again: the list keeps two
  // entries in swapped order.
  RecentEntry(2)->trigger();
  Settle();
  EXPECT_EQ(main.Case().FileData.CaseName, "reactor");
  EXPECT_EQ(RecentEntries(), (QStringList{"&1 reactor.dtt", "&2 other.dtt"}));
  prompts.answer(TButton::Yes);
  ASSERT_TRUE(main.close());
  MainWindow next;
  next.SetSettingsFolders(QString::fromStdString(dir.path().string()), QString());
  // The menu shows bare file names, but the stored list holds full paths, newest first.
  EXPECT_EQ(next.App().RecentCases, (std::vector<std::string>{reactor, other}));
}

// Builds what a file manager puts into a drag: a list of local file URLs. The caller owns the
// result, and both callers hold it in a unique_ptr.
QMimeData* Files(const std::vector<std::string>& paths) {
  auto* data = new QMimeData;
  QList<QUrl> urls;
  for (const std::string& p : paths) urls << QUrl::fromLocalFile(QString::fromStdString(p));
  data->setUrls(urls);
  return data;
}

// A .dtt or .rls file dropped on the main window opens its case; other files
// are not taken.
TEST_F(RecentAndDropped, ADroppedCaseFileOpensItsCase) {
  const std::string rls = (dir / "reactor.rls").string();
  CopyExample();
  orvane::test::WriteFileBytes(dir / "notes.txt", "notes\r\n");
  const QPoint at(main.width() / 2, main.height() / 2);
  {
    // The drag event keeps only a plain pointer to this data, so the owner has to outlive the
    // sendEvent call.
    std::unique_ptr<QMimeData> text(Files({(dir / "notes.txt").string()}));
    QDragEnterEvent enter(at, Qt::CopyAction, text.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&main, &enter);
    EXPECT_FALSE(enter.isAccepted());
  }
  std::unique_ptr<QMimeData> data(Files({rls}));
  QDragEnterEvent enter(at, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&main, &enter);
  // Entering and dropping are separate events. The first shows that the window is willing to take
  // the file; only the second opens it.
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(at), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&main, &drop);
  Settle();
  EXPECT_EQ(main.Case().FileData.CaseName, "reactor");
  ASSERT_NE(main.ItemsDataSheet(), nullptr);  // the .rls chosen: the items window
  EXPECT_EQ(main.TitleText(), "Orvane v1.0: reactor");
}

}  // namespace
}  // namespace orvane::gui::flows

namespace orvane::gui::flows {
namespace {

struct TutorialStepOne : test::MainWindowFixture, ::testing::Test {};

// As the tutorial says: the .dtt opens the items and the experts window, the
// .rls only the items window (both files are read either way).
TEST_F(TutorialStepOne, TheChosenFileDecidesWhichWindowsOpen) {
  const struct {
    const char* file;
    bool experts;
  } rows[] = {{"reactor.dtt", true}, {"reactor.rls", false}};
  CopyExample();
  for (const auto& r : rows) {
    SCOPED_TRACE(r.file);
    // Queued for the second pass, in which the case opened by the first has to be closed.
    prompts.answer(TButton::Yes);  // "Close the current case?" after the first
    Open(Path(r.file));
    EXPECT_NE(main.ItemsDataSheet(), nullptr);
    // Compares presence with the expected flag, so an experts window that should not be there
    // fails as well as a missing one.
    EXPECT_EQ(main.ExpertsSheet() != nullptr, r.experts);
    EXPECT_EQ(main.ItemsDataSheet()->windowTitle(), "Realisations data: reactor");
    // The experts come from the .dtt file, so finding the sixth one after choosing the .rls shows
    // that both files were read.
    EXPECT_NE(main.Case().Experts[6], nullptr);
    EXPECT_EQ(main.TitleText(), "Orvane v1.0: reactor");
  }
}

}  // namespace
}  // namespace orvane::gui::flows
