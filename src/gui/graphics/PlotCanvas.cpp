/*
 * Keeps the latest plot result and paints it over the whole widget; SetResult schedules a repaint,
 * and paintEvent draws from the stored result, so a resize lays the plot out anew without asking
 * the core again.
 */
#include "gui/graphics/PlotCanvas.h"

#include <QPainter>

#include "gui/common/QtPrompts.h"
#include "gui/plots/PlotPainter.h"

namespace orvane::gui {

PlotCanvas::PlotCanvas(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("PlotCanvas"));
  setMinimumSize(480, 320);
  setAutoFillBackground(false);
}

void PlotCanvas::SetResult(TPlotResult result) {
  result_ = std::move(result);
  update();
}

void PlotCanvas::paintEvent(QPaintEvent*) {
  QPainter g(this);
  if (result_.Ok) {
    plots::PaintPlot(g, result_.Plot, QSizeF(size()));
    return;
  }
  g.fillRect(rect(), Qt::white);
  g.setPen(QColor(80, 80, 80));
  g.drawText(rect().adjusted(20, 20, -20, -20), Qt::AlignCenter | Qt::TextWordWrap,
             FromMessage(result_.Message));
}

}  // namespace orvane::gui
