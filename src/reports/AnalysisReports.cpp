/*
 * Turns the finished results of cross-validation, of the comparison of weight methods and of the
 * leave-out analysis into tables, and writes those as boxed text reports. Each table function
 * composes its header lines, declares its columns and then adds one row per record, with closing
 * rows where the table has them. Cells belong to columns by position alone, so a missing value
 * needs an empty cell whenever another cell follows it. A run that failed keeps its numbered row,
 * with its code or message in a text column. The Write functions build these tables and pass them
 * to WriteGridReport.
 */
#include "reports/AnalysisReports.h"

#include <algorithm>
#include <cmath>

#include "case/CLocale.h"

namespace orvane {

namespace {

using V = TTableValue;

// Field widths in characters. The columns that use them pass the same width twice to Column, as
// chars and as exportWidth, so a change here moves both together.
constexpr int kNrWidth = 6;
constexpr int kCountWidth = 4;
constexpr int kSplitsWidth = 8;
constexpr int kMethodWidth = 18;

TTableColumn Column(std::string top, std::string bottom, int chars = 0, int exportWidth = 0) {
  return {{std::move(top), std::move(bottom)}, chars, exportWidth};
}

// Bare digits without a TNumFormat, for counts and codes inside running text; counts in cells of
// their own go through V::OfCount instead.
std::string Plain(long n) { return std::to_string(n); }

// Cells that start with a blank are numbers aligned in their field; a text
// starts with its first letter.
std::string_view TrimmedText(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  return s;
}

// A count of splits that may be far beyond what a long holds.
std::string SplitCount(long double n) {
  // Below 1e15 the count is written out in full, 184756 as "184756"; from there on it is rounded
  // to four significant digits, so 1.2345678e20 becomes "1.235e+20".
  if (n < 1e15L) return Plain(static_cast<long>(n));
  return CFormat("%.4g", static_cast<double>(n));
}

std::string OptionsLine(const TCrossValHeader& h) {
  // Both words are padded to eight characters, as "yes " and "no  " are to four, so the fields
  // after them stay in the same place whatever the settings. Any method other than WeightItem is
  // printed as global.
  const char* weights = h.WeightMethod == WeightItem ? " item   " : " global ";
  return std::string(" Bayesian Updates: ") + (h.BayesianUpdates ? "yes " : "no  ") +
         "    Weights: " + weights +
         "    DM Optimisation: " + (h.DmOptimisation ? " yes " : " no  ");
}

// The two values are written in the caller's number format, the one the table itself is given.
std::string LevelsLine(float level, float power, const TNumFormat& format) {
  return " Significance Level: " + FormatNumber(level, format) +
         "    Calibration Power: " + FormatNumber(power, format);
}

THeaderInfo Header(std::vector<std::string> lines) {
  THeaderInfo h;
  h.Present = true;
  h.Kind = TSheetKind::Experts;
  h.OwnLines = std::move(lines);
  return h;
}

// The number of splits run includes those that failed. Examples: "all 252 splits" when every split
// was taken, "500 of 184756 splits, drawn with seed 7" when they were sampled.
std::string SplitsText(const TTrainSizeResult& s) {
  const std::string run = Plain(static_cast<long>(s.Splits.size()));
  if (!s.Sampled) return "all " + run + " splits";
  return run + " of " + SplitCount(s.PossibleSplits) + " splits, drawn with seed " +
         std::to_string(s.Seed);
}

// Test holds zero-based indices into ids, which must be the SeedIds of the same cross-validation;
// they are not checked against its size. With indices 0 and 2 of the ids A, B, C the text is "A
// C".
std::string TestItems(const TSplitResult& r, const std::vector<std::string>& ids) {
  std::string text;
  for (const int t : r.Test) {
    if (!text.empty()) text += ' ';
    text += ids[static_cast<std::size_t>(t)];
  }
  return text;
}

// Adds five rows, each showing one statistic across all nine summaries; the member pointer in TRow
// selects the statistic. A row has 12 cells: the label, two empty ones under the level and the
// number of weights, then nine values in the column order of CrossValSplitsTable. The last column,
// for test items, gets no cell.
void AddSummaryRows(TResultTable& t, const TTrainSizeResult& s) {
  struct TRow {
    const char* label;
    float TSummary::*field;
  };
  // Labels are padded on the left to six characters, the width kNrWidth of the column they stand
  // in.
  static const TRow kRows[] = {{"  Mean", &TSummary::Mean},
                               {"Median", &TSummary::Median},
                               {"    Sd", &TSummary::Sd},
                               {"   Min", &TSummary::Min},
                               {"   Max", &TSummary::Max}};
  for (const TRow& r : kRows) {
    // A summary over no values gives an empty cell, so that its unset statistics are not read as
    // results.
    auto of = [&r](const TSummary& x) { return x.Count > 0 ? V::Of(x.*r.field) : V{}; };
    t.AddRow({V::Of(r.label),
              {},
              {},
              of(s.Performance[0]),
              of(s.Performance[1]),
              of(s.Performance[2]),
              of(s.Equal[0]),
              of(s.Equal[1]),
              of(s.Equal[2]),
              of(s.CalibrationRatio),
              of(s.InformationRatio),
              of(s.CombinedRatio)});
  }
}

}  // namespace

// The size argument indexes cv.Sizes and must be below its length; it is not the number of
// training items. Rows have up to 13 cells, and a split takes one of three forms: scored for both
// decision makers, run but not fully scored, or failed.
TResultTable CrossValSplitsTable(const TCrossValidation& cv, std::size_t size,
                                 const TCrossValHeader& h, const TNumFormat& format) {
  const TTrainSizeResult& s = cv.Sizes[size];
  const int n = static_cast<int>(cv.SeedIds.size());
  // The score count is given out of the splits that could be compared: with 100 splits, 3 failed
  // and 2 unscored, a count of 60 reads "60 of 95 splits". The failed and unscored parts appear
  // only when they are not zero.
  std::vector<std::string> lines = {
      "Cross-validation: training on " + Plain(s.Train) + " and testing on " + Plain(s.Test) +
          " of " + Plain(n) + " seed items, " + SplitsText(s),
      " The performance DM scores higher than the equal-weight DM in " +
          Plain(s.PerformanceHigher) + " of " +
          Plain(static_cast<long>(s.Splits.size()) - s.Failed - s.Unscored) + " splits" +
          (s.Failed ? "; " + Plain(s.Failed) + " failed" : std::string()) +
          (s.Unscored ? "; " + Plain(s.Unscored) + " without a scored test item" : std::string()),
      OptionsLine(h), LevelsLine(h.SigLevel, h.CalibrationPower, format)};
  // The order of these 13 columns is the order in which the row code below and AddSummaryRows
  // append their cells; a column added or moved here has to be matched in both.
  TResultTable t({Column("   Nr.", "", kNrWidth, kNrWidth), Column("Signif.", " level"),
                  Column("Numb", "wght", kCountWidth, kCountWidth), Column("Perf. DM", "Calibr."),
                  Column("Perf. DM", " Inf.test"), Column("Perf. DM", " Combined"),
                  Column("Equal DM", "Calibr."), Column("Equal DM", " Inf.test"),
                  Column("Equal DM", " Combined"), Column("Perf/Equal", "Calibr."),
                  Column("Perf/Equal", " Inf.test"), Column("Perf/Equal", " Combined"),
                  Column(" Test items", "", 40, TTableColumn::NoWidth)},
                 Header(std::move(lines)), format);
  for (std::size_t i = 0; i < s.Splits.size(); ++i) {
    const TSplitResult& r = s.Splits[i];
    std::vector<V> row = {V::OfCount(static_cast<long>(i + 1))};
    if (r.Scored()) {
      row.insert(row.end(), {V::Of(r.SigLevel), V::OfCount(r.WeightedExperts),
                             V::Of(r.Performance.Calibration), V::Of(r.Performance.Information),
                             V::Of(r.Performance.Combined), V::Of(r.Equal.Calibration),
                             V::Of(r.Equal.Information), V::Of(r.Equal.Combined),
                             V::Of(r.CalibrationRatio), V::Of(r.InformationRatio),
                             V::Of(r.CombinedRatio), V::Of(TestItems(r, cv.SeedIds))});
    } else if (r.Ok()) {
      // A DM without quantiles for any test item has no score.
      row.insert(row.end(), {V::Of(r.SigLevel), V::OfCount(r.WeightedExperts)});
      // Each decision maker is judged on its own, so one may show scores while the other has three
      // empty cells. Adding three cells either way keeps the equal-weight scores in their own
      // columns.
      for (const TTestScores* dm : {&r.Performance, &r.Equal}) {
        if (dm->Items > 0)
          row.insert(row.end(),
                     {V::Of(dm->Calibration), V::Of(dm->Information), V::Of(dm->Combined)});
        else
          row.insert(row.end(), {{}, {}, {}});
      }
      // The row holds 3 + 3 + 3 = 9 cells here; growing it to 12 leaves the three ratios empty and
      // puts the text in the 13th column.
      row.resize(12);
      row.push_back(V::Of(TestItems(r, cv.SeedIds) + " (no test item scored)"));
    } else {
      // Only the row number is present, so 11 empty cells are added before the text in the 13th
      // column.
      row.resize(12);
      row.push_back(
          V::Of(TestItems(r, cv.SeedIds) + " (training run failed, code " + Plain(r.Code) + ")"));
    }
    t.AddRow(std::move(row));
  }
  AddSummaryRows(t, s);
  return t;
}

// Gives one row per entry of cv.Sizes, in that order. The ratios run combined, calibration,
// information, unlike the splits table, where the combined one comes last.
TResultTable CrossValSizesTable(const TCrossValidation& cv, const TCrossValHeader& h,
                                const TNumFormat& format) {
  const int n = static_cast<int>(cv.SeedIds.size());
  std::vector<std::string> lines = {
      "Cross-validation by training size on " + Plain(n) + " seed items (performance DM " +
          "against the equal-weight DM on the test items)",
      OptionsLine(h), LevelsLine(h.SigLevel, h.CalibrationPower, format)};
  TResultTable t({Column("Train", "", kCountWidth + 1, kCountWidth + 1),
                  Column("Test", "", kCountWidth + 1, kCountWidth + 1),
                  Column("Splits", "", kSplitsWidth, kSplitsWidth),
                  Column("Failed", "", kSplitsWidth, kSplitsWidth),
                  Column("Higher", "", kSplitsWidth, kSplitsWidth), Column("Comb.ratio", " mean"),
                  Column("Comb.ratio", " median"), Column("Cal.ratio", " mean"),
                  Column("Cal.ratio", " median"), Column("Inf.ratio", " mean"),
                  Column("Inf.ratio", " median")},
                 Header(std::move(lines)), format);
  for (const TTrainSizeResult& s : cv.Sizes) {
    // As in the splits table, a size without any value for a ratio gets an empty cell rather than
    // a zero.
    auto mean = [](const TSummary& x) { return x.Count > 0 ? V::Of(x.Mean) : V{}; };
    auto median = [](const TSummary& x) { return x.Count > 0 ? V::Of(x.Median) : V{}; };
    // The Splits cell counts every split that was run, failed ones included, so Higher is not a
    // share of it when splits failed or went unscored.
    t.AddRow({V::OfCount(s.Train), V::OfCount(s.Test),
              V::OfCount(static_cast<long>(s.Splits.size())), V::OfCount(s.Failed),
              V::OfCount(s.PerformanceHigher), mean(s.CombinedRatio), median(s.CombinedRatio),
              mean(s.CalibrationRatio), median(s.CalibrationRatio), mean(s.InformationRatio),
              median(s.InformationRatio)});
  }
  return t;
}

// A method that ran fills nine of the ten columns and leaves out the remark; one that failed shows
// its number, name, expert count and the reason.
TResultTable CompareTable(const TComparison& cmp, bool bayesianUpdates, float calibrationPower,
                          const TNumFormat& format) {
  std::vector<std::string> lines = {
      "Comparison of weight methods (one decision maker per method)",
      std::string(" Bayesian Updates: ") + (bayesianUpdates ? "yes " : "no  ") +
          "    Calibration Power: " + FormatNumber(calibrationPower, format)};
  TResultTable t(
      {Column("   Nr.", "", kNrWidth, kNrWidth), Column(" Weights", "", kMethodWidth, kMethodWidth),
       Column("Calibr.", ""), Column("Mean relative", " total   "),
       Column("Mean relative", " realization "), Column("Combined", " score"),
       Column("Signif.", " level"), Column("Numb", "wght", kCountWidth, kCountWidth),
       Column("Numb", "exp.", kCountWidth, kCountWidth),
       Column(" Remark", "", 40, TTableColumn::NoWidth)},
      Header(std::move(lines)), format);
  for (std::size_t i = 0; i < cmp.Rows.size(); ++i) {
    const TCompareRow& r = cmp.Rows[i];
    std::vector<V> row = {V::OfCount(static_cast<long>(i + 1)), V::Of(r.Method)};
    if (r.Ok()) {
      row.insert(row.end(),
                 {V::Of(r.Calibration), V::Of(r.InfoTotal), V::Of(r.InfoRealiz), V::Of(r.Combined),
                  V::Of(r.SigLevel), V::OfCount(r.WeightedExperts), V::OfCount(r.Experts)});
    } else {
      // The number and the name are present; growing to 8 leaves the four scores, the level and
      // the number of weights empty. The expert count then lands in the 9th column and the reason
      // in the 10th.
      row.resize(8);
      row.push_back(V::OfCount(r.Experts));
      const std::string why =
          r.Message.empty() ? "The run stopped with code " + Plain(r.Code) : r.Message;
      // Leading blanks are dropped because the remark is a text, and a cell that starts with a
      // blank counts as a number.
      row.push_back(V::Of(std::string(TrimmedText(why))));
    }
    t.AddRow(std::move(row));
  }
  return t;
}

// Rows come in a fixed order: the left-out sets, the full run's decision maker, then the worst and
// median rows. The Id column is measured over the sets first, since its width has to be known when
// the columns are declared.
TResultTable LeaveOutTable(const TLeaveOut& l, const TFullDmRow& full, const TCrossValHeader& h,
                           const TNumFormat& format) {
  std::size_t idWidth = l.OnExperts ? 8 : 14;
  // A set that ran needs its text and one blank. A failed one gets 16 more: 9 for " failed: " and
  // 7 for the code, so a text of 20 characters asks for a width of 36. The starting value of 8 or
  // 14 is the least width.
  for (const TLeaveOutRow& r : l.Rows)
    idWidth = std::max(idWidth, LeftOutText(l, r).size() + (r.Ok() ? 1 : 16));
  const int id = static_cast<int>(idWidth);
  const std::string what = l.OnExperts ? "Experts" : "seed Items";
  const long ran = static_cast<long>(l.Rows.size());
  const std::string sets = l.Sampled ? Plain(ran) + " of " + SplitCount(l.PossibleSets) +
                                           " sets, drawn with seed " + std::to_string(l.Seed)
                                     : "all " + Plain(ran) + " sets";
  std::vector<std::string> lines = {
      "Robustness analysis on " + what + ", leaving out " + Plain(l.K) + " at a time",
      " " + sets + (l.Failed ? "; " + Plain(l.Failed) + " reduced runs failed" : std::string()),
      OptionsLine(h), LevelsLine(h.SigLevel, h.CalibrationPower, format)};
  // Leaving out experts or items gives the same seven columns; only the wording and blanks of the
  // headings differ.
  TResultTable t(
      {Column("   Nr.", "", kNrWidth, kNrWidth),  // wide enough for the totals' labels
       Column(" Id", l.OnExperts ? "excl.exp" : " of excl. items", id, id),
       Column("Rel.info/bgr.", l.OnExperts ? " total   " : "   total   "),
       Column("Rel.info/bgr.", l.OnExperts ? " realization " : " realization"),
       Column("Calibr.", ""), Column("Rel.info/or.DM", l.OnExperts ? " total   " : "  total  "),
       Column("Rel.info/or.DM", l.OnExperts ? " realization " : " realization")},
      Header(std::move(lines)), format);
  for (std::size_t i = 0; i < l.Rows.size(); ++i) {
    const TLeaveOutRow& r = l.Rows[i];
    // A set whose reduced run failed keeps its row, empty but for the code.
    std::vector<V> row = {
        V::OfCount(static_cast<long>(i + 1)),
        V::Of(LeftOutText(l, r) + (r.Ok() ? std::string() : " failed: " + Plain(r.Code)))};
    // The row of a failed set ends after the Id cell, and its code is already part of that text.
    if (r.Ok())
      row.insert(row.end(),
                 {V::Of(r.Row.RelInfoTotal), V::Of(r.Row.RelInfoRealiz), V::Of(r.Calibration),
                  V::Of(r.Row.RelInfoToDmTotal), V::Of(r.Row.RelInfoToDmRealiz)});
    t.AddRow(std::move(row));
  }
  // The full run's DM in the row numbered after the sets, before the totals.
  std::vector<V> none = {V::OfCount(static_cast<long>(l.Rows.size()) + 1), V::Of(full.Id),
                         V::Of(full.MeanInfoTotal), V::Of(full.MeanInfoRealiz),
                         V::Of(full.Calibration)};
  // With experts left out, the last two columns hold zeros, as the full run's decision maker does
  // not differ from itself; with items left out the row ends at the calibration.
  if (l.OnExperts) none.insert(none.end(), {V::Of(0.0f), V::Of(0.0f)});
  t.AddRow(std::move(none));
  const TLeaveOutTotals& tot = l.Totals;
  // When no set entered the totals, the table ends with the full run's row instead of showing
  // worst and median values of nothing.
  if (tot.Count > 0) {
    t.AddRow({V::Of("Worst"),
              {},
              V::Of(tot.Worst.RelInfoTotal),
              V::Of(tot.Worst.RelInfoRealiz),
              V::Of(tot.WorstCalibration),
              V::Of(tot.Worst.RelInfoToDmTotal),
              V::Of(tot.Worst.RelInfoToDmRealiz)});
    t.AddRow({V::Of("Median"),
              {},
              V::Of(tot.Median.RelInfoTotal),
              V::Of(tot.Median.RelInfoRealiz),
              V::Of(tot.MedianCalibration),
              V::Of(tot.Median.RelInfoToDmTotal),
              V::Of(tot.Median.RelInfoToDmRealiz)});
  }
  return t;
}

void WriteLeaveOutReport(const TLeaveOut& l, const TFullDmRow& full, const TCrossValHeader& h,
                         TOutputChannel& out, const std::string& caseName, const TNumFormat& format,
                         const TDateSource& date) {
  TResultTable t = LeaveOutTable(l, full, h, format);
  WriteGridReport(t, ExportBoxedFile, out, caseName, format, date);
}

// Writes one report for the sizes and one for each size, in the order of cv.Sizes: four sizes give
// five reports on the same channel.
void WriteCrossValReport(const TCrossValidation& cv, const TCrossValHeader& h, TOutputChannel& out,
                         const std::string& caseName, const TNumFormat& format,
                         const TDateSource& date) {
  TResultTable sizes = CrossValSizesTable(cv, h, format);
  WriteGridReport(sizes, ExportBoxedFile, out, caseName, format, date);
  for (std::size_t s = 0; s < cv.Sizes.size(); ++s) {
    // Built inside the loop, so the splits table of one size is released before the next is made.
    TResultTable splits = CrossValSplitsTable(cv, s, h, format);
    WriteGridReport(splits, ExportBoxedFile, out, caseName, format, date);
  }
}

void WriteCompareReport(const TComparison& cmp, bool bayesianUpdates, float calibrationPower,
                        TOutputChannel& out, const std::string& caseName, const TNumFormat& format,
                        const TDateSource& date) {
  TResultTable t = CompareTable(cmp, bayesianUpdates, calibrationPower, format);
  WriteGridReport(t, ExportBoxedFile, out, caseName, format, date);
}

}  // namespace orvane
