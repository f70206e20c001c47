/*
 * Turns the results held in a case, a leave-k-out analysis or a cross-validation into plot
 * descriptions: panels with axes, ticks, ranges, curves, points, legends and notes, with no
 * drawing done here. A plot builder first tests whether its data are there and answers with a
 * refusal message if not; otherwise it fills the panels and hands the plot over in a successful
 * result. Values are gathered before their axis is made, and points go on a logarithmic axis after
 * it, because clipping needs the finished low end. Experts fill the slots from 1 to ExpertCount
 * and the decision makers follow without a gap, so one loop can run over both. The inputs are read
 * and not changed.
 */
#include "reports/PlotData.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "case/CLocale.h"
#include "case/Utils.h"
#include "engine/RunSummary.h"

namespace orvane {

namespace {

// The answer of TPlotAxis::Fraction for a value with no place on its axis; AddRealisation tests
// for it with isnan.
constexpr double NotANumber = std::numeric_limits<double>::quiet_NaN();

std::string Trimmed(std::string_view s) { return std::string(TrimSpaces(s)); }

std::string IdOf(const TExpertRec& x) { return Trimmed(x.Id.str()); }
std::string IdOf(const TItemRec& item) { return Trimmed(item.Id.str()); }

// Ok is left at its default here; Made is the one that sets it.
TPlotResult Refused(std::string message) {
  TPlotResult r;
  r.Message = std::move(message);
  return r;
}

TPlotResult Made(TPlot plot) {
  TPlotResult r;
  r.Ok = true;
  r.Plot = std::move(plot);
  return r;
}

// The newest decision maker sits in the slot right after the experts. Null when there are no
// experts, when that slot would lie past the last one, or when it is empty; the plots take null to
// mean that no run has been made.
const TExpertRec* NewestDm(const TCase& c) {
  if (c.ExpertCount <= 0 || c.ExpertCount + 1 > MaxExpertSlots) return nullptr;
  return c.Experts[c.ExpertCount + 1].get();
}

// The decision makers, newest first, as they follow the experts.
int DmCount(const TCase& c) {
  int n = 0;
  // The bound is tested before the slot is read, and the first empty slot ends the count. With 3
  // experts and slots 4 and 5 filled the result is 2.
  for (int s = c.ExpertCount + 1; c.ExpertCount > 0 && s <= MaxExpertSlots && c.Experts[s]; ++s)
    ++n;
  return n;
}

constexpr const char* NoRunMessage = "The plots show the results of a run: run the case first";

// The plots of a run's own scores cannot follow a robustness analysis, which
// leaves the scores of its last reduced run in the expert records.
bool AfterRobustness(const TCase& c) {
  const TExpertRec* dm = NewestDm(c);
  return dm != nullptr && dm->DmSettings.RobustnessDone;
}

// The item's axis: its intrinsic range, logarithmic for a LOG item, titled
// with the item's unit.
TPlotAxis ItemAxis(const TItemRec& item) {
  // Callers ask ItemAxisProblem first: an empty range, or a logarithmic one that reaches 0, would
  // get no ticks here.
  TPlotAxis x;
  x.Log = IsLogScale(item.Scale.str());
  x.Low = item.IntrinsicLow;
  x.High = item.IntrinsicHigh;
  const std::string unit = ItemUnit(item);
  x.Title = IdOf(item) + (unit.empty() ? "" : " [" + unit + "]") + " over its intrinsic range" +
            (x.Log ? " (LOG scale)" : "");
  x.Ticks = x.Log ? LogTicks(x.Low, x.High) : LinearTicks(x.Low, x.High);
  return x;
}

// Why an item cannot be drawn: no run gave it a range, or its range has no
// place on its axis.
std::string ItemAxisProblem(const TItemRec& item) {
  const bool log = IsLogScale(item.Scale.str());
  // Written as a negated comparison so that a NaN bound is refused as well as an empty or reversed
  // range.
  if (!(item.IntrinsicHigh > item.IntrinsicLow))
    return "Item " + IdOf(item) + " has no intrinsic range: run the case first";
  if (log && !(item.IntrinsicLow > 0))
    return "Item " + IdOf(item) + " has no intrinsic range above 0 for its logarithmic axis";
  return {};
}

// Folds three cases into one null: no record, a record with no item, and a record marked invalid.
// Callers then need a single test before they read Values.
const TAssessRec* ValidAssessment(const TCase& c, int e, int item) {
  const TAssessRec* a = AssessmentOf(c, e, item);
  return a != nullptr && a->Item != nullptr && a->Valid ? a : nullptr;
}

// Needs the finished X axis of the panel. A realisation outside the intrinsic range still gets its
// line, as Fraction then gives a number below 0 or above 1; on a logarithmic axis a realisation at
// or below 0 gives NaN and becomes a note instead.
void AddRealisation(const TItemRec& item, const TPlotAxis& x, TPlotPanel& p,
                    std::vector<std::string>& notes) {
  if (!IsSeedItem(item)) return;
  const std::string text = "realisation " + TickLabel(item.Realization);
  if (std::isnan(x.Fraction(item.Realization))) {
    notes.push_back("The " + text + " has no place on the logarithmic axis");
    return;
  }
  p.Lines.push_back({true, item.Realization, TPlotRole::Realisation, text});
}

// Callers pass the opposite of their onExperts flag. The result can be NaN, which RobustnessPanels
// tells apart from a calibration of 0.
double ReducedCalibration(const TRobustRec& r, bool onItems) {
  return RobustCalibration(r, onItems);
}

// A log axis for calibration-like values in 0 .. 1: from the decade at or
// below the smallest positive value (and the level, when there is one) to 1.
TPlotAxis CalibrationAxis(const std::vector<double>& values, std::string title) {
  // Starting at 1 covers an empty list and one with no positive value. Zeros, negative values and
  // NaN are passed over, as they have no logarithm to set the low end by.
  double least = 1;
  for (const double v : values)
    if (v > 0 && std::isfinite(v)) least = std::min(least, v);
  TPlotAxis y;
  y.Log = true;
  y.Title = std::move(title);
  y.High = 1;
  // Rounds down to a whole decade: a least value of 0.03 has a logarithm of about -1.52, floored
  // to -2, so the axis starts at 0.01.
  y.Low = std::pow(10.0, std::floor(std::log10(least)));
  // With a least value of 1 both ends would be 1 and Fraction would divide by zero; the axis then
  // runs from 0.1 to 1.
  if (y.Low >= y.High) y.Low = y.High / 10;
  y.Ticks = LogTicks(y.Low, y.High);
  return y;
}

// Places a point on a log axis; a value at or below 0 (or beyond the low
// end) goes to the low end, marked as clipped.
TPlotPoint OnLogAxis(double x, double y, const TPlotAxis& axis, TPlotRole role, std::string label) {
  TPlotPoint p{x, y, role, std::move(label), false};
  // The negated test also catches NaN, which would pass a plain "less than" unnoticed.
  if (!(y >= axis.Low)) {
    p.Y = axis.Low;
    p.Clipped = true;
  }
  return p;
}

// The smallest value of a round series that is not below v: 0.37 has the step 0.1, 3 steps fall
// short, and 4 steps give 0.4. Zero, a negative value and NaN give 1, so that an axis built on the
// result keeps a length.
double NiceCeiling(double v) {
  if (!(v > 0)) return 1;
  const double step = std::pow(10.0, std::floor(std::log10(v)));
  for (const double m : {1.0, 1.2, 1.5, 2.0, 2.5, 3.0, 4.0, 5.0, 6.0, 8.0, 10.0})
    if (m * step >= v) return m * step;
  return 10 * step;
}

// The 5 percent keeps the highest value off the edge: 2 becomes 2.1 and the axis ends at 2.5. When
// the highest value is 0 the axis runs from 0 to 1.
TPlotAxis ValueAxis(double high, std::string title) {
  TPlotAxis a;
  a.Title = std::move(title);
  a.Low = 0;
  a.High = NiceCeiling(high * 1.05);
  a.Ticks = LinearTicks(a.Low, a.High);
  return a;
}

// Columns named by the records left out, at 1, 2, ...
TPlotAxis CategoryAxis(const std::vector<std::string>& names, std::string title) {
  TPlotAxis a;
  a.Title = std::move(title);
  a.Categories = true;
  // Half a column of margin on both sides: three names give an axis from 0.5 to 3.5 with ticks at
  // 1, 2 and 3. The points and rows placed on it must count from 1 in the order of the names.
  a.Low = 0.5;
  a.High = static_cast<double>(names.size()) + 0.5;
  for (std::size_t i = 0; i < names.size(); ++i)
    a.Ticks.push_back({static_cast<double>(i + 1), names[i]});
  return a;
}

}  // namespace

// The place of a value along the axis, 0 at Low and 1 at High, not clamped outside them. Low may
// be the larger end, which turns the axis over: from 3.5 to 0.5 the value 1 lies at 2.5 / 3, about
// 0.83. On a logarithmic axis from 0.01 to 1 the value 0.1 lies at 0.5.
double TPlotAxis::Fraction(double v) const {
  if (Log) {
    if (!(v > 0) || !(Low > 0) || !(High > 0)) return NotANumber;
    return (std::log(v) - std::log(Low)) / (std::log(High) - std::log(Low));
  }
  return (v - Low) / (High - Low);
}

const char* PlotKindWord(TPlotKind kind) {
  switch (kind) {
    case TPlotKind::Item:
      return "item";
    case TPlotKind::DmDistribution:
      return "dm";
    case TPlotKind::Scores:
      return "scores";
    case TPlotKind::Robustness:
      return "robustness";
  }
  // Reached by a value that is none of the kinds above.
  return "";
}

std::string TickLabel(double v) {
  // Also catches negative zero, which the format would print as "-0".
  if (v == 0) return "0";
  return CFormat("%.4g", v);
}

// Ticks at whole multiples of 1, 2, 5 or 10 times a power of ten, the step being the first that is
// not below the range divided by `count`. From 0 to 7 with a count of 5 the raw step is 1.4, so
// the step is 2 and the ticks are 0, 2, 4 and 6. An empty, reversed or infinite range gives none.
std::vector<TPlotTick> LinearTicks(double low, double high, int count) {
  std::vector<TPlotTick> ticks;
  if (!(high > low) || !std::isfinite(low) || !std::isfinite(high)) return ticks;
  const double raw = (high - low) / std::max(1, count);
  const double power = std::pow(10.0, std::floor(std::log10(raw)));
  double step = power;
  for (const double m : {1.0, 2.0, 5.0, 10.0}) {
    step = m * power;
    if (step >= raw) break;
  }
  // The small allowance keeps a tick at the low end when rounding puts low / step just above a
  // whole number; the test in the loop does the same for the high end.
  const double first = std::ceil(low / step - 1e-9);
  for (double k = first;; k += 1) {
    // Multiplied afresh from k rather than summed up, so that rounding errors do not build up
    // along the axis.
    double v = k * step;
    if (v > high + step * 1e-9) break;
    // A low end less than one step below 0 makes ceil return negative zero; this turns it into a
    // plain 0.
    if (std::fabs(v) < step * 1e-9) v = 0;
    ticks.push_back({v, TickLabel(v)});
  }
  return ticks;
}

// Ticks at the decades, with 2 and 5 times them added when the range is shorter than three
// decades. From 0.01 to 1 that gives 0.01, 0.02, 0.05, 0.1, 0.2, 0.5 and 1; from 0.0001 to 1 just
// the five decades. A narrow range such as 2.5 to 4 can hold none of these values and then has no
// ticks.
std::vector<TPlotTick> LogTicks(double low, double high) {
  std::vector<TPlotTick> ticks;
  if (!(low > 0) || !(high > low) || !std::isfinite(high)) return ticks;
  // The decade below the low end is included because its multiples can lie inside the range: from
  // 0.03 the search starts at 0.01 and finds 0.05. What falls outside is dropped in the loop.
  const int first = static_cast<int>(std::floor(std::log10(low)));
  const int last = static_cast<int>(std::ceil(std::log10(high)));
  const bool fine = std::log10(high) - std::log10(low) < 3;
  for (int e = first; e <= last; ++e) {
    for (const double m : {1.0, 2.0, 5.0}) {
      if (m != 1.0 && !fine) continue;
      const double v = m * std::pow(10.0, e);
      if (v < low * (1 - 1e-9) || v > high * (1 + 1e-9)) continue;
      ticks.push_back({v, TickLabel(v)});
    }
  }
  return ticks;
}

// The unit is the text in the last pair of brackets, and the name must end with it: "Flow [m3/s]"
// gives "m3/s", while a name with text after the bracket gives an empty unit.
std::string ItemUnit(const TItemRec& item) {
  const std::string name = Trimmed(item.FullName.str());
  if (name.empty() || name.back() != ']') return {};
  const std::size_t open = name.rfind('[');
  if (open == std::string::npos) return {};
  // The 2 stands for the two brackets. The name ends in "]", so the "[" found is at least one
  // place before it and the length cannot go below 0; "[]" gives an empty unit.
  return Trimmed(name.substr(open + 1, name.size() - open - 2));
}

// A blank id picks the first seed item, or item 1 when there is no seed item. The result 0 means
// not found, and ItemPlot and DmDistributionPlot refuse it as no such item.
int PlotItemSlot(const TCase& c, const std::string& id) {
  const std::string wanted = Trimmed(id);
  if (wanted.empty()) {
    for (int i = 1; i <= MaxItems && c.Items[i]; ++i)
      if (IsSeedItem(*c.Items[i])) return i;
    return c.Items[1] ? 1 : 0;
  }
  for (int i = 1; i <= MaxItems && c.Items[i]; ++i)
    if (SameId(IdOf(*c.Items[i]), wanted)) return i;
  return 0;
}

// One row per expert and decision maker with a valid assessment, spanning the first to the last
// quantile. Someone without one gets a note and no row, so the rows stay numbered without gaps.
TPlotResult ItemPlot(const TCase& c, int item) {
  if (NewestDm(c) == nullptr) return Refused(NoRunMessage);
  if (item < 1 || item > MaxItems || !c.Items[item]) return Refused("No such item");
  const TItemRec& it = *c.Items[item];
  if (const std::string problem = ItemAxisProblem(it); !problem.empty()) return Refused(problem);
  const int n = c.Quantiles.Count;
  TPlot plot;
  plot.Title = "Item " + IdOf(it) + ": the experts' and the decision makers' ranges";
  plot.Subtitle = Trimmed(it.FullName.str());
  TPlotPanel p;
  p.X = ItemAxis(it);
  std::vector<std::string> rows;
  const int dms = DmCount(c);
  for (int e = 1; e <= c.ExpertCount + dms; ++e) {
    const TExpertRec& x = *c.Experts[e];
    const bool isDm = e > c.ExpertCount;
    const TAssessRec* a = ValidAssessment(c, e, item);
    if (a == nullptr) {
      plot.Notes.push_back(IdOf(x) + " has no valid assessment of " + IdOf(it));
      continue;
    }
    rows.push_back(IdOf(x));
    TPlotRange r;
    // Taken after the name is added, so the first row is 1 and matches the tick that CategoryAxis
    // gives that name.
    r.Row = static_cast<double>(rows.size());
    r.From = a->Values[1];
    r.To = a->Values[static_cast<std::size_t>(n)];
    // Values count from 1; the first and last quantile are the ends of the range already, so with
    // three quantiles just the second is marked.
    for (int k = 2; k < n; ++k) r.Marks.push_back(a->Values[static_cast<std::size_t>(k)]);
    r.Role = isDm ? TPlotRole::DecisionMaker : TPlotRole::Expert;
    r.Label = IdOf(x);
    p.Ranges.push_back(std::move(r));
  }
  // The rows from the top down: the first expert at the top.
  p.Y = CategoryAxis(rows, "");
  std::swap(p.Y.Low, p.Y.High);
  AddRealisation(it, p.X, p, plot.Notes);
  plot.Legend = {{TPlotRole::Expert, "expert: first to last quantile, the inner ones marked"},
                 {TPlotRole::DecisionMaker, "decision maker"}};
  if (IsSeedItem(it)) plot.Legend.push_back({TPlotRole::Realisation, "realisation"});
  plot.Panels.push_back(std::move(p));
  return Made(std::move(plot));
}

// Unlike ItemPlot this shows the newest decision maker alone, and refuses when it has no valid
// assessment. An expert without one is left out with no note.
TPlotResult DmDistributionPlot(const TCase& c, int item) {
  const TExpertRec* dm = NewestDm(c);
  if (dm == nullptr) return Refused(NoRunMessage);
  if (item < 1 || item > MaxItems || !c.Items[item]) return Refused("No such item");
  const TItemRec& it = *c.Items[item];
  if (const std::string problem = ItemAxisProblem(it); !problem.empty()) return Refused(problem);
  const TAssessRec* d = ValidAssessment(c, c.ExpertCount + 1, item);
  if (d == nullptr)
    return Refused("The decision maker " + IdOf(*dm) + " has no valid assessment of " + IdOf(it));
  const int n = c.Quantiles.Count;
  // The curve starts at 0 at the low end of the intrinsic range and reaches 1 at its high end,
  // with the quantiles between: levels of 5, 50 and 95 percent give five points.
  auto cdf = [&](const TAssessRec& a) {
    std::vector<std::pair<double, double>> pts;
    pts.emplace_back(it.IntrinsicLow, 0.0);
    for (int k = 1; k <= n; ++k)
      pts.emplace_back(a.Values[static_cast<std::size_t>(k)],
                       c.Quantiles.Levels[static_cast<std::size_t>(k)]);
    pts.emplace_back(it.IntrinsicHigh, 1.0);
    return pts;
  };
  TPlot plot;
  plot.Title = "Item " + IdOf(it) + ": cumulative distribution of the decision maker " + IdOf(*dm);
  plot.Subtitle = Trimmed(it.FullName.str());
  TPlotPanel p;
  p.X = ItemAxis(it);
  p.Y.Title = "Cumulative probability";
  p.Y.Low = 0;
  p.Y.High = 1;
  p.Y.Ticks = LinearTicks(0, 1);
  for (int e = 1; e <= c.ExpertCount; ++e) {
    const TAssessRec* a = ValidAssessment(c, e, item);
    if (a == nullptr) continue;
    p.Curves.push_back({cdf(*a), TPlotRole::Expert, true, IdOf(*c.Experts[e])});
  }
  p.Curves.push_back({cdf(*d), TPlotRole::DecisionMaker, false, IdOf(*dm)});
  AddRealisation(it, p.X, p, plot.Notes);
  plot.Legend = {{TPlotRole::DecisionMaker, "decision maker " + IdOf(*dm)},
                 {TPlotRole::Expert, "experts"}};
  if (IsSeedItem(it)) plot.Legend.push_back({TPlotRole::Realisation, "realisation"});
  plot.Panels.push_back(std::move(p));
  return Made(std::move(plot));
}

// Runs over the records twice: the first pass finds the extent of both axes, the second places the
// points, as clipping a calibration needs the low end of the finished axis.
TPlotResult ScoresPlot(const TCase& c) {
  if (NewestDm(c) == nullptr) return Refused(NoRunMessage);
  if (AfterRobustness(c))
    return Refused(
        "After a robustness analysis the experts' records hold the scores of its last reduced "
        "run: RUN again for the scores plot");
  const int dms = DmCount(c);
  const float level = c.Settings.SigLevelInForce;
  std::vector<double> calibrations;
  double mostInfo = 0;
  for (int e = 1; e <= c.ExpertCount + dms; ++e) {
    calibrations.push_back(c.Experts[e]->Calibration);
    mostInfo = std::max(mostInfo, static_cast<double>(c.Experts[e]->MeanInfoRealiz));
  }
  // Counted in so that the line of the level lies within the axis even when it is below every
  // calibration. A level of 0 has no place on a logarithmic axis and is told in a note instead.
  if (level > 0) calibrations.push_back(level);
  TPlot plot;
  plot.Title = "Calibration against mean information over the seed items";
  TPlotPanel p;
  p.X = ValueAxis(mostInfo, "Mean information over the seed items");
  p.Y = CalibrationAxis(calibrations, "Calibration");
  for (int e = 1; e <= c.ExpertCount + dms; ++e) {
    const TExpertRec& x = *c.Experts[e];
    const TPlotRole role = e > c.ExpertCount ? TPlotRole::DecisionMaker : TPlotRole::Expert;
    p.Points.push_back(OnLogAxis(x.MeanInfoRealiz, x.Calibration, p.Y, role, IdOf(x)));
    if (p.Points.back().Clipped)
      plot.Notes.push_back(IdOf(x) + " has calibration " + TickLabel(x.Calibration) +
                           ", drawn at the foot of the axis");
  }
  if (level > 0) {
    p.Lines.push_back(
        {false, level, TPlotRole::SigLevel, "significance level " + TickLabel(level)});
  } else {
    plot.Notes.push_back("The significance level in force is 0: no expert is cut off");
  }
  plot.Legend = {{TPlotRole::Expert, "expert", TLegendMark::Dot},
                 {TPlotRole::DecisionMaker, "decision maker", TLegendMark::Square},
                 {TPlotRole::SigLevel, "significance level in force"}};
  plot.Panels.push_back(std::move(p));
  return Made(std::move(plot));
}

namespace {

// The two panels of a robustness plot: one column per left-out record or set.
TPlot RobustnessPanels(std::string title, const std::vector<std::string>& names,
                       const std::vector<const TRobustRec*>& rows, bool onExperts,
                       double fullCalibration, const std::string& left) {
  TPlot plot;
  plot.Title = std::move(title);
  // The full decision maker's calibration is counted in so that its line falls within the axis.
  std::vector<double> calibrations = {fullCalibration};
  double mostInfo = 0;
  for (const TRobustRec* r : rows) {
    calibrations.push_back(ReducedCalibration(*r, !onExperts));
    mostInfo = std::max({mostInfo, static_cast<double>(r->RelInfoToDmTotal),
                         static_cast<double>(r->RelInfoToDmRealiz)});
  }
  TPlotPanel cal;
  cal.Title = "Calibration of the reduced decision maker";
  cal.X = CategoryAxis(names, left);
  cal.Y = CalibrationAxis(calibrations, "Calibration");
  TPlotPanel info;
  info.Title = "Relative information to the full decision maker";
  info.X = CategoryAxis(names, left);
  info.Y = ValueAxis(mostInfo, "Relative information");
  for (std::size_t k = 0; k < rows.size(); ++k) {
    const double x = static_cast<double>(k + 1);
    const double calibration = ReducedCalibration(*rows[k], !onExperts);
    // NaN means that there is no calibration to show, so the column stays empty and a note says
    // why. A calibration of 0 is a result and is drawn at the foot of the axis.
    if (std::isnan(calibration)) {
      plot.Notes.push_back("Without " + names[k] +
                           " the reduced DM has no seed information, so "
                           "no calibration is shown");
    } else {
      cal.Points.push_back(OnLogAxis(x, calibration, cal.Y, TPlotRole::ReducedDm, names[k]));
    }
    info.Points.push_back({x, rows[k]->RelInfoToDmTotal, TPlotRole::TotalInfo, names[k], false});
    info.Points.push_back({x, rows[k]->RelInfoToDmRealiz, TPlotRole::SeedInfo, names[k], false});
  }
  if (fullCalibration > 0)
    cal.Lines.push_back(
        {false, fullCalibration, TPlotRole::FullDm, "full DM " + TickLabel(fullCalibration)});
  plot.Legend = {{TPlotRole::ReducedDm, "reduced decision maker", TLegendMark::Dot},
                 {TPlotRole::FullDm, "full decision maker"},
                 {TPlotRole::TotalInfo, "over all items", TLegendMark::Dot},
                 {TPlotRole::SeedInfo, "over the seed items", TLegendMark::Dot}};
  plot.Panels.push_back(std::move(cal));
  plot.Panels.push_back(std::move(info));
  return plot;
}

}  // namespace

// Reads the results that the analysis left in the Robust records of the experts or of the seed
// items, depending on which of them it left out one at a time.
TPlotResult RobustnessPlot(const TCase& c) {
  const TExpertRec* full = NewestDm(c);
  if (full == nullptr || !full->DmSettings.RobustnessDone)
    return Refused("The robustness plot shows a robustness analysis: run one first");
  const bool onExperts = full->DmSettings.RobustnessOnExperts;
  std::vector<std::string> names;
  // Pointers into the case's own records, used before this method returns.
  std::vector<const TRobustRec*> rows;
  if (onExperts) {
    for (int e = 1; e <= c.ExpertCount; ++e) {
      names.push_back(IdOf(*c.Experts[e]));
      rows.push_back(&c.Experts[e]->Robust);
    }
  } else {
    for (int i = 1; i <= MaxItems && c.Items[i]; ++i) {
      if (!IsSeedItem(*c.Items[i])) continue;
      names.push_back(IdOf(*c.Items[i]));
      rows.push_back(&c.Items[i]->Robust);
    }
  }
  // The analysis names its full run's decision maker "None", the label of
  // its table's row with nothing left out: the title says what it is.
  const std::string fullName = IdOf(*full) == "None" ? std::string("the decision maker of all ") +
                                                           (onExperts ? "experts" : "seed items")
                                                     : IdOf(*full);
  return Made(
      RobustnessPanels(std::string("Robustness on ") + (onExperts ? "experts" : "seed items") +
                           ": the reduced decision makers against the full one (" + fullName + ")",
                       names, rows, onExperts, full->Calibration,
                       onExperts ? "Expert left out" : "Seed item left out"));
}

namespace {

// Lowest, lower quartile, median, upper quartile and highest of `v` (sorted
// here), the quartiles interpolated between the nearest values.
std::array<double, 5> FiveNumbers(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const auto at = [&v](double p) {
    const double pos = p * static_cast<double>(v.size() - 1);
    const auto lo = static_cast<std::size_t>(std::floor(pos));
    // Keeps the upper neighbour inside the list at its last value; with a single value all five
    // numbers are that value.
    const std::size_t hi = std::min(lo + 1, v.size() - 1);
    return v[lo] + (v[hi] - v[lo]) * (pos - static_cast<double>(lo));
  };
  return {v.front(), at(0.25), at(0.5), at(0.75), v.back()};
}

// Many sets: one row per record instead of one column per set, with the
// spread of the reduced decision makers of the sets that leave it out.
TPlot SpreadPanels(const TLeaveOut& l, const std::string& fullId, float fullCalibration) {
  TPlot plot;
  plot.Title = std::string("Robustness on ") + (l.OnExperts ? "experts" : "seed items") + ", " +
               std::to_string(l.K) + " left out at a time, by the one left out";
  plot.Subtitle = "The reduced decision makers of the sets that leave out each " +
                  std::string(l.OnExperts ? "expert" : "seed item") + ", against the full one (" +
                  fullId + ")";
  TPlotPanel cal, info;
  cal.Title = "Calibration of the reduced decision makers";
  info.Title = "Relative information to the full decision maker";
  std::vector<std::string> names;
  std::vector<double> allCalibrations = {fullCalibration};
  double mostInfo = 0;
  for (std::size_t rec = 0; rec < l.Records.size(); ++rec) {
    std::vector<double> calibrations, infos;
    for (const TLeaveOutRow& r : l.Rows) {
      // Left holds positions in Records, counted from 0. A set counts for each record it leaves
      // out: with 5 records and all 10 pairs, a record's row gathers 4 sets.
      if (!r.Ok() || std::find(r.Left.begin(), r.Left.end(), static_cast<int>(rec)) == r.Left.end())
        continue;
      // A calibration of 0 cannot go on the logarithmic axis, so the calibration range may rest on
      // fewer sets than the information range beside it.
      if (std::isfinite(r.Calibration) && r.Calibration > 0) calibrations.push_back(r.Calibration);
      infos.push_back(r.Row.RelInfoToDmTotal);
    }
    // A record whose sets all failed gets no row. One with successful sets but no positive
    // calibration keeps its row in both panels, with a range in the information panel alone.
    if (infos.empty()) continue;
    names.push_back(l.Records[rec]);
    const double row = static_cast<double>(names.size());
    if (!calibrations.empty()) {
      const auto c5 = FiveNumbers(calibrations);
      cal.Ranges.push_back(
          {row, c5[0], c5[4], {c5[1], c5[2], c5[3]}, TPlotRole::ReducedDm, l.Records[rec]});
      allCalibrations.insert(allCalibrations.end(), calibrations.begin(), calibrations.end());
    }
    const auto i5 = FiveNumbers(infos);
    info.Ranges.push_back(
        {row, i5[0], i5[4], {i5[1], i5[2], i5[3]}, TPlotRole::TotalInfo, l.Records[rec]});
    mostInfo = std::max(mostInfo, i5[4]);
  }
  const std::string left = l.OnExperts ? "Expert left out" : "Seed item left out";
  cal.X = CalibrationAxis(allCalibrations, "Calibration");
  info.X = ValueAxis(mostInfo, "Relative information");
  for (TPlotPanel* p : {&cal, &info}) {
    // The rows from the top down: the first record at the top.
    p->Y = CategoryAxis(names, left);
    std::swap(p->Y.Low, p->Y.High);
  }
  // Values run along X here, the other way round from RobustnessPanels, hence the true in the
  // line's first field.
  if (fullCalibration > 0)
    cal.Lines.push_back(
        {true, fullCalibration, TPlotRole::FullDm, "full DM " + TickLabel(fullCalibration)});
  plot.Legend = {
      {TPlotRole::ReducedDm, "calibration: lowest to highest, quartiles and median marked"},
      {TPlotRole::FullDm, "full decision maker"},
      {TPlotRole::TotalInfo, "relative information over all items, the same"}};
  plot.Notes.push_back(std::to_string(l.Rows.size()) +
                       " sets; the table lists each set with its values");
  plot.Panels.push_back(std::move(cal));
  plot.Panels.push_back(std::move(info));
  return plot;
}

}  // namespace

// Chooses between three forms by the number of sets: ranges by record left out, columns named by
// number, and columns named by the records left out.
TPlotResult LeaveOutPlot(const TLeaveOut& l, const std::string& fullId, float fullCalibration) {
  if (l.Code != RunOk) return Refused("No leave-k-out analysis to show");
  // Past a few dozen sets, one column each would be a band nobody can read:
  // the spread is shown by the record left out, the sets are in the table.
  if (l.Rows.size() > kMostSetColumns) return Made(SpreadPanels(l, fullId, fullCalibration));
  // Many sets are named by their number in the table, as their ids would not
  // fit under the columns; the notes then say which records each number
  // leaves out.
  const bool numbered = l.Rows.size() > 30;
  std::vector<std::string> names;
  std::vector<const TRobustRec*> rows;
  int failed = 0;
  for (std::size_t k = 0; k < l.Rows.size(); ++k) {
    const TLeaveOutRow& r = l.Rows[k];
    // A failed set is skipped but still counts in k, so the numbers shown stay the sets'
    // positions: if set 2 fails, the columns read 1, 3, 4 and so on.
    if (!r.Ok()) {
      ++failed;
      continue;
    }
    names.push_back(numbered ? std::to_string(k + 1) : LeftOutText(l, r));
    rows.push_back(&r.Row);
  }
  TPlot plot =
      RobustnessPanels(std::string("Robustness on ") + (l.OnExperts ? "experts" : "seed items") +
                           ", " + std::to_string(l.K) +
                           " left out at a time, against the full decision maker (" + fullId + ")",
                       names, rows, l.OnExperts, fullCalibration,
                       std::string(l.OnExperts ? "Experts left out" : "Seed items left out") +
                           (numbered ? " (the set's number in the table)" : ""));
  if (failed > 0)
    plot.Notes.push_back(std::to_string(failed) + " sets whose reduced run failed are not shown");
  return Made(std::move(plot));
}

TPlotResult CrossValCurvePlot(const TCrossValidation& cv) {
  if (cv.Code != RunOk || cv.Sizes.empty()) return Refused("No cross-validation to show");
  TPlot plot;
  plot.Title = "Cross-validation: performance over equal weights against the training size";
  plot.Subtitle = std::to_string(cv.SeedIds.size()) + " seed items";
  TPlotPanel p;
  p.Y.Title = "Ratio performance / equal";
  p.Y.Log = true;
  TPlotCurve mean{{}, TPlotRole::DecisionMaker, false, "combined score, mean"};
  TPlotCurve median{{}, TPlotRole::Median, false, "combined score, median"};
  TPlotCurve cal{{}, TPlotRole::ReducedDm, false, "calibration, mean"};
  TPlotCurve info{{}, TPlotRole::SeedInfo, false, "information, mean"};
  // Both start at 1 so that the reference line at ratio 1 lies within the axis whatever the
  // results are.
  double least = 1, most = 1;
  // Adds one point to a curve and widens the extent of the Y axis with it, so it must run for all
  // sizes before that axis is made. `field` picks the mean or the median. A summary of no values,
  // or one that is not above 0, leaves a gap in the curve, as the axis is logarithmic.
  auto add = [&](TPlotCurve& curve, double k, const TSummary& s, float TSummary::*field) {
    if (s.Count == 0 || !(s.*field > 0)) return;
    const double v = s.*field;
    curve.Points.emplace_back(k, v);
    least = std::min(least, v);
    most = std::max(most, v);
  };
  int lowK = cv.Sizes.front().Train, highK = lowK;
  for (const TTrainSizeResult& s : cv.Sizes) {
    const double k = s.Train;
    lowK = std::min(lowK, s.Train);
    highK = std::max(highK, s.Train);
    add(mean, k, s.CombinedRatio, &TSummary::Mean);
    add(median, k, s.CombinedRatio, &TSummary::Median);
    add(cal, k, s.CalibrationRatio, &TSummary::Mean);
    add(info, k, s.InformationRatio, &TSummary::Mean);
  }
  // The curves must run from the smallest training size to the largest, whatever the order of
  // Sizes; pairs sort by their first part, the size.
  std::sort(mean.Points.begin(), mean.Points.end());
  std::sort(median.Points.begin(), median.Points.end());
  std::sort(cal.Points.begin(), cal.Points.end());
  std::sort(info.Points.begin(), info.Points.end());
  p.X.Title = "Training size (seed items)";
  p.X.Low = lowK - 0.5;
  p.X.High = highK + 0.5;
  // LinearTicks gives nothing for a range of no length, so a single size gets its tick by hand.
  // Otherwise the count is capped at the span, which keeps the step at 1 or more and the ticks on
  // whole sizes: 2 to 5 asks for 3 steps and gets 2, 3, 4 and 5.
  if (lowK == highK)
    p.X.Ticks = {{static_cast<double>(lowK), std::to_string(lowK)}};
  else
    p.X.Ticks = LinearTicks(lowK, highK, std::min(10, highK - lowK));
  // Widened to whole decades: ratios from 0.4 to 3 give an axis from 0.1 to 10.
  p.Y.Low = std::pow(10.0, std::floor(std::log10(least)));
  p.Y.High = std::pow(10.0, std::ceil(std::log10(most)));
  // Happens when no ratio differs from 1, which puts both ends at 1; the axis then runs from 1 to
  // 10.
  if (p.Y.High <= p.Y.Low) p.Y.High = p.Y.Low * 10;
  p.Y.Ticks = LogTicks(p.Y.Low, p.Y.High);
  p.Lines.push_back({false, 1.0, TPlotRole::Reference, "equal"});
  for (TPlotCurve* curve : {&info, &cal, &median, &mean}) {
    // The points are copied before the next step moves the curve away and leaves its list
    // unusable.
    for (const auto& [x, y] : curve->Points) p.Points.push_back({x, y, curve->Role, "", false});
    p.Curves.push_back(std::move(*curve));
  }
  plot.Legend = {{TPlotRole::DecisionMaker, "combined score, mean"},
                 {TPlotRole::Median, "combined score, median"},
                 {TPlotRole::ReducedDm, "calibration, mean"},
                 {TPlotRole::SeedInfo, "information, mean"},
                 {TPlotRole::Reference, "ratio 1 (equal weights)"}};
  plot.Panels.push_back(std::move(p));
  return Made(std::move(plot));
}

}  // namespace orvane
