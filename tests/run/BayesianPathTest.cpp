// With Bayesian updates on, a result depends only on the case and the
// settings: not on the runs and analyses made before the mode was switched
// on, and an excluded seed item counts no more than a deleted one.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "RecordingListener.h"
#include "case/Utils.h"
#include "files/CaseLoad.h"
#include "run/RunDlg.h"
#include "sheets/ExpSheet.h"
#include "sheets/Undo.h"
#include "support/TestPaths.h"

namespace orvane {
namespace {

// The example case with a seventh expert added, as the experts sheet adds
// one (an empty row given an id and the answers of the first expert moved),
// and the seed item WeldCrack excluded or deleted.
struct BayesCase {
  TCase c;
  TViewState view;
  test::RecordingListener listener;
  std::unique_ptr<TRunDlg> dlg;

  explicit BayesCase(bool deleteInsteadOfExclude) {
    EXPECT_TRUE(LoadCasePair(c, (test::SourceDir() / "examples" / "reactor").string()).ok());
    view.Flags.ExpertsSheetOpen = true;
    const int at = InsertExpert(c, "GNew", "", 7);
    EXPECT_EQ(at, 7);
    for (int j = 1; c.Experts[1]->Assess[j]; ++j) {
      const TAssessRec& from = *c.Experts[1]->Assess[j];
      TAssessRec* to = FindAssessment(c.Experts[7].get(), from.Item);
      EXPECT_NE(to, nullptr);
      // Wider than AHansen's, shifted a little, so that it scores otherwise
      // (all values stay positive, as the LOG items need).
      to->Values[1] = from.Values[1] * 0.8f;
      to->Values[2] = from.Values[2] * 1.05f;
      to->Values[3] = from.Values[3] * 1.2f;
      // The target items it left empty, as an expert may.
      if (!from.Item->HasRealization) to->Values[1] = to->Values[2] = to->Values[3] = MissingValue;
    }
    int weld = 0;
    for (int i = 1; c.Items[i]; ++i)
      if (c.Items[i]->Id.str() == "WeldCrack") weld = i;
    EXPECT_EQ(weld, 3);
    if (deleteInsteadOfExclude) {
      RemoveItems(c, false, weld, weld, nullptr);
    } else {
      c.Items[weld]->Filtered = true;
    }
  }
  void Calculate() {
    ASSERT_TRUE(CalculateCheckPassed(CalculateCheck(c, &listener)));
    if (!dlg) {
      dlg = std::make_unique<TRunDlg>(c, view, &listener);
      dlg->Activate();
    }
  }
  void Run() { ASSERT_TRUE(dlg->RunCase()) << dlg->LastMessage; }
  void Bayes() { ASSERT_TRUE(dlg->SetBayesianUpdates(true)); }
  void RobustnessOnItems() { ASSERT_TRUE(dlg->RobustnessOnItems()) << dlg->LastMessage; }
  // The last run's decision maker: the level in force and its calibration,
  // and the experts' calibrations.
  std::vector<float> Results() const {
    const TExpertRec& dm = *c.Experts[c.ExpertCount + 1];
    std::vector<float> r = {c.Settings.SigLevelInForce, dm.Calibration};
    for (int e = 1; e <= c.ExpertCount; ++e) r.push_back(c.Experts[e]->Calibration);
    return r;
  }
};

struct BayesPath {
  const char* name;
  std::function<void(BayesCase&)> before;  // what ran before the mode was switched on
};
const BayesPath kPaths[] = {
    {"straight after Calculate", [](BayesCase&) {}},
    {"after a RUN", [](BayesCase& b) { b.Run(); }},
    {"after a RUN and the robustness analysis on items",
     [](BayesCase& b) {
       b.Run();
       b.RobustnessOnItems();
     }},
};

TEST(BayesianUpdates, ResultsDependOnlyOnTheCaseAndTheSettings) {
  std::vector<float> first;
  for (const BayesPath& p : kPaths) {
    for (const bool deleted : {false, true}) {
      SCOPED_TRACE(std::string(p.name) + (deleted ? ", item deleted" : ", item excluded"));
      BayesCase b(deleted);
      b.Calculate();
      p.before(b);
      b.Bayes();
      b.Calculate();
      b.Run();
      const std::vector<float> r = b.Results();
      if (first.empty()) first = r;
      EXPECT_EQ(r, first);
      // The bounds the update fixed hold the experts' quantiles: none is the
      // missing marker.
      for (int i = 1; b.c.Items[i]; ++i) {
        EXPECT_GT(b.c.Items[i]->IntrinsicLow, MissingThreshold) << b.c.Items[i]->Id.str();
        EXPECT_GT(b.c.Items[i]->IntrinsicHigh, MissingThreshold) << b.c.Items[i]->Id.str();
      }
    }
  }
}

// The scores are the last run's: the header says that run's settings, also
// once the mode is switched off again.
TEST(BayesianUpdates, TheScoresHeaderSaysTheLastRunsSettings) {
  BayesCase b(false);
  b.Calculate();
  b.Bayes();
  b.Run();
  ASSERT_TRUE(b.dlg->SetBayesianUpdates(false));
  const TNumFormat format;
  TExpertsSheetModel scores(b.c, b.view, format);
  b.view.ExpertsView = ExpertsScoresView;
  EXPECT_TRUE(scores.HeaderInfo().BayesianUpdates);
  b.Calculate();
  b.Run();
  EXPECT_FALSE(scores.HeaderInfo().BayesianUpdates);
}

}  // namespace
}  // namespace orvane
