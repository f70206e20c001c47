// Stops of the run window and what it opens: the window after a RUN of the
// example case, the note of an optimisation that had to stop, the solution and the expert scores it
// switches the sheets to, a robustness analysis at work, a range graph, the export dialog and the
// distribution parameters dialog.
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "distributions/DistributionChoice.h"
#include "distributions/ExcDistr.h"
#include "files/RFiles.h"
#include "gui/distributions/DistribDialog.h"
#include "gui/reports/ItemsBoxDialog.h"
#include "gui/run/RunWindow.h"
#include "gui/shell/MainWindow.h"
#include "support/GeneratedStudy.h"
#include "support/WaitUntil.h"
#include "tour/Tour.h"

namespace {

using orvane::gui::RunWindow;
using orvane::gui::test::WaitUntil;
using orvane::gui::tour::MainWithExample;

// Clicks and then pumps events until the work ends. Working() must already be true when click()
// returns, or the wait ends at once. The result of WaitUntil is dropped, so after its limit the
// stop goes on with what is there.
void Run(RunWindow& frm, QPushButton* button) {
  button->click();
  WaitUntil([&] { return !frm.Working(); });
}

}  // namespace

ORVANE_TOUR_STOP(400, RunWindowWithResults) {
  auto main = MainWithExample();
  RunWindow& frm = *main->RunWindowIfOpen();
  frm.Activated();
  tour.Snap(QStringLiteral("run-window"));
  Run(frm, frm.RunButton);
  tour.Snap(QStringLiteral("run-window-results"));
}

// A study whose best expert skipped a question: the run window says where the
// optimisation stopped, above the result commands.
ORVANE_TOUR_STOP(402, RunWindowWithASearchNote) {
  // Declared before the main window, so the folder is removed only after the window that opened a
  // file in it is gone.
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("skipped.dtt"));
  auto study = orvane::test::StudyWhoseBestExpertSkipped(8, 20, 11, {3, 6});
  if (!orvane::WriteCaseFiles(*study.Case, orvane::DeriveCaseFileNames(path.toStdString())).Ok)
    return;
  auto main = std::make_unique<orvane::gui::MainWindow>();
  main->resize(1240, 960);
  main->move(20, 20);
  main->show();
  main->OpenCaseAtStart(path);
  QApplication::processEvents();
  // Opens the run window, which is dereferenced without a check below, so the case has to be open
  // by now.
  main->CalculateItem->trigger();
  QApplication::processEvents();
  RunWindow& frm = *main->RunWindowIfOpen();
  frm.Dlg().SideFilePath.clear();
  frm.Activated();
  Run(frm, frm.RunButton);
  tour.Snap(QStringLiteral("run-window-search-note"));
}

ORVANE_TOUR_STOP(410, SolutionAndScoresFromTheRunWindow) {
  auto main = MainWithExample();
  RunWindow& frm = *main->RunWindowIfOpen();
  // One run serves the three pictures; events are processed after each click so that the newly
  // opened view is laid out before its picture.
  Run(frm, frm.RunButton);
  frm.DSolutionButton->click();
  QApplication::processEvents();
  tour.Snap(QStringLiteral("run-solution"));
  frm.DEScoresButton->click();
  QApplication::processEvents();
  tour.Snap(QStringLiteral("run-expert-scores"));
  frm.DBLossButton->click();
  QApplication::processEvents();
  tour.Snap(QStringLiteral("run-bilinear-loss"));
}

// Robustness on experts held at its third expert, with the progress bar.
ORVANE_TOUR_STOP(405, RunWindowWorking) {
  auto main = MainWithExample();
  RunWindow& frm = *main->RunWindowIfOpen();
  Run(frm, frm.RunButton);
  // m guards held and released, which the worker and the GUI thread share. The hook captures these
  // locals by reference, and they are destroyed before main, so the stop must not return while the
  // work still runs.
  std::mutex m;
  std::condition_variable cv;
  bool held = false, released = false;
  frm.SetProgressHook([&](const orvane::TWorkProgress& p) {
    // Other progress texts pass straight through, so only this one expert blocks the work.
    if (p.Text != "Filtering Expert: CMoreau") return;
    std::unique_lock<std::mutex> lock(m);
    held = true;
    // Waiting gives up the lock, so the GUI thread can read held meanwhile. The predicate sends a
    // spurious wakeup back to sleep and returns at once if released is already set.
    cv.wait(lock, [&] { return released; });
  });
  frm.RobExButton->click();
  // Polling keeps the event loop running; a plain blocking wait here would freeze the window that
  // is to be pictured.
  WaitUntil([&] {
    const std::lock_guard<std::mutex> lock(m);
    return held;
  });
  // held only tells that the worker has stopped in the hook. The bar belongs to the GUI thread and
  // may lag behind, so its value is awaited separately.
  WaitUntil([&] { return frm.WorkProgress->value() == 3; });
  tour.Snap(QStringLiteral("run-window-working"));
  {
    // Setting the flag under the lock keeps the worker from missing the wakeup between testing the
    // predicate and falling asleep.
    const std::lock_guard<std::mutex> lock(m);
    released = true;
  }
  cv.notify_all();
  // The hook's locals may go only once the work has ended.
  WaitUntil([&] { return !frm.Working(); });
}

