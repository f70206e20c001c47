// Grid and window geometry of the sheets for each view, worked out by hand
// from the column widths: (characters + 1) x (font size + k) pixels.
#include <gtest/gtest.h>

#include <vector>

#include "SheetFixture.h"
#include "app/FLPDlg.h"
#include "sheets/ExpSheet.h"
#include "sheets/ItSheet.h"
#include "sheets/SheetTable.h"

namespace orvane {
namespace {

// The expected TGridLayout of one view, filled by position in the tests, so the order of the
// fields is part of every table below. Two sums help when a number has to change: natural is the
// sum of cols plus a margin, 26 for the items sheets and 34 for the experts sheet, and gridHeight
// is 19 pixels per row plus 50 or 38.
struct LayoutRow {
  const char* name;
  std::vector<int> cols;
  // windowHeight follows from top and gridHeight: 5 + 145 + 31 = 181 for the items sheets, 5 + 133
  // + 35 = 173 for the experts sheet.
  int natural, gridWidth, gridHeight, top, fixed, rows, windowWidth, windowHeight, cursor;
  bool cellMode, editing;
};

// Uses EXPECT throughout, so one run reports every field that differs, and the trace tells which
// view it belongs to.
void ExpectLayout(const TGridLayout& g, const LayoutRow& r) {
  SCOPED_TRACE(r.name);
  EXPECT_EQ(g.ColPixels, r.cols);
  EXPECT_EQ(g.NaturalWidth, r.natural);
  EXPECT_EQ(g.GridWidth, r.gridWidth);
  EXPECT_EQ(g.GridHeight, r.gridHeight);
  EXPECT_EQ(g.GridTop, r.top);
  EXPECT_EQ(g.FixedRows, r.fixed);
  EXPECT_EQ(g.RowCount, r.rows);
  EXPECT_EQ(g.WindowWidth, r.windowWidth);
  EXPECT_EQ(g.WindowHeight, r.windowHeight);
  EXPECT_EQ(g.CursorRow, r.cursor);
  EXPECT_EQ(g.CellMode, r.cellMode);
  EXPECT_EQ(g.EditingAllowed, r.editing);
}

struct ItemsLayout : ::testing::Test, test::SheetCase {
  TScreenMetrics screen;  // 8 points, rows of 19 pixels, main window 1024 x 768
};

TEST_F(ItemsLayout, EveryViewAtTheStartFormat) {
  // Hidden columns keep their place with width 0, here 3 and 5, so column indices stay the same.
  // The sum 35 + 120 + 32 + 77 + 348 = 612 gives 638 with the margin, and the window is 44 wider:
  // 682.
  TItemsSheetModel data(*c, view, format, nullptr);
  ExpectLayout(data.RebuildLayout(screen), {"items data",
                                            {35, 120, 32, 0, 77, 0, 348},
                                            638,
                                            638,
                                            145,
                                            5,
                                            1,
                                            5,
                                            682,
                                            181,
                                            0,
                                            true,
                                            true});
  TItemsSheetModel expert(*c, view, format, &Expert(1));
  // the grid stops short of the Full Name column: 843 - 348 - 70
  ExpectLayout(expert.RebuildLayout(screen), {"assessments",
                                              {35, 120, 32, 77, 77, 77, 77, 348},
                                              869,
                                              425,
                                              145,
                                              5,
                                              1,
                                              5,
                                              469,
                                              181,
                                              0,
                                              true,
                                              true});
  // With a decision maker's record the columns match an expert's, but the grid starts 46 pixels
  // lower, which makes the window 227 high instead of 181, and editing is off.
  TExpertRec& dm = AddDecisionMaker();
  TItemsSheetModel solution(*c, view, format, &dm);
  ExpectLayout(solution.RebuildLayout(screen), {"solution",
                                                {35, 120, 32, 77, 77, 77, 77, 348},
                                                869,
                                                425,
                                                145,
                                                51,
                                                1,
                                                5,
                                                469,
                                                227,
                                                0,
                                                true,
                                                false});
  // This flag alone switches the same record to the robustness table; view.ResultMode is not
  // touched. Seven rows, two of them fixed, give 7 x 19 + 50 = 183.
  dm.DmSettings.RobustnessDone = true;
  TItemsSheetModel robust(*c, view, format, &dm);
  // Cleared first, so that the check after the rebuild shows that RebuildLayout itself turns cell
  // mode back on in the model, not just in the returned layout.
  robust.CellMode = false;
  const TGridLayout g = robust.RebuildLayout(screen);
  ExpectLayout(g, {"robustness",
                   {35, 120, 77, 77, 77, 77, 77},
                   566,
                   566,
                   183,
                   51,
                   2,
                   7,
                   610,
                   265,
                   5,
                   true,
                   false});
  EXPECT_TRUE(g.SkipNextEdit);
  EXPECT_TRUE(robust.CellMode);
}

// A small main window caps the grid below its natural 638 x 145: the width is 400 - 50 = 350, the
// height 200 - 140 = 60. The assessments sheet gives up 10 pixels more in height.
TEST_F(ItemsLayout, MainWindowBoundsTheGrid) {
  screen.MainWidth = 400;
  screen.MainHeight = 200;
  TItemsSheetModel data(*c, view, format, nullptr);
  const TGridLayout g = data.RebuildLayout(screen);
  EXPECT_EQ(g.GridWidth, 350);
  EXPECT_EQ(g.GridHeight, 60);
  TItemsSheetModel expert(*c, view, format, &Expert(1));
  EXPECT_EQ(expert.RebuildLayout(screen).GridHeight, 50);
}

// The rebuild records in the view what it was made for, and LayoutStale compares that record with
// the present modes. Until a first rebuild there is nothing to compare with, and AdjustHeight
// returns no size.
TEST_F(ItemsLayout, LayoutGoesStaleWhenTheResultModeOrBayesianModeChanges) {
  TItemsSheetModel expert(*c, view, format, &Expert(1));
  EXPECT_TRUE(expert.LayoutStale());
  EXPECT_FALSE(expert.AdjustHeight(screen, 500, 300, 425).has_value());
  expert.RebuildLayout(screen);
  EXPECT_EQ(view.LayoutResultMode, ResultData);
  EXPECT_FALSE(expert.LayoutStale());
  view.ResultMode = ResultBilinearLoss;
  EXPECT_TRUE(expert.LayoutStale());
  expert.RebuildLayout(screen);
  c->Settings.BayesianUpdates = true;
  EXPECT_TRUE(expert.LayoutStale());
  view.LayoutResultMode = -1;  // forces every sheet to rebuild
  // Back to the mode of the last rebuild, so the -1 is the only reason left for the layout to be
  // stale.
  c->Settings.BayesianUpdates = false;
  EXPECT_TRUE(expert.LayoutStale());
}

// While the window decides, the size is the window less 26 in width and 40 in height: 500 x 100
// gives 474 x 60. The height stops at the 145 pixels of all rows, as 400 - 40 = 360 would exceed
// them.
TEST_F(ItemsLayout, AdjustHeightFollowsTheWindowUpToTheNaturalSize) {
  TItemsSheetModel data(*c, view, format, nullptr);
  data.RebuildLayout(screen);  // natural width 638, 5 rows
  struct Row {
    int windowWidth, windowHeight, gridWidth, width, height;
  };
  const Row rows[] = {
      {500, 100, 400, 474, 60},   // smaller than the natural size: the window decides
      {900, 400, 638, 642, 145},  // wider: natural width + 4, height of all rows
      {900, 400, 600, 874, 145},  // grid narrower than natural: follows the window
  };
  for (const auto& r : rows) {
    const auto size = data.AdjustHeight(screen, r.windowWidth, r.windowHeight, r.gridWidth);
    ASSERT_TRUE(size.has_value());
    EXPECT_EQ(size->Width, r.width);
    EXPECT_EQ(size->Height, r.height);
  }
}

// The members are initialised in the order they are declared, and sheet is built from *c, view and
// format, so it has to stay below them.
struct ExpertsLayout : ::testing::Test {
  std::unique_ptr<TCase> c = test::CaseBuilder()
                                 .item("S1", "UNI", 1.0f)
                                 .expert("A")
                                 .expert("B")
                                 .expert("C")
                                 .expert("D")
                                 .build();
  TViewState view;
  TNumFormat format;
  TScreenMetrics screen;
  TExpertsSheetModel sheet{*c, view, format};
};

TEST_F(ExpertsLayout, EveryView) {
  ExpectLayout(
      sheet.FormAdjust(screen),
      {"data, global weights", {30, 60, 0, 468}, 592, 592, 133, 5, 1, 5, 617, 173, 0, true, true});
  // User weights open column 2, which has width 0 under global weights: its 77 pixels raise the
  // natural width from 592 to 669.
  c->Settings.WeightMethod = WeightUser;
  EXPECT_TRUE(sheet.LayoutStale());
  ExpectLayout(
      sheet.FormAdjust(screen),
      {"data, user weights", {30, 60, 77, 468}, 669, 669, 133, 5, 1, 5, 694, 173, 0, true, true});
  // Four experts and the decision maker created next, under two fixed rows, make the 7 rows
  // expected of both result views. The cursor goes to the last one, row 6.
  c->ExpertCount = 4;
  CreateDecisionMaker(*c, "DM1");
  view.ExpertsView = ExpertsScoresView;
  EXPECT_TRUE(sheet.LayoutStale());
  const TGridLayout g = sheet.FormAdjust(screen);
  ExpectLayout(g, {"scores",
                   {30, 60, 66, 66, 66, 30, 66, 66, 66},
                   550,
                   550,
                   171,
                   45,
                   2,
                   7,
                   575,
                   251,
                   6,
                   false,
                   false});
  EXPECT_TRUE(g.SkipNextEdit);
  EXPECT_EQ(view.LayoutExpertsView, ExpertsScoresView);
  EXPECT_FALSE(sheet.LayoutStale());
  view.ExpertsView = ExpertsRobustnessView;
  ExpectLayout(sheet.FormAdjust(screen), {"robustness",
                                          {30, 60, 66, 66, 66, 66, 66},
                                          454,
                                          454,
                                          171,
                                          45,
                                          2,
                                          7,
                                          479,
                                          251,
                                          6,
                                          true,
                                          false});
}

// Without experts the two fixed rows still get one row below them, so the cursor has a place at
// row 2. The height is 3 x 19 + 38 = 95.
TEST_F(ExpertsLayout, ResultViewsHaveAtLeastThreeRows) {
  auto empty = test::CaseBuilder().item("S1").build();
  TExpertsSheetModel none(*empty, view, format);
  view.ExpertsView = ExpertsScoresView;
  EXPECT_FALSE(none.AdjustHeight(screen, 500, 500, 400).has_value());
  const TGridLayout g = none.FormAdjust(screen);
  EXPECT_EQ(g.RowCount, 3);
  EXPECT_EQ(g.CursorRow, 2);
  EXPECT_EQ(g.GridHeight, 95);
}

}  // namespace
}  // namespace orvane

