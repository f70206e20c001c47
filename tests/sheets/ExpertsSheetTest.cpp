// The experts sheet's three views on a small panel: heading and cell texts,
// row and column counts, widths, captions and the fitted export form.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SheetFixture.h"
#include "sheets/ExpSheet.h"

namespace orvane {
namespace {

using test::ExpectColumnsLineUp;
using test::R10;

// One expected cell: col and row count from 0, with the headings from row 0, and text has to match
// exactly, padding blanks included.
struct CellRow {
  int col, row;
  std::string text;
};

// Non-fatal checks, so one run reports each wrong cell with its position. The texts follow the
// view and settings in force at the call, so a test has to set those first.
void ExpectCells(const TExpertsSheetModel& sheet, const std::vector<CellRow>& rows) {
  for (const auto& r : rows) {
    EXPECT_EQ(sheet.ExpertsCellContents(r.col, r.row), r.text)
        << "cell (" << r.col << ", " << r.row << ")";
  }
}

// Four experts; C is marked; user weights at and around the marker.
struct ExpertsSheet : ::testing::Test {
  // Slots follow the order of the expert calls: A is 1, B 2, C 3 and D 4. Alice's name carries
  // blanks on both sides to show that the sheet trims it, and B gets no user weight, to stand for
  // an unset one.
  std::unique_ptr<TCase> c = test::CaseBuilder()
                                 .item("S1", "UNI", 1.0f)
                                 .expert("A", "  Alice  ")
                                 .expert("B")
                                 .expert("C", "Carol")
                                 .expert("D")
                                 .userWeight("A", 0.25f)
                                 .userWeight("C", -999.45f)
                                 .userWeight("D", -999.3f)
                                 .filteredExpert("C")
                                 .build();
  TViewState view;
  TNumFormat format;
  // Declared after the case, view state and format it is built on, since members are initialised
  // in order of declaration. It reads them afresh at each call, which is why the tests can change
  // the view or the settings without building a new sheet.
  TExpertsSheetModel sheet{*c, view, format};

  ExpertsSheet() { c->FileData.CaseName = "demo"; }

  // The slot counts from 1 and its record must exist already, because the pointer is dereferenced
  // unchecked. The last two values are the normalised weights without and with the decision maker.
  void Score(int slot, float cal, float total, float realiz, Int16 seeds, float unnorm,
             float without, float with) {
    test::SetScores(*c->Experts[slot], cal, total, realiz, seeds, unnorm, without, with);
  }

