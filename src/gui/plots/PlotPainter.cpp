/*
 * Lays out and paints a plot on a page measured in pixels: title on top, panels stacked in the
 * middle, then legend, notes and caption. LayOutPage reserves the top and bottom, PanelLayouts
 * divides what is left among the panels, and ToPage turns a panel's values into positions inside
 * its data area. PaintPlot follows these steps and draws; the PNG, PDF and SVG functions only give
 * it different devices. No layout is kept between calls: drawing and the geometry queries agree
 * because they call the same helpers with the same page size.
 */
#include "gui/plots/PlotPainter.h"

#include <QBuffer>
#include <QFont>
#include <QImage>
#include <QPageSize>
#include <QPainterPath>
#include <QPdfWriter>
#include <QSvgGenerator>
#include <algorithm>
#include <cmath>

namespace orvane::plots {

namespace {

// Text sizes in pixels and the width a character is given in the layout.
constexpr int kTitlePixels = 15;
constexpr int kTextPixels = 11;
// The layout multiplies character counts by this width instead of measuring the font, so it can be
// worked out without a painter. A change of kTextPixels or of the font needs this value checked
// too, or labels outgrow the room reserved for them.
constexpr double kCharWidth = 7.0;
constexpr double kLegendRow = 18;
constexpr double kNoteRow = 15;
constexpr double kPanelGap = 12;
constexpr int kCaptionPixels = 9;
constexpr double kCaptionRow = 13;
constexpr double kCaptionCharWidth = 5.6;

QFont TextFont(int pixels, bool bold = false) {
  QFont f(QStringLiteral("DejaVu Sans"));
  f.setPixelSize(pixels);
  f.setBold(bold);
  f.setStyleStrategy(QFont::PreferAntialias);
  return f;
}

// Latin-1 makes one character of each byte, so the size() of a string, which the layout uses as
// its length, is also the number of characters drawn.
QString Q(const std::string& s) {
  return QString::fromLatin1(s.data(), static_cast<int>(s.size()));
}

std::size_t LongestLabel(const TPlotAxis& a) {
  std::size_t n = 0;
  for (const TPlotTick& t : a.Ticks) n = std::max(n, t.Label.size());
  return n;
}

// Labels are turned when all columns, each as wide as the longest label plus one character, exceed
// the width: 10 ticks with a longest label of 14 need 10 * 15 * 7 = 1050 pixels. Only category
// axes are turned.
bool RotatedLabels(const TPlotAxis& a, double width) {
  return a.Categories && static_cast<double>(a.Ticks.size()) *
                                 static_cast<double>(LongestLabel(a) + 1) * kCharWidth >
                             width;
}

// A panel whose x axis is that of the panel below it leaves the tick labels
// and the title of that axis to the lower one.
bool SharesXWithNext(const TPlot& plot, std::size_t i) {
  // The last panel has none below it, so it keeps its own labels.
  if (i + 1 >= plot.Panels.size()) return false;
  const TPlotAxis& a = plot.Panels[i].X;
  const TPlotAxis& b = plot.Panels[i + 1].X;
  // The values are compared exactly: the slightest difference in range or ticks makes both panels
  // write their own labels.
  if (a.Log != b.Log || a.Low != b.Low || a.High != b.High || a.Title != b.Title ||
      a.Ticks.size() != b.Ticks.size())
    return false;
  for (std::size_t k = 0; k < a.Ticks.size(); ++k)
    if (a.Ticks[k].Value != b.Ticks[k].Value || a.Ticks[k].Label != b.Ticks[k].Label) return false;
  return true;
}

// The legend's entries flow from left to right, each as wide as its text,
// onto as many rows as they need.
double LegendWidth(const TLegendEntry& e) {
  // 28 pixels for the mark and its gap, then the text, then 24 before the next entry; a text of 8
  // characters takes 28 + 56 + 24 = 108.
  return 28 + static_cast<double>(e.Text.size()) * kCharWidth + 24;
}

std::vector<QPointF> LegendPlaces(const TPlot& plot, const QSizeF& page, double top) {
  std::vector<QPointF> at;
  double x = 20, y = top + 10;
  for (const TLegendEntry& e : plot.Legend) {
    const double w = LegendWidth(e);
    // On a page 240 wide, a second entry of 108 would start at 128 and end at 236, past the limit
    // of 220, so it opens a new row. An entry that already stands first in its row stays there
    // however wide it is, which avoids an empty row above it.
    if (x > 20 && x + w > page.width() - 20) {
      x = 20;
      y += kLegendRow;
    }
    at.emplace_back(x, y);
    x += w;
  }
  return at;
}

double LegendHeight(const TPlot& plot, const QSizeF& page) {
  if (plot.Legend.empty()) return 0;
  const std::vector<QPointF> at = LegendPlaces(plot, page, 0);
  // The last entry's row gives the height: one row makes 10 - 10 + 18 + 8 = 26 pixels, two rows
  // make 44. LegendPlaces is called with a top of 0, so its y is already relative.
  return at.back().y() - 10 + kLegendRow + 8;
}

struct PageLayout {
  double Top = 0;     // where the panels begin
  double Bottom = 0;  // where they end
  double LegendTop = 0;
};

// The bottom is reserved upwards from the page's edge. On a page 500 high, a legend of one row
// (26), two notes (30) and a caption (13) put LegendTop at 500 - 26 - 30 - 13 - 6 = 425 and the
// end of the panels at 421. DrawLegend counts down from LegendTop with the same heights, so a
// change to one of them belongs in both.
PageLayout LayOutPage(const TPlot& plot, const QSizeF& page) {
  PageLayout l;
  l.Top = plot.Subtitle.empty() ? 36 : 52;
  const double legend = LegendHeight(plot, page);
  const double notes = static_cast<double>(plot.Notes.size()) * kNoteRow;
  const double caption = plot.Caption.empty() ? 0 : kCaptionRow;
  l.LegendTop = page.height() - legend - notes - caption - 6;
  l.Bottom = l.LegendTop - 4;
  return l;
}

// Where a panel's data area lies in its region, and how its x labels go:
// upright, or turned when they do not fit side by side; turned labels are
// cut to what the region's lower part holds, and only every Step-th is
// written when the columns are narrower than a line of text.
struct PanelLayout {
  QRectF Data;
  bool XLabels = true;
  bool Rotated = false;
  std::size_t LabelChars = 0;
  std::size_t Step = 1;
};

// The room left of a panel's data area: its y title and tick labels.
double LeftMargin(const TPlotPanel& p) {
  // At least three characters are reserved, even for an axis without ticks. A titled axis whose
  // longest label has 4 characters gets 22 + 28 + 8 = 58 pixels.
  const double yLabels = std::max<double>(3, static_cast<double>(LongestLabel(p.Y))) * kCharWidth;
  return (p.Y.Title.empty() ? 6 : 22) + yLabels + 8;
}

PanelLayout LayoutPanel(const TPlotPanel& p, const QRectF& region, bool xLabels, double left) {
  PanelLayout l;
  l.XLabels = xLabels;
  const double title = p.Title.empty() ? 4 : 20;
  const double right = 28;
  const double width = region.width() - left - right;
  const double xTitle = p.X.Title.empty() ? 0 : 16;
  double bottom = 20 + xTitle;
  l.Rotated = RotatedLabels(p.X, width);
  l.LabelChars = LongestLabel(p.X);
  if (l.Rotated) {
    // Item ids (14 characters) fit whole on a page of the default height.
    const auto room = static_cast<std::size_t>(
        std::max(4.0, std::floor((region.height() * 0.6 - 12 - xTitle) / kCharWidth)));
    // With a region 400 high and an x title, the room is floor((240 - 12 - 16) / 7) = 30
    // characters. The bottom margin then follows the labels as cut, not as given.
    l.LabelChars = std::min(l.LabelChars, room);
    bottom = 12 + static_cast<double>(l.LabelChars) * kCharWidth + xTitle;
    const double column = width / std::max<double>(1, static_cast<double>(p.X.Ticks.size()));
    // A turned label needs about 12 pixels across, so columns 5 pixels wide give ceil(12 / 5) = 3
    // and every third label is written.
    l.Step = static_cast<std::size_t>(std::max(1.0, std::ceil(12.0 / column)));
  }
  // This comes after the turned case on purpose: a panel that leaves its labels to the next one
  // needs no room for them, turned or not.
  if (!xLabels) bottom = 4;
  l.Data =
      QRectF(region.left() + left, region.top() + title, width, region.height() - title - bottom);
  return l;
}

std::string CutLabel(const std::string& label, std::size_t chars) {
  if (label.size() <= chars) return label;
  // The two dots count towards the limit: a label of 14 characters cut to 10 keeps 8 and adds
  // "..".
  return label.substr(0, chars > 2 ? chars - 2 : chars) + "..";
}

QPen Pen(TPlotRole role, double width, bool faint = false) {
  QColor colour = RoleColour(role);
  if (faint) colour.setAlpha(90);
  QPen pen(colour, width);
  if (RoleDashed(role)) pen.setStyle(Qt::DashLine);
  pen.setCapStyle(Qt::FlatCap);
  return pen;
}

// The alignment decides what at.x() means: the left end, the right end or the middle of the text.
// at.y() is the middle of the line in each case, not the font's baseline.
void DrawText(QPainter& g, const QPointF& at, const std::string& text, Qt::Alignment align,
              double boxWidth = 400) {
  QRectF box(at.x(), at.y() - 10, boxWidth, 20);
  if (align & Qt::AlignRight) box.moveRight(at.x());
  if (align & Qt::AlignHCenter) box.moveLeft(at.x() - boxWidth / 2);
  g.drawText(box, static_cast<int>(align | Qt::AlignVCenter), Q(text));
}

void DrawAxes(QPainter& g, const TPlotPanel& p, const PanelLayout& l) {
  const QRectF& data = l.Data;
  g.setFont(TextFont(kTextPixels));
  // Grid lines and tick labels.
  for (std::size_t k = 0; k < p.X.Ticks.size(); ++k) {
    const TPlotTick& t = p.X.Ticks[k];
    const double x = ToPage(p, data, t.Value, p.Y.Low).x();
    g.setPen(QPen(QColor(225, 225, 225), 1));
    g.drawLine(QPointF(x, data.top()), QPointF(x, data.bottom()));
    g.setPen(QColor(60, 60, 60));
    // The grid line is already drawn at this point, so skipped labels still leave their column
    // marked.
    if (!l.XLabels || k % l.Step != 0) continue;
    if (l.Rotated) {
      g.save();
      // After the turn by -90 degrees the text runs upwards and its right end lies at the new
      // origin. Right alignment thus makes labels of any length end just below the data area and
      // hang down from there.
      g.translate(x, data.bottom() + 6);
      g.rotate(-90);
      DrawText(g, QPointF(0, 0), CutLabel(t.Label, l.LabelChars), Qt::AlignRight);
      g.restore();
    } else {
      DrawText(g, QPointF(x, data.bottom() + 11), t.Label, Qt::AlignHCenter, 120);
    }
  }
  for (const TPlotTick& t : p.Y.Ticks) {
    const double y = ToPage(p, data, p.X.Low, t.Value).y();
    // Rows of a category axis get their label but no grid line.
    if (!p.Y.Categories) {
      g.setPen(QPen(QColor(225, 225, 225), 1));
      g.drawLine(QPointF(data.left(), y), QPointF(data.right(), y));
    }
    g.setPen(QColor(60, 60, 60));
    DrawText(g, QPointF(data.left() - 6, y), t.Label, Qt::AlignRight);
  }
  g.setPen(QPen(QColor(90, 90, 90), 1));
  g.setBrush(Qt::NoBrush);
  g.drawRect(data);
  // Axis titles.
  g.setPen(Qt::black);
  if (!p.X.Title.empty() && l.XLabels) {
    // The title goes below the labels as cut by LayoutPanel; with 14 turned characters its middle
    // lies 10 + 98 + 4 = 112 pixels under the data area, inside the bottom margin of 12 + 98 + 16
    // = 126.
    const double below = l.Rotated ? 10 + static_cast<double>(l.LabelChars) * kCharWidth : 26;
    DrawText(g, QPointF(data.center().x(), data.bottom() + below + 4), p.X.Title, Qt::AlignHCenter,
             data.width());
  }
  if (!p.Y.Title.empty()) {
    g.save();
    // This mirrors LeftMargin: in the panel with the longest labels, the title's middle comes to
    // 22 + 8 - 14 = 16 pixels from the region's left edge.
    const double left =
        data.left() - 14 - std::max<double>(3, static_cast<double>(LongestLabel(p.Y))) * kCharWidth;
    g.translate(left, data.center().y());
    g.rotate(-90);
    // Turned text is limited by the box's width, so a low panel still gives its title at least 400
    // pixels.
    DrawText(g, QPointF(0, 0), p.Y.Title, Qt::AlignHCenter, std::max(data.height(), 400.0));
    g.restore();
  }
  if (!p.Title.empty()) {
    g.setFont(TextFont(kTextPixels + 1, true));
    DrawText(g, QPointF(data.left(), data.top() - 10), p.Title, Qt::AlignLeft, data.width());
  }
}

void DrawRanges(QPainter& g, const TPlotPanel& p, const QRectF& data) {
  for (const TPlotRange& r : p.Ranges) {
    const bool dm = r.Role == TPlotRole::DecisionMaker;
    const QPointF from = ToPage(p, data, r.From, r.Row);
    const QPointF to = ToPage(p, data, r.To, r.Row);
    g.setPen(Pen(r.Role, dm ? 4 : 2.5));
    g.drawLine(from, to);
    g.setPen(Pen(r.Role, 2));
    // The range's ends get strokes of 5 pixels to either side; the marks within it reach 8, which
    // keeps them apart from the ends.
    for (const QPointF& end : {from, to}) g.drawLine(end + QPointF(0, -5), end + QPointF(0, 5));
    g.setPen(Pen(r.Role, 2));
    for (const double m : r.Marks) {
      const QPointF at = ToPage(p, data, m, r.Row);
      g.drawLine(at + QPointF(0, -8), at + QPointF(0, 8));
    }
  }
}

void DrawCurves(QPainter& g, const TPlotPanel& p, const QRectF& data) {
  g.setBrush(Qt::NoBrush);
  // Two passes, faint curves first, so that the strong ones lie on top whatever their order in the
  // panel.
  for (const bool faint : {true, false}) {
    for (const TPlotCurve& c : p.Curves) {
      if (c.Faint != faint || c.Points.empty()) continue;
      QPolygonF line;
      for (const auto& [x, y] : c.Points) line << ToPage(p, data, x, y);
      g.setPen(Pen(c.Role, faint ? 1.2 : 2.5, faint));
      g.drawPolyline(line);
    }
  }
}

// Puts each label where it covers no mark, line or other label: beside its
// point first, then above or below it, then to the left, then farther off.
class TLabelPlacer {
 public:
  explicit TLabelPlacer(const QRectF& bounds) : bounds_(bounds) {}
  void Block(const QRectF& r) { taken_.push_back(r); }

