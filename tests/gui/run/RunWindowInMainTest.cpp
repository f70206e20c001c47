// The run window in the main window with the sheets of an opened case:
// "&Calculate" opens it at the right of the work space, RUN and the result
// commands switch the sheets, "Export as &text" writes the batch program's
// reports, and a distribution chosen on an assessments sheet goes through the
// parameters dialog into the records.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

#include "distributions/ExcDistr.h"
#include "files/WeightsFile.h"
#include "gui/distributions/DistribDialog.h"
#include "gui/run/RunWindow.h"
#include "reports/TextReport.h"
#include "support/CliRunner.h"
#include "support/GuiSupport.h"
#include "support/WaitUntil.h"

namespace orvane::gui {
namespace {

using orvane::test::ReadFileBytes;
using test::CellText;
using test::Settle;
using test::WaitUntil;

// Drives the real main window over a copy of the example case, opened anew for each test, and
// compares sheets, case records, report files and clipboard with what the run should give.
// Calculate has to come first, because Frm returns null until the run window is open. Press then
// clicks a command and waits for its work to end. Tests look windows up again after a command that
// closes or replaces them.
struct RunInMain : test::MainWindowFixture, ::testing::Test {
  RunInMain() {
    main.resize(1250, 900);
    Open(CopyExample());
  }
  RunWindow* Frm() { return main.RunWindowIfOpen(); }
  void Calculate() {
    ASSERT_TRUE(main.CalculateItem->isEnabled());
    main.CalculateItem->trigger();
    Settle();
    ASSERT_NE(Frm(), nullptr);
    // Set on each opening and before a RUN can be pressed, since Calculate is also how a test
    // reopens a closed run window.
    Frm()->Dlg().SideFilePath = Path(WeightsFileName);
  }
  void Press(QPushButton* b) {
    QTest::mouseClick(b, Qt::LeftButton);
    // The click returns while the worker thread may still be busy, so sheets and case are read
    // only after Working() turns false.
    ASSERT_TRUE(WaitUntil([this] { return !Frm()->Working(); }));
    Settle();
  }
  ItemsSheetWindow* ActiveItemsSheet() {
    // The cast gives null when the active window is of another kind, such as the run window
    // itself, so callers assert on the result before using it.
    return qobject_cast<ItemsSheetWindow*>(main.MdiArea()->activeSubWindow());
  }
};

TEST_F(RunInMain, CalculateOpensTheRunWindowAtTheRightAndItsCommandsSwitchTheSheets) {
  Calculate();
  QMdiSubWindow* sub = main.RunSubWindow();
  EXPECT_EQ(sub->windowTitle(), "Run Parameters");
  // QRect::right() is left + width - 1, hence the + 1. The window ends 20 pixels short of the
  // viewport's edge: in a viewport 1200 wide, right() would be 1179.
  EXPECT_EQ(sub->geometry().right() + 1, main.MdiArea()->viewport()->width() - 20);
  EXPECT_EQ(main.MdiArea()->activeSubWindow(), sub);

  Press(Frm()->RunButton);
  EXPECT_EQ(main.ExpertsSheet()->windowTitle(), "Expert scores: reactor");
  EXPECT_EQ(CellText(main.ExpertsSheet()->ExpertsGrid(), 8, 1), "DMaker 1");

  // The commands that only show results do their work within the click, so Settle is enough and
  // Press's wait is not needed.
  QTest::mouseClick(Frm()->DSolutionButton, Qt::LeftButton);
  Settle();
  ItemsSheetWindow* solution = ActiveItemsSheet();
  ASSERT_NE(solution, nullptr);
  EXPECT_EQ(solution->windowTitle(), "Solution for : DMaker 1");
  EXPECT_EQ(solution->Model().View(), TItemsView::Solution);

  QTest::mouseClick(Frm()->DBLossButton, Qt::LeftButton);
  Settle();
  // Read through the same pointer as before: the losses replace the solution in its sheet instead
  // of opening another.
  EXPECT_TRUE(solution->windowTitle().startsWith("Bilinear losses of quantile estimates"));

  QTest::mouseClick(Frm()->DEScoresButton, Qt::LeftButton);
  Settle();
  EXPECT_EQ(main.MdiArea()->activeSubWindow(), main.ExpertsSheet());
  EXPECT_EQ(main.View().ExpertsView, ExpertsScoresView);

  // Robustness on items closes the earlier DM's sheet and shows the table.
  Press(Frm()->RobItButton);
  // The pointer in solution belongs to a sheet this command closes, so the new table is looked up
  // afresh and solution is not used again.
  ItemsSheetWindow* rob = ActiveItemsSheet();
  ASSERT_NE(rob, nullptr);
  EXPECT_EQ(rob->windowTitle(), "Robustness analysis / items");
  EXPECT_EQ(CellText(rob->ItemsGrid(), 2, 1), "PumpFailRate");
  int dmSheets = 0;
  for (ItemsSheetWindow* s : main.ItemsSheets())
    if (s->Model().IsDMSheet) ++dmSheets;
  EXPECT_EQ(dmSheets, 1) << "only the analysis's own DM sheet";

  Press(Frm()->RobExButton);
  EXPECT_EQ(main.ExpertsSheet()->windowTitle(), "Robustness for Experts: reactor");

  // CANCEL closes the run window; the experts sheet shows its data again.
  QTest::mouseClick(Frm()->CancelButton, Qt::LeftButton);
  ASSERT_TRUE(WaitUntil([this] { return main.RunWindowIfOpen() == nullptr; }));
  EXPECT_EQ(main.View().ExpertsView, ExpertsDataView);
}

TEST_F(RunInMain, ExportAsTextWritesTheBatchProgramsReports) {
  Calculate();
  Press(Frm()->RunButton);
  const std::string report = Path("results");
  // Expert scores, then the solution, appended to one report file.
  main.BringToFront(main.ExpertsSheet());
  Settle();
  ASSERT_TRUE(main.ExpertScores->isEnabled());
  // The answer is queued before the trigger, which asks for the file name. Each export takes one
  // answer, and Exhausted() at the end shows that both were asked for.
  prompts.file(report);
  main.ExpertScores->trigger();
  QTest::mouseClick(Frm()->DSolutionButton, Qt::LeftButton);
  Settle();
  ASSERT_TRUE(main.DMSolution1->isEnabled());
  ASSERT_TRUE(main.CopySolutionToClipboard1->isEnabled());
  // The same name as before, so the solution has to follow the scores in the file; overwriting
  // them would make the comparison with the batch report fail.
  prompts.file(report);
  main.DMSolution1->trigger();
  EXPECT_EQ(prompts.Dialogs.back().second, "Output save files (*.txt)|*.txt");

  const auto cli = orvane::test::RunCliIn(dir.path(), {"run", "reactor", "--report", "cli.txt"});
  ASSERT_EQ(cli.exitCode, 0) << cli.err;
  // The name was given without an extension, and the export adds ".txt" to it.
  const std::string written = ReadFileBytes(report + ".txt");
  // Two empty reports would also compare equal, so the content is checked first.
  EXPECT_FALSE(written.empty());
  EXPECT_EQ(written, ReadFileBytes(dir / "cli.txt"));
  EXPECT_TRUE(prompts.Exhausted());
}

TEST_F(RunInMain, ADistributionChosenOnAnAssessmentsSheetGoesThroughTheDialogIntoTheRecords) {
  // Expert 1's assessments sheet, the right-click on its second item.
  SheetGrid* experts = main.ExpertsSheet()->ExpertsGrid();
  main.BringToFront(main.ExpertsSheet());
  const QRect row = experts->visualRect(experts->GridModel()->index(0, 1));
  QTest::mouseClick(experts->viewport(), Qt::LeftButton, {}, row.center());
  QTest::mouseDClick(experts->viewport(), Qt::LeftButton, {}, row.center());
  Settle();
  ItemsSheetWindow* sheet = ActiveItemsSheet();
  ASSERT_NE(sheet, nullptr);
  SheetGrid* grid = sheet->ItemsGrid();
  // Model row 1 is the second item, because model rows count from 0 while case records count from
  // 1; the result is therefore looked for in Assess[2].
  const QRect cell = grid->visualRect(grid->GridModel()->index(1, 3));
  QTest::mouseClick(grid->viewport(), Qt::RightButton, {}, cell.center());
  Settle();
  QAction* uniform = nullptr;
  for (QAction* a : sheet->DistributionMenu()->actions())
    if (a->text() == "&Uniform") uniform = a;
  ASSERT_NE(uniform, nullptr);

  // The dialog is modal: its answer comes once it is up.
  bool seen = false;
  // The timer is armed before trigger(), which does not return until the dialog is closed. It
  // fires in the dialog's own event loop; armed afterwards, nothing would answer the dialog.
  QTimer::singleShot(0, [&] {
    auto* dlg = qobject_cast<DistribDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dlg, nullptr);
    seen = true;
    EXPECT_EQ(dlg->windowTitle(), "AHansen / ReliefLeak");
    QLineEdit* upper = dlg->ParamEdit(2);
    upper->setFocus();
    // Selects the old bound so that the typed number replaces it instead of joining it.
    QTest::keyClick(upper, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(upper, "0.001");
    QTest::mouseClick(dlg->OkButton(), Qt::LeftButton);
  });
  uniform->trigger();
  Settle();
  EXPECT_TRUE(seen);
  const TAssessRec& a = *main.Case().Experts[1]->Assess[2];
  EXPECT_EQ(a.Distrib.Kind, DistUniform);
  // Uniform on [L, 0.001] puts its 95 % quantile at L + 0.95 (0.001 - L).
  const double lower = a.Distrib.Param[1];
  EXPECT_NEAR(a.Values[3], lower + 0.95 * (0.001 - lower), 1e-9);
  EXPECT_TRUE(main.Case().FileData.Files[FileAssessments].Modified);
  EXPECT_TRUE(main.FileSaveItem->isEnabled());
}

}  // namespace
}  // namespace orvane::gui

