// The drawing of the four plots, checked by the structure of their SVG: the
// elements (lines, frames, points and texts) with their colours and
// coordinates against a golden file per plot kind (data/*.svg, looked at by
// hand; see below), and the places of what matters most (the realisation,
// a decision maker's range and curve, the significance level, the full DM's
// calibration) computed here from the values and the panel's frame.
//
// The golden files show, on the plot fixture (three experts A, B, C, items
// S1, S2, S3, T1) after a RUN with global weights and optimisation:
//   item.svg        item S2 (LOG): A, B, C and the DM as rows, each range with
//                   three inner marks, the realisation 0.75 as a green line;
//   dm.svg          item S2: the DM's cumulative curve in red over the three
//                   faint expert curves, each named at its median, the
//                   realisation line;
//   scores.svg      the three experts and the DM, calibration on a log axis
//                   against seed information, the dashed significance level;
//                   the DM a hollow square with A's dot inside, the labels
//                   clear of the marks and the line, the legend with a dot
//                   and a square;
//   robustness.svg  after robustness on items: S1, S2, S3 as columns of two
//                   panels, the full DM's calibration dashed in the upper one.
// ORVANE_WRITE_GOLDEN=1 writes them again instead of comparing.
#include <gtest/gtest.h>

#include <QImage>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "case/Utils.h"
#include "files/CaseLoad.h"
#include "gui/plots/PlotPainter.h"
#include "reports/PlotData.h"
#include "run/RunDlg.h"
#include "support/CaseBuilder.h"
#include "support/TestPaths.h"

namespace orvane::plots {
namespace {

const QSize kSize(900, 600);

// One drawn element: its kind, colour, stroke width and coordinates, or its
// text (the place of a text depends on the font's metrics and is not kept).
struct Shape {
  std::string kind;
  std::string colour;
  double width = 0;
  std::vector<double> coords;
  std::string text;

