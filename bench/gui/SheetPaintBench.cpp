// Painting one screen of the sheets of the full-size case (1000 experts,
// 1000 items, 3 quantiles) on Qt's offscreen platform: the items data sheet
// and an expert's assessments sheet, each window about 1200 x 900 pixels.
// The table model asks the core only for the cells in view, so a screen costs
// the same whatever the size of the case. Also the first layout of a sheet,
// which counts the rows, and a scroll to the end.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QMdiSubWindow>
#include <QPixmap>
#include <QScrollBar>
#include <memory>
#include <string>

#include "app/CaseCommands.h"
#include "case/NumFormat.h"
#include "case/Utils.h"
#include "files/RFiles.h"
#include "gui/sheets/ExpSheet.h"
#include "gui/sheets/ItSheet.h"
#include "gui/shell/Main.h"

namespace orvane::gui {
namespace {

constexpr int kExperts = 1000;
constexpr int kItems = 1000;

std::string Numbered(const char* prefix, int n) { return prefix + std::to_string(n); }

// The full-size case, made in the main window's case as reading it would.
void FillFullSizeCase(TCase& c) {
  c.Quantiles.Count = 3;
  c.Quantiles.Levels[1] = 0.05f;
  c.Quantiles.Levels[2] = 0.5f;
  c.Quantiles.Levels[3] = 0.95f;
  UpdateMasses(c.Quantiles);
  c.FileData.CaseName = "fullsize";
  for (int i = 1; i <= kItems; ++i) {
    TItemRec* item =
        NewItemAt(c, Numbered("Item", i), Numbered("Uncertain quantity number ", i), i);
    item->Scale = i % 3 == 0 ? "UNI" : "LOG";
    if (i % 2 == 1) {
      item->HasRealization = true;
      item->Realization = static_cast<float>(i) * 0.37f;
    }
  }
  for (int e = 1; e <= kExperts; ++e) {
    TExpertRec* x = NewExpertAt(c, Numbered("E", e), Numbered("Expert ", e), e);
    for (int i = 1; i <= kItems; ++i) {
      TAssessRec* a = NewAssessmentAt(*x, i);
      a->Item = c.Items[i].get();
      const float mid = static_cast<float>(i) * (1.0f + 0.001f * static_cast<float>(e));
      a->Values[1] = mid * 0.5f;
      a->Values[2] = mid;
      a->Values[3] = mid * 1.7f;
    }
  }
}

struct FullSizeWindows {
  TMainForm main;
  TItemsSheet* items = nullptr;
  TItemsSheet* assessments = nullptr;

  FullSizeWindows() {
    main.resize(1600, 1200);
    main.show();
    FillFullSizeCase(main.Case());
    items = main.OpenItemsDataSheet();
    TExpertsSheet* experts = main.OpenExpertsSheet();
    experts->ExpertsGrid()->SetCursor({500, 1});
    experts->OpenAssessmentsSheet(0);
    assessments = main.SheetWindowOf(main.Sheets()[500].get());
    for (TItemsSheet* s : {items, assessments}) {
      s->resize(1200, 900);
      s->Refresh();
    }
    QApplication::processEvents();
  }
};

FullSizeWindows& Windows() {
  static FullSizeWindows* w = new FullSizeWindows;  // lives until the program ends
  return *w;
}

void PaintScreen(benchmark::State& state, TItemsSheet* sheet) {
  QWidget* viewport = sheet->ItemsGrid()->viewport();
  QPixmap target(viewport->size());
  for (auto _ : state) {
    viewport->render(&target);
    benchmark::DoNotOptimize(target);
  }
  state.counters["rows_in_view"] = static_cast<double>(viewport->height()) /
                                   sheet->ItemsGrid()->verticalHeader()->defaultSectionSize();
}

void BM_PaintItemsSheetScreen(benchmark::State& state) { PaintScreen(state, Windows().items); }
BENCHMARK(BM_PaintItemsSheetScreen)->Unit(benchmark::kMillisecond);

void BM_PaintAssessmentsSheetScreen(benchmark::State& state) {
  PaintScreen(state, Windows().assessments);
}
BENCHMARK(BM_PaintAssessmentsSheetScreen)->Unit(benchmark::kMillisecond);

// Scrolling the assessments sheet from the top to the last row and painting there.
void BM_ScrollAssessmentsSheetToTheEnd(benchmark::State& state) {
  TSheetGrid* grid = Windows().assessments->ItemsGrid();
  QPixmap target(grid->viewport()->size());
  for (auto _ : state) {
    grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->maximum());
    grid->viewport()->render(&target);
    grid->verticalScrollBar()->setValue(0);
    grid->viewport()->render(&target);
  }
}
BENCHMARK(BM_ScrollAssessmentsSheetToTheEnd)->Unit(benchmark::kMillisecond);

// The layout and repaint a sheet runs on activation and after every edit
// elsewhere (rows counted, columns set, visible cells marked for repaint).
void BM_RefreshAssessmentsSheet(benchmark::State& state) {
  TItemsSheet* sheet = Windows().assessments;
  for (auto _ : state) sheet->Refresh();
}
BENCHMARK(BM_RefreshAssessmentsSheet)->Unit(benchmark::kMillisecond);

// Opening the full-size case from its files as File > Open Case does: both
// files read, the items sheet and the experts sheet made and shown.
void BM_OpenFullSizeCase(benchmark::State& state) {
  static const std::string dtt = [] {
    TCase c;
    FillFullSizeCase(c);
    c.HeaderLine = "* TALEM ASCII OUTPUT FILE. NQ=   3   QU=   5  50  95";
    const std::string base =
        QDir::temp().filePath(QStringLiteral("orvane-bench-fullsize")).toStdString();
    WriteAssessmentsFile(c, base + ".dtt");
    WriteRealisationsFile(c, base + ".rls");
    return base + ".dtt";
  }();
  TMainForm main;
  main.resize(1600, 1200);
  main.show();
  for (auto _ : state) {
    main.OpenCaseAtStart(QString::fromStdString(dtt));
    QApplication::processEvents();
    state.PauseTiming();
    FreeCase(main.Case());  // no question: the next open starts afresh
    for (QMdiSubWindow* w : main.ChildWindows()) delete w;
    main.Sheets() = TSheetTable{};
    main.View() = TViewState{};
    QApplication::processEvents();
    state.ResumeTiming();
  }
  QFile::remove(QString::fromStdString(dtt));
  QFile::remove(QString::fromStdString(dtt.substr(0, dtt.size() - 3) + "rls"));
}
BENCHMARK(BM_OpenFullSizeCase)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace orvane::gui

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
