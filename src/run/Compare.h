// The comparison of weight methods: equal weights, global weights without and
// with DM optimisation, and item weights without and with it, each a RUN on
// the same case with the run window's other settings, one row per decision
// maker. The runs go to a view of the case; the case itself is not changed.
#pragma once

#include <string>
#include <vector>

#include "case/Globals.h"
#include "engine/Progress.h"
#include "run/RunDlg.h"

namespace orvane {

struct TCompareRow {
  std::string Method;  // "Equal", "Global", "Global, optimised", "Item", "Item, optimised"
  Int16 WeightMethod = WeightGlobal;
  bool Optimised = false;
  // RunOk, or the code of the refused or failed RUN with its message; the
  // scores are then 0.
  TRunCode Code = RunOk;
  std::string Message;
  float Calibration = 0;
  float InfoTotal = 0;   // mean information over all items
  float InfoRealiz = 0;  // over the seed items
  float Combined = 0;    // calibration times the seed information
  float SigLevel = 0;    // the significance level in force
  int WeightedExperts = 0;
  int Experts = 0;

  bool Ok() const { return Code == RunOk; }
};

struct TComparison {
  // RunOk, or ErrCancelled when the work was stopped (then no rows).
  TRunCode Code = RunOk;
  std::vector<TCompareRow> Rows;
};

// The five runs of a case that passed the Calculate check, with the controls
// of a run window (power, overshoot and level texts, the Chi2 and Inf choices,
// the DM name; the weight method and the optimisation box are set by each
// run). Progress is one step per run, from `work`, which may also stop it.
TComparison CompareWeightMethods(const TCase& c, const TRunControls& controls,
                                 TWorkCallback* work = nullptr);

}  // namespace orvane
