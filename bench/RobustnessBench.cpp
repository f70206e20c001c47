// Timings of complete robustness analyses (the full run plus one reduced run
// per seed item or per expert, global weights with DM optimisation), driven
// through the run control as the robustness buttons do. The argument is the
// number of threads (2 for the table of targets):
//   - the typical study (50 experts, 200 items of which 100 seeds, 5 quantiles);
//   - the full size (1000 experts, 1000 items of which 500 seeds, 3 quantiles),
//     the milder panel (228 candidate levels in the full run);
//   - the hard panel: the full size with nearly every expert at a calibration
//     of its own (989 candidate levels), where the level search dominates.
// peak_RSS_MB is the process's peak: run a benchmark alone to read its own.
// The scaling table runs each analysis of the hard panel with 200, 500 and
// 1000 of its experts on 2 and 8 threads, each in a child process of its own,
// so that its peak_RSS_MB is that analysis's (the study is made in the child,
// the time is the analysis's alone):
//   orvane_bench --benchmark_filter=RobustnessScaling
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <optional>

#include "Studies.h"
#include "case/Utils.h"
#include "run/RunDlg.h"

namespace orvane {
namespace {

// The candidate levels of the study's full run.
int FullRunLevels(TCase& c) {
  TViewState view;
  TRunDlg dlg(c, view);
  dlg.Engine().Threads = 1;
  const int levels = dlg.RunCase() ? dlg.Engine().CandidateCount() : -1;
  DropDecisionMakers(c);
  return levels;
}

void RobustnessAnalysis(benchmark::State& state, bench::TStudyShape shape, bool onExperts) {
  auto c = bench::MakeStudy(shape);
  TViewState view;
  if (!CalculateCheckPassed(CalculateCheck(*c, nullptr))) {
    state.SkipWithError("the study does not pass the check");
    return;
  }
  const int levels = FullRunLevels(*c);
  TRunDlg dlg(*c, view);
  dlg.Engine().Threads = static_cast<int>(state.range(0));
  for (auto _ : state) {
    const bool ok = onExperts ? dlg.RobustnessOnExperts() : dlg.RobustnessOnItems();
    if (!ok) {
      state.SkipWithError(dlg.LastMessage.c_str());
      return;
    }
  }
  state.counters["levels"] = levels;
  state.counters["peak_RSS_MB"] = bench::PeakResidentMB();
}

bench::TStudyShape WithSeed(bench::TStudyShape shape, unsigned seed) {
  shape.seed = seed;
  return shape;
}

void BM_RobustnessItemsTypical(benchmark::State& s) {
  RobustnessAnalysis(s, WithSeed(bench::TypicalStudy(), 11), false);
}
void BM_RobustnessExpertsTypical(benchmark::State& s) {
  RobustnessAnalysis(s, WithSeed(bench::TypicalStudy(), 11), true);
}
void BM_RobustnessItemsFull(benchmark::State& s) {
  RobustnessAnalysis(s, WithSeed(bench::FullStudy(), 11), false);
}
void BM_RobustnessExpertsFull(benchmark::State& s) {
  RobustnessAnalysis(s, WithSeed(bench::FullStudy(), 11), true);
}
void BM_RobustnessItemsMild(benchmark::State& s) {
  RobustnessAnalysis(s, bench::FullStudy(), false);
}
void BM_RobustnessExpertsMild(benchmark::State& s) {
  RobustnessAnalysis(s, bench::FullStudy(), true);
}
void BM_RobustnessItemsHard(benchmark::State& s) {
  RobustnessAnalysis(s, bench::HardStudy(), false);
}
void BM_RobustnessExpertsHard(benchmark::State& s) {
  RobustnessAnalysis(s, bench::HardStudy(), true);
}

// The scaling table: args are on experts (0: on items), experts, threads.
void BM_RobustnessScaling(benchmark::State& state) {
  const bool onExperts = state.range(0) != 0;
  const int experts = static_cast<int>(state.range(1));
  const int threads = static_cast<int>(state.range(2));
  for (auto _ : state) {
    const bench::TChildRun run = bench::RunTimedInChild([=]() -> std::optional<double> {
      bench::TStudyShape shape = bench::HardStudy();
      shape.experts = experts;
      auto c = bench::MakeStudy(shape);
      if (!CalculateCheckPassed(CalculateCheck(*c, nullptr))) return std::nullopt;
      TViewState view;
      TRunDlg dlg(*c, view);
      dlg.Engine().Threads = threads;
      const auto start = std::chrono::steady_clock::now();
      const bool ok = onExperts ? dlg.RobustnessOnExperts() : dlg.RobustnessOnItems();
      if (!ok) return std::nullopt;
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

void ScalingArgs(benchmark::internal::Benchmark* b) {
  for (int onExperts : {0, 1})
    for (int experts : {200, 500, 1000})
      for (int threads : {2, 8}) b->Args({onExperts, experts, threads});
  b->ArgNames({"on_experts", "experts", "threads"});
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
BENCHMARK(BM_RobustnessItemsMild)
    ->Arg(2)
    ->ArgName("threads")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_RobustnessExpertsMild)
    ->Arg(2)
    ->ArgName("threads")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_RobustnessItemsHard)
    ->Arg(2)
    ->ArgName("threads")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_RobustnessExpertsHard)
    ->Arg(2)
    ->ArgName("threads")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_RobustnessScaling)
    ->Apply(ScalingArgs)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);

}  // namespace
}  // namespace orvane