namespace orvane {
namespace {

// The format dialog's redraw rebuilds every layout with the new field width.
TEST(FormatChange, SheetsRebuildWithTheNewFieldWidth) {
  test::SheetCase f;
  TScreenMetrics screen;
  TItemsSheetModel expert(*f.c, f.view, f.format, &f.Expert(1));
  TExpertsSheetModel experts(*f.c, f.view, f.format);
  expert.RebuildLayout(screen);
  experts.FormAdjust(screen);
  // Both layouts must be fresh here, or the stale checks below would pass without the dialog doing
  // anything.
  ASSERT_FALSE(expert.LayoutStale());
  ASSERT_FALSE(experts.LayoutStale());
  // The callback is the only link from the dialog to the sheets: typing a width runs it, and
  // InvalidateGrids marks the layouts of both sheets stale through the view they share.
  TFlpointDlg dialog(f.format, [&] { InvalidateGrids(f.view); });
  dialog.TypeFieldWidth("14");
  EXPECT_TRUE(expert.LayoutStale());
  EXPECT_TRUE(experts.LayoutStale());
  EXPECT_EQ(expert.RebuildLayout(screen).ColPixels[3], 105);  // (14 + 1) x 7
  // The cell text is padded to the new width as well: 13 blanks and the digit make 14 characters.
  EXPECT_EQ(expert.ItemsCellContents(3, 1).Text, "             8");
}

}  // namespace
}  // namespace orvane
