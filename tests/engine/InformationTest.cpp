// Intrinsic ranges and information scores: the ranges under "New" and "Old",
// the information of one assessment, and the means over all and seed items.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "EngineFixtures.h"

namespace orvane {
namespace {

using test::CaseBuilder;

struct RangeRow {
  const char* name;
  const char* scale;
  std::vector<float> q;
  std::optional<float> realization;
  bool infoNew;
  float overshoot;
  const char* dm;
  double low, high;
};

// Expected ends worked out by hand, or with mpmath where logarithms and the
// nudge of whole numbers (5 -> 5.00005, 50 -> 50.0005) enter.
const RangeRow kRanges[] = {
    {"UNI, no realisation", "UNI", {1.5f, 2.5f, 3.5f}, {}, true, 0.1f, "DM", 1.3, 3.7},
    {"UNI, realisation above", "UNI", {1.5f, 2.5f, 3.5f}, 5.5f, true, 0.1f, "DM", 1.1, 5.9},
    {"UNI, realisation below", "UNI", {1.5f, 2.5f, 3.5f}, 0.5f, true, 0.1f, "DM", 0.2, 3.8},
    {"Old floors a UNI range at 1e-13",
     "UNI",
     {0.5f, 1.5f, 2.5f},
     {},
     false,
     1.0f,
     "DM",
     1e-13,
     4.5},
    {"New keeps a UNI range below zero",
     "UNI",
     {0.5f, 1.5f, 2.5f},
     {},
     true,
     1.0f,
     "DM",
     -1.5,
     4.5},
    {"New keeps negative UNI quantiles inside",
     "UNI",
     {-2.5f, 0.5f, 3.5f},
     {},
     true,
     0.1f,
     "DM",
     -3.1,
     4.1},
    {"Old floors the lowest quantile first",
     "UNI",
     {-2.5f, 0.5f, 3.5f},
     {},
     false,
     0.1f,
     "DM",
     1e-13,
     3.85},
    {"whole numbers are nudged", "UNI", {1, 2, 3}, {}, true, 0.1f, "DM", 0.800008, 3.200032},
    {"no nudge with vorpx", "UNI", {1, 2, 3}, {}, true, 0.1f, "vorpx", 0.8, 3.2},
    {"New LOG on the log scale", "LOG", {0.5f, 5, 50}, {}, true, 0.1f, "DM", 0.31547835, 79.245529},
    {"Old LOG on the values", "LOG", {0.5f, 5, 50}, {}, false, 0.1f, "DM", 1e-13, 54.95055},
};

TEST(IntrinsicRange, EndsOfTheRangeTable) {
  for (const RangeRow& r : kRanges) {
    SCOPED_TRACE(r.name);
    CaseBuilder b;
    b.expert("A").item("I1", r.scale, r.realization).assess("A", "I1", r.q);
    auto c = b.build();
    test::PrepareRun(*c, r.dm);
    c->Settings.InfoNew = r.infoNew;
    const TEngine eng = test::QuietEngine(r.dm);
    ComputeIntrinsicRange(*c, eng, 1, r.overshoot);
    EXPECT_NEAR(c->Items[1]->IntrinsicLow, r.low, 1e-6 * std::fabs(r.low) + 1e-12);
    EXPECT_NEAR(c->Items[1]->IntrinsicHigh, r.high, 1e-6 * std::fabs(r.high));
  }
}

TEST(IntrinsicRange, SpansEveryValidExpertAndKeepsRangeStoredValues) {
  auto c = CaseBuilder()
               .expert("A")
               .expert("B")
               .expert("C")
               .item("I1", "UNI")
               .item("I2", "UNI")
               .item("I3", "LOG", 20.0f)
               .assess("A", "I1", {2.5f, 3.5f, 4.5f})
               .assess("B", "I1", {1.5f, 2.5f, 6.5f})
               .assess("C", "I1", {0.5f, 0.4f, 9.5f})  // not increasing: ignored
               .assess("A", "I3", {1.5f, 2.5f, 3.5f})
               .assess("B", "I3", {1.5f, 2.5f, 3.5f})
               .assess("C", "I3", {1.5f, 2.5f, 3.5f})
               .build();
  EXPECT_EQ(CheckAll(*c), -4);  // C's bad assessment is reported, yet A and B are valid
  c->ExpertCount = 3;
  for (int e = 1; e <= 3; ++e) CheckExpert(*c, e);
  c->Items[2]->RangeMin = 7;  // nobody assessed I2 validly: old values stay
  c->Items[2]->RangeMax = 8;
  const TEngine eng = test::QuietEngine();
  ComputeAllIntrinsicRanges(*c, eng);
  EXPECT_FLOAT_EQ(c->Items[1]->RangeMin, 1.5f);
  EXPECT_FLOAT_EQ(c->Items[1]->RangeMax, 6.5f);
  EXPECT_FLOAT_EQ(c->Items[1]->IntrinsicLow, 1.0f);
  EXPECT_FLOAT_EQ(c->Items[1]->IntrinsicHigh, 7.0f);
  EXPECT_FLOAT_EQ(c->Items[2]->IntrinsicLow, 6.9f);
  EXPECT_FLOAT_EQ(c->Items[2]->IntrinsicHigh, 8.1f);
  // LOG item under "New": RangeMin and RangeMax hold logarithms; the
  // realisation 20 (nudged only as a quantile, not as a realisation) is the top.
  EXPECT_NEAR(c->Items[3]->RangeMin, std::log(1.5), 1e-6);
  EXPECT_NEAR(c->Items[3]->RangeMax, std::log(20.0), 1e-6);
}

TEST(IntrinsicRange, NegativeRealisationOfALogItemGivesAFiniteRange) {
  auto c = CaseBuilder()
               .expert("A")
               .item("I1", "LOG", -1.0f)
               .assess("A", "I1", {1.5f, 2.5f, 3.5f})
               .build();
  test::PrepareRun(*c);
  const TEngine eng = test::QuietEngine();
  ComputeAllIntrinsicRanges(*c, eng);
  EXPECT_TRUE(std::isfinite(c->Items[1]->IntrinsicLow));
  EXPECT_TRUE(std::isfinite(c->Items[1]->IntrinsicHigh));
  EXPECT_GT(c->Items[1]->IntrinsicLow, 0.0f);
  EXPECT_LT(c->Items[1]->IntrinsicLow, 1.5f);
  EXPECT_GT(c->Items[1]->IntrinsicHigh, 3.5f);
}

// Informations from mpmath on the float inputs: ln 2.4 + 2*0.05*ln(0.05/0.2)
// + 2*0.45*ln 0.45 for the first row; the nudge rows use quantiles 1, 1.00002, 2
// whose first bin halves when 1 becomes 1.00001.
TEST(ItemInformation, WorkedValues) {
  struct Row {
    const char* name;
    std::vector<float> q;
    const char* dm;
    double info;
  };
  const Row rows[] = {
      {"UNI 1.5 2.5 3.5", {1.5f, 2.5f, 3.5f}, "DM", 0.01818237465},
      {"nudged whole numbers", {1, 1.00002f, 2}, "DM", 4.574564566},
      {"whole numbers with vorpx", {1, 1.00002f, 2}, "vorpx", 4.262648295},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    auto c = CaseBuilder().expert("A").item("I1", "UNI").assess("A", "I1", r.q).build();
    test::PrepareRun(*c, r.dm);
    const TEngine eng = test::QuietEngine(r.dm);
    ComputeAllIntrinsicRanges(*c, eng);
    EXPECT_NEAR(ItemInformation(*c, eng, 1, 1), r.info, 3e-7 * (1 + r.info));
    const TAssessRec& a = *AssessmentOf(*c, 1, 1);
    EXPECT_EQ(a.Values[0], c->Items[1]->IntrinsicLow);
    EXPECT_EQ(a.Values[4], c->Items[1]->IntrinsicHigh);
  }
}

TEST(ItemInformation, LogItemIsScoredOnTheLogScale) {
  // Quantiles e^1, e^2, e^3 on [e^0.8, e^3.2]: the same as UNI 1, 2, 3 on [0.8, 3.2].
  const float e1 = std::exp(1.0f), e2 = std::exp(2.0f), e3 = std::exp(3.0f);
  auto log = CaseBuilder().expert("A").item("I1", "LOG").assess("A", "I1", {e1, e2, e3}).build();
  auto uni =
      CaseBuilder().expert("A").item("I1", "UNI").assess("A", "I1", {1.5f, 2.5f, 3.5f}).build();
  test::PrepareRun(*log);
  test::PrepareRun(*uni);
  const TEngine eng = test::QuietEngine();
  ComputeAllIntrinsicRanges(*log, eng);
  ComputeAllIntrinsicRanges(*uni, eng);
  EXPECT_NEAR(ItemInformation(*log, eng, 1, 1), ItemInformation(*uni, eng, 1, 1), 2e-6);
  EXPECT_NEAR(ItemInformation(*log, eng, 1, 1), 0.01818237465, 2e-6);
}

TEST(MeanInformation, InvalidAssessmentsScoreZeroAndCountInNoDivisor) {
  // S1 and S2 are seed items; A's assessment of S2 misses a value, T1 is a target item.
  auto c = CaseBuilder()
               .expert("A")
               .item("S1", "UNI", 2.0f)
               .item("S2", "UNI", 3.0f)
               .item("T1", "UNI")
               .assess("A", "S1", {1.5f, 2.5f, 3.5f})
               .assess("A", "S2", {1.5f, 2.5f})
               .assess("A", "T1", {1.5f, 2.5f, 3.5f})
               .build();
  test::PrepareRun(*c);
  ASSERT_EQ(c->Experts[1]->ValidCount, 2);
  ASSERT_EQ(c->Experts[1]->SeedCount, 1);
  TEngine eng = test::QuietEngine();
  ComputeAllIntrinsicRanges(*c, eng);
  ComputeItemInformations(*c, eng);
  const float s1 = AssessmentOf(*c, 1, 1)->RelInfo;
  const float t1 = AssessmentOf(*c, 1, 3)->RelInfo;
  EXPECT_EQ(AssessmentOf(*c, 1, 2)->RelInfo, 0.0f);
  EXPECT_GT(s1, 0.0f);
  EXPECT_EQ(MeanInformation(*c, eng, 1), s1);
  EXPECT_FLOAT_EQ(c->Experts[1]->MeanInfoTotal, (s1 + t1) / 2);
}

TEST(ItemInformationOf, DmIsComputedAfreshExpertsFromTheStoredValue) {
  auto c =
      CaseBuilder().expert("A").item("I1", "UNI").assess("A", "I1", {1.5f, 2.5f, 3.5f}).build();
  test::PrepareRun(*c);
  TEngine eng = test::QuietEngine();
  ComputeAllIntrinsicRanges(*c, eng);
  AssessmentOf(*c, 1, 1)->RelInfo = 42.0f;
  EXPECT_EQ(ItemInformationOf(*c, eng, 1, 1), 42.0f);
  TAssessRec& d = *AssessmentOf(*c, test::Dm(*c), 1);
  d.Values[1] = 1.5f;
  d.Values[2] = 2.5f;
  d.Values[3] = 3.5f;
  d.RelInfo = 42.0f;
  EXPECT_NEAR(ItemInformationOf(*c, eng, test::Dm(*c), 1), 0.01818237465, 3e-7);
}

}  // namespace
}  // namespace orvane

