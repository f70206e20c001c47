// The data of the four plots on a small fixture after a run: which rows, ranges,
// marks, curves and points each plot holds, its axes (log for LOG items and
// calibrations, the intrinsic range as the span), the realisation and the
// significance level as lines; the refusals; the axis helpers.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "case/Utils.h"
#include "reports/PlotData.h"
#include "run/RunDlg.h"
#include "support/CaseBuilder.h"

namespace orvane {
namespace {

using test::CaseBuilder;

CaseBuilder Fixture() { return test::PlotFixtureBuilder(); }

// The defaults give a run with global weights and an optimised decision maker. A null alpha leaves
// the significance level text of the dialog untouched.
struct RunOptions {
  Int16 weights = WeightGlobal;
  bool optimise = true;
  const char* alpha = nullptr;
};

// Builds the fixture, passes the check and makes one run, after which the three experts hold slots
// 1 to 3 and the decision maker slot 4. The dialog and the view die here, so callers rely on
// results kept in the case. The checks are EXPECT because ASSERT needs a function that returns
// void.
std::unique_ptr<TCase> Ran(const RunOptions& o = {}) {
  auto c = Fixture().build();
  EXPECT_TRUE(CalculateCheckPassed(CalculateCheck(*c, nullptr)));
  TViewState view;
  TRunDlg dlg(*c, view);
  dlg.NewWeight(o.weights);
  dlg.SetDmOptimisation(o.optimise);
  if (o.alpha) {
    dlg.SignLevelText = o.alpha;
    dlg.SignLevelCheck();
  }
  EXPECT_TRUE(dlg.RunCase());
  return c;
}

// Indexed by expert, item slot - 1 and quantile, all from 0, while the slots and Values of the
// case start at 1. The numbers are exact in binary, so the tests can compare them with EXPECT_EQ.
// A change here must agree with the fixture and with the spans in ItemPlot's rows.
const float kQuantiles[3][4][5] = {
    {{10.5f, 12.5f, 14.5f, 16.5f, 20.5f},
     {0.25f, 0.5f, 0.75f, 1.25f, 2.5f},
     {30.5f, 35.5f, 40.5f, 45.5f, 50.5f},
     {1.5f, 3.5f, 5.5f, 7.5f, 9.5f}},
    {{12.5f, 13.5f, 15.25f, 16.5f, 18.5f},
     {0.125f, 0.375f, 0.625f, 0.875f, 1.5f},
     {20.5f, 25.5f, 30.5f, 35.5f, 40.5f},
     {2.5f, 4.5f, 6.5f, 8.5f, 12.5f}},
    {{5.5f, 8.5f, 11.5f, 13.5f, 15.25f},
     {0.5f, 0.625f, 0.875f, 1.125f, 1.375f},
     {41.5f, 42.25f, 43.5f, 44.5f, 45.5f},
     {0.5f, 1.5f, 2.5f, 3.5f, 4.5f}},
};

// The intrinsic range by hand: overshoot 0.1 of the span of the experts'
// outer quantiles (and the realisation), on the log scale for LOG items.
std::pair<double, double> Range(double lo, double hi, bool log) {
  if (log) {
    // On a log scale the margin is a factor: 0.125 to 2.5 is a ratio of 20, so both ends move by
    // 20^0.1, about 1.35, giving roughly 0.093 to 3.37.
    const double w = 0.1 * (std::log(hi) - std::log(lo));
    return {std::exp(std::log(lo) - w), std::exp(std::log(hi) + w)};
  }
  // For 5.5 to 20.5 the margin is 1.5 and the range becomes 4 to 22.
  const double w = 0.1 * (hi - lo);
  return {lo - w, hi + w};
}

TEST(ItemPlot, ExpertRangesWithInnerMarksThenTheDecisionMaker) {
  struct Row {
    const char* id;
    int slot;
    bool log;
    double lo, hi;                      // the experts' span, and the realisation
    std::optional<double> realisation;  // the line
  };
  // The spans come from kQuantiles: S1 runs from C's lowest value 5.5 to A's highest 20.5. The
  // realisations lie inside the spans and so do not widen them; T1 has none.
  const Row rows[] = {
      {"S1", 1, false, 5.5, 20.5, 15.5},
      {"S2", 2, true, 0.125, 2.5, 0.75},
      {"S3", 3, false, 20.5, 50.5, 42.5},
      {"T1", 4, true, 0.5, 12.5, std::nullopt},
  };
  auto c = Ran();
  for (const Row& r : rows) {
    SCOPED_TRACE(r.id);
    const TPlotResult plot = ItemPlot(*c, r.slot);
    ASSERT_TRUE(plot.Ok) << plot.Message;
    ASSERT_EQ(plot.Plot.Panels.size(), 1u);
    const TPlotPanel& p = plot.Plot.Panels[0];
    EXPECT_EQ(p.X.Log, r.log);
    const auto [low, high] = Range(r.lo, r.hi, r.log);
    // The tolerance follows the width of the range, about 0.00018 for S1 with its 4 to 22, so one
    // factor suits items of different size.
    EXPECT_NEAR(p.X.Low, low, 1e-5 * (high - low));
    EXPECT_NEAR(p.X.High, high, 1e-5 * (high - low));
    for (const TPlotTick& t : p.X.Ticks) {
      // The small factor lets a tick on the very end of the axis pass despite rounding. It loosens
      // the bound only for positive limits, which these four items have.
      EXPECT_GE(t.Value, p.X.Low * (1 - 1e-9));
      EXPECT_LE(t.Value, p.X.High * (1 + 1e-9));
    }
    // Rows: A, B, C at 1, 2, 3 from the top, then the decision maker.
    ASSERT_EQ(p.Ranges.size(), 4u);
    EXPECT_TRUE(p.Y.Categories);
    EXPECT_GT(p.Y.Low, p.Y.High);  // row 1 at the top
    for (int e = 0; e < 3; ++e) {
      const TPlotRange& range = p.Ranges[static_cast<std::size_t>(e)];
      // The outer two of the five quantiles become the ends of the bar and the inner three its
      // marks.
      const float* q = kQuantiles[e][r.slot - 1];
      EXPECT_EQ(range.Label, std::string(1, static_cast<char>('A' + e)));
      EXPECT_EQ(range.Row, e + 1);
      EXPECT_EQ(range.Role, TPlotRole::Expert);
      EXPECT_EQ(range.From, q[0]);
      EXPECT_EQ(range.To, q[4]);
      EXPECT_EQ(range.Marks, (std::vector<double>{q[1], q[2], q[3]}));
    }
    const TPlotRange& dm = p.Ranges[3];
    EXPECT_EQ(dm.Role, TPlotRole::DecisionMaker);
    EXPECT_EQ(dm.Row, 4);
    // Slot 4 is the decision maker of the run. Its Values count from 1, so 1 and 5 are the outer
    // quantiles.
    const TAssessRec* d = AssessmentOf(*c, 4, r.slot);
    EXPECT_EQ(dm.From, d->Values[1]);
    EXPECT_EQ(dm.To, d->Values[5]);
    EXPECT_EQ(dm.Marks.size(), 3u);
    EXPECT_EQ(p.Y.Ticks.size(), 4u);
    EXPECT_EQ(p.Y.Ticks[3].Label, dm.Label);
    if (r.realisation) {
      ASSERT_EQ(p.Lines.size(), 1u);
      EXPECT_TRUE(p.Lines[0].Vertical);
      EXPECT_EQ(p.Lines[0].Role, TPlotRole::Realisation);
      EXPECT_FLOAT_EQ(static_cast<float>(p.Lines[0].At), static_cast<float>(*r.realisation));
    } else {
      EXPECT_TRUE(p.Lines.empty());
    }
  }
}

TEST(ItemPlot, EveryDecisionMakerHasItsRowAndInvalidAssessmentsANote) {
  auto c = Fixture().build();
  // The value is removed before the check and the runs, so they already treat B's assessment of S1
  // as invalid. Values[3] is the middle one of five.
  c->Experts[2]->Assess[1]->Values[3] = MissingValue;  // B's S1 lacks its median
  ASSERT_TRUE(CalculateCheckPassed(CalculateCheck(*c, nullptr)));
  TViewState view;
  TRunDlg dlg(*c, view);
  dlg.NewWeight(WeightEqual);
  dlg.SetDmOptimisation(false);
  ASSERT_TRUE(dlg.RunCase());
  // A further run adds a decision maker in slot 5 and keeps the one in slot 4, so both must show
  // up as rows.
  ASSERT_TRUE(dlg.RunCase());  // a second decision maker
  const TPlotResult plot = ItemPlot(*c, 1);
  ASSERT_TRUE(plot.Ok) << plot.Message;
  const TPlotPanel& p = plot.Plot.Panels[0];
  std::vector<std::string> labels;
  for (const TPlotRange& r : p.Ranges) labels.push_back(r.Label);
  EXPECT_EQ(labels,
            (std::vector<std::string>{"A", "C", c->Experts[4]->Id.str(), c->Experts[5]->Id.str()}));
  // The rows close up: C moves to row 2 where B would have been, and B appears in a note instead.
  EXPECT_EQ(p.Ranges[1].Row, 2);
  ASSERT_EQ(plot.Plot.Notes.size(), 1u);
  EXPECT_EQ(plot.Plot.Notes[0], "B has no valid assessment of S1");
}

TEST(DmDistributionPlot, PiecewiseLinearFromTheLowEndToTheHighEnd) {
  auto c = Ran();
  for (const int slot : {1, 2, 4}) {
    SCOPED_TRACE(slot);
    const TPlotResult plot = DmDistributionPlot(*c, slot);
    ASSERT_TRUE(plot.Ok) << plot.Message;
    const TPlotPanel& p = plot.Plot.Panels[0];
    const TItemRec& item = *c->Items[slot];
    EXPECT_EQ(p.X.Log, IsLogScale(item.Scale.str()));
    EXPECT_EQ(p.Y.Low, 0);
    EXPECT_EQ(p.Y.High, 1);
    ASSERT_EQ(p.Curves.size(), 4u);  // three faint experts behind, the DM last
    for (int e = 0; e < 3; ++e) {
      const TPlotCurve& curve = p.Curves[static_cast<std::size_t>(e)];
      EXPECT_TRUE(curve.Faint);
      EXPECT_EQ(curve.Role, TPlotRole::Expert);
      // Five quantiles and the two ends of the range make seven points, so index 3 is the median
      // at level 0.5.
      ASSERT_EQ(curve.Points.size(), 7u);
      EXPECT_EQ(curve.Points[3].first, kQuantiles[e][slot - 1][2]);
      EXPECT_FLOAT_EQ(static_cast<float>(curve.Points[3].second), 0.5f);
    }
    const TPlotCurve& dm = p.Curves[3];
    EXPECT_FALSE(dm.Faint);
    EXPECT_EQ(dm.Role, TPlotRole::DecisionMaker);
    // The levels are float literals widened to double because they are compared exactly with
    // single precision values: 0.05f and 0.05 are different numbers.
    const std::vector<double> levels = {0, 0.05f, 0.25f, 0.5f, 0.75f, 0.95f, 1};
    ASSERT_EQ(dm.Points.size(), 7u);
    // The curve starts at level 0 on the lower end of the item's intrinsic range and reaches 1 on
    // the upper end.
    EXPECT_EQ(dm.Points.front().first, item.IntrinsicLow);
    EXPECT_EQ(dm.Points.back().first, item.IntrinsicHigh);
    const TAssessRec* d = AssessmentOf(*c, 4, slot);
    for (int k = 0; k < 7; ++k) {
      EXPECT_EQ(dm.Points[static_cast<std::size_t>(k)].second, levels[static_cast<std::size_t>(k)]);
      if (k >= 1 && k <= 5) {
        EXPECT_EQ(dm.Points[static_cast<std::size_t>(k)].first, d->Values[k]);
      }
      if (k > 0) {
        // The values must rise strictly, so that no step of the curve is vertical.
        EXPECT_GT(dm.Points[k].first, dm.Points[k - 1].first);
      }
    }
    // The realisation line belongs to seed items; an item that is not one has no value to mark.
    EXPECT_EQ(p.Lines.size(), IsSeedItem(item) ? 1u : 0u);
  }
}

TEST(ScoresPlot, CalibrationOnALogAxisAgainstSeedInformation) {
  struct Row {
    const char* name;
    RunOptions run;
    bool levelLine;
  };
  const Row rows[] = {
      {"global weights, optimised", {}, true},
      {"equal weights", {WeightEqual, false, nullptr}, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    auto c = Ran(r.run);
    const TPlotResult plot = ScoresPlot(*c);
    ASSERT_TRUE(plot.Ok) << plot.Message;
    const TPlotPanel& p = plot.Plot.Panels[0];
    EXPECT_TRUE(p.Y.Log);
    EXPECT_FALSE(p.X.Log);
    EXPECT_EQ(p.Y.High, 1);
    EXPECT_EQ(p.X.Low, 0);
    ASSERT_EQ(p.Points.size(), 4u);
    for (int e = 1; e <= 4; ++e) {
      const TExpertRec& x = *c->Experts[e];
      // Points follow the expert slots, shifted by one: slot 4, the decision maker, is Points[3].
      const TPlotPoint& pt = p.Points[static_cast<std::size_t>(e - 1)];
      EXPECT_EQ(pt.Label, x.Id.str());
      EXPECT_EQ(pt.Role, e == 4 ? TPlotRole::DecisionMaker : TPlotRole::Expert);
      EXPECT_EQ(pt.X, x.MeanInfoRealiz);
      EXPECT_EQ(pt.Y, x.Calibration);
      // The axes have to reach each point, and none may be flagged as clipped while its
      // calibration is above 0.
      EXPECT_LE(p.Y.Low, pt.Y);
      EXPECT_GE(p.X.High, pt.X);
      EXPECT_FALSE(pt.Clipped);
    }
    if (r.levelLine) {
      ASSERT_EQ(p.Lines.size(), 1u);
      EXPECT_FALSE(p.Lines[0].Vertical);
      EXPECT_EQ(p.Lines[0].Role, TPlotRole::SigLevel);
      EXPECT_EQ(p.Lines[0].At, c->Settings.SigLevelInForce);
      EXPECT_GT(p.Lines[0].At, 0);
    } else {
      EXPECT_TRUE(p.Lines.empty());
      ASSERT_EQ(plot.Plot.Notes.size(), 1u);
      EXPECT_EQ(plot.Plot.Notes[0], "The significance level in force is 0: no expert is cut off");
    }
  }
}

TEST(ScoresPlot, ACalibrationOfZeroSitsAtTheFootOfTheAxis) {
  auto c = Ran();
  // The score is overwritten after the run, so the plot alone is tested here. Zero has no
  // logarithm: B's point is placed at the low end of the axis, flagged as clipped and explained in
  // a note.
  c->Experts[2]->Calibration = 0;
  const TPlotResult plot = ScoresPlot(*c);
  ASSERT_TRUE(plot.Ok);
  const TPlotPoint& b = plot.Plot.Panels[0].Points[1];
  EXPECT_TRUE(b.Clipped);
  EXPECT_EQ(b.Y, plot.Plot.Panels[0].Y.Low);
  EXPECT_EQ(plot.Plot.Notes.front(), "B has calibration 0, drawn at the foot of the axis");
}

TEST(RobustnessPlot, OneColumnPerLeftOutRecordInTwoPanels) {
  // Both analyses go through the same checks; they differ in the records left out, and so in the
  // column names and the place where the Robust results are read.
  for (const bool onExperts : {false, true}) {
    SCOPED_TRACE(onExperts ? "experts" : "items");
    auto c = Fixture().build();
    ASSERT_TRUE(CalculateCheckPassed(CalculateCheck(*c, nullptr)));
    TViewState view;
    TRunDlg dlg(*c, view);
    ASSERT_TRUE(onExperts ? dlg.RobustnessOnExperts() : dlg.RobustnessOnItems());
    const TPlotResult plot = RobustnessPlot(*c);
    ASSERT_TRUE(plot.Ok) << plot.Message;
    // The title names the full decision maker, not the table's "None" row.
    EXPECT_NE(plot.Plot.Title.find(onExperts ? "(the decision maker of all experts)"
                                             : "(the decision maker of all seed items)"),
              std::string::npos)
        << plot.Plot.Title;
    ASSERT_EQ(plot.Plot.Panels.size(), 2u);
    const TPlotPanel& cal = plot.Plot.Panels[0];
    const TPlotPanel& info = plot.Plot.Panels[1];
    const std::vector<std::string> names = onExperts ? std::vector<std::string>{"A", "B", "C"}
                                                     : std::vector<std::string>{"S1", "S2", "S3"};
    ASSERT_EQ(cal.X.Ticks.size(), 3u);
    for (std::size_t k = 0; k < 3; ++k) {
      EXPECT_EQ(cal.X.Ticks[k].Label, names[k]);
      // Columns are numbered from 1 and the tick values are those numbers, so a point's X tells
      // which record was left out.
      EXPECT_EQ(cal.X.Ticks[k].Value, static_cast<double>(k + 1));
    }
    EXPECT_TRUE(cal.Y.Log);
    // The analysis puts the decision maker of the full case in slot 4, and its calibration is the
    // reference line of the upper panel.
    const TExpertRec& full = *c->Experts[4];
    ASSERT_EQ(cal.Lines.size(), 1u);
    EXPECT_EQ(cal.Lines[0].At, full.Calibration);
    EXPECT_EQ(cal.Lines[0].Role, TPlotRole::FullDm);
    ASSERT_EQ(info.Points.size(), 6u);
    for (std::size_t k = 0; k < 3; ++k) {
      const TRobustRec& r = onExperts ? c->Experts[static_cast<int>(k) + 1]->Robust
                                      : c->Items[static_cast<int>(k) + 1]->Robust;
      // The table's Calibr. cell: combined score over the seed information.
      if (r.RelInfoRealiz != 0) {
        // The ratio is undefined when the seed information is 0, so such a record is passed over.
        // The point is searched by its column rather than by index, which keeps the check right if
        // a column has no point.
        const TPlotPoint* pt = nullptr;
        for (const TPlotPoint& q : cal.Points)
          if (q.X == static_cast<double>(k + 1)) pt = &q;
        ASSERT_NE(pt, nullptr);
        EXPECT_FLOAT_EQ(static_cast<float>(pt->Y), r.CombinedScore / r.RelInfoRealiz);
        EXPECT_EQ(pt->Role, TPlotRole::ReducedDm);
      }
      // The information panel holds two points per record, total before seed: record k has the
      // indexes 2k and 2k + 1, six points for three records.
      EXPECT_EQ(info.Points[2 * k].Y, r.RelInfoToDmTotal);
      EXPECT_EQ(info.Points[2 * k].Role, TPlotRole::TotalInfo);
      EXPECT_EQ(info.Points[2 * k + 1].Y, r.RelInfoToDmRealiz);
      EXPECT_EQ(info.Points[2 * k + 1].Role, TPlotRole::SeedInfo);
      EXPECT_GE(info.Y.High, std::max(r.RelInfoToDmTotal, r.RelInfoToDmRealiz));
    }
    // After an analysis the scores plot is refused: the records hold a reduced run's scores.
    EXPECT_FALSE(ScoresPlot(*c).Ok);
  }
}

TEST(Plots, RefusedWithoutWhatTheyShow) {
  // A case that was built but never run has no results, and each plot must answer with its message
  // instead of drawing.
  auto fresh = Fixture().build();
  for (const TPlotResult& r :
       {ItemPlot(*fresh, 1), DmDistributionPlot(*fresh, 1), ScoresPlot(*fresh)})
    EXPECT_EQ(r.Message, "The plots show the results of a run: run the case first");
  EXPECT_EQ(RobustnessPlot(*fresh).Message,
            "The robustness plot shows a robustness analysis: run one first");
  auto ran = Ran();
  EXPECT_EQ(RobustnessPlot(*ran).Message,
            "The robustness plot shows a robustness analysis: run one first");
  EXPECT_EQ(ItemPlot(*ran, 9).Message, "No such item");
  // An item is found whatever the case of its id, and an empty id means the first item. Slots
  // count from 1, so 0 is free to say that nothing was found.
  EXPECT_EQ(PlotItemSlot(*ran, "s3"), 3);
  EXPECT_EQ(PlotItemSlot(*ran, ""), 1);
  EXPECT_EQ(PlotItemSlot(*ran, "X"), 0);
}

TEST(PlotAxis, FractionOnLinearLogAndReversedAxes) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Row {
    const char* name;
    TPlotAxis axis;
    double v, want;
  };
  auto axis = [](double low, double high, bool log) {
    TPlotAxis a;
    a.Low = low;
    a.High = high;
    a.Log = log;
    return a;
  };
  // Fraction is the distance from Low over the whole span and is not clamped: 8 on an axis from 2
  // to 6 gives 6/4 = 1.5. On the log axis 1 lies two of four decades up, hence 0.5. With Low above
  // High the same formula reverses the axis: (1 - 3.5) / (0.5 - 3.5) = 5/6.
  const Row rows[] = {
      {"linear low", axis(2, 6, false), 2, 0},
      {"linear mid", axis(2, 6, false), 5, 0.75},
      {"linear beyond", axis(2, 6, false), 8, 1.5},
      {"log decade", axis(0.01, 100, true), 1, 0.5},
      {"log end", axis(0.01, 100, true), 100, 1},
      {"log zero", axis(0.01, 100, true), 0, nan},
      {"rows from the top", axis(3.5, 0.5, false), 1, 5.0 / 6.0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // NaN compares unequal to everything, itself included, so EXPECT_NEAR could not confirm it.
    if (std::isnan(r.want))
      EXPECT_TRUE(std::isnan(r.axis.Fraction(r.v)));
    else
      EXPECT_NEAR(r.axis.Fraction(r.v), r.want, 1e-12);
  }
}

TEST(PlotAxis, TicksAtRoundNumbers) {
  struct Row {
    const char* name;
    std::vector<TPlotTick> ticks;
    std::vector<std::string> labels;
  };
  // The steps are round: 4 to 22 gets steps of 5, starting at the first multiple inside the range.
  // Asking for 8 ticks refines the step from 0.2 to 0.1 and has to keep the end at -0.3. Log axes
  // show bare powers of ten, but 0.09 to 3 covers only about 1.5 decades and gets 2 and 5 as well.
  // An empty span yields no ticks.
  const Row rows[] = {
      {"0 to 1", LinearTicks(0, 1), {"0", "0.2", "0.4", "0.6", "0.8", "1"}},
      {"4 to 22", LinearTicks(4, 22), {"5", "10", "15", "20"}},
      {"-0.3 to 0.25", LinearTicks(-0.3, 0.25), {"-0.2", "0", "0.2"}},
      {"-0.3 to 0.25, finer",
       LinearTicks(-0.3, 0.25, 8),
       {"-0.3", "-0.2", "-0.1", "0", "0.1", "0.2"}},
      {"decades", LogTicks(3e-5, 1), {"0.0001", "0.001", "0.01", "0.1", "1"}},
      {"within two decades", LogTicks(0.09, 3), {"0.1", "0.2", "0.5", "1", "2"}},
      {"nothing", LinearTicks(1, 1), {}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    std::vector<std::string> labels;
    for (const TPlotTick& t : r.ticks) labels.push_back(t.Label);
    EXPECT_EQ(labels, r.labels);
  }
}

TEST(CrossValCurvePlot, RatiosAgainstTheTrainingSize) {
  TCrossValidation cv;
  cv.SeedIds = {"S1", "S2", "S3", "S4", "S5"};
  for (const int k : {2, 3, 4}) {
    TTrainSizeResult s;
    s.Train = k;
    s.Test = 5 - k;
    // The two ratios k/2 and k have the mean 0.75k, giving 1.5, 2.25 and 3 for the sizes 2, 3 and
    // 4. With two values the median is the same, so the curves at indexes 2 and 3 agree.
    s.CombinedRatio = Summarise({0.5f * static_cast<float>(k), static_cast<float>(k)});
    s.CalibrationRatio = Summarise({1.0f});
    s.InformationRatio = Summarise({2.0f});
    cv.Sizes.push_back(s);
  }
  const TPlotResult plot = CrossValCurvePlot(cv);
  ASSERT_TRUE(plot.Ok);
  const TPlotPanel& p = plot.Plot.Panels[0];
  EXPECT_TRUE(p.Y.Log);
  ASSERT_EQ(p.Curves.size(), 4u);
  const TPlotCurve& mean = p.Curves[3];
  EXPECT_EQ(mean.Role, TPlotRole::DecisionMaker);
  EXPECT_EQ(mean.Points, (std::vector<std::pair<double, double>>{{2, 1.5}, {3, 2.25}, {4, 3}}));
  const TPlotCurve& median = p.Curves[2];
  EXPECT_EQ(median.Points[1], (std::pair<double, double>{3, 2.25}));
  ASSERT_EQ(p.Lines.size(), 1u);
  EXPECT_EQ(p.Lines[0].At, 1);
  // The axis has to take in both the reference line at ratio 1 and the highest mean, 3.
  EXPECT_LE(p.Y.Low, 1);
  EXPECT_GE(p.Y.High, 3);
  EXPECT_EQ(p.X.Ticks.front().Value, 2);
  EXPECT_EQ(p.X.Ticks.back().Value, 4);
}

}  // namespace
}  // namespace orvane

namespace orvane {
namespace {

// Past kMostSetColumns sets the leave-k-out plot has one row per record with
// the spread of the sets that leave it out: lowest to highest, the quartiles
// and the median marked.
TEST(LeaveOutPlot, ManySetsShowTheSpreadByTheRecordLeftOut) {
  TLeaveOut l;
  l.K = 2;
  for (int i = 0; i < 12; ++i) l.Records.push_back("S" + std::to_string(i + 1));
  // Each pair of the 12 records is left out once, 12 * 11 / 2 = 66 sets, and each record occurs in
  // 11 of them.
  for (int a = 0; a < 12; ++a) {
    for (int b = a + 1; b < 12; ++b) {
      TLeaveOutRow r;
      r.Left = {a, b};
      r.Calibration = 0.01f * static_cast<float>(a + b + 1);
      r.Row.RelInfoToDmTotal = 0.1f * static_cast<float>(b - a);
      l.Rows.push_back(r);
    }
  }
  // Guards the premise: if the limit grew to 66 or more, the plot would no longer be the spread by
  // record that is checked below.
  ASSERT_GT(l.Rows.size(), kMostSetColumns);
  const TPlotResult plot = LeaveOutPlot(l, "DMaker 1", 0.5f);
  ASSERT_TRUE(plot.Ok);
  ASSERT_EQ(plot.Plot.Panels.size(), 2u);
  const TPlotPanel& cal = plot.Plot.Panels[0];
  const TPlotPanel& info = plot.Plot.Panels[1];
  ASSERT_EQ(cal.Ranges.size(), 12u);
  ASSERT_EQ(info.Ranges.size(), 12u);
  // S1 (record 0) is left out with each other record b: calibrations
  // 0.01 (b + 1) for b = 1..11, informations 0.1 b.
  EXPECT_FLOAT_EQ(static_cast<float>(cal.Ranges[0].From), 0.02f);
  EXPECT_FLOAT_EQ(static_cast<float>(cal.Ranges[0].To), 0.12f);
  ASSERT_EQ(cal.Ranges[0].Marks.size(), 3u);
  // The middle one of the 11 values belongs to b = 6: 0.01 * 7.
  EXPECT_FLOAT_EQ(static_cast<float>(cal.Ranges[0].Marks[1]), 0.07f);  // the median
  EXPECT_FLOAT_EQ(static_cast<float>(info.Ranges[0].From), 0.1f);
  EXPECT_FLOAT_EQ(static_cast<float>(info.Ranges[0].To), 1.1f);
  EXPECT_EQ(cal.Y.Ticks.front().Label, "S1");
  ASSERT_EQ(cal.Lines.size(), 1u);
  // The calibration passed to LeaveOutPlot is the reference line. 0.5 is exact in binary, so float
  // and double compare equal.
  EXPECT_EQ(cal.Lines[0].At, 0.5);
}

}  // namespace
}  // namespace orvane
