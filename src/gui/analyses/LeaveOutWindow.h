// Leave-k-out robustness, opened by the run window's robustness buttons when
// their K is above 1: one row per set of K seed items or experts left out,
// with the columns of the robustness tables and the totals (worst, median),
// and the robustness plot of the sets. The full run and the reduced runs go
// to a view of the case with the run window's settings; the case keeps its
// results.
#pragma once

#include "gui/analyses/AnalysisWindow.h"
#include "reports/AnalysisReports.h"
#include "run/AnalysisRuns.h"

class QSpinBox;
class QLineEdit;

namespace orvane::gui {

class PlotCanvas;

class LeaveOutWindow : public AnalysisWindow {
  Q_OBJECT

 public:
  LeaveOutWindow(AnalysisContext context, bool onExperts, int k, QWidget* parent = nullptr);
  ~LeaveOutWindow() override;

  bool Run();
  const TLeaveOutRun& Result() const { return result_; }
  bool OnExperts() const { return onExperts_; }

  QSpinBox* KBox = nullptr;
  QSpinBox* MaxSetsBox = nullptr;
  QLineEdit* SeedEdit = nullptr;
  QTableView* Table = nullptr;
  PlotCanvas* Plot = nullptr;

 protected:
  void ShowResults() override;
  void WriteReport(TOutputChannel& out) override;

 private:
  TCrossValHeader Header() const;
  TFullDmRow FullRow() const;

  bool onExperts_;
  TLeaveOutRun result_;
  TLeaveOutRun pending_;
  TRunControls ran_, running_;
  TFullDmRow full_, fullPending_;
  bool bayes_ = false;
  float power_ = 1;
};

}  // namespace orvane::gui
