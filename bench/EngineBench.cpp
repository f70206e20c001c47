// Timings of complete engine runs (global weights with DM optimisation) on
// generated studies: a typical one (50 experts, 200 items, 5 quantiles) and
// the full-size one (1000 experts, 1000 items, 3 quantiles), each with the
// sweep combination and with the literal interval-by-interval addition, and
// one combination of all items alone. The literal full-size run is left out:
// it costs one literal combination per candidate level, hours in all.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "case/Utils.h"
#include "engine/RunCalc.h"

namespace orvane {
namespace {

struct StudyShape {
  int experts;
  int items;  // the first half are seed items
  std::vector<float> levels;
};

// Experts with their own bias and over- or under-confidence give logistic
// quantiles around the truth of every item, so calibrations range from good to
// hopeless. Items alternate between LOG and UNI. Fixed seed: every run sees
// the same study.
std::unique_ptr<TCase> MakeStudy(const StudyShape& shape) {
  std::mt19937 rng(7);
  std::normal_distribution<double> normal(0.0, 1.0);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  auto c = std::make_unique<TCase>();
  const int n = static_cast<int>(shape.levels.size());
  c->Quantiles.Count = static_cast<Int16>(n);
  for (int k = 0; k < n; ++k) c->Quantiles.Levels[k + 1] = shape.levels[k];
  UpdateMasses(c->Quantiles);
  std::vector<double> truth(shape.items + 1), spread(shape.items + 1);
  for (int i = 1; i <= shape.items; ++i) {
    TItemRec* item = NewItemAt(*c, "I" + std::to_string(i), "", i);
    const bool log = i % 2 == 0;
    item->Scale = log ? "LOG" : "UNI";
    truth[i] = log ? std::log(1 + 1000 * unit(rng)) : 200 * (unit(rng) - 0.5);
    spread[i] = log ? 0.3 + unit(rng) : 5 + 20 * unit(rng);
    if (i <= shape.items / 2) {
      item->HasRealization = true;
      item->Realization = static_cast<float>(log ? std::exp(truth[i]) : truth[i]);
    }
  }
  for (int e = 1; e <= shape.experts; ++e) {
    TExpertRec* x = NewExpertAt(*c, "E" + std::to_string(e), "", e);
    const double bias = 0.7 * normal(rng);
    const double confidence = 0.15 + 1.5 * unit(rng);
    for (int i = 1; i <= shape.items; ++i) {
      TAssessRec* a = NewAssessmentAt(*x, i);
      a->Item = c->Items[i].get();
      const bool log = i % 2 == 0;
      const double centre = truth[i] + spread[i] * (bias + 0.8 * normal(rng));
      const double scale = spread[i] * confidence * (0.7 + 0.6 * unit(rng)) * 0.5;
      for (int k = 1; k <= n; ++k) {
        const double p = shape.levels[k - 1];
        const double v = centre + scale * std::log(p / (1 - p));
        a->Values[k] = static_cast<float>(log ? std::exp(v) : v);
      }
      for (int k = 2; k <= n; ++k) {
        if (!(a->Values[k] > a->Values[k - 1]))
          a->Values[k] = std::nextafter(a->Values[k - 1], 1e30f);
      }
    }
  }
  CheckAll(*c);
  BuildAssessMap(*c);
  CreateDecisionMaker(*c, "DM");
  return c;
}

void RunStudy(benchmark::State& state, const StudyShape& shape, bool literal,
              bool optimise = true) {
  auto c = MakeStudy(shape);
  TEngine eng;
  eng.DmName = "DM";
  eng.LiteralCombination = literal;
  c->Settings.WeightMethod = WeightGlobal;
  c->Settings.DmOptimisation = optimise;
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
}

// One combination of all items at level 0, outside a run (the sweep then also
// builds its point lists each time): the cost of one candidate level.
void CombineOnce(benchmark::State& state, const StudyShape& shape, bool literal) {
  auto c = MakeStudy(shape);
  TEngine eng;
  eng.DmName = "DM";
  eng.LiteralCombination = literal;
  c->Settings.WeightMethod = WeightGlobal;
  c->Settings.SigLevelInForce = 0.0f;
  ComputeAllIntrinsicRanges(*c, eng);
  ComputeItemInformations(*c, eng);
  GlobalWeights(*c, eng);
  for (auto _ : state) CombineDecisionMaker(*c, eng);
}

const StudyShape kTypical{50, 200, {0.05f, 0.25f, 0.5f, 0.75f, 0.95f}};
const StudyShape kFull{1000, 1000, {0.05f, 0.5f, 0.95f}};

void BM_TypicalRunSweep(benchmark::State& s) { RunStudy(s, kTypical, false); }
void BM_TypicalRunOneLevel(benchmark::State& s) { RunStudy(s, kTypical, false, false); }
void BM_TypicalRunLiteral(benchmark::State& s) { RunStudy(s, kTypical, true); }
void BM_FullRunSweep(benchmark::State& s) { RunStudy(s, kFull, false); }

void BM_TypicalCombineSweep(benchmark::State& s) { CombineOnce(s, kTypical, false); }
void BM_TypicalCombineLiteral(benchmark::State& s) { CombineOnce(s, kTypical, true); }
void BM_FullCombineSweep(benchmark::State& s) { CombineOnce(s, kFull, false); }
void BM_FullCombineLiteral(benchmark::State& s) { CombineOnce(s, kFull, true); }

BENCHMARK(BM_TypicalCombineSweep)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TypicalCombineLiteral)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullCombineSweep)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_FullCombineLiteral)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_TypicalRunSweep)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TypicalRunOneLevel)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TypicalRunLiteral)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullRunSweep)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace orvane
