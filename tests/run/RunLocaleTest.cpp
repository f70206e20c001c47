// The example case run as the desktop program runs it, under the user's
// comma-decimal locale: the typed run-window texts are read with "." and the
// results, their JSON document and the text reports are byte for byte those
// of the "C" locale.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "batch/BatchReports.h"
#include "batch/BatchRun.h"
#include "case/ViewState.h"
#include "files/CaseLoad.h"
#include "reports/OutputChannel.h"
#include "support/CommaLocale.h"
#include "support/TestPaths.h"

namespace orvane {
namespace {

struct RunCase {
  const char* name;
  TBatchRunOptions options;
};

TBatchRunOptions Options(void (*set)(TBatchRunOptions&)) {
  TBatchRunOptions o;
  set(o);
  return o;
}

// The run window's defaults (the overshoot "0.1" among them), typed decimals
// in every field, both robustness analyses and Bayesian updates.
const RunCase kRuns[] = {
    {"defaults", {}},
    {"typed texts", Options([](TBatchRunOptions& o) {
       o.CalibrationPower = "0.75";
       o.IntrinsicRange = " 0.25 ";
       o.Discrepancy = true;
     })},
    {"typed level", Options([](TBatchRunOptions& o) {
       o.NoOptimisation = true;
       o.SignificanceLevel = "0.0005";
     })},
    {"level out of range", Options([](TBatchRunOptions& o) {
       o.NoOptimisation = true;
       o.SignificanceLevel = "0.95";
     })},
    {"user weights", Options([](TBatchRunOptions& o) {
       o.WeightMethod = WeightUser;
       o.NoOptimisation = true;
       o.UserWeights = {{"AHansen", 0.25f}, {"BOkafor", 1.5f}};
     })},
    {"item weights", Options([](TBatchRunOptions& o) { o.WeightMethod = WeightItem; })},
    {"robustness on items",
     Options([](TBatchRunOptions& o) { o.Robustness = TRobustnessKind::Items; })},
    {"robustness on experts",
     Options([](TBatchRunOptions& o) { o.Robustness = TRobustnessKind::Experts; })},
    {"bayesian updates", Options([](TBatchRunOptions& o) { o.BayesianUpdates = true; })},
};

// What a batch run of the example case gives: its JSON document and the
// reports it appends (scores, solution, losses, robustness), dated by hand.
std::string RunTexts(const RunCase& run) {
  auto c = std::make_unique<TCase>();
  const LoadResult loaded = LoadCasePair(*c, (test::SourceDir() / "examples" / "reactor").string());
  EXPECT_TRUE(loaded.ok()) << loaded.Message;
  TViewState view;
  const TBatchRunResult r = PerformBatchRun(*c, view, run.options);
  std::string texts = BatchRunJson("reactor", r).dump(2) + "\n";
  if (!r.Ok) return texts;
  const test::ScratchDir dir;
  const std::string path = (dir / "report.txt").string();
  TOutputChannel out;
  EXPECT_TRUE(out.OpenFile(path, true));
  const TBatchReportSettings settings{TNumFormat{}, true, "reactor",
                                      [] { return std::string("12/23/26"); }};
  WriteRunReports(*c, view, out, settings);
  WriteRobustnessReport(*c, view, out, settings);
  for (const TNumFormat& format : {TNumFormat{12, 6, 'f'}, TNumFormat{14, 8, 'e'}}) {
    TBatchReportSettings other = settings;
    other.Format = format;
    WriteRunReports(*c, view, out, other);
  }
  EXPECT_TRUE(out.CloseFile());
  return texts + test::ReadFileBytes(path);
}

TEST(BatchRunLocale, ResultsAndReportsAreTheSameUnderACommaDecimalLocale) {
  std::vector<std::string> inC;
  for (const RunCase& run : kRuns) inC.push_back(RunTexts(run));
  const test::CommaDecimalLocale comma;
  ASSERT_TRUE(comma.active());
  for (std::size_t k = 0; k < std::size(kRuns); ++k) {
    SCOPED_TRACE(kRuns[k].name);
    EXPECT_EQ(RunTexts(kRuns[k]), inC[k]);
  }
  // The runs did run: the refusal is the one row meant to be refused.
  EXPECT_NE(inC[0].find("\"error\": 0"), std::string::npos);
  EXPECT_NE(inC[0].find("Case name : reactor"), std::string::npos);
  EXPECT_EQ(inC[3].find("\"error\": 0"), std::string::npos);
  EXPECT_NE(inC[6].find("Robustness analysis on seed Items"), std::string::npos);
}

}  // namespace
}  // namespace orvane
