// The expert scores report and the decision maker's solution report of a
// small case whose results are set by hand, compared byte for byte with
// golden files that were checked against the layout rules:
//   expert_scores.txt: the header line (date at column 38, version at 62), the
//     80-character rule, the three header information lines, the top rule, the
//     two heading rows (headings fitted to 10 characters: "Mean relat"), the
//     heading rule with "|" at columns 7, 16, 27, 38, 49, 54, 65 and 76, where
//     every row has its separators (cells of 6, 8, 10 and 4 characters), the
//     two expert rows, the decision maker's row with an empty "without DM"
//     cell, the bottom rule, the 80-character rule and the form-feed line; the
//     rules are 86 characters, the length of every row;
//   dm_solution.txt: the same frame around the solution table, separators at
//     columns 5, 20, 26, 37, 48, 59 and 70; the last column, the 173-character
//     Full Name, is trimmed, so the rules are 97 characters, the longest row;
//     the missing realisation of the LOG item leaves its cell blank.
#include <gtest/gtest.h>

#include <fstream>

#include "batch/BatchReports.h"
#include "case/Utils.h"
#include "case/ViewState.h"
#include "reports/TextReport.h"
#include "sheets/ExpSheet.h"
#include "sheets/ItSheet.h"
#include "support/CaseBuilder.h"
#include "support/CommaLocale.h"
#include "support/TestPaths.h"

namespace orvane {
namespace {

using test::CaseBuilder;
using test::SetScores;

const TDateSource kDate = [] { return std::string("12/23/26"); };

std::filesystem::path Golden(const char* name) {
  return test::SourceDir() / "tests" / "reports" / "data" / name;
}

// Two experts and the decision maker of their run, on two items.
std::unique_ptr<TCase> GoldenCase() {
  auto c = CaseBuilder()
               .item("Flow", "UNI", 39.0f)
               .itemName("Flow", "Flow rate in the pipe [l/s]")
               .item("Depth", "LOG")
               .itemName("Depth", "Depth of the well [m]")
               .expert("Ann")
               .expert("Bob")
               .expert("DMaker 1")
               .assess("DMaker 1", "Flow", {12.5f, 37.25f, 61})
               .assess("DMaker 1", "Depth", {0.0125f, 3, 1500})
               .build();
  c->ExpertCount = 2;
  c->DmCounter = 1;
  c->FileData.CaseName = "golden";
  SetScores(*c->Experts[1], 0.5f, 1.25f, 0.75f, 1, 0.375f, 0.6f, 0.3f);
  SetScores(*c->Experts[2], 0.25f, 2.5f, 1, 1, 0.25f, 0.4f, 0.2f);
  SetScores(*c->Experts[3], 0.125f, 0.875f, 0.5f, 1, 0.5f, MissingValue, 0.5f);
  c->Settings.SigLevelInForce = 0.05f;
  c->Settings.WeightMethod = WeightGlobal;
  c->Settings.DmOptimisation = true;
  TDmSettings& dm = c->Experts[3]->DmSettings;
  dm.SigLevelInForce = 0.05f;
  dm.WeightMethod = WeightGlobal;
  dm.DmOptimisation = true;
  dm.CalibrationPower = 1;
  return c;
}

std::string Report(TGridSource& grid, const TCase& c) {
  TTextClipboard clip;
  TOutputChannel out;
  out.Clipboard = &clip;
  WriteGridReport(grid, ExportBoxedClipboard, out, c.FileData.CaseName, TNumFormat{}, kDate);
  return clip.GetText();
}

TEST(GoldenReports, ExpertScores) {
  test::InEachLocale([&] {
    auto c = GoldenCase();
    TViewState view;
    view.ExpertsView = ExpertsScoresView;
    TNumFormat format;
    TExpertsSheetModel sheet(*c, view, format);
    EXPECT_EQ(Report(sheet, *c), test::ReadFileBytes(Golden("expert_scores.txt")));
  });
}

TEST(GoldenReports, DecisionMakerSolution) {
  test::InEachLocale([&] {
    auto c = GoldenCase();
    TViewState view;
    view.ResultMode = ResultSolution;
    TNumFormat format;
    TItemsSheetModel sheet(*c, view, format, c->Experts[3].get());
    EXPECT_EQ(Report(sheet, *c), test::ReadFileBytes(Golden("dm_solution.txt")));
  });
}

// The file mode writes exactly the same report as the clipboard mode, after
// what the file held.
TEST(GoldenReports, FileModeAppendsTheSameBytes) {
  auto c = GoldenCase();
  TViewState view;
  view.ExpertsView = ExpertsScoresView;
  TNumFormat format;
  TExpertsSheetModel sheet(*c, view, format);
  test::ScratchDir dir;
  test::WriteFileBytes(dir / "r.txt", "x\r\n");
  TFixedPrompts prompts((dir / "r.txt").string(), false);
  TOutputChannel out;
  ASSERT_EQ(ExportGridAsText(sheet, ExportBoxedFile, out, prompts, "golden", format, kDate).Status,
            TOutputOutcome::Written);
  EXPECT_EQ(test::ReadFileBytes(dir / "r.txt"),
            "x\r\n" + test::ReadFileBytes(Golden("expert_scores.txt")));
  EXPECT_FALSE(view.ExpertsExporting);
}

class BatchReportsTest : public ::testing::Test {
 protected:
  std::string Append(bool (*write)(TCase&, TViewState&, TOutputChannel&,
                                   const TBatchReportSettings&),
                     bool expectWritten = true) {
    const std::string path = (dir / "report.txt").string();
    TOutputChannel out;
    EXPECT_TRUE(out.OpenFile(path, true));
    EXPECT_EQ(write(*c, view, out, settings), expectWritten);
    EXPECT_TRUE(out.CloseFile());
    return test::ReadFileBytes(path);
  }

