// Cross-validation, opened from the run window: the training sizes (K, a
// range A..B or a list, N standing for the number of seed items; empty: 0.8
// of them), the largest number of splits and the seed of a sample; then the
// totals by training size, the splits of the size chosen, and the curve of
// the ratios against the training size when several sizes ran. The runs go
// to a view of the case with the run window's settings.
#pragma once

#include "gui/analyses/AnalysisWindow.h"
#include "reports/AnalysisReports.h"
#include "run/AnalysisRuns.h"

class QComboBox;
class QLineEdit;
class QSpinBox;

namespace orvane::gui {

class PlotCanvas;

class CrossValWindow : public AnalysisWindow {
  Q_OBJECT

 public:
  CrossValWindow(AnalysisContext context, QWidget* parent = nullptr);
  ~CrossValWindow() override;

  // Starts the cross-validation with the sizes typed; false (with a message)
  // when they are not understood.
  bool Run();
  const TCrossValRun& Result() const { return result_; }

  QLineEdit* SizesEdit = nullptr;
  QSpinBox* MaxSplitsBox = nullptr;
  QLineEdit* SeedEdit = nullptr;
  QComboBox* SizeBox = nullptr;  // whose splits the lower table shows
  QTableView* TotalsTable = nullptr;
  QTableView* SplitsTable = nullptr;
  PlotCanvas* Curve = nullptr;

 protected:
  void ShowResults() override;
  void WriteReport(TOutputChannel& out) override;

 private:
  void ShowSplits();
  TCrossValHeader Header() const;

  TCrossValRun result_;
  TCrossValRun pending_;
  TRunControls ran_;      // the run window's settings of the results shown
  TRunControls running_;  // and of the job at work
  bool bayes_ = false;
  float power_ = 1;
};

}  // namespace orvane::gui
