// The items sheet windows through real key and mouse events: the cursor
// rules, edits into the records, colours, the views a run opens and the
// assessments sheet following the current expert.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>

#include "case/Utils.h"
#include "gui/sheets/GridTableModel.h"
#include "run/RunDlg.h"
#include "support/GuiSupport.h"

namespace orvane::gui {
namespace {

using test::CellColour;
using test::CellText;
using test::KeyTarget;
using test::Settle;
using test::TypeInto;

// Drives the sheet windows of a loaded example case with mouse and key events, then compares what
// the grid shows with the records in main.Case(). The base fixture supplies main, the Data() and
// Experts() windows and the recorded prompts. Tests bring a window to the front, act, call
// Settle() so that pending events are handled, and then check. Sheet rows and records are counted
// from 1, the grid model's rows from 0. AfterRun builds on this fixture for tests that need a
// finished calculation.
struct ItemsSheetOnExample : test::ExampleCaseFixture, ::testing::Test {
  // Double-clicks an expert's row in the experts sheet: its assessments sheet.
  ItemsSheetWindow* OpenAssessmentsOf(int row) {
    SheetGrid* grid = Experts()->ExpertsGrid();
    main.BringToFront(Experts());
    // The model counts rows from 0, so sheet row 2 is index 1; columns have the same number in
    // both.
    const QRect cell = grid->visualRect(grid->GridModel()->index(row - 1, 1));
    // A plain click already makes an expert current; the double click after it opens that expert's
    // assessments.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    Settle();
    // The cast gives null when the active window is not an items sheet. The realisations window is
    // one too, so a non-null result alone does not prove that the assessments opened.
    return qobject_cast<ItemsSheetWindow*>(main.MdiArea()->activeSubWindow());
  }
};

TEST_F(ItemsSheetOnExample, OpeningTheCaseShowsItsItemsAndExperts) {
  ASSERT_NE(Data(), nullptr);
  ASSERT_NE(Experts(), nullptr);
  EXPECT_EQ(Data()->windowTitle(), "Realisations data: reactor");
  EXPECT_EQ(Experts()->windowTitle(), "Experts data: reactor");
  // The header is not among the model's rows: 14 rows are 14 items.
  EXPECT_EQ(DataGrid()->GridModel()->rowCount(), 14);
  EXPECT_EQ(CellText(DataGrid(), 1, 1), "PumpFailRate");
  EXPECT_EQ(CellText(DataGrid(), 1, 4), "0.0032");
  EXPECT_EQ(DataGrid()->GridModel()->headerData(4, Qt::Horizontal, Qt::DisplayRole).toString(),
            "Realization");
  // The bound columns are hidden outside Bayesian mode.
  EXPECT_TRUE(DataGrid()->isColumnHidden(3));
  EXPECT_TRUE(DataGrid()->isColumnHidden(5));
  EXPECT_FALSE(DataGrid()->isColumnHidden(4));
}

TEST_F(ItemsSheetOnExample, TabStepsOverTheColumnsThatAreNotTyped) {
  // The cursor is put on column from, and tabs lists the column expected after each press of Tab.
  struct Row {
    bool bayesian;
    int from;
    std::vector<int> tabs;
  };
  const Row rows[] = {
      {false, 2, {4, 6}},
      {false, 1, {2, 4, 6}},
      {true, 3, {5, 6}},  // in Bayesian mode the realisation is stepped over
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.bayesian ? "Bayesian" : "plain");
    // The flag is written straight into the settings, without TRunDlg, so the grids are
    // invalidated by hand before the cursor is placed.
    main.Case().Settings.BayesianUpdates = r.bayesian;
    main.BringToFront(Data());
    main.InvalidateGrids();
    Settle();
    DataGrid()->SetCursor({2, r.from});
    for (int expected : r.tabs) {
      QTest::keyClick(KeyTarget(DataGrid()), Qt::Key_Tab);
      Settle();
      EXPECT_EQ(DataGrid()->Cursor().Col, expected);
      EXPECT_EQ(DataGrid()->Cursor().Row, 2);
    }
    QTest::keyClick(KeyTarget(DataGrid()), Qt::Key_Backtab);
    Settle();
    // Backtab must undo the last Tab, so the column before the last one is expected: 4 for {2, 4,
    // 6}, and 5 for {5, 6}.
    EXPECT_EQ(DataGrid()->Cursor().Col, r.tabs.size() > 1 ? r.tabs[r.tabs.size() - 2] : r.from);
  }
}

TEST_F(ItemsSheetOnExample, TypedIdsAreShortenedUntilUnique) {
  main.BringToFront(Data());
  TypeInto(DataGrid(), 1, 1, "ab");
  TypeInto(DataGrid(), 2, 1, "abc");
  // Ids are compared without regard to case: "ABC" clashes with "abc" in row 2, "AB" with "ab" in
  // row 1, and "A" is the first that is free. The ids typed earlier stay as they are.
  TypeInto(DataGrid(), 3, 1, "ABC");
  EXPECT_EQ(main.Case().Items[1]->Id.str(), "ab");
  EXPECT_EQ(main.Case().Items[2]->Id.str(), "abc");
  EXPECT_EQ(main.Case().Items[3]->Id.str(), "A");
  EXPECT_EQ(CellText(DataGrid(), 3, 1), "A");
  // An item's id lives in both files.
  EXPECT_TRUE(main.Case().FileData.Files[FileAssessments].Modified);
  EXPECT_TRUE(main.Case().FileData.Files[FileRealisations].Modified);
  EXPECT_TRUE(main.FileSaveItem->isEnabled());
}

TEST_F(ItemsSheetOnExample, ANegativeRealisationOnALogItemIsPurple) {
  main.BringToFront(Data());
  const QColor normal = CellColour(DataGrid(), 1, 4);
  TypeInto(DataGrid(), 1, 4, "-2");  // PumpFailRate, LOG
  // The value is stored although the scale is LOG; the colour is a warning and not a refusal.
  EXPECT_EQ(main.Case().Items[1]->Realization, -2.0f);
  EXPECT_EQ(CellText(DataGrid(), 1, 4), "-2");
  EXPECT_EQ(CellColour(DataGrid(), 1, 4), QColor(128, 0, 128));
  TypeInto(DataGrid(), 3, 4, "-2");  // WeldCrack, UNI
  // The same -2 on a UNI item keeps the normal colour, so the sign alone does not turn a cell
  // purple.
  EXPECT_EQ(CellColour(DataGrid(), 3, 4), normal);
  // Zero marks the limit of the rule: on the LOG item it goes back to the normal colour, so just
  // values below zero are purple.
  TypeInto(DataGrid(), 1, 4, "0");
  EXPECT_EQ(CellColour(DataGrid(), 1, 4), normal);
}

TEST_F(ItemsSheetOnExample, AFilteredItemIsGreyAndNotEdited) {
  main.BringToFront(Data());
  const QColor normal = CellColour(DataGrid(), 2, 1);
  // The flag is set on the record behind the sheet's back, hence the repaint before the colour is
  // read.
  main.Case().Items[2]->Filtered = true;
  main.RepaintSheets();
  Settle();
  EXPECT_NE(CellColour(DataGrid(), 2, 1), normal);
  // The grey is the palette's own disabled text colour and not a fixed value, so the test holds
  // under another colour scheme.
  EXPECT_EQ(CellColour(DataGrid(), 2, 1),
            QApplication::palette().color(QPalette::Disabled, QPalette::WindowText));
  TypeInto(DataGrid(), 2, 1, "Renamed");
  EXPECT_EQ(main.Case().Items[2]->Id.str(), "ReliefLeak");
  // A refused edit must leave no trace: neither a new id nor a file marked as changed.
  EXPECT_FALSE(main.Case().FileData.Files[FileRealisations].Modified);
}

TEST_F(ItemsSheetOnExample, ClearingAScaleIsRefused) {
  main.BringToFront(Data());
  TypeInto(DataGrid(), 1, 2, "");
  EXPECT_EQ(main.Case().Items[1]->Scale.str(), "LOG");
  // The same cell takes a valid word, in capitals, which shows that the empty text was refused and
  // not the cell locked.
  TypeInto(DataGrid(), 1, 2, "uni");
  EXPECT_EQ(main.Case().Items[1]->Scale.str(), "UNI");
}

TEST_F(ItemsSheetOnExample, AQuantileThatBreaksTheOrderIsTakenAndTheCheckFindsIt) {
  ItemsSheetWindow* sheet = OpenAssessmentsOf(1);
  ASSERT_NE(sheet, nullptr);
  // The realisations window is of the same class, so this rules out that it merely stayed active.
  ASSERT_NE(sheet, Data());
  EXPECT_EQ(
      sheet->windowTitle(),
      "Assessments for the Expert: AHansen \" Dr. Anna Hansen, probabilistic safety analyst \" ");
  SheetGrid* grid = sheet->ItemsGrid();
  EXPECT_EQ(grid->Cursor().Col, 3);
  TypeInto(grid, 1, 5, "0.0001");  // the 95 % quantile below the median
  TExpertRec& a = *main.Case().Experts[1];
  // Quantile columns start at 3 and Values at 1, so column 5 is Values[3].
  EXPECT_EQ(a.Assess[1]->Values[3], 0.0001f);
  EXPECT_TRUE(main.Case().FileData.Files[FileAssessments].Modified);
  std::string message;
  TRunListener silent;
  // Typing does not enforce the order of the quantiles; this check does, and its message has to
  // name the expert so that the user can find the entry.
  const Int16 code = CalculateCheck(main.Case(), &silent, &message);
  EXPECT_FALSE(CalculateCheckPassed(code));
  EXPECT_NE(message.find("AHansen"), std::string::npos) << message;
}

TEST_F(ItemsSheetOnExample, TabWrapsThroughTheQuantilesOfTheAssessments) {
  ItemsSheetWindow* sheet = OpenAssessmentsOf(1);
  ASSERT_NE(sheet, nullptr);
  SheetGrid* grid = sheet->ItemsGrid();
  // Column 5 is the last quantile, so the next Tab has to leave the row: {1, 5} goes to {2, 3},
  // and Backtab takes the same way back.
  grid->SetCursor({1, 5});
  QTest::keyClick(KeyTarget(grid), Qt::Key_Tab);
  Settle();
  EXPECT_EQ(grid->Cursor(), (TCursorPos{2, 3}));
  QTest::keyClick(KeyTarget(grid), Qt::Key_Backtab);
  Settle();
  EXPECT_EQ(grid->Cursor(), (TCursorPos{1, 5}));
  // A click on the id column lands on the first quantile.
  const QRect idCell = grid->visualRect(grid->GridModel()->index(3, 1));
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, idCell.center());
  Settle();
  EXPECT_EQ(grid->Cursor(), (TCursorPos{4, 3}));
}

