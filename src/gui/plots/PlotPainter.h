// Draws the plots whose data the core makes (reports/PlotData.h) with
// QPainter: onto a window, a PNG image or an SVG document. The layout is
// fixed by the page size and the data alone (never by font metrics), so a
// plot is drawn the same way everywhere; nothing here computes a result.
#pragma once

#include <QByteArray>
#include <QColor>
#include <QPainter>
#include <QRectF>
#include <QSize>
#include <string>
#include <vector>

#include "gui/plots/PlotFile.h"
#include "reports/PlotData.h"

namespace orvane::plots {

inline constexpr int DefaultPlotWidth = 900;
inline constexpr int DefaultPlotHeight = 600;

// The colour of each role, and whether its lines are dashed.
QColor RoleColour(TPlotRole role);
bool RoleDashed(TPlotRole role);

// Where each panel's data area lies on a page of the given size (the axes'
// ends at its edges), in panel order.
std::vector<QRectF> DataAreas(const TPlot& plot, const QSizeF& page);

// The page position of (x, y) of a panel whose data area is `data`.
QPointF ToPage(const TPlotPanel& panel, const QRectF& data, double x, double y);

// A label of a panel as the drawing places it: its text and the box it
// fills (from the text's length, not the font).
struct TPlacedLabel {
  enum TKind { Line, Point, Curve };
  std::string Text;
  QRectF Box;
  TKind Kind = Point;
};
// Each panel's labels, in panel order.
std::vector<std::vector<TPlacedLabel>> PlacedLabels(const TPlot& plot, const QSizeF& page);
// The boxes the labels keep clear of: every point's mark and every reference
// line of every panel.
std::vector<QRectF> MarkBoxes(const TPlot& plot, const QSizeF& page);

// Paints the whole plot on a page of the given size at the painter's origin.
void PaintPlot(QPainter& painter, const TPlot& plot, const QSizeF& page);

// The plot as the bytes of a PNG image, an SVG document or a one-page PDF
// (vector, the page as large in points as the size in pixels).
QByteArray PlotPng(const TPlot& plot, QSize size);
QByteArray PlotSvg(const TPlot& plot, QSize size);
QByteArray PlotPdf(const TPlot& plot, QSize size);

}  // namespace orvane::plots
