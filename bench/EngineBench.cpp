// Timings of complete engine runs with DM optimisation on generated studies,
// one thread: the typical study (50 experts, 200 items of which 100 seeds, 5
// quantiles) and the full size (1000 experts, 1000 items of which 500 seeds,
// 3 quantiles) under global weights, with nearly every expert calibrated
// differently (nearly one candidate level per expert), and under item
// weights; one combination of all items alone; and the scaling table (50,
// 200, 1000 experts x 200, 1000 items, 3 quantiles, half of the items seeds)
// for a run and for one combination. The literal interval-by-interval
// combination is kept for the typical study and one full-size combination.
// peak_RSS_MB is the process's peak so far: run a benchmark alone to read its
// own (--benchmark_filter=NAME).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "Studies.h"
#include "case/Utils.h"
#include "engine/RunCalc.h"

namespace orvane {
namespace {

using bench::TStudyShape;

TEngine BenchEngine(bool literal = false) {
  TEngine eng;
  eng.DmName = "DM";
  eng.LiteralCombination = literal;
  eng.Threads = 1;
  return eng;
}

void RunStudy(benchmark::State& state, const TStudyShape& shape, Int16 method, bool literal) {
  auto c = bench::MakeRunnableStudy(shape);
  TEngine eng = BenchEngine(literal);
  c->Settings.WeightMethod = method;
  c->Settings.DmOptimisation = true;
  c->Settings.SignificanceLevel = 0.0f;
  Int16 code = 0;
  for (auto _ : state) {
    c->Settings.InfoCacheValid = false;
    code = RunEngine(*c, eng);
    benchmark::DoNotOptimize(code);
  }
  state.counters["code"] = code;
  state.counters["levels"] = eng.CandidateCount();
  state.counters["alpha"] = c->Settings.SigLevelInForce;
  state.counters["peak_RSS_MB"] = bench::PeakResidentMB();
}

// One combination of all items at level 0 outside a run (point lists and
// intervals built each time): the cost of combining once.
void CombineOnce(benchmark::State& state, const TStudyShape& shape, bool literal) {
  auto c = bench::MakeRunnableStudy(shape);
  TEngine eng = BenchEngine(literal);
  c->Settings.WeightMethod = WeightGlobal;
  c->Settings.SigLevelInForce = 0.0f;
  ComputeAllIntrinsicRanges(*c, eng);
  ComputeItemInformations(*c, eng);
  GlobalWeights(*c, eng);
  for (auto _ : state) CombineDecisionMaker(*c, eng);
  state.counters["peak_RSS_MB"] = bench::PeakResidentMB();
}

TStudyShape Scaled(int experts, int items) {
  return {experts, items, items / 2, {0.05f, 0.5f, 0.95f}};
}

void BM_RunTypical(benchmark::State& s) { RunStudy(s, bench::TypicalStudy(), WeightGlobal, false); }
void BM_RunTypicalLiteral(benchmark::State& s) {
  RunStudy(s, bench::TypicalStudy(), WeightGlobal, true);
}
void BM_RunFull(benchmark::State& s) { RunStudy(s, bench::FullStudy(), WeightGlobal, false); }
void BM_RunFullDistinct(benchmark::State& s) {
  RunStudy(s, bench::HardStudy(), WeightGlobal, false);
}
void BM_RunFullItemWeights(benchmark::State& s) {
  RunStudy(s, bench::FullStudy(), WeightItem, false);
}
void BM_CombineTypical(benchmark::State& s) { CombineOnce(s, bench::TypicalStudy(), false); }
void BM_CombineTypicalLiteral(benchmark::State& s) { CombineOnce(s, bench::TypicalStudy(), true); }
void BM_CombineFull(benchmark::State& s) { CombineOnce(s, bench::FullStudy(), false); }
void BM_CombineFullLiteral(benchmark::State& s) { CombineOnce(s, bench::FullStudy(), true); }

// The scaling table: args are experts, items.
void BM_ScalingRun(benchmark::State& s) {
  RunStudy(s, Scaled(static_cast<int>(s.range(0)), static_cast<int>(s.range(1))), WeightGlobal,
           false);
}
void BM_ScalingCombine(benchmark::State& s) {
  CombineOnce(s, Scaled(static_cast<int>(s.range(0)), static_cast<int>(s.range(1))), false);
}

void ScalingArgs(benchmark::internal::Benchmark* b) {
  for (int experts : {50, 200, 1000})
    for (int items : {200, 1000}) b->Args({experts, items});
  b->ArgNames({"experts", "items"});
}

BENCHMARK(BM_RunTypical)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RunTypicalLiteral)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RunFull)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_RunFullDistinct)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_RunFullItemWeights)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_CombineTypical)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CombineTypicalLiteral)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CombineFull)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_CombineFullLiteral)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ScalingRun)->Apply(ScalingArgs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScalingCombine)->Apply(ScalingArgs)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace orvane
