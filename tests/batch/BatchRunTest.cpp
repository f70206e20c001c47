// The batch run on a loaded case: the options reach the run window's controls
// and so the settings the DM is made with; the refusals keep their codes; the
// JSON values are the stored singles.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "batch/BatchRun.h"
#include "case/Utils.h"
#include "files/CaseLoad.h"
#include "files/CsvFormat.h"
#include "reports/PlotData.h"
#include "run/RunDlg.h"
#include "run/RunFields.h"
#include "support/CaseBuilder.h"
#include "support/CommaLocale.h"
#include "support/TestPaths.h"

namespace orvane {
namespace {

using test::CaseBuilder;

// Builds the panel that nearly all the runs here start from. Slots in the case count from 1 in the
// order of these calls (A, B and C are Experts[1] to [3], S1 to S3 and T1 are Items[1] to [4]),
// while the JSON arrays count from 0. T1 has no realisation, so it is no seed item. Bins, weights
// and refusals further down are worked out from these very numbers, so a changed quantile or
// realisation means working them out again.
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

// One row of the options test: set edits a default options object before the run, and check then
// sees the settings stored with the decision maker and the case as the run left it.
struct OptionCase {
  const char* name;
  std::function<void(TBatchRunOptions&)> set;
  std::function<void(const TDmSettings&, const TCase&)> check;
};

// Options that a row leaves alone keep their defaults, so the first row, which sets nothing, pins
// the defaults themselves.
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
       // The blank before one text and after the other must not matter. Both numbers are exact in
       // binary, so the checks can ask for equality.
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
       // The relative information to the decision maker is filled in only when the discrepancy is
       // asked for. A default run leaves it missing, which a later test sees as null in the JSON.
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
  // The options carry numbers as text with a decimal point, so each row is run again under each
  // locale: a locale with a decimal comma must not change what is read.
  test::InEachLocale([&] {
    for (const auto& oc : kOptionCases) {
      SCOPED_TRACE(oc.name);
      // A run writes its settings, weights and decision maker into the case, so each row needs a
      // case of its own, or it would see what the row before left behind.
      auto c = PanelBuilder().build();
      TViewState view;
      TBatchRunOptions o;
      oc.set(o);
      const TBatchRunResult r = PerformBatchRun(*c, view, o);
      ASSERT_TRUE(r.Ok) << r.Code << " " << r.Message;
      EXPECT_EQ(r.Code, 0);
      EXPECT_EQ(r.Message, "");
      // The decision maker is stored in the slot after the last expert and is not counted, so
      // three experts put it in slot 4. Both are asserted before check looks into that slot.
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
  // The rest is worked out from the single 0.6f, which is slightly above 0.6, and rounded to a
  // single once at the end. That gives about 0.19999999, one step below 0.2f, so comparing with
  // 0.2f would fail.
  const float share = static_cast<float>((1.0L - 0.6f) / 2);
  EXPECT_EQ(c->Experts[2]->UserWeight, share);
  EXPECT_EQ(c->Experts[3]->UserWeight, share);

  // The refusal is tried on a new case, since the first now holds the weights and the decision
  // maker of its run. The options still ask for user weights, and only the list is replaced.
  auto c2 = PanelBuilder().build();
  o.UserWeights = {{"Z", 0.5f}};
  const TBatchRunResult bad = PerformBatchRun(*c2, view, o);
  EXPECT_FALSE(bad.Ok);
  EXPECT_EQ(bad.Code, BatchUnknownExpert);
  EXPECT_EQ(bad.Message, "The case has no expert `Z`");
}

TEST(BatchRun, RefusalsKeepTheirCodesAndMessages) {
  // The setter gets the case as well as the options, because some refusals come from what the case
  // holds. A null message means that only the code is fixed by the row.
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
         // Takes the lowest quantile from each of the twelve assessments. One missing quantile is
         // enough to make an assessment invalid, so no expert is left active.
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
    // The row without a message is the level out of range: its text holds a bound computed from
    // the case, and the next test builds that text.
    if (rc.message) {
      EXPECT_EQ(r.Message, rc.message);
    }
    // A refused run still gives a document. It repeats the code and the message, and the parts a
    // run would have filled are null and not left out.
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
    // Asserted, because the bound read from the case below means something only if the run got as
    // far as refusing the level.
    ASSERT_EQ(r.Code, ErrSigLevelOutOfRange);
    // The upper bound is the largest calibration score, as the level group
    // computed it before the run. The window's leading blank is not kept.
    EXPECT_EQ(r.Message,
              "Check the Significance Level field value (must be non-empty and between  "
              "0.0E+0000 and " +
                  BoundText(c->Settings.SigLevelHigh, true) + ")");
    // That bound is the largest calibration score of a run at level 0.
    auto plain = PanelBuilder().build();
    // The comparison run works on its own case, so the bound stored in the refused one stays as it
    // was.
    TBatchRunOptions atZero;
    atZero.NoOptimisation = true;
    ASSERT_TRUE(PerformBatchRun(*plain, view, atZero).Ok);
    float largest = 0;
    // Only slots 1 to 3 are compared. Slot 4 now holds the decision maker, whose own calibration
    // has no part in the bound.
    for (int e = 1; e <= 3; ++e) largest = std::max(largest, plain->Experts[e]->Calibration);
    EXPECT_EQ(c->Settings.SigLevelHigh, largest);
  });
}

// Whether a text with fewer significant digits than `text` reads back as v:
// checked with printf's rounding to each shorter length, apart from the
// program's own way of finding the digits.
bool ShorterTextReadsBack(float v, const std::string& text) {
  // Collects the significant digits of the mantissa: sign, point, exponent and leading zeros are
  // passed over, and trailing zeros are dropped afterwards. So "-0.000123" gives 123, and
  // "16777216.0" gives 16777216. A zero gives no digits, and then there is no shorter text to try.
  std::string digits;
  for (char ch : text.substr(0, text.find_first_of("eE")))
    if (ch >= '0' && ch <= '9' && !(digits.empty() && ch == '0')) digits += ch;
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  // Tries each length below the text's own. For 79.81, with the digits 7981, these are 8e+01,
  // 8.0e+01 and 7.98e+01; none of them reads back as the same single, so the answer is false.
  for (std::size_t n = 1; n < digits.size(); ++n) {
    char shorter[64];
    // The format counts the digits after the point, so n significant digits need n - 1. Printing
    // and reading back follow the same locale, so a decimal comma does no harm here.
    std::snprintf(shorter, sizeof shorter, "%.*e", static_cast<int>(n) - 1, static_cast<double>(v));
    if (std::strtof(shorter, nullptr) == v) return true;
  }
  return false;
}

float ReadBack(const std::string& text) {
  float back = 0;  // read as the JSON reader does, whatever the locale
  // Text that cannot be read leaves back at 0, so the callers' bit comparison fails for a value
  // other than zero.
  std::from_chars(text.data(), text.data() + text.size(), back);
  return back;
}

TEST(BatchRunJson, RealsAreTheShortestTextThatReadsBackAsTheStoredSingle) {
  struct Row {
    float value;
    const char* text;
  };
  // What the issue saw: the levels, a realisation, and a few more.
  const Row rows[] = {
      {0.05f, "0.05"}, {0.5f, "0.5"},     {0.95f, "0.95"},           {79.81f, "79.81"},
      {0.1f, "0.1"},   {1e-20f, "1e-20"}, {-0.000123f, "-0.000123"}, {16777217.0f, "16777216.0"}};
  test::InEachLocale([&] {
    // The literal 16777217 is 2^24 + 1, which no single can hold. It is already 16777216 when it
    // gets into the row, and that is the text expected.
    for (const Row& r : rows) {
      SCOPED_TRACE(r.text);
      EXPECT_EQ(DumpJson(JsonFloat(r.value)), r.text);
    }
    // A computed value is what it is, also where an input would be missing.
    EXPECT_EQ(DumpJson(JsonFloat(-1188.0f)), "-1188.0");
    // The same number goes two ways: JsonFloat prints it as a computed value, while JsonInputValue
    // takes it for a missing input and gives null. An input of -999.4 lies just above the limit
    // and stays a number.
    EXPECT_EQ(DumpJson(JsonFloat(MissingValue)), "-999.6");
    EXPECT_TRUE(JsonInputValue(MissingValue).is_null());
    EXPECT_TRUE(JsonInputValue(-2000.0f).is_null());
    EXPECT_EQ(DumpJson(JsonInputValue(-999.4f)), "-999.4");
    // JSON has no notation for NaN or infinity, so both become null.
    EXPECT_TRUE(JsonFloat(std::nanf("")).is_null());
    EXPECT_TRUE(JsonFloat(INFINITY).is_null());
  });
  // Random bit patterns over the whole range of the stored values.
  std::uint32_t state = 12345;
  int checked = 0, wrong = 0;
  std::string first;
  for (int k = 0; k < 200000; ++k) {
    // A linear congruential generator that wraps at 2^32. With its fixed start, each run of the
    // test checks the same values, so a failure can be repeated.
    state = state * 1664525u + 1013904223u;
    // The low bits of such a generator repeat after short periods, and here they would be the end
    // of the mantissa. Mixing in the high bits breaks that pattern up.
    const float v = std::bit_cast<float>(state ^ (state >> 13));
    // About one pattern in 256 has the exponent of an infinity or NaN; these have no text to
    // check.
    if (!std::isfinite(v)) continue;
    const std::string text = DumpJson(JsonFloat(v));
    ++checked;
    // The bits are compared and not the values, because 0 and -0 are equal as values and a lost
    // sign would go unnoticed.
    if (std::bit_cast<std::uint32_t>(ReadBack(text)) == std::bit_cast<std::uint32_t>(v) &&
        !ShorterTextReadsBack(v, text))
      continue;
    // Failures are counted and only the first text is kept, so a broken conversion gives one
    // message and not thousands.
    if (wrong++ == 0) first = text;
  }
  // Guards the count of zero below, which would also hold if the loop had skipped nearly
  // everything.
  EXPECT_GT(checked, 100000);
  EXPECT_EQ(wrong, 0) << "first: " << first;
}

// A CSV cell holds what the JSON holds: a real as the shortest text of its
// single, however large, and a count beyond 2^64 as the whole number.
TEST(BatchRunJson, CsvCellsOfRealsAreTheShortestTextOfTheSingle) {
  for (const float v : {-1e37f, 3.4028235e38f, 1e20f, -1028.91f, 0.05f}) {
    SCOPED_TRACE(v);
    EXPECT_EQ(JsonCellText(JsonFloat(v)), ShortestText(v));
  }
  // The text may be written with or without an exponent, so it is compared by its value.
  EXPECT_EQ(std::strtod(JsonCellText(JsonCount(1e30L)).c_str(), nullptr), 1e30);
  EXPECT_EQ(JsonCellText(JsonCount(66.0L)), "66");
}

TEST(BatchRunJson, CountsAreIntegers) {
  EXPECT_EQ(DumpJson(JsonCount(66.0L)), "66");
  EXPECT_EQ(JsonCount(0.0L).dump(), "0");
  // This is 2^64 - 1, the largest count an unsigned 64-bit integer holds. A count taken through a
  // double would round up to 2^64 and no longer fit.
  EXPECT_EQ(JsonCount(18446744073709551615.0L).dump(), "18446744073709551615");
  // Beyond 2^64 the count is the whole number as a real.
  const std::string huge = JsonCount(1e30L).dump();
  EXPECT_EQ(std::strtod(huge.c_str(), nullptr), 1e30);
}

TEST(BatchRunJson, ValuesTheTablesShowEmptyAreNull) {
  auto c = PanelBuilder().build();
  TViewState view;
  const TBatchRunResult r = PerformBatchRun(*c, view, {});
  ASSERT_TRUE(r.Ok) << r.Message;
  c->Experts[2]->UnnormWeight = -999.45f;  // within 0.1 of the marker: not shown
  // The weight without the decision maker comes from UserWeight, so marking that field as missing
  // in slot 3 must empty the key for experts[2].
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
  // The run is needed only to have robustness rows at all. The loop then overwrites the numbers of
  // the first row and builds the JSON anew for each case.
  ASSERT_TRUE(PerformBatchRun(*c, view, o).Ok);
  struct Case {
    float info, score;
    const char* calibration;  // nullptr: null
  };
  // Items: an information below 1e-9 counts as 1e-9; exactly 0 shows empty.
  const Case cases[] = {{0.5f, 0.25f, "0.5"}, {0.0f, 0.3f, nullptr}, {1e-12f, 1e-10f, "0.1"}};
  // By hand: 0.25 / 0.5 is 0.5. For an information of 1e-12 the divisor is raised to 1e-9, and
  // 1e-10 / 1e-9 is 0.1.
  for (const auto& rc : cases) {
    SCOPED_TRACE(rc.info);
    c->Items[1]->Robust.RelInfoRealiz = rc.info;
    c->Items[1]->Robust.CombinedScore = rc.score;
    const auto row = RobustnessJson(*c)["rows"][0];
    if (rc.calibration)
      EXPECT_EQ(DumpJson(row["calibration"]), rc.calibration);
    else
      EXPECT_TRUE(row["calibration"].is_null());
  }
}

}  // namespace
}  // namespace orvane

