// Bayesian updates switched on from the run window: after the Calculate check
// alone (as when a case was just opened) or after rows were inserted, the
// update must reach every assessment, so that RUN and the robustness analyses
// give what they give on a case whose assessment map was built first, and the
// values the update rules give by hand.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "RecordingListener.h"
#include "case/Utils.h"
#include "files/CaseLoad.h"
#include "files/RFiles.h"
#include "run/RunDlg.h"
#include "support/CaseBuilder.h"
#include "support/TestPaths.h"

namespace orvane {
namespace {

using test::BayesHandFixtureBuilder;
using test::CaseBuilder;
using test::RecordingListener;
using test::ScratchDir;

// The case as opening its files gives it: nothing has built the map.
std::unique_ptr<TCase> Loaded(const std::string& caseArg) {
  auto c = std::make_unique<TCase>();
  const LoadResult r = LoadCasePair(*c, caseArg);
  EXPECT_TRUE(r.ok()) << r.Message;
  return c;
}

std::unique_ptr<TCase> WrittenAndLoaded(const CaseBuilder& b) {
  auto built = b.build();
  ScratchDir dir;
  const std::string base = (dir / "case").string();
  EXPECT_TRUE(WriteAssessmentsFile(*built, base + ".dtt").Ok);
  EXPECT_TRUE(WriteRealisationsFile(*built, base + ".rls").Ok);
  return Loaded(base);
}

const std::string kExample = (test::SourceDir() / "examples" / "reactor").string();

// Every number a run leaves in the case, as bits: the records' scores and
// robustness values, every quantile of every expert and DM, the items' ranges
// and robustness values.
std::vector<std::uint32_t> Numbers(const TCase& c) {
  std::vector<std::uint32_t> out;
  auto add = [&out](float x) { out.push_back(std::bit_cast<std::uint32_t>(x)); };
  auto addRobust = [&add](const TRobustRec& r) {
    for (float x : {r.RelInfoToDmTotal, r.RelInfoToDmRealiz, r.RelInfoTotal, r.RelInfoRealiz,
                    r.CombinedScore})
      add(x);
  };
  for (int e = 1; e <= MaxExpertSlots && c.Experts[e]; ++e) {
    const TExpertRec& x = *c.Experts[e];
    for (float v : {x.Calibration, x.CalibrationInWeight, x.EmpiricalInfo, x.UnnormWeight,
                    x.UserWeight, x.NormWeightDm, x.MeanInfoRealiz, x.MeanInfoTotal})
      add(v);
    addRobust(x.Robust);
    for (int j = 1; j <= MaxAssessments && x.Assess[j]; ++j) {
      for (int k = 1; k <= c.Quantiles.Count; ++k) add(x.Assess[j]->Values[k]);
    }
  }
  for (int i = 1; i <= MaxItems && c.Items[i]; ++i) {
    add(c.Items[i]->IntrinsicLow);
    add(c.Items[i]->IntrinsicHigh);
    addRobust(c.Items[i]->Robust);
  }
  add(c.Settings.SigLevelInForce);
  return out;
}

enum class Action { Run, RobustnessItems, RobustnessExperts };

// Calculate, Bayesian updates on (with the map built first when asked), then
// the action; returns whether it succeeded.
bool CalculateSwitchOnAnd(TCase& c, bool buildMapFirst, Action action) {
  TViewState view;
  RecordingListener listener;
  EXPECT_TRUE(CalculateCheckPassed(CalculateCheck(c, &listener)));
  if (buildMapFirst) BuildAssessMap(c);
  TRunDlg dlg(c, view, &listener);
  dlg.Activate();
  EXPECT_TRUE(dlg.SetBayesianUpdates(true));
  switch (action) {
    case Action::Run:
      return dlg.RunCase();
    case Action::RobustnessItems:
      return dlg.RobustnessOnItems();
    case Action::RobustnessExperts:
      return dlg.RobustnessOnExperts();
  }
  return false;
}

TEST(BayesianRun, SwitchedOnAfterTheCalculateCheckEqualsTheCaseWithItsMapBuilt) {
  const struct {
    const char* name;
    std::function<std::unique_ptr<TCase>()> make;
  } cases[] = {
      {"the example case as opened", [] { return Loaded(kExample); }},
      {"the hand fixture as opened", [] { return WrittenAndLoaded(BayesHandFixtureBuilder()); }},
      {"an item inserted after the map was built",
       [] {
         auto c = BayesHandFixtureBuilder().build();
         EXPECT_EQ(InsertItem(*c, "New", "", 1), 1);
         c->Items[1]->Scale = "UNI";
         const float values[2][3] = {{5.5f, 6.5f, 7.5f}, {5.25f, 6.25f, 8.25f}};
         for (int e = 1; e <= 2; ++e) {
           for (int k = 1; k <= 3; ++k) c->Experts[e]->Assess[1]->Values[k] = values[e - 1][k - 1];
         }
         return c;
       }},
  };
  const struct {
    const char* name;
    Action action;
  } actions[] = {
      {"RUN", Action::Run},
      {"robustness on items", Action::RobustnessItems},
      {"robustness on experts", Action::RobustnessExperts},
  };
  for (const auto& cs : cases) {
    for (const auto& ac : actions) {
      SCOPED_TRACE(std::string(cs.name) + ", " + ac.name);
      auto switched = cs.make();
      auto reference = cs.make();
      ASSERT_TRUE(CalculateSwitchOnAnd(*switched, false, ac.action));
      ASSERT_TRUE(CalculateSwitchOnAnd(*reference, true, ac.action));
      EXPECT_EQ(Numbers(*switched), Numbers(*reference));
    }
  }
}

TEST(BayesianRun, UpdateAndRunGiveTheValuesWorkedByHand) {
  auto c = WrittenAndLoaded(BayesHandFixtureBuilder());
  TViewState view;
  RecordingListener listener;
  ASSERT_TRUE(CalculateCheckPassed(CalculateCheck(*c, &listener)));
  TRunDlg dlg(*c, view, &listener);
  dlg.Activate();
  ASSERT_TRUE(dlg.SetBayesianUpdates(true));

  // The ranges of the quantiles before the update (overshoot 0.1), kept for
  // the mode.
  const float ranges[3][2] = {{9.3f, 23.7f}, {17.0f, 35.0f}, {0.95f, 4.55f}};
  for (int i = 1; i <= 3; ++i) {
    SCOPED_TRACE(c->Items[i]->Id.str());
    EXPECT_FLOAT_EQ(c->Items[i]->IntrinsicLow, ranges[i - 1][0]);
    EXPECT_FLOAT_EQ(c->Items[i]->IntrinsicHigh, ranges[i - 1][1]);
  }
  // A caught both realisations in bin 2, B one in bin 2 and one in bin 3:
  // revised bins 0.0438 0.6843 0.2281 0.0438 and 0.0438 0.4562 0.4562 0.0438.
  const double updated[2][3][3] = {
      {{10.545455, 13.833333, 20.363636},
       {20.563636, 25.166667, 30.418182},
       {1.509091, 2.166667, 3.472727}},
      {{12.554545, 16.5, 22.418182}, {18.581818, 24.5, 33.377273}, {1.270455, 2.75, 4.229545}},
  };
  for (int e = 1; e <= 2; ++e) {
    for (int i = 1; i <= 3; ++i) {
      SCOPED_TRACE(c->Experts[e]->Id.str() + " " + c->Items[i]->Id.str());
      const double width = ranges[i - 1][1] - ranges[i - 1][0];
      for (int k = 1; k <= 3; ++k)
        EXPECT_NEAR(AssessmentOf(*c, e, i)->Values[k], updated[e - 1][i - 1][k - 1], 2e-6 * width);
    }
  }

  ASSERT_TRUE(dlg.RunCase()) << dlg.LastMessage;
  // A's median of S1 now lies below 15: both experts catch one realisation
  // in bin 2 and one in bin 3 (before the update A scored 0.3627).
  const struct {
    double calibration, realiz, total;
  } scores[] = {{0.9357783, 0.248459, 0.2844844}, {0.9357783, 0.1010704, 0.07536151}};
  for (int e = 1; e <= 2; ++e) {
    SCOPED_TRACE(c->Experts[e]->Id.str());
    const TExpertRec& x = *c->Experts[e];
    EXPECT_NEAR(x.Calibration, scores[e - 1].calibration, 1e-5 * scores[e - 1].calibration);
    EXPECT_NEAR(x.MeanInfoRealiz, scores[e - 1].realiz, 1e-5 * scores[e - 1].realiz);
    EXPECT_NEAR(x.MeanInfoTotal, scores[e - 1].total, 1e-5 * scores[e - 1].total);
  }
  for (int i = 1; i <= 3; ++i) {
    SCOPED_TRACE(c->Items[i]->Id.str());
    EXPECT_FLOAT_EQ(c->Items[i]->IntrinsicLow, ranges[i - 1][0]);
    EXPECT_FLOAT_EQ(c->Items[i]->IntrinsicHigh, ranges[i - 1][1]);
  }
}

TEST(BayesianRun, RunRefusesQuantilesTheUpdateMadeEqual) {
  // Two equal levels: the update gives both the same quantile, which the
  // check before the run refuses. The experts stay where they are (the DM
  // took expert 1's slot, the experts uncounted).
  auto c = test::TwoExpertsTwoSeedsBuilder().quantiles({0.05f, 0.05f, 0.95f}).build();
  TViewState view;
  RecordingListener listener;
  ASSERT_TRUE(CalculateCheckPassed(CalculateCheck(*c, &listener)));
  TRunDlg dlg(*c, view, &listener);
  dlg.Activate();
  dlg.NewWeight(WeightEqual);
  dlg.SetDmOptimisation(false);
  ASSERT_TRUE(dlg.SetBayesianUpdates(true));
  listener.messages.clear();
  EXPECT_FALSE(dlg.RunCase());
  EXPECT_EQ(listener.messages, std::vector<std::string>{"Non-increasing or empty quantiles found, "
                                                        "expert `A`, item `S1`"});
  EXPECT_EQ(dlg.LastCode, RunRefusedCheck);
  EXPECT_EQ(c->Experts[1]->Id, "A");
  EXPECT_EQ(c->Experts[2]->Id, "B");
  EXPECT_EQ(c->Experts[3], nullptr);
}

}  // namespace
}  // namespace orvane
