/*
 * Runs the leave-k-out analysis as a job and shows its summary, table and plot. Run reads the
 * fields and the case settings first, then hands them to the job, which writes to no members but
 * pending_ and fullPending_. ShowResults moves these into result_ and full_, which the table, the
 * plot and the report all draw on, so a run without results leaves the earlier ones standing.
 */
#include "gui/analyses/LeaveOutWindow.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QVBoxLayout>

#include "gui/common/QtPrompts.h"
#include "gui/graphics/PlotCanvas.h"
#include "reports/PlotData.h"

namespace orvane::gui {

LeaveOutWindow::LeaveOutWindow(AnalysisContext context, bool onExperts, int k, QWidget* parent)
    : AnalysisWindow(std::move(context), parent), onExperts_(onExperts) {
  setObjectName(QStringLiteral("LeaveOutWindow"));
  setWindowTitle(onExperts ? QStringLiteral("Robustness (experts), leaving out several")
                           : QStringLiteral("Robustness (items), leaving out several"));
  KBox = new QSpinBox(this);
  KBox->setObjectName(QStringLiteral("KBox"));
  // The range comes before the value, because a spin box clamps what it is given: a k of 0 becomes
  // 1.
  KBox->setRange(1, MaxExperts);
  KBox->setValue(k);
  MaxSetsBox = new QSpinBox(this);
  MaxSetsBox->setObjectName(QStringLiteral("MaxSetsBox"));
  MaxSetsBox->setRange(1, 1000000);
  MaxSetsBox->setValue(DefaultMaxSplits);
  SeedEdit = new QLineEdit(QString::number(DefaultSplitSeed), this);
  SeedEdit->setObjectName(QStringLiteral("SeedEdit"));
  auto* form = new QFormLayout;
  form->addRow(onExperts ? QStringLiteral("Experts left out together:")
                         : QStringLiteral("Seed items left out together:"),
               KBox);
  form->addRow(QStringLiteral("At most this many sets:"), MaxSetsBox);
  form->addRow(QStringLiteral("Seed of a sample of sets:"), SeedEdit);
  Body()->addLayout(form);
  Table = MakeTable(this);
  Plot = new PlotCanvas(this);
  Plot->setMinimumSize(400, 300);
  Body()->addWidget(Table, 2);
  Body()->addWidget(Plot, 3);
  connect(RunButton, &QPushButton::clicked, this, [this] { Run(); });
  resize(1000, 800);
  // The first run starts on opening. It must come last, since Run reads the three fields built
  // above.
  Run();
}

bool LeaveOutWindow::Run() {
  TLeaveOutOptions o;
  o.OnExperts = onExperts_;
  o.K = KBox->value();
  o.MaxSets = MaxSetsBox->value();
  bool seedOk = false;
  // Blanks around the number are dropped, so " 42 " gives 42; empty text, 1.5 or -1 clear seedOk
  // and no job starts.
  o.Seed = SeedEdit->text().trimmed().toULongLong(&seedOk);
  if (!seedOk) {
    Context().Prompts->ShowMessage("The seed must be a whole number of 0 or more");
    return false;
  }
  running_ = Context().Controls();
  bayes_ = Context().Case->Settings.BayesianUpdates;
  power_ = Context().Case->Settings.CalibrationPower;
  Summary->setText(QStringLiteral("Leaving out %1 at a time...").arg(o.K));
  // The job gets copies of the settings and options, so later changes to the fields or to running_
  // do not reach it.
  const TRunControls controls = running_;
  return StartJob([this, controls, o](TCase& view, TWorkCallback& work) {
    TLeaveOutOptions withWork = o;
    withWork.Work = &work;
    pending_ = LeaveOutWithControls(view, controls, withWork);
    if (pending_.Run.Ok()) {
      const TExpertRec& dm = *view.Experts[view.ExpertCount + 1];
      // The full run's figures are copied out of the view here, from the entry just after the
      // experts, so that ShowResults needs nothing from the view.
      fullPending_ = {dm.Id.str(), dm.MeanInfoTotal, dm.MeanInfoRealiz, dm.Calibration};
    }
  });
}

TCrossValHeader LeaveOutWindow::Header() const {
  return {bayes_, ran_.WeightChoice, ran_.DmOptBox, result_.Run.SigLevel, power_};
}

TFullDmRow LeaveOutWindow::FullRow() const { return full_; }

void LeaveOutWindow::ShowResults() {
  // Without results the members and the display keep what the last good run gave.
  if (!JobGaveResults(pending_.Code(), pending_.Message())) return;
  result_ = std::move(pending_);
  ran_ = running_;
  full_ = fullPending_;
  const TLeaveOut& l = result_.LeaveOut;
  QString text = QStringLiteral("%1 sets of %2 %3")
                     .arg(l.Rows.size())
                     .arg(l.K)
                     .arg(l.OnExperts ? QStringLiteral("experts") : QStringLiteral("seed items"));
  if (l.Sampled)
    text += QStringLiteral(", a sample of %1").arg(static_cast<double>(l.PossibleSets));
  if (l.Failed) text += QStringLiteral("; %1 reduced runs failed").arg(l.Failed);
  Summary->setText(text);
  ShowTable(Table,
            std::make_unique<TResultTable>(LeaveOutTable(l, full_, Header(), *Context().Format)));
  Plot->SetResult(LeaveOutPlot(l, full_.Id, full_.Calibration));
}

void LeaveOutWindow::WriteReport(TOutputChannel& out) {
  WriteLeaveOutReport(result_.LeaveOut, full_, Header(), out, Context().Case->FileData.CaseName,
                      *Context().Format, UserShortDate);
}

// The job's function writes members of this class, which are gone before the base destructor runs,
// so the stop has to be here.
LeaveOutWindow::~LeaveOutWindow() { StopJob(); }

}  // namespace orvane::gui
