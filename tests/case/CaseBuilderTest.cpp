/*
 * Checks the cases the test builder makes: a record exists even for an expert and item pair given
 * no values, and the header line follows from the quantile levels.
 */
#include <gtest/gtest.h>

#include "case/Utils.h"
#include "support/CaseBuilder.h"

namespace orvane {
namespace {

using test::CaseBuilder;

TEST(CaseBuilder, EveryExpertAssessesEveryItemInItemOrder) {
  auto c = CaseBuilder()
               .item("S1", "UNI", 20.0f)
               .item("T1")
               .expert("A")
               .expert("B")
               .assess("A", "S1", {10, 15, 25})
               .build();
  EXPECT_EQ(c->HeaderLine, "* TALEM ASCII OUTPUT FILE. NQ=   3   QU=   5  50  95");
  for (int e = 1; e <= 2; ++e) {
    for (int i = 1; i <= 2; ++i) {
      ASSERT_NE(AssessmentOf(*c, e, i), nullptr);
      EXPECT_EQ(AssessmentOf(*c, e, i)->Item, c->Items[i].get());
    }
  }
  EXPECT_EQ(AssessmentOf(*c, 1, 1)->Values[2], 15.0f);
  // B was given no values for S1, so its record holds the missing mark.
  EXPECT_EQ(AssessmentOf(*c, 2, 1)->Values[2], MissingValue);
  EXPECT_TRUE(IsSeedItem(*c->Items[1]));
  EXPECT_FALSE(IsSeedItem(*c->Items[2]));
  // T1 was added without a scale, so this is the default.
  EXPECT_EQ(c->Items[2]->Scale, "LOG");
}

TEST(CaseBuilder, HeaderLineForOtherLevels) {
  EXPECT_EQ(test::HeaderLineFor({0.05f, 0.25f, 0.75f, 0.95f}),
            "* TALEM ASCII OUTPUT FILE. NQ=   4   QU=   5  25  75  95");
  // 0.125 is 12.5 %, and a half must round up to 13; rounding to even would give 12.
  EXPECT_EQ(test::HeaderLineFor({0.125f}), "* TALEM ASCII OUTPUT FILE. NQ=   1   QU=  13");
}

}  // namespace
}  // namespace orvane
