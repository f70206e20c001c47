// The main window: its menus, captions, hints and the enabled states the menu
// updates give.
#include <gtest/gtest.h>

#include <QAction>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QToolBar>
#include <filesystem>

#include "gui/shell/Main.h"
#include "support/ScriptedPrompts.h"
#include "support/TestPaths.h"

namespace orvane::gui {
namespace {

// Exercises the main form through its public actions and menus: what it holds straight after
// construction, what UpdateMenuItems turns on or off, and what triggering the companion program
// entry does. Each test builds its own form, so no state passes between them. The entry table and
// the update test belong together, since the table fixes the state before the first update and
// that test fixes the state after it. The last two tests hand the form a scripted prompt object
// and a scratch program folder before they trigger anything. Text turns Qt strings into
// std::string so that they compare with plain literals.
std::string Text(const QString& s) { return s.toStdString(); }

TEST(MainForm, StartsWithTheBaseTitleAndAnEmptyWorkspace) {
  TMainForm main;
  EXPECT_EQ(main.windowTitle().toStdString(), "Orvane v1.0");
  // ASSERT rather than EXPECT, because the next line dereferences the pointer.
  ASSERT_NE(main.MdiArea(), nullptr);
  EXPECT_TRUE(main.MdiArea()->subWindowList().isEmpty());
  EXPECT_EQ(main.Format().FieldWidth, 10);
  EXPECT_EQ(main.Format().Decimals, 4);
  EXPECT_EQ(main.Format().Letter, 'g');
  EXPECT_TRUE(main.Output().LineEnds);
}

// The vectors are compared whole, so a menu that is added, dropped or moved fails as surely as a
// changed caption. The "&" is part of the text and marks the access key.
TEST(MainForm, MenuBarHoldsEveryMenuInOrder) {
  TMainForm main;
  std::vector<std::string> captions;
  for (QAction* a : main.menuBar()->actions()) captions.push_back(Text(a->text()));
  EXPECT_EQ(captions, (std::vector<std::string>{"&File", "&Items", "E&xperts", "&Assessments",
                                                "&Edit", "&Calculate", "&Window", "&Help"}));
  // The hint belongs to the action that stands for the menu in the bar. A QMenu is also a widget
  // with a status tip of its own, which is a different property.
  EXPECT_EQ(Text(main.File1->menuAction()->statusTip()), "File related commands");
  EXPECT_EQ(Text(main.Window1->menuAction()->statusTip()),
            "Window related commands such as Tile and Cascade");
  EXPECT_EQ(Text(main.Help1->menuAction()->statusTip()), "Help topics");
}

// One expected row for an action of the form. The pointer to member lets the table exist before
// any form does; each test form supplies the object.
struct EntryRow {
  QAction* TMainForm::*action;
  const char* caption;
  const char* hint;
  // Enabled state right after construction, before any call of UpdateMenuItems.
  bool initially;
};

// An empty hint is an expectation too: the action must have no status tip. The last five rows
// repeat their caption as the hint and have no access key.
const EntryRow kEntries[] = {
    {&TMainForm::NewItemFileClick, "&New Case", "Create a new case file (.rls)", true},
    {&TMainForm::OpenASCIIItemsfle1, "&Open Case", "Open Case file (.rls & .dtt)", true},
    {&TMainForm::MergeAssessmentsFile1, "&Merge Assessments File", "", true},
    {&TMainForm::FileCloseItem, "&Close", "Close current file", true},
    {&TMainForm::FileSaveItem, "&Save Case", "Save current files", false},
    {&TMainForm::FileSaveAsItem, "Save &As...", "Save current file as...", false},
    {&TMainForm::SaveRangeGraph1, "Save Range&Graph", "", true},
    {&TMainForm::DMSolution1, "&DM Solution", "", true},
    {&TMainForm::ExpertScores, "Expert &Scores", "", true},
    {&TMainForm::RobustnessExperts1, "Robustness/&Experts", "", true},
    {&TMainForm::RobustnessItems1, "Robustness/&Items", "", true},
    {&TMainForm::CopySolutionToClipboard1, "Copy &Solution To Clipboard", "", false},
    {&TMainForm::Questionnaire1, "&Questionnaire", "", true},
    {&TMainForm::Quantiles1, "&Quantiles", "", true},
    {&TMainForm::Distributions1, "&Distributions", "", true},
    {&TMainForm::FileExitItem, "E&xit", "Exit the application", true},
    {&TMainForm::Items1, "&Items", "", true},
    {&TMainForm::Experts1, "E&xperts", "", false},
    {&TMainForm::Assessments1, "&Assessments", "", false},
    {&TMainForm::UndoCtrlZ1, "&Undo (Ctrl-Z)", "", false},
    {&TMainForm::CutCntrlX1, "&Cut (Ctrl-X)", "", false},
    {&TMainForm::ClearDel1, "C&lear (Del)", "", false},
    {&TMainForm::PasteCtrlV1, "&Paste (Ctrl-V)", "", false},
    {&TMainForm::ToggleEditormode1, "&Toggle Row mode (F3)", "", true},
    {&TMainForm::FilterOnOff1, "&Filter Experts/Items (F4)", "", false},
    {&TMainForm::Changefloatingpointformat1, "Change &floating point format", "", true},
    {&TMainForm::ChangeallscalestoUNI1, "Change all scales to U&NI", "", true},
    {&TMainForm::ChangeallscalestoLOG1, "Change all scales to &LOG", "", true},
    {&TMainForm::ClearallUserWeights1, "Clear all User &Weights", "", true},
    {&TMainForm::CalculateItem, "&Calculate", "", false},
    {&TMainForm::WindowCascadeItem, "&Cascade", "Arrange windows to overlap", true},
    {&TMainForm::WindowTileItem, "&Tile", "Arrange windows without overlap", true},
    {&TMainForm::WindowArrangeItem, "&Arrange Icons",
     "Arrange window icons at bottom of main window", true},
    {&TMainForm::WindowMinimizeItem, "&Minimize All", "Minimize all windows", true},
    {&TMainForm::CloseAllWindows, "Clo&se All", "", true},
    {&TMainForm::OpenExpertsWindow1, "Open &Experts Window", "", false},
    {&TMainForm::OpenItemsWindow1, "Open Items Window", "", false},
    {&TMainForm::RunTandris1, "Run &Tandris", "", true},
    {&TMainForm::AboutWORVANE1, "&About ORVANE", "", true},
    {&TMainForm::WORVANEHelp1, "ORVANE &Help", "", true},
    {&TMainForm::NewFileButton, "New Case", "New Case", true},
    {&TMainForm::OpenBtn, "Open Case File", "Open Case File", true},
    {&TMainForm::SaveBtn, "Save", "Save", false},
    {&TMainForm::RunButton, "Calculate", "Calculate", false},
    {&TMainForm::ExitBtn, "Exit", "Exit", true},
};

TEST(MainForm, EveryEntryHasItsCaptionHintAndInitialState) {
  TMainForm main;
  for (const EntryRow& row : kEntries) {
    SCOPED_TRACE(row.caption);
    // Applies the member pointer to this form, giving the action that the row describes.
    QAction* a = main.*row.action;
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(Text(a->text()), row.caption);
    EXPECT_EQ(Text(a->statusTip()), row.hint);
    EXPECT_EQ(a->isEnabled(), row.initially);
  }
  // A submenu is disabled through its own action. Its entries keep their own flag, which is why
  // "&DM Solution" is expected enabled in the table while the submenu holding it is not.
  EXPECT_FALSE(main.Exportastext1->menuAction()->isEnabled());
  EXPECT_FALSE(main.ExportAsSpaceDelimited->menuAction()->isEnabled());
  EXPECT_FALSE(main.GraphicsButton->isVisible());
  EXPECT_FALSE(main.PrintButton->isVisible());
}

// Every action of the submenu is collected, so even a separator would count, as an empty caption.
TEST(MainForm, SubmenusHoldTheirEntries) {
  TMainForm main;
  std::vector<std::string> text, delimited;
  for (QAction* a : main.Exportastext1->actions()) text.push_back(Text(a->text()));
  for (QAction* a : main.ExportAsSpaceDelimited->actions()) delimited.push_back(Text(a->text()));
  EXPECT_EQ(text, (std::vector<std::string>{"&DM Solution", "Expert &Scores", "Robustness/&Experts",
                                            "Robustness/&Items", "Copy &Solution To Clipboard",
                                            "&Questionnaire"}));
  EXPECT_EQ(delimited, (std::vector<std::string>{"&Quantiles", "&Distributions"}));
}

// Merge and Close start enabled and must go off here, while Experts and Assessments start disabled
// and must come on. A missing update therefore fails in both directions.
TEST(MainForm, TheFirstUpdateWithNoCaseLeavesOnlyTheCaseCommands) {
  TMainForm main;
  main.UpdateMenuItems();
  EXPECT_TRUE(main.NewItemFileClick->isEnabled());
  EXPECT_TRUE(main.OpenASCIIItemsfle1->isEnabled());
  EXPECT_FALSE(main.MergeAssessmentsFile1->isEnabled());
  EXPECT_FALSE(main.FileCloseItem->isEnabled());
  EXPECT_FALSE(main.FileSaveItem->isEnabled());
  EXPECT_FALSE(main.FileSaveAsItem->isEnabled());
  EXPECT_FALSE(main.CalculateItem->isEnabled());
  EXPECT_FALSE(main.RunButton->isEnabled());
  EXPECT_FALSE(main.Edit1->menuAction()->isEnabled());
  EXPECT_FALSE(main.WindowCascadeItem->isEnabled());
  EXPECT_TRUE(main.Items1->isEnabled());
  EXPECT_TRUE(main.Experts1->isEnabled());
  EXPECT_TRUE(main.Assessments1->isEnabled());
  EXPECT_TRUE(main.FileExitItem->isEnabled());
}

// Merge is a telling entry to look at: it starts enabled, and an ordinary update without a case
// would disable it.
TEST(MainForm, NoUpdateWhileClosing) {
  TMainForm main;
  main.App().Closing = true;
  main.UpdateMenuItems();
  EXPECT_TRUE(main.MergeAssessmentsFile1->isEnabled());  // still the initial state
}

TEST(MainForm, RunTandrisWithoutTheCompanionProgramSaysSo) {
  test::ScratchDir dir;
  // Declared before the form, so it is destroyed after it; the form holds its address.
  test::ScriptedPrompts prompts;
  TMainForm main;
  main.SetPrompts(&prompts);
  main.SetProgramFolder(QString::fromStdString(dir.path().string()));
  main.RunTandris1->trigger();
  EXPECT_EQ(prompts.Messages,
            (std::vector<std::string>{"Tandris.exe file was not found, can`t start the program"}));
}

// The companion is a shell script that creates a marker file, so the test can see that it ran
// without having a handle on the process.
TEST(MainForm, RunTandrisStartsTheProgramInItsSubfolder) {
  test::ScratchDir dir;
  std::filesystem::create_directory(dir / "tandris");
  const auto marker = dir / "started";
  // A companion without ".exe", as a Linux build of it would be named.
  test::WriteFileBytes(dir / "tandris" / "Tandris", "#!/bin/sh\ntouch '" + marker.string() + "'\n");
  // The script is started as a program, which needs the execute bit; owner_all grants read, write
  // and execute.
  std::filesystem::permissions(dir / "tandris" / "Tandris", std::filesystem::perms::owner_all);
  test::ScriptedPrompts prompts;
  TMainForm main;
  main.SetPrompts(&prompts);
  main.SetProgramFolder(QString::fromStdString(dir.path().string()));
  main.RunTandris1->trigger();
  EXPECT_TRUE(prompts.Messages.empty());
  // The script runs in a process of its own, so the marker may appear late. The wait ends as soon
  // as it does, or after 100 steps of 20 ms, about two seconds, and events are processed
  // meanwhile.
  for (int i = 0; i < 100 && !std::filesystem::exists(marker); ++i) QTest::qWait(20);
  EXPECT_TRUE(std::filesystem::exists(marker));
}

}  // namespace
}  // namespace orvane::gui
