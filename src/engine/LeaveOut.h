// Leave-k-out robustness: after a full run, one reduced run for each set of K
// seed items or K experts left out together (every set when there are at most
// the maximum, else a sample drawn with a seed), each compared with the full
// run's decision maker as the robustness analysis compares its reduced runs
// (the relative information on the full run's intrinsic ranges, the reduced
// decision maker's informations and combined score). With K = 1 the rows are
// those of the robustness analysis.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "case/Globals.h"
#include "engine/CrossValidation.h"
#include "engine/Progress.h"
#include "engine/RunCalc.h"

namespace orvane {

struct TLeaveOutRow {
  std::vector<int> Left;  // positions (0-based, ascending) in TLeaveOut::Records
  // RunOk, or the code of the reduced run, which then left no values. An item
  // is numbered as in the full run.
  TRunCode Code = RunOk;
  // What failed the reduced run, for its message: its weights (with the
  // item, numbered as in the full run, and its id), the largest calibration
  // of its experts (the upper bound of a typed level) and the values single
  // precision could not score.
  TWeightsFailure Failure;
  float SigLevelHigh = 0;
  std::optional<TPrecisionProblem> Problem;
  TRobustRec Row;
  float Calibration = 0;  // as the robustness tables show it (NaN: empty)

  bool Ok() const { return Code == RunOk; }
};

// The totals over the rows whose run succeeded: for each column the worst
// value (the largest relative information to the full DM, the smallest of
// the others) and the median.
struct TLeaveOutTotals {
  int Count = 0;
  TRobustRec Worst, Median;
  float WorstCalibration = 0, MedianCalibration = 0;
};

struct TLeaveOut {
  TRunCode Code = RunOk;  // RunOk, LeaveOutBadSize, ErrCancelled, ErrEngineException
  std::string Message;
  bool OnExperts = false;
  int K = 1;
  // The records that can be left out: the experts of the full run, or its
  // seed items, in slot order, by id.
  std::vector<std::string> Records;
  long double PossibleSets = 0;
  bool Sampled = false;
  std::uint64_t Seed = 0;
  std::vector<TLeaveOutRow> Rows;
  int Failed = 0;
  TLeaveOutTotals Totals;
};

struct TLeaveOutOptions {
  bool OnExperts = false;
  int K = 1;
  int MaxSets = DefaultMaxSplits;
  std::uint64_t Seed = DefaultSplitSeed;
  int Threads = 0;  // 0: the machine's cores; the rows are the same for any number
  std::size_t ViewsBudget = DefaultViewsBudget;
  // Progress after each reduced run (done of total), and a way to stop it
  // (ErrCancelled, no rows); called from the threads, one call at a time.
  TWorkCallback* Work = nullptr;
};

// The reduced runs of a case right after its successful full run (the full
// DM the newest, at ExpertCount + 1, the items' ranges those of the full run),
// with eng's DM name for the nudge. Each reduced run is a run of a view of the
// case without the records of its set; the case is not changed. K must leave
// at least one record: 1 .. (experts or seed items) - 1. An allocation that
// fails ends it with ErrEngineException and the memory message, no rows.
TLeaveOut LeaveOut(const TCase& c, const TEngine& eng, const TLeaveOutOptions& o);

// Counts the failed rows and totals the others into l.Totals.
void TotalLeaveOut(TLeaveOut& l);

// "S1+S4": the ids of a row's records.
std::string LeftOutText(const TLeaveOut& l, const TLeaveOutRow& row);

}  // namespace orvane
