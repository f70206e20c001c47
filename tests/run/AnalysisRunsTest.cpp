// The analyses the run window starts: cross-validation refuses what it cannot
// validate before any run, and makes its splits when the RUN of the whole case
// failed in the engine, since each split is a training run of its own.
#include <gtest/gtest.h>

#include <string>

#include "case/RunView.h"
#include "case/Utils.h"
#include "run/AnalysisRuns.h"
#include "support/GeneratedStudy.h"

namespace orvane {
namespace {

struct Row {
  const char* name;
  bool bayes;
  const char* level;  // typed, without DM optimisation
  TRunCode code;      // of the cross-validation
  TRunCode fullRun;   // of the RUN of the whole case (RunOk also when none was made)
  bool split;         // the splits were made
};

TEST(CrossValidateWithControls, RefusesBeforeTheRunAndSplitsAfterAnEngineFailure) {
  const Row rows[] = {
      {"a level every run refuses", false, "0.999", RunOk, ErrSigLevelOutOfRange, true},
      {"Bayesian updates, whatever the run would say", true, "0.999", CrossValRefusedBayes, RunOk,
       false},
      {"a calibration power the run refuses", false, "0.0", RunRefusedCalPower, RunRefusedCalPower,
       false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    auto c = test::GeneratedStudy(5, 12);
    ASSERT_TRUE(CalculateCheckPassed(CalculateCheck(*c, nullptr)));
    auto view = RunViewOf(*c);
    // The controls come with the case's settings, as the run window keeps them.
    view->Settings.SignificanceLevel = std::stof(r.level);
    TRunControls controls;
    controls.DmOptBox = false;
    controls.BayUpdBox = r.bayes;
    controls.SignLevelText = r.level;
    if (r.code == RunRefusedCalPower) controls.CalPowerText = "5";
    TCrossValOptions o;
    o.TrainSizes = {5};
    o.MaxSplits = 10;
    o.Threads = 2;
    const TCrossValRun run = CrossValidateWithControls(*view, controls, o);
    EXPECT_EQ(run.Code(), r.code) << run.Message();
    EXPECT_EQ(run.Run.Code, r.fullRun);
    EXPECT_EQ(run.CrossVal.Sizes.empty(), !r.split);
    if (r.split) {
      const TTrainSizeResult& size = run.CrossVal.Sizes[0];
      EXPECT_EQ(size.Splits.size(), 10u);
      for (const TSplitResult& split : size.Splits) EXPECT_EQ(split.Code, ErrSigLevelOutOfRange);
    }
  }
}

}  // namespace
}  // namespace orvane