  std::string Describe() const {
    std::string s = kind + " " + colour + " w" + std::to_string(width);
    for (double c : coords) s += " " + std::to_string(std::lround(c * 100) / 100.0);
    return s + (text.empty() ? "" : " '" + text + "'");
  }
};

std::vector<double> Numbers(const QString& text) {
  std::vector<double> v;
  for (const QString& part : text.split(QRegularExpression("[ ,]+"), Qt::SkipEmptyParts))
    v.push_back(part.toDouble());
  return v;
}

std::vector<Shape> ShapesOf(const QByteArray& svg) {
  std::vector<Shape> shapes;
  QXmlStreamReader in(svg);
  std::vector<std::pair<std::string, double>> strokes;  // of the enclosing groups
  std::vector<std::string> fills;
  while (!in.atEnd()) {
    in.readNext();
    if (in.isEndElement() && in.name() == QStringLiteral("g")) {
      strokes.pop_back();
      fills.pop_back();
    }
    if (!in.isStartElement()) continue;
    const auto a = in.attributes();
    const std::string name = in.name().toString().toStdString();
    if (name == "g") {
      strokes.emplace_back(a.value("stroke").toString().toStdString(),
                           a.value("stroke-width").toString().toDouble());
      fills.push_back(a.value("fill").toString().toStdString());
      continue;
    }
    Shape s;
    s.kind = name;
    const auto stroke = strokes.empty() ? std::pair<std::string, double>{} : strokes.back();
    if (name == "polyline") {
      s.colour = stroke.first;
      s.width = stroke.second;
      s.coords = Numbers(a.value("points").toString());
    } else if (name == "rect") {
      s.colour = fills.back() != "none" ? fills.back() : stroke.first;
      s.coords = {a.value("x").toDouble(), a.value("y").toDouble(), a.value("width").toDouble(),
                  a.value("height").toDouble()};
    } else if (name == "circle") {
      s.colour = fills.back() + "/" + stroke.first;
      s.coords = {a.value("cx").toDouble(), a.value("cy").toDouble(), a.value("r").toDouble()};
    } else if (name == "text") {
      s.colour = a.value("fill").toString().toStdString();
      s.text = in.readElementText().toStdString();
    } else {
      continue;
    }
    shapes.push_back(std::move(s));
  }
  EXPECT_FALSE(in.hasError()) << in.errorString().toStdString();
  return shapes;
}

std::unique_ptr<TCase> Ran(bool robustness) {
  auto c = test::PlotFixtureBuilder().build();
  EXPECT_TRUE(CalculateCheckPassed(CalculateCheck(*c, nullptr)));
  TViewState view;
  TRunDlg dlg(*c, view);
  EXPECT_TRUE(robustness ? dlg.RobustnessOnItems() : dlg.RunCase());
  return c;
}

TPlot PlotOf(TPlotKind kind, const TCase& c) {
  TPlotResult r;
  switch (kind) {
    case TPlotKind::Item:
      r = ItemPlot(c, 2);
      break;
    case TPlotKind::DmDistribution:
      r = DmDistributionPlot(c, 2);
      break;
    case TPlotKind::Scores:
      r = ScoresPlot(c);
      break;
    case TPlotKind::Robustness:
      r = RobustnessPlot(c);
      break;
  }
  EXPECT_TRUE(r.Ok) << r.Message;
  return r.Plot;
}

std::filesystem::path GoldenPath(TPlotKind kind) {
  return test::SourceDir() / "tests" / "gui" / "plots" / "data" /
         (std::string(PlotKindWord(kind)) + ".svg");
}

TEST(PlotSvg, EveryKindHasTheElementsOfItsGoldenFile) {
  for (const TPlotKind kind :
       {TPlotKind::Item, TPlotKind::DmDistribution, TPlotKind::Scores, TPlotKind::Robustness}) {
    SCOPED_TRACE(PlotKindWord(kind));
    auto c = Ran(kind == TPlotKind::Robustness);
    const QByteArray svg = PlotSvg(PlotOf(kind, *c), kSize);
    if (std::getenv("ORVANE_WRITE_GOLDEN")) {
      test::WriteFileBytes(GoldenPath(kind), svg.toStdString());
      continue;
    }
    const auto got = ShapesOf(svg);
    const auto want = ShapesOf(QByteArray::fromStdString(test::ReadFileBytes(GoldenPath(kind))));
    ASSERT_FALSE(want.empty());
    // Coordinates within a twentieth of a pixel: the values drawn may move in
    // their last bits, the picture does not.
    for (std::size_t i = 0; i < std::min(got.size(), want.size()); ++i) {
      const Shape& g = got[i];
      const Shape& w = want[i];
      bool same = g.kind == w.kind && g.colour == w.colour && g.width == w.width &&
                  g.text == w.text && g.coords.size() == w.coords.size();
      for (std::size_t k = 0; same && k < g.coords.size(); ++k)
        same = std::fabs(g.coords[k] - w.coords[k]) <= 0.05;
      ASSERT_TRUE(same) << "element " << i << ": " << g.Describe()
                        << "\n  golden: " << w.Describe();
    }
    EXPECT_EQ(got.size(), want.size());
  }
}

// The frames of the panels: the rectangles drawn in the frame colour.
std::vector<QRectF> Frames(const std::vector<Shape>& shapes) {
  std::vector<QRectF> frames;
  for (const Shape& s : shapes)
    if (s.kind == "rect" && s.colour == "#5a5a5a")
      frames.emplace_back(s.coords[0], s.coords[1], s.coords[2], s.coords[3]);
  return frames;
}

std::vector<const Shape*> Lines(const std::vector<Shape>& shapes, const std::string& colour,
                                double width) {
  std::vector<const Shape*> lines;
  for (const Shape& s : shapes)
    if (s.kind == "polyline" && s.colour == colour && std::fabs(s.width - width) < 1e-6)
      lines.push_back(&s);
  return lines;
}

double LogFraction(double v, double low, double high) {
  return (std::log(v) - std::log(low)) / (std::log(high) - std::log(low));
}

TEST(PlotSvg, TheItemPlotPutsTheRealisationAndTheRangesWhereTheValuesAre) {
  auto c = Ran(false);
  const TPlot plot = PlotOf(TPlotKind::Item, *c);
  const auto shapes = ShapesOf(PlotSvg(plot, kSize));
  const auto frames = Frames(shapes);
  ASSERT_EQ(frames.size(), 1u);
  const QRectF f = frames[0];
  // S2's range by hand: its experts span 0.125 .. 2.5, overshoot 0.1 on the
  // log scale.
  const double w = 0.1 * std::log(2.5 / 0.125);
  const double low = std::exp(std::log(0.125) - w), high = std::exp(std::log(2.5) + w);
  const auto realisation = Lines(shapes, "#2ca02c", 1.8);
  ASSERT_EQ(realisation.size(), 1u);
  const double x = f.left() + LogFraction(0.75, low, high) * f.width();
  EXPECT_NEAR(realisation[0]->coords[0], x, 0.01);
  EXPECT_NEAR(realisation[0]->coords[2], x, 0.01);
  EXPECT_NEAR(realisation[0]->coords[1], f.top(), 0.01);
  EXPECT_NEAR(realisation[0]->coords[3], f.bottom(), 0.01);
  // Expert B's range (row 2 of 4): 0.125 .. 1.5; the DM's (row 4) in red.
  const auto experts = Lines(shapes, "#1f77b4", 2.5);
  ASSERT_EQ(experts.size(), 3u);
  const double rowB = f.bottom() - (2 - 4.5) / (0.5 - 4.5) * f.height();
  EXPECT_NEAR(experts[1]->coords[0], f.left() + LogFraction(0.125, low, high) * f.width(), 0.01);
  EXPECT_NEAR(experts[1]->coords[2], f.left() + LogFraction(1.5, low, high) * f.width(), 0.01);
  EXPECT_NEAR(experts[1]->coords[1], rowB, 0.01);
  const auto dm = Lines(shapes, "#d62728", 4);
  ASSERT_EQ(dm.size(), 1u);
  const TAssessRec* d = AssessmentOf(*c, 4, 2);
  EXPECT_NEAR(dm[0]->coords[0], f.left() + LogFraction(d->Values[1], low, high) * f.width(), 0.01);
  EXPECT_NEAR(dm[0]->coords[1], f.bottom() - (4 - 4.5) / (0.5 - 4.5) * f.height(), 0.01);
  // The inner marks: three short strokes on each range, 15 marks and ends.
  EXPECT_EQ(Lines(shapes, "#1f77b4", 2).size(), 3u * (2 + 3));
}

TEST(PlotSvg, TheDmCurveRunsFromTheFootOfTheRangeToItsTop) {
  auto c = Ran(false);
  const auto shapes = ShapesOf(PlotSvg(PlotOf(TPlotKind::DmDistribution, *c), kSize));
  const QRectF f = Frames(shapes).at(0);
  const auto curve = Lines(shapes, "#d62728", 2.5);
  ASSERT_EQ(curve.size(), 1u);
  const auto& p = curve[0]->coords;
  ASSERT_EQ(p.size(), 14u);  // seven points
  EXPECT_NEAR(p[0], f.left(), 0.01);
  EXPECT_NEAR(p[1], f.bottom(), 0.01);
  EXPECT_NEAR(p[12], f.right(), 0.01);
  EXPECT_NEAR(p[13], f.top(), 0.01);
  EXPECT_NEAR(p[7], f.bottom() - 0.5 * f.height(), 0.01);  // the median at 0.5
  // The experts' curves are faint: drawn with a translucent pen.
  int faint = 0;
  for (const Shape& s : shapes) faint += s.kind == "polyline" && s.width == 1.2;
  EXPECT_EQ(faint, 3);
}

TEST(PlotSvg, TheSignificanceLevelLineLiesAtItsCalibration) {
  auto c = Ran(false);
  const TPlot plot = PlotOf(TPlotKind::Scores, *c);
  const auto shapes = ShapesOf(PlotSvg(plot, kSize));
  const QRectF f = Frames(shapes).at(0);
  const auto level = Lines(shapes, "#7f7f7f", 1.8);
  ASSERT_EQ(level.size(), 1u);
  const double alpha = c->Settings.SigLevelInForce;
  ASSERT_GT(alpha, 0);
  const double y = f.bottom() - LogFraction(alpha, plot.Panels[0].Y.Low, 1.0) * f.height();
  EXPECT_NEAR(level[0]->coords[1], y, 0.01);
  EXPECT_NEAR(level[0]->coords[3], y, 0.01);
  // Four points: three expert circles and the DM's square (the legend's dot
  // lies below the frame).
  int circles = 0;
  for (const Shape& s : shapes)
    circles += s.kind == "circle" && f.contains(QPointF(s.coords[0], s.coords[1]));
  EXPECT_EQ(circles, 3);
  // Expert A's circle at its information and calibration.
  const TExpertRec& a = *c->Experts[1];
  for (const Shape& s : shapes) {
    if (s.kind != "circle") continue;
    const double x = f.left() + a.MeanInfoRealiz / plot.Panels[0].X.High * f.width();
    if (std::fabs(s.coords[0] - x) > 0.01) continue;
    EXPECT_NEAR(s.coords[1],
                f.bottom() - LogFraction(a.Calibration, plot.Panels[0].Y.Low, 1.0) * f.height(),
                0.01);
  }
}

TEST(PlotSvg, TheRobustnessPanelsShareTheirColumns) {
  auto c = Ran(true);
  const TPlot plot = PlotOf(TPlotKind::Robustness, *c);
  const auto shapes = ShapesOf(PlotSvg(plot, kSize));
  const auto frames = Frames(shapes);
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[0].left(), frames[1].left());
  EXPECT_EQ(frames[0].width(), frames[1].width());
  EXPECT_LT(frames[0].bottom(), frames[1].top());
  // The full DM's calibration, dashed across the upper panel.
  const auto full = Lines(shapes, "#d62728", 1.8);
  ASSERT_EQ(full.size(), 1u);
  const double y =
      frames[0].bottom() -
      LogFraction(c->Experts[4]->Calibration, plot.Panels[0].Y.Low, 1.0) * frames[0].height();
  EXPECT_NEAR(full[0]->coords[1], y, 0.01);
  // The column labels once, under the lower panel only.
  int labels = 0;
  for (const Shape& s : shapes) labels += s.kind == "text" && s.text == "S2";
  EXPECT_EQ(labels, 1);
  // Every point of the lower panel sits on its column: (k - 1/2) / 3 of the width.
  int placed = 0;
  for (const Shape& s : shapes) {
    if (s.kind != "circle" || s.coords[1] < frames[1].top() || s.coords[1] > frames[1].bottom() + 1)
      continue;
    const double column = (s.coords[0] - frames[1].left()) / frames[1].width() * 3 + 0.5;
    EXPECT_NEAR(column, std::round(column), 1e-4);  // SVG numbers have 6 digits
    ++placed;
  }
  EXPECT_EQ(placed, 6);
}

// No label hides a point's mark, a reference line or another label: on the
// example case, where the DM copies AHansen and the significance level runs
// just above EVargas, and on a fixture whose points all coincide.
TEST(PlotLabels, NoLabelCoversAMarkALineOrAnotherLabel) {
  std::vector<std::pair<std::string, TPlot>> plots;
  {
    auto c = std::make_unique<TCase>();
    ASSERT_TRUE(LoadCasePair(*c, (test::SourceDir() / "examples" / "reactor").string()).ok());
    ASSERT_TRUE(CalculateCheckPassed(CalculateCheck(*c, nullptr)));
    TViewState view;
    TRunDlg dlg(*c, view);
    ASSERT_TRUE(dlg.RunCase());
    plots.emplace_back("example scores", ScoresPlot(*c).Plot);
    plots.emplace_back("example dm", DmDistributionPlot(*c, PlotItemSlot(*c, "")).Plot);
  }
  auto c = Ran(false);
  plots.emplace_back("fixture scores", PlotOf(TPlotKind::Scores, *c));
  TPlot crowded = PlotOf(TPlotKind::Scores, *c);
  for (TPlotPoint& p : crowded.Panels[0].Points) p = crowded.Panels[0].Points[0];
  plots.emplace_back("coinciding points", crowded);
  for (const auto& [name, plot] : plots) {
    SCOPED_TRACE(name);
    const QSizeF page(kSize);
    const auto marks = MarkBoxes(plot, page);
    const auto labels = PlacedLabels(plot, page);
    std::size_t checked = 0;
    for (const auto& panel : labels) {
      for (std::size_t i = 0; i < panel.size(); ++i) {
        const QRectF& box = panel[i].Box;
        for (const QRectF& m : marks) EXPECT_FALSE(box.intersects(m)) << panel[i].Text;
        for (std::size_t j = i + 1; j < panel.size(); ++j)
          EXPECT_FALSE(box.intersects(panel[j].Box)) << panel[i].Text << " and " << panel[j].Text;
        ++checked;
      }
    }
    EXPECT_GE(checked, 4u);
  }
}

TEST(PlotFiles, PngSvgAndPdfFromTheFileName) {
  EXPECT_EQ(PlotFormatOf("a/b.png"), "png");
  EXPECT_EQ(PlotFormatOf("PLOT.SVG"), "svg");
  EXPECT_EQ(PlotFormatOf("figure.pdf"), "pdf");
  EXPECT_EQ(PlotFormatOf("x.jpg"), "");
  EXPECT_EQ(PlotFormatOf("dir.png/x"), "");
  auto c = Ran(false);
  const QByteArray png = PlotPng(PlotOf(TPlotKind::Scores, *c), kSize);
  ASSERT_GT(png.size(), 8);
  EXPECT_EQ(png.left(8), QByteArray("\x89PNG\r\n\x1a\n", 8));
  QImage image;
  ASSERT_TRUE(image.loadFromData(png, "PNG"));
  EXPECT_EQ(image.size(), kSize);
  // A one-page vector PDF as large in points as the plot in pixels: its text
  // is text and its lines are paths, with no picture inside.
  const QByteArray pdf = PlotPdf(PlotOf(TPlotKind::Scores, *c), kSize);
  ASSERT_GT(pdf.size(), 5);
  EXPECT_EQ(pdf.left(5), QByteArray("%PDF-"));
  EXPECT_NE(pdf.indexOf("/MediaBox [0 0 900.000000 600.000000]"), -1);
  EXPECT_EQ(pdf.indexOf("/Subtype /Image"), -1);
  EXPECT_NE(pdf.indexOf("/Font"), -1);
}

}  // namespace
}  // namespace orvane::plots