TEST_F(ItemsSheetOnExample, TheAssessmentsSheetFollowsTheCurrentExpert) {
  ItemsSheetWindow* sheet = OpenAssessmentsOf(1);
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->Model().BoundRecord, main.Case().Experts[1].get());
  // Kept to show later that the cell's text really changed with the expert.
  const QString first = CellText(sheet->ItemsGrid(), 1, 3);
  // Choosing expert 2 with the mouse and going back to the sheet rebinds it.
  main.BringToFront(Experts());
  SheetGrid* experts = Experts()->ExpertsGrid();
  const QRect row2 = experts->visualRect(experts->GridModel()->index(1, 1));
  QTest::mouseClick(experts->viewport(), Qt::LeftButton, {}, row2.center());
  Settle();
  EXPECT_EQ(main.View().CurrentExpert, main.Case().Experts[2].get());
  main.BringToFront(sheet);
  Settle();
  EXPECT_EQ(sheet->Model().BoundRecord, main.Case().Experts[2].get());
  EXPECT_TRUE(sheet->windowTitle().startsWith("Assessments for the Expert: BOkafor"));
  // The expected text comes from the same formatter and format as the case uses, trimmed so that
  // padding does not count.
  EXPECT_EQ(CellText(sheet->ItemsGrid(), 1, 3),
            QString::fromStdString(
                FormatNumber(main.Case().Experts[2]->Assess[1]->Values[1], main.Format()))
                .trimmed());
  // Without this, a sheet still showing expert 1 could pass if both experts had given the same
  // quantile.
  EXPECT_NE(CellText(sheet->ItemsGrid(), 1, 3), first);
}

