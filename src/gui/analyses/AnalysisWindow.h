// What the analysis windows of the run window share (the comparison of
// weight methods, cross-validation, leave-k-out robustness): a job on a
// worker thread with a progress bar and Cancel, result tables shown through
// the sheets' table model, and "Export as Text..." into a report file.
#pragma once

#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "case/Globals.h"
#include "case/NumFormat.h"
#include "case/Prompts.h"
#include "case/RunCodes.h"
#include "gui/analyses/AnalysisWorker.h"
#include "reports/OutputChannel.h"
#include "reports/ResultTable.h"
#include "run/RunDlg.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QTableView;
class QTimer;
class QVBoxLayout;

namespace orvane::gui {

class TGridTableModel;

// What an analysis window needs of the program: the case, the run window's
// controls at the time of the request, the number format, the prompts and
// the report channel.
struct TAnalysisContext {
  TCase* Case = nullptr;
  std::function<TRunControls()> Controls;
  const TNumFormat* Format = nullptr;
  IPrompts* Prompts = nullptr;
  TOutputChannel* Output = nullptr;
};

class TAnalysisWindow : public QWidget {
  Q_OBJECT

 public:
  TAnalysisWindow(TAnalysisContext context, QWidget* parent);
  ~TAnalysisWindow() override;

  bool Working() const { return worker_->Running(); }
  TAnalysisWorker& Worker() { return *worker_; }

  QLabel* Summary = nullptr;  // what the results say, or why there are none
  QPushButton* RunButton = nullptr;
  QPushButton* ExportButton = nullptr;
  QWidget* WorkArea = nullptr;
  QProgressBar* WorkProgress = nullptr;
  QPushButton* WorkCancelButton = nullptr;

 Q_SIGNALS:
  // The job has ended and the window shows its results.
  void ResultsShown();

 protected:
  // Starts a job: a view of the case is made here, on the window's thread;
  // the job gets it and the progress callback on the worker thread.
  using TViewJob = std::function<void(TCase& view, TWorkCallback& work)>;
  bool StartJob(TViewJob job);
  // The job has ended: the window shows what it left.
  virtual void ShowResults() = 0;
  // A job cancelled or refused leaves the results shown before; the summary
  // says why (a refusal also in a message). True when the job's results are
  // there to show.
  bool JobGaveResults(TRunCode code, const std::string& message);
  // Every window's destructor stops its job first, since the job writes
  // into the window's own results.
  void StopJob() { worker_->Stop(); }
  // The boxed text report of the window's results on an open channel.
  virtual void WriteReport(TOutputChannel& out) = 0;

  // A table view over a result table; `table` is kept with its model.
  QTableView* MakeTable(QWidget* parent);
  void ShowTable(QTableView* view, std::unique_ptr<TResultTable> table);

  QVBoxLayout* Body() { return body_; }
  TAnalysisContext& Context() { return context_; }

 private:
  void ShowProgress();
  void Export();

  TAnalysisContext context_;
  TAnalysisWorker* worker_ = nullptr;
  QTimer* progressTimer_ = nullptr;
  QVBoxLayout* body_ = nullptr;
  std::unique_ptr<TCase> view_;
  struct TShownTable {
    QTableView* View;
    std::unique_ptr<TResultTable> Table;
    std::unique_ptr<TGridTableModel> Model;
  };
  std::vector<TShownTable> tables_;
};

}  // namespace orvane::gui