  // The left end of the label's baseline row (as DrawText takes it) for a
  // label of `chars` characters beside the point `at`.
  QPointF Place(const QPointF& at, std::size_t chars) {
    const double w = static_cast<double>(chars) * kCharWidth;
    // The offsets lead from the point to the label's left end, so -8 - w puts its right end 8
    // pixels left of the point: with 4 characters w is 28 and the offset -36. The order is the
    // preference, since the first free place wins.
    const QPointF tries[] = {{8, -9},       {8, 9},       {-8 - w, -9},  {-8 - w, 9},
                             {-w / 2, -16}, {-w / 2, 16}, {8, 0},        {-8 - w, 0},
                             {8, -23},      {8, 23},      {-8 - w, -23}, {-8 - w, 23},
                             {-w / 2, -30}, {-w / 2, 30}, {14, -36},     {14, 36}};
    for (const QPointF& d : tries) {
      const QPointF left = at + d;
      const QRectF box(left.x(), left.y() - 7, w, 14);
      if (!bounds_.contains(box)) continue;
      bool free = true;
      for (const QRectF& r : taken_) free = free && !r.intersects(box);
      if (!free) continue;
      taken_.push_back(box);
      return left;
    }
    // With no free place the first offset is used even if it overlaps something, so each label
    // gets a position. Its box is recorded as well, to keep later labels away from it.
    const QPointF left = at + tries[0];
    taken_.push_back(QRectF(left.x(), left.y() - 7, w, 14));
    return left;
  }

