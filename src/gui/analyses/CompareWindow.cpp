/*
 * Runs the weight methods as a background job and shows one table of their outcomes. The job
 * writes only pending_; ShowResults moves it to result_ on the window's side, so a cancelled run
 * leaves the earlier comparison intact for the table and the report.
 */
#include "gui/analyses/CompareWindow.h"

#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "gui/common/QtPrompts.h"
#include "reports/AnalysisReports.h"

namespace orvane::gui {

CompareWindow::CompareWindow(AnalysisContext context, QWidget* parent)
    : AnalysisWindow(std::move(context), parent) {
  setObjectName(QStringLiteral("CompareWindow"));
  setWindowTitle(QStringLiteral("Compare Weight Methods"));
  Table = MakeTable(this);
  Body()->addWidget(Table);
  connect(RunButton, &QPushButton::clicked, this, &CompareWindow::Run);
  resize(900, 300);
  // Comes last, when Table exists for the results.
  Run();
}

void CompareWindow::Run() {
  // Read here and captured by value, so later changes in the run window do not reach a running
  // job.
  const TRunControls controls = Context().Controls();
  bayes_ = Context().Case->Settings.BayesianUpdates;
  power_ = Context().Case->Settings.CalibrationPower;
  Summary->setText(QStringLiteral("Running the five weight methods..."));
  StartJob([this, controls](TCase& view, TWorkCallback& work) {
    pending_ = CompareWeightMethods(view, controls, &work);
  });
}

void CompareWindow::ShowResults() {
  if (pending_.Code == ErrCancelled) {
    Summary->setText(QStringLiteral("Cancelled: the table shows the last comparison that ran"));
    return;
  }
  result_ = std::move(pending_);
  int failed = 0;
  // Each failed row adds 1, so two failures among five rows give "2 of the runs failed".
  for (const TCompareRow& r : result_.Rows) failed += !r.Ok();
  Summary->setText(failed == 0 ? QStringLiteral("One decision maker per weight method")
                               : QStringLiteral("One decision maker per weight method; %1 of the "
                                                "runs failed (see Remark)")
                                     .arg(failed));
  ShowTable(Table, std::make_unique<TResultTable>(
                       CompareTable(result_, bayes_, power_, *Context().Format)));
}

void CompareWindow::WriteReport(TOutputChannel& out) {
  WriteCompareReport(result_, bayes_, power_, out, Context().Case->FileData.CaseName,
                     *Context().Format, UserShortDate);
}

// pending_ is destroyed before the base destructor runs, so the job writing to it must stop here.
CompareWindow::~CompareWindow() { StopJob(); }

}  // namespace orvane::gui
