// Closing a case from the main window: one save question for the case, asked
// before anything closes, whose No is never overruled; a Cancel anywhere
// (the question, the open dialog) leaves the windows, the run's decision
// makers and the files as they were; and the title names the case shown, with
// the modified mark while it has unsaved changes.
#include <gtest/gtest.h>

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QStatusBar>

#include "app/CaseCommands.h"
#include "files/WeightsFile.h"
#include "gui/run/RunWindow.h"
#include "support/GuiSupport.h"
#include "support/WaitUntil.h"

namespace orvane::gui {
namespace {

using orvane::test::ReadFileBytes;
using test::Settle;
using test::TypeInto;

struct CaseClosing : test::MainWindowFixture, ::testing::Test {
  std::string dtt, rls, dttBefore, rlsBefore;

  CaseClosing() {
    dtt = CopyExample();
    rls = Path("reactor.rls");
    CopyExample("other");
    Open(dtt);
    dttBefore = ReadFileBytes(dtt);
    rlsBefore = ReadFileBytes(rls);
  }
  bool FilesUnchanged() const {
    return ReadFileBytes(dtt) == dttBefore && ReadFileBytes(rls) == rlsBefore;
  }
  std::string CaseQuestion() const { return SaveCaseQuestion("reactor", DeriveCaseFileNames(dtt)); }
  void ScalesToLog() {
    main.BringToFront(main.ItemsDataSheet());
    Settle();
    prompts.answer(TButton::Yes);
    main.ChangeallscalestoLOG1->trigger();
    Settle();
  }
  void Run() {
    main.CalculateItem->trigger();
    Settle();
    RunWindow* frm = main.RunWindowIfOpen();
    ASSERT_NE(frm, nullptr);
    frm->Dlg().SideFilePath = Path(WeightsFileName);
    QTest::mouseClick(frm->RunButton, Qt::LeftButton);
    ASSERT_TRUE(test::WaitUntil([frm] { return !frm->Working(); }));
    Settle();
    ASSERT_EQ(main.Case().Experts[main.Case().ExpertCount + 1]->Id.str(), "DMaker 1");
  }
  // Experts -> the data view of the experts window, where a full name is typed.
  void EditAnExpertsName() {
    main.Experts1->trigger();
    Settle();
    TypeInto(main.ExpertsSheet()->ExpertsGrid(), 1, 3, "Anna Hansen");
    ASSERT_EQ(main.Case().Experts[1]->FullName.str(), "Anna Hansen");
  }
  bool DecisionMakerKept() {
    const TCase& c = main.Case();
    return c.ExpertCount > 0 && c.Experts[c.ExpertCount + 1] &&
           c.Experts[c.ExpertCount + 1]->Id.str() == "DMaker 1" && main.RunWindowIfOpen();
  }
};

// A scale change touches both files: the one question names the case and both
// files, and No writes neither, whichever window would have asked after it.
TEST_F(CaseClosing, NoToTheCaseQuestionWritesNeitherFile) {
  ScalesToLog();
  prompts.answer(TButton::No).file(Path("other.dtt"));
  main.OpenASCIIItemsfle1->trigger();
  Settle();
  ASSERT_EQ(prompts.Questions.size(), 2u);  // the scale change's and the case's
  EXPECT_EQ(prompts.Questions[1], CaseQuestion());
  EXPECT_TRUE(FilesUnchanged());
  EXPECT_EQ(main.Case().FileData.CaseName, "other");
  EXPECT_TRUE(prompts.Exhausted());
}

// Yes writes the pair once; the paths are named as they are on disk.
TEST_F(CaseClosing, YesWritesBothFilesAndNamesThemAsOnDisk) {
  ScalesToLog();
  prompts.answer(TButton::Yes);
  main.CloseAllWindows->trigger();
  Settle();
  ASSERT_EQ(prompts.Questions.size(), 2u);
  EXPECT_NE(prompts.Questions[1].find(dtt), std::string::npos);
  EXPECT_NE(prompts.Questions[1].find(rls), std::string::npos);
  EXPECT_NE(ReadFileBytes(dtt), dttBefore);
  EXPECT_EQ(ReadFileBytes(rls).find(" UNI"), std::string::npos);
  EXPECT_TRUE(main.ChildWindows().isEmpty());
}

// One file changed: its own question, with the path as on disk.
TEST_F(CaseClosing, OneChangedFileGetsItsOwnQuestion) {
  main.BringToFront(main.ExpertsSheet());
  TypeInto(main.ExpertsSheet()->ExpertsGrid(), 1, 3, "Anna Hansen");
  prompts.answer(TButton::No);
  main.FileExitItem->trigger();
  Settle();
  EXPECT_EQ(prompts.Questions, (std::vector<std::string>{SaveQuestion(dtt)}));
  EXPECT_TRUE(FilesUnchanged());
  EXPECT_TRUE(prompts.Exhausted());
}

struct CloseCommand {
  const char* name;
  void (*run)(MainWindow&);
};
const CloseCommand kCloseCommands[] = {
    {"File -> Open Case", [](MainWindow& m) { m.OpenASCIIItemsfle1->trigger(); }},
    {"File -> New Case", [](MainWindow& m) { m.NewItemFileClick->trigger(); }},
    {"Window -> Close All", [](MainWindow& m) { m.CloseAllWindows->trigger(); }},
    {"File -> Exit", [](MainWindow& m) { m.FileExitItem->trigger(); }},
    {"the window's close button", [](MainWindow& m) { m.close(); }},
};

// The question comes before anything closes: Cancel keeps the run window,
// the decision makers and the solution window.
TEST_F(CaseClosing, CancelKeepsTheRunAndItsDecisionMakers) {
  Run();
  QTest::mouseClick(main.RunWindowIfOpen()->DSolutionButton, Qt::LeftButton);
  Settle();
  const int windows = static_cast<int>(main.ChildWindows().size());
  EditAnExpertsName();
  for (const CloseCommand& cmd : kCloseCommands) {
    SCOPED_TRACE(cmd.name);
    prompts.answer(TButton::Cancel);
    cmd.run(main);
    Settle();
    EXPECT_TRUE(prompts.Exhausted());
    EXPECT_TRUE(DecisionMakerKept());
    EXPECT_EQ(main.ChildWindows().size(), windows);
    EXPECT_TRUE(main.isVisible());
  }
  EXPECT_TRUE(FilesUnchanged());
}

// Open Case asks, then shows its dialog, and closes the case only once a file
// was chosen: a cancelled dialog leaves the case, its edits and its run.
TEST_F(CaseClosing, ACancelledOpenDialogLeavesTheCaseAsItWas) {
  Run();
  EditAnExpertsName();
  prompts.answer(TButton::No).file(std::nullopt);
  main.OpenASCIIItemsfle1->trigger();
  Settle();
  EXPECT_TRUE(prompts.Exhausted());
  EXPECT_TRUE(DecisionMakerKept());
  EXPECT_EQ(main.Case().Experts[1]->FullName.str(), "Anna Hansen");
  EXPECT_TRUE(main.Case().FileData.Files[FileAssessments].Modified);
  EXPECT_EQ(main.TitleText(), "Orvane v1.0: reactor");
  // Saved, the case is closed without a question once a file is chosen; a
  // cancelled dialog keeps it all the same.
  main.FileSaveItem->trigger();
  Settle();
  prompts.file(std::nullopt);
  main.OpenASCIIItemsfle1->trigger();
  Settle();
  EXPECT_EQ(prompts.Questions.size(), 1u);
  EXPECT_TRUE(DecisionMakerKept());
  EXPECT_TRUE(prompts.Exhausted());
}

// The title names the case shown and carries the modified mark; Save As
// renames it, closing the case takes the name away.
TEST_F(CaseClosing, TheTitleFollowsTheCaseAndShowsItsModifiedMark) {
  EXPECT_EQ(main.TitleText(), "Orvane v1.0: reactor");
  EXPECT_FALSE(main.isWindowModified());
  main.BringToFront(main.ExpertsSheet());
  TypeInto(main.ExpertsSheet()->ExpertsGrid(), 1, 3, "Anna Hansen");
  EXPECT_TRUE(main.isWindowModified());
  prompts.file(Path("edited1.dtt"));
  main.FileSaveAsItem->trigger();
  Settle();
  EXPECT_EQ(main.TitleText(), "Orvane v1.0: edited1");
  EXPECT_FALSE(main.isWindowModified());
  EXPECT_TRUE(
      main.statusBar()->currentMessage().contains(QString::fromStdString(Path("edited1.dtt"))));
  // Closing the experts window with its button ends the case.
  prompts.answer(TButton::Yes);  // "Close the current case?"
  main.ExpertsSheet()->close();
  Settle();
  EXPECT_TRUE(main.ChildWindows().isEmpty());
  EXPECT_EQ(main.TitleText(), "Orvane v1.0");
  // A new case is named NONAME.
  main.NewItemFileClick->trigger();
  Settle();
  EXPECT_EQ(main.TitleText(), "Orvane v1.0: NONAME");
}

// Save As starts in the case's folder.
TEST_F(CaseClosing, SaveAsStartsInTheCasesFolder) {
  prompts.file(std::nullopt);
  main.FileSaveAsItem->trigger();
  Settle();
  ASSERT_EQ(prompts.Dialogs.size(), 1u);
  EXPECT_EQ(prompts.Dialogs[0].first, Path("reactor"));
}

// Closing the case's items window beside its experts window ends nothing and
// asks nothing; the experts window then asks for the whole case.
TEST_F(CaseClosing, TheItemsWindowBesideTheExpertsWindowAsksNothing) {
  ScalesToLog();
  main.ItemsDataSheet()->close();
  Settle();
  EXPECT_EQ(prompts.Questions.size(), 1u);
  EXPECT_EQ(main.ItemsDataSheet(), nullptr);
  EXPECT_TRUE(main.Case().FileData.Files[FileRealisations].Modified);
  prompts.answer(TButton::Cancel);
  main.ExpertsSheet()->close();
  Settle();
  EXPECT_EQ(prompts.Questions.back(), CaseQuestion());
  ASSERT_NE(main.ExpertsSheet(), nullptr);
  EXPECT_TRUE(FilesUnchanged());
}

// Change all scales asks first; No changes nothing.
TEST_F(CaseClosing, ChangeAllScalesAsksFirst) {
  main.BringToFront(main.ItemsDataSheet());
  Settle();
  prompts.answer(TButton::No);
  main.ChangeallscalestoUNI1->trigger();
  Settle();
  ASSERT_EQ(prompts.Questions.size(), 1u);
  EXPECT_NE(prompts.Questions[0].find("Change the scale of every item to UNI?"), std::string::npos);
  EXPECT_EQ(main.Case().Items[1]->Scale.str(), "LOG");
  EXPECT_FALSE(main.Case().FileData.Files[FileAssessments].Modified);
  EXPECT_FALSE(main.Case().FileData.Files[FileRealisations].Modified);
  EXPECT_FALSE(main.isWindowModified());
}

}  // namespace
}  // namespace orvane::gui
