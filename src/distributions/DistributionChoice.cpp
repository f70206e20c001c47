/*
 * Prepares an assessment for the parameters dialog and switches its family. The saved copy must be
 * taken before a choice is made, because choosing writes straight into the assessment.
 */
#include "distributions/DistributionChoice.h"

#include <cmath>

#include "distributions/ExcDistr.h"

namespace orvane {

TDistributionMenuState DistributionMenuFor(const TAssessRec& a) {
  TDistributionMenuState state;
  if (IsFamily(a.Distrib.Kind)) state.CheckedKind = a.Distrib.Kind;
  state.NoneVisible = a.Distrib.Kind != NoDistribution;
  return state;
}

void PrepareDistributionDialog(TDistribForm& dlg, TViewState& view, TExpertRec* bound,
                               TItemRec* item, const TAssessRec& a) {
  dlg.CurrentItem = item;
  view.CurrentExpert = bound;
  dlg.SavedCopy = a.Distrib;
}

void ChooseNoDistribution(TAssessRec& a) { a.Distrib.Kind = NoDistribution; }

int FirstMissingQuantile(const TAssessRec& a, int nq) {
  for (int k = 1; k <= nq && k <= MaxQuantiles; ++k) {
    if (std::fabs(static_cast<long double>(a.Values[k]) - MissingValue) <= 0.0001L) return k;
  }
  return nq + 1;
}

void ChooseDistribution(TAssessRec& a, int kind, int nq) {
  const bool missing = FirstMissingQuantile(a, nq) <= nq;
  if (kind != a.Distrib.Kind) {
    // The dialog fits kinds up to Log Normal from complete quantiles, but leaves these families'
    // stored parameters as they are. Without defaults, a change from Uniform to Gamma would show
    // the uniform bounds as shape and scale.
    const bool fixedFamily = kind >= DistExponential && kind <= DistTriangular;
    if (fixedFamily || missing || a.Distrib.Kind == NoDistribution) {
      SetDefaultParameters(kind, a.Distrib);
    }
  }
  a.Distrib.Kind = static_cast<std::uint8_t>(kind);
}

}  // namespace orvane
