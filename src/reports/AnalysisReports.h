// The tables of cross-validation and of the comparison of weight methods, as
// the windows show them and the batch program writes them into its boxed text
// reports.
#pragma once

#include <string>

#include "engine/CrossValidation.h"
#include "engine/LeaveOut.h"
#include "reports/OutputChannel.h"
#include "reports/ResultTable.h"
#include "reports/TextReport.h"
#include "run/Compare.h"

namespace orvane {

// What the header lines of the cross-validation tables say about the run.
struct TCrossValHeader {
  bool BayesianUpdates = false;
  Int16 WeightMethod = WeightGlobal;
  bool DmOptimisation = true;
  float SigLevel = 0;  // of the run of the whole case
  float CalibrationPower = 1;
};

// One row per split of training size `size` (an index into cv.Sizes): the
// level in force on the training set, the experts with weight, the test
// scores of the performance and the equal-weight DM and their ratios, the test
// items; then the totals (mean, median, standard deviation, smallest and
// largest over the splits that ran).
TResultTable CrossValSplitsTable(const TCrossValidation& cv, std::size_t size,
                                 const TCrossValHeader& h, const TNumFormat& format);

// One row per training size: the number of splits, the failed ones, those in
// which the performance DM scores higher, and the mean and median ratios.
TResultTable CrossValSizesTable(const TCrossValidation& cv, const TCrossValHeader& h,
                                const TNumFormat& format);

// One row per weight method: the DM's calibration, mean informations over all
// and over the seed items, combined score, the level in force, the experts with
// weight and the message of a run that failed.
TResultTable CompareTable(const TComparison& cmp, bool bayesianUpdates, float calibrationPower,
                          const TNumFormat& format);

// The full run's decision maker, for the last row of a leave-k-out table.
struct TFullDmRow {
  std::string Id;
  float MeanInfoTotal = 0, MeanInfoRealiz = 0, Calibration = 0;
};

// One row per left-out set with the columns of the robustness tables (the
// ids of the set in the Id column), then the full run's decision maker with
// its own scores in the row numbered after them, then the worst and the
// median of each column.
TResultTable LeaveOutTable(const TLeaveOut& l, const TFullDmRow& full, const TCrossValHeader& h,
                           const TNumFormat& format);

// The reports on an open channel: for cross-validation the table by training
// size, then the splits of each size.
void WriteCrossValReport(const TCrossValidation& cv, const TCrossValHeader& h, TOutputChannel& out,
                         const std::string& caseName, const TNumFormat& format,
                         const TDateSource& date);
void WriteLeaveOutReport(const TLeaveOut& l, const TFullDmRow& full, const TCrossValHeader& h,
                         TOutputChannel& out, const std::string& caseName, const TNumFormat& format,
                         const TDateSource& date);
void WriteCompareReport(const TComparison& cmp, bool bayesianUpdates, float calibrationPower,
                        TOutputChannel& out, const std::string& caseName, const TNumFormat& format,
                        const TDateSource& date);

}  // namespace orvane
