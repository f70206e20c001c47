// The batch run on a loaded case: the options reach the run window's controls
// and so the settings the DM is made with; the refusals keep their codes; the
// JSON values are the stored singles.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>

#include "batch/BatchRun.h"
#include "case/Utils.h"
#include "run/RunDlg.h"
#include "run/RunFields.h"
#include "support/CaseBuilder.h"
#include "support/CommaLocale.h"

namespace orvane {
namespace {

using test::CaseBuilder;

CaseBuilder PanelBuilder() {
  return CaseBuilder()
      .item("S1", "UNI", 15.0f)
      .item("S2", "UNI", 25.0f)
      .item("S3", "UNI", 4.2f)
      .item("T1", "UNI")
      .expert("A")
      .expert("B")
      .expert("C")
      .assess("A", "S1", {10, 15.5f, 20})
      .assess("A", "S2", {20, 26, 30})
      .assess("A", "S3", {3, 4, 6})
      .assess("A", "T1", {1, 2, 3})
      .assess("B", "S1", {12, 16, 22})
      .assess("B", "S2", {18, 24, 33})
      .assess("B", "S3", {1, 2.5f, 3.5f})
      .assess("B", "T1", {1.5f, 2.5f, 3.5f})
      .assess("C", "S1", {5, 9, 30})
      .assess("C", "S2", {10, 22, 40})
      .assess("C", "S3", {2, 4.5f, 9})
      .assess("C", "T1", {0.5f, 2.2f, 5});
}

struct OptionCase {
  const char* name;
  std::function<void(TBatchRunOptions&)> set;
  std::function<void(const TDmSettings&, const TCase&)> check;
};

const OptionCase kOptionCases[] = {
    {"defaults", [](TBatchRunOptions&) {},
     [](const TDmSettings& s, const TCase& c) {
       EXPECT_EQ(s.WeightMethod, WeightGlobal);
       EXPECT_TRUE(s.DmOptimisation);
       EXPECT_EQ(s.CalibrationPower, 1.0f);
       EXPECT_EQ(s.IntrinsicRange, 0.1f);
       EXPECT_FALSE(s.Discrepancy);
       EXPECT_FALSE(s.BayesianUpdates);
       EXPECT_TRUE(c.Settings.ChiSquareNew);
       EXPECT_TRUE(c.Settings.InfoNew);
     }},
    {"item weights without optimisation",
     [](TBatchRunOptions& o) {
       o.WeightMethod = WeightItem;
       o.NoOptimisation = true;
     },
     [](const TDmSettings& s, const TCase&) {
       EXPECT_EQ(s.WeightMethod, WeightItem);
       EXPECT_FALSE(s.DmOptimisation);
     }},
    {"power and overshoot texts",
     [](TBatchRunOptions& o) {
       o.CalibrationPower = " 0.5";
       o.IntrinsicRange = "0.25 ";
     },
     [](const TDmSettings& s, const TCase&) {
       EXPECT_EQ(s.CalibrationPower, 0.5f);
       EXPECT_EQ(s.IntrinsicRange, 0.25f);
     }},
    {"old variants",
     [](TBatchRunOptions& o) {
       o.ChiSquareNew = false;
       o.InfoNew = false;
     },
     [](const TDmSettings&, const TCase& c) {
       EXPECT_FALSE(c.Settings.ChiSquareNew);
       EXPECT_FALSE(c.Settings.InfoNew);
     }},
    {"discrepancy", [](TBatchRunOptions& o) { o.Discrepancy = true; },
     [](const TDmSettings& s, const TCase& c) {
       EXPECT_TRUE(s.Discrepancy);
       EXPECT_TRUE(IsPresent(c.Experts[1]->RelInfoToDmTotal));
     }},
    {"typed level without optimisation",
     [](TBatchRunOptions& o) {
       o.NoOptimisation = true;
       o.SignificanceLevel = "0";
     },
     [](const TDmSettings& s, const TCase&) { EXPECT_EQ(s.SigLevelInForce, 0.0f); }},
    {"bayesian updates", [](TBatchRunOptions& o) { o.BayesianUpdates = true; },
     [](const TDmSettings& s, const TCase& c) {
       EXPECT_TRUE(s.BayesianUpdates);
       EXPECT_FALSE(c.ValueSnapshot.empty()) << "the quantiles before the update are kept";
     }},
    {"dm name", [](TBatchRunOptions& o) { o.DmName = "Alpha"; },
     [](const TDmSettings&, const TCase& c) { EXPECT_EQ(c.Experts[4]->Id, "Alpha"); }},
};

TEST(BatchRun, OptionsReachTheSettingsTheDecisionMakerIsMadeWith) {
  test::InEachLocale([&] {
    for (const auto& oc : kOptionCases) {
      SCOPED_TRACE(oc.name);
      auto c = PanelBuilder().build();
      TViewState view;
      TBatchRunOptions o;
      oc.set(o);
      const TBatchRunResult r = PerformBatchRun(*c, view, o);
      ASSERT_TRUE(r.Ok) << r.Code << " " << r.Message;
      EXPECT_EQ(r.Code, 0);
      EXPECT_EQ(r.Message, "");
      ASSERT_EQ(c->ExpertCount, 3);
      ASSERT_TRUE(c->Experts[4]);
      oc.check(c->Experts[4]->DmSettings, *c);
    }
  });
}

TEST(BatchRun, UserWeightsAreGivenByExpertIdAndTheRestIsShared) {
  auto c = PanelBuilder().build();
  TViewState view;
  TBatchRunOptions o;
  o.WeightMethod = WeightUser;
  o.NoOptimisation = true;
  o.UserWeights = {{"a", 0.6f}};  // ids match without regard to case
  const TBatchRunResult r = PerformBatchRun(*c, view, o);
  ASSERT_TRUE(r.Ok) << r.Message;
  EXPECT_EQ(c->Experts[1]->UserWeight, 0.6f);
  const float share = static_cast<float>((1.0L - 0.6f) / 2);
  EXPECT_EQ(c->Experts[2]->UserWeight, share);
  EXPECT_EQ(c->Experts[3]->UserWeight, share);

  auto c2 = PanelBuilder().build();
  o.UserWeights = {{"Z", 0.5f}};
  const TBatchRunResult bad = PerformBatchRun(*c2, view, o);
  EXPECT_FALSE(bad.Ok);
  EXPECT_EQ(bad.Code, BatchUnknownExpert);
  EXPECT_EQ(bad.Message, "The case has no expert `Z`");
}

TEST(BatchRun, RefusalsKeepTheirCodesAndMessages) {
  struct Case {
    const char* name;
    std::function<void(TBatchRunOptions&, TCase&)> set;
    TRunCode code;
    const char* message;
  };
  const Case cases[] = {
      {"power", [](TBatchRunOptions& o, TCase&) { o.CalibrationPower = "2"; }, RunRefusedCalPower,
       "Illegal Calibration Power parameter"},
      {"no user weights",
       [](TBatchRunOptions& o, TCase&) {
         o.WeightMethod = WeightUser;
         o.NoOptimisation = true;
       },
       ErrNoUserWeights, "No User Weights specified"},
      {"level above the largest calibration",
       [](TBatchRunOptions& o, TCase&) {
         o.NoOptimisation = true;
         o.SignificanceLevel = "1";
       },
       ErrSigLevelOutOfRange, nullptr},
      {"check of the case",
       [](TBatchRunOptions&, TCase& c) { c.Experts[2]->Assess[1]->Values[3] = 1; },
       BatchCheckCode(-4), "Non-increasing or empty quantiles found, expert `B`, item `S1`"},
      {"no valid assessment",
       [](TBatchRunOptions&, TCase& c) {
         for (int e = 1; e <= 3; ++e)
           for (int i = 1; i <= 4; ++i) c.Experts[e]->Assess[i]->Values[1] = MissingValue;
       },
       BatchCheckBase, "Empty ExpertsData list or no active experts found"},
      {"robustness on items with equal weights",
       [](TBatchRunOptions& o, TCase&) {
         o.WeightMethod = WeightEqual;
         o.NoOptimisation = true;
         o.Robustness = TRobustnessKind::Items;
       },
       RobRefusedItemsEqual, "Can`t run robustness/items with equal weights"},
  };
  for (const auto& rc : cases) {
    SCOPED_TRACE(rc.name);
    auto c = PanelBuilder().build();
    TViewState view;
    TBatchRunOptions o;
    rc.set(o, *c);
    const TBatchRunResult r = PerformBatchRun(*c, view, o);
    EXPECT_FALSE(r.Ok);
    EXPECT_EQ(r.Code, rc.code);
    if (rc.message) {
      EXPECT_EQ(r.Message, rc.message);
    }
    const auto j = BatchRunJson("x", r);
    EXPECT_EQ(j["error"], rc.code);
    EXPECT_EQ(j["message"], r.Message);
    EXPECT_TRUE(j["decision_maker"].is_null());
    EXPECT_TRUE(j["robustness"].is_null());
  }
}

TEST(BatchRun, LevelMessageShowsBothBoundsInExponentForm) {
  test::InEachLocale([&] {
    auto c = PanelBuilder().build();
    TViewState view;
    TBatchRunOptions o;
    o.NoOptimisation = true;
    o.SignificanceLevel = "1";
    const TBatchRunResult r = PerformBatchRun(*c, view, o);
    ASSERT_EQ(r.Code, ErrSigLevelOutOfRange);
    // The upper bound is the largest calibration score, as the level group
    // computed it before the run. The window's leading blank is not kept.
    EXPECT_EQ(r.Message,
              "Check the Significance Level field value (must be non-empty and between  "
              "0.0E+0000 and " +
                  ExponentText(c->Settings.SigLevelHigh) + ")");
    // That bound is the largest calibration score of a run at level 0.
    auto plain = PanelBuilder().build();
    TBatchRunOptions atZero;
    atZero.NoOptimisation = true;
    ASSERT_TRUE(PerformBatchRun(*plain, view, atZero).Ok);
    float largest = 0;
    for (int e = 1; e <= 3; ++e) largest = std::max(largest, plain->Experts[e]->Calibration);
    EXPECT_EQ(c->Settings.SigLevelHigh, largest);
  });
}

TEST(BatchRunJson, FloatsAreTheStoredSinglesWithNineDigits) {
  test::InEachLocale([&] {
    const float values[] = {0.1f,       1.0f / 3, 3.14159274f, 1e-20f,      123456792.0f,
                            -0.000123f, 0.0f,     -999.4f,     16777217.0f, 0.808036089f};
    for (float v : values) {
      SCOPED_TRACE(v);
      const std::string text = JsonFloat(v).dump();
      float back = 0;  // read as the JSON reader does, whatever the locale
      std::from_chars(text.data(), text.data() + text.size(), back);
      EXPECT_EQ(std::bit_cast<std::uint32_t>(back), std::bit_cast<std::uint32_t>(v)) << text;
      // Significant digits: those of the mantissa from the first non-zero one.
      std::string mantissa;
      for (char ch : text.substr(0, text.find_first_of("eE")))
        if (ch >= '0' && ch <= '9' && !(mantissa.empty() && ch == '0')) mantissa += ch;
      while (mantissa.size() > 1 && mantissa.back() == '0') mantissa.pop_back();
      EXPECT_LE(mantissa.size(), 9u) << text;
    }
    EXPECT_EQ(JsonFloat(0.1f).dump(), "0.100000001");
    EXPECT_TRUE(JsonFloat(MissingValue).is_null());
    EXPECT_TRUE(JsonFloat(MissingThreshold).is_null());
    EXPECT_TRUE(JsonFloat(std::nanf("")).is_null());
    EXPECT_TRUE(JsonFloat(INFINITY).is_null());
  });
}

TEST(BatchRunJson, ValuesTheTablesShowEmptyAreNull) {
  auto c = PanelBuilder().build();
  TViewState view;
  const TBatchRunResult r = PerformBatchRun(*c, view, {});
  ASSERT_TRUE(r.Ok) << r.Message;
  c->Experts[2]->UnnormWeight = -999.45f;  // within 0.1 of the marker: not shown
  c->Experts[3]->UserWeight = MissingThreshold;
  const auto j = ResultsJson(*c);
  EXPECT_TRUE(j["experts"][1]["unnormalized_weight"].is_null());
  EXPECT_TRUE(j["experts"][2]["normalized_weight_without_dm"].is_null());
  EXPECT_TRUE(j["experts"][0]["rel_info_to_dm_total"].is_null()) << "no discrepancy: N/A";
  EXPECT_TRUE(j["decision_maker"]["normalized_weight_without_dm"].is_null());
  EXPECT_FALSE(j["decision_maker"]["normalized_weight_with_dm"].is_null());
  EXPECT_TRUE(j["items"][3]["realization"].is_null());
  // The DM without an assessment of an item has null values there.
  c->Experts[4]->Assess[2]->Item = nullptr;
  EXPECT_TRUE(ResultsJson(*c)["decision_maker"]["quantiles"][1]["values"].is_null());
}

TEST(BatchRunJson, RobustnessCalibrationIsCombinedScoreOverSeedInformation) {
  auto c = PanelBuilder().build();
  TViewState view;
  TBatchRunOptions o;
  o.Robustness = TRobustnessKind::Items;
  ASSERT_TRUE(PerformBatchRun(*c, view, o).Ok);
  struct Case {
    float info, score;
    const char* calibration;  // nullptr: null
  };
  // Items: an information below 1e-9 counts as 1e-9; exactly 0 shows empty.
  const Case cases[] = {
      {0.5f, 0.25f, "0.5"}, {0.0f, 0.3f, nullptr}, {1e-12f, 1e-10f, "0.100000001"}};
  for (const auto& rc : cases) {
    SCOPED_TRACE(rc.info);
    c->Items[1]->Robust.RelInfoRealiz = rc.info;
    c->Items[1]->Robust.CombinedScore = rc.score;
    const auto row = RobustnessJson(*c)["rows"][0];
    if (rc.calibration)
      EXPECT_EQ(row["calibration"].dump(), rc.calibration);
    else
      EXPECT_TRUE(row["calibration"].is_null());
  }
}

}  // namespace
}  // namespace orvane