namespace orvane {
namespace {

using Json = nlohmann::ordered_json;

float Single(const Json& v) { return ReadBack(DumpJson(v)); }

// Every real the run's document holds for the example case reads back as the
// single the records hold, and no shorter text would.
TEST(BatchRunJson, EveryRealOfTheExampleReadsBackAsItsStoredSingle) {
  auto c = std::make_unique<TCase>();
  ASSERT_TRUE(LoadCasePair(*c, (test::SourceDir() / "examples" / "reactor").string()).ok());
  TViewState view;
  TBatchRunOptions o;
  // Without the discrepancy, the two relative informations in the field list would be null, and
  // the check that each field is a number would fail.
  o.Discrepancy = true;
  const TBatchRunResult r = PerformBatchRun(*c, view, o);
  ASSERT_TRUE(r.Ok) << r.Message;
  const Json& j = r.Results;
  struct Field {
    const char* key;
    float TExpertFields::*member;
  };
  // The weight without the decision maker is left out of this list: the loop below also visits the
  // decision maker, for which that key is null.
  const Field fields[] = {{"calibration", &TExpertFields::Calibration},
                          {"mean_info_total", &TExpertFields::MeanInfoTotal},
                          {"mean_info_realization", &TExpertFields::MeanInfoRealiz},
                          {"unnormalized_weight", &TExpertFields::UnnormWeight},
                          {"normalized_weight_with_dm", &TExpertFields::NormWeightDm},
                          {"rel_info_to_dm_total", &TExpertFields::RelInfoToDmTotal},
                          {"rel_info_to_dm_realization", &TExpertFields::RelInfoToDmRealiz}};
  int compared = 0;
  // The assertion inside ends only this call, so one value that is not a number does not hide the
  // values after it. Such a value is not counted in compared either.
  const auto same = [&](const Json& v, float stored, const std::string& what) {
    SCOPED_TRACE(what);
    ASSERT_TRUE(v.is_number()) << v.dump();
    EXPECT_EQ(std::bit_cast<std::uint32_t>(Single(v)), std::bit_cast<std::uint32_t>(stored));
    EXPECT_FALSE(ShorterTextReadsBack(stored, DumpJson(v))) << DumpJson(v);
    ++compared;
  };
  // The last round is the decision maker, stored one slot after the experts but kept under its own
  // key in the document.
  for (int e = 1; e <= c->ExpertCount + 1; ++e) {
    const Json& x = e <= c->ExpertCount ? j["experts"][e - 1] : j["decision_maker"];
    for (const Field& f : fields)
      same(x[f.key], (*c->Experts[e]).*f.member, x["id"].get<std::string>() + " " + f.key);
  }
  for (int i = 1; i <= MaxItems && c->Items[i]; ++i) {
    const Json& it = j["items"][i - 1];
    same(it["intrinsic_low"], c->Items[i]->IntrinsicLow, "low");
    same(it["intrinsic_high"], c->Items[i]->IntrinsicHigh, "high");
    // Items without a realisation have null here, so only seed items are compared.
    if (IsSeedItem(*c->Items[i])) same(it["realization"], c->Items[i]->Realization, "real");
    const TAssessRec* d = AssessmentOf(*c, c->ExpertCount + 1, i);
    for (int k = 1; k <= c->Quantiles.Count; ++k)
      same(j["decision_maker"]["quantiles"][i - 1]["values"][k - 1],
           d->Values[static_cast<std::size_t>(k)], "dm quantile");
  }
  for (const Json& a : j["assessments"]) {
    const int e = a["expert"] == "AHansen" ? 1 : 0;
    // Only the assessments of the expert in slot 1 are compared; the rows of the others are passed
    // over.
    if (e == 0) continue;
    const int i = PlotItemSlot(*c, a["item"].get<std::string>());
    const TAssessRec* rec = AssessmentOf(*c, e, i);
    same(a["information"], rec->RelInfo, "information");
    same(a["rel_info_to_dm"], rec->RelInfoToDm, "discrepancy");
    for (int k = 1; k <= c->Quantiles.Count; ++k)
      same(a["values"][k - 1], rec->Values[static_cast<std::size_t>(k)], "quantile");
  }
  for (int k = 1; k <= c->Quantiles.Count; ++k)
    same(j["levels"][k - 1], c->Quantiles.Levels[static_cast<std::size_t>(k)], "level");
  // Keeps the test from passing on loops that found little or nothing to compare.
  EXPECT_GT(compared, 200);
}

struct BinRow {
  const char* expert;
  std::vector<int> bins;       // per seed item S1, S2, S3
  std::vector<int> binCounts;  // below 5 %, 5-50 %, 50-95 %, above 95 %
};

// The fixture's quantiles against the realisations 15, 25 and 4.2, by hand.
TEST(BatchRunJson, EachAssessmentHasItsBinAndEachExpertItsBinCounts) {
  // Expert B as an example: 15 lies between 12 and 16, so bin 2; 25 lies between 24 and 33, so bin
  // 3; 4.2 is above 3.5, so bin 4. That gives the counts 0, 1, 1, 1.
  const BinRow rows[] = {{"A", {2, 2, 3}, {0, 2, 1, 0}},
                         {"B", {2, 3, 4}, {0, 1, 1, 1}},
                         {"C", {3, 3, 2}, {0, 1, 2, 0}}};
  auto c = PanelBuilder().build();
  TViewState view;
  const TBatchRunResult r = PerformBatchRun(*c, view, {});
  ASSERT_TRUE(r.Ok) << r.Message;
  const Json& j = r.Results;
  for (std::size_t e = 0; e < 3; ++e) {
    SCOPED_TRACE(rows[e].expert);
    EXPECT_EQ(j["experts"][e]["bin_counts"], Json(rows[e].binCounts));
    EXPECT_EQ(j["experts"][e]["calibration_seed_count"], 3);
    // Counts the seed items met so far for this expert and picks the expected bin, so the document
    // must list them in the order S1, S2, S3. T1 is skipped before the count moves on, and the
    // check after the loop finds a missing row.
    int seen = 0;
    for (const Json& a : j["assessments"]) {
      if (a["expert"] != rows[e].expert) continue;
      if (a["item"] == "T1") {
        EXPECT_TRUE(a["bin"].is_null()) << "no realisation, no bin";
        continue;
      }
      EXPECT_EQ(a["bin"], rows[e].bins[static_cast<std::size_t>(seen++)]) << a["item"];
    }
    EXPECT_EQ(seen, 3);
  }
}

// The weight of each expert's distribution per item: global and equal weights
// give every item the expert's weight; item weights follow information times
// calibration item by item. Each item's weights sum to 1.
TEST(BatchRunJson, EachAssessmentHasTheWeightTheCombinationGaveIt) {
  for (const Int16 method : {WeightGlobal, WeightEqual, WeightItem}) {
    SCOPED_TRACE(method);
    auto c = PanelBuilder().build();
    TViewState view;
    TBatchRunOptions o;
    o.WeightMethod = method;
    // The ratio check for item weights takes information times calibration for each expert, which
    // holds only while no expert is cut off by a significance level.
    o.NoOptimisation = true;
    const TBatchRunResult r = PerformBatchRun(*c, view, o);
    ASSERT_TRUE(r.Ok) << r.Message;
    const Json& j = r.Results;
    std::map<std::string, double> sums;
    // Holds pointers into the run's results, not copies, so r must stay alive and unchanged while
    // the map is in use.
    std::map<std::string, std::map<std::string, const Json*>> byItem;
    for (const Json& a : j["assessments"]) {
      sums[a["item"]] += a["weight"].get<double>();
      byItem[a["item"]][a["expert"]] = &a;
    }
    for (const auto& [item, sum] : sums) EXPECT_NEAR(sum, 1.0, 1e-6) << item;
    for (std::size_t e = 0; e < 3; ++e) {
      const Json& x = j["experts"][e];
      for (const auto& [item, experts] : byItem) {
        const Json& a = *experts.at(x["id"]);
        if (method == WeightEqual) EXPECT_NEAR(a["weight"].get<double>(), 1.0 / 3, 1e-7);
        if (method == WeightGlobal)
          EXPECT_EQ(a["weight"], x["normalized_weight_without_dm"]) << item;
        if (method == WeightItem) {
          // Against expert A of the same item.
          const Json& first = *experts.at("A");
          // Normalising divides the weights of one item by the same sum. That sum drops out of the
          // ratio to expert A, so the products can be compared without knowing it. The tolerance
          // grows with the ratio.
          const double mine = a["information"].get<double>() * x["calibration"].get<double>();
          const double its =
              first["information"].get<double>() * j["experts"][0]["calibration"].get<double>();
          EXPECT_NEAR(a["weight"].get<double>() / first["weight"].get<double>(), mine / its,
                      1e-5 * mine / its)
              << item;
        }
      }
    }
  }
}

// Missing is a property of an input: a computed value at or below -999.5 (an
// intrinsic range that reaches below it, and the DM's distribution there) is
// printed as it is, in the JSON and in the CSV tables made from it.
TEST(BatchRunJson, ComputedValuesAtOrBelowTheMissingMarkerArePrintedAsTheyAre) {
  // The lowest input, -999, is still above the limit of -999.5 and so counts as given, while the
  // range computed from it reaches below the limit. This separates a missing input from a low
  // result.
  auto c = CaseBuilder()
               .item("S1", "UNI", -850.0f)
               .item("S2", "UNI", 5.0f)
               .expert("A")
               .expert("B")
               .assess("A", "S1", {-999, -900, -800})
               .assess("A", "S2", {1, 5, 9})
               .assess("B", "S1", {-990, -950, -700})
               .assess("B", "S2", {2, 4, 8})
               .build();
  TViewState view;
  TBatchRunOptions o;
  o.WeightMethod = WeightEqual;
  o.NoOptimisation = true;
  const TBatchRunResult r = PerformBatchRun(*c, view, o);
  ASSERT_TRUE(r.Ok) << r.Message;
  const float low = c->Items[1]->IntrinsicLow;
  // About -999 - 0.1 * 299, the lowest quantile read through the nudge.
  EXPECT_NEAR(low, -1028.9f, 0.05f);
  const Json& item = r.Results["items"][0];
  ASSERT_TRUE(item["intrinsic_low"].is_number());
  // The document holds a double read from the shortest text, so it is brought back to a single
  // before the exact comparison.
  EXPECT_EQ(static_cast<float>(item["intrinsic_low"].get<double>()), low);
  const Json& dm = r.Results["decision_maker"]["quantiles"][0];
  ASSERT_TRUE(dm["distribution"][0].is_number());
  EXPECT_EQ(dm["distribution"][0], item["intrinsic_low"]);
  for (const Json& v : dm["values"]) EXPECT_TRUE(v.is_number());
  const Json document = BatchRunJson("c", r);
  bool seen = false;
  for (const TResultsTable& t : ResultsCsv(document)) {
    if (t.Name != "items.csv") continue;
    seen = true;
    // The comma after the number makes the search match the whole cell and not just its first
    // digits.
    EXPECT_NE(t.Text.find("S1,,UNI,true,-850," + ShortestText(low) + ","), std::string::npos)
        << t.Text;
  }
  // Without this, the test would pass if no table had the name looked for.
  EXPECT_TRUE(seen);
}

// The DM's distribution is the export's 101 points: the intrinsic range's
// ends at 0.25 % and 99.75 %, its quantiles at their levels.
TEST(BatchRunJson, TheDecisionMakersDistributionRunsThroughItsQuantiles) {
  auto c = PanelBuilder().build();
  TViewState view;
  const TBatchRunResult r = PerformBatchRun(*c, view, {});
  ASSERT_TRUE(r.Ok) << r.Message;
  const Json& dm = r.Results["decision_maker"];
  const Json& percents = dm["distribution_percents"];
  ASSERT_EQ(percents.size(), 101u);
  EXPECT_EQ(percents[0], 0.25);
  EXPECT_EQ(percents[50], 50);
  EXPECT_EQ(percents[100], 99.75);
  // T1 is included, since the decision maker has a distribution for items without a realisation
  // too. Between the two ends a point's index is its percentage, so points 5, 50 and 95 must meet
  // the three quantiles, up to a small relative error from the interpolation.
  for (std::size_t i = 0; i < 4; ++i) {
    const Json& q = dm["quantiles"][i];
    const Json& item = r.Results["items"][i];
    SCOPED_TRACE(q["item"].get<std::string>());
    ASSERT_EQ(q["distribution"].size(), 101u);
    EXPECT_EQ(q["distribution"][0], item["intrinsic_low"]);
    EXPECT_EQ(q["distribution"][100], item["intrinsic_high"]);
    for (const auto& [point, level] : {std::pair{5, 0}, std::pair{50, 1}, std::pair{95, 2}})
      EXPECT_NEAR(q["distribution"][point].get<double>(), q["values"][level].get<double>(),
                  1e-5 * std::fabs(q["values"][level].get<double>()));
  }
}

}  // namespace
}  // namespace orvane
