// Timings of walking every cell of the largest sheets in export form, as the
// text report does: the assessments view and the bilinear losses view of a
// case with 1000 items (half of them seed items) and 25 quantiles, and the
// expert scores view of 1000 experts.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "case/Utils.h"
#include "sheets/ExpSheet.h"
#include "sheets/ItSheet.h"

namespace orvane {
namespace {

// Appends to a named string, so one helper serves item ids, item names and expert ids alike.
std::string Numbered(const char* prefix, int n) {
  std::string text(prefix);
  text += std::to_string(n);
  return text;
}

// Fills the 1-based tables in dependency order: items come before experts, because each assessment
// stores a pointer into c->Items.
std::unique_ptr<TCase> MakeLargeCase(int experts, int items, int quantiles) {
  auto c = std::make_unique<TCase>();
  c->Quantiles.Count = static_cast<Int16>(quantiles);
  // Evenly spaced levels strictly between 0 and 1: with 25 quantiles they run from 1/26 to 25/26.
  for (int k = 1; k <= quantiles; ++k)
    c->Quantiles.Levels[k] = static_cast<float>(k) / static_cast<float>(quantiles + 1);
  UpdateMasses(c->Quantiles);
  for (int i = 1; i <= items; ++i) {
    TItemRec* item = NewItemAt(*c, Numbered("I", i), Numbered("Item number ", i), i);
    // Odd items get a realisation, so 1000 items give 500 seed items.
    if (i % 2 == 1) {
      item->HasRealization = true;
      item->Realization = static_cast<float>(i);
    }
  }
  for (int e = 1; e <= experts; ++e) {
    TExpertRec* x = NewExpertAt(*c, Numbered("E", e), "", e);
    x->Calibration = 0.5f / static_cast<float>(e);
    for (int i = 1; i <= items; ++i) {
      TAssessRec* a = NewAssessmentAt(*x, i);
      a->Item = c->Items[i].get();
      // Values rise by 1 from quantile to quantile. With 25 quantiles, item 1 runs from 1 + 1 - 12
      // = -10 to 1 + 25 - 12 = 14, so negative numbers are formatted too.
      for (int k = 1; k <= quantiles; ++k) a->Values[k] = static_cast<float>(i + k - quantiles / 2);
    }
  }
  c->ExpertCount = static_cast<Int16>(experts);
  return c;
}

// Summing the text lengths makes the result depend on every cell, and the callers hand it to
// DoNotOptimize so that the walk cannot be dropped.
std::size_t WalkExport(const TGridSource& grid) {
  std::size_t chars = 0;
  for (int row = 0; row < grid.RowCount(); ++row) {
    for (int col = 0; col < grid.ColCount(); ++col) {
      chars += grid.Cell(col, row, TCellForm::Export).Text.size();
    }
  }
  return chars;
}

void BM_ItemsSheetExport(benchmark::State& state) {
  auto c = MakeLargeCase(3, 1000, 25);
  TViewState view;
  TNumFormat format;
  view.ResultMode = static_cast<Int16>(state.range(0));
  // Built outside the timed loop, so only the walk is measured. The sheet shows the first expert
  // alone, which is why three experts are enough.
  TItemsSheetModel sheet(*c, view, format, c->Experts[1].get());
  for (auto _ : state) benchmark::DoNotOptimize(WalkExport(sheet));
  state.SetLabel(view.ResultMode == ResultBilinearLoss ? "bilinear losses" : "assessments");
}
BENCHMARK(BM_ItemsSheetExport)
    ->Arg(ResultData)
    ->Arg(ResultBilinearLoss)
    ->Unit(benchmark::kMillisecond);

void BM_ExpertScoresExport(benchmark::State& state) {
  // Two items suffice here, since the number of experts is what this benchmark scales.
  auto c = MakeLargeCase(1000, 2, 3);
  TViewState view;
  view.ExpertsView = ExpertsScoresView;
  TNumFormat format;
  TExpertsSheetModel sheet(*c, view, format);
  for (auto _ : state) benchmark::DoNotOptimize(WalkExport(sheet));
}
BENCHMARK(BM_ExpertScoresExport)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace orvane
