// The sheets after a real run of the engine through the run window's logic:
// the scores table lists the experts and the new decision maker, the solution
// sheet shows the decision maker's quantiles, and the losses follow the
// experts' quantiles.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "run/RunDlg.h"
#include "sheets/ExpSheet.h"
#include "sheets/ItSheet.h"
#include "support/CaseBuilder.h"

namespace orvane {
namespace {

struct SheetsAfterRun : ::testing::Test {
  std::unique_ptr<TCase> c = test::TwoExpertsTwoSeedsBuilder().build();
  TViewState view;
  TNumFormat format;

  void SetUp() override {
    ASSERT_TRUE(CalculateCheckPassed(CalculateCheck(*c, nullptr)));
    TRunDlg dlg(*c, view, nullptr);
    dlg.Activate();
    dlg.NewWeight(WeightEqual);
    dlg.SetDmOptimisation(false);
    dlg.DmNameText = "EqualDM";
    dlg.DMnameExit();
    ASSERT_TRUE(dlg.RunCase()) << dlg.LastMessage;
  }
};

TEST_F(SheetsAfterRun, ScoresTableListsExpertsThenTheDecisionMaker) {
  ASSERT_EQ(c->ExpertCount, 2);
  view.ExpertsView = ExpertsScoresView;
  TExpertsSheetModel sheet(*c, view, format);
  EXPECT_EQ(sheet.ExpertsNumRows(), 4);
  EXPECT_EQ(sheet.ExpertsCellContents(1, 2), "A");
  EXPECT_EQ(sheet.ExpertsCellContents(1, 3), "B");
  EXPECT_EQ(sheet.ExpertsCellContents(1, 4), "EqualDM");
  for (int row = 2; row <= 4; ++row) EXPECT_EQ(sheet.ExpertsCellContents(5, row), "   2");
  // equal weights of two experts
  EXPECT_EQ(sheet.ExpertsCellContents(7, 2), "       0.5");
  EXPECT_EQ(sheet.ExpertsCellContents(7, 3), "       0.5");
  EXPECT_EQ(sheet.ExpertsCellContents(7, 4), "");
  EXPECT_FALSE(sheet.CanSelectCell(1, 3));
  EXPECT_TRUE(sheet.CanSelectCell(1, 4));
}

TEST_F(SheetsAfterRun, SolutionSheetShowsIncreasingQuantilesOfTheDecisionMaker) {
  TExpertRec* dm = c->Experts[3].get();
  view.ResultMode = ResultSolution;
  TItemsSheetModel sheet(*c, view, format, dm);
  ASSERT_EQ(sheet.View(), TItemsView::Solution);
  EXPECT_EQ(sheet.UpdateCaption(), "Solution for : EqualDM");
  for (int row = 1; row <= 3; ++row) {
    SCOPED_TRACE(row);
    double previous = -1e30;
    for (int col = 3; col <= 5; ++col) {
      const std::string text = sheet.ItemsCellContents(col, row).Text;
      ASSERT_FALSE(text.empty());
      const double value = std::strtod(text.c_str(), nullptr);
      EXPECT_GT(value, previous);
      previous = value;
    }
  }
  // the decision maker's quantiles lie between the experts' extremes
  EXPECT_GE(std::strtod(sheet.ItemsCellContents(3, 1).Text.c_str(), nullptr), 8.0);
  EXPECT_LE(std::strtod(sheet.ItemsCellContents(5, 1).Text.c_str(), nullptr), 24.0);
}

TEST_F(SheetsAfterRun, LossesOfAnExpertFollowItsQuantiles) {
  view.ResultMode = ResultBilinearLoss;
  TItemsSheetModel sheet(*c, view, format, c->Experts[1].get());
  // S1: 5 x 0.3, 0.5 x 3, 5 x 0.3000002; S2: 5 x 0.3, 1 x 3, 5 x 0.3000002
  EXPECT_EQ(sheet.ItemsCellContents(3, 1).Text, "       1.5");
  EXPECT_EQ(sheet.ItemsCellContents(4, 2).Text, "         3");
  EXPECT_EQ(sheet.ItemsCellContents(1, 3).Text, "---- Total ----");
  EXPECT_EQ(sheet.ItemsCellContents(3, 3).Text, "         3");
  EXPECT_EQ(sheet.ItemsCellContents(4, 3).Text, "       4.5");
  EXPECT_EQ(sheet.ItemsCellContents(5, 3).Text, "         3");
}

}  // namespace
}  // namespace orvane
