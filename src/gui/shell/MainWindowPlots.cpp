// The main window's Graphics menu and tool bar button: the four plot windows
// of the case's results, refreshed when a run's results come in; and the
// analysis windows the run window opens.
#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QToolBar>
#include <QToolButton>
#include <memory>

#include "gui/analyses/CompareWindow.h"
#include "gui/analyses/CrossValWindow.h"
#include "gui/analyses/LeaveOutWindow.h"
#include "gui/graphics/PlotWindow.h"
#include "gui/run/RunWindow.h"
#include "gui/shell/MainWindow.h"

namespace orvane::gui {

namespace {

// The tool bar's picture of a plot: three bars and a line over them.
QIcon GraphicsIcon() {
  QPixmap pixmap(20, 20);
  pixmap.fill(Qt::transparent);
  QPainter g(&pixmap);
  g.setRenderHint(QPainter::Antialiasing);
  g.setPen(Qt::NoPen);
  g.setBrush(QColor(31, 119, 180));
  g.drawRect(3, 11, 3, 7);
  g.drawRect(8, 7, 3, 11);
  g.drawRect(13, 9, 3, 9);
  g.setPen(QPen(QColor(214, 39, 40), 1.6));
  g.drawPolyline(QPolygonF({QPointF(2, 9), QPointF(9, 4), QPointF(17, 6)}));
  g.setPen(QPen(QColor(60, 60, 60), 1));
  g.drawLine(1, 18, 19, 18);
  return QIcon(pixmap);
}

constexpr TPlotKind kKinds[] = {TPlotKind::Item, TPlotKind::DmDistribution, TPlotKind::Scores,
                                TPlotKind::Robustness};

}  // namespace

void MainWindow::WirePlots() {
  ItemPlot1 = new QAction(QStringLiteral("&Item Plot"), this);
  ItemPlot1->setStatusTip(
      QStringLiteral("The experts' and the decision makers' ranges of an item"));
  DmPlot1 = new QAction(QStringLiteral("&DM Distribution"), this);
  DmPlot1->setStatusTip(QStringLiteral("The decision maker's cumulative distribution of an item"));
  ScoresPlot1 = new QAction(QStringLiteral("&Calibration and Information"), this);
  ScoresPlot1->setStatusTip(
      QStringLiteral("Each expert's calibration against its information on the seed items"));
  RobustnessPlot1 = new QAction(QStringLiteral("&Robustness"), this);
  RobustnessPlot1->setStatusTip(
      QStringLiteral("The reduced decision makers of a robustness analysis"));

  Graphics1 = new QMenu(QStringLiteral("&Graphics"), this);
  Graphics1->menuAction()->setStatusTip(QStringLiteral("Plots of the results"));
  QAction* const actions[] = {ItemPlot1, DmPlot1, ScoresPlot1, RobustnessPlot1};
  for (std::size_t k = 0; k < 4; ++k) {
    QAction* a = actions[k];
    Graphics1->addAction(a);
    const TPlotKind kind = kKinds[k];
    connect(a, &QAction::triggered, this, [this, kind] { OpenPlotWindow(kind); });
  }
  menuBar()->insertMenu(Window1->menuAction(), Graphics1);

  // The tool bar's Graphics button opens the same menu.
  GraphicsButton->setVisible(true);
  GraphicsButton->setEnabled(true);
  GraphicsButton->setIcon(GraphicsIcon());
  GraphicsButton->setMenu(Graphics1);
  if (auto* button = qobject_cast<QToolButton*>(SpeedPanel->widgetForAction(GraphicsButton)))
    button->setPopupMode(QToolButton::InstantPopup);

  // A run's results come into the case when the run window's work is taken
  // back; the plots follow. A plot window shows the case again when it is
  // activated.
  connect(mdi_, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* w) {
    if (!w) return;
    if (auto* plot = qobject_cast<PlotWindow*>(w->widget())) {
      plot->Refresh();
      return;
    }
    if (w != runSub_) return;
    RunWindow* frm = RunWindowIfOpen();
    if (!frm || frm->property("plotsWired").toBool()) return;
    frm->setProperty("plotsWired", true);
    connect(frm, &RunWindow::WorkFinished, this, [this](bool applied) {
      if (applied) RefreshPlots();
    });
  });
}

