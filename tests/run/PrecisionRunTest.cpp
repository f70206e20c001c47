// RUN at the limits of single precision: a run either gives valid results
// (ranges that hold their values, DM quantiles that do not decrease,
// informations not below 0, finite scores) or is refused with a message that
// names the expert and the item.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "RecordingListener.h"
#include "case/Utils.h"
#include "engine/ResultChecks.h"
#include "run/RunDlg.h"
#include "support/CaseBuilder.h"

namespace orvane {
namespace {

using test::CaseBuilder;
using test::RecordingListener;

// Two experts on seed items S1 and S2 and on an item X with the values of
// the row (B's are A's unless given).
struct Row {
  const char* name;
  const char* scale;
  std::vector<float> a, b;
  std::optional<float> realisation;
  bool infoOld;
  const char* message;  // nullptr: the run must give valid results
};

CaseBuilder Builder(const Row& r) {
  CaseBuilder b = CaseBuilder()
                      .item("S1", "UNI", 15.0f)
                      .item("S2", "UNI", 25.0f)
                      .item("X", r.scale, r.realisation)
                      .expert("A")
                      .expert("B")
                      .assess("A", "S1", {10.5f, 15.5f, 20.5f})
                      .assess("A", "S2", {20.5f, 26.5f, 30.5f})
                      .assess("B", "S1", {12.5f, 16.5f, 22.5f})
                      .assess("B", "S2", {18.5f, 24.5f, 33.5f});
  b.assess("A", "X", r.a);
  b.assess("B", "X", r.b.empty() ? r.a : r.b);
  return b;
}

const Row kRows[] = {
    {"quantiles one unit in the last place apart",
     "UNI",
     {1.0f, 1.0000001f, 1.0000002f},
     {},
     std::nullopt,
     false,
     nullptr},
    {"the same on the LOG scale",
     "LOG",
     {1.0f, 1.0000001f, 1.0000002f},
     {},
     std::nullopt,
     false,
     nullptr},
    {"whole numbers from 2^24 up, one unit apart",
     "UNI",
     {16777216, 16777218, 16777220},
     {},
     16777218.0f,
     false,
     nullptr},
    {"values near -3e38 and 3e38",
     "UNI",
     {-3e38f, -1e38f, 2e38f},
     {-2e38f, 1e38f, 3e38f},
     std::nullopt,
     false,
     nullptr},
    {"values near 1e-20",
     "UNI",
     {1e-20f, 2e-20f, 3e-20f},
     {1.5e-20f, 2.5e-20f, 4e-20f},
     2e-20f,
     false,
     nullptr},
    {"LOG quantiles whose logarithms are one",
     "LOG",
     {1e30f, 1.0000001e30f, 1.0000002e30f},
     {},
     std::nullopt,
     false,
     "Expert `A`, item `X`: the quantiles are too close together to be told apart in single "
     "precision. Calculations cancelled."},
    {"a LOG quantile below 1e-13",
     "LOG",
     {1e-15f, 1e-14f, 1e-12f},
     {1e-12f, 1e-11f, 1e-10f},
     std::nullopt,
     false,
     "Expert `A`, item `X`: quantiles at or below 1E-13 can`t be scored on the LOG scale. "
     "Calculations cancelled."},
    {"a negative realisation of a LOG item",
     "LOG",
     {1.5f, 2.5f, 3.5f},
     {},
     -1.0f,
     false,
     "Item `X`: a realisation at or below 1E-13 can`t be scored on the LOG scale. Calculations "
     "cancelled."},
    {"a negative quantile with Inf Old",
     "UNI",
     {-2.5f, 1.5f, 3.5f},
     {1.5f, 2.5f, 4.5f},
     std::nullopt,
     true,
     "Expert `A`, item `X`: values at or below 1E-13 can`t be scored with Inf Old. Calculations "
     "cancelled."},
};

struct RowRun {
  std::unique_ptr<TCase> c;
  TViewState view;
  RecordingListener listener;
  std::unique_ptr<TRunDlg> dlg;

