// Stops of the Graphics menu: the four plot windows on the example case after
// a RUN (and, for the robustness plot, after robustness on items); then the
// analysis windows of the run window.
#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSpinBox>
#include <memory>

#include "gui/analyses/CompareWindow.h"
#include "gui/analyses/CrossValWindow.h"
#include "gui/analyses/LeaveOutWindow.h"
#include "gui/graphics/PlotWindow.h"
#include "gui/run/RunWindow.h"
#include "gui/shell/MainWindow.h"
#include "support/WaitUntil.h"
#include "tour/Tour.h"

namespace {

using orvane::TPlotKind;
using orvane::gui::MainWindow;
using orvane::gui::RunWindow;
using orvane::gui::test::WaitUntil;

// The example case open, run through the run window with `button`, and the
// run window out of the way.
std::unique_ptr<MainWindow> RanExample(QPushButton* RunWindow::*button) {
  auto main = orvane::gui::tour::MainWithExample();
  RunWindow& frm = *main->RunWindowIfOpen();
  (frm.*button)->click();
  WaitUntil([&] { return !frm.Working(); });
  main->RunSubWindow()->showMinimized();
  return main;
}

void Show(MainWindow& main, TPlotKind kind) {
  main.OpenPlotWindow(kind);
  if (QMdiSubWindow* w = main.MdiArea()->activeSubWindow()) {
    w->move(30, 20);
    w->resize(1000, 700);
  }
  QApplication::processEvents();
}

}  // namespace

ORVANE_TOUR_STOP(700, PlotWindows) {
  auto main = RanExample(&RunWindow::RunButton);
  Show(*main, TPlotKind::Item);
  main->PlotWindowOf(TPlotKind::Item)->ChooseItem("WeldCrack");
  tour.Snap(QStringLiteral("plot-item"));
  Show(*main, TPlotKind::DmDistribution);
  main->PlotWindowOf(TPlotKind::DmDistribution)->ChooseItem("PumpFailRate");
  tour.Snap(QStringLiteral("plot-dm-distribution"));
  Show(*main, TPlotKind::Scores);
  tour.Snap(QStringLiteral("plot-scores"));
}

ORVANE_TOUR_STOP(710, RobustnessPlotWindow) {
  auto main = RanExample(&RunWindow::RobItButton);
  Show(*main, TPlotKind::Robustness);
  tour.Snap(QStringLiteral("plot-robustness"));
}

namespace {

// The run window's analysis windows wait for their work; the picture shows
// the results.
template <typename Window>
void WaitFor(Window* w) {
  if (w) WaitUntil([&] { return !w->Working(); });
  QApplication::processEvents();
}

void Place(MainWindow& main) {
  if (QMdiSubWindow* w = main.MdiArea()->activeSubWindow()) {
    w->move(20, 10);
    w->resize(1150, 820);
  }
  QApplication::processEvents();
}

}  // namespace

ORVANE_TOUR_STOP(720, CompareWeightsWindow) {
  auto main = RanExample(&RunWindow::RunButton);
  auto* w = qobject_cast<orvane::gui::CompareWindow*>(main->OpenCompareWindow());
  WaitFor(w);
  Place(*main);
  if (QMdiSubWindow* sub = main->MdiArea()->activeSubWindow()) sub->resize(1150, 330);
  tour.Snap(QStringLiteral("compare-weights"));
}

ORVANE_TOUR_STOP(730, CrossValidationWindow) {
  auto main = RanExample(&RunWindow::RunButton);
  auto* w = qobject_cast<orvane::gui::CrossValWindow*>(main->OpenCrossValWindow());
  if (!w) return;
  w->SizesEdit->setText(QStringLiteral("2..N-1"));
  w->MaxSplitsBox->setValue(200);
  w->Run();
  WaitFor(w);
  Place(*main);
  tour.Snap(QStringLiteral("cross-validation"));
}

ORVANE_TOUR_STOP(740, LeaveOutWindow) {
  auto main = RanExample(&RunWindow::RunButton);
  auto* w = qobject_cast<orvane::gui::LeaveOutWindow*>(main->OpenLeaveOutWindow(false, 2));
  WaitFor(w);
  Place(*main);
  tour.Snap(QStringLiteral("leave-two-out"));
}
