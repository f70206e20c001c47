// The data of the plots: for each plot its panels, each with its two axes and
// what lies in them (ranges with marks, curves, points and reference lines),
// in the units of the data. The drawing (in the desktop program and the batch
// program's plot command) maps them onto the page and only draws.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "case/Globals.h"
#include "engine/CrossValidation.h"
#include "engine/LeaveOut.h"

namespace orvane {

// What a drawn element stands for; the drawing gives each its colour.
enum class TPlotRole {
  Expert,         // an expert's range, curve or point
  DecisionMaker,  // a decision maker's
  Realisation,    // the realisation of a seed item
  SigLevel,       // the significance level in force
  FullDm,         // the full run's decision maker, beside the reduced ones
  ReducedDm,      // the decision maker of a run with records left out
  SeedInfo,       // the relative information over the seed items
  TotalInfo,      // the relative information over all items
  Median,         // the median of a series, beside its mean
  Reference,      // a line of reference (a ratio of 1)
};

struct TPlotTick {
  double Value = 0;
  std::string Label;
};

struct TPlotAxis {
  std::string Title;
  // The ends of the axis; Low is drawn left (x) or at the bottom (y). Low may
  // be above High: a list of rows runs from the top down.
  double Low = 0;
  double High = 1;
  bool Log = false;         // logarithmic (both ends above 0)
  bool Categories = false;  // the ticks name rows or columns at whole positions
  std::vector<TPlotTick> Ticks;

  // Where v lies from Low (0) to High (1), by its logarithm on a log axis;
  // outside 0 .. 1 when v lies beyond an end; NaN for v <= 0 on a log axis.
  double Fraction(double v) const;
};

// A horizontal range in a list of rows: from `From` to `To` on the x axis at
// row `Row` (a whole position of the y axis), with a mark at each of `Marks`.
struct TPlotRange {
  double Row = 0;
  double From = 0, To = 0;
  std::vector<double> Marks;
  TPlotRole Role = TPlotRole::Expert;
  std::string Label;
};

// A polyline through the points in order; Faint curves lie behind the others.
struct TPlotCurve {
  std::vector<std::pair<double, double>> Points;
  TPlotRole Role = TPlotRole::Expert;
  bool Faint = false;
  std::string Label;
};

// A marked point with its label. A value beyond the y axis (a calibration of 0
// on a log axis) is drawn at the axis's end and Clipped says so.
struct TPlotPoint {
  double X = 0, Y = 0;
  TPlotRole Role = TPlotRole::Expert;
  std::string Label;
  bool Clipped = false;
};

// A line across the panel at `At` on the x axis (Vertical) or the y axis.
struct TPlotLine {
  bool Vertical = true;
  double At = 0;
  TPlotRole Role = TPlotRole::Realisation;
  std::string Label;
};

struct TPlotPanel {
  std::string Title;
  TPlotAxis X, Y;
  std::vector<TPlotRange> Ranges;
  std::vector<TPlotCurve> Curves;
  std::vector<TPlotPoint> Points;
  std::vector<TPlotLine> Lines;
};

// How a legend entry shows its role: as the plot draws it.
enum class TLegendMark { Line, Dot, Square };

struct TLegendEntry {
  TPlotRole Role = TPlotRole::Expert;
  std::string Text;
  TLegendMark Mark = TLegendMark::Line;
};

struct TPlot {
  std::string Title;
  std::string Subtitle;
  std::vector<TPlotPanel> Panels;
  std::vector<TLegendEntry> Legend;
  // What the plot could not show, one line each.
  std::vector<std::string> Notes;
  // Small print at the foot: the case, the settings, the program's version.
  std::string Caption;
};

// A plot, or the message that says why there is none.
struct TPlotResult {
  bool Ok = false;
  std::string Message;
  TPlot Plot;
};

// The plots of a case's results; the cross-validation curve of an analysis
// (CrossValCurvePlot) is drawn apart from them.
enum class TPlotKind { Item, DmDistribution, Scores, Robustness };

// "item", "dm", "scores", "robustness": the words of the batch program.
const char* PlotKindWord(TPlotKind kind);

// --- Axes ----------------------------------------------------------------------------
// Ticks at 1, 2 or 5 times a power of ten, about `count` of them, within
// low .. high.
std::vector<TPlotTick> LinearTicks(double low, double high, int count = 5);
// Ticks at the powers of ten within low .. high (low > 0); over less than
// three decades also at 2 and 5 times them.
std::vector<TPlotTick> LogTicks(double low, double high);
// The label of a tick value: at most 4 significant digits, "." decimals.
std::string TickLabel(double v);

// --- The plots of a case after a run ----------------------------------------------------
// The item in slot `item`: every expert's range from its first to its last
// quantile with a mark at each inner quantile, then every decision maker's, on
// the item's intrinsic range (a log axis for a LOG item), with the realisation.
TPlotResult ItemPlot(const TCase& c, int item);

// The newest decision maker's cumulative distribution for the item in slot
// `item`: piecewise linear between its quantiles on the working scale, from 0
// at the intrinsic range's low end to 1 at its high end; each expert's the same
// way, faint, behind it; the realisation.
TPlotResult DmDistributionPlot(const TCase& c, int item);

// Every expert's calibration (log axis) against its mean information over
// the seed items, the decision makers marked, the significance level in force.
TPlotResult ScoresPlot(const TCase& c);

// After a robustness analysis: for each left-out expert or seed item the
// reduced DM's calibration (log axis, with the full DM's as a line) and its
// relative information to the full DM over all items and the seed items.
TPlotResult RobustnessPlot(const TCase& c);

// The same for a leave-k-out analysis: one column per set left out (its ids
// joined by "+"), against the full run's DM.
// Up to kMostSetColumns sets, one column per set; past that, one row per
// record with the spread (lowest, quartiles, median, highest) of the sets
// that leave it out.
inline constexpr std::size_t kMostSetColumns = 60;
TPlotResult LeaveOutPlot(const TLeaveOut& l, const std::string& fullId, float fullCalibration);

// The unit of an item as its full name ends in it: "[per demand]" gives
// "per demand"; "" when the name ends in no brackets.
std::string ItemUnit(const TItemRec& item);

// The item slot whose id is `id` (compared as ids are), 0 when none; with an
// empty id the first seed item, else the first item.
int PlotItemSlot(const TCase& c, const std::string& id);

// --- Cross-validation ---------------------------------------------------------------
// The ratios performance / equal against the training size: mean and median
// of the combined score, means of calibration and information, with the line
// of a ratio of 1.
TPlotResult CrossValCurvePlot(const TCrossValidation& cv);

}  // namespace orvane