  RowRun(const Row& r, bool equalWeights) : c(Builder(r).build()) {
    EXPECT_TRUE(CalculateCheckPassed(CalculateCheck(*c, &listener)));
    dlg = std::make_unique<TRunDlg>(*c, view, &listener);
    dlg->Activate();
    if (equalWeights) {
      dlg->NewWeight(WeightEqual);
      dlg->SetDmOptimisation(false);
    }
    dlg->SetInfNew(!r.infoOld);
    listener.messages.clear();
  }
};

TEST(PrecisionLimits, RunGivesValidResultsOrNamesWhatItCannotScore) {
  for (const Row& r : kRows) {
    // Under global weights the refusals depend on which experts carry weight
    // (a DM that copies its sole expert combines nothing); equal weights
    // weight everyone.
    for (const bool equal : {true, false}) {
      if (r.message != nullptr && !equal) continue;
      SCOPED_TRACE(std::string(r.name) + (equal ? ", equal weights" : ", global weights"));
      RowRun run(r, equal);
      const bool ok = run.dlg->RunCase();
      if (r.message != nullptr) {
        EXPECT_FALSE(ok);
        EXPECT_EQ(run.listener.messages, std::vector<std::string>{r.message});
        EXPECT_EQ(run.c->Experts[3], nullptr) << "no DM is left";
        continue;
      }
      ASSERT_TRUE(ok) << run.dlg->LastMessage;
      const auto bad = FindInvalidResult(*run.c, run.dlg->Engine());
      EXPECT_FALSE(bad.has_value())
          << bad->Rule << ", expert " << bad->Expert << ", item " << bad->Item;
      // The 5 % value lies in the range, and so do the DM's quantiles, in order.
      const TItemRec& x = *run.c->Items[3];
      EXPECT_LE(x.IntrinsicLow, r.a[0]);
      const TAssessRec& d = *AssessmentOf(*run.c, 3, 3);
      EXPECT_LE(x.IntrinsicLow, d.Values[1]);
      EXPECT_LE(d.Values[1], d.Values[2]);
      EXPECT_LE(d.Values[2], d.Values[3]);
      EXPECT_LE(d.Values[3], x.IntrinsicHigh);
      for (int e = 1; e <= 3; ++e) EXPECT_GE(run.c->Experts[e]->MeanInfoTotal, 0.0f) << e;
    }
  }
}

TEST(PrecisionLimits, RobustnessOnExpertsKeepsItsValuesFinite) {
  for (const Row& r : kRows) {
    if (r.message != nullptr) continue;
    SCOPED_TRACE(r.name);
    RowRun run(r, false);
    ASSERT_TRUE(run.dlg->RobustnessOnExperts()) << run.dlg->LastMessage;
    for (int e = 1; e <= 2; ++e) {
      const TRobustRec& rr = run.c->Experts[e]->Robust;
      for (const float v :
           {rr.RelInfoToDmTotal, rr.RelInfoToDmRealiz, rr.RelInfoTotal, rr.RelInfoRealiz}) {
        EXPECT_TRUE(std::isfinite(v) && v >= 0) << "expert " << e << ": " << v;
      }
    }
  }
}

TEST(PrecisionLimits, DecisionMakerHasNoQuantilesOfAnItemWithoutWeight) {
  // Equal weights, and neither expert gave X all its quantiles: nothing is
  // mixed, and the DM shows X as missing rather than numbers made up from
  // the range (they were (L + U) / 2 and so on).
  const Row r{"",    "UNI",  {1.5f, MissingValue, 3.5f}, {MissingValue, 2.5f, 3.5f}, std::nullopt,
              false, nullptr};
  RowRun run(r, true);
  ASSERT_TRUE(run.dlg->RunCase()) << run.dlg->LastMessage;
  const TAssessRec& d = *AssessmentOf(*run.c, 3, 3);
  for (int k = 1; k <= 3; ++k) EXPECT_EQ(d.Values[k], MissingValue) << k;
  EXPECT_FALSE(d.Valid);
  EXPECT_FALSE(FindInvalidResult(*run.c, run.dlg->Engine()).has_value());
}

TEST(PrecisionLimits, InfiniteRelativeInformationToTheDecisionMakerIsRefused) {
  // Levels 0 and 50 %: the first bin has no mass. A's 0 % quantiles lie above
  // the realisations (calibration 0), so the DM copies B; on T1 A puts mass
  // between 1 and 1.5, where B, and so the DM, puts none.
  auto c = CaseBuilder()
               .quantiles({0.0f, 0.5f})
               .item("S1", "UNI", 15.0f)
               .item("S2", "UNI", 25.0f)
               .item("T1", "UNI")
               .expert("A")
               .expert("B")
               .assess("A", "S1", {16, 20})
               .assess("A", "S2", {26, 30})
               .assess("A", "T1", {1, 2})
               .assess("B", "S1", {10, 14})
               .assess("B", "S2", {20, 26})
               .assess("B", "T1", {1.5f, 2.5f})
               .build();
  TViewState view;
  RecordingListener listener;
  ASSERT_TRUE(CalculateCheckPassed(CalculateCheck(*c, &listener)));
  TRunDlg dlg(*c, view, &listener);
  dlg.Activate();
  ASSERT_TRUE(dlg.RunCase()) << dlg.LastMessage << " (without discrepancy)";
  dlg.DiscrBox = true;
  listener.messages.clear();
  EXPECT_FALSE(dlg.RunCase());
  EXPECT_EQ(listener.messages,
            std::vector<std::string>{
                "Expert `A`, item `T1`: the relative information to the decision maker is "
                "infinite, as a bin of the quantile set has no mass. Calculations cancelled."});
}

TEST(PrecisionLimits, MessagesNameTheRecordAndTheItem) {
  struct Case {
    TRunCode code;
    TPrecisionProblem problem;
    const char* message;
  };
  const Case cases[] = {
      {ErrNotComputable,
       {"A", false, "X", "quantiles at or below 1E-13 can`t be scored on the LOG scale"},
       "Expert `A`, item `X`: quantiles at or below 1E-13 can`t be scored on the LOG scale. "
       "Calculations cancelled."},
      {ErrInvalidResult,
       {"DMaker 1", true, "X", "the decision maker's quantiles decrease"},
       "Decision maker `DMaker 1`, item `X`: the results are no valid numbers in single "
       "precision (the decision maker's quantiles decrease). Calculations cancelled."},
      {ErrInvalidResult,
       {"", false, "X", "the intrinsic range is empty or not finite"},
       "Item `X`: the results are no valid numbers in single precision (the intrinsic range is "
       "empty or not finite). Calculations cancelled."},
      {ErrInvalidResult,
       {"B", false, "", "a weight is negative or not finite"},
       "Expert `B`: the results are no valid numbers in single precision (a weight is negative "
       "or not finite). Calculations cancelled."},
  };
  for (const Case& cs : cases) {
    SCOPED_TRACE(cs.message);
    EXPECT_EQ(EngineErrorMessage(cs.code, 0, 1, &cs.problem), cs.message);
  }
}

}  // namespace
}  // namespace orvane
