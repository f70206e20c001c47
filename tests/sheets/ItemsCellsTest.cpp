// The cells of every items-sheet view on a small case: heading texts, cell
// texts and colours, row and column counts, and the fitted export form.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SheetFixture.h"
#include "sheets/ItSheet.h"
#include "support/CommaLocale.h"

namespace orvane {
namespace {

using test::ExpectColumnsLineUp;
using test::R10;
using test::SheetCase;
// In the items data test below, purple goes with a negative realisation on a LOG item, and grey
// with each listed cell of the filtered row, even one whose text is empty.
constexpr auto N = TCellColour::Normal;
constexpr auto P = TCellColour::Purple;
constexpr auto G = TCellColour::Grey;

// The order is column first, then row, as ItemsCellContents takes them. Both are int, so swapped
// values still compile. An entry that gives no colour still asserts Normal, which catches a cell
// coloured by mistake.
struct CellRow {
  int col, row;
  std::string text;
  TCellColour colour = N;
};

// Only the listed cells are compared; a cell left out of a table is not checked. EXPECT rather
// than ASSERT lets one run report each wrong cell with its coordinates instead of stopping at the
// first.
void ExpectCells(const TItemsSheetModel& sheet, const std::vector<CellRow>& rows) {
  for (const auto& r : rows) {
    const TCell cell = sheet.ItemsCellContents(r.col, r.row);
    EXPECT_EQ(cell.Text, r.text) << "cell (" << r.col << ", " << r.row << ")";
    EXPECT_EQ(cell.Colour, r.colour) << "colour of (" << r.col << ", " << r.row << ")";
  }
}

// GoogleTest builds a new fixture object for each test, so settings a test changes, such as the
// result mode or the field width, do not carry over to the next one.
struct ItemsSheets : ::testing::Test, SheetCase {};

TEST_F(ItemsSheets, ItemsDataViewCells) {
  test::InEachLocale([&] {
    TItemsSheetModel sheet(*c, view, format, nullptr);
    ASSERT_EQ(sheet.View(), TItemsView::ItemsData);
    // Set after the model was built, and row 4 is still expected in grey: the cells are read from
    // the case when they are asked for. The lambda works on the fixture's case by reference, so a
    // change made here must bear being repeated, as setting a flag to true does.
    c->Items[4]->Filtered = true;
    ExpectCells(sheet, {
                           {0, 0, " Nr."},
                           {1, 0, " Id"},
                           {2, 0, "Scale"},
                           {3, 0, ""},
                           {4, 0, " Realization"},
                           {5, 0, ""},
                           {6, 0, "  Full Name"},
                           {0, 1, "   1"},
                           {1, 1, "S1"},
                           {2, 1, "UNI"},
                           {3, 1, ""},
                           {4, 1, R10("10")},
                           {6, 1, "First seed"},
                           {2, 2, "log"},
                           {4, 2, R10("-2"), P},  // negative on a LOG item, any letter case
                           {4, 3, ""},            // cleared realisation: flag set, value missing
                           {0, 4, "   4", G},
                           {4, 4, R10("0"), G},  // 0 on LOG is not purple; the row is excluded
                           {6, 4, "", G},
                       });
    // The seven columns include the bound columns 3 and 5, which are empty here; the columns after
    // them keep their numbers whether or not the bounds show. The grid has 4 item rows plus 1
    // heading row, so 5.
    EXPECT_EQ(sheet.ItemsNumCols(), 7);
    EXPECT_EQ(sheet.ItemsNumRows(), 4);
    EXPECT_EQ(sheet.GridRowCount(), 5);
    EXPECT_EQ(sheet.FixedRows(), 1);
  });
}

TEST_F(ItemsSheets, ItemsDataViewShowsBoundsOnlyInBayesianMode) {
  TItemsSheetModel sheet(*c, view, format, nullptr);
  // The bounds are stored before Bayesian mode is switched on, so the zero widths below show that
  // the setting decides about the columns, not the presence of values.
  c->Items[1]->IntrinsicLow = 5;
  c->Items[1]->IntrinsicHigh = 20;
  EXPECT_EQ(sheet.ItemsColWidth(3), 0);
  EXPECT_EQ(sheet.ItemsColWidth(5), 0);
  // Zero characters need a case of their own: the rule given in the ColumnWidths test would make
  // (0 + 1) x 7 = 7 pixels and leave a narrow strip of the hidden column visible.
  EXPECT_EQ(sheet.ItemsColPixels(3), 0);
  c->Settings.BayesianUpdates = true;
  // The model built before the switch must now answer with headings, values and widths, so none of
  // these can be fixed at construction.
  ExpectCells(
      sheet, {{3, 0, " Lower Bound"}, {5, 0, " Upper Bound"}, {3, 1, R10("5")}, {5, 1, R10("20")}});
  EXPECT_EQ(sheet.ItemsColWidth(3), 10);
  EXPECT_EQ(sheet.ConstrainCursor(4), 3);  // the realisation is not edited in Bayesian mode
}

TEST_F(ItemsSheets, CaseWithoutItemsShowsNothing) {
  auto empty = test::CaseBuilder().build();
  TItemsSheetModel sheet(*empty, view, format, nullptr);
  // The heading texts vanish as well when there are no items, although the heading row itself
  // still counts in the grid.
  for (int col = 0; col < 7; ++col) EXPECT_EQ(sheet.ItemsCellContents(col, 0).Text, "");
  EXPECT_EQ(sheet.GridRowCount(), 2);  // one blank data row
}

TEST_F(ItemsSheets, AssessmentsViewCells) {
  test::InEachLocale([&] {
    TItemsSheetModel sheet(*c, view, format, &Expert(1));
    ASSERT_EQ(sheet.View(), TItemsView::Assessments);
    // The quantile columns start at column 3 and push the rest to the right: with 3 quantiles
    // Realization is column 3 + 3 = 6 and Full Name is 7, which makes 8 columns. A missing
    // realisation (row 3) and missing quantiles (row 4) both show as empty text, not as a number.
    ExpectCells(sheet, {
                           {0, 0, " Nr."},
                           {1, 0, " Id"},
                           {2, 0, "Scale"},
                           {3, 0, "        5%"},
                           {4, 0, "       50%"},
                           {5, 0, "       95%"},
                           {6, 0, " Realization"},
                           {7, 0, "  Full Name"},
                           {0, 1, "   1"},
                           {1, 1, "S1"},
                           {2, 1, "UNI"},
                           {3, 1, R10("8")},
                           {4, 1, R10("10")},
                           {5, 1, R10("12")},
                           {6, 1, R10("10")},
                           {7, 1, "First seed"},
                           {3, 2, R10("-3")},
                           {4, 2, R10("-2.5")},
                           {6, 2, R10("-2"), P},
                           {3, 3, R10("1")},
                           {6, 3, ""},
                           {3, 4, ""},
                           {4, 4, ""},
                           {5, 4, ""},  // expert A gave no values for S3
                       });
    EXPECT_EQ(sheet.ItemsNumCols(), 8);
    EXPECT_EQ(sheet.ItemsNumRows(), 4);
    // only the quantile cells are bold and selectable
    EXPECT_TRUE(sheet.ItemsCellContents(3, 1).Bold);
    EXPECT_FALSE(sheet.ItemsCellContents(1, 1).Bold);
    // Columns 2 and 6 are the neighbours of the quantile block 3 to 5, so these checks hold both
    // of its edges.
    EXPECT_FALSE(sheet.CanSelectCell(2, 1));
    EXPECT_TRUE(sheet.CanSelectCell(5, 1));
    EXPECT_FALSE(sheet.CanSelectCell(6, 1));
  });
}

TEST_F(ItemsSheets, QuantileHeadingsRoundThePercentage) {
  c->Quantiles.Count = 4;
  // Levels are counted from 1: the leading 0 only fills the unused slot, and Count = 4 covers the
  // four values after it.
  c->Quantiles.Levels = {0, 0.01f, 0.125f, 0.875f, 0.99f};
  TItemsSheetModel sheet(*c, view, format, &Expert(1));
  // Halves round up: 0.125 is 12.5% and shows as 13%, where rounding to even would give 12%. Both
  // 0.125 and 0.875 are exact in binary, so the result does not hang on float error. Four
  // quantiles move Realization to column 3 + 4 = 7.
  ExpectCells(sheet, {{3, 0, "        1%"},
                      {4, 0, "       13%"},
                      {5, 0, "       88%"},
                      {6, 0, "       99%"},
                      {7, 0, " Realization"}});
}

TEST_F(ItemsSheets, SolutionViewShowsTheDecisionMakersQuantiles) {
  TExpertRec& dm = AddDecisionMaker();
  TItemsSheetModel sheet(*c, view, format, &dm);
  ASSERT_TRUE(sheet.IsDMSheet);
  ASSERT_EQ(sheet.View(), TItemsView::Solution);
  ExpectCells(sheet, {{3, 0, "        5%"},
                      {3, 1, R10("7")},
                      {4, 1, R10("10.5")},
                      {5, 2, R10("0.5")},
                      {6, 2, R10("-2"), P},
                      {5, 4, R10("0.2")},
                      {7, 1, "First seed"}});
  // An expert's sheet allows this same cell to be selected; on the decision maker's sheet the
  // quantiles are results and are only shown.
  EXPECT_FALSE(sheet.CanSelectCell(3, 1));
  const THeaderInfo info = sheet.HeaderInfo();
  EXPECT_TRUE(info.Present);
  EXPECT_EQ(info.Title,
            "Resulting solution (combined DM distribution of values assessed by experts)");
  EXPECT_EQ(info.WeightMethod, WeightItem);
  EXPECT_TRUE(info.DmOptimisation);
  EXPECT_FLOAT_EQ(info.SignificanceLevel, 0.05f);
}

TEST_F(ItemsSheets, RobustnessViewCells) {
  TExpertRec& dm = AddDecisionMaker(true);
  // The sheet does not show these values in stored order. Columns 2 and 3 take the third and
  // fourth, columns 5 and 6 the first and second, and column 4 is the fifth divided by the fourth:
  // 0.2 / 0.5 = 0.4 for S1.
  c->Items[1]->Robust = {0.01f, 0.02f, 1.25f, 0.5f, 0.2f};
  c->Items[2]->Robust = {0.03f, 0.04f, 2.0f, 0.0f, 0.1f};    // realization info 0: no Calibr.
  c->Items[3]->Robust = {9.0f, 9.0f, 9.0f, 9.0f, 9.0f};      // not a seed item: never scored
  c->Items[4]->Robust = {0.0f, 0.0f, 0.5f, 1e-12f, 3e-10f};  // tiny info divides by 1e-9
  TItemsSheetModel sheet(*c, view, format, &dm);
  ASSERT_EQ(sheet.View(), TItemsView::Robustness);
  // Two heading rows shift the items, so item 1 is in row 2 and item 4 in row 5. An information
  // value of exactly 0 leaves Calibr. empty, while 1e-12 is raised to 1e-9 before dividing: 3e-10
  // / 1e-9 = 0.3, not 300.
  ExpectCells(sheet, {
                         {0, 0, " Nr."},
                         {1, 0, " Id"},
                         {2, 0, "Rel.info/bgr."},
                         {3, 0, "Rel.info/bgr."},
                         {4, 0, "Calibr."},
                         {5, 0, "Rel.info/or.DM"},
                         {6, 0, "Rel.info/or.DM"},
                         {0, 1, ""},
                         {1, 1, " of excl. item"},
                         {2, 1, "   total   "},
                         {3, 1, " realization"},
                         {4, 1, ""},
                         {5, 1, "  total  "},
                         {6, 1, " realization"},
                         {0, 2, "   1"},
                         {1, 2, "S1"},
                         {2, 2, R10("1.25")},
                         {3, 2, R10("0.5")},
                         {4, 2, R10("0.4")},
                         {5, 2, R10("0.01")},
                         {6, 2, R10("0.02")},
                         {1, 3, "S2"},
                         {3, 3, R10("0")},
                         {4, 3, ""},
                         {5, 3, R10("0.03")},
                         {1, 4, "T1"},
                         {2, 4, ""},
                         {4, 4, ""},
                         {3, 5, R10("1E-12")},
                         {4, 5, R10("0.3")},
                         {0, 6, "   5"},
                         {1, 6, "None"},
                         {2, 6, R10("1.5")},
                         {3, 6, R10("0.75")},
                         {4, 6, R10("0.5")},
                         {5, 6, ""},
                         {6, 6, ""},
                     });
  EXPECT_EQ(sheet.ItemsNumCols(), 7);
  // The 4 items and the closing "None" row make 5; the two heading rows bring the grid to 7.
  EXPECT_EQ(sheet.ItemsNumRows(), 5);
  EXPECT_EQ(sheet.GridRowCount(), 7);
  EXPECT_EQ(sheet.FixedRows(), 2);
  EXPECT_EQ(sheet.ItemsColWidth(2), 10);
  EXPECT_EQ(sheet.HeaderInfo().Title, "Robustness analysis on seed Items");
  EXPECT_FALSE(sheet.ItemsCellContents(2, 2).Bold);
}

TEST_F(ItemsSheets, RobustnessNoneRowNeedsADecisionMakerAfterTheExperts) {
  TExpertRec& dm = AddDecisionMaker(true);
  TItemsSheetModel sheet(*c, view, format, &dm);
  // The count changes after the model was built, so the decision maker's slot has to be looked up
  // when the cell is read, and an empty slot must give empty text.
  c->ExpertCount = 3;  // slot E + 1 is now empty
  EXPECT_EQ(sheet.ItemsCellContents(1, 6).Text, "");
}

TEST_F(ItemsSheets, BilinearLossesCells) {
  view.ResultMode = ResultBilinearLoss;
  TItemsSheetModel a(*c, view, format, &Expert(1));
  TItemsSheetModel b(*c, view, format, &Expert(2));
  ASSERT_EQ(a.View(), TItemsView::BilinearLosses);
  // Losses computed independently: a = single(6p), b = single(6 - a).
  ExpectCells(a, {
                     {0, 0, " Nr."},
                     {3, 0, "        5%"},
                     {6, 0, " Realization"},
                     {0, 1, "   1"},
                     {1, 1, "S1"},
                     {3, 1, R10("0.6")},
                     {4, 1, R10("0")},
                     {5, 1, R10("0.6")},
                     {6, 1, R10("10")},
                     {7, 1, "First seed"},
                     {0, 2, "   2"},
                     {1, 2, "S2"},
                     {3, 2, R10("0.3")},
                     {4, 2, R10("1.5")},
                     {5, 2, R10("0.3")},
                     {6, 2, R10("-2"), P},
                     {0, 3, "   3"},
                     {1, 3, "S3"},
                     {3, 3, ""},
                     {6, 3, R10("0")},  // T1 is no seed item
                     // A lacks S3: its missing loss enters the totals as -999.5.
                     {0, 4, "   4"},
                     {1, 4, "---- Total ----"},
                     {2, 4, ""},
                     {3, 4, R10("-998.6")},
                     {4, 4, R10("-998")},
                     {6, 4, ""},
                     {7, 4, ""},
                 });
  ExpectCells(b, {{3, 3, R10("0.0057")},
                  {4, 3, R10("0.03")},
                  {5, 3, R10("0.03")},
                  {3, 4, R10("0.4557")},
                  {4, 4, R10("3.03")},
                  {5, 4, R10("1.23")}});
  // T1 gets no row, so S3, the fourth item, is numbered 3. Three seed items and the total row make
  // 4, and the heading makes 5.
  EXPECT_EQ(a.ItemsNumRows(), 4);
  EXPECT_EQ(a.GridRowCount(), 5);
  EXPECT_FALSE(a.CanSelectCell(3, 1));
  EXPECT_FALSE(a.HeaderInfo().Present);
}

TEST_F(ItemsSheets, UnassessedItemHasEmptyLossCells) {
  view.ResultMode = ResultBilinearLoss;
  // Assess is indexed by item, not by sheet row: S3 is item 4 but stands in row 3.
  Expert(2).Assess[4].reset();  // B no longer assesses S3
  TItemsSheetModel b(*c, view, format, &Expert(2));
  // Without a record the item adds nothing to the total: 0.4557 - 0.0057 = 0.45. That differs from
  // expert A above, whose missing values do enter the sum.
  ExpectCells(b, {{1, 3, "S3"}, {3, 3, ""}, {5, 3, ""}, {3, 4, R10("0.45")}});
}

// The view follows the first matching rule: no record, losses mode,
// robustness sheet, decision-maker sheet, assessments.
TEST_F(ItemsSheets, ViewRules) {
  TExpertRec& dm = AddDecisionMaker(true);
  TItemsSheetModel data(*c, view, format, nullptr);
  TItemsSheetModel expert(*c, view, format, &Expert(1));
  TItemsSheetModel robust(*c, view, format, &dm);
  // The order matters. The robust model was built while the flag was set and must keep its view
  // after it is cleared; only the solution model, built from the same record afterwards, sees the
  // cleared flag.
  dm.DmSettings.RobustnessDone = false;
  TItemsSheetModel solution(*c, view, format, &dm);
  struct Row {
    Int16 mode;
    TItemsView data, expert, robust, solution;
  };
  const Row rows[] = {
      {ResultData, TItemsView::ItemsData, TItemsView::Assessments, TItemsView::Robustness,
       TItemsView::Solution},
      {ResultSolution, TItemsView::ItemsData, TItemsView::Assessments, TItemsView::Robustness,
       TItemsView::Solution},
      {ResultBilinearLoss, TItemsView::ItemsData, TItemsView::BilinearLosses,
       TItemsView::BilinearLosses, TItemsView::BilinearLosses},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.mode);
    // The models are not rebuilt between rows, so View must follow the result mode at each call,
    // unlike the robustness flag.
    view.ResultMode = r.mode;
    EXPECT_EQ(data.View(), r.data);
    EXPECT_EQ(expert.View(), r.expert);
    EXPECT_EQ(robust.View(), r.robust);
    EXPECT_EQ(solution.View(), r.solution);
  }
  // Before the experts are counted no record is a decision maker.
  c->ExpertCount = 0;
  // A new model is built because the count has to be 0 when the record is judged.
  TItemsSheetModel uncounted(*c, view, format, &dm);
  EXPECT_FALSE(uncounted.IsDMSheet);
}

TEST_F(ItemsSheets, ExportFormFitsEveryCellToItsColumn) {
  view.ItemsExporting = true;
  TItemsSheetModel data(*c, view, format, nullptr);
  EXPECT_EQ(data.ItemsCellContents(1, 1).Text, "S1            ");
  EXPECT_EQ(data.ItemsCellContents(2, 0).Text, "Scale");
  // The scale column is fitted to 5 characters, the length of its heading, although ItemsColWidth
  // gives 3 for it.
  EXPECT_EQ(data.ItemsCellContents(2, 1).Text, "UNI  ");
  EXPECT_EQ(data.ItemsCellContents(0, 1).Text, "   1");
  EXPECT_EQ(data.ItemsCellContents(6, 1).Text.size(), 173u);
  // the screen form stays available while exporting
  EXPECT_EQ(data.Cell(1, 1, TCellForm::Screen).Text, "S1");
  ExpectColumnsLineUp(data);

  TExpertRec& dm = AddDecisionMaker(true);
  TItemsSheetModel robust(*c, view, format, &dm);
  // Empty text is padded as well; otherwise the columns to its right would slip left in the
  // exported lines.
  EXPECT_EQ(robust.ItemsCellContents(0, 1).Text, "    ");
  EXPECT_EQ(robust.ItemsCellContents(1, 1).Text, " of excl. item");
  ExpectColumnsLineUp(robust);

  view.ResultMode = ResultBilinearLoss;
  TItemsSheetModel losses(*c, view, format, &Expert(2));
  EXPECT_EQ(losses.ItemsCellContents(1, 4).Text, "---- Total ---");  // cut to the Id width
  ExpectColumnsLineUp(losses);

  format.FieldWidth = 14;
  // Back to the data mode, or the losses rule would win and the expert's assessments would not be
  // shown.
  view.ResultMode = ResultData;
  TItemsSheetModel expert(*c, view, format, &Expert(1));
  EXPECT_EQ(expert.ItemsCellContents(3, 4).Text, std::string(14, ' '));
  ExpectColumnsLineUp(expert);
}

TEST_F(ItemsSheets, ColumnWidths) {
  TExpertRec& dm = AddDecisionMaker(true);
  // A width other than the 10 seen in the tests above shows that the number columns follow the
  // format, while Nr., Id, Scale and Full Name keep theirs.
  format.FieldWidth = 12;
  TItemsSheetModel data(*c, view, format, nullptr);
  TItemsSheetModel expert(*c, view, format, &Expert(1));
  TItemsSheetModel robust(*c, view, format, &dm);
  struct Row {
    const TItemsSheetModel* sheet;
    std::vector<int> chars, pixels;
  };
  // pixels: (chars + 1) x (8 + k), k = 0 for column 1, -6 for Full Name, else
  // -1; column 2 gets 4 more except in the robustness view.
  const Row rows[] = {
      {&data, {4, 14, 3, 0, 12, 0, 173}, {35, 120, 32, 0, 91, 0, 348}},
      {&expert, {4, 14, 3, 12, 12, 12, 12, 173}, {35, 120, 32, 91, 91, 91, 91, 348}},
      {&robust, {4, 14, 12, 12, 12, 12, 12}, {35, 120, 91, 91, 91, 91, 91}},
  };
  // Worked from the rule above: column 0 is (4 + 1) x 7 = 35, Id (14 + 1) x 8 = 120, Scale (3 + 1)
  // x 7 + 4 = 32, a number column (12 + 1) x 7 = 91 and Full Name (173 + 1) x 2 = 348.
  for (const auto& r : rows) {
    // ASSERT, because the loop indexes the vectors without a bounds check. Only the length of
    // chars is compared, so pixels must be kept equally long by hand.
    ASSERT_EQ(r.sheet->ItemsNumCols(), static_cast<int>(r.chars.size()));
    for (int col = 0; col < r.sheet->ItemsNumCols(); ++col) {
      SCOPED_TRACE(col);
      EXPECT_EQ(r.sheet->ItemsColWidth(col), r.chars[col]);
      EXPECT_EQ(r.sheet->ItemsColPixels(col), r.pixels[col]);
    }
  }
}

}  // namespace
}  // namespace orvane
