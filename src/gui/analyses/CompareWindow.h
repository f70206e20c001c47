// The comparison of weight methods, opened from the run window: one row per
// decision maker (equal, global and item weights, without and with DM
// optimisation) from runs of a view of the case with the run window's
// settings. The runs start when the window opens; "Run Again" takes the
// run window's settings of that moment.
#pragma once

#include "gui/analyses/AnalysisWindow.h"
#include "run/Compare.h"

namespace orvane::gui {

class CompareWindow : public AnalysisWindow {
  Q_OBJECT

 public:
  CompareWindow(AnalysisContext context, QWidget* parent = nullptr);
  ~CompareWindow() override;

  // Runs the five methods again with the run window's settings.
  void Run();
  const TComparison& Result() const { return result_; }
  QTableView* Table = nullptr;

 protected:
  void ShowResults() override;
  void WriteReport(TOutputChannel& out) override;

 private:
  TComparison result_;
  TComparison pending_;
  bool bayes_ = false;
  float power_ = 1;
};

}  // namespace orvane::gui
