// Timings of complete robustness analyses (the full run plus one reduced run
// per seed item or per expert, global weights with DM optimisation), driven
// through the run control as the robustness buttons do, on 2 threads: the
// typical study (50 experts, 200 items of which 100 seeds, 5 quantiles) and
// the full size (1000 experts, 1000 items of which 500 seeds, 3 quantiles).
// The argument is the number of threads. peak_RSS_MB is the process's peak:
// run a benchmark alone to read its own.
#include <benchmark/benchmark.h>

#include <memory>

#include "Studies.h"
#include "case/Utils.h"
#include "run/RunDlg.h"

namespace orvane {
namespace {

void RobustnessAnalysis(benchmark::State& state, bench::TStudyShape shape, bool onExperts) {
  shape.seed = 11;
  auto c = bench::MakeStudy(shape);
  TViewState view;
  if (!CalculateCheckPassed(CalculateCheck(*c, nullptr))) {
    state.SkipWithError("the study does not pass the check");
    return;
  }
  TRunDlg dlg(*c, view);
  dlg.Engine().Threads = static_cast<int>(state.range(0));
  for (auto _ : state) {
    const bool ok = onExperts ? dlg.RobustnessOnExperts() : dlg.RobustnessOnItems();
    if (!ok) {
      state.SkipWithError(dlg.LastMessage.c_str());
      return;
    }
  }
  state.counters["peak_RSS_MB"] = bench::PeakResidentMB();
}

void BM_RobustnessItemsTypical(benchmark::State& s) {
  RobustnessAnalysis(s, bench::TypicalStudy(), false);
}
void BM_RobustnessExpertsTypical(benchmark::State& s) {
  RobustnessAnalysis(s, bench::TypicalStudy(), true);
}
void BM_RobustnessItemsFull(benchmark::State& s) {
  RobustnessAnalysis(s, bench::FullStudy(), false);
}
void BM_RobustnessExpertsFull(benchmark::State& s) {
  RobustnessAnalysis(s, bench::FullStudy(), true);
}

BENCHMARK(BM_RobustnessItemsTypical)->Arg(2)->ArgName("threads")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RobustnessExpertsTypical)->Arg(2)->ArgName("threads")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RobustnessItemsFull)
    ->Arg(2)
    ->ArgName("threads")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_RobustnessExpertsFull)
    ->Arg(2)
    ->ArgName("threads")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
}  // namespace orvane
