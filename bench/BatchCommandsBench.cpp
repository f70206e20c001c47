// The batch program's commands on the full-size study (1000 experts, 1000
// items of which 500 seeds, 3 quantiles: an 82 MB assessments file): check,
// import of the study as CSV tables and export-csv (also with a quarter and a
// half of the experts, for how they grow), and the distributions export of
// every expert and item. Each iteration runs the library calls of the
// command in a child process of its own, as the command runs in a process of
// its own, so that peak_RSS_MB is that command's peak and not this process's:
//   orvane_bench --benchmark_filter=Command
// The time is the child's wall time, start and exit included.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "Studies.h"
#include "batch/CaseCheck.h"
#include "case/Utils.h"
#include "files/CaseLoad.h"
#include "files/CaseTables.h"
#include "files/RFiles.h"
#include "reports/ItemsBox.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;

struct TChildRun {
  bool Ok = false;
  double Seconds = 0;
  double PeakMB = 0;
};

// Runs `work` in a child process; its exit status says whether it succeeded.
TChildRun RunInChild(const std::function<bool()>& work) {
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = ::fork();
  if (child == 0) ::_exit(work() ? 0 : 1);
  TChildRun run;
  int status = 1;
  rusage usage{};
  if (child > 0 && ::wait4(child, &status, 0, &usage) == child) {
    run.Ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    run.PeakMB = static_cast<double>(usage.ru_maxrss) / 1024.0;  // ru_maxrss is in kilobytes
  }
  run.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return run;
}

// The study's case files with `experts` of its experts, and the two CSV
// tables export-csv makes of them, written once into a temporary folder (by a
// child process, so that this process stays small for the children it forks)
// and removed at exit.
struct StudyFiles {
  fs::path dir;
  TCaseFileNames names;
  std::string assessmentsCsv;
  std::string realisationsCsv;

  explicit StudyFiles(int experts) {
    dir = fs::temp_directory_path() /
          ("orvane-commands-bench-" + std::to_string(::getpid()) + "-" + std::to_string(experts));
    fs::create_directories(dir);
    names = DeriveCaseFileNames((dir / "study").string());
    assessmentsCsv = (dir / "assessments.csv").string();
    realisationsCsv = (dir / "realisations.csv").string();
    const TChildRun made = RunInChild([this, experts] {
      bench::TStudyShape shape = bench::FullStudy();
      shape.experts = experts;
      auto study = bench::MakeStudy(shape);
      if (!WriteCaseFiles(*study, names).Ok) return false;
      study.reset();
      auto c = std::make_unique<TCase>();
      if (!LoadCasePair(*c, names.Assessments).ok()) return false;
      const TCaseTables tables = CaseTablesText(*c);
      return ReplaceFileContents(assessmentsCsv, tables.Assessments).Ok &&
             ReplaceFileContents(realisationsCsv, tables.Realisations).Ok;
    });
    if (!made.Ok) {
      std::fprintf(stderr, "cannot write the benchmark study in %s\n", dir.c_str());
      std::abort();
    }
  }
  ~StudyFiles() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

// The full-size study, or one of its first `experts` experts.
const StudyFiles& Files(int experts = 1000) {
  static std::map<int, std::unique_ptr<StudyFiles>> files;
  auto& f = files[experts];
  if (!f) f = std::make_unique<StudyFiles>(experts);
  return *f;
}

void RunCommand(benchmark::State& state, const std::function<bool()>& command) {
  for (auto _ : state) {
    const TChildRun run = RunInChild(command);
    if (!run.Ok) state.SkipWithError("the command failed");
    state.SetIterationTime(run.Seconds);
    state.counters["peak_RSS_MB"] = run.PeakMB;
  }
}

// orvane-cli check: read the pair as opening does, then the run's check.
void BM_CommandCheck(benchmark::State& state) {
  const StudyFiles& files = Files();
  RunCommand(state, [&files] {
    auto c = std::make_unique<TCase>();
    if (!LoadCasePair(*c, files.names.Assessments).ok()) return false;
    return CheckCaseForRun(*c).Passed;
  });
}
BENCHMARK(BM_CommandCheck)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// orvane-cli import: the two tables made into a case and its files written.
void BM_CommandImport(benchmark::State& state) {
  const StudyFiles& files = Files(static_cast<int>(state.range(0)));
  const std::string out = (files.dir / "imported").string();
  RunCommand(state, [&files, &out] {
    auto c = std::make_unique<TCase>();
    if (!CaseFromTableFiles(*c, files.assessmentsCsv, files.realisationsCsv).Ok) return false;
    return WriteCaseFiles(*c, DeriveCaseFileNames(out)).Ok;
  });
}
// 250, 500 and 1000 experts: the time and the memory grow with the rows.
BENCHMARK(BM_CommandImport)
    ->Arg(250)
    ->Arg(500)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);

// orvane-cli export-csv: the pair read and written as the two tables.
void BM_CommandExportCsv(benchmark::State& state) {
  const StudyFiles& files = Files(static_cast<int>(state.range(0)));
  const std::string assessments = (files.dir / "exported-assessments.csv").string();
  const std::string realisations = (files.dir / "exported-realisations.csv").string();
  RunCommand(state, [&] {
    auto c = std::make_unique<TCase>();
    if (!LoadCasePair(*c, files.names.Assessments).ok()) return false;
    SafeFileWriter a(assessments);
    SafeFileWriter b(realisations);
    WriteCaseTables(*c, a, b);
    return CommitTogether({&a, &b}).Ok;
  });
}
BENCHMARK(BM_CommandExportCsv)
    ->Arg(250)
    ->Arg(500)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);

// orvane-cli export distributions --out FILE: every expert's distribution of
// every item (a million columns of 101 rows, about 640 MB) in one file.
void BM_CommandExportDistributions(benchmark::State& state) {
  const StudyFiles& files = Files();
  const std::string out = (files.dir / "distributions.dis").string();
  RunCommand(state, [&files, &out] {
    auto c = std::make_unique<TCase>();
    if (!LoadCasePair(*c, files.names.Assessments).ok() || !ComputeMissingRanges(*c)) return false;
    TCheckList experts = ExportExpertList(*c);
    TCheckList items = ExportItemList(*c);
    experts.ToggleAll();
    items.ToggleAll();
    TNumFormat format;
    TOutputChannel channel;
    TFixedPrompts prompts(out, true);
    const TExportOutcome r = ExportItems(*c, channel, prompts, format, TExportKind::Distributions,
                                         TExportDestination::SingleFile, experts, items);
    return r.Status == TOutputOutcome::Written && r.Columns == 1000 * 1000;
  });
}
BENCHMARK(BM_CommandExportDistributions)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);

}  // namespace
}  // namespace orvane
