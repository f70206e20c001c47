// The main window's menu rules: which commands the File and Window menu
// updates and UpdateMenuItems enable for a state of the child windows.
#include <gtest/gtest.h>

#include "app/Main.h"
#include "case/Utils.h"

namespace orvane {
namespace {

// The default inputs stand for an empty program: no item, no child window, no sheet open or
// active. The rule table further down changes single inputs from this same base, so a default that
// changes here shifts the meaning of those rows too.
TEST(MenuRules, WithNoCaseOnlyTheCaseAndWindowCommandsReact) {
  const TMenuState s = UpdateMenuItems(TMenuInputs{});
  // Merge is disabled as soon as the File menu is updated: no item exists.
  EXPECT_FALSE(s.Merge);
  EXPECT_FALSE(s.Save);
  EXPECT_FALSE(s.Close);
  EXPECT_FALSE(s.SaveAs);
  EXPECT_FALSE(s.SaveRangeGraph);
  EXPECT_FALSE(s.ExportAsText);
  EXPECT_FALSE(s.ExportSpaceDelimited);
  EXPECT_FALSE(s.Calculate);
  EXPECT_TRUE(s.Edit);  // the menu opens; its entries are disabled
  EXPECT_FALSE(s.Cascade);
  // Items and OpenItemsWindow are on because the items sheet is not active; the last two rows of
  // kRules show both turning off once it is.
  EXPECT_TRUE(s.Items);
  EXPECT_TRUE(s.OpenItemsWindow);
  EXPECT_TRUE(s.Experts);
  EXPECT_TRUE(s.OpenExpertsWindow);
  EXPECT_TRUE(s.Assessments);
}

// These values differ on purpose from what UpdateMenuItems gives for empty inputs: Merge and Close
// start enabled and the first update turns them off, while Experts, Assessments and the two
// commands that open windows start disabled and are turned on. Deriving one state from the other
// would break this test or the one above.
TEST(MenuRules, InitialStatesAreThoseOfTheWindowBeforeAnyUpdate) {
  const TMenuState s = InitialMenuState();
  EXPECT_TRUE(s.Merge);
  EXPECT_TRUE(s.Close);
  EXPECT_FALSE(s.Save);
  EXPECT_FALSE(s.SaveAs);
  EXPECT_FALSE(s.Calculate);
  EXPECT_FALSE(s.Experts);
  EXPECT_FALSE(s.Assessments);
  EXPECT_FALSE(s.OpenExpertsWindow);
  EXPECT_FALSE(s.OpenItemsWindow);
  EXPECT_TRUE(s.Items);
}

// One row per rule: the inputs that matter and the command it enables.
struct RuleRow {
  const char* name;
  TMenuInputs in;
  // A pointer to member lets a row pick the one flag of TMenuState it checks, so a single loop
  // serves every command.
  bool TMenuState::*command;
  bool enabled;
};

// Builds the inputs of a row from the defaults, so the row states only what differs from an empty
// program. The parameter is a plain function pointer, which means the lambdas passed in cannot
// capture anything.
TMenuInputs With(void (*set)(TMenuInputs&)) {
  TMenuInputs in;
  set(in);
  return in;
}

// A row checks just its own command and says nothing about the others the same inputs may switch.
// Where a rule has two conditions, neighbouring rows drop one of them to show that both are
// needed.
const RuleRow kRules[] = {
    {"save needs a sheet and a modified file", With([](TMenuInputs& i) {
       // Save needs an open sheet together with a modified file. The two rows after this one each
       // leave out one half and expect it disabled.
       i.Flags.ItemsSheetOpen = true;
       i.RealisationsModified = true;
     }),
     &TMenuState::Save, true},
    {"save without a modified file", With([](TMenuInputs& i) { i.Flags.ExpertsSheetOpen = true; }),
     &TMenuState::Save, false},
    {"save with a modified file but no sheet",
     With([](TMenuInputs& i) { i.AssessmentsModified = true; }), &TMenuState::Save, false},
    {"save from a bound sheet", With([](TMenuInputs& i) {
       i.Flags.BoundSheetOpen = true;
       i.AssessmentsModified = true;
     }),
     &TMenuState::Save, true},
    {"merge with an item", With([](TMenuInputs& i) { i.HasItem = true; }), &TMenuState::Merge,
     true},
    {"close with a child", With([](TMenuInputs& i) { i.ChildCount = 1; }), &TMenuState::Close,
     true},
    {"save as with a sheet", With([](TMenuInputs& i) { i.Flags.BoundSheetOpen = true; }),
     &TMenuState::SaveAs, true},
    {"range graph", With([](TMenuInputs& i) { i.RangeGraphOpen = true; }),
     &TMenuState::SaveRangeGraph, true},
    {"DM solution on the active bound sheet", With([](TMenuInputs& i) {
       // The view counts as well as the active sheet: the next row keeps the bound sheet active,
       // changes only ResultMode, and the command goes off.
       i.Flags.BoundSheetActive = true;
       i.ResultMode = ResultSolution;
     }),
     &TMenuState::DMSolution, true},
    {"DM solution in the losses view", With([](TMenuInputs& i) {
       i.Flags.BoundSheetActive = true;
       i.ResultMode = ResultBilinearLoss;
     }),
     &TMenuState::DMSolution, false},
    {"expert scores", With([](TMenuInputs& i) {
       i.Flags.ExpertsSheetActive = true;
       i.ExpertsView = ExpertsScoresView;
     }),
     &TMenuState::ExpertScores, true},
    {"expert scores while the sheet is inactive", With([](TMenuInputs& i) {
       // Open and active are separate flags. The view is still set to the scores, but with the
       // sheet merely open the command must stay off.
       i.Flags.ExpertsSheetOpen = true;
       i.ExpertsView = ExpertsScoresView;
     }),
     &TMenuState::ExpertScores, false},
    {"robustness on experts", With([](TMenuInputs& i) {
       i.Flags.ExpertsSheetActive = true;
       i.ExpertsView = ExpertsRobustnessView;
     }),
     &TMenuState::RobustnessExperts, true},
    {"robustness on items", With([](TMenuInputs& i) {
       i.Flags.BoundSheetActive = true;
       i.ResultMode = ResultRobustness;
     }),
     &TMenuState::RobustnessItems, true},
    {"questionnaire", With([](TMenuInputs& i) { i.Flags.ItemsSheetOpen = true; }),
     &TMenuState::Questionnaire, true},
    {"export as text follows the questionnaire",
     With([](TMenuInputs& i) { i.Flags.ItemsSheetOpen = true; }), &TMenuState::ExportAsText, true},
    {"export as text follows copy solution",
     With([](TMenuInputs& i) { i.CopySolutionEnabled = true; }), &TMenuState::ExportAsText, true},
    {"space delimited follows save as",
     With([](TMenuInputs& i) { i.Flags.ExpertsSheetOpen = true; }),
     &TMenuState::ExportSpaceDelimited, true},
    {"quantiles follow save as", With([](TMenuInputs& i) { i.Flags.ExpertsSheetOpen = true; }),
     &TMenuState::Quantiles, true},
    {"calculate with the experts sheet",
     With([](TMenuInputs& i) { i.Flags.ExpertsSheetOpen = true; }), &TMenuState::Calculate, true},
    {"calculate with only the items sheet",
     With([](TMenuInputs& i) { i.Flags.ItemsSheetOpen = true; }), &TMenuState::Calculate, false},
    {"study report with the experts sheet",
     With([](TMenuInputs& i) { i.Flags.ExpertsSheetOpen = true; }), &TMenuState::StudyReport, true},
    {"no study report with only the items sheet",
     With([](TMenuInputs& i) { i.Flags.ItemsSheetOpen = true; }), &TMenuState::StudyReport, false},
    {"edit on the active items sheet",
     With([](TMenuInputs& i) { i.Flags.ItemsSheetActive = true; }), &TMenuState::Edit, true},
    {"edit opens with only open sheets (Alt+E must not fall to Experts)", With([](TMenuInputs& i) {
       i.Flags.ItemsSheetOpen = true;
       i.Flags.ExpertsSheetOpen = true;
     }),
     &TMenuState::Edit, true},
    {"cascade with a child", With([](TMenuInputs& i) { i.ChildCount = 2; }), &TMenuState::Cascade,
     true},
    {"open items window while the items sheet is active",
     With([](TMenuInputs& i) { i.Flags.ItemsSheetActive = true; }), &TMenuState::OpenItemsWindow,
     false},
    {"items follows open items window",
     With([](TMenuInputs& i) { i.Flags.ItemsSheetActive = true; }), &TMenuState::Items, false},
};

TEST(MenuRules, EachCommandFollowsItsRule) {
  for (const RuleRow& row : kRules) {
    SCOPED_TRACE(row.name);
    // The call binds first, then .* selects the row's flag from the returned state, and the
    // comparison comes last.
    EXPECT_EQ(UpdateMenuItems(row.in).*row.command, row.enabled);
  }
}

TEST(MenuRules, InputsComeFromTheProgramState) {
  TApp app;
  app.View.Flags.ExpertsSheetActive = true;
  app.View.ExpertsView = ExpertsScoresView;
  // Only one of the files is marked, so mixing up the realisations and assessments flags would
  // fail one of the two checks below.
  app.Case.FileData.Files[FileRealisations].Modified = true;
  NewItemAt(app.Case, "I1", "", 1);
  // The child count and the range graph flag are handed in by the caller; the flags, view,
  // modified marks and item presence are read from app.
  const TMenuInputs in = MenuInputsOf(app, 3, true, false);
  EXPECT_TRUE(in.Flags.ExpertsSheetActive);
  EXPECT_EQ(in.ExpertsView, ExpertsScoresView);
  EXPECT_TRUE(in.RealisationsModified);
  EXPECT_FALSE(in.AssessmentsModified);
  EXPECT_TRUE(in.HasItem);
  EXPECT_EQ(in.ChildCount, 3);
  EXPECT_TRUE(in.RangeGraphOpen);
}

TEST(ResetCase, PutsSetAsideItemsBackAndClearsTheAnalysisMarks) {
  TApp app;
  TCase& c = app.Case;
  // The case owns the items; these raw pointers only record identity, so the checks at the end
  // prove that the same objects return to their old slots and are not copies.
  TItemRec* a = NewItemAt(c, "A", "", 1);
  TItemRec* b = NewItemAt(c, "B", "", 2);
  TItemRec* t = NewItemAt(c, "T", "", 3);
  b->Filtered = true;  // the user's own mark
  t->Filtered = true;  // the robustness analysis's mark
  // Both b and t carry the Filtered mark, and this entry is what tells them apart: ResetCase
  // clears the mark of an item listed here and leaves the user's own.
  c.RobustHiddenItems[3] = t;
  SetAsideFilteredItems(c);
  // Confirms that b really left its slot; otherwise finding it there after the reset would prove
  // nothing.
  ASSERT_EQ(c.Items[2], nullptr);
  c.Settings.RobustnessDone = true;

  ResetCase(app);
  EXPECT_EQ(c.Items[1].get(), a);
  EXPECT_EQ(c.Items[2].get(), b);
  EXPECT_EQ(c.Items[3].get(), t);
  EXPECT_TRUE(b->Filtered);
  EXPECT_FALSE(t->Filtered);
  // Slots are numbered from 1, so MaxItems itself is included. Leftover entries would keep an item
  // set aside or marked as hidden after the reset.
  for (int i = 1; i <= MaxItems; ++i) {
    EXPECT_EQ(c.ItemsSetAside[i], nullptr);
    EXPECT_EQ(c.RobustHiddenItems[i], nullptr);
  }
  EXPECT_FALSE(c.Settings.RobustnessDone);
  EXPECT_TRUE(app.Output.LineEnds);
}

}  // namespace
}  // namespace orvane