  std::unique_ptr<TCase> c = GoldenCase();
  TViewState view;
  TBatchReportSettings settings{TNumFormat{}, false, "golden", kDate};
  test::ScratchDir dir;
};

TEST_F(BatchReportsTest, RunReportsAreTheScoresAndTheSolution) {
  EXPECT_EQ(Append(WriteRunReports), test::ReadFileBytes(Golden("expert_scores.txt")) +
                                         test::ReadFileBytes(Golden("dm_solution.txt")));
  EXPECT_EQ(view.ExpertsView, ExpertsDataView);  // the views are left as they were
  EXPECT_EQ(view.ResultMode, ResultData);
  EXPECT_FALSE(view.ExpertsExporting);
  EXPECT_FALSE(view.ItemsExporting);
}

TEST_F(BatchReportsTest, BilinearLossesFollowTheSolution) {
  settings.BilinearLosses = true;
  const std::string text = Append(WriteRunReports);
  const std::string both = test::ReadFileBytes(Golden("expert_scores.txt")) +
                           test::ReadFileBytes(Golden("dm_solution.txt"));
  ASSERT_GT(text.size(), both.size());
  EXPECT_EQ(text.substr(0, both.size()), both);
  const std::string losses = text.substr(both.size());
  // A third report, without header information lines: the rule follows the
  // 80-character rule directly. One seed item, then the total row, its label fitted to the 14
  // characters of the Id column.
  EXPECT_EQ(losses.find(" Case name : golden"), 0u);
  EXPECT_NE(losses.find(std::string(80, '_') + "\r\n____"), std::string::npos);
  EXPECT_NE(losses.find("   2|---- Total ---|"), std::string::npos);
  EXPECT_EQ(losses.find("Resulting solution"), std::string::npos);
}

TEST_F(BatchReportsTest, FilteredRecordsAreLeftOutAndPutBack) {
  c->Experts[2]->Filtered = true;
  c->Items[1]->Filtered = true;
  const std::string text = Append(WriteRunReports);
  EXPECT_EQ(text.find("|Bob"), std::string::npos);
  EXPECT_NE(text.find("|Ann"), std::string::npos);
  EXPECT_EQ(text.find("|Flow"), std::string::npos);
  EXPECT_NE(text.find("   1|Depth"), std::string::npos);  // numbered consecutively
  ASSERT_TRUE(c->Experts[2] && c->Items[1]);
  EXPECT_EQ(c->Experts[2]->Id.str(), "Bob");
  EXPECT_EQ(c->Items[1]->Id.str(), "Flow");
  EXPECT_EQ(c->ExpertCount, 2);
}

TEST_F(BatchReportsTest, RecordsTheRunSetAsideStaySetAside) {
  c->Experts[2]->Filtered = true;
  SetAsideFilteredExperts(*c);  // as the run control does before a run
  ASSERT_EQ(c->ExpertCount, 1);
  const std::string text = Append(WriteRunReports);
  EXPECT_EQ(text.find("|Bob"), std::string::npos);
  EXPECT_NE(text.find("     2|DMaker 1"), std::string::npos);
  EXPECT_EQ(c->ExpertCount, 1);
  ASSERT_TRUE(c->ExpertsSetAside[2]);
  EXPECT_EQ(c->ExpertsSetAside[2]->Id.str(), "Bob");
}

TEST_F(BatchReportsTest, RobustnessTableOfTheAnalysisKind) {
  EXPECT_EQ(Append(WriteRobustnessReport, false), "");  // no analysis was made
  TDmSettings& dm = c->Experts[3]->DmSettings;
  dm.RobustnessDone = true;
  dm.RobustnessOnExperts = true;
  EXPECT_NE(Append(WriteRobustnessReport).find("\r\nRobustness analysis on Experts\r\n"),
            std::string::npos);
  std::filesystem::remove(dir / "report.txt");
  dm.RobustnessOnExperts = false;
  EXPECT_NE(Append(WriteRobustnessReport).find("\r\nRobustness analysis on seed Items\r\n"),
            std::string::npos);
}

}  // namespace
}  // namespace orvane
