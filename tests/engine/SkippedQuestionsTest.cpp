// A study of eight experts whose best calibrated expert skipped a seed
// question and a target question, as real panels do: at that expert's level
// it alone has weight and nobody with weight answered the target, so the
// optimisation keeps the best level below it. Every analysis of the study
// then works: RUN, both robustness analyses (their reduced runs from the full
// run agreeing with the analysis as written), leave-two-out, cross-validation
// without a lost split, and the five runs of the comparison.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "case/Utils.h"
#include "engine/CrossValidation.h"
#include "engine/LeaveOut.h"
#include "engine/RunCalc.h"
#include "run/Compare.h"
#include "run/RunDlg.h"
#include "support/GeneratedStudy.h"

namespace orvane {
namespace {

constexpr int kExperts = 8, kItems = 20;
constexpr int kSkippedSeed = 3, kSkippedTarget = 6;  // I3 is a seed item, I6 is not

using TStudy = test::TSkippedStudy;

TStudy Study() {
  TStudy s =
      test::StudyWhoseBestExpertSkipped(kExperts, kItems, 11, {kSkippedSeed, kSkippedTarget});
  EXPECT_GT(s.Best, 0);
  EXPECT_TRUE(IsSeedItem(*s.Case->Items[kSkippedSeed]));
  EXPECT_FALSE(IsSeedItem(*s.Case->Items[kSkippedTarget]));
  EXPECT_TRUE(CalculateCheckPassed(CalculateCheck(*s.Case, nullptr)));
  return s;
}

TEST(SkippedQuestions, TheRunKeepsTheBestLevelBelowTheBestExperts) {
  for (const Int16 method : {WeightGlobal, WeightItem}) {
    SCOPED_TRACE(method);
    TStudy s = Study();
    TViewState view;
    TRunDlg dlg(*s.Case, view);
    dlg.NewWeight(method);
    ASSERT_TRUE(dlg.RunCase()) << dlg.LastMessage;
    const TEngine& eng = dlg.Engine();

    EXPECT_EQ(eng.SearchStop.Code,
              method == WeightGlobal ? ItemCode(kSkippedTarget) : ErrAllWeightsZero);
    EXPECT_EQ(eng.SearchStop.Level, s.Case->Experts[s.Best]->Calibration);
    EXPECT_LT(s.Case->Settings.SigLevelInForce, eng.SearchStop.Level);
    // The DM answers the target from the experts with weight who did.
    EXPECT_TRUE(AssessmentOf(*s.Case, kExperts + 1, kSkippedTarget)->Valid);
  }
}

struct TRows {
  bool Ok = false;
  std::vector<TRobustRec> Rows;
};

TRows Robustness(Int16 method, bool onExperts, bool asWritten) {
  TStudy s = Study();
  TViewState view;
  TRunDlg dlg(*s.Case, view);
  dlg.NewWeight(method);
  dlg.Engine().Threads = 3;
  dlg.Engine().StepwiseAnalysis = asWritten;
  dlg.Engine().StepwiseOptimisation = asWritten;
  TRows r;
  r.Ok = onExperts ? dlg.RobustnessOnExperts() : dlg.RobustnessOnItems();
  EXPECT_TRUE(r.Ok) << dlg.LastMessage;
  const TCase& c = *s.Case;
  if (onExperts) {
    for (int e = 1; e <= c.ExpertCount; ++e) r.Rows.push_back(c.Experts[e]->Robust);
  } else {
    for (int j = 1; c.Items[j]; ++j)
      if (IsSeedItem(*c.Items[j])) r.Rows.push_back(c.Items[j]->Robust);
  }
  return r;
}

double Relative(float a, float b) {
  const double scale =
      std::max({std::fabs(static_cast<double>(a)), std::fabs(static_cast<double>(b)), 1e-6});
  return std::fabs(static_cast<double>(a) - b) / scale;
}

// The run window says where the search stopped, beside the results of the
// run that stopped there, until a run that tried every level or RESET.
TEST(SkippedQuestions, TheRunWindowNotesWhereTheSearchStopped) {
  TStudy s = Study();
  TViewState view;
  TRunDlg dlg(*s.Case, view);
  ASSERT_TRUE(dlg.RunCase()) << dlg.LastMessage;
  EXPECT_EQ(dlg.SearchNote, SearchStopMessage(dlg.Engine().SearchStop));
  EXPECT_NE(dlg.SearchNote.find("I6"), std::string::npos) << dlg.SearchNote;
  // Robustness makes its full run again: the note is that run's.
  ASSERT_TRUE(dlg.RobustnessOnItems()) << dlg.LastMessage;
  EXPECT_EQ(dlg.SearchNote, SearchStopMessage(dlg.Engine().SearchStop));
  EXPECT_FALSE(dlg.SearchNote.empty());
  dlg.ResetRunDialog();
  EXPECT_EQ(dlg.SearchNote, "");
  // Equal weights search nothing.
  dlg.NewWeight(WeightEqual);
  dlg.SetDmOptimisation(false);
  ASSERT_TRUE(dlg.RunCase()) << dlg.LastMessage;
  EXPECT_EQ(dlg.SearchNote, "");
}

TEST(SkippedQuestions, RobustnessRowsAgreeWithTheAnalysisAsWritten) {
  for (const Int16 method : {WeightGlobal, WeightItem}) {
    for (const bool onExperts : {false, true}) {
      SCOPED_TRACE(std::to_string(method) + (onExperts ? ", experts" : ", items"));
      const TRows now = Robustness(method, onExperts, false);
      const TRows written = Robustness(method, onExperts, true);
      ASSERT_TRUE(now.Ok && written.Ok);
      ASSERT_EQ(now.Rows.size(), written.Rows.size());
      for (std::size_t r = 0; r < now.Rows.size(); ++r) {
        SCOPED_TRACE("row " + std::to_string(r + 1));
        const TRobustRec& x = now.Rows[r];
        const TRobustRec& y = written.Rows[r];
        for (auto [a, b] : {std::pair{x.RelInfoToDmTotal, y.RelInfoToDmTotal},
                            std::pair{x.RelInfoToDmRealiz, y.RelInfoToDmRealiz},
                            std::pair{x.RelInfoTotal, y.RelInfoTotal},
                            std::pair{x.RelInfoRealiz, y.RelInfoRealiz},
                            std::pair{x.CombinedScore, y.CombinedScore}})
          EXPECT_LE(Relative(a, b), 1e-5) << a << " vs " << b;
      }
    }
  }
}

TEST(SkippedQuestions, LeaveTwoOutRunsEverySet) {
  for (const bool onExperts : {false, true}) {
    SCOPED_TRACE(onExperts ? "experts" : "items");
    TStudy s = Study();
    TViewState view;
    TRunDlg dlg(*s.Case, view);
    ASSERT_TRUE(dlg.RunCase());
    TLeaveOutOptions o;
    o.OnExperts = onExperts;
    o.K = 2;
    o.Threads = 3;
    const TLeaveOut l = LeaveOut(*s.Case, dlg.Engine(), o);
    ASSERT_EQ(l.Code, RunOk);
    EXPECT_EQ(l.Failed, 0);
    EXPECT_EQ(l.Totals.Count, static_cast<int>(l.Rows.size()));
  }
}

TEST(SkippedQuestions, CrossValidationLosesNoSplit) {
  for (const Int16 method : {WeightGlobal, WeightItem}) {
    SCOPED_TRACE(method);
    TStudy s = Study();
    s.Case->Settings.WeightMethod = method;
    TEngine eng;
    TCrossValOptions o;
    o.TrainSizes = {4, 12};
    o.MaxSplits = 150;
    o.Threads = 3;
    const TCrossValidation cv = CrossValidate(*s.Case, eng, o);
    ASSERT_EQ(cv.Code, RunOk) << cv.Message;
    for (const TTrainSizeResult& size : cv.Sizes) {
      SCOPED_TRACE("train " + std::to_string(size.Train));
      EXPECT_EQ(size.Failed, 0);
      for (const TSplitResult& split : size.Splits) EXPECT_EQ(split.Code, RunOk);
    }
  }
}

TEST(SkippedQuestions, EveryWeightMethodOfTheComparisonRuns) {
  TStudy s = Study();
  const TComparison cmp = CompareWeightMethods(*s.Case, TRunControls{});
  ASSERT_EQ(cmp.Code, RunOk);
  ASSERT_EQ(cmp.Rows.size(), 5u);
  for (const TCompareRow& row : cmp.Rows)
    EXPECT_TRUE(row.Ok()) << row.Method << ": " << row.Message;
}

}  // namespace
}  // namespace orvane