  // After a run: the experts counted, a decision maker in slot 5, scores.
  void Run() {
    // The count comes first because a new decision maker takes the slot after the counted experts;
    // with 4 counted that is slot 5, which the scores below rely on.
    c->ExpertCount = 4;
    CreateDecisionMaker(*c, "DM1");
    // The unnormalised weight is calibration times realisation information, here 0.5 x 0.75 =
    // 0.375. Slot 3 departs from this on purpose, with a missing value that has to show as an
    // empty cell.
    Score(1, 0.5f, 1.25f, 0.75f, 10, 0.375f, 0.6f, 0.3f);
    Score(2, 0.001f, 2.0f, 1.5f, 10, 0.0015f, 0.0024f, 0.0012f);
    Score(3, 0.2f, 0.5f, 0.25f, 9, MissingThreshold, 0.25f, 0.125f);
    Score(4, 0.0f, 1.0f, 1.0f, 10, 0.0f, 0.0f, 0.0f);
    // The weight without the decision maker is a real 0.5 here, so the empty cell expected for it
    // in the scores view comes from the sheet's own rule and not from a missing value.
    Score(5, 0.7f, 0.9f, 0.8f, 10, 0.56f, 0.5f, 0.5f);
    for (int s = 1; s <= 5; ++s) {
      // Slot 1 gets 0.1 and slot 5 gets 0.5, so a mixed-up row shows. The realisation figure is
      // missing throughout, to bring out the N/A text.
      c->Experts[s]->RelInfoToDmTotal = 0.1f * static_cast<float>(s);
      c->Experts[s]->RelInfoToDmRealiz = MissingThreshold;
    }
  }
};

TEST_F(ExpertsSheet, DataViewCells) {
  // With a single heading row, the row number equals the expert's slot.
  ExpectCells(sheet, {
                         {0, 0, "   Nr."},
                         {1, 0, " Id"},
                         {2, 0, "User Weight"},
                         {3, 0, "  Full Name"},
                         {0, 1, "     1"},
                         {1, 1, "A"},
                         {2, 1, R10("0.25")},
                         {3, 1, "Alice"},
                         {2, 2, ""},  // unset
                         {2, 3, ""},  // -999.45 is within 0.1 of the marker
                         {2, 4, R10("-999.3")},
                         {0, 4, "     4"},
                         {3, 4, ""},
                     });
  EXPECT_EQ(sheet.ExpertsNumCols(), 4);
  EXPECT_EQ(sheet.FixedRows(), 1);
  // Row 3 is C, the marked expert. Grey needs both the mark and expert filtering switched on, so
  // clearing the switch below restores the normal colour while the mark stays.
  EXPECT_EQ(sheet.Cell(1, 3, TCellForm::Screen).Colour, TCellColour::Grey);
  EXPECT_EQ(sheet.Cell(1, 2, TCellForm::Screen).Colour, TCellColour::Normal);
  EXPECT_TRUE(sheet.Cell(1, 2, TCellForm::Screen).Bold);
  c->ExpertFilterOn = false;
  EXPECT_EQ(sheet.Cell(1, 3, TCellForm::Screen).Colour, TCellColour::Normal);
}

TEST_F(ExpertsSheet, DataViewListsAllRecordsUntilTheExpertsAreCounted) {
  Run();
  c->ExpertCount = 0;
  EXPECT_EQ(sheet.ExpertsNumRows(), 5);  // the decision maker too
  EXPECT_EQ(sheet.ExpertsCellContents(1, 5), "DM1");
  c->ExpertCount = 4;
  EXPECT_EQ(sheet.ExpertsNumRows(), 4);
  // One more than the number of rows, for the heading: 4 + 1 = 5.
  EXPECT_EQ(sheet.GridRowCount(), 5);
  EXPECT_EQ(sheet.ExpertsCellContents(1, 5), "");
}

TEST_F(ExpertsSheet, EmptyPanelShowsNothing) {
  // Without experts even the headings are blank. The case is held in its own variable because it
  // has to outlive the sheet that refers to it.
  auto empty = test::CaseBuilder().item("S1").build();
  TExpertsSheetModel none(*empty, view, format);
  for (int col = 0; col < 4; ++col) EXPECT_EQ(none.ExpertsCellContents(col, 0), "");
  EXPECT_EQ(none.ExpertsNumRows(), 0);
}

TEST_F(ExpertsSheet, UserWeightColumnOnlyForUserWeights) {
  struct Row {
    Int16 method;
    int chars, pixels;
    // Column 2 is where a step lands: moving right from 1 or left from 3. A hidden column passes
    // the cursor on to 3 or 1, a visible one keeps it at 2.
    int tabFrom1, tabBackFrom3;
  };
  const Row rows[] = {
      {WeightGlobal, 0, 0, 3, 1},
      {WeightItem, 0, 0, 3, 1},
      {WeightUser, 10, 77, 2, 2},  // (10 + 1) x (8 - 1)
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.method);
    c->Settings.WeightMethod = r.method;
    // ExpertsColWidth counts columns from 1 and ExpertsColPixels from 0, so 3 here and 2 below are
    // the same column. A hidden column has to give 0 pixels, not the (0 + 1) x 7 of the general
    // formula.
    EXPECT_EQ(sheet.ExpertsColWidth(3), r.chars);
    EXPECT_EQ(sheet.ExpertsColPixels(2), r.pixels);
    EXPECT_EQ(sheet.SkipHiddenColumn(2, +1), r.tabFrom1);
    EXPECT_EQ(sheet.SkipHiddenColumn(2, -1), r.tabBackFrom3);
  }
  EXPECT_EQ(sheet.ExpertsColWidth(1), 4);
  EXPECT_EQ(sheet.ExpertsColWidth(2), 9);
  EXPECT_EQ(sheet.ExpertsColWidth(4), 51);
  EXPECT_EQ(sheet.ExpertsColPixels(0), 30);   // (4 + 1) x (8 - 2)
  EXPECT_EQ(sheet.ExpertsColPixels(3), 468);  // (51 + 1) x (8 + 1)
}

TEST_F(ExpertsSheet, ScoresViewCells) {
  Run();
  view.ExpertsView = ExpertsScoresView;
  // Two heading rows push the records down by one: slot s is in row s + 1, so A is in row 2 and
  // the decision maker of slot 5 in row 6.
  ExpectCells(sheet, {
                         {0, 0, "   Nr."},
                         {1, 0, " Id"},
                         {2, 0, "Calibr."},
                         {3, 0, "Mean relative"},
                         {4, 0, "Mean relative"},
                         {5, 0, "Numb"},
                         {6, 0, "UnNormalized"},
                         {7, 0, "Normaliz.weight"},
                         {8, 0, "Normaliz.weight"},
                         {0, 1, ""},
                         {1, 1, ""},
                         {2, 1, ""},
                         {3, 1, " total   "},
                         {4, 1, " realization "},
                         {5, 1, "real"},
                         {6, 1, "weight "},
                         {7, 1, "without DM"},
                         {8, 1, "with DM"},
                         {0, 2, "     1"},
                         {1, 2, "A"},
                         {2, 2, R10("0.5")},
                         {3, 2, R10("1.25")},
                         {4, 2, R10("0.75")},
                         {5, 2, "  10"},
                         {6, 2, R10("0.375")},
                         {7, 2, R10("0.6")},
                         {8, 2, R10("0.3")},
                         {2, 3, R10("0.001")},
                         {6, 3, R10("0.0015")},
                         {7, 3, R10("0.0024")},
                         {5, 4, "   9"},
                         {6, 4, ""},  // no unnormalised weight
                         {2, 5, R10("0")},
                         {0, 6, "     5"},
                         {1, 6, "DM1"},
                         {2, 6, R10("0.7")},
                         {7, 6, ""},
                         {8, 6, R10("0.5")},
                     });
  EXPECT_EQ(sheet.ExpertsNumCols(), 9);
  // Five records and the second heading row make 6, the highest row index; the grid counts row 0
  // as well and has 7.
  EXPECT_EQ(sheet.ExpertsNumRows(), 6);
  EXPECT_EQ(sheet.GridRowCount(), 7);
  EXPECT_EQ(sheet.FixedRows(), 2);
  EXPECT_FALSE(sheet.Cell(2, 2, TCellForm::Screen).Bold);
  // only decision-maker rows can be selected
  EXPECT_FALSE(sheet.CanSelectCell(1, 5));
  // Row 6 holds slot 5, the first one after the four experts; row 5 above is still expert D.
  EXPECT_TRUE(sheet.CanSelectCell(1, 6));
}

TEST_F(ExpertsSheet, ScoresViewWithDiscrepancy) {
  Run();
  view.ExpertsView = ExpertsScoresView;
  c->Settings.Discrepancy = true;
  ExpectCells(sheet, {{9, 0, "Rel.Inf to DM"},
                      {10, 0, "Rel.Inf to DM"},
                      {9, 1, "total "},
                      {10, 1, "realiz."},
                      {9, 2, R10("0.1")},
                      {10, 2, "   N/A "},
                      {9, 6, R10("0.5")},
                      {10, 6, "   N/A "}});
  // The nine score columns plus the two for relative information. The widths below count from 1,
  // so 6 is the column of seed numbers and 11 the last one.
  EXPECT_EQ(sheet.ExpertsNumCols(), 11);
  EXPECT_EQ(sheet.ExpertsColWidth(6), 4);
  EXPECT_EQ(sheet.ExpertsColWidth(11), 10);
  EXPECT_EQ(sheet.DrawCaption(), "Expert scores: demo and Relative Inforamtion to DM");
  EXPECT_EQ(sheet.HeaderInfo().Title,
            "Results of scoring experts and Relative Information to the DM");
}

TEST_F(ExpertsSheet, RobustnessViewCells) {
  Run();
  view.ExpertsView = ExpertsRobustnessView;
  // The first two values appear in columns 5 and 6, the next two in columns 2 and 3. Column 4 is
  // the fifth divided by the fourth: 0.2 / 0.5 = 0.4 for A. B has a zero divisor and gets an empty
  // cell, while C's tiny but non-zero divisor must still be used. The decision maker's row takes
  // its figures from its scores instead, with zero distance to itself.
  c->Experts[1]->Robust = {0.01f, 0.02f, 1.25f, 0.5f, 0.2f};
  c->Experts[2]->Robust = {0.03f, 0.04f, 2.0f, 0.0f, 0.1f};
  c->Experts[3]->Robust = {0.0f, 0.0f, 0.5f, 1e-12f, 3e-13f};
  ExpectCells(sheet, {
                         {0, 0, "   Nr."},         {1, 0, " Id"},
                         {2, 0, "Rel.info/bgr."},  {3, 0, "Rel.info/bgr."},
                         {4, 0, "Calibr."},        {5, 0, "Rel.info/or.DM"},
                         {6, 0, "Rel.info/or.DM"}, {0, 1, ""},
                         {1, 1, "excl.exp"},       {2, 1, " total   "},
                         {3, 1, " realization "},  {4, 1, ""},
                         {5, 1, " total   "},      {6, 1, " realization "},
                         {0, 2, "     1"},         {1, 2, "A"},
                         {2, 2, R10("1.25")},      {3, 2, R10("0.5")},
                         {4, 2, R10("0.4")},       {5, 2, R10("0.01")},
                         {6, 2, R10("0.02")},      {4, 3, ""},  // realization info 0
                         {4, 4, R10("0.3")},                    // 3e-13 / 1e-12
                         {0, 6, "     5"},         {1, 6, "DM1"},
                         {2, 6, R10("0.9")},       {3, 6, R10("0.8")},
                         {4, 6, R10("0.7")},       {5, 6, R10("0")},
                         {6, 6, R10("0")},
                     });
  EXPECT_EQ(sheet.ExpertsNumCols(), 7);
  // The decision maker's row, selectable in the scores view, is not selectable here.
  EXPECT_FALSE(sheet.CanSelectCell(1, 6));
  EXPECT_EQ(sheet.DrawCaption(), "Robustness for Experts: demo");
  EXPECT_EQ(sheet.HeaderInfo().Title, "Robustness analysis on Experts");
}

// A new decision maker goes into slot E + 1, before the older ones.
TEST_F(ExpertsSheet, OnlyTheDecisionMakerInSlotEPlusOneHasARobustnessRow) {
  // DM1 starts in slot 5 and moves to slot 6 when DM2 is created, so DM2 is in row 6 and DM1 in
  // row 7. The robustness view still counts row 7 but leaves it empty; the scores view fills it.
  Run();
  CreateDecisionMaker(*c, "DM2");
  view.ExpertsView = ExpertsRobustnessView;
  EXPECT_EQ(sheet.ExpertsNumRows(), 7);
  EXPECT_EQ(sheet.ExpertsCellContents(1, 6), "DM2");
  EXPECT_EQ(sheet.ExpertsCellContents(1, 7), "");
  view.ExpertsView = ExpertsScoresView;
  EXPECT_EQ(sheet.ExpertsCellContents(1, 7), "DM1");
  EXPECT_EQ(sheet.ExpertsCellContents(7, 7), "");
}

TEST_F(ExpertsSheet, ExportFormFitsEveryCellToItsColumn) {
  Run();
  // The longest Id has 8 characters and sets the width of its column, so B is padded with seven
  // blanks.
  c->Experts[1]->Id = "LONGID12";
  view.ExpertsExporting = true;
  for (const Int16 v : {ExpertsDataView, ExpertsScoresView, ExpertsRobustnessView}) {
    SCOPED_TRACE(v);
    view.ExpertsView = v;
    // Switched on for the scores view alone, so that its two extra columns are measured too. The
    // loop ends on the robustness view with the setting off, hence the new assignment before the
    // cells are compared.
    c->Settings.Discrepancy = v == ExpertsScoresView;
    ExpectColumnsLineUp(sheet);
  }
  view.ExpertsView = ExpertsScoresView;
  c->Settings.Discrepancy = true;
  // Fitting works both ways: in columns of ten characters the heading "Mean relative" is cut to
  // "Mean relat" and N/A is padded with blanks.
  ExpectCells(sheet, {{0, 1, "      "},
                      {1, 2, "LONGID12"},
                      {1, 3, "B       "},
                      {5, 0, "Numb"},
                      {5, 2, "  10"},
                      {3, 0, "Mean relat"},
                      {10, 2, "   N/A    "}});
  view.ExpertsView = ExpertsDataView;
  EXPECT_EQ(sheet.ExpertsCellContents(3, 1).size(), 50u);
  EXPECT_EQ(sheet.ExpertsCellContents(0, 1), "     1");
}

TEST_F(ExpertsSheet, CaptionAndHeaderOfTheDataView) {
  EXPECT_EQ(sheet.DrawCaption(), "Experts data: demo");
  // Both settings are changed before the header is requested, to show that it carries the values
  // in force. The title stays empty in this view, unlike in the other two.
  c->Settings.WeightMethod = WeightEqual;
  c->Settings.SigLevelInForce = 0.01f;
  const THeaderInfo info = sheet.HeaderInfo();
  EXPECT_TRUE(info.Present);
  EXPECT_EQ(info.Kind, TSheetKind::Experts);
  EXPECT_EQ(info.Title, "");
  EXPECT_EQ(info.WeightMethod, WeightEqual);
  EXPECT_FLOAT_EQ(info.SignificanceLevel, 0.01f);
}

TEST_F(ExpertsSheet, FindExpRowFallsBackToTheLastRow) {
  // C sits in slot 3, which is row 3 in the data view. Without a current expert the search ends on
  // the last of the four rows.
  view.CurrentExpert = c->Experts[3].get();
  EXPECT_EQ(sheet.FindExpRow(), 3);
  view.CurrentExpert = nullptr;
  EXPECT_EQ(sheet.FindExpRow(), 4);
}

}  // namespace
}  // namespace orvane
