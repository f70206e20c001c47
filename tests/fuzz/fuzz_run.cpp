// A case read from arbitrary bytes, checked, and, when the check lets it run,
// one RUN with global weights and DM optimisation and one with equal weights,
// through the run window's logic. The input is the assessments file, then a
// line "#####", then the realisations file. Whatever the numbers, nothing may
// crash, hang or trip a sanitizer, the case must keep its slot invariants, and
// the batch program's output (its JSON, reports, exports and range graphs)
// is made after each run.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "FuzzSupport.h"
#include "case/Utils.h"
#include "case/ViewState.h"
#include "run/RunDlg.h"

using namespace orvane;

namespace {

// After a successful run every expert's and the DM's calibration is a
// probability and every weight a number: a NaN would make the tables and the
// optimisation meaningless.
void CheckScores(const TCase& c, bool ran) {
  if (!ran) return;
  for (int e = 1; e <= c.ExpertCount + 1 && e <= MaxExpertSlots && c.Experts[e]; ++e) {
    const TExpertRec& x = *c.Experts[e];
    fuzz::Require(x.Calibration >= 0.0f && x.Calibration <= 1.0f, "calibration is a probability");
    fuzz::Require(!std::isnan(x.UnnormWeight) && !std::isnan(x.NormWeightDm),
                  "weights are numbers");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  constexpr std::string_view kSeparator = "\n#####\n";
  const std::size_t cut = bytes.find(kSeparator);
  const std::string_view dtt = bytes.substr(0, cut);
  const std::string_view rls =
      cut == std::string_view::npos ? std::string_view() : bytes.substr(cut + kSeparator.size());

  TCase c;
  std::vector<TCaseWarning> warnings;
  if (!fuzz::ReadPair(c, dtt, rls, &warnings)) return 0;  // a failed open keeps no case
  TViewState view;
  TRunListener listener;
  if (!CalculateCheckPassed(CalculateCheck(c, &listener))) return 0;

  TRunDlg dlg(c, view, &listener);
  dlg.Activate();
  dlg.NewWeight(WeightGlobal);
  dlg.SetDmOptimisation(true);
  bool ran = dlg.RunButtonClick();
  CheckScores(c, ran);
  fuzz::CheckInvariants(c, true);
  fuzz::ProduceBatchOutput(c, warnings, ran);
  dlg.NewWeight(WeightEqual);
  dlg.SetDmOptimisation(false);
  ran = dlg.RunButtonClick();
  CheckScores(c, ran);
  fuzz::CheckInvariants(c, true);
  fuzz::ProduceBatchOutput(c, warnings, ran);
  return 0;
}