TEST_F(ItemsSheetOnExample, DoubleClickingAnotherExpertReusesTheAssessmentsWindow) {
  ItemsSheetWindow* first = OpenAssessmentsOf(1);
  ASSERT_NE(first, nullptr);
  // The model's address is kept as well as the window's: the second double click must rebind the
  // existing model, not put a new one into the slot.
  const TItemsSheetModel* model = &first->Model();
  ItemsSheetWindow* second = OpenAssessmentsOf(2);
  EXPECT_EQ(second, first);
  EXPECT_EQ(main.Sheets()[2].get(), model);
  EXPECT_EQ(main.Sheets()[1], nullptr);
  EXPECT_EQ(first->Model().BoundRecord, main.Case().Experts[2].get());
}

TEST_F(ItemsSheetOnExample, CtrlCCopiesTheSheetAsBoxedText) {
  main.BringToFront(Data());
  // Emptied first, so that text left by something else cannot satisfy the checks below.
  QGuiApplication::clipboard()->clear();
  QTest::keyClick(KeyTarget(DataGrid()), Qt::Key_C, Qt::ControlModifier);
  Settle();
  const QString text = QGuiApplication::clipboard()->text();
  EXPECT_TRUE(text.startsWith(" Case name : reactor")) << text.left(80).toStdString();
  EXPECT_TRUE(text.contains("PumpFailRate"));
  EXPECT_TRUE(text.contains("PowerRecovery"));
  EXPECT_TRUE(text.contains("_____"));
}

