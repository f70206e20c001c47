// Reading and writing a full-size case: 1000 experts, 1000 items, 3 quantiles
// (about 85 MB of assessments). The case is generated once into a temporary
// folder with the program's own writers. peak_RSS_MB is the process's peak,
// so run these alone for the cost of the case in memory:
//   orvane_bench --benchmark_filter=FullCasePair
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "case/Utils.h"
#include "files/RFiles.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;

constexpr int kExperts = 1000;
constexpr int kItems = 1000;

std::unique_ptr<TCase> MakeFullCase() {
  auto c = std::make_unique<TCase>();
  ParseHeaderLine(*c, "* TALEM ASCII OUTPUT FILE. NQ=   3   QU=   5  50  95");
  for (int i = 1; i <= kItems; ++i) {
    TItemRec* item = NewItemAt(*c, "Item" + std::to_string(i),
                               "Uncertain quantity number " + std::to_string(i) + " [units]", i);
    item->Scale = i % 2 == 0 ? "UNI" : "LOG";
    if (i % 4 == 0) {
      item->Realization = static_cast<float>(i) * 1.37f;
      item->HasRealization = true;
    }
  }
  for (int e = 1; e <= kExperts; ++e) {
    TExpertRec* x = NewExpertAt(*c, "E" + std::to_string(e), "Expert " + std::to_string(e), e);
    for (int i = 1; i <= kItems; ++i) {
      TAssessRec* a = NewAssessmentAt(*x, i);
      a->Item = c->Items[i].get();
      const float mid = static_cast<float>(i) * (1.0f + 0.001f * static_cast<float>(e));
      a->Values[1] = mid * 0.5f;
      a->Values[2] = mid;
      a->Values[3] = mid * 2.0f;
    }
  }
  return c;
}

// The generated pair on disk, made on first use and removed at exit.
struct FullCaseFiles {
  fs::path dir;
  TCaseFileNames names;
  FullCaseFiles() {
    dir = fs::temp_directory_path() / ("orvane-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    names = DeriveCaseFileNames((dir / "full").string());
    // Generated in a child process, so that the peak resident size of this
    // process afterwards shows what reading costs, not the generator.
    const pid_t child = ::fork();
    if (child == 0) {
      auto c = MakeFullCase();
      const bool ok = WriteAssessmentsFile(*c, names.Assessments).Ok &&
                      WriteRealisationsFile(*c, names.Realisations).Ok;
      ::_exit(ok ? 0 : 1);
    }
    int status = 1;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
      std::fprintf(stderr, "cannot write the benchmark case in %s\n", dir.c_str());
      std::abort();
    }
  }
  ~FullCaseFiles() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

const FullCaseFiles& Files() {
  static FullCaseFiles files;
  return files;
}

double PeakResidentMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;  // ru_maxrss is in kilobytes
}

void BM_ReadFullCasePair(benchmark::State& state) {
  const FullCaseFiles& files = Files();
  state.counters["dtt_MB"] =
      static_cast<double>(fs::file_size(files.names.Assessments)) / (1024.0 * 1024.0);
  for (auto _ : state) {
    auto c = std::make_unique<TCase>();
    const bool ok = ReadAssessmentsFile(*c, files.names.Assessments).ok() &&
                    ReadRealisationsFile(*c, files.names.Realisations).ok();
    if (!ok) state.SkipWithError("reading failed");
    state.PauseTiming();
    state.counters["peak_RSS_MB"] = PeakResidentMegabytes();
    c.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ReadFullCasePair)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_WriteFullCasePair(benchmark::State& state) {
  const FullCaseFiles& files = Files();
  auto c = MakeFullCase();
  const std::string dtt = (files.dir / "written.dtt").string();
  const std::string rls = (files.dir / "written.rls").string();
  for (auto _ : state) {
    const bool ok = WriteAssessmentsFile(*c, dtt).Ok && WriteRealisationsFile(*c, rls).Ok;
    if (!ok) state.SkipWithError("writing failed");
  }
  state.counters["peak_RSS_MB"] = PeakResidentMegabytes();
}
BENCHMARK(BM_WriteFullCasePair)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace orvane
