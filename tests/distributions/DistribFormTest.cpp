// The parameters dialog's logic driven as the items sheet and the window drive
// it: right-click, a family from the menu, the window's creation, typing,
// leaving edits, "OK" or "Cancel", and closing.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "case/Utils.h"
#include "case/ViewState.h"
#include "distributions/DistribForm.h"
#include "distributions/DistributionChoice.h"
#include "support/CaseBuilder.h"
#include "support/CommaLocale.h"

namespace orvane {
namespace {

using test::CaseBuilder;

// Strips spaces only, not tabs or line ends, so tests that compare edit texts do not depend on
// their padding.
std::string Trim(const std::string& s) {
  const auto b = s.find_first_not_of(' ');
  // A text of spaces alone must leave here: substr with npos as its start throws
  // std::out_of_range.
  if (b == std::string::npos) return "";
  return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

// One case, the dialog state and the sheet's view state.
struct Session {
  // Declared first, so it is destroyed last: the view and the dialog hold plain pointers to its
  // experts and items.
  std::unique_ptr<TCase> c;
  TViewState view;
  TDistribForm dlg;
  TNumFormat format;

  explicit Session(const CaseBuilder& b) : c(b.build()) {}

  // Experts and items count from 1. Both must exist, as nothing here tests for null, and the
  // reference lasts only as long as the expert does.
  TAssessRec& Assessment(int expert, int item) { return *c->Experts[expert]->Assess[item]; }

  // The right-click on the row of `item` in expert `expert`'s sheet, the menu
  // entry of `kind`, and the window's creation.
  void Open(int expert, int item, int kind) {
    TExpertRec* bound = c->Experts[expert].get();
    TAssessRec& a = Assessment(expert, item);
    // This must come before the choice. It copies the present distribution into SavedCopy, and
    // "Cancel" would otherwise restore the family just chosen.
    PrepareDistributionDialog(dlg, view, bound, c->Items[item].get(), a);
    ChooseDistribution(a, kind, c->Quantiles.Count);
    // CurrentExpert was set by the preparation above, and the stored kind is already the new one
    // when the window reads it.
    dlg.Create(*c, view.CurrentExpert, format);
  }
  std::string Edit(int i) const { return Trim(dlg.Row(i).EditText); }
  // Only changes the text. The list and the red mark stay as they were until ValidateParam or "OK"
  // reads the edit.
  void Type(int i, const std::string& text) { dlg.Row(i).EditText = text; }
  // "OK" and, when it closes the window, the close step.
  bool Ok() {
    // A refused "OK" skips the close step, so a test can correct an edit and call Ok again in the
    // same session.
    const bool closes = dlg.OkButtonClick();
    if (closes) dlg.Close(*c);
    return closes;
  }
  void Cancel() {
    dlg.CancelButtonClick();
    dlg.Close(*c);
  }
};

// The values become quantiles 1, 2, 3 in order, for expert 1 and item 1.
CaseBuilder OneItem(std::vector<float> values, const std::string& scale = "UNI") {
  return CaseBuilder().item("S1", scale).expert("A").assess("A", "S1", values);
}

// The quantiles stand at 5, 50 and 95 percent. The slope is (19.5 - 10.5) / 0.9 = 10, so the lower
// bound is 10.5 - 0.05 * 10 = 10 and the upper bound is 20. The expected texts are the same in
// each locale.
TEST(DistribForm, UniformIsFittedToTheQuantilesAndGivesThemBack) {
  test::InEachLocale([&] {
    Session s(OneItem({10.5f, 15, 19.5f}));
    s.Open(1, 1, DistUniform);
    EXPECT_EQ(s.dlg.Caption(), "A / S1");
    EXPECT_EQ(s.dlg.Heading(), "Enter Uniform parameters: ");
    EXPECT_EQ(s.dlg.Row(1).Label, "Lower Bound");
    EXPECT_EQ(s.dlg.Row(2).Label, "Upper Bound");
    EXPECT_EQ(s.Edit(1), "10");
    EXPECT_EQ(s.Edit(2), "20");
    // Rows the family has no parameter for are hidden, yet their edits still hold a readable
    // number.
    for (int i : {3, 4}) {
      EXPECT_FALSE(s.dlg.Row(i).Visible);
      EXPECT_EQ(s.dlg.Row(i).EditText, "0.0");
    }
    EXPECT_FALSE(s.dlg.OutOfBoundsLabel().Visible);
    EXPECT_FALSE(s.dlg.ErrStringLabel().Visible);

    ASSERT_TRUE(s.Ok());
    EXPECT_TRUE(s.dlg.Accepted);
    const TAssessRec& a = s.Assessment(1, 1);
    EXPECT_EQ(a.Distrib.Kind, DistUniform);
    EXPECT_EQ(a.Distrib.Param[1], 10.0);  // read back from the edit text "10"
    EXPECT_EQ(a.Distrib.Param[2], 20.0);
    // Close computes the quantiles again from the accepted bounds, 10 + 0.05 * 10 = 10.5 for the
    // first, hence the comparison with a float tolerance.
    EXPECT_FLOAT_EQ(a.Values[1], 10.5f);
    EXPECT_FLOAT_EQ(a.Values[2], 15.0f);
    EXPECT_FLOAT_EQ(a.Values[3], 19.5f);
  });
}

// Unlike the uniform family, gamma is not fitted: the quantiles 1, 2, 3 leave no trace in the
// edits.
TEST(DistribForm, GammaShowsItsDefaultsAndRefusesAZeroScale) {
  test::InEachLocale([&] {
    Session s(OneItem({1, 2, 3}));
    s.Open(1, 1, DistGamma);
    EXPECT_EQ(s.dlg.Row(1).Label, "Shape");
    EXPECT_EQ(s.dlg.Row(2).Label, "Scale");
    EXPECT_EQ(s.dlg.Row(3).Label, "Location");
    EXPECT_FALSE(s.dlg.Row(4).Visible);
    EXPECT_EQ(s.Edit(1), "10");
    EXPECT_EQ(s.Edit(2), "0.001");
    EXPECT_EQ(s.Edit(3), "0");

    s.Type(2, "0");
    // One bad edit refuses the whole dialog, but only that edit is marked; the message lists the
    // conditions for all three parameters.
    EXPECT_FALSE(s.Ok());
    EXPECT_TRUE(s.dlg.Row(2).Red);
    EXPECT_FALSE(s.dlg.Row(1).Red);
    EXPECT_FALSE(s.dlg.Row(3).Red);
    EXPECT_TRUE(s.dlg.OutOfBoundsLabel().Visible);
    EXPECT_EQ(s.dlg.OutOfBoundsLabel().Text, "Invalid Parameter !  Make");
    EXPECT_TRUE(s.dlg.ErrStringLabel().Visible);
    EXPECT_EQ(s.dlg.ErrStringLabel().Text, "  Shape > 0, Scale > 0, Location >= 0");
    EXPECT_FALSE(s.dlg.Accepted);
    EXPECT_FALSE(s.dlg.CloseRequested());

    // Fixing the scale lets "OK" through; the red mark goes when the edit is read.
    s.Type(2, "0.5");
    ASSERT_TRUE(s.Ok());
    EXPECT_FALSE(s.dlg.Row(2).Red);
    EXPECT_FALSE(s.dlg.OutOfBoundsLabel().Visible);
    EXPECT_EQ(s.Assessment(1, 1).Distrib.Param[2], 0.5);
  });
}

TEST(DistribForm, ATextThatIsNoNumberTurnsItsEditRedAndKeepsTheList) {
  for (int kind = 0; kind < DistFamilyCount; ++kind) {
    for (int i = 1; i <= ParamCount(kind); ++i) {
      SCOPED_TRACE(std::string(FamilyName(kind)) + " edit " + std::to_string(i));
      // A new session for each edit keeps a red mark or a changed list from reaching the next
      // round.
      Session s(OneItem({1, 2, 3}));
      s.Open(1, 1, kind);
      const long double before = s.dlg.List()[i];
      s.Type(i, "x");
      EXPECT_FALSE(s.dlg.ValidateParam(i));
      EXPECT_TRUE(s.dlg.Row(i).Red);
      // The former entry is a long double, and it is compared after rounding to float. For entries
      // such as 1, 2 or 3 the rounding changes nothing.
      EXPECT_EQ(s.dlg.List()[i], static_cast<float>(before));
      EXPECT_FALSE(s.Ok());
      EXPECT_FALSE(s.dlg.Accepted);
    }
  }
}

// Opening with another family overwrites both the kind and the parameters in the case itself, so
// "Cancel" has to put back all five slots, not just close the window.
TEST(DistribForm, CancelRestoresTheFormerFamilyAndLeavesTheQuantiles) {
  Session s(OneItem({1, 2, 3}));
  TAssessRec& a = s.Assessment(1, 1);
  a.Distrib.Kind = DistNormal;
  a.Distrib.Param = {0, 5, 2, 8, 9};
  s.Open(1, 1, DistGamma);
  EXPECT_EQ(a.Distrib.Kind, DistGamma);  // the menu already stored the choice
  s.Type(1, "3");
  s.Cancel();
  EXPECT_FALSE(s.dlg.Accepted);
  EXPECT_EQ(a.Distrib.Kind, DistNormal);
  EXPECT_EQ(a.Distrib.Param, (std::array<double, 5>{0, 5, 2, 8, 9}));
  EXPECT_EQ(a.Values[1], 1.0f);
  EXPECT_EQ(a.Values[2], 2.0f);
  EXPECT_EQ(a.Values[3], 3.0f);
  // The assessment was changed and changed back, which must not count as an edit of the
  // assessments file.
  EXPECT_FALSE(s.c->FileData.Files[FileAssessments].Modified);
}

TEST(DistribForm, TriangularRowsReadFromSlotsThreeTwoFour) {
  Session s(OneItem({1, 2, 3}));
  TAssessRec& a = s.Assessment(1, 1);
  a.Distrib.Kind = DistTriangular;
  // Rows 1, 2 and 3 show slots 3, 2 and 4, that is -1, 0.25 and 4. The 99 in slot 1 appears in no
  // row and must survive "OK".
  a.Distrib.Param = {0, 99, 0.25, -1, 4};
  s.Open(1, 1, DistTriangular);  // same family: the stored parameters stay
  EXPECT_EQ(s.dlg.Row(1).Label, "a");
  EXPECT_EQ(s.dlg.Row(2).Label, "m");
  EXPECT_EQ(s.dlg.Row(3).Label, "b");
  EXPECT_EQ(s.Edit(1), "-1");
  EXPECT_EQ(s.Edit(2), "0.25");
  EXPECT_EQ(s.Edit(3), "4");
  s.Type(2, "4");  // a < m = b is allowed
  ASSERT_TRUE(s.Ok());
  EXPECT_EQ(a.Distrib.Param, (std::array<double, 5>{0, 99, 4, -1, 4}));
  // With m = b every level takes the rising side: a + sqrt((b - a)(m - a) p).
  EXPECT_NEAR(a.Values[1], -1 + std::sqrt(25 * 0.05), 1e-6);
  // With a = -1 and m = b = 4 the product is 5 * 5 = 25. The first value is -1 + sqrt(1.25), about
  // 0.118, and the third is -1 + sqrt(23.75), about 3.873.
  EXPECT_NEAR(a.Values[3], -1 + std::sqrt(25 * 0.95), 1e-6);
}

TEST(DistribForm, AcceptingWritesTheQuantilesAndMarksTheCaseModified) {
  Session s(OneItem({1, 2, 3}));
  s.Open(1, 1, DistNormal);
  EXPECT_EQ(s.Edit(1), "2");
  EXPECT_EQ(s.Edit(2), "0.6079");  // (3 - 2) / 1.6449 in four digits
  s.Type(1, "0");
  // Spaces around a number are accepted when the edit is read.
  s.Type(2, " 1 ");
  ASSERT_TRUE(s.Ok());
  const TAssessRec& a = s.Assessment(1, 1);
  EXPECT_NEAR(a.Values[1], -1.6448536, 1e-6);
  // The middle quantile of a normal distribution is its mean, so this one is compared exactly.
  EXPECT_EQ(a.Values[2], 0.0f);
  EXPECT_NEAR(a.Values[3], 1.6448535, 1e-6);
  EXPECT_TRUE(s.c->FileData.Files[FileAssessments].Modified);
}

// A missing quantile gives the defaults silently, since ChooseDistribution has already written
// them. Quantiles that are present but unusable give them with a notice. In the second row the
// opened item S1 is in order, and the decreasing S2 of the same expert is enough to cause the
// reset.
TEST(DistribForm, ResetsToTheDefaultsWhenTheQuantilesCannotBeUsed) {
  struct Row {
    const char* name;
    CaseBuilder builder;
    int kind;
    std::vector<std::string> shown;
    bool notice;  // "Invalid Input Parameters!" and "Resetting to defaults"
  };
  const Row rows[] = {
      {"a missing quantile", OneItem({1, MissingValue, 3}), DistNormal, {"0", "1"}, false},
      {"another assessment decreasing",
       CaseBuilder()
           .item("S1", "UNI")
           .item("S2", "UNI")
           .expert("A")
           .assess("A", "S1", {1, 2, 3})
           .assess("A", "S2", {3, 2, 1}),
       DistNormal,
       {"0", "1"},
       true},
      {"a value below zero on a LOG item",
       OneItem({-1, 2, 3}, "LOG"),
       DistUniform,
       {"0", "1"},
       true},
      {"log uniform below zero", OneItem({-1, 2, 5}), DistLogUniform, {"0.0001", "1"}, true},
      {"log normal from zero", OneItem({0, 2, 5}), DistLogNormal, {"1", "2"}, true},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    Session s(r.builder);
    // A former family whose slots would show if the defaults were not written.
    s.Assessment(1, 1).Distrib.Kind = DistGamma;
    s.Assessment(1, 1).Distrib.Param = {0, 7, 7, 7, 7};
    s.Open(1, 1, r.kind);
    for (std::size_t k = 0; k < r.shown.size(); ++k)
      EXPECT_EQ(s.Edit(static_cast<int>(k) + 1), r.shown[k]);
    EXPECT_EQ(s.dlg.OutOfBoundsLabel().Visible, r.notice);
    EXPECT_EQ(s.dlg.ErrStringLabel().Visible, r.notice);
    if (r.notice) {
      EXPECT_EQ(s.dlg.OutOfBoundsLabel().Text, "Invalid Input Parameters!");
      EXPECT_EQ(s.dlg.ErrStringLabel().Text, "          Resetting to defaults");
    }
  }
}

TEST(DistribForm, FixedFamiliesShowTheirStoredParameters) {
  Session s(OneItem({1, 2, 3}));
  TAssessRec& a = s.Assessment(1, 1);
  a.Distrib.Kind = DistExponential;
  // Row 1 shows slot 1 and row 2 shows slot 4, so 50 and 3 appear and the zeros between them do
  // not.
  a.Distrib.Param = {0, 50, 0, 0, 3};
  s.Open(1, 1, DistExponential);
  EXPECT_EQ(s.Edit(1), "50");
  EXPECT_EQ(s.Edit(2), "3");
  // The list still holds the quantiles: leaving the last edit first checks
  // against them (1 at position 1, a valid rate).
  s.Type(2, "-1");
  EXPECT_FALSE(s.dlg.ValidateParam(2));
  EXPECT_TRUE(s.dlg.Row(2).Red);
  // The entry is still the second quantile, 2, neither the 3 first shown in the edit nor the
  // refused -1.
  EXPECT_EQ(s.dlg.List()[2], 2.0L);
}

// An accepted edit replaces its own entry in the list, and the check of the last edit uses the
// entries, not the other edits' texts. The order of the calls therefore decides the result.
TEST(DistribForm, LastEditIsCheckedAgainstWhatTheListHolds) {
  Session s(OneItem({10.5f, 15, 19.5f}));
  s.Open(1, 1, DistUniform);  // the list holds 10.5, 15, 19.5; the edits 10, 20
  s.Type(2, "10.2");
  EXPECT_FALSE(s.dlg.ValidateParam(2));  // 10.5 < 10.2 fails
  EXPECT_TRUE(s.dlg.Row(2).Red);
  // Moves the 10 from the edit into the list in place of 10.5, which is what lets the same text
  // 10.2 pass next.
  EXPECT_TRUE(s.dlg.ValidateParam(1));  // reads 10
  EXPECT_TRUE(s.dlg.ValidateParam(2));  // 10 < 10.2
  EXPECT_FALSE(s.dlg.Row(2).Red);
}

TEST(DistribForm, WithoutAnAssessmentNothingIsLoadedOrWritten) {
  Session s(CaseBuilder().item("S1").item("S2").expert("A").assess("A", "S1", {1, 2, 3}));
  TAssessRec& a = s.Assessment(1, 1);
  // Create is called directly, as Open would set the item. The first call lacks the item, the
  // second the expert, and either gap leaves no assessment.
  s.dlg.CurrentItem = nullptr;
  s.dlg.Create(*s.c, s.c->Experts[1].get(), s.format);
  EXPECT_EQ(s.dlg.Assessment(), nullptr);
  EXPECT_EQ(s.dlg.Caption(), "Distribution Parameters");
  for (int i = 1; i <= 4; ++i) EXPECT_FALSE(s.dlg.Row(i).Visible);
  s.dlg.CurrentItem = s.c->Items[1].get();
  s.dlg.Create(*s.c, nullptr, s.format);
  EXPECT_EQ(s.dlg.Assessment(), nullptr);
  // The result is ignored: what counts is that pressing "OK" leaves the case as it was.
  s.Ok();
  EXPECT_EQ(a.Distrib.Kind, NoDistribution);
  EXPECT_EQ(a.Values[1], 1.0f);
}

TEST(DistribForm, ClosingAfterTheExpertWasDeletedWritesNothing) {
  Session s(CaseBuilder()
                .item("S1", "UNI")
                .expert("A")
                .expert("B")
                .assess("A", "S1", {1, 2, 3})
                .assess("B", "S1", {1, 2, 3}));
  s.Open(2, 1, DistUniform);
  s.c->Experts[2].reset();  // the row was deleted while the window was open
  ASSERT_TRUE(s.Ok());
  // Expert A has the same item and quantiles, so a write that landed on the wrong expert would
  // show here.
  EXPECT_EQ(s.Assessment(1, 1).Distrib.Kind, NoDistribution);
  EXPECT_FALSE(s.c->FileData.Files[FileAssessments].Modified);
}

// Choosing the same family never writes defaults. Otherwise they are written when there was no
// family before, when the new one is not fitted, or when a quantile is missing.
TEST(ChooseDistribution, WritesDefaultsOnlyWhenTheRuleSaysSo) {
  struct Row {
    const char* name;
    int storedKind;
    int newKind;
    bool missing;
    bool defaults;
  };
  const Row rows[] = {
      {"none before", NoDistribution, DistNormal, false, true},
      {"same family keeps", DistNormal, DistNormal, false, false},
      {"same fixed family keeps", DistGamma, DistGamma, false, false},
      {"same family with a missing value keeps", DistUniform, DistUniform, true, false},
      {"to a fitted family keeps", DistGamma, DistNormal, false, false},
      {"to a fitted family with a missing value", DistGamma, DistNormal, true, true},
      {"to a fixed family", DistNormal, DistGamma, false, true},
      {"to triangular", DistUniform, DistTriangular, false, true},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    TAssessRec a;
    a.Values[1] = 1;
    a.Values[2] = r.missing ? MissingValue : 2.0f;
    a.Values[3] = 3;
    a.Distrib.Kind = static_cast<std::uint8_t>(r.storedKind);
    a.Distrib.Param = {0, 7, 7, 7, 7};
    ChooseDistribution(a, r.newKind, 3);
    EXPECT_EQ(a.Distrib.Kind, r.newKind);
    TDistribution expected;
    // The sevens mark slots nobody wrote. The expectation starts from them too, so the test checks
    // whether the defaults were written, not what they are.
    expected.Param = {0, 7, 7, 7, 7};
    if (r.defaults) SetDefaultParameters(r.newKind, expected);
    EXPECT_EQ(a.Distrib.Param, expected.Param);
  }
}

TEST(ChooseDistribution, MissingMeansWithinATenThousandthOfTheMarker) {
  TAssessRec a;
  for (int k = 1; k <= 3; ++k) a.Values[k] = static_cast<float>(k);
  // With nothing missing the result is one past the last quantile, 3 + 1 = 4.
  EXPECT_EQ(FirstMissingQuantile(a, 3), 4);
  a.Values[3] = -999.5f;  // missing to other tests, not to this one
  EXPECT_EQ(FirstMissingQuantile(a, 3), 4);
  a.Values[2] = MissingValue;
  EXPECT_EQ(FirstMissingQuantile(a, 3), 2);
}

// The parameters stay in their slots, so the kind alone tells whether an assessment has a
// distribution. Without one the menu checks no family, shown as -1, and hides its "none" entry.
TEST(DistributionMenu, NoneRemovesOnlyTheKind) {
  TAssessRec a;
  a.Distrib.Kind = DistBeta;
  a.Distrib.Param = {0, 1, 2, 3, 4};
  EXPECT_EQ(DistributionMenuFor(a).CheckedKind, DistBeta);
  EXPECT_TRUE(DistributionMenuFor(a).NoneVisible);
  ChooseNoDistribution(a);
  EXPECT_EQ(a.Distrib.Kind, NoDistribution);
  EXPECT_EQ(a.Distrib.Param, (std::array<double, 5>{0, 1, 2, 3, 4}));
  EXPECT_EQ(DistributionMenuFor(a).CheckedKind, -1);
  EXPECT_FALSE(DistributionMenuFor(a).NoneVisible);
}

TEST(DistributionMenu, RightClickPreparesTheDialog) {
  Session s(OneItem({1, 2, 3}));
  TAssessRec& a = s.Assessment(1, 1);
  a.Distrib.Kind = DistWeibull;
  a.Distrib.Param = {0, 1, 2, 3, 4};
  // Neither ChooseDistribution nor Create runs here, so the expert, the item and the saved copy
  // checked below come from this call alone.
  PrepareDistributionDialog(s.dlg, s.view, s.c->Experts[1].get(), s.c->Items[1].get(), a);
  EXPECT_EQ(s.view.CurrentExpert, s.c->Experts[1].get());
  EXPECT_EQ(s.dlg.CurrentItem, s.c->Items[1].get());
  EXPECT_EQ(s.dlg.SavedCopy.Kind, DistWeibull);
  EXPECT_EQ(s.dlg.SavedCopy.Param, a.Distrib.Param);
}

}  // namespace
}  // namespace orvane
