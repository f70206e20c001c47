// Timings of complete robustness analyses (the full run plus one reduced run
// per seed item or per expert, global weights with DM optimisation) on a
// generated study of 50 experts, 200 items of which 100 are seed items, and 5
// quantiles, driven through the run control as the robustness buttons do.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "case/Utils.h"
#include "run/RunDlg.h"

namespace orvane {
namespace {

// Experts with their own bias and confidence give logistic quantiles around
// the truth of every item; items alternate between LOG and UNI; fixed seed.
std::unique_ptr<TCase> MakeRobustnessStudy(int experts, int items) {
  const std::vector<float> levels = {0.05f, 0.25f, 0.5f, 0.75f, 0.95f};
  std::mt19937 rng(11);
  std::normal_distribution<double> normal(0.0, 1.0);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  auto c = std::make_unique<TCase>();
  const int n = static_cast<int>(levels.size());
  c->Quantiles.Count = static_cast<Int16>(n);
  for (int k = 0; k < n; ++k) c->Quantiles.Levels[k + 1] = levels[k];
  UpdateMasses(c->Quantiles);
  std::vector<double> truth(items + 1), spread(items + 1);
  for (int i = 1; i <= items; ++i) {
    TItemRec* item = NewItemAt(*c, "I" + std::to_string(i), "", i);
    const bool log = i % 2 == 0;
    item->Scale = log ? "LOG" : "UNI";
    truth[i] = log ? std::log(1 + 1000 * unit(rng)) : 200 * (unit(rng) - 0.5);
    spread[i] = log ? 0.3 + unit(rng) : 5 + 20 * unit(rng);
    if (i <= items / 2) {
      item->HasRealization = true;
      item->Realization = static_cast<float>(log ? std::exp(truth[i]) : truth[i]);
    }
  }
  for (int e = 1; e <= experts; ++e) {
    TExpertRec* x = NewExpertAt(*c, "E" + std::to_string(e), "", e);
    const double bias = 0.7 * normal(rng);
    const double confidence = 0.15 + 1.5 * unit(rng);
    for (int i = 1; i <= items; ++i) {
      TAssessRec* a = NewAssessmentAt(*x, i);
      a->Item = c->Items[i].get();
      const bool log = i % 2 == 0;
      const double centre = truth[i] + spread[i] * (bias + 0.8 * normal(rng));
      const double scale = spread[i] * confidence * (0.7 + 0.6 * unit(rng)) * 0.5;
      for (int k = 1; k <= n; ++k) {
        const double p = levels[k - 1];
        const double v = centre + scale * std::log(p / (1 - p));
        a->Values[k] = static_cast<float>(log ? std::exp(v) : v);
      }
      for (int k = 2; k <= n; ++k)
        if (!(a->Values[k] > a->Values[k - 1]))
          a->Values[k] = std::nextafter(a->Values[k - 1], 1e30f);
    }
  }
  return c;
}

void RobustnessAnalysis(benchmark::State& state, bool onExperts) {
  auto c = MakeRobustnessStudy(50, 200);
  TViewState view;
  if (!CalculateCheckPassed(CalculateCheck(*c, nullptr))) {
    state.SkipWithError("the study does not pass the check");
    return;
  }
  TRunDlg dlg(*c, view);
  for (auto _ : state) {
    const bool ok = onExperts ? dlg.RobExpertsButtonClick() : dlg.RobItemsButtonClick();
    if (!ok) {
      state.SkipWithError(dlg.LastMessage.c_str());
      return;
    }
  }
}

void BM_RobustnessOnItems(benchmark::State& state) { RobustnessAnalysis(state, false); }
void BM_RobustnessOnExperts(benchmark::State& state) { RobustnessAnalysis(state, true); }

BENCHMARK(BM_RobustnessOnItems)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RobustnessOnExperts)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace orvane
