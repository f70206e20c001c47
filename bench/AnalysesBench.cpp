// Timings of the analyses beyond RUN on the typical study (50 experts, 200
// items of which 100 seeds, 5 quantiles), global weights with DM
// optimisation, on 2 threads (the argument): cross-validation training on 80
// of the 100 seed items with 2,000 splits (a sample of C(100, 80)), and
// leave-2-out robustness on items (2,000 of the 4,950 pairs) after its RUN.
#include <benchmark/benchmark.h>

#include <memory>

#include "Studies.h"
#include "case/Utils.h"
#include "engine/CrossValidation.h"
#include "engine/LeaveOut.h"
#include "run/RunDlg.h"

namespace orvane {
namespace {

void BM_CrossValidationTypical(benchmark::State& state) {
  auto c = bench::MakeStudy(bench::TypicalStudy());
  TEngine eng;
  TCrossValOptions o;
  o.TrainSizes = {80};
  o.MaxSplits = 2000;
  o.Threads = static_cast<int>(state.range(0));
  for (auto _ : state) {
    const TCrossValidation cv = CrossValidate(*c, eng, o);
    if (cv.Code != RunOk || cv.Sizes[0].Splits.size() != 2000) {
      state.SkipWithError(cv.Message.c_str());
      return;
    }
    benchmark::DoNotOptimize(cv.Sizes[0].CombinedRatio.Mean);
  }
  state.counters["peak_RSS_MB"] = bench::PeakResidentMB();
}

void BM_LeaveTwoOutItemsTypical(benchmark::State& state) {
  auto c = bench::MakeStudy(bench::TypicalStudy());
  TViewState view;
  TRunDlg dlg(*c, view);
  if (!dlg.RunCase()) {
    state.SkipWithError(dlg.LastMessage.c_str());
    return;
  }
  TLeaveOutOptions o;
  o.K = 2;
  o.MaxSets = 2000;
  o.Threads = static_cast<int>(state.range(0));
  for (auto _ : state) {
    const TLeaveOut l = LeaveOut(*c, dlg.Engine(), o);
    if (l.Code != RunOk || l.Rows.size() != 2000) {
      state.SkipWithError(l.Message.c_str());
      return;
    }
    benchmark::DoNotOptimize(l.Totals.Median.CombinedScore);
  }
  state.counters["peak_RSS_MB"] = bench::PeakResidentMB();
}

BENCHMARK(BM_CrossValidationTypical)
    ->Arg(2)
    ->ArgName("threads")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_LeaveTwoOutItemsTypical)
    ->Arg(2)
    ->ArgName("threads")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
}  // namespace orvane
