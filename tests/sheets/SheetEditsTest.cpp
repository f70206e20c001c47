// Edits through the sheets: which rule a cell's column uses, which file it
// marks, and the rows and views where a commit changes nothing.
#include <gtest/gtest.h>

#include "case/Utils.h"
#include "files/RFiles.h"
#include "sheets/ExpSheet.h"
#include "sheets/ItSheet.h"
#include "support/CaseBuilder.h"

namespace orvane {
namespace {

using test::CaseBuilder;

bool Modified(const TCase& c, int file) { return c.FileData.Files[file].Modified; }

struct Panel {
  std::unique_ptr<TCase> c = CaseBuilder()
                                 .item("ab", "UNI", 1.0f)
                                 .item("abc", "LOG")
                                 .item("T3", "LOG")
                                 .expert("A")
                                 .expert("B")
                                 .assess("A", "ab", {1, 2, 3})
                                 .assess("A", "abc", {1, 2, 3})
                                 .assess("A", "T3", {1, 2, 3})
                                 .build();
  TViewState view;
  TNumFormat format;
  TItemsSheetModel data{*c, view, format, nullptr};
  TItemsSheetModel assessments{*c, view, format, nullptr};

  Panel() { assessments.BoundRecord = c->Experts[1].get(); }
};

struct SheetEdits : Panel, ::testing::Test {};

TEST_F(SheetEdits, IdsAreShortenedUntilUnique) {
  struct Row {
    int slot;
    const char* typed;
    const char* stored;
    bool marked;
  };
  const Row rows[] = {
      {3, "ABC", "A", true},     // ABC collides with abc, AB with ab
      {2, "AbC", "abc", false},  // its own id in other letters: nothing changes
      {3, "  x3 ", "x3", true},
      {3, "", "T3", false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.typed);
    Panel fresh;
    fresh.data.SetEditText(1, r.slot, r.typed);
    EXPECT_EQ(fresh.c->Items[r.slot]->Id.str(), r.stored);
    EXPECT_EQ(Modified(*fresh.c, FileRealisations), r.marked);
    // The item's id is in the assessments file as well.
    EXPECT_EQ(Modified(*fresh.c, FileAssessments), r.marked);
  }
}

// Renaming a seed item and saving must not bring the old item back on
// reopening, with the assessments but without the realisation.
TEST_F(SheetEdits, ARenamedItemComesBackFromBothFilesUnderItsNewName) {
  data.SetEditText(1, 1, "seed1");
  data.SetEditText(6, 1, "The first seed");
  ASSERT_TRUE(Modified(*c, FileAssessments));
  const std::string dtt = AssessmentsText(*c);
  const std::string rls = RealisationsText(*c);
  EXPECT_NE(dtt.find("seed1"), std::string::npos);
  EXPECT_EQ(dtt.find(" ab "), std::string::npos);
  EXPECT_NE(rls.find("seed1"), std::string::npos);
}

TEST_F(SheetEdits, ScaleWordsOnlyAndAnEmptyScaleIsRefused) {
  data.SetEditText(2, 1, "");
  EXPECT_EQ(c->Items[1]->Scale.str(), "UNI");
  EXPECT_FALSE(Modified(*c, FileRealisations));
  data.SetEditText(2, 1, "log");
  EXPECT_EQ(c->Items[1]->Scale.str(), "LOG");
  EXPECT_TRUE(Modified(*c, FileAssessments));
  EXPECT_TRUE(Modified(*c, FileRealisations));
}

TEST_F(SheetEdits, ANegativeRealisationOnALogItemIsPurple) {
  data.SetEditText(4, 2, "-2");
  EXPECT_EQ(c->Items[2]->Realization, -2.0f);
  EXPECT_TRUE(c->Items[2]->HasRealization);
  EXPECT_EQ(data.Cell(4, 2, TCellForm::Screen).Colour, TCellColour::Purple);
  data.SetEditText(4, 2, "0");
  EXPECT_EQ(data.Cell(4, 2, TCellForm::Screen).Colour, TCellColour::Normal);
  data.SetEditText(4, 1, "-2");  // UNI
  EXPECT_EQ(data.Cell(4, 1, TCellForm::Screen).Colour, TCellColour::Normal);
  EXPECT_TRUE(Modified(*c, FileRealisations));
  EXPECT_FALSE(Modified(*c, FileAssessments));
}

TEST_F(SheetEdits, AFilteredItemIsNotEditedWhileFilteringIsOn) {
  c->Items[2]->Filtered = true;
  data.SetEditText(1, 2, "renamed");
  data.SetEditText(4, 2, "5");
  EXPECT_EQ(c->Items[2]->Id.str(), "abc");
  EXPECT_FALSE(c->Items[2]->HasRealization);
  EXPECT_EQ(data.Cell(1, 2, TCellForm::Screen).Colour, TCellColour::Grey);
  c->ItemFilterOn = false;
  data.SetEditText(1, 2, "renamed");
  EXPECT_EQ(c->Items[2]->Id.str(), "renamed");
}

// The order of an expert's quantiles is not tested on entry: the check before
// a run finds it.
TEST_F(SheetEdits, AQuantileBreakingTheOrderIsStoredAndCaughtByTheCheck) {
  assessments.SetEditText(4, 1, "5");  // median above the 95 % quantile
  EXPECT_EQ(c->Experts[1]->Assess[1]->Values[2], 5.0f);
  EXPECT_TRUE(Modified(*c, FileAssessments));
  EXPECT_FALSE(Modified(*c, FileRealisations));
  EXPECT_LT(CheckExpert(*c, 1), 0);  // refused
  EXPECT_EQ(c->CheckedSlot, 1);
  assessments.SetEditText(4, 1, "2");
  EXPECT_EQ(CheckExpert(*c, 1), 3);  // three valid assessments
}

TEST_F(SheetEdits, NothingChangesWhereNoRuleApplies) {
  const std::string before = AssessmentsText(*c) + RealisationsText(*c);
  data.SetEditText(0, 1, "9");         // the number column
  data.SetEditText(1, 0, "head");      // the heading row
  data.SetEditText(1, 4, "none");      // a row without item
  data.SetEditText(3, 1, "0");         // a bound outside Bayesian mode
  assessments.SetEditText(3, 1, "x");  // not a number
  EXPECT_EQ(AssessmentsText(*c) + RealisationsText(*c), before);
  EXPECT_FALSE(Modified(*c, FileAssessments));
  EXPECT_FALSE(Modified(*c, FileRealisations));
}

TEST_F(SheetEdits, InBayesianModeOnlyTheBoundsAreTyped) {
  c->Settings.BayesianUpdates = true;
  c->Items[1]->RangeMin = 0.5f;
  c->Items[1]->RangeMax = 3.0f;
  data.SetEditText(3, 1, "0.8");
  data.SetEditText(5, 1, "4");
  EXPECT_EQ(c->Items[1]->IntrinsicLow, 0.5f);
  EXPECT_EQ(c->Items[1]->IntrinsicHigh, 4.0f);
  // The assessments show the updated quantiles: typing is refused (the sheet
  // says so), since switching the mode off would bring the own answers back.
  EXPECT_TRUE(assessments.QuantilesReadOnly());
  EXPECT_FALSE(data.QuantilesReadOnly());
  EXPECT_FALSE(assessments.SetEditText(3, 1, "0"));
  EXPECT_EQ(c->Experts[1]->Assess[1]->Values[1], 1.0f);
  EXPECT_FALSE(Modified(*c, FileAssessments));
  c->Settings.BayesianUpdates = false;
  EXPECT_FALSE(assessments.QuantilesReadOnly());
  assessments.SetEditText(3, 1, "0");
  EXPECT_EQ(c->Experts[1]->Assess[1]->Values[1], 0.0f);
}

TEST_F(SheetEdits, TheNextEditAfterALayoutChangeIsIgnored) {
  view.ItemsSkipNextEdit = true;
  data.SetEditText(1, 3, "x3");
  EXPECT_EQ(c->Items[3]->Id.str(), "T3");
  EXPECT_FALSE(view.ItemsSkipNextEdit);
  data.SetEditText(1, 3, "x3");
  EXPECT_EQ(c->Items[3]->Id.str(), "x3");
}

TEST_F(SheetEdits, AnEditAfterARobustnessAnalysisClearsItsMarks) {
  c->Settings.RobustnessDone = true;
  c->Items[3]->Filtered = true;
  c->RobustHiddenItems[3] = c->Items[3].get();
  EXPECT_TRUE(data.SetEditText(6, 1, "name"));
  EXPECT_FALSE(c->Items[3]->Filtered);
  EXPECT_EQ(c->RobustHiddenItems[3], nullptr);
}

TEST_F(SheetEdits, EnterMovesAlongTheEditableColumns) {
  struct Row {
    bool bound;
    bool bayes;
    TCursorPos from, to;
  };
  const Row rows[] = {
      {false, false, {1, 1}, {1, 2}}, {false, false, {1, 2}, {1, 4}},
      {false, false, {1, 4}, {1, 6}}, {false, false, {1, 6}, {2, 1}},
      {false, false, {3, 6}, {3, 6}}, {false, true, {1, 2}, {1, 3}},
      {true, false, {1, 3}, {1, 4}},  {true, false, {1, 5}, {2, 3}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.from.Row << "," << r.from.Col);
    c->Settings.BayesianUpdates = r.bayes;
    const TItemsSheetModel& sheet = r.bound ? assessments : data;
    EXPECT_EQ(sheet.EnterMove(r.from), r.to);
  }
}

TEST(ExpertsSheetEdits, EachColumnItsRuleAndTheCurrentExpertFollows) {
  auto c = CaseBuilder().item("I1").expert("A").expert("B").expert("C").build();
  TViewState view;
  TNumFormat format;
  TExpertsSheetModel sheet(*c, view, format);
  sheet.SetEditText(2, 2, "0.25", 2);
  EXPECT_EQ(c->Experts[2]->UserWeight, 0.25f);
  EXPECT_FALSE(Modified(*c, FileAssessments));  // user weights are not in the files
  EXPECT_EQ(view.CurrentExpert, c->Experts[2].get());
  sheet.SetEditText(3, 3, "Dr. C", 3);
  EXPECT_EQ(c->Experts[3]->FullName.str(), "Dr. C");
  EXPECT_TRUE(Modified(*c, FileAssessments));
  sheet.SetEditText(1, 1, "b", 1);  // taken by B: shortened until free, then empty: kept
  EXPECT_EQ(c->Experts[1]->Id.str(), "A");
  sheet.SetEditText(1, 1, "Bee", 1);
  EXPECT_EQ(c->Experts[1]->Id.str(), "Bee");
  EXPECT_EQ(sheet.EnterMoveRow(1), 2);
  EXPECT_EQ(sheet.EnterMoveRow(3), 3);
  view.ExpertsView = ExpertsScoresView;
  EXPECT_FALSE(sheet.SetEditText(1, 2, "Z", 2));
  EXPECT_EQ(c->Experts[1]->Id.str(), "Bee");
}

}  // namespace
}  // namespace orvane
