// Where the cursor ends after the items sheets' keys, and which assessment a
// right-click offers the distribution menu for.
#include <gtest/gtest.h>

#include "SheetFixture.h"
#include "sheets/ItSheet.h"

namespace orvane {
namespace {

struct ItemsKeys : ::testing::Test, test::SheetCase {};

// Outside Bayesian mode Tab from column 2 lands on column 4 and the next on
// column 6; in Bayesian mode Tab from column 3 lands on column 5.
TEST_F(ItemsKeys, DataViewStepsOverSkippedColumns) {
  TItemsSheetModel data(*c, view, format, nullptr);
  struct Row {
    bool bayesian;
    int landed, direction, expected;
  };
  const Row rows[] = {
      {false, 3, +1, 4}, {false, 5, +1, 6}, {false, 5, -1, 4}, {false, 3, -1, 2}, {false, 4, +1, 4},
      {true, 4, +1, 5},  {true, 4, -1, 3},  {true, 3, +1, 3},  {true, 5, -1, 5},
  };
  for (const auto& r : rows) {
    c->Settings.BayesianUpdates = r.bayesian;
    EXPECT_EQ(data.SkipColumn(r.landed, r.direction), r.expected)
        << r.bayesian << " " << r.landed << " " << r.direction;
  }
  TItemsSheetModel expert(*c, view, format, &Expert(1));
  EXPECT_EQ(expert.SkipColumn(3, +1), 3);
}

TEST_F(ItemsKeys, TabWrapsBetweenRowsOfQuantiles) {
  TItemsSheetModel expert(*c, view, format, &Expert(1));  // quantile columns 3 to 5, rows 1 to 4
  struct Row {
    TCursorPos from;
    bool back;
    TCursorPos to;
  };
  const Row rows[] = {
      {{1, 3}, false, {1, 4}}, {{1, 5}, false, {2, 3}}, {{4, 5}, false, {4, 5}},
      {{2, 4}, true, {2, 3}},  {{2, 3}, true, {1, 5}},  {{1, 3}, true, {4, 5}},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(expert.TabInQuantiles(r.from, r.back), r.to)
        << r.from.Row << "," << r.from.Col << (r.back ? " back" : "");
  }
}

TEST_F(ItemsKeys, HomeAndEndStayOnEditableColumns) {
  TItemsSheetModel data(*c, view, format, nullptr);
  TItemsSheetModel expert(*c, view, format, &Expert(1));
  EXPECT_EQ(data.HomeColumn(), 1);
  EXPECT_EQ(data.EndColumn(), 6);
  EXPECT_EQ(expert.HomeColumn(), 3);
  EXPECT_EQ(expert.EndColumn(), 5);
}

TEST_F(ItemsKeys, DistributionMenuOnlyForAnExpertsOwnAssessments) {
  TExpertRec& dm = AddDecisionMaker();
  TItemsSheetModel data(*c, view, format, nullptr);
  TItemsSheetModel expert(*c, view, format, &Expert(1));
  TItemsSheetModel solution(*c, view, format, &dm);
  EXPECT_EQ(expert.DistributionTarget(2), Expert(1).Assess[2].get());
  EXPECT_EQ(data.DistributionTarget(2), nullptr);
  EXPECT_EQ(solution.DistributionTarget(2), nullptr);
  EXPECT_EQ(expert.DistributionTarget(9), nullptr);
  view.ResultMode = ResultBilinearLoss;  // row 3 is the third seed item, S3
  EXPECT_EQ(expert.DistributionTarget(3), Expert(1).Assess[4].get());
  EXPECT_EQ(solution.DistributionTarget(3), nullptr);
  // Bayesian updates mode: the quantiles on show are the updated ones, which
  // a distribution may not replace.
  c->Settings.BayesianUpdates = true;
  EXPECT_EQ(expert.DistributionTarget(3), nullptr);
  c->Settings.BayesianUpdates = false;
  Expert(1).Assess[4].reset();
  EXPECT_EQ(expert.DistributionTarget(3), nullptr);
}

}  // namespace
}  // namespace orvane