namespace orvane {
namespace {

TEST(ItemInformation, BinWithoutMassContributesNothing) {
  // Equal neighbouring levels (accepted by the file reader) give a bin of mass
  // 0 between 2.5 and 3.25; p ln p is taken as 0 there. By hand:
  // ln 2.4 + 2 * 0.05 ln(0.05 / 0.2) + 0.45 ln 0.45 + 0.45 ln(0.45 / 0.25).
  auto c = test::CaseBuilder()
               .quantiles({0.05f, 0.5f, 0.5f, 0.95f})
               .expert("A")
               .item("I1", "UNI")
               .assess("A", "I1", {1.5f, 2.5f, 3.25f, 3.5f})
               .build();
  test::PrepareRun(*c);
  ASSERT_EQ(c->Quantiles.Mass[3], 0.0f);
  const TEngine eng = test::QuietEngine();
  ComputeAllIntrinsicRanges(*c, eng);
  EXPECT_NEAR(ItemInformation(*c, eng, 1, 1), 0.6420148371, 3e-7);
}

}  // namespace
}  // namespace orvane

namespace orvane {
namespace {

TEST(ItemInformation, RangeOfOneValueKeepsAWidthAndNoInformation) {
  // One quantile, every expert at 5.5: without overshoot the range would
  // have no width. It ends one unit in the last place on either side, so the
  // two bins are as wide as each other and carry half the mass each: the
  // expert's distribution is the background, information 0 (the floors of
  // 1e-13 gave ln 0.5, below 0).
  auto c = test::CaseBuilder()
               .quantiles({0.5f})
               .expert("A")
               .expert("B")
               .item("I1", "UNI")
               .assess("A", "I1", {5.5f})
               .assess("B", "I1", {5.5f})
               .build();
  test::PrepareRun(*c);
  const TEngine eng = test::QuietEngine();
  ComputeAllIntrinsicRanges(*c, eng);
  EXPECT_EQ(c->Items[1]->IntrinsicLow, std::nextafter(5.5f, 0.0f));
  EXPECT_EQ(c->Items[1]->IntrinsicHigh, std::nextafter(5.5f, 10.0f));
  const float info = ItemInformation(*c, eng, 1, 1);
  EXPECT_GE(info, 0.0f);
  EXPECT_LT(info, 1e-6f);
}

}  // namespace
}  // namespace orvane