ORVANE_TOUR_STOP(420, RangeGraphItems) {
  auto main = MainWithExample();
  RunWindow& frm = *main->RunWindowIfOpen();
  Run(frm, frm.RunButton);
  frm.RangeItemsButton->click();
  if (QMdiSubWindow* w = main->MdiArea()->activeSubWindow()) w->move(10, 10);
  tour.Snap(QStringLiteral("range-graph-items"));
  frm.RangeExpertsButton->click();
  // The second graph is placed 30 pixels further right and down than the first, which stays open
  // behind it.
  if (QMdiSubWindow* w = main->MdiArea()->activeSubWindow()) w->move(40, 40);
  tour.Snap(QStringLiteral("range-graph-experts"));
}

ORVANE_TOUR_STOP(430, ExportDialog) {
  auto main = MainWithExample();
  main->Distributions1->trigger();
  auto* dialog = main->findChild<orvane::gui::ItemsBoxDialog*>();
  if (!dialog) return;
  // Centres the dialog on the window: a dialog 400 wide starts 200 left of the centre.
  dialog->move(main->geometry().center() - QPoint(dialog->width() / 2, dialog->height() / 2));
  for (int row : {0, 2}) dialog->ItemsListBox()->item(row)->setCheckState(Qt::Checked);
  dialog->ExpertsListBox()->item(1)->setCheckState(Qt::Checked);
  tour.Snap(QStringLiteral("export-dialog"));
  dialog->close();
}

// "Gamma" chosen for an assessment, then "OK" with a scale of 0.
ORVANE_TOUR_STOP(440, DistributionDialog) {
  auto main = MainWithExample();
  orvane::TCase& c = main->Case();
  orvane::TDistribForm form;
  // A reference into the case, so the distributions chosen below change the case itself. Index 3
  // is used for both the assessment and the item, which keeps the two matched.
  orvane::TAssessRec& a = *c.Experts[2]->Assess[3];
  orvane::PrepareDistributionDialog(form, main->View(), c.Experts[2].get(), c.Items[3].get(), a);
  orvane::ChooseDistribution(a, orvane::DistNormal, c.Quantiles.Count);
  {
    // The inner block destroys this first dialog before form is prepared again for the second one.
    orvane::gui::DistribDialog dlg(form, c, main->View().CurrentExpert, main->Format(), {},
                                   main.get());
    // show() returns at once, unlike exec(), so the stop itself can move, picture and close the
    // dialog.
    dlg.show();
    dlg.move(main->geometry().center() - QPoint(dlg.width() / 2, dlg.height() / 2));
    tour.Snap(QStringLiteral("distribution-dialog"));
    dlg.reject();
  }
  orvane::PrepareDistributionDialog(form, main->View(), c.Experts[2].get(), c.Items[3].get(), a);
  orvane::ChooseDistribution(a, orvane::DistGamma, c.Quantiles.Count);
  orvane::gui::DistribDialog dlg(form, c, main->View().CurrentExpert, main->Format(), {},
                                 main.get());
  dlg.show();
  dlg.move(main->geometry().center() - QPoint(dlg.width() / 2, dlg.height() / 2));
  // setText() does not emit textEdited as typing would; the form's row is set directly as well, so
  // the edit and the row both hold 0 before OK is clicked.
  dlg.ParamEdit(2)->setText(QStringLiteral("0"));
  form.Row(2).EditText = "0";
  dlg.OkButton()->click();
  tour.Snap(QStringLiteral("distribution-dialog-refused"));
  dlg.reject();
}