TEST_F(ItemsSheetOnExample, RightClickOffersTheDistributionsOfTheExpertsAssessment) {
  ItemsSheetWindow* sheet = OpenAssessmentsOf(1);
  ASSERT_NE(sheet, nullptr);
  SheetGrid* grid = sheet->ItemsGrid();
  const QRect cell = grid->visualRect(grid->GridModel()->index(1, 3));
  QTest::mouseClick(grid->viewport(), Qt::RightButton, {}, cell.center());
  Settle();
  QMenu* menu = sheet->DistributionMenu();
  EXPECT_TRUE(menu->isVisible());
  // Hidden actions stay in the menu, so the visible ones are gathered in menu order and compared
  // as one list, which checks both choice and order.
  QStringList shown;
  for (QAction* a : menu->actions())
    if (a->isVisible()) shown << a->text();
  // No distribution yet: "None" is not offered, "Constant" never.
  EXPECT_EQ(shown, (QStringList{"&Uniform", "&LogUniform", "&Normal", "Logn&ormal", "&Exponential",
                                "&Gamma", "&Weibull", "&Beta", "&Triangular"}));
  // Model row 1 is sheet row 2, so the form must have taken up item 2.
  EXPECT_EQ(main.App().DistribForm.CurrentItem, main.Case().Items[2].get());
  menu->hide();
  // The items data view has no such menu.
  const QRect dataCell = DataGrid()->visualRect(DataGrid()->GridModel()->index(1, 3));
  QTest::mouseClick(DataGrid()->viewport(), Qt::RightButton, {}, dataCell.center());
  Settle();
  EXPECT_FALSE(Data()->DistributionMenu()->isVisible());
}

