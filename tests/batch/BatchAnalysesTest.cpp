// The pieces of the batch analyses that need no run: the --train texts, the
// cells of the cross-validation and comparison tables built from results
// written by hand, and the CSV fields.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "batch/BatchAnalyses.h"
#include "reports/AnalysisReports.h"
#include "reports/CsvTable.h"

namespace orvane {
namespace {

TEST(TrainSizes, TextsAndWhatTheyNameForTenSeedItems) {
  struct Row {
    const char* text;
    std::optional<std::vector<int>> sizes;  // nullopt: not a --train text
  };
  const Row rows[] = {
      {"8", std::vector<int>{8}},
      {" 8 ", std::vector<int>{8}},
      {"2..N-1", std::vector<int>{2, 3, 4, 5, 6, 7, 8, 9}},
      {"n-2..n", std::vector<int>{8, 9, 10}},  // 10 is refused later, by the analysis
      {"3,5..6,3", std::vector<int>{3, 5, 6}},
      {"N", std::vector<int>{10}},
      {"0", std::vector<int>{0}},
      {"", std::nullopt},
      {"eight", std::nullopt},
      {"-1", std::nullopt},
      {"N+1", std::nullopt},
      {"N-", std::nullopt},
      {"2..", std::nullopt},
      {"..3", std::nullopt},
      {"2...3", std::nullopt},
      {"2,,3", std::nullopt},
      {"1.5", std::nullopt},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.text);
    const auto ranges = ParseTrainSizes(r.text);
    ASSERT_EQ(ranges.has_value(), r.sizes.has_value());
    if (!ranges) continue;
    std::string message;
    const auto sizes = ResolveTrainSizes(*ranges, 10, message);
    ASSERT_TRUE(sizes) << message;
    EXPECT_EQ(*sizes, *r.sizes);
  }
  std::string message;
  EXPECT_FALSE(ResolveTrainSizes(*ParseTrainSizes("N-1..3"), 10, message));
  EXPECT_EQ(message, "The training sizes N-1..3 are 9..3 for 10 seed items: an empty range");
}

// Three splits of four seed items: one that ran, one whose training run
// failed, and one whose performance DM had quantiles for no test item.
TCrossValidation HandWritten() {
  TCrossValidation cv;
  cv.SeedIds = {"S1", "S2", "S3", "S4"};
  TTrainSizeResult s;
  s.Train = 2;
  s.Test = 2;
  s.PossibleSplits = 6;
  s.Sampled = true;
  s.Seed = 5;
  TSplitResult ok;
  ok.Test = {0, 3};
  ok.SigLevel = 0.25f;
  ok.WeightedExperts = 2;
  ok.Performance = {0.5f, 0.25f, 0.125f, 2};
  ok.Equal = {0.0f, 0.5f, 0.0f, 2};
  ok.CalibrationRatio = std::nanf("");
  ok.InformationRatio = 0.5f;
  ok.CombinedRatio = std::nanf("");
  TSplitResult failed;
  failed.Test = {1, 2};
  failed.Code = ErrAllWeightsZero;
  TSplitResult unscored;
  unscored.Test = {0, 1};
  unscored.SigLevel = 0.5f;
  unscored.WeightedExperts = 1;
  unscored.Equal = {0.75f, 0.5f, 0.375f, 2};
  unscored.CalibrationRatio = unscored.InformationRatio = unscored.CombinedRatio = std::nanf("");
  s.Splits = {ok, failed, unscored};
  s.Failed = 1;
  s.Unscored = 1;
  s.InformationRatio = Summarise({0.5f});
  s.Performance[0] = Summarise({0.5f});
  cv.Sizes.push_back(s);
  return cv;
}

TEST(CrossValTables, SplitRowsFailedRowsAndTotals) {
  const TCrossValidation cv = HandWritten();
  TNumFormat format;
  format.Letter = 'f';
  format.FieldWidth = 8;
  format.Decimals = 3;
  TResultTable t = CrossValSplitsTable(cv, 0, {}, format);
  ASSERT_EQ(t.DataRows(), 3 + 5);
  auto cell = [&](int col, int row) { return t.CellText(col, row, TCellForm::Screen); };
  // Row 2 is split 1.
  EXPECT_EQ(cell(0, 2), "     1");
  EXPECT_EQ(cell(1, 2), "   0.250");
  EXPECT_EQ(cell(2, 2), "   2");
  EXPECT_EQ(cell(3, 2), "   0.500");
  EXPECT_EQ(cell(6, 2), "   0.000");
  EXPECT_EQ(cell(9, 2), "");  // 0.5 over 0
  EXPECT_EQ(cell(10, 2), "   0.500");
  EXPECT_EQ(cell(12, 2), "S1 S4");
  // The failed split has no numbers, and says why.
  for (int col = 1; col <= 11; ++col) EXPECT_EQ(cell(col, 3), "") << col;
  EXPECT_EQ(cell(12, 3), "S2 S3 (training run failed, code -1)");
  // The unscored split shows what was scored, and says why the rest is not.
  EXPECT_EQ(cell(1, 4), "   0.500");
  for (int col : {3, 4, 5, 9, 10, 11}) EXPECT_EQ(cell(col, 4), "") << col;
  EXPECT_EQ(cell(6, 4), "   0.750");
  EXPECT_EQ(cell(12, 4), "S1 S2 (no test item scored)");
  // Totals: only where something was summarised.
  EXPECT_EQ(cell(0, 5), "  Mean");
  EXPECT_EQ(cell(3, 5), "   0.500");
  EXPECT_EQ(cell(4, 5), "");
  EXPECT_EQ(cell(10, 9), "   0.500");
  EXPECT_EQ(cell(0, 9), "   Max");
  // The header lines name the sample.
  const THeaderInfo h = t.HeaderInfo();
  ASSERT_GE(h.OwnLines.size(), 2u);
  EXPECT_EQ(h.OwnLines[0],
            "Cross-validation: training on 2 and testing on 2 of 4 seed items, 3 of 6 splits, "
            "drawn with seed 5");
  EXPECT_EQ(
      h.OwnLines[1],
      " The performance DM scores higher than the equal-weight DM in 0 of 1 splits; 1 failed; 1 "
      "without a scored test item");
  // Exported, every column but the last is exactly its width.
  t.SetExporting(true);
  EXPECT_EQ(t.CellText(0, 1, TCellForm::Export), "      ");
  EXPECT_EQ(t.CellText(2, 2, TCellForm::Export), "   2");
  EXPECT_EQ(t.CellText(9, 0, TCellForm::Export), "Perf/Equ");  // headings are cut too
  EXPECT_EQ(t.CellText(9, 2, TCellForm::Export), "        ");
}

TEST(CompareTable, RowsOfRunsThatRanAndFailed) {
  TComparison cmp;
  TCompareRow ran;
  ran.Method = "Global, optimised";
  ran.Calibration = 0.5f;
  ran.InfoTotal = 1.5f;
  ran.InfoRealiz = 2.0f;
  ran.Combined = 1.0f;
  ran.SigLevel = 0.5f;
  ran.WeightedExperts = 1;
  ran.Experts = 3;
  TCompareRow failed;
  failed.Method = "Item";
  failed.Code = ErrAllWeightsZero;
  failed.Message = "All weights are zero. Calculations cancelled.";
  failed.Experts = 3;
  cmp.Rows = {ran, failed};
  TNumFormat format;
  TResultTable t = CompareTable(cmp, false, 1.0f, format);
  auto cell = [&](int col, int row) { return t.CellText(col, row, TCellForm::Screen); };
  EXPECT_EQ(cell(1, 2), "Global, optimised");
  EXPECT_EQ(cell(2, 2), "       0.5");
  EXPECT_EQ(cell(5, 2), "         1");
  EXPECT_EQ(cell(7, 2), "   1");
  EXPECT_EQ(cell(8, 2), "   3");
  EXPECT_EQ(cell(9, 2), "");
  EXPECT_EQ(cell(2, 3), "");
  EXPECT_EQ(cell(7, 3), "");
  EXPECT_EQ(cell(8, 3), "   3");
  EXPECT_EQ(cell(9, 3), "All weights are zero. Calculations cancelled.");
}

TEST(CsvTable, RowsAsTheBatchProgramsTablesWriteThem) {
  struct Row {
    float value;
    const char* cell;
  };
  const Row rows[] = {
      {0.1f, "0.1"}, {0.0004f, "0.0004"}, {12.5f, "12.5"}, {1e-20f, "1e-20"},
      {-999.6f, ""}, {std::nanf(""), ""}, {-0.0f, "0"},    {0.550455332f, "0.55045533"}};
  for (const Row& r : rows) EXPECT_EQ(CsvNumber(r.value), r.cell) << r.value;
  const TCsvTable t{"x.csv", {"a", "b"}, {{"1", "x,y"}, {"2", ""}, {"3", " lead"}}};
  EXPECT_EQ(t.Text(), "a,b\r\n1,\"x,y\"\r\n2,\r\n3,\" lead\"\r\n");
}

}  // namespace
}  // namespace orvane