namespace orvane::gui {
namespace {

TEST_F(RunInMain, CopySolutionPutsTheSolutionTabSeparatedOnTheClipboard) {
  Calculate();
  Press(Frm()->RunButton);
  QTest::mouseClick(Frm()->DSolutionButton, Qt::LeftButton);
  Settle();
  ASSERT_TRUE(main.CopySolutionToClipboard1->isEnabled());
  main.Clipboard().SetText("earlier text");
  main.CopySolutionToClipboard1->trigger();
  const std::string text = main.Clipboard().GetText();
  EXPECT_EQ(text.find("earlier text"), std::string::npos) << "the copy replaces the clipboard";
  // Two heading rows, then one row per item, every row ending with CR LF;
  // the first item's 5 % quantile is the DM's (README: 0.000428).
  std::vector<std::string> rows;
  // Each pass takes the text up to the next CR LF and steps over both characters. "a\r\nb\r\n"
  // gives the rows a and b and stops at 6, the text's size; a last row without its ending fails
  // the assertion.
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find("\r\n", at);
    ASSERT_NE(end, std::string::npos) << "every row ends with CR LF";
    rows.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  // Also keeps the unsigned subtraction below from wrapping round.
  ASSERT_GE(rows.size(), 15u);
  // The 14 items are the last rows, so counting from the end finds the first one without relying
  // on the headings: with 16 rows it is index 2.
  const std::string& first = rows[rows.size() - 14];
  EXPECT_NE(first.find("PumpFailRate"), std::string::npos) << first;
  EXPECT_NE(first.find('\t'), std::string::npos) << first;
  EXPECT_NE(first.find("0.000428"), std::string::npos) << first;
  EXPECT_EQ(text.find('|'), std::string::npos) << "no box in the tab-separated form";
}

TEST_F(RunInMain, ClosingAndReopeningTheRunWindowKeepsTheBayesianQuantilesUpdatedOnce) {
  Calculate();
  // The update works through the assessment map that a run builds, so RUN comes before the check
  // box.
  Press(Frm()->RunButton);
  QTest::mouseClick(Frm()->BayUpdBox, Qt::LeftButton, {},
                    QPoint(6, Frm()->BayUpdBox->height() / 2));
  Settle();
  ASSERT_TRUE(main.Case().Settings.BayesianUpdates);
  const auto updated = main.Case().Experts[2]->Assess[3]->Values;
  QTest::mouseClick(Frm()->CancelButton, Qt::LeftButton);
  ASSERT_TRUE(WaitUntil([this] { return main.RunWindowIfOpen() == nullptr; }));
  Calculate();
  EXPECT_TRUE(Frm()->BayUpdBox->isChecked());
  // The case outlives the run window and keeps both the setting and the updated quantiles. Opening
  // the window with the box already checked must not apply the update to them again.
  EXPECT_EQ(main.Case().Experts[2]->Assess[3]->Values, updated) << "not updated a second time";
  Press(Frm()->RunButton);
  // Only a quantile slot is compared, because a run leaves intrinsic ends in the slots around 1 to
  // 3.
  EXPECT_EQ(main.Case().Experts[2]->Assess[3]->Values[2], updated[2]);
}

}  // namespace
}  // namespace orvane::gui