PlotWindow* MainWindow::PlotWindowOf(TPlotKind kind) const {
  for (QMdiSubWindow* w : mdi_->subWindowList())
    if (auto* plot = qobject_cast<PlotWindow*>(w->widget()); plot && plot->Kind() == kind)
      return plot;
  return nullptr;
}

PlotWindow* MainWindow::OpenPlotWindow(TPlotKind kind) {
  if (PlotWindow* open = PlotWindowOf(kind)) {
    auto* sub = qobject_cast<QMdiSubWindow*>(open->parentWidget());
    open->Refresh();
    if (sub) {
      if (sub->isMinimized()) sub->showNormal();
      mdi_->setActiveSubWindow(sub);
    }
    return open;
  }
  auto* plot = new PlotWindow(Case(), kind, Prompts());
  QMdiSubWindow* sub = mdi_->addSubWindow(plot);
  sub->setAttribute(Qt::WA_DeleteOnClose);
  sub->setWindowTitle(plot->windowTitle());
  sub->resize(plot->size() + QSize(16, 36));
  sub->show();
  mdi_->setActiveSubWindow(sub);
  connect(sub, &QObject::destroyed, this, [this] { UpdateMenuItems(); });
  UpdateMenuItems();
  return plot;
}

void MainWindow::RefreshPlots() {
  for (QMdiSubWindow* w : mdi_->subWindowList())
    if (auto* plot = qobject_cast<PlotWindow*>(w->widget())) plot->Refresh();
}

namespace {

// Puts an analysis window into the work space as a child window of its own.
QWidget* AddAnalysisWindow(QMdiArea& mdi, QWidget* window) {
  QMdiSubWindow* sub = mdi.addSubWindow(window);
  sub->setAttribute(Qt::WA_DeleteOnClose);
  sub->setWindowTitle(window->windowTitle());
  sub->resize(window->size() + QSize(16, 36));
  sub->show();
  mdi.setActiveSubWindow(sub);
  return window;
}

// What an analysis window reads of the program: the run window's controls
// at the moment it starts its work.
AnalysisContext AnalysisContextOf(MainWindow& main) {
  AnalysisContext context;
  context.Case = &main.Case();
  // A window kept open after the run window closed runs again with the
  // settings it last had.
  auto last = std::make_shared<TRunControls>();
  if (RunWindow* frm = main.RunWindowIfOpen()) *last = frm->Dlg();
  context.Controls = [&main, last] {
    if (RunWindow* frm = main.RunWindowIfOpen()) *last = frm->Dlg();
    return *last;
  };
  context.Format = &main.Format();
  context.Prompts = &main.Prompts();
  context.Output = &main.Output();
  return context;
}

}  // namespace

void MainWindow::WireRunAnalyses(RunWindow* frm) {
  frm->SetAnalysisHandlers({[this] { OpenCompareWindow(); }, [this] { OpenCrossValWindow(); },
                            [this](bool onExperts, int k) { OpenLeaveOutWindow(onExperts, k); }});
}

QWidget* MainWindow::OpenCompareWindow() {
  return AddAnalysisWindow(*mdi_, new CompareWindow(AnalysisContextOf(*this)));
}

QWidget* MainWindow::OpenCrossValWindow() {
  return AddAnalysisWindow(*mdi_, new CrossValWindow(AnalysisContextOf(*this)));
}

QWidget* MainWindow::OpenLeaveOutWindow(bool onExperts, int k) {
  return AddAnalysisWindow(*mdi_, new LeaveOutWindow(AnalysisContextOf(*this), onExperts, k));
}

}  // namespace orvane::gui
