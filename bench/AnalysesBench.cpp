// Timings of the analyses beyond RUN on the typical study (50 experts, 200
// items of which 100 seeds, 5 quantiles), global weights with DM
// optimisation, on 2 threads (the argument): cross-validation training on 80
// of the 100 seed items with 2,000 splits (a sample of C(100, 80)), and
// leave-2-out robustness on items (2,000 of the 4,950 pairs) after its RUN.
// And the peak memory of both at the full size (1000 experts, 1000 items of
// which 500 seeds, 3 quantiles) on 2 and 16 threads, 60 sets or splits, each
// in a child process that makes its own study, so that peak_RSS_MB is that
// analysis's:
//   orvane_bench --benchmark_filter=FullMemory
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <optional>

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

// The analysis after the full study's RUN, in a child process; the time is
// the analysis's.
template <typename Analysis>
void FullSizeMemory(benchmark::State& state, const Analysis& analysis) {
  const int threads = static_cast<int>(state.range(0));
  for (auto _ : state) {
    const bench::TChildRun run = bench::RunTimedInChild([&]() -> std::optional<double> {
      auto c = bench::MakeStudy(bench::FullStudy());
      TViewState view;
      TRunDlg dlg(*c, view);
      if (!dlg.RunCase()) return std::nullopt;
      const auto start = std::chrono::steady_clock::now();
      if (!analysis(*c, dlg.Engine(), threads)) return std::nullopt;
      return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    });
    if (!run.Ok) {
      state.SkipWithError("the analysis failed");
      return;
    }
    state.SetIterationTime(run.Seconds);
    state.counters["peak_RSS_MB"] = run.PeakMB;
  }
}

void BM_LeaveTwoOutItemsFullMemory(benchmark::State& state) {
  FullSizeMemory(state, [](const TCase& c, const TEngine& eng, int threads) {
    TLeaveOutOptions o;
    o.K = 2;
    o.MaxSets = 60;
    o.Threads = threads;
    const TLeaveOut l = LeaveOut(c, eng, o);
    return l.Code == RunOk && l.Failed == 0 && l.Rows.size() == 60;
  });
}

void BM_CrossValidationFullMemory(benchmark::State& state) {
  FullSizeMemory(state, [](const TCase& c, const TEngine& eng, int threads) {
    TCrossValOptions o;
    o.MaxSplits = 60;
    o.Threads = threads;
    const TCrossValidation cv = CrossValidate(c, eng, o);
    return cv.Code == RunOk && cv.Sizes[0].Failed == 0 && cv.Sizes[0].Splits.size() == 60;
  });
}

BENCHMARK(BM_LeaveTwoOutItemsFullMemory)
    ->Arg(2)
    ->Arg(16)
    ->ArgName("threads")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);
BENCHMARK(BM_CrossValidationFullMemory)
    ->Arg(2)
    ->Arg(16)
    ->ArgName("threads")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);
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
