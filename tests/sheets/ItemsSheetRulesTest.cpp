// Captions, the grey of excluded items and the cursor rules of the items
// sheets.
#include <gtest/gtest.h>

#include "SheetFixture.h"
#include "sheets/ItSheet.h"

namespace orvane {
namespace {

using test::SheetCase;

struct ItemsSheetRules : ::testing::Test, SheetCase {};

// The case, the view and the format are shared by all rows, so each row sets the result mode and
// the Bayesian flag afresh and then builds a model of its own. In the assessments rows the
// Bayesian note stands between the id and the quoted full name.
TEST_F(ItemsSheetRules, CaptionOfEveryView) {
  TExpertRec& dm = AddDecisionMaker();
  Expert(2).Id = "";
  struct Row {
    const char* name;
    TExpertRec* bound;
    Int16 mode;
    bool bayesian;
    const char* caption;
  };
  const Row rows[] = {
      {"items data", nullptr, ResultData, false, "Realisations data: demo"},
      {"items data, Bayesian", nullptr, ResultData, true,
       "Realisations data: demo (Bayesian Updates mode)"},
      {"assessments", &Expert(1), ResultData, false, "Assessments for the Expert: A \" Alice \" "},
      {"assessments, Bayesian", &Expert(1), ResultData, true,
       "Assessments for the Expert: A (Bayesian mode: READ-ONLY) \" Alice \" "},
      {"empty id", &Expert(2), ResultData, false, "Assessments for the Expert: ???"},
      {"losses", &Expert(1), ResultBilinearLoss, false,
       "Bilinear losses of quantile estimates for the Expert: A \" Alice \" "},
      {"losses, empty id, Bayesian", &Expert(2), ResultBilinearLoss, true,
       "Bilinear losses of quantile estimates for the Expert: ??? (Bayesian mode: READ-ONLY)"},
      {"solution", &dm, ResultSolution, false, "Solution for : DM1"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    view.ResultMode = r.mode;
    c->Settings.BayesianUpdates = r.bayesian;
    EXPECT_EQ(TItemsSheetModel(*c, view, format, r.bound).UpdateCaption(), r.caption);
  }
}

// view.ResultMode keeps the fixture's value for both captions, so the second wording comes from
// RobustnessDone alone. The id drops out of it, while the full name stays at the end.
TEST_F(ItemsSheetRules, SolutionCaptionIsCutBeforeTheFullName) {
  TExpertRec& dm = AddDecisionMaker();
  dm.Id = "LONGDMID";
  dm.FullName = "Optimised";
  EXPECT_EQ(TItemsSheetModel(*c, view, format, &dm).UpdateCaption(),
            "Solution for : LONGDMID \" Optimised \" ");
  dm.DmSettings.RobustnessDone = true;
  EXPECT_EQ(TItemsSheetModel(*c, view, format, &dm).UpdateCaption(),
            "Robustness analysis / items \" Optimised \" ");
}

// An item is grey when it is marked, filtering is on, and it was not hidden
// by the robustness analysis (outside the robustness view).
TEST_F(ItemsSheetRules, ExcludedItemsAreGrey) {
  TExpertRec& dm = AddDecisionMaker(true);
  TItemsSheetModel data(*c, view, format, nullptr);
  TItemsSheetModel robust(*c, view, format, &dm);
  TItemRec* t1 = c->Items[3].get();
  t1->Filtered = true;
  struct Row {
    const char* name;
    bool filterOn, hidden, dataGrey, robustGrey;
  };
  const Row rows[] = {
      {"user mark", true, false, true, true},
      {"robustness mark", true, true, false, true},
      {"filtering off", false, false, false, false},
      {"robustness mark, filtering off", false, true, false, false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    c->ItemFilterOn = r.filterOn;
    // An item counts as hidden by the robustness analysis when the list holds its own pointer at
    // its own slot. With filtering on and t1 in slot 3, the data sheet shows it as normal and the
    // robustness sheet shows it grey; with nullptr there, both show grey.
    c->RobustHiddenItems[3] = r.hidden ? t1 : nullptr;
    EXPECT_EQ(data.TrulyFiltered(3), r.dataGrey);
    EXPECT_EQ(robust.TrulyFiltered(3), r.robustGrey);
    EXPECT_EQ(data.ItemsCellContents(1, 3).Colour,
              r.dataGrey ? TCellColour::Grey : TCellColour::Normal);
    // the robustness view shows item 3 in row 4
    EXPECT_EQ(robust.ItemsCellContents(1, 4).Colour,
              r.robustGrey ? TCellColour::Grey : TCellColour::Normal);
  }
  // A list entry at another slot does not count for this one.
  c->ItemFilterOn = true;
  // Slot 3 now holds item 2, which is not the record in Items[3], so the mark counts as the user's
  // and the data sheet shows grey.
  c->RobustHiddenItems[3] = c->Items[2].get();
  EXPECT_TRUE(data.TrulyFiltered(3));
  // No item stands at index 9, and the answer is false.
  EXPECT_FALSE(data.TrulyFiltered(9));
}

TEST_F(ItemsSheetRules, NegativeRealisationStaysPurpleUnlessExcluded) {
  TItemsSheetModel data(*c, view, format, nullptr);
  EXPECT_EQ(data.ItemsCellContents(4, 2).Colour, TCellColour::Purple);
  c->Items[2]->Scale = "UNI";
  EXPECT_EQ(data.ItemsCellContents(4, 2).Colour, TCellColour::Normal);
  // Putting LOG back makes the cell one that would be purple, so the grey shows that exclusion
  // takes precedence.
  c->Items[2]->Scale = "LOG";
  c->Items[2]->Filtered = true;
  EXPECT_EQ(data.ItemsCellContents(4, 2).Colour, TCellColour::Grey);
}

TEST_F(ItemsSheetRules, CursorStaysOnEditableColumns) {
  TItemsSheetModel expert(*c, view, format, &Expert(1));
  TItemsSheetModel data(*c, view, format, nullptr);
  // Each row is the column asked for, then the result for the expert sheet, then for the data
  // sheet. The expert sheet pulls columns into 3 to 5, so 0 gives 3 and 7 gives 5; the data sheet
  // returns every column tried here unchanged, even 0 and 7.
  const int rows[][3] = {{0, 3, 0}, {2, 3, 2}, {3, 3, 3}, {5, 5, 5},
                         {6, 5, 6}, {7, 5, 7}, {4, 4, 4}};
  for (const auto& r : rows) {
    EXPECT_EQ(expert.ConstrainCursor(r[0]), r[1]) << r[0];
    EXPECT_EQ(data.ConstrainCursor(r[0]), r[2]) << r[0];
  }
}

}  // namespace
}  // namespace orvane
