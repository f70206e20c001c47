// Stops of the main window and the sheets: the empty program, the example
// case open, each sheet in front, an expert's assessments, and the expert
// scores and solution views after a run.
#include <QMdiArea>
#include <QPushButton>
#include <QTest>

#include "gui/run/RunWindow.h"
#include "gui/sheets/ExpertsSheetWindow.h"
#include "gui/sheets/ItemsSheetWindow.h"
#include "gui/shell/MainWindow.h"
#include "tour/Tour.h"

namespace {

using orvane::gui::MainWindow;
using orvane::gui::tour::Tour;

void ShowMain(MainWindow& main) {
  main.resize(1240, 960);
  main.move(20, 20);
  main.show();
  QApplication::processEvents();
}

void OpenExample(MainWindow& main) {
  main.OpenCaseAtStart(Tour::SourceDir() + QStringLiteral("/examples/reactor.dtt"));
  QApplication::processEvents();
}

// The assessments sheet of the expert in experts-sheet row `row`, opened by a
// double click as the user does.
void OpenAssessments(MainWindow& main, int row) {
  orvane::gui::ExpertsSheetWindow* experts = main.ExpertsSheet();
  main.BringToFront(experts);
  orvane::gui::SheetGrid* grid = experts->ExpertsGrid();
  const QRect cell = grid->visualRect(grid->GridModel()->index(row - 1, 1));
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
  QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
  QApplication::processEvents();
}

}  // namespace

ORVANE_TOUR_STOP(100, EmptyMainWindow) {
  MainWindow main;
  ShowMain(main);
  tour.Snap(QStringLiteral("main-empty"));
}

ORVANE_TOUR_STOP(110, MainWindowWithExample) {
  MainWindow main;
  ShowMain(main);
  OpenExample(main);
  tour.Snap(QStringLiteral("main-example"));
}

ORVANE_TOUR_STOP(120, ItemsSheet) {
  MainWindow main;
  ShowMain(main);
  OpenExample(main);
  main.BringToFront(main.ItemsDataSheet());
  tour.Snap(QStringLiteral("items-sheet"));
}

ORVANE_TOUR_STOP(130, ExpertsSheet) {
  MainWindow main;
  ShowMain(main);
  OpenExample(main);
  main.ItemsDataSheet()->showMinimized();
  main.BringToFront(main.ExpertsSheet());
  tour.Snap(QStringLiteral("experts-sheet"));
}

ORVANE_TOUR_STOP(140, AssessmentsSheet) {
  MainWindow main;
  ShowMain(main);
  OpenExample(main);
  OpenAssessments(main, 2);
  tour.Snap(QStringLiteral("assessments"));
}

// RUN through the run window, as the user does: Calculate, then RUN.
ORVANE_TOUR_STOP(150, ExpertScoresAfterRun) {
  MainWindow main;
  ShowMain(main);
  OpenExample(main);
  main.CalculateItem->trigger();
  QApplication::processEvents();
  orvane::gui::RunWindow* run = main.RunWindowIfOpen();
  if (!run) return;
  run->RunButton->click();
  // A run still working after 20 s is snapped as it stands.
  (void)QTest::qWaitFor([run] { return !run->Working(); }, 20000);
  QApplication::processEvents();
  tour.Snap(QStringLiteral("expert-scores"));
  run->DSolutionButton->click();
  QApplication::processEvents();
  tour.Snap(QStringLiteral("solution"));
}