 private:
  QRectF bounds_;
  std::vector<QRectF> taken_;
};

bool IsSquare(TPlotRole role) {
  return role == TPlotRole::DecisionMaker || role == TPlotRole::FullDm;
}

// A decision maker's square reaches 6 pixels from its centre and its pen of 2 adds 1 more, which
// gives the 7 here. Larger marks in DrawMarks need a larger box, or labels will touch them.
QRectF MarkBox(const QPointF& at) { return QRectF(at.x() - 7, at.y() - 7, 14, 14); }

// The line becomes a strip 4 pixels thick across the whole data area, so that labels keep off all
// of it.
QRectF LineBox(const TPlotPanel& p, const QRectF& data, const TPlotLine& l) {
  if (l.Vertical) {
    const double x = ToPage(p, data, l.At, p.Y.Low).x();
    return QRectF(x - 2, data.top(), 4, data.height());
  }
  const double y = ToPage(p, data, p.X.Low, l.At).y();
  return QRectF(data.left(), y - 2, data.width(), 4);
}

// Where every label of a panel goes: the reference lines' labels first,
// then the points', then the faint curves' (at their middle point), each
// where it hides no mark, line or label placed before it.
std::vector<TPlacedLabel> PlaceLabels(const TPlotPanel& p, const QRectF& data) {
  TLabelPlacer labels(data.adjusted(2, 2, -2, -2));
  std::vector<TPlacedLabel> placed;
  std::vector<QPointF> at;
  // All marks and lines are blocked before the first label is placed, because a label once placed
  // is not moved again. The positions in `at` keep the order of p.Points and are used again for
  // the points' labels.
  for (const TPlotPoint& pt : p.Points) {
    at.push_back(ToPage(p, data, pt.X, pt.Y));
    labels.Block(MarkBox(at.back()));
  }
  for (const TPlotLine& l : p.Lines) labels.Block(LineBox(p, data, l));
  const auto add = [&](const QPointF& near, const std::string& text, TPlacedLabel::TKind kind) {
    const QPointF left = labels.Place(near, text.size());
    placed.push_back(
        {text, QRectF(left.x(), left.y() - 7, static_cast<double>(text.size()) * kCharWidth, 14),
         kind});
  };
  // Lines are not skipped when their label is empty: DrawMarks matches the first labels to p.Lines
  // by position.
  for (const TPlotLine& l : p.Lines) {
    const double w = static_cast<double>(l.Label.size()) * kCharWidth;
    // The starting points are chosen to suit the placer's first offsets. Beside a vertical line,
    // the first try sticks out at the top and the second starts 4 pixels right of the line. On a
    // horizontal line, the first try ends at right - w - 12 + 8 + w, 4 pixels inside the edge, and
    // just above the line.
    if (l.Vertical)
      add(QPointF(ToPage(p, data, l.At, p.Y.Low).x() - 4, data.top() + 9), l.Label,
          TPlacedLabel::Line);
    else
      add(QPointF(data.right() - w - 12, ToPage(p, data, p.X.Low, l.At).y()), l.Label,
          TPlacedLabel::Line);
  }
  // Columns named on the axis need no label beside their points.
  if (!p.X.Categories)
    for (std::size_t k = 0; k < p.Points.size(); ++k)
      if (!p.Points[k].Label.empty()) add(at[k], p.Points[k].Label, TPlacedLabel::Point);
  for (const TPlotCurve& c : p.Curves) {
    if (!c.Faint || c.Label.empty() || c.Points.empty()) continue;
    const auto& [x, y] = c.Points[c.Points.size() / 2];
    add(ToPage(p, data, x, y), c.Label, TPlacedLabel::Curve);
  }
  return placed;
}

// The marks of the points, the reference lines and every label. Decision
// makers are hollow squares drawn first, so that an expert they copy shows
// inside.
void DrawMarks(QPainter& g, const TPlotPanel& p, const QRectF& data) {
  for (const TPlotLine& l : p.Lines) {
    g.setPen(Pen(l.Role, 1.8));
    if (l.Vertical) {
      const double x = ToPage(p, data, l.At, p.Y.Low).x();
      g.drawLine(QPointF(x, data.top()), QPointF(x, data.bottom()));
    } else {
      const double y = ToPage(p, data, p.X.Low, l.At).y();
      g.drawLine(QPointF(data.left(), y), QPointF(data.right(), y));
    }
  }
  for (const bool squares : {true, false}) {
    for (const TPlotPoint& pt : p.Points) {
      if (IsSquare(pt.Role) != squares) continue;
      const QPointF at = ToPage(p, data, pt.X, pt.Y);
      const QColor colour = RoleColour(pt.Role);
      if (squares) {
        g.setPen(QPen(colour, 2));
        g.setBrush(Qt::NoBrush);
        g.drawRect(QRectF(at.x() - 6, at.y() - 6, 12, 12));
      } else {
        g.setPen(QPen(colour, 1.5));
        // A clipped point is filled with white and so shows as a ring; the other round points are
        // solid.
        g.setBrush(pt.Clipped ? QBrush(Qt::white) : QBrush(colour));
        g.drawEllipse(at, 4, 4);
      }
    }
  }
  g.setFont(TextFont(kTextPixels));
  // PlaceLabels returns the lines' labels first, one for each line and in their order, so this
  // counter finds the line whose colour a label takes. A label left out or moved there would shift
  // the colours.
  std::size_t line = 0;
  for (const TPlacedLabel& label : PlaceLabels(p, data)) {
    if (label.Kind == TPlacedLabel::Line)
      g.setPen(RoleColour(p.Lines[line++].Role));
    else
      g.setPen(label.Kind == TPlacedLabel::Curve ? QColor(110, 110, 110) : QColor(40, 40, 40));
    // The box was sized from an estimated character width; the extra 20 pixels leave room for text
    // that runs wider.
    DrawText(g, QPointF(label.Box.left(), label.Box.center().y()), label.Text, Qt::AlignLeft,
             label.Box.width() + 20);
  }
}

void DrawLegend(QPainter& g, const TPlot& plot, const QSizeF& page, const PageLayout& l) {
  g.setFont(TextFont(kTextPixels));
  const std::vector<QPointF> at = LegendPlaces(plot, page, l.LegendTop);
  for (std::size_t i = 0; i < plot.Legend.size(); ++i) {
    const TLegendEntry& e = plot.Legend[i];
    // The place of an entry is the left end of its mark on the row's middle line. A line sample
    // takes 22 pixels, and dots and squares are centred on it at 11.
    const QPointF mid = at[i] + QPointF(11, 0);
    const QColor colour = RoleColour(e.Role);
    switch (e.Mark) {
      case TLegendMark::Line:
        g.setPen(Pen(e.Role, 3));
        g.drawLine(at[i], at[i] + QPointF(22, 0));
        break;
      case TLegendMark::Dot:
        g.setPen(QPen(colour, 1.5));
        g.setBrush(colour);
        g.drawEllipse(mid, 4, 4);
        break;
      case TLegendMark::Square:
        g.setPen(QPen(colour, 2));
        g.setBrush(Qt::NoBrush);
        g.drawRect(QRectF(mid.x() - 6, mid.y() - 6, 12, 12));
        break;
    }
    g.setPen(QColor(40, 40, 40));
    DrawText(g, at[i] + QPointF(28, 0), e.Text, Qt::AlignLeft, LegendWidth(e) - 30);
  }
  // The notes start below the legend's full height, in the space LayOutPage set aside for them.
  double y = l.LegendTop + LegendHeight(plot, page) + 6;
  g.setPen(QColor(110, 110, 110));
  for (const std::string& note : plot.Notes) {
    DrawText(g, QPointF(20, y), note, Qt::AlignLeft, page.width() - 40);
    y += kNoteRow;
  }
  if (!plot.Caption.empty()) {
    g.setFont(TextFont(kCaptionPixels));
    g.setPen(QColor(120, 120, 120));
    // The caption is cut to one line: a page 640 wide holds 600 / 5.6, rounded down to 107
    // characters.
    const auto chars = static_cast<std::size_t>((page.width() - 40) / kCaptionCharWidth);
    DrawText(g, QPointF(20, page.height() - kCaptionRow / 2 - 3), CutLabel(plot.Caption, chars),
             Qt::AlignLeft, page.width() - 40);
  }
}

}  // namespace

QColor RoleColour(TPlotRole role) {
  switch (role) {
    case TPlotRole::Expert:
      return QColor(31, 119, 180);
    case TPlotRole::DecisionMaker:
      return QColor(214, 39, 40);
    case TPlotRole::Realisation:
      return QColor(44, 160, 44);
    case TPlotRole::SigLevel:
      return QColor(127, 127, 127);
    case TPlotRole::FullDm:
      return QColor(214, 39, 40);
    case TPlotRole::ReducedDm:
      return QColor(148, 103, 189);
    case TPlotRole::SeedInfo:
      return QColor(255, 127, 14);
    case TPlotRole::TotalInfo:
      return QColor(31, 119, 180);
    case TPlotRole::Median:
      return QColor(227, 119, 194);
    case TPlotRole::Reference:
      return QColor(127, 127, 127);
  }
  return Qt::black;
}

// The full decision maker shares its red with the decision maker, so the dashes are what tells
// their lines apart.
bool RoleDashed(TPlotRole role) {
  return role == TPlotRole::SigLevel || role == TPlotRole::FullDm || role == TPlotRole::Reference ||
         role == TPlotRole::Median;
}

namespace {

// The panels one above the other, each as tall as its own titles and labels
// need plus an equal share of the rest, so that their data areas are alike.
std::vector<PanelLayout> PanelLayouts(const TPlot& plot, const QSizeF& page) {
  const PageLayout l = LayOutPage(plot, page);
  std::vector<PanelLayout> layouts;
  const std::size_t n = plot.Panels.size();
  if (n == 0) return layouts;
  // Only the gaps between panels are taken off, n - 1 of them. The return above for a plot without
  // panels also keeps the divisions by n valid.
  const double space = l.Bottom - l.Top - static_cast<double>(n - 1) * kPanelGap;
  const double share = space / static_cast<double>(n);
  // One left margin for all panels, so that their columns line up.
  double left = 0;
  for (const TPlotPanel& p : plot.Panels) left = std::max(left, LeftMargin(p));
  std::vector<double> margins;
  double allMargins = 0;
  for (std::size_t i = 0; i < n; ++i) {
    // A first pass over equal shares only measures what each panel needs around its data area. Two
    // panels sharing 373 pixels get 186.5 each; with margins of 24 and 56, 293 remain and each
    // data area becomes 146.5 high. The panels then take 170.5 and 202.5, again 373 together.
    const PanelLayout first = LayoutPanel(plot.Panels[i], QRectF(0, 0, page.width(), share),
                                          !SharesXWithNext(plot, i), left);
    margins.push_back(share - first.Data.height());
    allMargins += margins.back();
  }
  // The minimum of 40 goes before the space at hand: on a very low page the panels together grow
  // taller than their part of the page.
  const double data = std::max(40.0, (space - allMargins) / static_cast<double>(n));
  double top = l.Top;
  for (std::size_t i = 0; i < n; ++i) {
    const double height = margins[i] + data;
    // The region has the height of the share, as in the first pass, and not the panel's final
    // height. The room for turned labels depends on it, so another value could cut them
    // differently from the margin already measured. The data area's height is then replaced by the
    // common one.
    PanelLayout layout = LayoutPanel(plot.Panels[i], QRectF(0, top, page.width(), share),
                                     !SharesXWithNext(plot, i), left);
    layout.Data.setHeight(data);
    layouts.push_back(layout);
    top += height + kPanelGap;
  }
  return layouts;
}

}  // namespace

// Runs the same placement as DrawMarks on the same data areas, so the boxes are those the painting
// uses, one list for each panel.
std::vector<std::vector<TPlacedLabel>> PlacedLabels(const TPlot& plot, const QSizeF& page) {
  std::vector<std::vector<TPlacedLabel>> all;
  const std::vector<QRectF> areas = DataAreas(plot, page);
  for (std::size_t i = 0; i < plot.Panels.size(); ++i)
    all.push_back(PlaceLabels(plot.Panels[i], areas[i]));
  return all;
}

// Returns the boxes PlaceLabels blocks before it places labels, in one list: panel by panel,
// points before lines.
std::vector<QRectF> MarkBoxes(const TPlot& plot, const QSizeF& page) {
  std::vector<QRectF> boxes;
  const std::vector<QRectF> areas = DataAreas(plot, page);
  for (std::size_t i = 0; i < plot.Panels.size(); ++i) {
    const TPlotPanel& p = plot.Panels[i];
    for (const TPlotPoint& pt : p.Points) boxes.push_back(MarkBox(ToPage(p, areas[i], pt.X, pt.Y)));
    for (const TPlotLine& l : p.Lines) boxes.push_back(LineBox(p, areas[i], l));
  }
  return boxes;
}

std::vector<QRectF> DataAreas(const TPlot& plot, const QSizeF& page) {
  std::vector<QRectF> areas;
  for (const PanelLayout& l : PanelLayouts(plot, page)) areas.push_back(l.Data);
  return areas;
}

// Page y grows downwards, so the y fraction is taken off the bottom edge: with a data area from 50
// to 250, a fraction of 0.25 lands at 250 - 50 = 200. Callers that need one coordinate pass the
// other axis's Low and ignore that half of the result.
QPointF ToPage(const TPlotPanel& panel, const QRectF& data, double x, double y) {
  const double fx = panel.X.Fraction(x);
  const double fy = panel.Y.Fraction(y);
  return {data.left() + fx * data.width(), data.bottom() - fy * data.height()};
}

void PaintPlot(QPainter& g, const TPlot& plot, const QSizeF& page) {
  g.save();
  g.setRenderHint(QPainter::Antialiasing, true);
  g.setRenderHint(QPainter::TextAntialiasing, true);
  g.fillRect(QRectF(QPointF(0, 0), page), Qt::white);
  g.setPen(Qt::black);
  g.setFont(TextFont(kTitlePixels, true));
  DrawText(g, QPointF(20, 20), plot.Title, Qt::AlignLeft, page.width() - 40);
  if (!plot.Subtitle.empty()) {
    g.setFont(TextFont(kTextPixels));
    g.setPen(QColor(80, 80, 80));
    DrawText(g, QPointF(20, 38), plot.Subtitle, Qt::AlignLeft, page.width() - 40);
  }
  const std::vector<PanelLayout> layouts = PanelLayouts(plot, page);
  for (std::size_t i = 0; i < plot.Panels.size(); ++i) {
    const TPlotPanel& p = plot.Panels[i];
    const QRectF& data = layouts[i].Data;
    // The axes are drawn before the clip is set because their labels and titles lie outside the
    // data area, and first so that grid lines stay behind the data.
    DrawAxes(g, p, layouts[i]);
    g.save();
    // The clip reaches 6 pixels beyond the data area so that a mark on its edge is not cut in
    // half. The restore after the marks lifts it again; otherwise the next panel and the legend
    // would be clipped too.
    g.setClipRect(data.adjusted(-6, -6, 6, 6));
    DrawCurves(g, p, data);
    DrawRanges(g, p, data);
    DrawMarks(g, p, data);
    g.restore();
  }
  DrawLegend(g, plot, page, LayOutPage(plot, page));
  g.restore();
}

QByteArray PlotPng(const TPlot& plot, QSize size) {
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);
  {
    // The inner block ends the painter before the image is saved. An empty size gives a null
    // image, on which nothing is painted or saved, and the bytes stay empty.
    QPainter g(&image);
    PaintPlot(g, plot, QSizeF(size));
  }
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

QByteArray PlotPdf(const TPlot& plot, QSize size) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  {
    // A page of the plot's size in points, drawn at 72 to the inch: one
    // point of the page is one pixel of the layout, and everything is vector.
    QPdfWriter pdf(&buffer);
    pdf.setPageSize(QPageSize(QSizeF(size), QPageSize::Point));
    // Without margins the painter's origin is the page's corner, as PaintPlot expects.
    pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
    pdf.setResolution(72);
    pdf.setTitle(Q(plot.Title));
    pdf.setCreator(QStringLiteral("Orvane"));
    QPainter g(&pdf);
    // The painter and then the writer are destroyed at the end of this block, which completes the
    // document; the bytes may be returned only after that.
    PaintPlot(g, plot, QSizeF(size));
  }
  return bytes;
}

QByteArray PlotSvg(const TPlot& plot, QSize size) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QSvgGenerator svg;
  svg.setOutputDevice(&buffer);
  svg.setSize(size);
  // The view box equals the size, so one unit of the drawing is one pixel of the layout.
  svg.setViewBox(QRect(QPoint(0, 0), size));
  svg.setTitle(Q(plot.Title));
  svg.setDescription(QStringLiteral("Orvane plot"));
  {
    // The generator finishes the document when its painter ends, hence the block before the
    // return.
    QPainter g(&svg);
    PaintPlot(g, plot, QSizeF(size));
  }
  return bytes;
}

}  // namespace orvane::plots
