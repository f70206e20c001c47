// The drawing area of a plot window: paints the plot the core made, or the
// core's message when there is none.
#pragma once

#include <QWidget>

#include "reports/PlotData.h"

namespace orvane::gui {

class PlotCanvas : public QWidget {
  Q_OBJECT

 public:
  explicit PlotCanvas(QWidget* parent = nullptr);

  void SetResult(TPlotResult result);
  const TPlotResult& Result() const { return result_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  TPlotResult result_;
};

}  // namespace orvane::gui
