// Bayesian updates on the full-size study with the largest quantile set
// (1000 experts, 1000 items of which 500 seeds, 25 quantiles; an expert
// filtered, so that RUN sets it aside): switching the mode on, RUN as the
// desktop program makes it (on a working copy taken back) and as the batch
// program makes it (with the copy of the case kept for a cancel), and
// switching off, which gives every expert its own answers back. The snapshot
// of the own answers is as large as all the quantiles together; the working
// copy and the backup share it. peak_RSS_MB is the process's peak: run a
// benchmark alone to read its own (--benchmark_filter=NAME); it must stay
// under 1 GB.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "Studies.h"
#include "case/Utils.h"
#include "run/RunDlg.h"
#include "run/RunWork.h"

namespace orvane {
namespace {

bench::TStudyShape Full25() {
  bench::TStudyShape s = bench::FullStudy();
  s.levels.clear();
  for (int k = 1; k <= MaxQuantiles; ++k) s.levels.push_back(static_cast<float>(k) / 26.0f);
  return s;
}

TRunListener quiet;

enum class TWay { Switch, DesktopRun, BatchRun };

void Bayes(benchmark::State& state, TWay way) {
  auto c = bench::MakeStudy(Full25());
  c->Experts[2]->Filtered = true;
  TViewState view;
  if (!CalculateCheckPassed(CalculateCheck(*c, nullptr))) {
    state.SkipWithError("the study does not pass the check");
    return;
  }
  TRunDlg dlg(*c, view);
  for (auto _ : state) {
    if (!dlg.SetBayesianUpdates(true)) {
      state.SkipWithError("no memory for the snapshot");
      return;
    }
    bool ok = true;
    switch (way) {
      case TWay::Switch:
        break;
      case TWay::DesktopRun: {
        TRunWork work(*c, view, dlg, TRunCommand::Run);
        work.Execute();
        ok = work.Finish(quiet) && work.Succeeded();
        break;
      }
      case TWay::BatchRun:
        ok = dlg.RunCase();
        break;
    }
    if (!ok) {
      state.SkipWithError(dlg.LastMessage.c_str());
      return;
    }
    dlg.SetBayesianUpdates(false);
    RestoreExperts(*c);
  }
  state.counters["peak_RSS_MB"] = bench::PeakResidentMB();
}

void BM_BayesSwitchFull25(benchmark::State& s) { Bayes(s, TWay::Switch); }
void BM_BayesDesktopRunFull25(benchmark::State& s) { Bayes(s, TWay::DesktopRun); }
void BM_BayesBatchRunFull25(benchmark::State& s) { Bayes(s, TWay::BatchRun); }

BENCHMARK(BM_BayesSwitchFull25)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_BayesDesktopRunFull25)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_BayesBatchRunFull25)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace orvane
