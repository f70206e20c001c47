/*
 * Checks which export commands apply in which view and what a command writes when it runs. The
 * view state decides twice: ExportCommandApplies looks at the active sheet and what it shows, and
 * ActiveItemsSheet picks the current expert's sheet from the table. The fixture builds a case with
 * one expert and a decision maker, sets the view to the solution and then makes the sheets. The
 * tests change the view or the current expert and run commands with fixed answers in place of
 * dialogs, reading the output back from a scratch folder or a clipboard.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "reports/ExportCommands.h"
#include "support/CaseBuilder.h"
#include "support/TestPaths.h"

namespace orvane {
namespace {

// The two flags come in the order bound sheet, experts sheet; swapping them would still compile.
TViewState View(bool boundActive, bool expertsActive, Int16 resultMode, Int16 expertsView) {
  TViewState v;
  v.Flags.BoundSheetActive = boundActive;
  v.Flags.ExpertsSheetActive = expertsActive;
  v.ResultMode = resultMode;
  v.ExpertsView = expertsView;
  return v;
}

TEST(ExportCommands, EachAppliesOnlyInItsView) {
  using C = TExportCommand;
  struct Case {
    const char* name;
    TViewState view;
    bool solution, scores, robExperts, robItems, copy;
  };
  // Each row sets the result mode and the experts view together, so that a command must also heed
  // which sheet is active. In the first row the experts view is on scores, yet ExpertScores does
  // not apply because the bound sheet is in front; the fourth row is the reverse for DmSolution.
  // CopySolution is the wider one: it also applies to the bilinear losses.
  const Case cases[] = {
      {"solution sheet active", View(true, false, ResultSolution, ExpertsScoresView), true, false,
       false, false, true},
      {"losses shown", View(true, false, ResultBilinearLoss, ExpertsDataView), false, false, false,
       false, true},
      {"robustness on items", View(true, false, ResultRobustness, ExpertsDataView), false, false,
       false, true, false},
      {"scores in the experts sheet", View(false, true, ResultSolution, ExpertsScoresView), false,
       true, false, false, false},
      {"robustness on experts", View(false, true, ResultData, ExpertsRobustnessView), false, false,
       true, false, false},
      {"items data sheet active", View(false, false, ResultData, ExpertsDataView), false, false,
       false, false, false},
      {"experts data view", View(false, true, ResultData, ExpertsDataView), false, false, false,
       false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ExportCommandApplies(C::DmSolution, c.view), c.solution);
    EXPECT_EQ(ExportCommandApplies(C::ExpertScores, c.view), c.scores);
    EXPECT_EQ(ExportCommandApplies(C::RobustnessExperts, c.view), c.robExperts);
    EXPECT_EQ(ExportCommandApplies(C::RobustnessItems, c.view), c.robItems);
    EXPECT_EQ(ExportCommandApplies(C::CopySolution, c.view), c.copy);
  }
}

class ExportCommandFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    c = test::CaseBuilder()
            .item("Flow", "UNI", 39.0f)
            .expert("Ann")
            .expert("DMaker 1")
            .assess("DMaker 1", "Flow", {12.5f, 37.25f, 61})
            .build();
    // With a count of 1, Ann is the expert and the decision maker at index 2 lies behind the
    // counted experts.
    c->ExpertCount = 1;
    view = View(true, false, ResultSolution, ExpertsScoresView);
    view.CurrentExpert = c->Experts[2].get();
    // Key 0 holds the items data sheet, which belongs to no expert, and key 1001 the sheet of the
    // decision maker in Experts[2].
    table[0] = std::make_unique<TItemsSheetModel>(*c, view, format, nullptr);
    table[1001] = std::make_unique<TItemsSheetModel>(*c, view, format, c->Experts[2].get());
  }

  // Members are destroyed in reverse order, so the sheets in table go before the format, view and
  // case they were built from. Keep table below those three.
  std::unique_ptr<TCase> c;
  TViewState view;
  TNumFormat format;
  TSheetTable table;
  test::ScratchDir dir;
  const TDateSource date = [] { return std::string("01/02/27"); };
};

TEST_F(ExportCommandFixture, SolutionCommandsExportTheCurrentDecisionMakersSheet) {
  // The answer has no extension, while the report is read from r.txt: the export adds the ending.
  TFixedPrompts prompts((dir / "r").string(), false);
  TOutputChannel out;
  ASSERT_EQ(RunExportCommand(TExportCommand::DmSolution, table, nullptr, view, out, prompts, "c",
                             format, date)
                .Status,
            TOutputOutcome::Written);
  const std::string report = test::ReadFileBytes(dir / "r.txt");
  EXPECT_NE(report.find("\r\nResulting solution (combined DM distribution"), std::string::npos);
  EXPECT_NE(report.find("\r\n   1|Flow          |UNI  |      12.5|     37.25|        61|"),
            std::string::npos);

  TTextClipboard clip;
  // The same channel now gets a clipboard, which the copy command needs as its target.
  out.Clipboard = &clip;
  ASSERT_EQ(RunExportCommand(TExportCommand::CopySolution, table, nullptr, view, out, prompts, "c",
                             format, date)
                .Status,
            TOutputOutcome::Written);
  // The Id column is 14 characters wide, " Id" and 11 blanks, and the heading of the realisation
  // is cut to 10. The data row ends after 39, without a tab for the empty Full Name.
  EXPECT_EQ(clip.GetText(),
            " Nr.\t Id" + std::string(11, ' ') +
                "\tScale\t        5%\t       50%\t       95%\tRealizatio\t  Full Name\r\n"
                "   1\tFlow          \tUNI  \t      12.5\t     37.25\t        61\t        39\r\n");
}

TEST_F(ExportCommandFixture, CommandOutsideItsViewDoesNothing) {
  // The bound sheet stays active and just the result mode changes, which is enough to make
  // DmSolution not apply.
  view.ResultMode = ResultRobustness;
  TFixedPrompts prompts((dir / "r").string(), false);
  TOutputChannel out;
  EXPECT_EQ(RunExportCommand(TExportCommand::DmSolution, table, nullptr, view, out, prompts, "c",
                             format, date)
                .Status,
            TOutputOutcome::Cancelled);
  EXPECT_FALSE(std::filesystem::exists(dir / "r.txt"));
  EXPECT_TRUE(prompts.OfferedFilter.empty());  // no dialog either
}

TEST_F(ExportCommandFixture, WithoutASheetForTheCurrentRecordTheItemsDataSheetIsActive) {
  // Experts[1] has no entry in the table, so the lookup falls back to key 0 instead of returning
  // null.
  view.CurrentExpert = c->Experts[1].get();
  EXPECT_EQ(ActiveItemsSheet(table, view), table[0].get());
  view.CurrentExpert = c->Experts[2].get();
  EXPECT_EQ(ActiveItemsSheet(table, view), table[1001].get());
}

}  // namespace
}  // namespace orvane
