// Counts of assessments over all experts outgrow 16 bits on large panels
// (256 experts x 256 seed items make 65536 seed assessments): the check must
// count them exactly and RUN must not be refused for a count that wrapped.
#include <gtest/gtest.h>

#include <memory>

#include "RecordingListener.h"
#include "case/Utils.h"
#include "run/RunDlg.h"
#include "support/LargeCase.h"

namespace orvane {
namespace {

using test::LargePanel;
using test::RecordingListener;

TEST(LargeCounts, CheckCountsEverySeedAssessment) {
  const struct {
    const char* name;
    int experts, seeds, targets;
  } rows[] = {
      {"200 x 200: above 32767", 200, 200, 0},
      {"256 x 256: a multiple of 65536", 256, 256, 0},
      {"full size, half of the items seeds", 1000, 500, 500},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    auto c = LargePanel(r.experts, r.seeds, r.targets);
    EXPECT_EQ(CheckAll(*c), r.experts);
    EXPECT_EQ(c->Settings.SeedItemCount, r.seeds);
    EXPECT_EQ(c->Settings.SeedAssessCount, r.experts * r.seeds);
    EXPECT_EQ(c->Settings.MinSeedCount, r.seeds);
    EXPECT_EQ(c->Experts[r.experts]->ValidCount, r.seeds + r.targets);
  }
}

TEST(LargeCounts, RunOfAPanelWhoseSeedAssessmentsFill16BitsIsNotRefused) {
  auto c = LargePanel(256, 256);
  TViewState view;
  RecordingListener listener;
  ASSERT_TRUE(CalculateCheckPassed(CalculateCheck(*c, &listener)));
  TRunDlg dlg(*c, view, &listener);
  dlg.Activate();
  ASSERT_TRUE(dlg.RunCase()) << dlg.LastMessage;
  EXPECT_EQ(listener.messages.size(), 0u);
  const TExpertRec& dm = *c->Experts[257];
  EXPECT_EQ(dm.SeedCount, 256);
  EXPECT_EQ(dm.MinSeedCount, 256);
  EXPECT_GT(dm.Calibration, 0.0f);
}

}  // namespace
}  // namespace orvane