namespace orvane::gui {
namespace {

// After an edit the result tables say that they show the last run, until the
// next RUN.
TEST_F(RunInMain, ResultTablesSayWhenTheCaseChangedAfterTheirRun) {
  Calculate();
  Press(Frm()->RunButton);
  QTest::mouseClick(Frm()->DSolutionButton, Qt::LeftButton);
  Settle();
  ItemsSheetWindow* solution = ActiveItemsSheet();
  ASSERT_NE(solution, nullptr);
  const auto outdated = [](const HeaderInfoPanel* panel) {
    return panel->Lines().contains(QString::fromLatin1(OutdatedResultsLine));
  };
  EXPECT_FALSE(outdated(solution->HeaderPanel()));
  EXPECT_FALSE(outdated(main.ExpertsSheet()->HeaderPanel()));
  main.BringToFront(main.ItemsDataSheet());
  Settle();
  // The edit is made in the items window, yet the line must appear on both result sheets, neither
  // of which is active.
  test::TypeInto(main.ItemsDataSheet()->ItemsGrid(), 3, 4, "5.2");
  EXPECT_TRUE(outdated(solution->HeaderPanel()));
  EXPECT_TRUE(outdated(main.ExpertsSheet()->HeaderPanel()));
  main.BringToFront(main.RunSubWindow());
  Settle();
  Press(Frm()->RunButton);
  EXPECT_FALSE(outdated(main.ExpertsSheet()->HeaderPanel()));
}

}  // namespace
}  // namespace orvane::gui
