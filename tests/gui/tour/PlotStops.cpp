// Stops of the Graphics menu: the four plot windows on the example case after
// a RUN (and, for the robustness plot, after robustness on items).
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <memory>

#include "gui/graphics/PlotWindow.h"
#include "gui/run/RunDlg.h"
#include "gui/shell/Main.h"
#include "support/WaitUntil.h"
#include "tour/Tour.h"

namespace {

using orvane::TPlotKind;
using orvane::gui::TMainForm;
using orvane::gui::TRunDlgFrm;
using orvane::gui::test::WaitUntil;

// The example case open, run through the run window with `button`, and the
// run window out of the way.
std::unique_ptr<TMainForm> RanExample(QPushButton* TRunDlgFrm::*button) {
  auto main = std::make_unique<TMainForm>();
  main->resize(1240, 960);
  main->move(20, 20);
  main->show();
  main->OpenCaseAtStart(orvane::gui::tour::TTour::SourceDir() +
                        QStringLiteral("/examples/reactor.dtt"));
  QApplication::processEvents();
  main->CalculateItem->trigger();
  QApplication::processEvents();
  TRunDlgFrm& frm = *main->RunWindow();
  frm.Dlg().SideFilePath.clear();
  (frm.*button)->click();
  WaitUntil([&] { return !frm.Working(); });
  main->RunSubWindow()->showMinimized();
  return main;
}

void Show(TMainForm& main, TPlotKind kind) {
  main.OpenPlotWindow(kind);
  if (QMdiSubWindow* w = main.MdiArea()->activeSubWindow()) {
    w->move(30, 20);
    w->resize(1000, 700);
  }
  QApplication::processEvents();
}

}  // namespace

ORVANE_TOUR_STOP(700, PlotWindows) {
  auto main = RanExample(&TRunDlgFrm::RunButton);
  Show(*main, TPlotKind::Item);
  main->PlotWindow(TPlotKind::Item)->ChooseItem("WeldCrack");
  tour.Snap(QStringLiteral("plot-item"));
  Show(*main, TPlotKind::DmDistribution);
  main->PlotWindow(TPlotKind::DmDistribution)->ChooseItem("PumpFailRate");
  tour.Snap(QStringLiteral("plot-dm-distribution"));
  Show(*main, TPlotKind::Scores);
  tour.Snap(QStringLiteral("plot-scores"));
}

ORVANE_TOUR_STOP(710, RobustnessPlotWindow) {
  auto main = RanExample(&TRunDlgFrm::RobItButton);
  Show(*main, TPlotKind::Robustness);
  tour.Snap(QStringLiteral("plot-robustness"));
}