TEST_F(ItemsSheetOnExample, InBayesianModeTheAssessmentsTakeNoEditAndSayWhy) {
  ItemsSheetWindow* sheet = OpenAssessmentsOf(1);
  ASSERT_NE(sheet, nullptr);
  SheetGrid* grid = sheet->ItemsGrid();
  TCase& c = main.Case();
  ASSERT_TRUE(CalculateCheckPassed(CalculateCheck(c, nullptr)));
  TRunDlg dlg(c, main.View());
  ASSERT_TRUE(dlg.SetBayesianUpdates(true));
  main.BringToFront(sheet);
  main.RepaintSheets();
  Settle();
  EXPECT_TRUE(sheet->windowTitle().contains("(Bayesian mode: READ-ONLY)"));
  // Read after the mode is on, so this is the updated quantile and not the expert's own answer.
  const float updated = c.Experts[1]->Assess[1]->Values[1];
  const std::string message = BayesianReadOnlyMessage;

  // No editor opens on a quantile; a typed character is refused with the reason.
  TypeInto(grid, 1, 3, "5", 0);
  // The final 0 leaves out the key that ends the typing, so an editor that had opened would still
  // be open here.
  EXPECT_FALSE(grid->EditorOpen());
  EXPECT_EQ(c.Experts[1]->Assess[1]->Values[1], updated);
  EXPECT_FALSE(c.FileData.Files[FileAssessments].Modified);
  EXPECT_EQ(prompts.Messages, (std::vector<std::string>{message}));
  // Neither may a distribution replace the updated quantiles.
  const QRect cell = grid->visualRect(grid->GridModel()->index(1, 3));
  QTest::mouseClick(grid->viewport(), Qt::RightButton, {}, cell.center());
  Settle();
  EXPECT_FALSE(sheet->DistributionMenu()->isVisible());
  EXPECT_EQ(prompts.Messages, (std::vector<std::string>{message, message}));

  // With the mode off the own answers are back and take edits again.
  ASSERT_TRUE(dlg.SetBayesianUpdates(false));
  main.RepaintSheets();
  Settle();
  TypeInto(grid, 1, 3, "0.0005");
  EXPECT_EQ(c.Experts[1]->Assess[1]->Values[1], 0.0005f);
  // Still the two earlier refusals: the accepted edit adds no message.
  EXPECT_EQ(prompts.Messages.size(), 2u);
}

// --- After a run ----------------------------------------------------------------------------

struct AfterRun : ItemsSheetOnExample {
  // Members are built after the base fixture, so main exists by now. Passing main as listener lets
  // the run reach the main window.
  TRunDlg run{main.Case(), main.View(), &main};
  // The ASSERT macros return from the function, which a constructor does not allow; a failure here
  // also keeps the test body from running.
  void SetUp() override {
    ASSERT_TRUE(CalculateCheckPassed(CalculateCheck(main.Case(), &main)));
    ASSERT_TRUE(run.RunCase()) << run.LastMessage;
    Settle();
  }
};

