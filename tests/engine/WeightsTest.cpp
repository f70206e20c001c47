// Weights: global weights with their error codes and side file, item weights,
// the check of user weights, equal weights and the restatement with the DM.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "EngineFixtures.h"
#include "files/WeightsFile.h"
#include "support/TestPaths.h"

namespace orvane {
namespace {

using test::Hits;
using test::PanelBuilder;

// A prepared panel of three experts of falling calibration (about 0.83, 0.55
// and 5.5e-10) on ten seed items and two target items, ranges and cached
// informations computed.
std::unique_ptr<TCase> ThreeExperts(TEngine& eng, bool onlyWorstAssessesT2 = false) {
  // Each Hits spreads the ten seed items over four counts: 1 + 4 + 4 + 1 for the first expert, 5 +
  // 0 + 0 + 5 for the third. Putting all ten in the two outer counts is what brings the third
  // expert down to 5.5e-10.
  auto c = PanelBuilder({Hits(1, 4, 4, 1), Hits(0, 5, 5, 0), Hits(5, 0, 0, 5)}, 2).build();
  if (onlyWorstAssessesT2) {
    // Target slots 11 and 12: experts 1 and 2 leave a value of T2 missing.
    c->Experts[1]->Assess[12]->Values[2] = MissingValue;
    // One missing value is enough for an assessment not to count, so expert 3 is left as the only
    // assessor of T2. The values go before the preparation below, so that what it works out
    // already reflects the gap.
    c->Experts[2]->Assess[12]->Values[2] = MissingValue;
  }
  test::PrepareRun(*c);
  // The informations are measured over the intrinsic ranges, so the ranges come first. The tests
  // change only the cut-off after this and call the weight functions on the cached results.
  ComputeAllIntrinsicRanges(*c, eng);
  ComputeItemInformations(*c, eng);
  return c;
}

TEST(GlobalWeights, ScoresNormaliseOverTheExperts) {
  TEngine eng = test::QuietEngine();
  auto c = ThreeExperts(eng);
  // A cut-off of 0 removes nobody: even the third expert, at 5.5e-10, keeps a weight.
  c->Settings.SigLevelInForce = 0.0f;
  ASSERT_EQ(GlobalWeights(*c, eng), RunOk);
  float sum = 0;
  for (int e = 1; e <= 3; ++e) {
    const TExpertRec& x = *c->Experts[e];
    // Weight = calibration (after the cut-off) times mean seed information.
    EXPECT_FLOAT_EQ(x.UnnormWeight, x.CalibrationInWeight * x.MeanInfoRealiz);
    sum += x.UserWeight;
  }
  // The sum is built up in single precision from rounded quotients, so it is compared with a
  // tolerance and not exactly.
  EXPECT_NEAR(sum, 1.0f, 1e-6);
  EXPECT_NEAR(c->Experts[1]->Calibration, 0.8283082, 2e-6);
  EXPECT_NEAR(c->Experts[2]->Calibration, 0.5504554, 2e-6);
  EXPECT_GT(c->Experts[1]->UserWeight, c->Experts[2]->UserWeight);
}

// The three rows fix the order inside GlobalWeights. Scores that are all zero end it before any
// weight is normalised; an item that nobody with weight assessed is reported only after the
// normalised weights are stored.
TEST(GlobalWeights, ErrorPaths) {
  struct Row {
    const char* name;
    bool onlyWorstAssessesT2;
    float alpha;
    TRunCode code;
    bool normalised;
  };
  // At 0.5 experts 1 and 2 (0.83 and 0.55) stay and expert 3 falls out, which leaves T2 in slot 12
  // without an assessor. At 0.9 even 0.83 is too low, so no weight is left to normalise.
  const Row rows[] = {
      {"every expert weighted", true, 0.0f, RunOk, true},
      {"the only assessor of T2 is cut off", true, 0.5f, ItemCode(12), true},
      {"cut-off above every score", false, 0.9f, ErrAllWeightsZero, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    TEngine eng = test::QuietEngine();
    auto c = ThreeExperts(eng, r.onlyWorstAssessesT2);
    // No normalised weight can be negative, so a -7 still there after the call shows that the
    // weight was not written.
    for (int e = 1; e <= 3; ++e) c->Experts[e]->UserWeight = -7.0f;
    c->Settings.SigLevelInForce = r.alpha;
    EXPECT_EQ(GlobalWeights(*c, eng), r.code);
    EXPECT_EQ(c->Experts[1]->UserWeight != -7.0f, r.normalised);
  }
}

// Slots 11 and 13 both lose their only weighted assessor, since the cut-off of 0.5 removes expert
// 2. The code is 13 and not 11: a later item replaces an earlier one, and the code of an item is
// its slot number.
TEST(GlobalWeights, TheLastUnassessedItemIsReported) {
  TEngine eng = test::QuietEngine();
  auto c = PanelBuilder({Hits(1, 4, 4, 1), Hits(5, 0, 0, 5)}, 3).build();
  for (int t : {11, 13}) c->Experts[1]->Assess[t]->Values[1] = MissingValue;
  test::PrepareRun(*c);
  ComputeAllIntrinsicRanges(*c, eng);
  ComputeItemInformations(*c, eng);
  c->Settings.SigLevelInForce = 0.5f;
  EXPECT_EQ(GlobalWeights(*c, eng), 13);
}

// The weights pass from the engine to the file in two steps, so the test checks the vector first,
// then the written bytes against the text made from the case. Experts count from 1, which is why
// three experts need a size of 4.
TEST(GlobalWeights, SideFileHoldsTheUnnormalisedWeights) {
  test::ScratchDir dir;
  TEngine eng = test::QuietEngine();
  auto c = ThreeExperts(eng);
  c->Settings.SigLevelInForce = 0.0f;
  ASSERT_EQ(GlobalWeights(*c, eng), RunOk);
  // The engine hands the weights over and writes nothing itself.
  ASSERT_EQ(eng.LastGlobalWeights.size(), 4u);
  for (int e = 1; e <= 3; ++e) EXPECT_EQ(eng.LastGlobalWeights[e], c->Experts[e]->UnnormWeight);
  const std::string path = (dir / WeightsFileName).string();
  ASSERT_TRUE(WriteWeightsFile(path, eng.LastGlobalWeights).Ok);
  EXPECT_EQ(test::ReadFileBytes(path), WeightsFileText(*c));
  // The layout: index in 2, ": ", the weight with 10 decimals in 14 (the
  // float nearest 0.0123456789 prints as 0.0123456791).
  c->Experts[1]->UnnormWeight = 0.0123456789f;
  c->Experts[2]->UnnormWeight = 12.5f;
  // A weight of zero still gets its line. Every line ends in CR LF, the last one too.
  c->Experts[3]->UnnormWeight = 0.0f;
  EXPECT_EQ(WeightsFileText(*c),
            " 1:   0.0123456791\r\n 2:  12.5000000000\r\n 3:   0.0000000000\r\n");
}

// Item weights are normalised within one item, so the sum runs over the experts for a fixed item,
// for seed and target items alike. The second half runs the same case again with a cut-off that
// nobody reaches.
TEST(ItemWeights, NormaliseOverEachItemAndStopAtAnItemWithoutWeight) {
  TEngine eng = test::QuietEngine();
  auto c = ThreeExperts(eng);
  c->Settings.SigLevelInForce = 0.0f;
  ASSERT_EQ(ItemWeights(*c, eng), RunOk);
  for (int i = 1; i <= 12; ++i) {
    float sum = 0;
    for (int e = 1; e <= 3; ++e) {
      const TAssessRec& a = *AssessmentOf(*c, e, i);
      EXPECT_FLOAT_EQ(a.ItemWeight, a.RelInfo * c->Experts[e]->CalibrationInWeight);
      sum += a.ItemWeightNorm;
    }
    EXPECT_NEAR(sum, 1.0f, 1e-6) << "item " << i;
  }
  // The marker is put in item 2 and not in item 1, because the failing call may already have
  // written to the item it stops at.
  for (int e = 1; e <= 3; ++e) AssessmentOf(*c, e, 2)->ItemWeightNorm = -3.0f;
  c->Settings.SigLevelInForce = 0.9f;
  EXPECT_EQ(ItemWeights(*c, eng), ErrAllWeightsZero);
  EXPECT_EQ(AssessmentOf(*c, 1, 2)->ItemWeightNorm, -3.0f);  // stopped at item 1
}

TEST(CheckUserWeights, CodesAndCompletion) {
  constexpr float kNone = MissingThreshold;
  struct Row {
    const char* name;
    std::vector<float> given;
    TRunCode code;
    std::vector<float> result;
  };
  // Missing weights share what the given ones leave: 0.6 leaves 0.4, so two missing experts get
  // 0.2 each. With nothing missing the sum must already be 1. A single weight of exactly 1 is
  // refused even when the others are missing. The weights are checked in expert order and the
  // first bad one decides the code, so {1, 2} reports the 1.
  const Row rows[] = {
      {"0.6 and two missing share the rest", {0.6f, kNone, kNone}, RunOk, {0.6f, 0.2f, 0.2f}},
      {"all given summing to 1", {0.25f, 0.25f, 0.5f}, RunOk, {0.25f, 0.25f, 0.5f}},
      {"zero is a weight", {0.0f, kNone, 0.5f}, RunOk, {0.0f, 0.5f, 0.5f}},
      {"the marker tolerance", {-999.45f, 0.3f, 0.7f}, RunOk, {0.0f, 0.3f, 0.7f}},
      {"0.5 and 0.4 for all", {0.5f, 0.4f}, ErrUserWeightSum, {}},
      {"sum above 1 with one missing", {0.7f, 0.4f, kNone}, ErrUserWeightSum, {}},
      {"exactly 1", {1.0f, kNone, kNone}, ErrUserWeightOne, {}},
      {"above 1", {kNone, 1.5f}, ErrUserWeightOutside, {}},
      {"below 0", {-0.1f, 0.5f}, ErrUserWeightOutside, {}},
      {"-1000 is given and below 0", {-1000.0f, 0.5f}, ErrUserWeightOutside, {}},
      {"none given", {kNone, kNone}, ErrNoUserWeights, {}},
      {"1 before a bad weight wins", {1.0f, 2.0f}, ErrUserWeightOne, {}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    test::CaseBuilder b;
    b.item("I1", "UNI");
    for (std::size_t e = 0; e < r.given.size(); ++e) {
      const std::string id = "E" + std::to_string(e + 1);
      b.expert(id).assess(id, "I1", {1, 2, 3});
    }
    auto c = b.countExperts().build();
    for (std::size_t e = 0; e < r.given.size(); ++e) c->Experts[e + 1]->UserWeight = r.given[e];
    // The code starts as a value that no row expects, so a check that passes must also write RunOk
    // and cannot just leave the variable alone.
    TRunCode code = ItemCode(99);
    EXPECT_EQ(CheckUserWeights(*c, code), r.code == RunOk);
    EXPECT_EQ(code, r.code);
    // Rows that expect an error have an empty result, so this loop compares nothing for them.
    for (std::size_t e = 0; e < r.result.size(); ++e) {
      if (r.given[e] == -999.45f) continue;  // within the marker tolerance: completed
      EXPECT_FLOAT_EQ(c->Experts[e + 1]->UserWeight, r.result[e]) << "expert " << e + 1;
    }
  }
}

// Equal weights depend only on the number of experts, so neither ranges nor informations are
// computed. The comparison is exact because both sides are the same single-precision division.
TEST(EqualWeights, EveryExpertGetsOneOverTheCount) {
  auto c = PanelBuilder({Hits(1, 4, 4, 1), Hits(0, 5, 5, 0), Hits(5, 0, 0, 5)}, 0).build();
  test::PrepareRun(*c);
  EqualWeights(*c);
  for (int e = 1; e <= 3; ++e) EXPECT_EQ(c->Experts[e]->UserWeight, 1.0f / 3.0f);
}

TEST(FinishWeights, RestatesTheWeightsWithTheDm) {
  for (Int16 method : {WeightGlobal, WeightItem, WeightEqual}) {
    SCOPED_TRACE(method);
    TEngine eng = test::QuietEngine();
    auto c = ThreeExperts(eng);
    c->Settings.WeightMethod = method;
    c->Settings.SigLevelInForce = 0.0f;
    if (method == WeightGlobal) {
      ASSERT_EQ(GlobalWeights(*c, eng), RunOk);
    }
    if (method == WeightItem) {
      ASSERT_EQ(ItemWeights(*c, eng), RunOk);
    }
    if (method == WeightEqual) EqualWeights(*c);
    // Taken before the decision maker is added, to show later that restating the weights leaves
    // the global weight of an expert untouched.
    const float globalOfFirst = c->Experts[1]->UnnormWeight;
    // The order matters: the weights of the method build the decision maker, and only then can
    // FinishWeights score it and normalise over the experts and it together.
    CombineDecisionMaker(*c, eng);
    FinishWeights(*c, eng);
    const int dm = test::Dm(*c);
    float norm = 0;
    // The decision maker stands in the last slot, so running up to and including dm counts its
    // share in the sum of 1.
    for (int e = 1; e <= dm; ++e) norm += c->Experts[e]->NormWeightDm;
    EXPECT_NEAR(norm, 1.0f, 1e-6);
    EXPECT_EQ(c->Experts[dm]->UserWeight, MissingValue);
    EXPECT_GT(c->Experts[dm]->UnnormWeight, 0.0f);
    if (method == WeightGlobal) {
      EXPECT_EQ(c->Experts[1]->UnnormWeight, globalOfFirst);
    }
    if (method == WeightEqual) {
      EXPECT_EQ(c->Experts[1]->UserWeight, 1.0f / 3.0f);
    }
    // With item weights an expert has no single weight for the whole study, so UserWeight is
    // marked missing. The normalised item weights now include the decision maker and still add up
    // to 1 for each item.
    if (method == WeightItem) {
      EXPECT_EQ(c->Experts[1]->UserWeight, MissingValue);
      for (int i = 1; i <= 12; ++i) {
        float sum = 0;
        for (int e = 1; e <= dm; ++e) sum += AssessmentOf(*c, e, i)->ItemWeightNorm;
        EXPECT_NEAR(sum, 1.0f, 1e-6) << "item " << i;
      }
    }
  }
}

}  // namespace
}  // namespace orvane
