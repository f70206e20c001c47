/*
 * Base window that runs a job in the background and shows what it leaves behind. StartJob makes a
 * private view of the case and hands it to the job; a timer polls the progress while the job
 * works. When the job reports its end, the window drops the view and calls the subclass's
 * ShowResults, which fills tables through ShowTable. Export sends the same results to a report
 * file through the subclass's WriteReport.
 */
#include "gui/analyses/AnalysisWindow.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <new>

#include "case/RunView.h"
#include "gui/common/QtPrompts.h"
#include "gui/sheets/GridTableModel.h"
#include "reports/TextReport.h"

namespace orvane::gui {

AnalysisWindow::AnalysisWindow(AnalysisContext context, QWidget* parent)
    : QWidget(parent), context_(std::move(context)) {
  job_ = new BackgroundJob(this);
  Summary = new QLabel(this);
  Summary->setObjectName(QStringLiteral("Summary"));
  Summary->setWordWrap(true);
  Summary->setTextInteractionFlags(Qt::TextSelectableByMouse);
  RunButton = new QPushButton(QStringLiteral("Run Again"), this);
  RunButton->setObjectName(QStringLiteral("RunButton"));
  RunButton->setAutoDefault(false);
  ExportButton = new QPushButton(QStringLiteral("Export as Text..."), this);
  ExportButton->setObjectName(QStringLiteral("ExportButton"));
  ExportButton->setAutoDefault(false);
  ExportButton->setEnabled(false);

  WorkArea = new QWidget(this);
  WorkProgress = new QProgressBar(WorkArea);
  WorkProgress->setObjectName(QStringLiteral("WorkProgress"));
  WorkProgress->setTextVisible(true);
  WorkCancelButton = new QPushButton(QStringLiteral("Cancel"), WorkArea);
  WorkCancelButton->setObjectName(QStringLiteral("WorkCancelButton"));
  auto* work = new QHBoxLayout(WorkArea);
  work->setContentsMargins(0, 0, 0, 0);
  work->addWidget(WorkProgress, 1);
  work->addWidget(WorkCancelButton);
  WorkArea->hide();

  auto* bar = new QHBoxLayout;
  bar->addWidget(Summary, 1);
  bar->addWidget(RunButton);
  bar->addWidget(ExportButton);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(bar);
  layout->addWidget(WorkArea);
  body_ = new QVBoxLayout;
  layout->addLayout(body_, 1);

  progressTimer_ = new QTimer(this);
  progressTimer_->setInterval(80);
  connect(progressTimer_, &QTimer::timeout, this, &AnalysisWindow::ShowProgress);
  // Cancelling is only a request: the job goes on until it notices. The button stays disabled
  // until StartJob enables it for the next job.
  connect(WorkCancelButton, &QPushButton::clicked, this, [this] {
    job_->RequestCancel();
    WorkCancelButton->setEnabled(false);
  });
  connect(ExportButton, &QPushButton::clicked, this, &AnalysisWindow::Export);
  connect(job_, &BackgroundJob::Finished, this, [this] {
    progressTimer_->stop();
    WorkArea->hide();
    RunButton->setEnabled(true);
    // The job is over, so nothing uses the view any more. ShowResults has to work from what the
    // job stored in the subclass.
    view_.reset();
    ShowResults();
    Q_EMIT ResultsShown();
  });
}

// As a child object the job would otherwise be deleted by the QObject base destructor, which runs
// after view_ and tables_ are gone.
AnalysisWindow::~AnalysisWindow() {
  // The job stops and its thread ends before the tables and the view go.
  delete job_;
  job_ = nullptr;
}

bool AnalysisWindow::StartJob(ViewJob job) {
  // Must come before view_ is replaced, since a running job still works on the old view.
  if (job_->Running()) return false;
  try {
    view_ = RunViewOf(*context_.Case);
  } catch (const std::bad_alloc&) {
    context_.Prompts->ShowMessage(NoMemoryMessage);
    return false;
  }
  // The job gets a plain pointer; view_ keeps ownership until the finish handler resets it.
  TCase* view = view_.get();
  RunButton->setEnabled(false);
  ExportButton->setEnabled(false);
  WorkCancelButton->setEnabled(true);
  // A range of 0 to 0 makes Qt show a busy bar, which stays until ShowProgress sees a total above
  // 0.
  WorkProgress->setRange(0, 0);
  WorkArea->show();
  progressTimer_->start();
  job_->Start([view, job = std::move(job)](TWorkCallback& work) { job(*view, work); });
  return true;
}

void AnalysisWindow::ShowProgress() {
  const TWorkProgress p = job_->Progress();
  if (p.Total > 0) {
    WorkProgress->setRange(0, p.Total);
    WorkProgress->setValue(p.Done);
    // Qt fills in %v and %m, so a text "Runs" at 3 of 20 reads "Runs: 3 of 20".
    WorkProgress->setFormat(FromCase(p.Text) + QStringLiteral(": %v of %m"));
  }
}

QTableView* AnalysisWindow::MakeTable(QWidget* parent) {
  auto* view = new QTableView(parent);
  view->setObjectName(QStringLiteral("ResultTable"));
  view->setEditTriggers(QAbstractItemView::NoEditTriggers);
  view->setSelectionBehavior(QAbstractItemView::SelectRows);
  view->verticalHeader()->hide();
  view->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  return view;
}

// Replaces whatever the view showed before; a null table just leaves it empty.
void AnalysisWindow::ShowTable(QTableView* view, std::unique_ptr<TResultTable> table) {
  for (auto it = tables_.begin(); it != tables_.end(); ++it) {
    if (it->View != view) continue;
    // The view does not own its model, so it is detached before the erase destroys that model.
    view->setModel(nullptr);
    tables_.erase(it);
    break;
  }
  if (!table) return;
  CellRules rules;
  rules.CanSelect = [](int, int) { return true; };
  rules.CanEdit = [](int, int) { return false; };
  auto model = std::make_unique<GridTableModel>(*table, rules);
  view->setModel(model.get());
  view->resizeColumnsToContents();
  // Moving the pointers leaves the table and model at their addresses, so the model set on the
  // view stays valid, also when tables_ grows.
  tables_.push_back({view, std::move(table), std::move(model)});
  ExportButton->setEnabled(true);
}

void AnalysisWindow::Export() {
  TOutputChannel& out = *context_.Output;
  const std::string caseName = context_.Case->FileData.CaseName;
  if (!OpenOutputFile(out, *context_.Prompts, caseName, ".txt", "Output save files (*.txt)|*.txt",
                      true))
    return;
  WriteReport(out);
  if (!out.CloseFile()) context_.Prompts->ShowMessage(out.ErrorText(), TBoxKind::Error);
}

// A cancel changes only the summary, while a failure also opens a message. Callers should test
// this before they move new results over the old ones.
bool AnalysisWindow::JobGaveResults(TRunCode code, const std::string& message) {
  if (code == ErrCancelled) {
    Summary->setText(QStringLiteral("Cancelled: nothing was changed"));
    return false;
  }
  if (code != RunOk) {
    Summary->setText(FromMessage(message));
    context_.Prompts->ShowMessage(message);
    return false;
  }
  return true;
}

}  // namespace orvane::gui