TEST_F(AfterRun, TheViewsARunOpensAndTheirCaptions) {
  EXPECT_EQ(Experts()->windowTitle(), "Expert scores: reactor");
  EXPECT_FALSE(Experts()->HeaderPanel()->Lines().isEmpty());
  EXPECT_EQ(Experts()->HeaderPanel()->Lines().front(), "Results of scoring experts");
  SheetGrid* scores = Experts()->ExpertsGrid();
  // Two fixed rows push the first expert down to sheet row 2, where the unscored sheet has it in
  // row 1.
  EXPECT_EQ(scores->GridModel()->FixedRows(), 2);
  EXPECT_EQ(CellText(scores, 2, 1), "AHansen");
  EXPECT_EQ(CellText(scores, 8, 1), "DMaker 1");
  // The cursor starts on the decision maker's row.
  EXPECT_EQ(scores->Cursor().Row, 8);

  run.ResultCommand(TResultCommand::Solution);
  Settle();
  auto* solution = qobject_cast<ItemsSheetWindow*>(main.MdiArea()->activeSubWindow());
  ASSERT_NE(solution, nullptr);
  EXPECT_EQ(solution->windowTitle(), "Solution for : DMaker 1");
  EXPECT_EQ(solution->Model().View(), TItemsView::Solution);
  EXPECT_EQ(main.Sheets()[FirstDmSheetSlot].get(), &solution->Model());
  EXPECT_EQ(solution->HeaderPanel()->Lines().front(),
            "Resulting solution (combined DM distribution of values assessed by experts)");
  EXPECT_FALSE(solution->ItemsGrid()->EditingAllowed());
  // Read it as a condition: if a bound sheet is active, the menu entry must be enabled; otherwise
  // the line holds either way.
  EXPECT_TRUE(main.DMSolution1->isEnabled() || !main.View().Flags.BoundSheetActive);

  // Solution again brings the same window to the front.
  main.BringToFront(Data());
  run.ResultCommand(TResultCommand::Solution);
  Settle();
  EXPECT_EQ(main.MdiArea()->activeSubWindow(), solution);

  run.ResultCommand(TResultCommand::BilinearLoss);
  Settle();
  // The pointer from before is still used: the losses appear in the solution's window under a new
  // title.
  EXPECT_TRUE(solution->windowTitle().startsWith("Bilinear losses of quantile estimates"));
}

TEST_F(AfterRun, TheRobustnessTablesOfBothAnalyses) {
  ASSERT_TRUE(run.RobustnessOnExperts()) << run.LastMessage;
  Settle();
  EXPECT_EQ(Experts()->windowTitle(), "Robustness for Experts: reactor");
  EXPECT_EQ(Experts()->HeaderPanel()->Lines().front(), "Robustness analysis on Experts");
  // The first analysis retitles the experts window, while this one brings up an items sheet.
  ASSERT_TRUE(run.RobustnessOnItems()) << run.LastMessage;
  Settle();
  auto* rob = qobject_cast<ItemsSheetWindow*>(main.MdiArea()->activeSubWindow());
  ASSERT_NE(rob, nullptr);
  EXPECT_EQ(rob->windowTitle(), "Robustness analysis / items");
  EXPECT_EQ(rob->ItemsGrid()->GridModel()->FixedRows(), 2);
  EXPECT_EQ(CellText(rob->ItemsGrid(), 2, 1), "PumpFailRate");
}

// Closing the experts window frees the decision makers: their sheets go first.
TEST_F(AfterRun, ClosingTheExpertsWindowClosesTheDecisionMakersSheetsFirst) {
  run.ResultCommand(TResultCommand::Solution);
  Settle();
  // Makes sure there is a decision maker's sheet to close; otherwise the checks on empty slots
  // would prove little.
  ASSERT_NE(main.Sheets()[FirstDmSheetSlot], nullptr);
  // The answer is set beforehand because close() asks its question before it returns.
  prompts.answer(TButton::Yes);  // "Close the current case?"
  EXPECT_TRUE(Experts()->close());
  Settle();
  EXPECT_EQ(main.ChildWindows().size(), 0);
  for (const auto& sheet : main.Sheets()) EXPECT_EQ(sheet, nullptr);
  EXPECT_EQ(main.Case().Experts[1], nullptr);
  EXPECT_EQ(main.Case().Items[1], nullptr);
  // Comparing the whole list also proves that the question came once, although several windows
  // were closed.
  EXPECT_EQ(prompts.Questions, (std::vector<std::string>{"Close the current case?"}));
}

}  // namespace
}  // namespace orvane::gui
