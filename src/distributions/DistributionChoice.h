// The items sheet's side of attaching a distribution to an assessment: the
// entries of its distribution menu, what the menu shows for an assessment,
// the preparation of the parameters dialog on a right-click, and the choice
// of a family (with the rule for when its defaults are written) or of none.
#pragma once

#include <array>

#include "case/Globals.h"
#include "case/ViewState.h"
#include "distributions/DistribForm.h"

namespace orvane {

struct TDistributionMenuEntry {
  const char* Name;     // the menu item's name
  const char* Caption;  // with its accelerator
  int Kind;
  bool Visible;  // as designed; None1 is shown only for an assessment with a family
};

inline constexpr std::array<TDistributionMenuEntry, 11> DistributionMenuEntries = {{
    {"Constant1", "&Constant", 0, false},
    {"Uniform1", "&Uniform", 1, true},
    {"LogUniform1", "&LogUniform", 2, true},
    {"Normal1", "&Normal", 3, true},
    {"Lognormal1", "Logn&ormal", 4, true},
    {"Exponential1", "&Exponential", 5, true},
    {"Gamma1", "&Gamma", 6, true},
    {"Weibull1", "&Weibull", 7, true},
    {"Beta1", "&Beta", 8, true},
    {"Triangular1", "&Triangular", 9, true},
    {"None1", "None", NoDistribution, true},
}};

// What the menu shows for an assessment: the family entry that is checked
// (-1 when the kind is none of 0..9) and whether "None" is shown.
struct TDistributionMenuState {
  int CheckedKind = -1;
  bool NoneVisible = false;
};
TDistributionMenuState DistributionMenuFor(const TAssessRec& a);

// Before the menu pops up: the row's item becomes the dialog's current item,
// the bound expert the current expert, and the assessment's whole
// distribution the copy that "Cancel" puts back.
void PrepareDistributionDialog(TDistribForm& dlg, TViewState& view, TExpertRec* bound,
                               TItemRec* item, const TAssessRec& a);

// "None": the assessment no longer has a distribution; nothing else changes.
void ChooseNoDistribution(TAssessRec& a);

// A family entry: writes the family's defaults when the kind changes and the
// new family is one of 5 to 9, a quantile is missing, or the assessment had no
// distribution; then stores the kind. The caller opens the dialog next.
void ChooseDistribution(TAssessRec& a, int kind, int nq);

// Position of the first quantile within 0.0001 of the missing-value marker
// (1..nq), or nq + 1 when none is missing.
int FirstMissingQuantile(const TAssessRec& a, int nq);

}  // namespace orvane
